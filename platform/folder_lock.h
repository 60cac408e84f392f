// One run per folder: an exclusive lock on a descriptor of the folder itself. Nothing is
// made in the folder, and the lock goes with the descriptor, so that a run that is killed
// leaves no lock behind.
#pragma once

#include <string>

namespace platform {

class FolderLock {
 public:
  // What Take gives.
  static constexpr int kHeld = 0;         // the lock is ours
  static constexpr int kBusy = 1;         // another process holds it
  static constexpr int kNoFolder = 2;     // the folder cannot be opened (SysError tells)
  static constexpr int kNotLockable = 3;  // its file system refuses the lock (SysError tells)

  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Opens hostFolder ("" is the current one) and takes its lock without waiting. A lock
  // held before is let go first.
  int Take(const std::string& hostFolder);
  bool Held() const { return fd_ >= 0; }
  // Whether the lock is held on the folder that holds hostPath ("." for a bare name).
  bool HoldsFolderOf(const std::string& hostPath) const;
  // Lets the lock go (closes the descriptor).
  void Release();
  // errno behind the last result other than kHeld.
  int SysError() const { return sysError_; }

 private:
  int fd_ = -1;
  int sysError_ = 0;
};

}  // namespace platform
