// Reading text files as DOS programs did: lines ended by LF (a CR before it dropped),
// integer lines and numbers, a byte 26 as the end of the file where asked. Every status
// is a DOS error number; SysError keeps the errno behind the last failure.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"
#include "platform/line_scan.h"

namespace platform {

class TextReader {
 public:
  TextReader() = default;
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens a host path for reading. With ctrlZEnds, a byte 26 counts as the end of file.
  int Open(const std::string& hostPath, bool ctrlZEnds = false);
  // Open, for a regular file only: the open does not wait (for the writer of a FIFO, say),
  // and anything else (a FIFO, a device, a socket) is refused as access denied, with
  // NotRegular() set and no system error, so that no read can go on without end.
  int OpenRegular(const std::string& hostPath, bool ctrlZEnds = false);
  // The last open was refused because the file is not a regular one.
  bool NotRegular() const { return notRegular_; }
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // A line is handed out cut to this many characters at most; every reader takes fewer.
  static constexpr std::size_t kLongestLine = 4096;

  // The next line without its line end (LF, with a CR directly before it or before the end
  // of the file dropped), as a view into the reader's buffer that holds until the next
  // read. False when no line is left: at the end of the file, or after a read failure
  // (Status() then tells).
  bool NextLine(std::string_view& line) {
    // Most lines lie whole in the buffer, before any byte 26: found with one pass over
    // their bytes, without a call.
    if (pos_ < limit_) {
      const char* begin = buffer_.data() + pos_;
      const char* lf = FindLf(begin, buffer_.data() + limit_);
      if (lf != nullptr) {
        auto len = static_cast<std::size_t>(lf - begin);
        pos_ += len + 1;
        if (len > 0 && begin[len - 1] == '\r') --len;  // a CR before the line end is dropped
        line = std::string_view(begin, len);
        return true;
      }
    }
    return NextLineSlowly(line);
  }
  // Up to count next lines as NextLine gives them, in one call: those that lie whole in the
  // buffer. Returns how many were handed out; the caller takes the rest with NextLine.
  std::size_t NextLines(std::string_view* lines, std::size_t count) {
    const char* const base = buffer_.data();
    const char* const end = base + limit_;
    const char* p = base + pos_;
    std::size_t n = 0;
    if (pos_ < limit_) {
      // Sixteen bytes at a time where the machine can: every LF among them found at once,
      // lines handed out from the mask, most of them without a search of their own.
      for (const char* chunk = p; kHaveLfMask16 && n < count && end - chunk >= 16; chunk += 16) {
        for (unsigned mask = LfMask16(chunk); mask != 0 && n < count; mask &= mask - 1, ++n) {
          const char* lf = chunk + std::countr_zero(mask);
          auto len = static_cast<std::size_t>(lf - p);
          if (len > 0 && p[len - 1] == '\r') --len;
          lines[n] = std::string_view(p, len);
          p = lf + 1;
        }
      }
      for (; n < count; ++n) {
        const char* lf = FindLf(p, end);
        if (lf == nullptr) break;
        auto len = static_cast<std::size_t>(lf - p);
        if (len > 0 && p[len - 1] == '\r') --len;
        lines[n] = std::string_view(p, len);
        p = lf + 1;
      }
      pos_ = static_cast<std::size_t>(p - base);
    }
    return n;
  }
  // The bytes read and not yet handed out in which NextLine finds lines without a call:
  // every line whose LF lies among them is handed out as NextLine would. A reader that
  // takes such lines itself passes over them with Skip (n at most the view's size); the
  // view holds until the next read.
  std::string_view Buffered() const {
    return pos_ < limit_ ? std::string_view(buffer_.data() + pos_, limit_ - pos_)
                         : std::string_view();
  }
  void Skip(std::size_t n) { pos_ += n; }
  // The first LF in [p, end), nullptr for none (line_scan.h).
  static const char* FindLf(const char* p, const char* end) { return platform::FindLf(p, end); }
  // Reads the next line as text of at most maxLen characters; the rest of the line is
  // skipped. At the end of the file the text is empty and the status 0.
  int ReadLine(std::string& text, std::size_t maxLen);
  // Integer line: blanks, an optional sign and decimal digits; the rest of the line is
  // ignored. No digits after the blanks (an empty line included) gives 106. The value
  // wraps modulo 2^32, so its low bits are always those of the written number.
  int ReadIntegerLine(std::int32_t& value);
  // The integer line rule on a line already read; outOfRange as IntegerOutOfRange().
  static int ParseIntegerLine(std::string_view line, std::int32_t& value, bool& outOfRange) {
    // The usual line: up to nine digits, which always fit, and nothing before them; the
    // first two looked at without a loop, as most lines hold no more.
    if (!line.empty() && line.size() <= 9 && IsDigit(line[0])) {
      std::uint32_t v = static_cast<std::uint32_t>(line[0] - '0');
      if (line.size() > 1 && IsDigit(line[1])) {
        v = v * 10u + static_cast<std::uint32_t>(line[1] - '0');
        for (std::size_t i = 2; i < line.size() && IsDigit(line[i]); ++i)
          v = v * 10u + static_cast<std::uint32_t>(line[i] - '0');
      }
      value = static_cast<std::int32_t>(v);
      outOfRange = false;
      return kDosOk;
    }
    return ParseIntegerLineSlowly(line, value, outOfRange);
  }
  // Whether ParseIntegerLine takes the line (its status 0), without its value: a line that
  // starts with a digit always holds a number.
  static bool HoldsInteger(std::string_view line) {
    if (!line.empty() && IsDigit(line[0])) return true;
    std::int32_t value = 0;
    bool outOfRange = false;
    return ParseIntegerLineSlowly(line, value, outOfRange) == kDosOk;
  }
  // Whether the last integer line held a number outside the 32-bit signed range (its value
  // then carries only the low bits), for readers that need the number itself.
  bool IntegerOutOfRange() const { return integerOutOfRange_; }
  // Number rule: skips blanks, control characters and line ends; reads the characters up
  // to the next blank, control character or line end as a 16-bit signed integer. End of
  // file before any such character gives 0 without failure; a token that is not an
  // integer in range gives 106. The rest of the line is not consumed.
  int ReadNumber(std::int16_t& value);
  // Skips the rest of the current line, line end included.
  int SkipLine();
  // True when no byte is left (or a byte 26 ends the file).
  bool Eof() {
    if (!atEnd_ && pos_ < size_ && !(ctrlZEnds_ && buffer_[pos_] == 26)) return false;
    return Peek() < 0;
  }
  // The read failure met so far (0 for none).
  int Status() const { return status_; }
  int Close();
  // errno of the last failure (EISDIR for a folder, EBADF when not open); 0 when the
  // last status had no system error behind it (a malformed number).
  int SysError() const { return sysError_; }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static int ParseIntegerLineSlowly(std::string_view line, std::int32_t& value, bool& outOfRange);
  int OpenWith(const std::string& hostPath, bool ctrlZEnds, bool regularOnly);
  // Sets limit_ after bytes came in from `from` on.
  void SetLimit(std::size_t from);
  int Peek();  // next byte, -1 at end; sets status_ on a read error
  int NotOpen();
  void Advance() { ++pos_; }
  // Reads more bytes behind those not yet taken. Bytes read, 0 at the end of the file, -1
  // on a failure.
  int Fill();
  // The line end (or byte 26 ending the file) in [from, end), nullptr for none.
  const char* FindLineEnd(const char* from, const char* end) const;
  // NextLine for a line that is not whole in the buffer, or ends the file.
  bool NextLineSlowly(std::string_view& line);
  // The rest of a line longer than kLongestLine: skipped, its start handed out.
  bool LongLine(std::string_view& line);

  int fd_ = -1;
  bool ctrlZEnds_ = false;
  bool atEnd_ = false;    // no byte left to hand out
  bool drained_ = false;  // the file gave its last byte (or failed): no more reads
  bool integerOutOfRange_ = false;
  bool notRegular_ = false;
  int status_ = 0;
  int sysError_ = 0;
  std::string path_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  // Lines whose LF lies before this index are handed out without a call: the end of the
  // bytes read, or the byte 26 that ends the file; 0 after a failure or when not open.
  std::size_t limit_ = 0;
  bool limitAtZ_ = false;  // limit_ is a byte 26
  std::string longLine_;   // the start of the latest line longer than kLongestLine
};

}  // namespace platform
