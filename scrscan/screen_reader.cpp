#include "scrscan/screen_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scrscan {
namespace {

constexpr std::string_view kFieldMarker = "<<FIELD>>";
constexpr std::string_view kEndMarker = "<<END>>";
constexpr std::size_t kMarkerWidth = 80;

// What each byte is to the naming rule.
enum CharKind : std::uint8_t {
  kLetter = 1,
  kDigit = 2,
  kUnderscore = 4,
  kOpening = 8,   // "(" or "["
  kClosing = 16,  // ")" or "]"
};
constexpr std::array<std::uint8_t, 256> kCharKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (int c = 'A'; c <= 'Z'; ++c) kinds[c] = kinds[c + 'a' - 'A'] = kLetter;
  for (int c = '0'; c <= '9'; ++c) kinds[c] = kDigit;
  kinds['_'] = kUnderscore;
  kinds['('] = kinds['['] = kOpening;
  kinds[')'] = kinds[']'] = kClosing;
  return kinds;
}();

struct TypeRule {
  char Letter;
  std::string_view FieldType;  // one letter
  std::string_view Default;    // empty: "space(" + Length + ")"
  int Flag;                    // the Flags entry the letter sets
  bool Numeric;                // sets Flags[19]
};

constexpr TypeRule kTypes[] = {
    {'S', "C", "", 13, false},   {'M', "M", " ", 12, false},
    {'G', "N", "0", 10, true},   {'I', "N", "0", 9, true},
    {'B', "N", "0.0", 8, true},  {'R', "N", "0.0", 7, true},
    {'L', "L", ".t.", 6, false}, {'D', "D", "ctod('  /  /  ')", 11, false},
};

// The type rule of each byte, nullptr for a letter outside the table.
struct TypeTable {
  std::array<const TypeRule*, 256> Rules{};
  constexpr TypeTable() {
    for (const TypeRule& t : kTypes) Rules[static_cast<unsigned char>(t.Letter)] = &t;
  }
};
constexpr TypeTable kTypeTable;

const TypeRule* FindType(std::string_view typeLine) {
  return typeLine.empty() ? nullptr : kTypeTable.Rules[static_cast<unsigned char>(typeLine[0])];
}

// What the scanner uses of one field block, each text cut to the width it is kept in. The
// texts are views of the lines: into the reader's buffer, or into copies of the lines
// when a read could move the buffer before the block is used.
struct FieldBlock {
  // Every member is set by the reading of a block; none is used before.
  std::int32_t Length;        // line 3
  std::int32_t Decimals;      // line 7
  std::int32_t OptionKind;    // line 15
  std::string_view Name;      // line 4, 16 characters
  std::string_view Type;      // line 6, first character
  std::string_view Initial;   // line 9, 80 characters
  std::string_view Database;  // line 13, 8 characters
  std::uint32_t Flags;        // the screen flags its lines set, as bits by Flags index
};

// The first n characters of line (all of them when it is shorter).
[[gnu::always_inline]] inline std::string_view Cut(std::string_view line, std::size_t n) {
  return std::string_view(line.data(), std::min(line.size(), n));
}

