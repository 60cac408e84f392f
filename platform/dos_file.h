// DOS file services on Linux. Paths are DOS paths (backslash separates folders);
// every status is a DOS error number (0 = success). Each file object also keeps the errno
// of its last failed system call (SysError), so that a person can be told the real cause. Text
// output ends lines with CR LF; text input ends a line at LF and drops a CR before it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"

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

// Deletes a regular file (never a directory). Returns a DOS status.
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
// is not there counts as deleted; a folder is refused (access denied, EISDIR). Returns a
// DOS status, the errno of a failure in *sysError.
int DeleteFileDurably(const std::string& hostPath, int* sysError = nullptr);

// Whether hostPath is (or links to) a regular file, or names none yet. real is then the
// path of the file itself, links followed, and mode its permission bits (-1 for none).
bool RegularFileBehind(const std::string& hostPath, std::string& real, int& mode);

// True when hostPath names an existing directory.
bool IsDirectory(const std::string& hostPath);

// Bit k set when byte k of the sixteen at p is an LF; kHaveLfMask16 tells whether the
// machine gives this in a few instructions.
#if defined(__SSE2__)
inline constexpr bool kHaveLfMask16 = true;
inline unsigned LfMask16(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
}
#else
inline constexpr bool kHaveLfMask16 = false;
inline unsigned LfMask16(const char*) {
  return 0;
}
#endif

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
  // Reads the next line as text of at most maxLen characters; the rest of the line is
  // skipped. At the end of the file the text is empty and the status 0.
  int ReadLine(std::string& text, std::size_t maxLen);
  // Integer line: blanks, an optional sign and decimal digits; the rest of the line is
  // ignored. No digits after the blanks (an empty line included) gives 106. The value
  // wraps modulo 2^32, so its low bits are always those of the written number.
  int ReadIntegerLine(std::int32_t& value);
  // The integer line rule on a line already read; outOfRange as IntegerOutOfRange().
  static int ParseIntegerLine(std::string_view line, std::int32_t& value, bool& outOfRange) {
    // The usual line: up to nine digits, which always fit, and nothing before them.
    if (!line.empty() && line.size() <= 9 && IsDigit(line[0])) {
      std::uint32_t v = 0;
      for (char c : line) {
        if (!IsDigit(c)) break;
        v = v * 10u + static_cast<std::uint32_t>(c - '0');
      }
      value = static_cast<std::int32_t>(v);
      outOfRange = false;
      return kDosOk;
    }
    return ParseIntegerLineSlowly(line, value, outOfRange);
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
  // The first LF in [p, end), nullptr for none; eight bytes at a time.
  static const char* FindLf(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
      constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
      constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
      while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        w ^= kOnes * '\n';
        // The lowest high bit set marks the first zero byte, the first LF.
        if (std::uint64_t zero = (w - kOnes) & ~w & kHighs)
          return p + (std::countr_zero(zero) >> 3);
        p += 8;
      }
    }
    for (; p < end; ++p) {
      if (*p == '\n') return p;
    }
    return nullptr;
  }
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

class TextWriter {
 public:
  TextWriter() = default;
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates (or empties) a host path for writing.
  int Create(const std::string& hostPath);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // Buffered writes; the first failure sticks and is returned by every later call.
  int Write(std::string_view bytes);
  int WriteLine(std::string_view text) {
    Write(text);
    return Write("\r\n");
  }
  int Flush();
  // Flushes and makes the bytes durable (fsync).
  int Sync();
  // Gives the file the permission bits mode (a best effort).
  void SetMode(int mode);
  // Cuts the file back to empty, dropping anything buffered. Works on a full disk.
  int Truncate();
  // Flushes, syncs nothing, closes. Returns the first failure of the writer's life.
  int Close();
  int Status() const { return status_; }
  // errno behind the first failure (or of a failed Create or Truncate); 0 for none.
  int SysError() const { return sysError_; }

 private:
  int fd_ = -1;
  int status_ = 0;
  int sysError_ = 0;
  std::string path_;
  std::string buffer_;
};

// Writes a file under a temporary name in the same folder and renames it into place on
// Commit, once it is whole and on disk, so that a reader finds either the whole new file
// or the old one.
class AtomicTextFile {
 public:
  AtomicTextFile() = default;
  ~AtomicTextFile();
  AtomicTextFile(const AtomicTextFile&) = delete;
  AtomicTextFile& operator=(const AtomicTextFile&) = delete;

  // mode: the permission bits the file gets, or -1 for those of a new file.
  int Create(const std::string& hostPath, int mode = -1);
  TextWriter& Writer() { return writer_; }
  // Syncs and closes the temporary file, renames it over the target and syncs the target's
  // folder. On a failure up to the rename the temporary file is removed and the target
  // left as it was. A failure of the folder's sync is returned too, with SysError, but the
  // new file is then already in place under the target's name (only its durability
  // across a power cut is in doubt).
  int Commit();
  // Drops the temporary file; the target is left as it was.
  void Abandon();
  // Whether the last Commit put the new file in place (its folder's sync may still have
  // failed).
  bool Placed() const { return placed_; }
  // errno of the failure of Create or Commit (a write, the close, the rename or the sync of
  // the folder).
  int SysError() const { return sysError_ != 0 ? sysError_ : writer_.SysError(); }

  // Removes the temporary files of hostTarget that earlier runs left (the names Create
  // makes: "." + name + "." + digits + ".new", in the target's folder); other files are
  // left alone. For a run that holds the folder's lock, before its own Create. Returns the
  // DOS status of the first failure.
  static int RemoveStale(const std::string& hostTarget);

 private:
  // The temporary names of hostTarget, up to the digits.
  static std::string TempPrefix(const std::string& hostTarget);

  int sysError_ = 0;
  TextWriter writer_;
  std::string target_;
  std::string temp_;
  bool pending_ = false;  // a temporary file exists that is ours to remove
  bool placed_ = false;
};

// A file of 122-byte records addressed by record number (from 0).
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  int Create(const std::string& hostPath);  // read/write, emptied
  int Open(const std::string& hostPath, bool writable = false);
  bool IsOpen() const { return fd_ >= 0; }

  // A record beyond the end (or a part of one) reads as a failure (100).
  int Read(std::uint32_t recordNo, common::RecordBytes& bytes);
  int Write(std::uint32_t recordNo, const common::RecordBytes& bytes);
  // Writes count consecutive records from recordNo on in one request.
  int WriteRecords(std::uint32_t recordNo, const common::RecordBytes* records, std::size_t count);
  // Whole records in the file.
  std::uint32_t RecordCount() const;
  // Makes the records written so far durable (fsync); a file system that cannot sync
  // counts as done.
  int Sync();
  int Close();
  // errno of the last failure; 0 when a read found the file too short for the record.
  int SysError() const { return sysError_; }

 private:
  int NotOpen();

  int fd_ = -1;
  int sysError_ = 0;
};

}  // namespace platform
