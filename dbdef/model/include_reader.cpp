#include "dbdef/model/include_reader.h"

#include <cstring>
#include <vector>

#include "platform/dos_file.h"
#include "platform/whole_file.h"

namespace dbdef {
namespace {

PreviousState previous;

enum class Kind { Scr, ScrTot, Name, Ind, IndField, IndFt, IndSc, IndTot, Link, LinkStr, Lookup };

struct Directive {
  Kind What = Kind::Scr;
  int Level = 0;
  int I = 0;  // screen or index number
  int F = 0;  // field number
  std::string_view Value;
};

// The key of a directive as the writer spells it.
std::string KeyText(Kind what, int level, int i = 0, int f = 0) {
  const std::string l = std::to_string(level);
  const std::string n = std::to_string(i);
  switch (what) {
    case Kind::Scr:
      return "dbf" + l + "scr" + n;
    case Kind::ScrTot:
      return "dbf" + l + "scrtot";
    case Kind::Name:
      return "dbfname" + l;
    case Kind::Ind:
      return "dbf" + l + "ind" + n;
    case Kind::IndField:
      return "dbf" + l + "ind" + n + "f" + std::to_string(f);
    case Kind::IndFt:
      return "dbf" + l + "ind" + n + "ft";
    case Kind::IndSc:
      return "dbf" + l + "indsc" + n;
    case Kind::IndTot:
      return "dbf" + l + "indtot";
    case Kind::Link:
      return "dbf" + l + "link";
    case Kind::LinkStr:
      return "dbf" + l + "linkstr";
    case Kind::Lookup:
      return "dbf" + l + "lookup";
  }
  return {};
}

// A number as the writer writes it: decimal digits without sign or leading zero. Key
// numbers run from 1; counts from 0.
bool TakeNumber(std::string_view& text, int& value, bool fromOne) {
  std::size_t n = 0;
  while (n < text.size() && n < 4 && text[n] >= '0' && text[n] <= '9') ++n;
  if (n == 0 || n == 4 || (text[0] == '0' && n > 1)) return false;
  value = 0;
  for (std::size_t k = 0; k < n; ++k) value = value * 10 + (text[k] - '0');
  if (fromOne && value == 0) return false;
  text.remove_prefix(n);
  return true;
}

bool TakeWord(std::string_view& text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  text.remove_prefix(word.size());
  return true;
}

// Reads the key of a "<<SET key=value>>" line; false for a key the writer never writes.
bool ParseKey(std::string_view key, Directive& d) {
  if (!TakeWord(key, "dbf")) return false;
  if (TakeWord(key, "name")) {
    d.What = Kind::Name;
    return TakeNumber(key, d.Level, true) && key.empty();
  }
  if (!TakeNumber(key, d.Level, true)) return false;
  struct Plain {
    std::string_view Word;
    Kind What;
  };
  // Longer words first: "scrtot" before "scr", "linkstr" before "link".
  static constexpr Plain kPlain[] = {{"scrtot", Kind::ScrTot},
                                     {"indtot", Kind::IndTot},
                                     {"linkstr", Kind::LinkStr},
                                     {"link", Kind::Link},
                                     {"lookup", Kind::Lookup}};
  for (const Plain& p : kPlain) {
    if (key == p.Word) {
      d.What = p.What;
      return true;
    }
  }
  if (TakeWord(key, "indsc")) {
    d.What = Kind::IndSc;
    return TakeNumber(key, d.I, true) && key.empty();
  }
  if (TakeWord(key, "scr")) {
    d.What = Kind::Scr;
    return TakeNumber(key, d.I, true) && key.empty();
  }
  if (!TakeWord(key, "ind") || !TakeNumber(key, d.I, true)) return false;
  if (key.empty()) {
    d.What = Kind::Ind;
    return true;
  }
  if (key == "ft") {
    d.What = Kind::IndFt;
    return true;
  }
  d.What = Kind::IndField;
  return TakeWord(key, "f") && TakeNumber(key, d.F, true) && key.empty();
}

enum class LineKind { Separator, Directive, Other };

LineKind Classify(std::string_view line, Directive& d) {
  if (line == "<<**>>") return LineKind::Separator;
  constexpr std::string_view kOpen = "<<SET ";
  if (line.size() < kOpen.size() + 2 || line.substr(0, kOpen.size()) != kOpen ||
      line.substr(line.size() - 2) != ">>") {
    return LineKind::Other;
  }
  const std::string_view body = line.substr(kOpen.size(), line.size() - kOpen.size() - 2);
  const std::size_t equals = body.find('=');
  if (equals == std::string_view::npos || !ParseKey(body.substr(0, equals), d)) {
    return LineKind::Other;
  }
  d.Value = body.substr(equals + 1);
  return LineKind::Directive;
}

struct Fault {
  int Line;
  std::string Why;
};

class Parser {
 public:
  explicit Parser(std::string_view bytes) {
    while (!bytes.empty()) {
      std::size_t end = bytes.find('\n');
      std::string_view line = bytes.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      if (end == std::string_view::npos) break;
      bytes.remove_prefix(end + 1);
    }
  }