// A line's text: a raw line without the CR of its line end.
[[gnu::always_inline]] inline std::string_view LineText(std::string_view line, bool raw) {
  if (raw && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

constexpr std::uint32_t Bit(int flag, bool when) {
  return static_cast<std::uint32_t>(when) << flag;
}

// The number of option lines (line 16) that a block's kind gives: two for kind 2, one for
// kinds 3 and 4.
std::size_t OptionLines(std::int32_t kind) {
  switch (static_cast<std::uint8_t>(kind)) {
    case 2:
      return 2;
    case 3:
    case 4:
      return 1;
    default:
      return 0;
  }
}

// The flags of option kind 2, 3 or 4: its own and Flags[21].
std::uint32_t OptionFlags(std::int32_t kind) {
  const auto option = static_cast<std::uint8_t>(kind);
  return option >= 2 && option <= 4 ? Bit(option, true) | Bit(21, true) : 0;
}

constexpr std::size_t kFixedLines = 15;                  // lines 1 to 15 of a block
constexpr std::size_t kLastLines = 4;                    // lines 17 to 20
constexpr int kLastFlags[kLastLines] = {5, 15, 16, 17};  // set by lines 17 to 20 not empty

// Whether a line's text is a marker: compared a word at a time, most lines by their length
// alone.
[[gnu::always_inline]] inline bool IsMarker(std::string_view line, std::string_view marker) {
  if (line.size() != marker.size()) return false;
  std::size_t i = 0;
  for (; i + 8 <= marker.size(); i += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, line.data() + i, 8);
    std::memcpy(&b, marker.data() + i, 8);
    if (a != b) return false;
  }
  for (; i < marker.size(); ++i) {
    if (line[i] != marker[i]) return false;
  }
  return true;
}

// The LFs among 64 bytes held from w, as bits (where the machine gives LfMask16).
[[gnu::always_inline]] inline std::uint64_t WholeLfMask64(const char* w) {
  return std::uint64_t{platform::LfMask16(w)} | std::uint64_t{platform::LfMask16(w + 16)} << 16 |
         std::uint64_t{platform::LfMask16(w + 32)} << 32 |
         std::uint64_t{platform::LfMask16(w + 48)} << 48;
}

// The LFs among the 64 bytes from w (fewer where the bytes end first), as bits.
[[gnu::always_inline]] inline std::uint64_t LfMask64(const char* w, const char* end) {
  const auto left = static_cast<std::size_t>(end - w);
  if (platform::kHaveLfMask16 && left >= 64) return WholeLfMask64(w);
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < left && i < 64; ++i) mask |= std::uint64_t{w[i] == '\n'} << i;
  return mask;
}

// The place of the lowest bit set (x not 0) as a full-width offset. GCC widens its own
// count from 32 bits at each use (an add and a sign extension); the instruction gives
// all 64 bits at once, and on a machine without it decodes as BSF, equal for x not 0.
[[gnu::always_inline]] inline std::size_t LowestBit(std::uint64_t x) {
#if defined(__x86_64__) && defined(__GNUC__)
  std::uint64_t at;
  asm("tzcntq %1, %0" : "=r"(at) : "rm"(x) : "cc");
  return at;
#else
  return static_cast<std::size_t>(std::countr_zero(x));
#endif
}

// A window of held bytes and the LFs in it not yet passed.
struct Window {
  const char* At;
  std::uint64_t Lfs;  // bit i: an LF at At[i]; 0 when no LF is left
};

// The next window after the one at w that holds an LF.
[[gnu::noinline]] Window NextWindow(const char* w, const char* end) {
  if constexpr (platform::kHaveLfMask16) {
    // While the next window is whole, without asking how much is left in it.
    while (end - w >= 128) {
      w += 64;
      if (const std::uint64_t lfs = WholeLfMask64(w)) return {w, lfs};
    }
  }
  while (end - w > 64) {
    w += 64;
    if (const std::uint64_t lfs = LfMask64(w, end)) return {w, lfs};
  }
  return {w, 0};
}

// One screen attribute file being read. Every read is followed by the check of its
// status; the first failure writes the file error message and ends the screen.
class ScreenFile {
 public:
  ScreenFile(ScanState& state, platform::TextReader& in) : state_(state), in_(in) {}

  // A header line; at the end of the file an empty one.
  bool Text(std::string_view& text, std::size_t maxLen) {
    if (!in_.NextLine(text)) return CheckRead(in_.Status());
    text = text.substr(0, maxLen);
    return true;
  }
  bool Integer(std::int32_t& value) { return CheckRead(in_.ReadIntegerLine(value)); }

