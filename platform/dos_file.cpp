/*
 * Does DOS-style file work through POSIX calls: names with backslashes become host paths and errno
 * values become DOS-like result codes. Text reading pulls chunks into one buffer and hands out
 * lines as views into it, with Ctrl-Z as an optional end of text. Text writing gathers bytes in a
 * buffer, and its first write failure sticks until the next file is created. Replacing a file in
 * one step builds on that writer and depends on its order: write a temporary file beside the
 * target, sync, close, rename, sync the folder. Record files skip buffering and address fixed-size
 * records by number.
 */
#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/system_calls.h"

namespace platform {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// A text file up to this size is read whole, in one request.
constexpr std::size_t kWholeFile = 16 * 1024 * 1024;

// Lstat looks at the entry itself, so a symbolic link whose target is gone still counts as there.
bool Exists(const std::string& p) {
  struct stat st;
  return Sys().Lstat(p.c_str(), &st) == 0;
}

// The result can be opened or tested as a folder in each case: "a/b" gives "a", "/b" gives "/",
// and a bare "b" gives ".".
std::string ParentOf(const std::string& p) {
  auto slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only ASCII a-z is folded, whatever the locale; bytes from 80h up must match exactly.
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
    // readdir promises no order, so the smallest match is kept to make the choice repeatable: with
    // both "Data" and "DATA" present, "DATA" wins.
    if (EqualNoCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  Sys().Closedir(d);
  return best;
}

// Write may take only part of the data, so the loop moves on by what was taken. Returns 0 or the
// errno, which callers turn into a DOS code with WriteError.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = Sys().Write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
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

// A file system that cannot sync has nothing more to give: its fsync counts as done.
bool CannotSync(int err) {
  return err == EINVAL || err == ENOTSUP || err == EOPNOTSUPP || err == EROFS;
}

// fsync that counts a file system without it as done; the errno of a failure, else 0.
int SyncFd(int fd) {
  if (Sys().Fsync(fd) == 0 || CannotSync(errno)) return 0;
  return errno;
}

// The space counts too, so ReadNumber splits its tokens at blanks, tabs and line ends alike.
bool IsControl(int c) {
  return c <= ' ' || c == 127;
}

// Opens hostPath with flags; a folder is refused as access denied, as DOS refuses it (a
// read-only open of a folder succeeds on Linux).
// regularSize: the size of a regular file, -1 for anything else.
// sysError: the errno of a failure, 0 after success.
int OpenFd(const std::string& hostPath, int flags, int& fd, int& sysError,
           off_t* regularSize = nullptr) {
  sysError = 0;
  fd = Sys().Open(hostPath.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    sysError = errno;
    return OpenError(sysError, hostPath);
  }
  struct stat st;
  // A failed Fstat does not fail the open: the file stays open and regularSize reports -1.
  bool known = Sys().Fstat(fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {
    Sys().Close(fd);
    // Back to -1, the mark for "not open", so that a later Close cannot close a descriptor number
    // since given to another file.
    fd = -1;
    sysError = EISDIR;
    return kAccessDenied;
  }
  if (regularSize != nullptr) *regularSize = known && S_ISREG(st.st_mode) ? st.st_size : -1;
  return kDosOk;
}

// The entries of a folder in byte order; false when it cannot be listed.
bool ListFolder(const std::string& dir, std::vector<std::string>& entries) {
  DIR* d = Sys().Opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  entries.clear();
  // Readdir returns null both at the end and on failure; only errno tells them apart, so it has to
  // be 0 before the loop.
  errno = 0;
  while (dirent* e = Sys().Readdir(d)) entries.emplace_back(e->d_name);
  // A listing cut short by a failure is no listing: a name it lacks may be there.
  const bool whole = errno == 0;
  Sys().Closedir(d);
  // The cached ResolvePath needs this order for its binary search and for taking the first match.
  std::sort(entries.begin(), entries.end());
  return whole;
}

// Walks the components of name below dir; found(folder, part) gives the entry to take for a
// part that is not there as spelled, or an empty text to keep it.
template <typename Found>
std::string WalkComponents(std::string_view dosDirectory, std::string_view name, Found found) {
  // The directory is a plain prefix and must bring its own trailing separator. With "work\" and
  // "Sub\x.txt", where the folder on disk is "SUB", path goes from "work/" to "work/SUB",
  // "work/SUB/" and then "work/SUB/x.txt"; each part is looked up below the spelling already
  // found.
  std::string path = HostPath(dosDirectory);
  std::string rest = HostPath(name);
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t slash = rest.find('/', start);
    std::string part =
        rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    std::string candidate = path + part;
    // An empty part comes from a leading, doubled or trailing slash; it is kept without a lookup.
    if (!part.empty()) {
      std::string base = path.empty() ? "." : path;
      // Without its trailing slash a folder has the same key in FolderListings as when named
      // plainly; the root keeps its "/".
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

}  // namespace

std::string HostPath(std::string_view dosPath) {
  std::string s(dosPath);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Exact only joins the two texts and asks the file system nothing. Otherwise an entry spelled as
// given wins over one in another case, and a part with no match is kept as it is, so the result
// can also name a file still to be created.
std::string ResolvePath(std::string_view dosDirectory, std::string_view name, NameMatch match) {
  if (match == NameMatch::Exact) return HostPath(dosDirectory) + HostPath(name);
  return WalkComponents(
      dosDirectory, name,
      [](const std::string& base, const std::string& candidate, const std::string& part) {
        return Exists(candidate) ? std::string() : FindAnyCase(base, part);
      });
}

// Success and failure are both remembered, so a folder is not listed again once its outcome is
// stored, and entries made after that do not show up here. The pointer leads into listed_, not to
// a copy, and holds only as long as that entry does.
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
        // A folder may allow search but not listing; Lstat can then still find a name spelled
        // exactly, so the lookup falls back to asking for this one name.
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
      // ENOENT does not say whether the file or its folder is missing, so the parent is looked at.
      // That Stat may change errno, which is why callers that need the value store it before
      // calling.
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
  // Lstat judges a link itself, so a link to a folder can be deleted while a folder cannot. A
  // missing file is an error here, unlike in DeleteFileDurably.
  if (Sys().Lstat(hostPath.c_str(), &st) != 0) return OpenError(errno, hostPath);
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  if (Sys().Unlink(hostPath.c_str()) != 0) return OpenError(errno, hostPath);
  return kDosOk;
}

int SyncFolder(const std::string& hostFolder, int* sysError) {
  int ignored = 0;
  // err stands for the caller's variable or, without one, a local, so the code below can set it
  // without a test.
  int& err = sysError != nullptr ? *sysError : ignored;
  err = 0;
  const std::string folder = hostFolder.empty() ? "." : hostFolder;
  const int fd = Sys().Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) {
    err = errno;
    // The added "/." makes OpenError test the folder itself as the parent: for a missing "out" it
    // looks at "out" and gives kPathNotFound instead of kFileNotFound.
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
  // On Linux fsync works through a read-only descriptor and also covers data written through other
  // descriptors, so the file need not be writable here.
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
    // A name that is not there counts as success, here and at the unlink below, so two callers may
    // go for the same file. After a real unlink the folder is synced; without that the entry could
    // return after a power loss.
    if (errno == ENOENT) return kDosOk;
    err = errno;
    return OpenError(err, hostPath);
  }
  if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
    return kAccessDenied;
  }
  if (Sys().Unlink(hostPath.c_str()) != 0) {
    if (errno == ENOENT) return kDosOk;  // gone meanwhile
    err = errno;
    return OpenError(err, hostPath);
  }
  return SyncFolderOf(hostPath, sysError);
}

// real becomes the path with links resolved, or stays hostPath when Realpath fails, as for a file
// not made yet. False is returned only for something that exists and is not a regular file. mode
// stays -1 when Stat fails, a value for which AtomicTextFile::Create leaves the mode alone.
bool RegularFileBehind(const std::string& hostPath, std::string& real, int& mode) {
  real = hostPath;
  mode = -1;
  if (char* resolved = Sys().Realpath(hostPath.c_str())) {
    real = resolved;
    // realpath allocates this text with malloc, so it is released with free once copied.
    std::free(resolved);
  }
  struct stat st;
  if (Sys().Stat(real.c_str(), &st) != 0) return true;
  if (!S_ISREG(st.st_mode)) return false;
  // The mask keeps the permission, set-id and sticky bits and drops the file type.
  mode = static_cast<int>(st.st_mode & 07777);
  return true;
}

bool IsDirectory(const std::string& hostPath) {
  struct stat st;
  // Stat follows links, so a link to a folder counts as a folder.
  return Sys().Stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- TextReader ----

TextReader::~TextReader() {
  Close();
}

int TextReader::Open(const std::string& hostPath, bool ctrlZEnds) {
  return OpenWith(hostPath, ctrlZEnds, false);
}

int TextReader::OpenRegular(const std::string& hostPath, bool ctrlZEnds) {
  return OpenWith(hostPath, ctrlZEnds, true);
}

int TextReader::OpenWith(const std::string& hostPath, bool ctrlZEnds, bool regularOnly) {
  // Close comes before the resets: with no file open it sets sysError_ to EBADF, which must not be
  // left over for the new file.
  Close();
  notRegular_ = false;
  path_ = hostPath;
  ctrlZEnds_ = ctrlZEnds;
  atEnd_ = drained_ = false;
  status_ = 0;
  sysError_ = 0;
  pos_ = size_ = limit_ = 0;
  limitAtZ_ = false;
  off_t size = -1;
  // Opening a FIFO for reading would wait for a writer; O_NONBLOCK returns at once, and the
  // missing regular size then gets it refused below.
  int st = OpenFd(hostPath, O_RDONLY | (regularOnly ? O_NONBLOCK : 0), fd_, sysError_, &size);
  if (st != kDosOk) return st;
  if (regularOnly && size < 0) {
    Sys().Close(fd_);
    fd_ = -1;
    notRegular_ = true;
    return kAccessDenied;
  }
  // A small file comes in with one read; the buffer then never moves.
  std::size_t want = kReadChunk;
  // The extra byte leaves room for the read that returns 0. A file of 65536 bytes gets a buffer of
  // 65537, so Fill meets the end without finding the buffer full.
  if (size >= 0 && static_cast<std::size_t>(size) < kWholeFile)
    want = std::max(want, static_cast<std::size_t>(size) + 1);
  // The buffer only grows, so a reader used for several files keeps its storage.
  if (buffer_.size() < want) buffer_.resize(want);
  return st;
}

// Adds one read's worth of bytes behind those not yet taken. Returns the number read, 0 at the end
// of the file and -1 on failure. It may move or reallocate the buffer, so a line view handed out
// earlier must not be used after it.
int TextReader::Fill() {
  if (fd_ < 0) {
    status_ = NotOpen();
    return -1;
  }
  if (drained_) return 0;
  if (size_ == buffer_.size()) {
    // Keep the bytes not yet taken; the buffer grows only for lines longer than it.
    if (pos_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + pos_, size_ - pos_);
      size_ -= pos_;
      // Clamped because the offsets are unsigned: a limit_ below pos_ becomes 0 instead of
      // wrapping round.
      limit_ -= std::min(limit_, pos_);
      pos_ = 0;
    }
    // Still full here means that nothing could be moved out, so the size doubles, for example from
    // 64 KB to 128 KB.
    if (size_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  }
  for (;;) {
    ssize_t n = Sys().Read(fd_, buffer_.data() + size_, buffer_.size() - size_);
    if (n < 0) {
      if (errno == EINTR) continue;
      sysError_ = errno;
      status_ = kDiskReadError;
      // Both flags make the failure final: Fill reads no more, Peek and NextLineSlowly report the
      // end, and status_ keeps the reason.
      atEnd_ = drained_ = true;
      limit_ = 0;
      return -1;
    }
    if (n == 0) drained_ = true;
    const std::size_t from = size_;
    size_ += static_cast<std::size_t>(n);
    SetLimit(from);
    return static_cast<int>(n);
  }
}

// limit_ is the offset of the first Ctrl-Z in the buffer when that byte ends the text, else the
// end of the bytes read: "ab", Ctrl-Z, "c" gives 2. Once found it stays, since later reads only
// add bytes behind it. from skips what earlier calls have searched.
void TextReader::SetLimit(std::size_t from) {
  if (limitAtZ_) return;
  if (ctrlZEnds_) {
    const auto* z = static_cast<const char*>(std::memchr(buffer_.data() + from, 26, size_ - from));
    if (z != nullptr) {
      limitAtZ_ = true;
      limit_ = static_cast<std::size_t>(z - buffer_.data());
      return;
    }
  }
  limit_ = size_;
}

int TextReader::Peek() {
  if (atEnd_) return -1;
  if (pos_ >= size_ && Fill() <= 0) {
    atEnd_ = true;
    return -1;
  }
  // Through unsigned char the byte FFh comes back as 255 and cannot be taken for the -1 of the
  // end.
  int c = static_cast<unsigned char>(buffer_[pos_]);
  if (ctrlZEnds_ && c == 26) {
    atEnd_ = true;
    return -1;
  }
  return c;
}

// Gives the first LF or, with ctrlZEnds_, a Ctrl-Z that comes before it; null when there is
// neither. Ctrl-Z is sought only up to the LF found, so a call does not run through the remaining
// lines. Callers look at the byte to tell the two apart.
const char* TextReader::FindLineEnd(const char* from, const char* end) const {
  auto n = static_cast<std::size_t>(end - from);
  const auto* lf = static_cast<const char*>(std::memchr(from, '\n', n));
  if (!ctrlZEnds_) return lf;
  const auto* z = static_cast<const char*>(
      std::memchr(from, 26, lf != nullptr ? static_cast<std::size_t>(lf - from) : n));
  return z != nullptr ? z : lf;
}

bool TextReader::NextLineSlowly(std::string_view& line) {
  line = {};
  if (fd_ < 0 || atEnd_) return false;
  // A CR directly before the line end (or the end of the file) is dropped; any other CR
  // is part of the line.
  auto take = [&](std::size_t from, std::size_t len) {
    if (len > 0 && buffer_[from + len - 1] == '\r') --len;
    line = std::string_view(buffer_.data() + from, len);
  };
  std::size_t searched = 0;  // bytes after pos_ known to hold no line end
  for (;;) {
    // Taken afresh on each pass, because Fill may have moved the bytes or the buffer.
    const char* begin = buffer_.data() + pos_;
    const char* stop = FindLineEnd(begin + searched, buffer_.data() + size_);
    if (stop != nullptr) {
      auto len = static_cast<std::size_t>(stop - begin);
      std::size_t from = pos_;
      // Ctrl-Z is not stepped over. After text it ends a last line, so "ab", Ctrl-Z gives "ab" and
      // then false; at the start of a line it gives no line at all.
      if (*stop == 26) {
        atEnd_ = true;
        pos_ += len;
        if (len == 0) return false;
      } else {
        pos_ += len + 1;
      }
      take(from, len);
      return true;
    }
    searched = size_ - pos_;
    if (searched > kLongestLine) return LongLine(line);
    int n = Fill();  // keeps the untaken bytes: searched still counts from pos_
    if (n < 0) return false;
    if (n == 0) {
      atEnd_ = true;
      // Nothing left means the file ended with a line end, which does not start another, empty
      // line.
      if (pos_ >= size_) return false;
      std::size_t from = pos_;
      pos_ = size_;
      take(from, size_ - from);  // the last line, without a line end
      return true;
    }
  }
}

// Called with more than kLongestLine bytes waiting and no line end among them. The first
// kLongestLine bytes are copied out and the remainder of the line is read and dropped. Marking the
// whole buffer as taken before each Fill lets it be reused instead of growing, which is also why
// the view points to longLine_.
bool TextReader::LongLine(std::string_view& line) {
  longLine_.assign(buffer_.data() + pos_, kLongestLine);
  line = longLine_;
  for (;;) {
    pos_ = size_;
    int n = Fill();
    if (n < 0) return false;
    if (n == 0) {
      atEnd_ = true;
      return true;
    }
    const char* stop = FindLineEnd(buffer_.data() + pos_, buffer_.data() + size_);
    if (stop != nullptr) {
      pos_ = static_cast<std::size_t>(stop - buffer_.data());
      if (*stop == 26)
        atEnd_ = true;
      else
        ++pos_;
      return true;
    }
  }
}

int TextReader::NotOpen() {
  sysError_ = EBADF;
  return kFileNotOpen;
}

int TextReader::ReadLine(std::string& text, std::size_t maxLen) {
  text.clear();
  if (fd_ < 0) return NotOpen();
  std::string_view line;
  // The end of the file is no error: text stays empty and the status is 0, just as for an empty
  // line.
  if (NextLine(line)) text.assign(line.substr(0, maxLen));
  return status_;
}

int TextReader::SkipLine() {
  if (fd_ < 0) return NotOpen();
  // The LF is taken along with the line; at the end of the text the loop stops without an error.
  for (int c = Peek(); c >= 0; c = Peek()) {
    Advance();
    if (c == '\n') break;
  }
  return status_;
}

int TextReader::ReadIntegerLine(std::int32_t& value) {
  value = 0;
  integerOutOfRange_ = false;
  if (fd_ < 0) return NotOpen();
  std::string_view line;
  // Only a read failure returns here. At the end of the file the line is empty and goes to the
  // parser like any other.
  if (!NextLine(line) && status_ != 0) return status_;
  return ParseIntegerLine(line, value, integerOutOfRange_);
}

// Takes leading spaces, one sign and digits, and ignores what follows them, so "12abc" gives 12. A
// number too large for 32 bits is not refused: value keeps the low 32 bits and outOfRange is set,
// so "4294967297" gives 1 with outOfRange true.
int TextReader::ParseIntegerLineSlowly(std::string_view line, std::int32_t& value,
                                       bool& outOfRange) {
  value = 0;
  outOfRange = false;
  // An integer line is never longer than a few characters; what lies past 256 is not read.
  line = line.substr(0, 256);
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
    negative = line[i] == '-';
    ++i;
  }
  if (i >= line.size() || line[i] < '0' || line[i] > '9') return kInvalidNumericFormat;
  std::uint32_t v = 0;
  std::uint64_t magnitude = 0;  // saturates: only tells whether the number fits 32 bits
  const std::size_t first = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    v = v * 10u + static_cast<std::uint32_t>(line[i] - '0');
    ++i;
  }
  if (i - first <= 9) {
    magnitude = v;  // nine digits always fit
  } else {
    // The cap of 2^40 lies above both limits tested below, and ten times it still fits 64 bits, so
    // a long run of digits cannot wrap back into range. Leading zeros do no harm: "0000000005"
    // stays 5.
    for (std::size_t d = first; d < i; ++d)
      magnitude = std::min<std::uint64_t>(magnitude * 10 + static_cast<unsigned>(line[d] - '0'),
                                          std::uint64_t{1} << 40);
  }
  // The negative side reaches one further: "-2147483648" fits, "2147483648" does not.
  outOfRange = magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu);
  // Negating in unsigned arithmetic is defined for 80000000h as well, where a signed negation
  // would overflow.
  if (negative) v = 0u - v;
  value = static_cast<std::int32_t>(v);
  return kDosOk;
}

