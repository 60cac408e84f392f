#include "scrscan/screen_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <utility>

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
  std::int32_t Length;                  // line 3
  std::string_view Name;                // line 4, 16 characters
  std::string_view Flag5;               // line 5, first character
  std::string_view Type;                // line 6, first character
  std::int32_t Decimals;                // line 7
  std::string_view Initial;             // line 9, 80 characters
  std::string_view Flag11;              // line 11, first character
  bool Line12;                          // line 12 is not empty
  std::string_view Database;            // line 13, 8 characters
  bool Line14;                          // line 14 is not empty
  std::int32_t OptionKind;              // line 15
  bool Line17, Line18, Line19, Line20;  // not empty
};

// The first n characters of line (all of them when it is shorter).
std::string_view Cut(std::string_view line, std::size_t n) {
  return std::string_view(line.data(), std::min(line.size(), n));
}

// A line's text: a raw line without the CR of its line end.
std::string_view LineText(std::string_view line, bool raw) {
  if (raw && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Whether a line is not empty (a raw line: holds more than the CR of its line end).
bool Filled(std::string_view line, bool raw) {
  return line.size() > (raw && !line.empty() && line.back() == '\r' ? 1u : 0u);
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

constexpr std::size_t kFixedLines = 15;  // lines 1 to 15 of a block
constexpr std::size_t kLastLines = 4;    // lines 17 to 20

// Whether a line is a marker: compared a word at a time, most lines by their length alone.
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

// Where every LF lies among bytes that the reader holds, found sixteen bytes at a time
// and listed in one pass, so that taking a line costs a load of its end.
class LineEnds {
 public:
  // Lists the bytes' line ends unless the bytes are the end of those listed (as after the
  // reader passed over lines: the reader moves or adds bytes only on a read). Returns
  // where they start among the bytes listed.
  std::size_t Cover(std::string_view bytes) {
    if (bytes.size() > size_ || bytes.data() != base_ + (size_ - bytes.size())) Build(bytes);
    return size_ - bytes.size();
  }
  const char* Base() const { return base_; }
  std::size_t Size() const { return size_; }
  const std::uint32_t* Ends() const { return ends_.get(); }
  std::size_t Count() const { return count_; }
  // The number of line ends before byte `at`; `hint` is a guess, mostly right.
  std::size_t Before(std::size_t at, std::size_t hint) const {
    if (hint <= count_ && (hint == 0 || ends_[hint - 1] < at) &&
        (hint == count_ || ends_[hint] >= at))
      return hint;
    return static_cast<std::size_t>(std::lower_bound(ends_.get(), ends_.get() + count_, at) -
                                    ends_.get());
  }

 private:
  void Build(std::string_view bytes) {
    base_ = bytes.data();
    size_ = bytes.size();
    count_ = 0;
    if (capacity_ < size_) {
      capacity_ = size_;
      ends_ = std::make_unique_for_overwrite<std::uint32_t[]>(capacity_);
    }
    std::uint32_t* const ends = ends_.get();
    std::size_t n = 0, i = 0;
    if constexpr (platform::kHaveLfMask16) {
      for (; i + 16 <= size_; i += 16) {
        for (unsigned mask = platform::LfMask16(base_ + i); mask != 0; mask &= mask - 1)
          ends[n++] =
              static_cast<std::uint32_t>(i + static_cast<std::size_t>(std::countr_zero(mask)));
      }
    }
    for (; i < size_; ++i) {
      if (base_[i] == '\n') ends[n++] = static_cast<std::uint32_t>(i);
    }
    count_ = n;
  }

  const char* base_ = nullptr;
  std::size_t size_ = 0;
  std::unique_ptr<std::uint32_t[]> ends_;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
};

// Lines taken straight from bytes that the reader holds, as its NextLine would hand them
// out: without the LF, and without a CR directly before it. What it reads from is copied
// in, so that the stores of the lines taken alias none of it.
class HeldLines {
 public:
  HeldLines(LineEnds& list, std::string_view bytes, std::size_t hint) {
    from_ = at_ = list.Cover(bytes);
    base_ = list.Base(), ends_ = list.Ends(), count_ = list.Count(), size_ = list.Size();
    next_ = list.Before(at_, hint);
  }
  [[gnu::always_inline]] bool Next(std::string_view& line) {
    if (next_ == count_) return false;
    const std::size_t lf = ends_[next_++];
    const char* begin = base_ + at_;
    std::size_t len = lf - at_;
    if (len > 0 && begin[len - 1] == '\r') --len;
    line = std::string_view(begin, len);
    at_ = lf + 1;
    return true;
  }
  // The same with a CR before the LF left on the line: for lines read as numbers, which
  // stop at it.
  [[gnu::always_inline]] bool NextRaw(std::string_view& line) {
    if (next_ == count_) return false;
    const std::size_t lf = ends_[next_++];
    line = std::string_view(base_ + at_, lf - at_);
    at_ = lf + 1;
    return true;
  }
  // The number of lines held whole after those taken.
  std::size_t Remaining() const { return count_ - next_; }
  // The next line as TakeRaw gives it, left to be taken (Remaining() > 0).
  std::string_view PeekRaw() const { return std::string_view(base_ + at_, ends_[next_] - at_); }
  // Whether no byte is held after the next line (Remaining() > 0).
  bool EndsTheBytes() const { return ends_[next_] + 1 >= size_; }
  // NextRaw for a line known to be held (Remaining() > 0).
  [[gnu::always_inline]] std::string_view TakeRaw() {
    const std::size_t lf = ends_[next_++];
    const std::string_view line(base_ + at_, lf - at_);
    at_ = lf + 1;
    return line;
  }
  std::size_t Taken() const { return at_ - from_; }
  // How many line ends lie before the bytes not yet taken: the hint for the next lines.
  std::size_t Index() const { return next_; }
  // No byte held after the lines taken.
  bool AtEnd() const { return at_ >= size_; }

 private:
  const char* base_ = nullptr;
  const std::uint32_t* ends_ = nullptr;
  std::size_t count_ = 0;
  std::size_t size_ = 0;
  std::size_t from_ = 0;
  std::size_t at_ = 0;
  std::size_t next_ = 0;
};

// The names of the flags that one block sets, as bits by Flags index.
constexpr std::uint32_t Bit(int flag, bool when) {
  return static_cast<std::uint32_t>(when) << flag;
}

std::uint32_t BlockFlags(const FieldBlock& b, const TypeRule* rule) {
  const auto option = static_cast<std::uint8_t>(b.OptionKind);
  std::uint32_t bits = Bit(0, IsMarker(b.Flag5, "Y")) | Bit(1, IsMarker(b.Flag11, "Y")) |
                       Bit(2, option == 2) | Bit(3, option == 3) | Bit(4, option == 4) |
                       Bit(5, b.Line17) | Bit(14, b.Line12) | Bit(15, b.Line18) |
                       Bit(16, b.Line19) | Bit(17, b.Line20) | Bit(21, option >= 2 && option <= 4) |
                       Bit(22, !b.Database.empty()) | Bit(23, b.Line14) |
                       Bit(25, !b.Initial.empty());
  if (rule != nullptr) bits |= Bit(rule->Flag, true) | Bit(19, rule->Numeric);
  return bits;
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
    // The lines the reader holds, looked at in place.
    HeldLines held(lines_, in_.Buffered(), hint_);
    if (SkipHeldToMarker(held, more)) return true;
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

  // The lines of a field block, in order; false after a file error (reported). A block
  // whose lines the reader holds whole is taken where it lies; any other is read line by
  // line, what is kept of a line copied into `copies`, since a read may move the buffer.
  // skipped tells whether the lines up to the next marker were passed over too (more as
  // SkipToMarker gives it), which is done here when it needs no read.
  bool ReadBlock(FieldBlock& out, std::array<std::string, kFixedLines>& copies, bool& skipped,
                 bool& more) {
    skipped = false;
    FieldBlock& b = out;
    HeldLines held(lines_, in_.Buffered(), hint_);
    if (held.Remaining() >= kFixedLines) {
      // Lines taken raw, a CR before the LF left on: each line's use drops it where it
      // matters.
      if (!TakeHeldLines(held, b, std::make_index_sequence<kFixedLines>{}))
        return false;  // a malformed number, reported
      const std::size_t options = OptionLines(b.OptionKind);
      if (held.Remaining() >= options + kLastLines) {
        for (std::size_t k = 0; k < options; ++k) held.TakeRaw();
        b.Line17 = Filled(held.TakeRaw(), true);
        b.Line18 = Filled(held.TakeRaw(), true);
        b.Line19 = Filled(held.TakeRaw(), true);
        b.Line20 = Filled(held.TakeRaw(), true);
        skipped = SkipHeldToMarker(held, more);
        return true;
      }
    }
    return ReadBlockByLines(out, copies);
  }

  // A block not whole among the bytes held: from its start, a line at a time.
  [[gnu::noinline]] bool ReadBlockByLines(FieldBlock& b,
                                          std::array<std::string, kFixedLines>& copies) {
    std::string_view line;
    for (std::size_t k = 0; k < kFixedLines; ++k) {
      if (!BlockLine(line)) return false;
      copies[k].assign(line);
      if (!TakeFixedLine(k, copies[k], b, false)) return false;
    }
    const std::size_t count = OptionLines(b.OptionKind) + kLastLines;
    bool filled[kLastLines] = {};
    for (std::size_t k = 0; k < count; ++k) {
      if (!BlockLine(line)) return false;
      if (k + kLastLines >= count) filled[k + kLastLines - count] = !line.empty();
    }
    b.Line17 = filled[0], b.Line18 = filled[1], b.Line19 = filled[2], b.Line20 = filled[3];
    return true;
  }

  // Passes over held lines up to a marker and reports the reader past them. True when
  // that settled more without a read: at "<<END>>", or at "<<FIELD>>" with bytes held
  // after it. Else the reader is left before the marker, or the end of the bytes held.
  bool SkipHeldToMarker(HeldLines& held, bool& more) {
    bool settled = false;
    while (!settled && held.Remaining() > 0) {
      const std::string_view line = LineText(held.PeekRaw(), true);
      if (IsMarker(line, kFieldMarker)) {
        if (held.EndsTheBytes()) break;  // whether the file goes on needs a read
        more = settled = true;
      } else if (IsMarker(line, kEndMarker)) {
        more = false, settled = true;
      }
      held.TakeRaw();
    }
    in_.Skip(held.Taken());
    hint_ = held.Index();
    return settled;
  }

  // Lines 1 to 15 from the held lines (at least 15 held), each line's case known where it
  // is read. False after a malformed number (reported).
  template <std::size_t... K>
  [[gnu::always_inline]] bool TakeHeldLines(HeldLines& held, FieldBlock& b,
                                            std::index_sequence<K...>) {
    return (TakeFixedLine(K, held.TakeRaw(), b, true) && ...);
  }

  // A line of a field block: the file must not end before it. A file that ends inside a
  // field block is damaged and treated as a file error, as a read failure is.
  bool BlockLine(std::string_view& line) {
    if (in_.NextLine(line)) return true;
    FileError();
    return false;
  }
  [[gnu::always_inline]] bool BlockInteger(std::string_view line, std::int32_t& value) {
    bool outOfRange = false;
    return CheckRead(platform::TextReader::ParseIntegerLine(line, value, outOfRange));
  }

  // Line k + 1 of a block's fixed lines into b; false after a malformed number. A raw
  // line may end in the CR of its line end, which a number stops at anyway.
  [[gnu::always_inline]] bool TakeFixedLine(std::size_t k, std::string_view line, FieldBlock& b,
                                            bool raw) {
    switch (k + 1) {  // the line's number in the block
      case 1:
      case 2:
      case 10:  // a number that is not used: only checked
        return platform::TextReader::HoldsInteger(line) ||
               CheckRead(platform::kInvalidNumericFormat);
      case 3:
        return BlockInteger(line, b.Length);
      case 4:
        b.Name = Cut(LineText(line, raw), 16);
        break;
      case 5:
        b.Flag5 = Cut(LineText(line, raw), 1);
        break;
      case 6:
        b.Type = Cut(LineText(line, raw), 1);
        break;
      case 7:
        return BlockInteger(line, b.Decimals);
      case 9:
        b.Initial = Cut(LineText(line, raw), 80);
        break;
      case 11:
        b.Flag11 = Cut(LineText(line, raw), 1);
        break;
      case 12:
        b.Line12 = Filled(line, raw);
        break;
      case 13:
        b.Database = Cut(LineText(line, raw), 8);
        break;
      case 14:
        b.Line14 = Filled(line, raw);
        break;
      case 15:
        return BlockInteger(line, b.OptionKind);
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
  LineEnds lines_;
  std::size_t hint_ = 0;  // line ends before the bytes held, when they were last looked at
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
void PutText(common::RecordBytes& record, int offset, std::string_view text) {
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

// The field blocks of a screen, from the first "<<FIELD>>" on: each read, the screen's
// flags gathered, and its record, if it has a type, written to the file and put on the
// chain. Returns false when the screen failed.
bool ReadFields(ScanState& state, ScreenFile& file, std::uint32_t& flags, bool& any) {
  bool more = false;
  if (!file.SkipToMarker(more)) return false;
  std::array<std::string, kFixedLines> copies;
  // Counted without wrapping: a screen stores at most FieldCount records.
  for (int k = 1; more && k <= state.Screen.FieldCount; ++k) {
    FieldBlock block;
    bool skipped = false;
    if (!file.ReadBlock(block, copies, skipped, more)) return false;
    const TypeRule* rule = FindType(block.Type);
    flags |= BlockFlags(block, rule);
    any = true;

    // The name without its leading blanks, or S<screen>F<field> when nothing is left.
    std::string_view name = block.Name;
    while (!name.empty() && name[0] == ' ') name.remove_prefix(1);
    std::array<char, 16> made;
    if (name.empty()) name = DefaultName(state.CurrentScreen, k, made);
    std::uint8_t baseLength = 0;
    const bool valid = NameRule(name.data(), name.size(), baseLength);

    if (rule == nullptr) {
      // No type to give the field: it is left out of the work files, and the user told.
      ReportWarning(state, "Invalid field type " + TypeLetterText(block.Type) + " of " +
                               std::string(name) + ", field not stored");
    } else {
      if (!valid) ReportWarning(state, "Invalid variable name " + std::string(name));
      using common::FieldRecord;
      common::RecordBytes& record = state.Params.Append();
      record[FieldRecord::kFieldTypeAt] = 1;
      record[FieldRecord::kFieldTypeAt + 1] = static_cast<std::uint8_t>(rule->FieldType[0]);
      PutText(record, FieldRecord::kVarNameAt, name);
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
    if (!skipped && !file.SkipToMarker(more)) return false;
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