  // Skips lines up to a marker. Returns false on a read failure; more is true when the
  // marker was "<<FIELD>>" and the file goes on after it.
  bool SkipToMarker(bool& more) {
    more = false;
    FieldBlock unused;
    if (Scan<false>(unused, more, [] { return false; }) == Held::Settled) return true;
    at_ = nullptr;  // the reader moves on by lines
    std::string_view line;
    while (in_.NextLine(line)) {
      if (line == kFieldMarker) {
        more = !in_.Eof();
        return CheckRead(in_.Status());
      }
      if (line == kEndMarker) return true;
    }
    return CheckRead(in_.Status());
  }

  // Field blocks, each read with its lines in order; false after a file error (reported).
  // Blocks whose lines the reader holds whole, with the lines after them up to the next
  // marker, are taken where they lie, one after the other in one walk over the bytes, and
  // `take` is called for each (the block in b, more as SkipToMarker gives it): it returns
  // whether to go on with the next. The walk stops at the first block for which that
  // cannot be done: it is then read whole (a block not held whole line by line, what is
  // kept of a line copied into `copies`, since a read may move the buffer), pending is
  // set, and the caller takes it and skips the lines after it.
  template <typename Take>
  [[gnu::always_inline]] bool ReadBlocks(FieldBlock& b,
                                         std::array<std::string, kFixedLines>& copies, bool& more,
                                         bool& pending, Take&& take) {
    pending = false;
    switch (Scan<true>(b, more, take)) {
      case Held::Settled:
        return true;
      case Held::Taken:
        pending = true;
        return true;
      case Held::Failed:
        return false;
      case Held::Short:
        break;
    }
    pending = true;
    return ReadBlockByLines(b, copies);
  }

 private:
  enum class Held {
    Settled,  // (the blocks and) the lines up to a marker passed; more is set
    Taken,    // the block passed, and lines up to the end of the bytes held or a last marker
    Failed,   // a malformed number in the block, reported
    Short,    // the block's last line is not held: the reader is left at its start
  };

