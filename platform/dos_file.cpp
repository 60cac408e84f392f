#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace platform {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

std::string ParentOf(const std::string& p) {
  auto slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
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
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry(e->d_name);
    if (EqualNoCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  ::closedir(d);
  return best;
}

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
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

bool IsControl(int c) {
  return c <= ' ' || c == 127;
}

// Opens hostPath with flags; a folder is refused as access denied, as DOS refuses it (a
// read-only open of a folder succeeds on Linux).
int OpenFd(const std::string& hostPath, int flags, int& fd, int& err) {
  err = 0;
  fd = ::open(hostPath.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    err = errno;
    return OpenError(err, hostPath);
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fd = -1;
    err = EISDIR;
    return kAccessDenied;
  }
  return kDosOk;
}

}  // namespace

std::string HostPath(std::string_view dosPath) {
  std::string s(dosPath);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::string ResolvePath(std::string_view dosDirectory, std::string_view name, NameMatch match) {
  std::string dir = HostPath(dosDirectory);
  std::string rest = HostPath(name);
  if (match == NameMatch::Exact) return dir + rest;
  // Walk the components of name below the directory.
  std::string path = dir;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t slash = rest.find('/', start);
    std::string part =
        rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    std::string candidate = path + part;
    if (!part.empty() && !Exists(candidate)) {
      std::string base = path.empty() ? "." : path;
      if (base.size() > 1 && base.back() == '/') base.pop_back();
      std::string found = FindAnyCase(base, part);
      if (!found.empty()) candidate = path + found;
    }
    path = candidate;
    if (slash == std::string::npos) break;
    path += '/';
    start = slash + 1;
  }
  return path;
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
  if (::lstat(hostPath.c_str(), &st) != 0) return OpenError(errno, hostPath);
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  if (::unlink(hostPath.c_str()) != 0) return OpenError(errno, hostPath);
  return kDosOk;
}

bool IsDirectory(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- TextReader ----

TextReader::~TextReader() {
  Close();
}

int TextReader::Open(const std::string& hostPath, bool ctrlZEnds) {
  Close();
  path_ = hostPath;
  ctrlZEnds_ = ctrlZEnds;
  atEnd_ = false;
  status_ = 0;
  pos_ = size_ = 0;
  int st = OpenFd(hostPath, O_RDONLY, fd_, sysError_);
  if (st == kDosOk) buffer_.resize(kReadChunk);
  return st;
}

int TextReader::Fill() {
  if (fd_ < 0) {
    status_ = kFileNotOpen;
    sysError_ = EBADF;
    return -1;
  }
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      status_ = kDiskReadError;
      sysError_ = errno;
      atEnd_ = true;
      return -1;
    }
    pos_ = 0;
    size_ = static_cast<std::size_t>(n);
    if (n == 0) atEnd_ = true;
    return static_cast<int>(n);
  }
}

int TextReader::Peek() {
  if (atEnd_) return -1;
  if (pos_ >= size_ && Fill() <= 0) return -1;
  int c = static_cast<unsigned char>(buffer_[pos_]);
  if (ctrlZEnds_ && c == 26) {
    atEnd_ = true;
    return -1;
  }
  return c;
}

bool TextReader::Eof() {
  return Peek() < 0;
}

int TextReader::ReadLine(std::string& text, std::size_t maxLen) {
  text.clear();
  if (fd_ < 0) return NotOpen();
  // The line is taken a buffered run at a time. A CR directly before the line end (or
  // the end of the file) is dropped; any other CR is part of the line.
  bool pendingCr = false;
  auto keep = [&](const char* from, std::size_t n) {
    std::size_t room = maxLen - std::min(text.size(), maxLen);
    text.append(from, std::min(n, room));
  };
  while (!atEnd_) {
    if (pos_ >= size_ && Fill() <= 0) break;
    const char* begin = buffer_.data() + pos_;
    std::size_t avail = size_ - pos_;
    const char* end = begin + avail;
    const char* stop = begin;
    if (ctrlZEnds_) {
      while (stop < end && *stop != '\n' && *stop != 26) ++stop;
    } else {
      stop = static_cast<const char*>(std::memchr(begin, '\n', avail));
      if (stop == nullptr) stop = end;
    }
    std::size_t len = static_cast<std::size_t>(stop - begin);
    bool ctrlZ = stop < end && *stop == 26;
    const char* lf = stop < end && *stop == '\n' ? stop : nullptr;
    if (len > 0) {
      if (pendingCr) keep("\r", 1);
      pendingCr = begin[len - 1] == '\r';
      keep(begin, len - (pendingCr ? 1 : 0));
    }
    pos_ += len;
    if (ctrlZ) {
      atEnd_ = true;
      break;
    }
    if (lf != nullptr) {
      ++pos_;
      break;
    }
  }
  return status_;
}

int TextReader::SkipLine() {
  if (fd_ < 0) return NotOpen();
  for (int c = Peek(); c >= 0; c = Peek()) {
    Advance();
    if (c == '\n') break;
  }
  return status_;
}

