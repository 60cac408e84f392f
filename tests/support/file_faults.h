// Counts the file calls a run makes through the platform's system call table, and fails
// one chosen call (the Nth of a kind) with an errno, as a full or failing disk would.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_calls.h"

namespace test_support {

enum class FileCall {
  Open,
  Read,
  Write,
  Close,
  Rename,
  Fsync,
  Unlink,
  Ftruncate,
  Fstat,
  Stat,
  Lstat,
  Fchmod,
  Realpath,
  Opendir,
  Readdir,
  Closedir,
  Flock,
};
inline constexpr std::size_t kFileCallKinds = 17;

inline const char* Name(FileCall call) {
  static const char* const names[kFileCallKinds] = {
      "open", "read",  "write",  "close",    "rename",  "fsync",   "unlink",   "ftruncate", "fstat",
      "stat", "lstat", "fchmod", "realpath", "opendir", "readdir", "closedir", "flock"};
  return names[static_cast<std::size_t>(call)];
}

struct FileFault {
  FileCall Call = FileCall::Open;
  int Nth = 0;  // 1-based; 0 fails nothing
  int Errno = EIO;
  // When set, only calls on a file whose path ends so count towards Nth.
  std::string PathEnd;
};

// Every single fault a run can meet that made these calls: each call of each kind,
// failed with EIO, ENOSPC and EACCES in turn.
inline std::vector<FileFault> EveryFault(const std::array<int, kFileCallKinds>& calls) {
  std::vector<FileFault> faults;
  for (std::size_t k = 0; k < calls.size(); ++k) {
    for (int n = 1; n <= calls[k]; ++n) {
      for (int err : {EIO, ENOSPC, EACCES}) faults.push_back({FileCall(k), n, err, ""});
    }
  }
  return faults;
}

inline std::string Describe(const FileFault& fault) {
  return std::string(Name(fault.Call)) + " #" + std::to_string(fault.Nth) + " " +
         std::strerror(fault.Errno);
}

// While alive, every call through platform::Sys() is counted, and the fault's call fails.
// A failing close (or closedir) still closes the descriptor, as the kernel does.
class ScopedFileFaults {
 public:
  explicit ScopedFileFaults(FileFault fault = {}) : saved_(platform::Sys()) {
    State() = {fault, {}, false, {}, {}};
    platform::SystemCalls& sys = platform::Sys();
    sys.Open = [](const char* path, int flags, mode_t mode) {
      if (Fails(FileCall::Open, path)) return -1;
      const int fd = Host().Open(path, flags, mode);
      if (fd >= 0) State().Paths[fd] = path;
      return fd;
    };
    sys.Read = [](int fd, void* buffer, std::size_t size) -> ssize_t {
      return Fails(FileCall::Read, fd) ? -1 : Host().Read(fd, buffer, size);
    };
    sys.PRead = [](int fd, void* buffer, std::size_t size, off_t offset) -> ssize_t {
      return Fails(FileCall::Read, fd) ? -1 : Host().PRead(fd, buffer, size, offset);
    };
    sys.Write = [](int fd, const void* buffer, std::size_t size) -> ssize_t {
      return Fails(FileCall::Write, fd) ? -1 : Host().Write(fd, buffer, size);
    };
    sys.PWrite = [](int fd, const void* buffer, std::size_t size, off_t offset) -> ssize_t {
      return Fails(FileCall::Write, fd) ? -1 : Host().PWrite(fd, buffer, size, offset);
    };
    sys.Close = [](int fd) {
      const bool fails = Fails(FileCall::Close, fd);
      State().Paths.erase(fd);
      if (!fails) return Host().Close(fd);
      const int err = errno;
      Host().Close(fd);
      errno = err;
      return -1;
    };
    sys.Rename = [](const char* from, const char* to) {
      return Fails(FileCall::Rename, to) ? -1 : Host().Rename(from, to);
    };
    sys.Fsync = [](int fd) { return Fails(FileCall::Fsync, fd) ? -1 : Host().Fsync(fd); };
    sys.Unlink = [](const char* path) {
      return Fails(FileCall::Unlink, path) ? -1 : Host().Unlink(path);
    };
    sys.Ftruncate = [](int fd, off_t length) {
      return Fails(FileCall::Ftruncate, fd) ? -1 : Host().Ftruncate(fd, length);
    };
    sys.Fstat = [](int fd, struct stat* st) {
      return Fails(FileCall::Fstat, fd) ? -1 : Host().Fstat(fd, st);
    };
    sys.Stat = [](const char* path, struct stat* st) {
      return Fails(FileCall::Stat, path) ? -1 : Host().Stat(path, st);
    };
    sys.Lstat = [](const char* path, struct stat* st) {
      return Fails(FileCall::Lstat, path) ? -1 : Host().Lstat(path, st);
    };
    sys.Fchmod = [](int fd, mode_t mode) {
      return Fails(FileCall::Fchmod, fd) ? -1 : Host().Fchmod(fd, mode);
    };
    sys.Realpath = [](const char* path) -> char* {
      return Fails(FileCall::Realpath, path) ? nullptr : Host().Realpath(path);
    };
    sys.Opendir = [](const char* path) -> DIR* {
      if (Fails(FileCall::Opendir, path)) return nullptr;
      DIR* dir = Host().Opendir(path);
      if (dir != nullptr) State().Folders[dir] = path;
      return dir;
    };
    sys.Readdir = [](DIR* dir) -> dirent* {
      return Fails(FileCall::Readdir, FolderPath(dir)) ? nullptr : Host().Readdir(dir);
    };
    sys.Closedir = [](DIR* dir) {
      const bool fails = Fails(FileCall::Closedir, FolderPath(dir));
      State().Folders.erase(dir);
      if (!fails) return Host().Closedir(dir);
      const int err = errno;
      Host().Closedir(dir);
      errno = err;
      return -1;
    };
    sys.Flock = [](int fd, int operation) {
      return Fails(FileCall::Flock, fd) ? -1 : Host().Flock(fd, operation);
    };
  }
  ~ScopedFileFaults() { platform::Sys() = saved_; }
  ScopedFileFaults(const ScopedFileFaults&) = delete;
  ScopedFileFaults& operator=(const ScopedFileFaults&) = delete;