  void Run(PreviousDefinition& out) {
    if (lines_.empty()) throw Fault{1, "the file is empty: it holds no definition"};
    // A failed run leaves its message and "<<STOP>>": say that, not that its first line
    // is no directive.
    for (std::size_t k = 0; k < lines_.size(); ++k) {
      if (lines_[k] == "<<STOP>>") {
        throw Fault{static_cast<int>(k + 1),
                    "<<STOP>>: the file holds the error text of a failed run, not a definition"};
      }
    }
    int level = 0;
    while (pos_ < lines_.size()) {
      ++level;
      if (level > kMaxDatabases) {
        throw Fault{LineNo(), "a definition has at most " + std::to_string(kMaxDatabases) +
                                  " levels; here level " + std::to_string(level) + " begins"};
      }
      ParseLevel(level, out.Levels[level]);
    }
    out.LevelCount = static_cast<std::int16_t>(level);
  }

 private:
  int LineNo() const { return static_cast<int>(pos_ + 1); }

  // What the next line is, without taking it.
  LineKind Peek(Directive& d) const {
    if (pos_ >= lines_.size()) return LineKind::Other;
    return Classify(lines_[pos_], d);
  }
  bool NextIs(Kind what, int level, int i = 0) const {
    Directive d;
    if (pos_ >= lines_.size() || Peek(d) != LineKind::Directive) return false;
    return d.What == what && d.Level == level && (i == 0 || d.I == i);
  }

  // The fault of a line that is not the one expected.
  [[noreturn]] void Unexpected(int level, const std::string& expected) const {
    if (pos_ >= lines_.size()) {
      throw Fault{LineNo(), "the file ends inside level " + std::to_string(level) + ", where " +
                                expected + " was expected"};
    }
    Directive d;
    switch (Peek(d)) {
      case LineKind::Separator:
        throw Fault{LineNo(), "<<**>> where " + expected + " was expected"};
      case LineKind::Other:
        throw Fault{LineNo(), "not a directive of the include file"};
      case LineKind::Directive:
        if (d.Level != level) {
          throw Fault{LineNo(), "a directive of level " + std::to_string(d.Level) +
                                    " where level " + std::to_string(level) +
                                    " was expected: the levels are out of order"};
        }
        throw Fault{LineNo(),
                    KeyText(d.What, d.Level, d.I, d.F) + " where " + expected + " was expected"};
    }
    throw Fault{LineNo(), "not a directive of the include file"};
  }

  // Takes the next line, which must be the directive given (i and f as numbered).
  std::string_view Expect(Kind what, int level, int i, int f, const std::string& expected) {
    Directive d;
    if (pos_ < lines_.size() && Peek(d) == LineKind::Directive && d.What == what &&
        d.Level == level && d.I == i && d.F == f) {
      ++pos_;
      return d.Value;
    }
    Unexpected(level, expected);
  }
  std::string_view Expect(Kind what, int level, int i = 0, int f = 0) {
    return Expect(what, level, i, f, KeyText(what, level, i, f));
  }

  // A value kept in a field of N characters; the writer never writes a longer one.
  template <std::size_t N>
  common::ShortString<N> Fit(std::string_view value, std::string_view what) const {
    if (value.size() > N) {
      throw Fault{static_cast<int>(pos_),
                  std::string(what) + " is longer than " + std::to_string(N) + " characters"};
    }
    return common::ShortString<N>(value);
  }

  // A count line (just taken) that must give the number of lines it counts.
  void Count(std::string_view value, int counted, const std::string& key,
             std::string_view what) const {
    std::string_view text = value;
    int n = 0;
    if (!TakeNumber(text, n, false) || !text.empty()) {
      throw Fault{static_cast<int>(pos_), key + "=" + std::string(value) + " is not a count"};
    }
    if (n != counted) {
      throw Fault{static_cast<int>(pos_), key + "=" + std::string(value) + " does not match the " +
                                              std::to_string(counted) + " " + std::string(what) +
                                              " above it"};
    }
  }