  // The hand-written scanner: one walk over the bytes the reader holds that finds each
  // line end from a mask of 64 bytes' LFs and handles the line as it goes, each line's
  // case known where it is read. With kBlock a field block first, then the lines up to a
  // marker. Lines are taken raw, a CR before the LF left on: each use drops it where it
  // matters, and the LF after every raw line stops a scan of its bytes. Lines used only
  // by their first bytes (numbers, flags, the type letter, lines that must only be empty
  // or not) are passed over without their length. The reader is moved past what was
  // passed over, but for a Short block; a malformed number in a block, which a reading
  // line by line would meet at the same line, is reported. With kBlock, a block whose
  // following lines reach a marker is given to take(), and while that says so the walk
  // goes on with the next block; the last block read is left in b.
  template <bool kBlock, typename Take>
  [[gnu::always_inline]] Held Scan(FieldBlock& b, bool& more, Take&& take) {
    const std::string_view bytes = in_.Buffered();
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // The window that the last scan left, when the reader is where that scan left it.
    const char* w = w_;
    std::uint64_t lfs = lfs_;
    if (at_ == nullptr || p != at_ || end != end_) w = p, lfs = LfMask64(p, end);
    std::string_view line;
    const auto next = [&]() __attribute__((always_inline)) {
      if (lfs == 0) {
        const Window next = NextWindow(w, end);
        if (next.Lfs == 0) return false;
        w = next.At, lfs = next.Lfs;
      }
      const char* const lf = w + LowestBit(lfs);
      lfs &= lfs - 1;
      line = std::string_view(p, static_cast<std::size_t>(lf - p));
      p = lf + 1;
      return true;
    };
    // The next line where only whether it is empty matters: an empty one is told by its
    // first bytes, without a search for its LF.
    const auto nextFilled = [&](bool& filled) __attribute__((always_inline)) {
      if (lfs == 0) {
        const Window next = NextWindow(w, end);
        if (next.Lfs == 0) return false;
        w = next.At, lfs = next.Lfs;
      }
      // An LF lies at p or after it, so p[0] and, after a CR, p[1] are held.
      const std::size_t cr = *p == '\r';
      if (p[cr] == '\n') {
        p += cr + 1;
        filled = false;
      } else {
        p = w + 1 + LowestBit(lfs);
        filled = true;
      }
      lfs &= lfs - 1;
      return true;
    };
    // The next line where only its first byte matters (an LF for an empty line): it is
    // passed over without its length.
    const auto nextFirst = [&](const char*& start) __attribute__((always_inline)) {
      if (lfs == 0) {
        const Window next = NextWindow(w, end);
        if (next.Lfs == 0) return false;
        w = next.At, lfs = next.Lfs;
      }
      start = p;
      p = w + 1 + LowestBit(lfs);
      lfs &= lfs - 1;
      return true;
    };
    // The reader moved past `at`, and the window kept when it lies at `at`.
    const auto leave = [&](const char* at, bool windowAtP) __attribute__((always_inline)) {
      in_.Skip(static_cast<std::size_t>(at - bytes.data()));
      at_ = windowAtP ? at : nullptr, end_ = end, w_ = w, lfs_ = lfs;
    };
    for (;;) {
      if constexpr (kBlock) {
        // A block that is not held whole is read from its start, the reader left there.
        const char* const start = p;
        bool whole = true;
        std::uint32_t flags = 0;  // b.Flags, held here until the block's end
        const auto one = [&]<std::size_t K>() __attribute__((always_inline)) {
          if constexpr (K == 11 || K == 13) {  // lines 12 and 14
            bool filled = false;
            if (!(whole = nextFilled(filled))) return false;
            flags |= Bit(K == 11 ? 14 : 23, filled);
            return true;
          } else if constexpr (K == 0 || K == 1 || K == 9) {  // numbers only checked
            const char* start = nullptr;
            if (!(whole = nextFirst(start))) return false;
            if (IsDigit(*start)) return true;
            line = std::string_view(start, static_cast<std::size_t>(p - 1 - start));
            return platform::TextReader::HoldsInteger(line) ||
                   CheckRead(platform::kInvalidNumericFormat);
          } else if constexpr (K == 4 || K == 10) {  // a "Y" sets the line's flag
            const char* start = nullptr;
            if (!(whole = nextFirst(start))) return false;
            flags |= Bit(K == 4 ? 0 : 1, *start == 'Y');
            return true;
          } else if constexpr (K == 2 || K == 6 || K == 14) {  // numbers kept
            const char* start = nullptr;
            if (!(whole = nextFirst(start))) return false;
            std::int32_t& value = K == 2 ? b.Length : K == 6 ? b.Decimals : b.OptionKind;
            if (IsDigit(*start)) {
              // Digits wrap modulo 2^32 as the integer line rule has them; the line's end
              // stops them.
              std::uint32_t v = static_cast<std::uint32_t>(*start - '0');
              for (const char* d = start + 1; IsDigit(*d); ++d)
                v = v * 10u + static_cast<std::uint32_t>(*d - '0');
              value = static_cast<std::int32_t>(v);
            } else {
              line = std::string_view(start, static_cast<std::size_t>(p - 1 - start));
              bool outOfRange = false;
              if (!CheckRead(platform::TextReader::ParseIntegerLine(line, value, outOfRange)))
                return false;
            }
            if constexpr (K == 14) flags |= OptionFlags(b.OptionKind);
            return true;
          } else if constexpr (K == 5) {  // the type letter
            const char* start = nullptr;
            if (!(whole = nextFirst(start))) return false;
            // Empty when the LF, or a CR and the LF, begin the line.
            const bool empty = start[*start == '\r'] == '\n';
            b.Type = std::string_view(start, empty ? 0 : 1);
            return true;
          } else if constexpr (K == 7) {  // not used
            const char* start = nullptr;
            return whole = nextFirst(start);
          } else {
            return (whole = next()) && TakeFixedLine(K, line, b, flags, true);
          }
        };
        const auto fixed = [&]<std::size_t... K>(std::index_sequence<K...>)
            __attribute__((always_inline)) {
          return (one.template operator()<K>() && ...);
        };
        if (!fixed(std::make_index_sequence<kFixedLines>{})) {
          leave(start, false);
          return whole ? Held::Failed : Held::Short;
        }
        for (std::size_t k = OptionLines(b.OptionKind); k > 0; --k) {
          const char* option = nullptr;
          if (!nextFirst(option)) {
            leave(start, false);
            return Held::Short;
          }
        }
        for (const int flag : kLastFlags) {
          bool filled = false;
          if (!nextFilled(filled)) {
            leave(start, false);
            return Held::Short;
          }
          flags |= Bit(flag, filled);
        }
        b.Flags = flags;
      }
      Held result = Held::Taken;
      bool windowAtP = true;
      for (const char* before = p; next(); before = p) {
        line = LineText(line, true);
        if (IsMarker(line, kFieldMarker)) {
          if (p == end) {  // whether the file goes on needs a read
            p = before;
            windowAtP = false;  // its LF is taken from the window
            break;
          }
          more = true;
          result = Held::Settled;
          break;
        }
        if (IsMarker(line, kEndMarker)) {
          more = false;
          result = Held::Settled;
          break;
        }
      }
      if constexpr (kBlock) {
        if (result == Held::Settled && take()) continue;
      }
      leave(p, windowAtP);
      return result;
    }
  }

