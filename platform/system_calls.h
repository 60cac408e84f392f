// The system calls behind the DOS file services, gathered in one table so that a test can
// put its own in their place (to count them, or to fail the Nth one with an errno).
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace platform {

struct SystemCalls {
  int (*Open)(const char* path, int flags, mode_t mode);
  ssize_t (*Read)(int fd, void* buffer, std::size_t size);
  ssize_t (*PRead)(int fd, void* buffer, std::size_t size, off_t offset);
  ssize_t (*Write)(int fd, const void* buffer, std::size_t size);
  ssize_t (*PWrite)(int fd, const void* buffer, std::size_t size, off_t offset);
  int (*Close)(int fd);
  int (*Rename)(const char* from, const char* to);
  int (*Fsync)(int fd);
  int (*Unlink)(const char* path);
  int (*Ftruncate)(int fd, off_t length);
  int (*Fstat)(int fd, struct stat* st);
  int (*Stat)(const char* path, struct stat* st);
  int (*Lstat)(const char* path, struct stat* st);
  int (*Fchmod)(int fd, mode_t mode);
  // realpath(path, nullptr): a path the caller frees, or nullptr with errno set.
  char* (*Realpath)(const char* path);
  DIR* (*Opendir)(const char* path);
  // The next entry, or nullptr at the end (errno unchanged) or on a failure (errno set).
  dirent* (*Readdir)(DIR* dir);
  int (*Closedir)(DIR* dir);
  int (*Flock)(int fd, int operation);
};

// The operating system's own calls.
const SystemCalls& HostSystemCalls();

// The table in force; starts as HostSystemCalls().
SystemCalls& Sys();

}  // namespace platform