// Reads a token rather than a line: blanks and line ends before it are skipped, so the number may
// stand on a later line, and the byte that ends it is left in place. The end of the file before a
// token gives 0 without an error.
int TextReader::ReadNumber(std::int16_t& value) {
  value = 0;
  if (fd_ < 0) return NotOpen();
  int c = Peek();
  while (c >= 0 && IsControl(c)) {
    Advance();
    c = Peek();
  }
  if (c < 0) return status_;
  std::string token;
  while (c >= 0 && !IsControl(c)) {
    // Past 32 bytes the token starts again as "x" and further bytes go behind it, so its length
    // stays bounded while its first byte makes the check below refuse it.
    if (token.size() < 32)
      token.push_back(static_cast<char>(c));
    else
      token = "x";  // far too long to be a 16-bit number
    Advance();
    c = Peek();
  }
  // A read failure may have cut the token short, so the part that arrived is not taken as a
  // number.
  if (status_ != 0) return status_;
  std::size_t i = 0;
  bool negative = false;
  if (token[i] == '+' || token[i] == '-') {
    negative = token[i] == '-';
    ++i;
  }
  if (i >= token.size()) return kInvalidNumericFormat;
  long v = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return kInvalidNumericFormat;
    v = v * 10 + (token[i] - '0');
    // 32768 passes here for the sake of "-32768"; the range test after the sign refuses it when
    // positive. Leaving early also keeps v from overflowing.
    if (v > 32768) return kInvalidNumericFormat;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int16_t>::max() || v < std::numeric_limits<std::int16_t>::min())
    return kInvalidNumericFormat;
  value = static_cast<std::int16_t>(v);
  return kDosOk;
}