  // A block not whole among the bytes held: from its start, a line at a time.
  [[gnu::noinline]] bool ReadBlockByLines(FieldBlock& b,
                                          std::array<std::string, kFixedLines>& copies) {
    at_ = nullptr;  // the reader moves on by lines
    std::string_view line;
    for (std::size_t k = 0; k < kFixedLines; ++k) {
      if (!BlockLine(line)) return false;
      copies[k].assign(line);
      if (!TakeFixedLine(k, copies[k], b, b.Flags, false)) return false;
    }
    const std::size_t count = OptionLines(b.OptionKind) + kLastLines;
    for (std::size_t k = 0; k < count; ++k) {
      if (!BlockLine(line)) return false;
      if (k + kLastLines >= count)
        b.Flags |= Bit(kLastFlags[k + kLastLines - count], !line.empty());
    }
    return true;
  }

  // A line of a field block: the file must not end before it. A file that ends inside a
  // field block is damaged and treated as a file error, as a read failure is.
  bool BlockLine(std::string_view& line) {
    if (in_.NextLine(line)) return true;
    FileError();
    return false;
  }

  // An integer line of a block.
  bool BlockInteger(std::string_view line, std::int32_t& value) {
    bool outOfRange = false;
    return CheckRead(platform::TextReader::ParseIntegerLine(line, value, outOfRange));
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // Line k + 1 of a block's fixed lines into b and the block's flags, as a reading line by
  // line has it; false after a malformed number. The scanner gives it its text lines (4,
  // 9, 13) raw: they may end in the CR of their line end.
  [[gnu::always_inline]] bool TakeFixedLine(std::size_t k, std::string_view line, FieldBlock& b,
                                            std::uint32_t& flags, bool raw) {
    switch (k + 1) {  // the line's number in the block
      case 1:
        flags = 0;
        [[fallthrough]];
      case 2:
      case 10:  // a number that is not used: only checked
        return (!line.empty() && IsDigit(line[0])) || platform::TextReader::HoldsInteger(line) ||
               CheckRead(platform::kInvalidNumericFormat);
      case 3:
        return BlockInteger(line, b.Length);
      case 4:
        b.Name = Cut(LineText(line, raw), 16);
        break;
      case 5:
        flags |= Bit(0, !line.empty() && line[0] == 'Y');
        break;
      case 6:
        b.Type = Cut(LineText(line, raw), 1);
        break;
      case 7:
        return BlockInteger(line, b.Decimals);
      case 9:
        b.Initial = Cut(LineText(line, raw), 80);
        flags |= Bit(25, !b.Initial.empty());
        break;
      case 11:
        flags |= Bit(1, !line.empty() && line[0] == 'Y');
        break;
      case 12:
        flags |= Bit(14, !LineText(line, raw).empty());
        break;
      case 13:
        b.Database = Cut(LineText(line, raw), 8);
        flags |= Bit(22, !b.Database.empty());
        break;
      case 14:
        flags |= Bit(23, !LineText(line, raw).empty());
        break;
      case 15:
        if (!BlockInteger(line, b.OptionKind)) return false;
        flags |= OptionFlags(b.OptionKind);
        break;
      default:  // line 8 is not used
        break;
    }
    return true;
  }

  bool CheckRead(int status) {
    if (status == platform::kDosOk) return true;
    FileError();
    return false;
  }
  [[gnu::noinline, gnu::cold]] void FileError() { ReportFileError(state_); }

  ScanState& state_;
  platform::TextReader& in_;
  // Where the last scan left the reader (nullptr: the reader moved since), with the end of
  // the bytes held then and its window, so that a scan from there goes on with it.
  const char* at_ = nullptr;
  const char* end_ = nullptr;
  const char* w_ = nullptr;
  std::uint64_t lfs_ = 0;
};

// The part of a variable name before a subscript, and whether the name keeps the naming
// rule: a letter, then letters, digits and "_", then at most one subscript opened by "("
// or "[" and closed by ")" or "]" at the end, with something between.
bool NameRule(const char* name, std::size_t n, std::uint8_t& baseLength) {
  baseLength = static_cast<std::uint8_t>(n);
  if (n == 0) return true;
  auto is = [name](std::size_t p, std::uint8_t kinds) {
    return (kCharKinds[static_cast<unsigned char>(name[p])] & kinds) != 0;
  };
  if (!is(0, kLetter)) return false;
  std::size_t p = 1;
  while (p < n && is(p, kLetter | kDigit | kUnderscore)) ++p;
  if (p == n) return true;
  if (!is(p, kOpening)) return false;
  baseLength = static_cast<std::uint8_t>(p);
  if (p + 1 == n) return false;
  return is(n - 1, kClosing) && !is(n - 2, kOpening);
}

// NameRule for a name of at most 16 bytes, the 16 bytes from `padded` readable: where the
// machine can, the bytes that may form a base name are found for all sixteen at once.
[[gnu::always_inline]] inline bool NameRule16(const std::uint8_t* padded, std::size_t n,
                                              std::uint8_t& baseLength) {
#if defined(__SSE2__)
  baseLength = static_cast<std::uint8_t>(n);
  if (n == 0) return true;
  // A byte is in [low, low + count) when, moved by 0x80 - low, it is below -128 + count
  // as a signed byte.
  const auto in = [](__m128i bytes, char low, int count) {
    return _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - low))),
                          _mm_set1_epi8(static_cast<char>(0x80 + count)));
  };
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded));
  const __m128i letter = in(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 26);
  const __m128i word = _mm_or_si128(_mm_or_si128(letter, in(bytes, '0', 10)),
                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
  if ((_mm_movemask_epi8(letter) & 1) == 0) return false;
  const auto wordBytes = static_cast<unsigned>(_mm_movemask_epi8(word));
  // The first byte that cannot belong to a base name, or n.
  const auto p = static_cast<std::size_t>(std::countr_zero(~wordBytes | 1u << n));
  if (p == n) return true;
  const auto kind = [padded](std::size_t at) { return kCharKinds[padded[at]]; };
  if ((kind(p) & kOpening) == 0) return false;
  baseLength = static_cast<std::uint8_t>(p);
  if (p + 1 == n) return false;
  return (kind(n - 1) & kClosing) != 0 && (kind(n - 2) & kOpening) == 0;
#else
  return NameRule(reinterpret_cast<const char*>(padded), n, baseLength);
#endif
}