int TextReader::ReadIntegerLine(std::int32_t& value) {
  value = 0;
  integerOutOfRange_ = false;
  std::string line;
  // An integer line is never longer than a few characters; the rest is skipped anyway.
  int st = ReadLine(line, 256);
  if (st != 0) return st;
  sysError_ = 0;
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
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    v = v * 10u + static_cast<std::uint32_t>(line[i] - '0');
    magnitude = std::min<std::uint64_t>(magnitude * 10 + static_cast<unsigned>(line[i] - '0'),
                                        std::uint64_t{1} << 40);
    ++i;
  }
  integerOutOfRange_ = magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu);
  if (negative) v = 0u - v;
  value = static_cast<std::int32_t>(v);
  return kDosOk;
}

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
    if (token.size() < 32)
      token.push_back(static_cast<char>(c));
    else
      token = "x";  // far too long to be a 16-bit number
    Advance();
    c = Peek();
  }
  if (status_ != 0) return status_;
  sysError_ = 0;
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
    if (v > 32768) return kInvalidNumericFormat;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int16_t>::max() || v < std::numeric_limits<std::int16_t>::min())
    return kInvalidNumericFormat;
  value = static_cast<std::int16_t>(v);
  return kDosOk;
}

int TextReader::NotOpen() {
  sysError_ = EBADF;
  return kFileNotOpen;
}

int TextReader::Close() {
  if (fd_ < 0) return NotOpen();
  int rc = ::close(fd_);
  fd_ = -1;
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
  buffer_.clear();
  return status_;
}

int TextWriter::Truncate() {
  buffer_.clear();
  if (fd_ < 0) return kFileNotOpen;
  // A device (such as /dev/full) cannot be cut; there is nothing in it to cut.
  struct stat st;
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    if (::ftruncate(fd_, 0) != 0) {
      sysError_ = errno;
      return kDiskWriteError;
    }
    ::lseek(fd_, 0, SEEK_SET);
  }
  return kDosOk;
}

int TextWriter::Close() {
  if (fd_ < 0) return status_;
  Flush();
  if (::close(fd_) != 0 && status_ == 0) {
    status_ = kDiskWriteError;
    sysError_ = errno;
  }
  fd_ = -1;
  return status_;
}

// ---- AtomicTextFile ----

AtomicTextFile::~AtomicTextFile() {
  if (writer_.IsOpen()) {
    writer_.Close();
    ::unlink(temp_.c_str());
  }
}

int AtomicTextFile::Create(const std::string& hostPath) {
  target_ = hostPath;
  std::string dir = ParentOf(hostPath);
  std::string base = hostPath.substr(hostPath.find_last_of('/') + 1);
  temp_ = (hostPath.find('/') == std::string::npos ? std::string() : dir + "/") + "." + base + "." +
          std::to_string(::getpid()) + ".new";
  return writer_.Create(temp_);
}

int AtomicTextFile::Commit() {
  int st = writer_.Close();
  if (st == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    sysError_ = errno;
    st = OpenError(sysError_, target_);
  }
  if (st != 0) ::unlink(temp_.c_str());
  return st;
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

int RecordFile::Read(std::uint32_t recordNo, common::RecordBytes& bytes) {
  if (fd_ < 0) return NotOpen();
  off_t offset = static_cast<off_t>(recordNo) * common::kRecordSize;
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n =
        ::pread(fd_, bytes.data() + got, bytes.size() - got, offset + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      sysError_ = errno;
      return kDiskReadError;
    }
    if (n == 0) {  // past the end, or a torn last record
      sysError_ = 0;
      return kDiskReadError;
    }
    got += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

int RecordFile::Write(std::uint32_t recordNo, const common::RecordBytes& bytes) {
  if (fd_ < 0) return NotOpen();
  off_t offset = static_cast<off_t>(recordNo) * common::kRecordSize;
  std::size_t put = 0;
  while (put < bytes.size()) {
    ssize_t n =
        ::pwrite(fd_, bytes.data() + put, bytes.size() - put, offset + static_cast<off_t>(put));
    if (n < 0) {
      if (errno == EINTR) continue;
      sysError_ = errno;
      return WriteError(errno);
    }
    put += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

int RecordFile::WriteRecords(std::uint32_t recordNo, const common::RecordBytes* records,
                             std::size_t count) {
  static_assert(sizeof(common::RecordBytes) == common::kRecordSize, "records lie back to back");
  if (fd_ < 0) return NotOpen();
  const auto* data = reinterpret_cast<const char*>(records);
  std::size_t size = count * common::kRecordSize;
  off_t offset = static_cast<off_t>(recordNo) * common::kRecordSize;
  std::size_t put = 0;
  while (put < size) {
    ssize_t n = ::pwrite(fd_, data + put, size - put, offset + static_cast<off_t>(put));
    if (n < 0) {
      if (errno == EINTR) continue;
      sysError_ = errno;
      return WriteError(errno);
    }
    put += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

std::uint32_t RecordFile::RecordCount() const {
  if (fd_ < 0) return 0;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<std::uint32_t>(st.st_size / common::kRecordSize);
}

int RecordFile::NotOpen() {
  sysError_ = EBADF;
  return kFileNotOpen;
}

int RecordFile::Close() {
  if (fd_ < 0) return NotOpen();
  int rc = ::close(fd_);
  fd_ = -1;
  if (rc == 0) return kDosOk;
  sysError_ = errno;
  return kDiskWriteError;
}

}  // namespace platform
