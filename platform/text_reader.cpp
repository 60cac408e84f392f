/*
 * Reads a text file through one buffer and hands out lines, integer lines and numbers, with DOS
 * error numbers as results. Opening resets the state left by the previous file and sizes the
 * buffer; after that Fill alone reads from the descriptor, appending behind the untaken bytes
 * between pos_ and size_. Fill has SetLimit move limit_, below which the inline line functions
 * work without a call. What those cannot settle goes to NextLineSlowly, while ReadNumber and
 * SkipLine go byte by byte through Peek. All of them advance the same pos_, so line and number
 * reads can be mixed.
 */
#include "platform/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/file_calls.h"
#include "platform/system_calls.h"

namespace platform {
namespace {

// A text file up to this size is read whole, in one request.
constexpr std::size_t kWholeFile = 16 * 1024 * 1024;

// Blanks and line ends count too, which lets ReadNumber cross lines; bytes from 128 up belong to a
// token.
bool IsControl(int c) {
  return c <= ' ' || c == 127;
}

}  // namespace

using file_calls::OpenFd;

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
  // Has to come before the resets: with nothing open, Close leaves EBADF in sysError_.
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
  int st = OpenFd(hostPath, O_RDONLY | (regularOnly ? O_NONBLOCK : 0), fd_, sysError_, &size);
  if (st != kDosOk) return st;
  if (regularOnly && size < 0) {
    Sys().Close(fd_);
    fd_ = -1;
    notRegular_ = true;
    return kAccessDenied;
  }
  // A small file comes in with one read; the buffer then never moves.
  std::size_t want = file_calls::kChunk;
  // The extra byte keeps the buffer from being full once the whole file is in, so the read that
  // finds the end neither moves nor grows it.
  if (size >= 0 && static_cast<std::size_t>(size) < kWholeFile)
    want = std::max(want, static_cast<std::size_t>(size) + 1);
  if (buffer_.size() < want) buffer_.resize(want);
  return st;
}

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
      // limit_ is an index into the buffer, so it shifts with the bytes; the min keeps it from
      // wrapping below zero.
      limit_ -= std::min(limit_, pos_);
      pos_ = 0;
    }
    // Still full means that nothing was taken. Without new room the read would ask for 0 bytes,
    // and its 0 would pass for the end of the file.
    if (size_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  }
  for (;;) {
    ssize_t n = Sys().Read(fd_, buffer_.data() + size_, buffer_.size() - size_);
    if (n < 0) {
      if (errno == EINTR) continue;
      sysError_ = errno;
      status_ = kDiskReadError;
      // A failure also ends the reading: untaken bytes are given up, and limit_ = 0 closes the
      // inline path to them.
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

void TextReader::SetLimit(std::size_t from) {
  // Once a byte 26 is found, bytes read later lie behind the end and must not move the limit.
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
  // The cast keeps a byte 255 from looking like the -1 that means the end.
  int c = static_cast<unsigned char>(buffer_[pos_]);
  if (ctrlZEnds_ && c == 26) {
    atEnd_ = true;
    return -1;
  }
  return c;
}

const char* TextReader::FindLineEnd(const char* from, const char* end) const {
  auto n = static_cast<std::size_t>(end - from);
  const auto* lf = static_cast<const char*>(std::memchr(from, '\n', n));
  if (!ctrlZEnds_) return lf;
  // Searches only in front of the LF, so whichever of the two comes first is returned.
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
    const char* begin = buffer_.data() + pos_;
    const char* stop = FindLineEnd(begin + searched, buffer_.data() + size_);
    if (stop != nullptr) {
      auto len = static_cast<std::size_t>(stop - begin);
      std::size_t from = pos_;
      if (*stop == 26) {
        // pos_ stops on the byte 26 without passing it. "ab" followed by 26 gives the line "ab"; a
        // 26 directly after an LF gives no further empty line.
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
      if (pos_ >= size_) return false;
      std::size_t from = pos_;
      pos_ = size_;
      take(from, size_ - from);  // the last line, without a line end
      return true;
    }
  }
}

// Copies the start out first, because the Fill calls that skip the rest may overwrite it in the
// buffer.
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
  if (NextLine(line)) text.assign(line.substr(0, maxLen));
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
  if (fd_ < 0) return NotOpen();
  std::string_view line;
  // At a plain end of file the line is empty and the status 0, so the parser answers with
  // kInvalidNumericFormat.
  if (!NextLine(line) && status_ != 0) return status_;
  return ParseIntegerLine(line, value, integerOutOfRange_);
}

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
    // Unsigned arithmetic wraps without undefined behaviour: 4294967297 leaves 1 here, while
    // magnitude keeps the full number and reports it out of range.
    v = v * 10u + static_cast<std::uint32_t>(line[i] - '0');
    ++i;
  }
  if (i - first <= 9) {
    magnitude = v;  // nine digits always fit
  } else {
    // Leading zeros make counting digits insufficient. The cap of 2^40 is above both bounds and
    // holds once reached, so long digit runs cannot overflow 64 bits.
    for (std::size_t d = first; d < i; ++d)
      magnitude = std::min<std::uint64_t>(magnitude * 10 + static_cast<unsigned>(line[d] - '0'),
                                          std::uint64_t{1} << 40);
  }
  // The negative side reaches one further: -2147483648 is in range, 2147483648 is not.
  outOfRange = magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu);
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
  // A read failure inside the token discards it, as it may be cut short.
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
    // Stopping here keeps v from overflowing; 32768 itself must pass, since it may become -32768.
    // Without the minus it fails the range check below.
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
  // Cleared whatever the close returned, so the same descriptor is not closed twice.
  fd_ = -1;
  limit_ = 0;
  if (rc == 0) return kDosOk;
  sysError_ = errno;
  return kDiskReadError;
}

}  // namespace platform
