/*
 * Buffers text for a file descriptor and, on top of that, builds a file under a temporary name and
 * renames it over its target. TextWriter sends its bytes out through Flush; a failed write is kept
 * in status_ and stops further output until the next Create. AtomicTextFile lends out its writer
 * between Create and Commit, and pending_ tracks whether a temporary file still has to be
 * unlinked. RemoveStale recognises leftovers by the same prefix that Create uses.
 */
#include "platform/text_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_calls.h"
#include "platform/system_calls.h"

namespace platform {

using file_calls::OpenFd;
using file_calls::ParentOf;
using file_calls::SyncFd;
using file_calls::WriteAll;
using file_calls::WriteError;

TextWriter::~TextWriter() {
  Close();
}

int TextWriter::Create(const std::string& hostPath) {
  Close();
  path_ = hostPath;
  status_ = 0;
  buffer_.clear();
  return OpenFd(hostPath, O_WRONLY | O_CREAT | O_TRUNC, fd_, sysError_);
}

int TextWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return status_ != 0 ? status_ : kFileNotOpen;
  // After a failure nothing more is buffered, so no later bytes can land behind a gap.
  if (status_ != 0) return status_;
  buffer_.append(bytes);
  if (buffer_.size() >= file_calls::kChunk) return Flush();
  return kDosOk;
}

int TextWriter::Flush() {
  if (fd_ < 0) return status_ != 0 ? status_ : kFileNotOpen;
  if (status_ == 0 && !buffer_.empty()) {
    int err = WriteAll(fd_, buffer_.data(), buffer_.size());
    if (err != 0) {
      status_ = WriteError(err);
      sysError_ = err;
    }
  }
  // Emptied after a failure too: part of the bytes may already be in the file, and a second try
  // would repeat them.
  buffer_.clear();
  return status_;
}

int TextWriter::Truncate() {
  buffer_.clear();
  if (fd_ < 0) return kFileNotOpen;
  // A device (such as /dev/full) cannot be cut; there is nothing in it to cut.
  struct stat st;
  if (Sys().Fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    if (Sys().Ftruncate(fd_, 0) != 0) {
      sysError_ = errno;
      return kDiskWriteError;
    }
    ::lseek(fd_, 0, SEEK_SET);
  }
  return kDosOk;
}

int TextWriter::Sync() {
  if (Flush() != kDosOk) return status_;
  // A file system that cannot sync (EINVAL, ENOTSUP) has nothing more to give.
  if (const int err = SyncFd(fd_); err != 0) {
    sysError_ = err;
    status_ = WriteError(sysError_);
  }
  return status_;
}

void TextWriter::SetMode(int mode) {
  if (fd_ >= 0)
    Sys().Fchmod(fd_, static_cast<mode_t>(mode));  // a best effort: the mode is not data
}

int TextWriter::Close() {
  if (fd_ < 0) return status_;
  Flush();
  // An earlier failure keeps its place; the close's own errno counts just when all went well
  // before. fd_ is given up either way, so a second Close cannot hit a descriptor number reused
  // elsewhere.
  if (Sys().Close(fd_) != 0 && status_ == 0) {
    sysError_ = errno;
    status_ = kDiskWriteError;
  }
  fd_ = -1;
  return status_;
}

// ---- AtomicTextFile ----

AtomicTextFile::~AtomicTextFile() {
  Abandon();
}

int AtomicTextFile::Create(const std::string& hostPath, int mode) {
  // Runs before temp_ is overwritten, since Abandon needs the old name to unlink an unfinished
  // file.
  Abandon();
  sysError_ = 0;
  placed_ = false;
  target_ = hostPath;
  // For /w/A.TXT and process 512 this gives /w/.A.TXT.512.new; rename cannot cross file systems,
  // hence the target's own folder.
  temp_ = TempPrefix(hostPath) + std::to_string(::getpid()) + ".new";
  int st = writer_.Create(temp_);
  if (st == kDosOk && mode >= 0) writer_.SetMode(mode);
  pending_ = st == kDosOk;
  return st;
}

int AtomicTextFile::Commit() {
  // The sync comes before the rename, or the target's name could point at data not yet on disk.
  // Close runs even when Sync failed, so that the descriptor is released.
  int st = writer_.Sync();
  int closed = writer_.Close();
  if (st == kDosOk) st = closed;
  if (st == kDosOk && Sys().Rename(temp_.c_str(), target_.c_str()) != 0) {
    sysError_ = errno;
    st = OpenError(sysError_, target_);
  }
  if (st != kDosOk) {
    Abandon();
    return st;
  }
  pending_ = false;
  placed_ = true;
  // The rename is durable once the folder's entries are on disk.
  return SyncFolderOf(target_, &sysError_);
}

std::string AtomicTextFile::TempPrefix(const std::string& hostTarget) {
  const auto slash = hostTarget.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : ParentOf(hostTarget);
  const std::string base = hostTarget.substr(slash == std::string::npos ? 0 : slash + 1);
  return (folder.empty()  ? std::string()
          : folder == "/" ? folder
                          : folder + "/") +
         "." + base + ".";
}

int AtomicTextFile::RemoveStale(const std::string& hostTarget, FolderListings* listings) {
  const std::string prefix = TempPrefix(hostTarget);
  const auto slash = prefix.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : prefix.substr(0, slash + 1);
  const std::string namePrefix = prefix.substr(slash == std::string::npos ? 0 : slash + 1);
  std::vector<std::string> stale;
  const std::string_view suffix = ".new";
  auto consider = [&](std::string_view name) {
    // Demands at least one character between prefix and suffix: for A.TXT these take 7 and 4, so
    // the 11 characters of .A.TXT..new are passed over.
    if (name.size() <= namePrefix.size() + suffix.size() || !name.starts_with(namePrefix) ||
        !name.ends_with(suffix))
      return;
    const std::string_view digits =
        name.substr(namePrefix.size(), name.size() - namePrefix.size() - suffix.size());
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      stale.emplace_back(name);
  };
  int st = kDosOk;
  // Kept listings name a folder without its closing slash.
  const std::string key = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
  if (const std::vector<std::string>* listed = listings ? listings->Of(key) : nullptr) {
    for (const std::string& name : *listed) consider(name);
  } else {
    DIR* d = Sys().Opendir(folder.c_str());
    if (d == nullptr) return OpenError(errno, folder + ".");
    // Readdir returns null both at the end and on an error; errno tells them apart.
    errno = 0;
    while (dirent* e = Sys().Readdir(d)) consider(e->d_name);
    st = errno == 0 ? kDosOk : kDiskReadError;
    Sys().Closedir(d);
  }
  // Unlinking waits until the listing is over, so the loop does not change the folder while
  // reading it. Names found before a read error are still removed, and st keeps the first failure.
  for (const std::string& name : stale) {
    const std::string path = slash == std::string::npos ? name : folder + name;
    // Anything but a folder goes: a link or a FIFO under such a name is no file of ours.
    struct stat info;
    if (Sys().Lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    if (Sys().Unlink(path.c_str()) != 0 && errno != ENOENT && st == kDosOk)
      st = OpenError(errno, path);
  }
  return st;
}

void AtomicTextFile::Abandon() {
  if (writer_.IsOpen()) writer_.Close();
  if (pending_) {
    Sys().Unlink(temp_.c_str());
    pending_ = false;
  }
}

}  // namespace platform
