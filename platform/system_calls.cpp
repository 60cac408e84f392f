#include "platform/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace platform {
namespace {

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
