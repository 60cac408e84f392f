/*
 * Provides the table of system calls that file code goes through: a constant one holding the
 * host's calls, and a changeable copy of it that Sys hands out by reference.
 */
#include "platform/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

// Entries are matched by position, so their order must be that of the members of SystemCalls.
const SystemCalls kHost = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::read,
    ::pread,
    ::write,
    ::pwrite,
    ::close,
    ::rename,
    ::fsync,
    ::unlink,
    ::ftruncate,
    [](int fd, struct stat* st) { return ::fstat(fd, st); },
    [](const char* path, struct stat* st) { return ::stat(path, st); },
    [](const char* path, struct stat* st) { return ::lstat(path, st); },
    ::fchmod,
    [](const char* path) { return ::realpath(path, nullptr); },
    ::opendir,
    ::readdir,
    ::closedir,
    ::flock,
};

SystemCalls inForce = kHost;

}  // namespace

const SystemCalls& HostSystemCalls() {
  return kHost;
}

SystemCalls& Sys() {
  return inForce;
}

}  // namespace platform