// The name of a field whose name line holds nothing but blanks: S<screen>F<field>, made
// in `room`.
std::string_view DefaultName(int screen, int field, std::array<char, 16>& room) {
  char* const end = room.data() + room.size();
  char* p = room.data();
  *p++ = 'S';
  p = std::to_chars(p, end, screen).ptr;
  *p++ = 'F';
  p = std::to_chars(p, end, field).ptr;
  return std::string_view(room.data(), static_cast<std::size_t>(p - room.data()));
}

// Puts a counted text into a record at `offset` (the record's bytes there are zero).
[[gnu::always_inline]] inline void PutText(common::RecordBytes& record, int offset,
                                           std::string_view text) {
  std::uint8_t* const to = record.data() + offset + 1;
  const char* const from = text.data();
  const std::size_t n = text.size();
  record[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(n);
  // Short texts in two overlapping words, without a call.
  if (n >= 8 && n <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<std::uint8_t>(from[i]);
  } else {
    std::memcpy(to, from, n);
  }
}

// Text for the warning about a type letter outside the table.
std::string TypeLetterText(std::string_view type) {
  std::string shown;
  for (char c : type) {
    auto u = static_cast<unsigned char>(c);
    shown += (u < 32 || u == 127) ? std::string("#") + std::to_string(u) : std::string(1, c);
  }
  return shown.empty() ? std::string("(none)") : shown;
}

}  // namespace

