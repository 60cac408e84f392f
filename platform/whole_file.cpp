/*
 * Reads or copies a regular file in chunks, with one checked open for both. OpenRegular refuses
 * whatever is not a regular file, ReadSome supplies the bytes, and a copy goes through
 * AtomicTextFile, so its target changes at Commit and not before.
 */
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_file.h"
#include "platform/system_calls.h"

namespace platform {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Opens a regular file for reading without blocking; -1 on failure, with why set.
int OpenRegular(const std::string& hostPath, WholeRead& why) {
  const int fd = Sys().Open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) {
    why.SysError = errno;
    why.Status = OpenError(why.SysError, hostPath);
    return -1;
  }
  struct stat st {};
  // Asked of the open descriptor rather than the path, so the file checked is the one read even if
  // the name is replaced meanwhile.
  if (Sys().Fstat(fd, &st) != 0) {
    why.SysError = errno;
    why.Status = kAccessDenied;
    Sys().Close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    why.NotRegular = true;
    why.SysError = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    why.Status = kAccessDenied;
    Sys().Close(fd);
    return -1;
  }
  return fd;
}

// Reads up to size bytes; the count read, or -1 with errno set.
ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = Sys().Read(fd, buffer, size);
    // A read interrupted by a signal before it got any data is tried again.
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

WholeRead ReadRegularFile(const std::string& hostPath, std::size_t limit, std::string& bytes) {
  WholeRead result;
  bytes.clear();
  const int fd = OpenRegular(hostPath, result);
  if (fd < 0) return result;
  char chunk[kChunk];
  for (;;) {
    const ssize_t n = ReadSome(fd, chunk, sizeof chunk);
    if (n < 0) {
      result.SysError = errno;
      result.Status = kDiskReadError;
      break;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
    // With a limit of 10, a file of 10 bytes passes and one of 11 is cut to 10 with TooLarge set;
    // Status stays 0 then, so a caller has to test both.
    if (bytes.size() > limit) {
      bytes.resize(limit);
      result.TooLarge = true;
      break;
    }
  }
  Sys().Close(fd);
  return result;
}

int CopyFileWhole(const std::string& from, const std::string& to, int mode, int& sysError) {
  WholeRead opened;
  const int fd = OpenRegular(from, opened);
  sysError = opened.SysError;
  if (fd < 0) return opened.Status;
  AtomicTextFile copy;
  int status = copy.Create(to, mode);
  char chunk[kChunk];
  while (status == kDosOk) {
    const ssize_t n = ReadSome(fd, chunk, sizeof chunk);
    if (n < 0) {
      sysError = errno;
      status = kDiskReadError;
      break;
    }
    if (n == 0) break;
    status = copy.Writer().Write(std::string_view(chunk, static_cast<std::size_t>(n)));
  }
  Sys().Close(fd);
  if (status == kDosOk) status = copy.Commit();
  if (status != kDosOk) {
    // A read failure has already stored its errno; otherwise the copy supplies it. Abandon does
    // not undo a file already renamed into place when its folder's sync failed.
    if (sysError == 0) sysError = copy.SysError();
    copy.Abandon();
  }
  return status;
}

}  // namespace platform
