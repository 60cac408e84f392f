/*
 * Wraps descriptor calls made through Sys() so that failures come back as values: WriteAll and
 * SyncFd give an errno, WriteError maps one to a DOS number, and OpenFd gives both.
 */
#include "platform/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/system_calls.h"

namespace platform::file_calls {

std::string ParentOf(const std::string& p) {
  auto slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // The cut below would leave an empty string for "/name".
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = Sys().Write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take part of the buffer: 4096 of 10000 bytes taken leaves 5904 for the next
    // turn.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int WriteError(int err) {
  if (err == EBADF) return kFileNotOpen;
  if (err == EACCES || err == EPERM) return kAccessDenied;
  return kDiskWriteError;
}

bool CannotSync(int err) {
  return err == EINVAL || err == ENOTSUP || err == EOPNOTSUPP || err == EROFS;
}

int SyncFd(int fd) {
  if (Sys().Fsync(fd) == 0 || CannotSync(errno)) return 0;
  return errno;
}

int OpenFd(const std::string& hostPath, int flags, int& fd, int& sysError, off_t* regularSize) {
  sysError = 0;
  fd = Sys().Open(hostPath.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    sysError = errno;
    return OpenError(sysError, hostPath);
  }
  struct stat st;
  bool known = Sys().Fstat(fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {
    Sys().Close(fd);
    fd = -1;
    sysError = EISDIR;
    return kAccessDenied;
  }
  // A failed Fstat does not fail the open; the size is then -1, as for a pipe.
  if (regularSize != nullptr) *regularSize = known && S_ISREG(st.st_mode) ? st.st_size : -1;
  return kDosOk;
}

}  // namespace platform::file_calls
