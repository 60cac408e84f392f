#include "scrscan/screen_reader.h"

#include <algorithm>
#include <array>
#include <utility>

namespace scrscan {
namespace {

constexpr std::string_view kFieldMarker = "<<FIELD>>";
constexpr std::string_view kEndMarker = "<<END>>";
constexpr std::size_t kMarkerWidth = 80;

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsOpening(char c) {
  return c == '(' || c == '[';
}
bool IsClosing(char c) {
  return c == ')' || c == ']';
}

struct TypeRule {
  char Letter;
  const char* FieldType;
  const char* Default;  // nullptr: "space(" + Length + ")"
  int Flag;             // the Flags entry the letter sets
  bool Numeric;         // sets Flags[19]
};

constexpr TypeRule kTypes[] = {
    {'S', "C", nullptr, 13, false}, {'M', "M", " ", 12, false},
    {'G', "N", "0", 10, true},      {'I', "N", "0", 9, true},
    {'B', "N", "0.0", 8, true},     {'R', "N", "0.0", 7, true},
    {'L', "L", ".t.", 6, false},    {'D', "D", "ctod('  /  /  ')", 11, false},
};

const TypeRule* FindType(char letter) {
  for (const TypeRule& t : kTypes) {
    if (t.Letter == letter) return &t;
  }
  return nullptr;
}

// The lines of one field block that the scanner uses, copied out of the reader's buffer.
struct FieldBlock {
  std::int32_t Length = 0;                                              // line 3
  common::ShortString<16> Name;                                         // line 4
  common::ShortString<1> Flag5;                                         // line 5, first character
  common::ShortString<1> Type;                                          // line 6, first character
  std::int32_t Decimals = 0;                                            // line 7
  common::ShortString<80> Initial;                                      // line 9
  common::ShortString<1> Flag11;                                        // line 11, first character
  bool Line12 = false;                                                  // line 12 is not empty
  common::ShortString<8> Database;                                      // line 13
  bool Line14 = false;                                                  // line 14 is not empty
  std::int32_t OptionKind = 0;                                          // line 15
  bool Line17 = false, Line18 = false, Line19 = false, Line20 = false;  // not empty
};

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

  // A line of a field block: the file must not end before it. A file that ends inside a
  // field block is damaged and treated as a file error, as a read failure is.
  bool BlockLine(std::string_view& line) {
    if (in_.NextLine(line)) return true;
    FileError();
    return false;
  }
  bool BlockInteger(std::string_view line, std::int32_t& value) {
    bool outOfRange = false;
    return CheckRead(platform::TextReader::ParseIntegerLine(line, value, outOfRange));
  }

