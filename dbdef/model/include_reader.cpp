#include "dbdef/model/include_reader.h"

#include <cstring>
#include <vector>

#include "platform/dos_file.h"
#include "platform/whole_file.h"

namespace dbdef {
namespace {

struct Fault {
  int Line;
  std::string Why;
  bool ErrorText = false;
};

// One line of the file as the grammar sees it.
enum class LineKind { Separator, Directive, Other };

struct Directive {
  Kind What = Kind::Separator;
  int Level = 0;
  int I = 0;  // screen or index number
  int F = 0;  // field number
  std::string_view Value;
};

LineKind Classify(std::string_view line, Directive& d) {
  if (line == kSeparator) return LineKind::Separator;
  constexpr std::string_view kOpen = "<<SET ";
  if (line.size() < kOpen.size() + 2 || line.substr(0, kOpen.size()) != kOpen ||
      line.substr(line.size() - 2) != ">>") {
    return LineKind::Other;
  }
  const std::string_view body = line.substr(kOpen.size(), line.size() - kOpen.size() - 2);
  const std::size_t equals = body.find('=');
  if (equals == std::string_view::npos ||
      !ParseKeyText(body.substr(0, equals), d.What, d.Level, d.I, d.F)) {
    return LineKind::Other;
  }
  d.Value = body.substr(equals + 1);
  return LineKind::Directive;
}

// The visitor of WalkLevel that takes each directive from the next line, in the
// grammar's order, and says where the file departs from it.
class LevelReader {
 public:
  LevelReader(const std::vector<std::string_view>& lines, std::size_t& pos)
      : lines_(lines), pos_(pos) {}

  void Separator(int l, int& line) {
    Directive d;
    const LineKind start = Peek(d);
    if (start == LineKind::Directive) {
      throw Fault{LineNo(), KeyText(d.What, d.Level, d.I, d.F) +
                                " where <<**>>, the start of level " + std::to_string(l) +
                                (l > 1 ? ", or the end of the file" : "") + ", was expected"};
    }
    if (start != LineKind::Separator) throw Fault{LineNo(), "not a directive of the include file"};
    line = LineNo();
    ++pos_;
  }

  // Whether item i (f for the fields of an index) of `what` comes next. When it does not,
  // the next directive expected is named with it as the other choice.
  bool More(Kind what, int l, int i, int f, int, int most) {
    const int n = what == Kind::IndexField ? f : i;
    Directive d;
    const bool next = Peek(d) == LineKind::Directive && d.What == what && d.Level == l &&
                      (what != Kind::IndexField || d.I == i);
    if (next && n > most) throw Fault{LineNo(), TooMany(what, most)};
    // The count after the loop is the other choice of every item in it, and the item the
    // other choice of the count while there is room for one.
    const Kind count = what == Kind::Screen     ? Kind::ScreenTotal
                       : what == Kind::IndexKey ? Kind::IndexTotal
                                                : Kind::IndexFieldTotal;
    alternative_ = next || n > most ? std::string() : KeyText(what, l, i, f) + " or ";
    suffix_ = next ? " or " + KeyText(count, l, i) : std::string();
    return next;
  }

  template <std::size_t N>
  void Text(Kind what, int l, int i, int f, common::ShortString<N>& value, int& line) {
    const std::string_view v = Expect(what, l, i, f);
    if (v.size() > N) {
      throw Fault{LineNo() - 1, std::string(SpellingOf(what).Value) + " is longer than " +
                                    std::to_string(N) + " characters"};
    }
    value = v;
    line = LineNo() - 1;
  }

  void Count(Kind what, int l, int i, int counted, int& line) {
    const std::string_view value = Expect(what, l, i, 0);
    const std::string key = KeyText(what, l, i);
    line = LineNo() - 1;
    int n = 0;
    if (!ParseCount(value, n)) {
      throw Fault{line, key + "=" + Readable(value) + " is not a count"};
    }
    if (n != counted) {
      throw Fault{line, key + "=" + Readable(value) + " does not match the " +
                            std::to_string(counted) + " " + std::string(SpellingOf(what).Value) +
                            " above it"};
    }
  }

 private:
  int LineNo() const { return static_cast<int>(pos_ + 1); }

  LineKind Peek(Directive& d) const {
    if (pos_ >= lines_.size()) return LineKind::Other;
    return Classify(lines_[pos_], d);
  }

  static std::string TooMany(Kind what, int most) {
    const std::string n = std::to_string(most);
    switch (what) {
      case Kind::Screen:
        return "a level has at most " + n + " data entry screens";
      case Kind::IndexKey:
        return "a database has at most " + n + " indexes";
      default:
        return "an index has at most " + n + " fields";
    }
  }