int TextReader::Close() {
  if (fd_ < 0) return NotOpen();
  int rc = Sys().Close(fd_);
  // Cleared whatever Close returned: on Linux the descriptor is gone even after a failure, and
  // closing it again could hit another file.
  fd_ = -1;
  limit_ = 0;
  if (rc == 0) return kDosOk;
  sysError_ = errno;
  return kDiskReadError;
}

// ---- TextWriter ----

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

// kDosOk means the bytes were taken, not that they are in the file; a failure may only show at a
// later Write, Flush, Sync or Close. After the first failure nothing more is accepted and its code
// is returned again.
int TextWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return status_ != 0 ? status_ : kFileNotOpen;
  if (status_ != 0) return status_;
  buffer_.append(bytes);
  if (buffer_.size() >= kReadChunk) return Flush();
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
  // Emptied after a failure too: part of the bytes may be in the file already, and another try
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
    // ftruncate leaves the file offset where it was; without the seek that follows, the next write
    // would leave a gap of zero bytes at the front.
    if (Sys().Ftruncate(fd_, 0) != 0) {
      sysError_ = errno;
      return kDiskWriteError;
    }
    ::lseek(fd_, 0, SEEK_SET);
  }
  return kDosOk;
}

int TextWriter::Sync() {
  // fsync covers only what the system has been given, so the buffer must go out first.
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
  // Closing again returns the status of the first time, so the outcome can still be asked for.
  if (fd_ < 0) return status_;
  Flush();
  // Some file systems report a failed write only at close. It counts only when nothing failed
  // before, which keeps the first reason.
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
  Abandon();
  sysError_ = 0;
  placed_ = false;
  target_ = hostPath;
  // The process number keeps two processes that write the same target from sharing a temporary
  // file: "out/a.txt" in process 123 goes through "out/.a.txt.123.new".
  temp_ = TempPrefix(hostPath) + std::to_string(::getpid()) + ".new";
  int st = writer_.Create(temp_);
  if (st == kDosOk && mode >= 0) writer_.SetMode(mode);
  pending_ = st == kDosOk;
  return st;
}

