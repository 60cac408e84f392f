/*
 * Keeps an exclusive flock on a folder by holding its descriptor open: Take stores the descriptor
 * only once it is locked, HoldsFolderOf compares it with another path's folder, and Release closes
 * it.
 */
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/system_calls.h"

namespace platform {

int FolderLock::Take(const std::string& hostFolder) {
  Release();
  sysError_ = 0;
  const char* folder = hostFolder.empty() ? "." : hostFolder.c_str();
  const int fd = Sys().Open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) {
    sysError_ = errno;
    return kNoFolder;
  }
  int rc;
  do {
    rc = Sys().Flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved before Close, which may change errno.
    sysError_ = errno;
    Sys().Close(fd);
    return sysError_ == EWOULDBLOCK ? kBusy : kNotLockable;
  }
  fd_ = fd;
  return kHeld;
}

bool FolderLock::HoldsFolderOf(const std::string& hostPath) const {
  if (fd_ < 0) return false;
  const auto slash = hostPath.find_last_of('/');
  // The slash is kept, so "/x" gives "/" and not an empty path.
  const std::string folder = slash == std::string::npos ? "." : hostPath.substr(0, slash + 1);
  // Device and inode are compared, so another spelling of the same folder still matches.
  struct stat held, other;
  return Sys().Fstat(fd_, &held) == 0 && Sys().Stat(folder.c_str(), &other) == 0 &&
         held.st_dev == other.st_dev && held.st_ino == other.st_ino;
}

void FolderLock::Release() {
  if (fd_ < 0) return;
  Sys().Close(fd_);  // the lock goes with the last descriptor of its open file
  fd_ = -1;
}

}  // namespace platform