  void ParseLevel(int l, PreviousLevel& level) {
    Directive d;
    const LineKind start = Peek(d);
    if (start == LineKind::Directive) {
      throw Fault{LineNo(), KeyText(d.What, d.Level, d.I, d.F) +
                                " where <<**>>, the start of level " + std::to_string(l) +
                                (l > 1 ? ", or the end of the file" : "") + ", was expected"};
    }
    if (start != LineKind::Separator) throw Fault{LineNo(), "not a directive of the include file"};
    ++pos_;

    int s = 0;
    while (NextIs(Kind::Scr, l)) {
      if (s == kMaxLevelScreens) {
        throw Fault{LineNo(), "a level has at most " + std::to_string(kMaxLevelScreens) +
                                  " data entry screens"};
      }
      const std::string_view v = Expect(
          Kind::Scr, l, s + 1, 0, KeyText(Kind::Scr, l, s + 1) + " or " + KeyText(Kind::ScrTot, l));
      level.Screens[++s] = Fit<8>(v, "the screen name");
    }
    Count(Expect(Kind::ScrTot, l, 0, 0,
                 (s < kMaxLevelScreens ? KeyText(Kind::Scr, l, s + 1) + " or " : std::string()) +
                     KeyText(Kind::ScrTot, l)),
          s, KeyText(Kind::ScrTot, l), "screen lines");
    level.ScreenTotal = static_cast<std::uint8_t>(s);
    level.Database = Fit<8>(Expect(Kind::Name, l), "the database name");

    int x = 0;
    while (NextIs(Kind::Ind, l)) {
      if (x == kMaxIndexes) {
        throw Fault{LineNo(), "a database has at most " + std::to_string(kMaxIndexes) + " indexes"};
      }
      const std::string_view key = Expect(
          Kind::Ind, l, x + 1, 0, KeyText(Kind::Ind, l, x + 1) + " or " + KeyText(Kind::IndTot, l));
      PreviousIndex& index = level.Indexes[++x];
      index.Key = Fit<255>(key, "the index expression");
      int f = 0;
      while (NextIs(Kind::IndField, l, x)) {
        if (f == kMaxIndexFields) {
          throw Fault{LineNo(),
                      "an index has at most " + std::to_string(kMaxIndexFields) + " fields"};
        }
        const std::string_view v =
            Expect(Kind::IndField, l, x, f + 1,
                   KeyText(Kind::IndField, l, x, f + 1) + " or " + KeyText(Kind::IndFt, l, x));
        index.FieldNames[++f] = Fit<15>(v, "the field name");
      }
      Count(Expect(Kind::IndFt, l, x, 0,
                   (f < kMaxIndexFields ? KeyText(Kind::IndField, l, x, f + 1) + " or "
                                        : std::string()) +
                       KeyText(Kind::IndFt, l, x)),
            f, KeyText(Kind::IndFt, l, x), "field lines");
      index.FieldCount = static_cast<std::int16_t>(f);
      index.Description = Fit<80>(Expect(Kind::IndSc, l, x), "the index description");
    }
    Count(Expect(Kind::IndTot, l, 0, 0,
                 (x < kMaxIndexes ? KeyText(Kind::Ind, l, x + 1) + " or " : std::string()) +
                     KeyText(Kind::IndTot, l)),
          x, KeyText(Kind::IndTot, l), "indexes");
    level.IndexCount = static_cast<std::int16_t>(x);

    if (l >= 2) {
      level.LinkField = Fit<15>(Expect(Kind::Link, l), "the link field");
      level.LinkExpression = Fit<255>(Expect(Kind::LinkStr, l), "the link expression");
    }
    level.SearchScreen = Fit<8>(Expect(Kind::Lookup, l), "the search criteria screen");
  }

  std::vector<std::string_view> lines_;
  std::size_t pos_ = 0;
};

// The cause of a failed read in the system's words; the DOS number when there is none.
std::string Reason(int status, int err) {
  if (err != 0) return std::strerror(err);
  return "DOS error " + std::to_string(status);
}

}  // namespace

ReadFault ParseIncludeFile(std::string_view bytes, PreviousDefinition& out) {
  out = PreviousDefinition{};
  try {
    Parser(bytes).Run(out);
  } catch (const Fault& fault) {
    out = PreviousDefinition{};
    return ReadFault{fault.Line, fault.Why};
  }
  return {};
}

std::string ReadIncludeFile(const std::string& hostPath, std::string_view displayName,
                            PreviousDefinition& out) {
  out = PreviousDefinition{};
  const std::string name(displayName);
  // A definition of ten full levels has 590 lines of under 300 characters; a file many times
  // that size is no include file. Only a regular file is read: a pipe or a device could hold
  // the run for good, or never end.
  constexpr std::size_t kLargest = 1 << 20;
  std::string bytes;
  const platform::WholeRead read = platform::ReadRegularFile(hostPath, kLargest, bytes);
  if (read.NotRegular) return name + ": cannot be read (not a regular file)";
  if (read.Status != 0)
    return name + ": cannot be read (" + Reason(read.Status, read.SysError) + ")";
  const ReadFault fault = ParseIncludeFile(bytes, out);
  if (read.TooLarge) {
    // The first line that is no directive says more than the size does.
    out = PreviousDefinition{};
    if (fault.Ok() || fault.Line == 0)
      return name + ": larger than " + std::to_string(kLargest >> 20) + " MiB: no include file";
  }
  if (fault.Ok()) return {};
  return name + " line " + std::to_string(fault.Line) + ": " + fault.Why;
}

PreviousState& Previous() {
  return previous;
}

}  // namespace dbdef