  // Skips lines up to a marker. Returns false on a read failure; more is true when the
  // marker was "<<FIELD>>" and the file goes on after it.
  bool SkipToMarker(bool& more) {
    more = false;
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

  // The lines of a field block, taken from the reader in two batches (the fixed lines, then
  // the option lines and the four last ones) and used in order; each is copied out before
  // the next is read, since a read may move the reader's buffer.
  bool ReadBlock(FieldBlock& b) {
    constexpr std::size_t kFixed = 15;
    std::array<std::string_view, kFixed> lines;
    std::size_t got = in_.NextLines(lines.data(), kFixed);
    if (got == kFixed) {
      // The usual block, whole in the buffer: the lines in order, each case known here.
      const bool ok = [&]<std::size_t... K>(std::index_sequence<K...>) {
        return (TakeFixedLine(K, lines[K], b) && ...);
      }
      (std::make_index_sequence<kFixed>{});
      if (!ok) return false;
    } else {
      for (std::size_t k = 0; k < kFixed; ++k) {
        if (k >= got && !BlockLine(lines[k])) return false;
        if (!TakeFixedLine(k, lines[k], b)) return false;
      }
    }
    // Option lines: two for kind 2, one for kinds 3 and 4; then lines 17 to 20.
    std::size_t options = 0;
    switch (static_cast<std::uint8_t>(b.OptionKind)) {
      case 2:
        options = 2;
        break;
      case 3:
      case 4:
        options = 1;
        break;
      default:
        break;
    }
    std::array<std::string_view, 6> rest;
    const std::size_t count = options + 4;
    got = in_.NextLines(rest.data(), count);
    std::array<bool, 4> filled{};
    for (std::size_t k = 0; k < count; ++k) {
      if (k >= got && !BlockLine(rest[k])) return false;
      if (k >= options) filled[k - options] = !rest[k].empty();
    }
    b.Line17 = filled[0];
    b.Line18 = filled[1];
    b.Line19 = filled[2];
    b.Line20 = filled[3];
    return true;
  }

 private:
  // Line k + 1 of a block's fixed lines into b; false after a malformed number.
  [[gnu::always_inline]] bool TakeFixedLine(std::size_t k, std::string_view line, FieldBlock& b) {
    std::int32_t unused = 0;
    switch (k + 1) {  // the line's number in the block
      case 1:
      case 2:
      case 10:
        return BlockInteger(line, unused);
      case 3:
        return BlockInteger(line, b.Length);
      case 4:
        b.Name = line;
        break;
      case 5:
        b.Flag5 = line;
        break;
      case 6:
        b.Type = line;
        break;
      case 7:
        return BlockInteger(line, b.Decimals);
      case 9:
        b.Initial = line;
        break;
      case 11:
        b.Flag11 = line;
        break;
      case 12:
        b.Line12 = !line.empty();
        break;
      case 13:
        b.Database = line;
        break;
      case 14:
        b.Line14 = !line.empty();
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
  void FileError() { ReportFileError(state_); }

  ScanState& state_;
  platform::TextReader& in_;
};

void AccumulateFlags(common::ScreenRecord& screen, const FieldBlock& b) {
  auto set = [&screen](int flag, bool when) {
    if (when) screen.Flags[flag] = 1;
  };
  auto option = static_cast<std::uint8_t>(b.OptionKind);
  char type = b.Type.empty() ? '\0' : b.Type[0];
  set(0, b.Flag5.View() == "Y");
  set(1, b.Flag11.View() == "Y");
  set(2, option == 2);
  set(3, option == 3);
  set(4, option == 4);
  set(5, b.Line17);
  if (const TypeRule* rule = FindType(type)) {
    set(rule->Flag, true);
    set(19, rule->Numeric);
  }
  set(14, b.Line12);
  set(15, b.Line18);
  set(16, b.Line19);
  set(17, b.Line20);
  set(21, option >= 2 && option <= 4);
  set(22, !b.Database.empty());
  set(23, b.Line14);
  set(25, !b.Initial.empty());
  screen.Flags[18] = 1;
  screen.Flags[20] = 0;
  screen.Flags[24] = 0;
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
  if (name.empty()) name = "S" + std::to_string(screen) + "F" + std::to_string(field);
  std::size_t n = name.size();
  baseLength = static_cast<std::uint8_t>(n);
  for (std::size_t p = 1; p <= n; ++p) {
    char c = name[p - 1];
    if (IsLetter(c) || IsDigit(c) || c == '_') {
      if (p == 1 && !IsLetter(c)) return false;
      continue;
    }
    if (p == 1) return false;
    if (!IsOpening(c)) return false;
    baseLength = static_cast<std::uint8_t>(p - 1);
    if (p == n) return false;
    return IsClosing(name[n - 1]) && !IsOpening(name[n - 2]);
  }
  return true;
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
  bool more = false;
  if (!file.SkipToMarker(more)) return ScanStatus::Fatal;
  // Counted without wrapping: a screen stores at most FieldCount records.
  for (int k = 1; more && k <= state.Screen.FieldCount; ++k) {
    FieldBlock block;
    if (!file.ReadBlock(block)) return ScanStatus::Fatal;
    AccumulateFlags(state.Screen, block);

    common::FieldRecord record;
    record.GroupStart = 1;
    record.Length = static_cast<std::uint8_t>(block.Length);
    record.Decimals = static_cast<std::uint8_t>(block.Decimals);
    std::string name(block.Name.View());
    std::uint8_t baseLength = 0;
    bool valid = CheckVarName(name, state.CurrentScreen, k, baseLength);
    record.VarName = name;
    record.BaseLength = baseLength;

    const TypeRule* rule = FindType(block.Type.empty() ? '\0' : block.Type[0]);
    if (rule == nullptr) {
      // No type to give the field: it is left out of the work files, and the user told.
      ReportWarning(state, "Invalid field type " + TypeLetterText(block.Type) + " of " + name +
                               ", field not stored");
    } else {
      record.FieldType = rule->FieldType;
      if (block.Initial.empty()) {
        record.InitialValue = rule->Default != nullptr
                                  ? std::string(rule->Default)
                                  : "space(" + std::to_string(record.Length) + ")";
      } else {
        record.InitialValue = block.Initial.View();
      }
      if (!valid) ReportWarning(state, "Invalid variable name " + name);
      if (!state.Chain.InsertField(record, block.Database, state.CurrentScreen)) {
        std::string_view database = block.Database.View();
        database.remove_prefix(std::min(database.find_first_not_of(' '), database.size()));
        ReportWarning(state, "More than " + std::to_string(kMaxDatabases) + " databases, " +
                                 std::string(database) + " of " + name + " is not numbered");
      }
    }
    if (!file.SkipToMarker(more)) return ScanStatus::Fatal;
  }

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