bool CheckVarName(std::string& name, int screen, int field, std::uint8_t& baseLength) {
  name.erase(0, std::min(name.find_first_not_of(' '), name.size()));
  std::array<char, 16> made;
  if (name.empty()) name = DefaultName(screen, field, made);
  if (name.size() <= 16) {
    std::array<std::uint8_t, 16> padded{};
    std::copy(name.begin(), name.end(), padded.begin());
    return NameRule16(padded.data(), name.size(), baseLength);
  }
  return NameRule(name.data(), name.size(), baseLength);
}

void ReportWarning(ScanState& state, std::string_view text) {
  state.Log.WriteLine(std::string("< Warning > in screen ") +
                      state.Screens[state.CurrentScreen].Str());
  state.Log.WriteLine(std::string("  ") + std::string(text));
  state.Log.WriteLine("");
  if (state.Overall == ScanStatus::Clean) state.Overall = ScanStatus::Warned;
}

void ReportFileError(ScanState& state) {
  state.Log.WriteLine("< Fatal error > in screen " + state.Screens[state.CurrentScreen].Str());
  state.Log.WriteLine("  A file error has occured while processing");
}

namespace {

// A field block read: the screen's flags gathered, and its record, if it has a type,
// written to the file and put on the chain. k is the block's place in the screen.
[[gnu::always_inline]] inline void StoreField(ScanState& state, const FieldBlock& block, int k,
                                              std::uint32_t& flags) {
  const TypeRule* rule = FindType(block.Type);
  flags |= block.Flags;
  if (rule != nullptr) flags |= Bit(rule->Flag, true) | Bit(19, rule->Numeric);

  // The name without its leading blanks, or S<screen>F<field> when nothing is left.
  std::string_view name = block.Name;
  while (!name.empty() && name[0] == ' ') name.remove_prefix(1);
  std::array<char, 16> made;
  if (name.empty()) name = DefaultName(state.CurrentScreen, k, made);

  if (rule == nullptr) {
    // No type to give the field: it is left out of the work files, and the user told.
    ReportWarning(state, "Invalid field type " + TypeLetterText(block.Type) + " of " +
                             std::string(name) + ", field not stored");
  } else {
    using common::FieldRecord;
    common::RecordBytes& record = state.Params.Append();
    record[FieldRecord::kFieldTypeAt] = 1;
    record[FieldRecord::kFieldTypeAt + 1] = static_cast<std::uint8_t>(rule->FieldType[0]);
    PutText(record, FieldRecord::kVarNameAt, name);
    // The name checked where it now lies, zero-padded to its sixteen bytes.
    std::uint8_t baseLength = 0;
    if (!NameRule16(record.data() + FieldRecord::kVarNameAt + 1, name.size(), baseLength))
      ReportWarning(state, "Invalid variable name " + std::string(name));
    const auto length = static_cast<std::uint8_t>(block.Length);
    if (!block.Initial.empty()) {
      PutText(record, FieldRecord::kInitialValueAt, block.Initial);
    } else if (!rule->Default.empty()) {
      PutText(record, FieldRecord::kInitialValueAt, rule->Default);
    } else {
      // "space(" and the length in digits, ")".
      char space[] = "space(255)";
      std::size_t n = 6;
      if (length >= 100) space[n++] = static_cast<char>('0' + length / 100);
      if (length >= 10) space[n++] = static_cast<char>('0' + length / 10 % 10);
      space[n++] = static_cast<char>('0' + length % 10);
      space[n++] = ')';
      PutText(record, FieldRecord::kInitialValueAt, std::string_view(space, n));
    }
    record[FieldRecord::kLengthAt] = length;
    record[FieldRecord::kDecimalsAt] = static_cast<std::uint8_t>(block.Decimals);
    record[FieldRecord::kBaseLengthAt] = baseLength;
    if (!state.Chain.InsertField(record, block.Database, state.CurrentScreen)) {
      std::string_view database = block.Database;
      database.remove_prefix(std::min(database.find_first_not_of(' '), database.size()));
      ReportWarning(state, "More than " + std::to_string(kMaxDatabases) + " databases, " +
                               std::string(database) + " of " + std::string(name) +
                               " is not numbered");
    }
  }
}

// The field blocks of a screen, from the first "<<FIELD>>" on, each stored as it is read.
// Returns false when the screen failed.
bool ReadFields(ScanState& state, ScreenFile& file, std::uint32_t& flags, bool& any) {
  bool more = false;
  if (!file.SkipToMarker(more)) return false;
  std::array<std::string, kFixedLines> copies;
  // Counted without wrapping: a screen stores at most FieldCount records.
  const int count = state.Screen.FieldCount;
  FieldBlock block;  // each reading of a block sets all of it
  int k = 1;
  const auto take = [&]() __attribute__((always_inline)) {
    StoreField(state, block, k, flags);
    any = true;
    ++k;
    return more && k <= count;
  };
  while (more && k <= count) {
    bool pending = false;
    if (!file.ReadBlocks(block, copies, more, pending, take)) return false;
    if (pending) {
      take();
      if (!file.SkipToMarker(more)) return false;
    }
  }
  return true;
}

}  // namespace