// Until the rename the target keeps its former content. Syncing first matters because a crash
// could otherwise leave the target's name on a file whose data never reached the disk. The writer
// is closed even when the sync failed. If only the last folder sync fails, an error is returned
// although the new file is in place; placed_ tells that case from the others.
int AtomicTextFile::Commit() {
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

// The temporary file shares the target's folder because a rename cannot cross file systems.
// RemoveStale uses the same prefix to recognise leftovers.
std::string AtomicTextFile::TempPrefix(const std::string& hostTarget) {
  const auto slash = hostTarget.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : ParentOf(hostTarget);
  const std::string base = hostTarget.substr(slash == std::string::npos ? 0 : slash + 1);
  return (folder.empty()  ? std::string()
          : folder == "/" ? folder
                          : folder + "/") +
         "." + base + ".";
}

// Clears temporary files left by runs that ended before Commit or Abandon. A name qualifies by its
// form alone, prefix, digits and ".new"; whether the process with that number still runs is not
// asked, so no other writer of this target may be at work.
int AtomicTextFile::RemoveStale(const std::string& hostTarget) {
  const std::string prefix = TempPrefix(hostTarget);
  const auto slash = prefix.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : prefix.substr(0, slash + 1);
  const std::string namePrefix = prefix.substr(slash == std::string::npos ? 0 : slash + 1);
  DIR* d = Sys().Opendir(folder.c_str());
  if (d == nullptr) return OpenError(errno, folder + ".");
  std::vector<std::string> stale;
  const std::string_view suffix = ".new";
  errno = 0;
  while (dirent* e = Sys().Readdir(d)) {
    const std::string_view name(e->d_name);
    // Requiring more than prefix and suffix together means at least one character between them,
    // and keeps the length computed below from going under zero.
    if (name.size() <= namePrefix.size() + suffix.size() || !name.starts_with(namePrefix) ||
        !name.ends_with(suffix))
      continue;
    const std::string_view digits =
        name.substr(namePrefix.size(), name.size() - namePrefix.size() - suffix.size());
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      stale.emplace_back(name);
  }
  int st = errno == 0 ? kDosOk : kDiskReadError;
  Sys().Closedir(d);
  // Removal waits until the listing is closed, since POSIX leaves open how readdir treats entries
  // removed meanwhile.
  for (const std::string& name : stale) {
    const std::string path = slash == std::string::npos ? name : folder + name;
    // Anything but a folder goes: a link or a FIFO under such a name is no file of ours.
    struct stat info;
    if (Sys().Lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    // One failure does not stop the others from being tried; the first code is the one returned. A
    // file already gone is no failure.
    if (Sys().Unlink(path.c_str()) != 0 && errno != ENOENT && st == kDosOk)
      st = OpenError(errno, path);
  }
  return st;
}

void AtomicTextFile::Abandon() {
  // The writer flushes on closing, so this comes before the unlink. After a successful Commit
  // pending_ is false, and the destructor's call then leaves the target alone.
  if (writer_.IsOpen()) writer_.Close();
  if (pending_) {
    Sys().Unlink(temp_.c_str());
    pending_ = false;
  }
}

// ---- RecordFile ----

RecordFile::~RecordFile() {
  Close();
}

int RecordFile::Create(const std::string& hostPath) {
  Close();
  return OpenFd(hostPath, O_RDWR | O_CREAT | O_TRUNC, fd_, sysError_);
}

int RecordFile::Open(const std::string& hostPath, bool writable) {
  Close();
  return OpenFd(hostPath, writable ? O_RDWR : O_RDONLY, fd_, sysError_);
}

int RecordFile::NotOpen() {
  sysError_ = EBADF;
  return kFileNotOpen;
}

// Positioned reads do not touch the file offset, so records can be read in any order; record 0
// lies at the start of the file. After a failure bytes may hold part of a record.
int RecordFile::Read(std::uint32_t recordNo, common::RecordBytes& bytes) {
  if (fd_ < 0) return NotOpen();
  off_t offset = static_cast<off_t>(recordNo) * common::kRecordSize;
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n =
        Sys().PRead(fd_, bytes.data() + got, bytes.size() - got, offset + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      sysError_ = errno;
      return kDiskReadError;
    }
    if (n == 0) {  // past the end, or a torn last record
      // With kDiskReadError, a sysError_ of 0 tells a record beyond the end from a failure of the
      // system.
      sysError_ = 0;
      return kDiskReadError;
    }
    got += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

// A record number beyond the end extends the file, and the gap reads back as zero bytes.
int RecordFile::Write(std::uint32_t recordNo, const common::RecordBytes& bytes) {
  if (fd_ < 0) return NotOpen();
  off_t offset = static_cast<off_t>(recordNo) * common::kRecordSize;
  std::size_t put = 0;
  while (put < bytes.size()) {
    ssize_t n =
        Sys().PWrite(fd_, bytes.data() + put, bytes.size() - put, offset + static_cast<off_t>(put));
    if (n < 0) {
      if (errno == EINTR) continue;
      sysError_ = errno;
      return WriteError(sysError_);
    }
    put += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

int RecordFile::WriteRecords(std::uint32_t recordNo, const common::RecordBytes* records,
                             std::size_t count) {
  // The array is written as one run of bytes, so padding between the records would end up in the
  // file and shift those behind it.
  static_assert(sizeof(common::RecordBytes) == common::kRecordSize, "records lie back to back");
  if (fd_ < 0) return NotOpen();
  const auto* data = reinterpret_cast<const char*>(records);
  std::size_t size = count * common::kRecordSize;
  off_t offset = static_cast<off_t>(recordNo) * common::kRecordSize;
  std::size_t put = 0;
  // A count of 0 writes nothing and succeeds. After a failure the leading records may already be
  // in the file.
  while (put < size) {
    ssize_t n = Sys().PWrite(fd_, data + put, size - put, offset + static_cast<off_t>(put));
    if (n < 0) {
      if (errno == EINTR) continue;
      sysError_ = errno;
      return WriteError(sysError_);
    }
    put += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

std::uint32_t RecordFile::RecordCount() const {
  if (fd_ < 0) return 0;
  struct stat st;
  if (Sys().Fstat(fd_, &st) != 0) return 0;
  // The division drops a torn last record: two and a half records count as 2. The 0 returned above
  // for a closed file or a failed Fstat looks the same as an empty file.
  return static_cast<std::uint32_t>(st.st_size / common::kRecordSize);
}

int RecordFile::Sync() {
  if (fd_ < 0) return NotOpen();
  // Records go straight to the system, so there is no buffer to flush first.
  if (const int err = SyncFd(fd_); err != 0) {
    sysError_ = err;
    return WriteError(err);
  }
  return kDosOk;
}

int RecordFile::Close() {
  if (fd_ < 0) return NotOpen();
  int rc = Sys().Close(fd_);
  fd_ = -1;
  if (rc == 0) return kDosOk;
  sysError_ = errno;
  return kDiskWriteError;
}

}  // namespace platform