  // Takes the next line, which must be the directive given; the choice that the loop
  // before it left open is named with it.
  std::string_view Expect(Kind what, int l, int i, int f) {
    const std::string expected = alternative_ + KeyText(what, l, i, f) + suffix_;
    alternative_.clear();
    suffix_.clear();
    Directive d;
    const LineKind kind = Peek(d);
    if (kind == LineKind::Directive && d.What == what && d.Level == l && d.I == i && d.F == f) {
      ++pos_;
      return d.Value;
    }
    if (pos_ >= lines_.size()) {
      throw Fault{LineNo(), "the file ends inside level " + std::to_string(l) + ", where " +
                                expected + " was expected"};
    }
    if (kind == LineKind::Separator) {
      throw Fault{LineNo(), "<<**>> where " + expected + " was expected"};
    }
    if (kind == LineKind::Other) throw Fault{LineNo(), "not a directive of the include file"};
    if (d.Level != l) {
      throw Fault{LineNo(), "a directive of level " + std::to_string(d.Level) + " where level " +
                                std::to_string(l) + " was expected: the levels are out of order"};
    }
    throw Fault{LineNo(),
                KeyText(d.What, d.Level, d.I, d.F) + " where " + expected + " was expected"};
  }

  const std::vector<std::string_view>& lines_;
  std::size_t& pos_;
  std::string alternative_;
  std::string suffix_;
};

void Parse(std::string_view bytes, IncludeDefinition& out) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (end == std::string_view::npos) {
      // The writer ends every line with CR LF: a CR at the very end is a line cut off.
      if (!line.empty() && line.back() == '\r') {
        throw Fault{static_cast<int>(lines.size() + 1),
                    "the last line ends in a CR without its LF: the file was cut off"};
      }
      lines.push_back(line);
      break;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    bytes.remove_prefix(end + 1);
  }

  if (lines.empty()) throw Fault{1, "the file is empty: it holds no definition"};
  // A failed run leaves its message and "<<STOP>>": say that, not that its first line is
  // no directive.
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k] == "<<STOP>>") {
      throw Fault{static_cast<int>(k + 1),
                  "<<STOP>>: the file holds the error text of a failed run, not a definition",
                  true};
    }
  }
  std::size_t pos = 0;
  int level = 0;
  while (pos < lines.size()) {
    ++level;
    if (level > kMaxDatabases) {
      throw Fault{static_cast<int>(pos + 1),
                  "a definition has at most " + std::to_string(kMaxDatabases) +
                      " levels; here level " + std::to_string(level) + " begins"};
    }
    LevelReader reader(lines, pos);
    WalkLevel(reader, level, out.Levels[level]);
  }
  out.LevelCount = static_cast<std::int16_t>(level);
}

// The cause of a failed read in the system's words; the DOS number when there is none.
std::string Reason(int status, int err) {
  if (err != 0) return std::strerror(err);
  return "DOS error " + std::to_string(status);
}

// A definition of ten full levels has 590 lines of under 300 characters; a file many times
// that size is no include file.
constexpr std::size_t kLargest = 1 << 20;

}  // namespace

ReadFault ParseIncludeFile(std::string_view bytes, IncludeDefinition& out) {
  out = IncludeDefinition{};
  try {
    Parse(bytes, out);
  } catch (const Fault& fault) {
    out = IncludeDefinition{};
    return ReadFault{fault.Line, fault.Why, fault.ErrorText};
  }
  return {};
}

std::string ReadIncludeBytes(const std::string& hostPath, std::string_view displayName,
                             std::string& bytes, bool& tooLarge) {
  // Only a regular file is read: a pipe or a device could hold the run for good, or never
  // end.
  const std::string name(displayName);
  const platform::WholeRead read = platform::ReadRegularFile(hostPath, kLargest, bytes);
  tooLarge = read.TooLarge;
  if (read.NotRegular) return name + ": cannot be read (not a regular file)";
  if (read.Status != 0) {
    return name + ": cannot be read (" + Reason(read.Status, read.SysError) + ")";
  }
  return {};
}

std::string FaultMessage(std::string_view displayName, const ReadFault& fault) {
  return std::string(displayName) + " line " + std::to_string(fault.Line) + ": " + fault.Why;
}

std::string ParsedMessage(std::string_view displayName, const ReadFault& fault, bool tooLarge) {
  // The first line that is no directive says more than the size does.
  if (tooLarge && (fault.Ok() || fault.Line == 0)) {
    return std::string(displayName) + ": larger than " + std::to_string(kLargest >> 20) +
           " MiB: no include file";
  }
  return fault.Ok() ? std::string() : FaultMessage(displayName, fault);
}

std::string ReadIncludeFile(const std::string& hostPath, std::string_view displayName,
                            IncludeDefinition& out) {
  out = IncludeDefinition{};
  std::string bytes;
  bool tooLarge = false;
  const std::string unreadable = ReadIncludeBytes(hostPath, displayName, bytes, tooLarge);
  if (!unreadable.empty()) return unreadable;
  const ReadFault fault = ParseIncludeFile(bytes, out);
  const std::string message = ParsedMessage(displayName, fault, tooLarge);
  if (!message.empty()) out = IncludeDefinition{};
  return message;
}

PreviousState& Previous() {
  // Made on first use: a run without --from never builds it.
  static PreviousState previous;
  return previous;
}

}  // namespace dbdef
