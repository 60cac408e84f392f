#include "platform/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/file_calls.h"
#include "platform/system_calls.h"

namespace platform {

using file_calls::ParentOf;
using file_calls::SyncFd;
using file_calls::WriteError;

namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return Sys().Lstat(p.c_str(), &st) == 0;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// The first entry of dir (in byte order) equal to name without regard to case.
std::string FindAnyCase(const std::string& dir, const std::string& name) {
  DIR* d = Sys().Opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  while (dirent* e = Sys().Readdir(d)) {
    std::string_view entry(e->d_name);
    if (EqualNoCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  Sys().Closedir(d);
  return best;
}

// The entries of a folder in byte order; false when it cannot be listed.
bool ListFolder(const std::string& dir, std::vector<std::string>& entries) {
  DIR* d = Sys().Opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  entries.clear();
  errno = 0;
  while (dirent* e = Sys().Readdir(d)) entries.emplace_back(e->d_name);
  // A listing cut short by a failure is no listing: a name it lacks may be there.
  const bool whole = errno == 0;
  Sys().Closedir(d);
  std::sort(entries.begin(), entries.end());
  return whole;
}

// Walks the components of name below dir; found(folder, part) gives the entry to take for a
// part that is not there as spelled, or an empty text to keep it.
template <typename Found>
std::string WalkComponents(std::string_view dosDirectory, std::string_view name, Found found) {
  std::string path = HostPath(dosDirectory);
  std::string rest = HostPath(name);
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t slash = rest.find('/', start);
    std::string part =
        rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    std::string candidate = path + part;
    if (!part.empty()) {
      std::string base = path.empty() ? "." : path;
      if (base.size() > 1 && base.back() == '/') base.pop_back();
      std::string entry = found(base, candidate, part);
      if (!entry.empty()) candidate = path + entry;
    }
    path = candidate;
    if (slash == std::string::npos) break;
    path += '/';
    start = slash + 1;
  }
  return path;
}

// Only a file, or a link in its place, is ever removed: a work file's name that turns out
// to be a folder, a device (/dev/zero given as the parameter file) or a pipe stays.
bool Removable(const struct stat& st) {
  return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

}  // namespace

std::string HostPath(std::string_view dosPath) {
  std::string s(dosPath);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::string ResolvePath(std::string_view dosDirectory, std::string_view name, NameMatch match) {
  if (match == NameMatch::Exact) return HostPath(dosDirectory) + HostPath(name);
  return WalkComponents(
      dosDirectory, name,
      [](const std::string& base, const std::string& candidate, const std::string& part) {
        return Exists(candidate) ? std::string() : FindAnyCase(base, part);
      });
}

const std::vector<std::string>* FolderListings::Of(const std::string& hostFolder) {
  if (auto at = listed_.find(hostFolder); at != listed_.end()) return &at->second;
  if (unlisted_.count(hostFolder) != 0) return nullptr;
  std::vector<std::string> entries;
  if (!ListFolder(hostFolder, entries)) {
    unlisted_[hostFolder] = true;
    return nullptr;
  }
  return &(listed_[hostFolder] = std::move(entries));
}

std::string ResolvePath(std::string_view dosDirectory, std::string_view name, NameMatch match,
                        FolderListings& listings) {
  if (match == NameMatch::Exact) return HostPath(dosDirectory) + HostPath(name);
  return WalkComponents(
      dosDirectory, name,
      [&](const std::string& base, const std::string& candidate, const std::string& part) {
        const std::vector<std::string>* entries = listings.Of(base);
        if (entries == nullptr) return Exists(candidate) ? std::string() : FindAnyCase(base, part);
        if (std::binary_search(entries->begin(), entries->end(), part)) return std::string();
        // The first in byte order of the entries equal to part without regard to case.
        for (const std::string& entry : *entries) {
          if (EqualNoCase(entry, part)) return entry;
        }
        return std::string();
      });
}

int OpenError(int err, const std::string& hostPath) {
  switch (err) {
    case ENOENT:
      return IsDirectory(ParentOf(hostPath)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskWriteError;
    default:
      return kAccessDenied;
  }
}

int DeleteFile(const std::string& hostPath) {
  struct stat st;
  if (Sys().Lstat(hostPath.c_str(), &st) != 0) return OpenError(errno, hostPath);
  if (!Removable(st)) return kAccessDenied;
  if (Sys().Unlink(hostPath.c_str()) != 0) return OpenError(errno, hostPath);
  return kDosOk;
}

int SyncFolder(const std::string& hostFolder, int* sysError) {
  int ignored = 0;
  int& err = sysError != nullptr ? *sysError : ignored;
  err = 0;
  const std::string folder = hostFolder.empty() ? "." : hostFolder;
  const int fd = Sys().Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) {
    err = errno;
    return OpenError(err, folder + "/.");
  }
  err = SyncFd(fd);
  Sys().Close(fd);  // nothing was written through it: its close cannot lose data
  return err == 0 ? kDosOk : WriteError(err);
}

int SyncFile(const std::string& hostPath, int* sysError) {
  int ignored = 0;
  int& err = sysError != nullptr ? *sysError : ignored;
  err = 0;
  const int fd = Sys().Open(hostPath.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    err = errno;
    return OpenError(err, hostPath);
  }
  err = SyncFd(fd);
  Sys().Close(fd);
  return err == 0 ? kDosOk : WriteError(err);
}

int SyncFolderOf(const std::string& hostPath, int* sysError) {
  return SyncFolder(ParentOf(hostPath), sysError);
}

int DeleteFileDurably(const std::string& hostPath, int* sysError) {
  int ignored = 0;
  int& err = sysError != nullptr ? *sysError : ignored;
  err = 0;
  struct stat st;
  if (Sys().Lstat(hostPath.c_str(), &st) != 0) {
    if (errno == ENOENT) return kDosOk;
    err = errno;
    return OpenError(err, hostPath);
  }
  if (!Removable(st)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EPERM;
    return kAccessDenied;
  }
  if (Sys().Unlink(hostPath.c_str()) != 0) {
    if (errno == ENOENT) return kDosOk;  // gone meanwhile
    err = errno;
    return OpenError(err, hostPath);
  }
  return SyncFolderOf(hostPath, sysError);
}

bool RegularFileBehind(const std::string& hostPath, std::string& real, int& mode) {
  real = hostPath;
  mode = -1;
  // A name that leads to no file has no real path to find (realpath would fail too).
  struct stat st;
  if (Sys().Stat(hostPath.c_str(), &st) != 0) return true;
  if (!S_ISREG(st.st_mode)) return false;
  mode = static_cast<int>(st.st_mode & 07777);
  if (char* resolved = Sys().Realpath(hostPath.c_str())) {
    real = resolved;
    std::free(resolved);
  }
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return Sys().Stat(a.c_str(), &sa) == 0 && Sys().Stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsDirectory(const std::string& hostPath) {
  struct stat st;
  return Sys().Stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