ScanStatus ParseScreen(ScanState& state, platform::TextReader& in) {
  ScreenFile file(state, in);
  const std::string screenName = state.Screens[state.CurrentScreen].Str();

  std::string_view tag;
  if (!file.Text(tag, kMarkerWidth)) return ScanStatus::Fatal;
  if (tag != "<<QW01.00>>" && tag != "<<KTV2.00>>") {
    state.Log.WriteLine("< Fatal error > in screen " + screenName);
    state.Log.WriteLine("  Not a valid " + screenName + ".ATR file.");
    return ScanStatus::Fatal;
  }
  std::int32_t value = 0;
  for (int line = 2; line <= 9; ++line) {
    if (!file.Integer(value)) return ScanStatus::Fatal;
  }
  if (!file.Integer(value)) return ScanStatus::Fatal;
  state.Screen.FieldCount = static_cast<std::uint8_t>(value);

  const std::uint32_t firstRecord = state.Params.RecordCount();
  std::uint32_t flags = 0;
  bool any = false;
  const bool read = ReadFields(state, file, flags, any);
  // Whether the screen ended or failed, the flags of the blocks read go into its record.
  for (int i = 0; i < common::ScreenRecord::kFlagCount; ++i) {
    if (flags >> i & 1) state.Screen.Flags[i] = 1;
  }
  if (any) {
    state.Screen.Flags[18] = 1;
    state.Screen.Flags[20] = 0;
    state.Screen.Flags[24] = 0;
  }
  if (!read) return ScanStatus::Fatal;

  // The records this screen added reach the file now, so that a full disk is this
  // screen's failure. Links changed in records of earlier screens go out with the rest
  // of the in-place updates at the end of the run.
  if (state.Params.Flush(firstRecord) != platform::kDosOk) {
    ReportFileError(state);
    return ScanStatus::Fatal;
  }
  return state.Overall;
}

}  // namespace scrscan