  // Calls of a kind made so far (on the fault's files, when it names them).
  int Count(FileCall call) const { return State().Counts[static_cast<std::size_t>(call)]; }
  std::array<int, kFileCallKinds> Counts() const { return State().Counts; }
  // Whether the fault's call was reached (and failed).
  bool Fired() const { return State().Fired; }

 private:
  struct Counting {
    FileFault Fault;
    std::array<int, kFileCallKinds> Counts;
    bool Fired;
    std::map<int, std::string> Paths;     // of the descriptors open
    std::map<DIR*, std::string> Folders;  // of the folder listings open
  };
  static Counting& State() {
    static Counting state;
    return state;
  }
  static const platform::SystemCalls& Host() { return platform::HostSystemCalls(); }
  static const char* FolderPath(DIR* dir) {
    auto it = State().Folders.find(dir);
    return it == State().Folders.end() ? "" : it->second.c_str();
  }
  static bool Fails(FileCall call, int fd) {
    auto it = State().Paths.find(fd);
    return Fails(call, it == State().Paths.end() ? "" : it->second.c_str());
  }
  static bool Fails(FileCall call, const char* path) {
    Counting& s = State();
    const std::string_view p(path), end(s.Fault.PathEnd);
    if (p.size() < end.size() || p.substr(p.size() - end.size()) != end) return false;
    const int n = ++s.Counts[static_cast<std::size_t>(call)];
    if (call != s.Fault.Call || n != s.Fault.Nth) return false;
    s.Fired = true;
    errno = s.Fault.Errno;
    return true;
  }

  platform::SystemCalls saved_;
};

}  // namespace test_support
