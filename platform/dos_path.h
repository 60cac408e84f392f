// DOS paths on Linux and the DOS error numbers: a DOS path in host form, names found
// without regard to case, folder listings, and what a failed call means in DOS terms;
// removing a file and syncing a folder.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum DosError : int {
  kDosOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
  kInvalidNumericFormat = 106,
};

// How a name is looked up: exactly as given (names from a command line), or, for names
// the programs make themselves, also without regard to letter case when there is no
// exact match.
enum class NameMatch { Exact, AnyCase };

// A DOS path in host form: backslashes become slashes.
std::string HostPath(std::string_view dosPath);

// Host path of directory + name. With AnyCase, each component of name that does not
// exist as spelled is replaced by an existing entry of the same name in any case (the
// first in byte order). The directory is always taken as given.
std::string ResolvePath(std::string_view dosDirectory, std::string_view name, NameMatch match);

// Folder listings read once and kept, for resolving many names in the same folders: a
// run resolves every name against the listing taken on the folder's first use.
class FolderListings {
 public:
  // The entries of a host folder in byte order; nullptr when it cannot be listed.
  const std::vector<std::string>* Of(const std::string& hostFolder);

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> listed_;
  std::map<std::string, bool, std::less<>> unlisted_;
};

// ResolvePath, with AnyCase names looked up in kept listings; a folder that cannot be
// listed is looked at as ResolvePath does.
std::string ResolvePath(std::string_view dosDirectory, std::string_view name, NameMatch match,
                        FolderListings& listings);

// DOS error number for an errno of an open, read or write on hostPath.
int OpenError(int err, const std::string& hostPath);

// Deletes a regular file, or a link in its place; a folder, a device or a pipe is refused
// (access denied). Returns a DOS status.
int DeleteFile(const std::string& hostPath);

// fsync of a host folder ("" is the current one), so that the renames and removals in it
// are on disk. A file system that cannot sync counts as done. Returns a DOS status; the
// errno of a failure goes to *sysError (0 after success).
int SyncFolder(const std::string& hostFolder, int* sysError = nullptr);
// SyncFolder of the folder that holds hostPath ("." for a bare name).
int SyncFolderOf(const std::string& hostPath, int* sysError = nullptr);

// fsync of a file written through another descriptor (the sync reaches the file, whichever
// descriptor asks); a file system that cannot sync counts as done.
int SyncFile(const std::string& hostPath, int* sysError = nullptr);

// Deletes a regular file and syncs its folder, so that the removal is on disk. A file that
// is not there counts as deleted; a folder, a device or a pipe is refused (access denied,
// EISDIR or EPERM). Returns a DOS status, the errno of a failure in *sysError.
int DeleteFileDurably(const std::string& hostPath, int* sysError = nullptr);

// Whether hostPath is (or links to) a regular file, or names none yet. real is then the
// path of the file itself, links followed, and mode its permission bits (-1 for none).
bool RegularFileBehind(const std::string& hostPath, std::string& real, int& mode);

// True when both host paths name one existing file (links followed): the same device and
// inode.
bool SameFile(const std::string& a, const std::string& b);

// True when hostPath names an existing directory.
bool IsDirectory(const std::string& hostPath);

}  // namespace platform
