// The include file's grammar, in one place for the writer and the reader: how each
// directive is spelled (the table kDirectives), in which order a level's directives stand
// (WalkLevel), and the form of a definition as the file gives it, names and texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/short_string.h"
#include "common/table.h"
#include "dbdef/model/definition_model.h"

namespace dbdef {

// One index as the file gives it. The line numbers say where a read file gave each value
// (from 1); a form built from the model leaves them 0.
struct IncludeIndex {
  common::ShortString<255> Key;  // the "ind" value: the link prefix and the expression
  common::Table<common::ShortString<15>, kMaxIndexFields> FieldNames;
  std::int16_t FieldCount = 0;
  common::ShortString<80> Description;
  int KeyLine = 0;
  common::Table<int, kMaxIndexFields> FieldLines;
  int DescriptionLine = 0;
};

// One level as the file gives it.
struct IncludeLevel {
  common::Table<common::ShortString<8>, kMaxLevelScreens> Screens;
  std::uint8_t ScreenTotal = 0;
  common::ShortString<8> Database;
  std::int16_t IndexCount = 0;
  common::Table<IncludeIndex, kMaxIndexes> Indexes;
  common::ShortString<15> LinkField;  // levels 2 on: the field of the level above
  common::ShortString<255> LinkExpression;
  common::ShortString<8> SearchScreen;
  int FirstLine = 0;  // the level's "<<**>>"
  common::Table<int, kMaxLevelScreens> ScreenLines;
  int ScreenTotalLine = 0;
  int DatabaseLine = 0;
  int IndexTotalLine = 0;
  int LinkLine = 0;
  int LinkExpressionLine = 0;
  int SearchScreenLine = 0;
};

struct IncludeDefinition {
  std::int16_t LevelCount = 0;
  common::Table<IncludeLevel, kMaxDatabases> Levels;
};

// The directives of a level. Each is "<<SET " + key + "=" + value + ">>" except the
// separator "<<**>>".
enum class Kind {
  Separator,
  Screen,            // dbfLscrS
  ScreenTotal,       // dbfLscrtot
  Name,              // dbfnameL
  IndexKey,          // dbfLindI
  IndexField,        // dbfLindIfF
  IndexFieldTotal,   // dbfLindIft
  IndexDescription,  // dbfLindscI
  IndexTotal,        // dbfLindtot
  Link,              // dbfLlink
  LinkExpression,    // dbfLlinkstr
  Lookup,            // dbfLlookup
};

inline constexpr std::string_view kSeparator = "<<**>>";

// A key is spelled as literal words and numbers in turn: 'L' the level, 'I' the screen or
// index number, 'F' the field number.
struct Spelling {
  Kind What;
  std::array<std::string_view, 6> Parts;  // a one-letter part "L", "I" or "F" is a number
  std::string_view Value;                 // what the value is, for messages
};

inline constexpr std::array<Spelling, 11> kDirectives = {{
    {Kind::Screen, {"dbf", "L", "scr", "I"}, "the screen name"},
    {Kind::ScreenTotal, {"dbf", "L", "scrtot"}, "screen lines"},
    {Kind::Name, {"dbfname", "L"}, "the database name"},
    {Kind::IndexKey, {"dbf", "L", "ind", "I"}, "the index expression"},
    {Kind::IndexField, {"dbf", "L", "ind", "I", "f", "F"}, "the field name"},
    {Kind::IndexFieldTotal, {"dbf", "L", "ind", "I", "ft"}, "field lines"},
    {Kind::IndexDescription, {"dbf", "L", "indsc", "I"}, "the index description"},
    {Kind::IndexTotal, {"dbf", "L", "indtot"}, "indexes"},
    {Kind::Link, {"dbf", "L", "link"}, "the link field"},
    {Kind::LinkExpression, {"dbf", "L", "linkstr"}, "the link expression"},
    {Kind::Lookup, {"dbf", "L", "lookup"}, "the search criteria screen"},
}};

const Spelling& SpellingOf(Kind what);

// The key of a directive, for instance KeyText(Kind::IndexField, 1, 2, 1) is "dbf1ind2f1".
std::string KeyText(Kind what, int level, int i = 0, int f = 0);

// A whole directive line (without its line end).
std::string DirectiveLine(Kind what, int level, int i, int f, std::string_view value);

// Reads a key as the table spells it; numbers are decimal digits without sign or leading
// zero, from 1. False for a key the writer never writes.
bool ParseKeyText(std::string_view key, Kind& what, int& level, int& i, int& f);

// A count as the writer writes it: decimal digits without sign or leading zero.
bool ParseCount(std::string_view text, int& value);

// The order of a level's directives, walked with a visitor: the writer's visitor writes
// each line, the reader's takes it. The visitor has
//   void Separator(int l, int& line);
//   bool More(Kind what, int l, int i, int f, int count, int most): whether item i (or f)
//     of what follows; the writer says i <= count, the reader looks at the next line;
//   template <std::size_t N> void Text(Kind, int l, int i, int f, ShortString<N>&, int& line);
//   void Count(Kind, int l, int i, int counted, int& line).
template <class Visitor>
void WalkLevel(Visitor& v, int l, IncludeLevel& level) {
  v.Separator(l, level.FirstLine);
  int s = 0;
  while (v.More(Kind::Screen, l, s + 1, 0, level.ScreenTotal, kMaxLevelScreens)) {
    ++s;
    v.Text(Kind::Screen, l, s, 0, level.Screens[s], level.ScreenLines[s]);
  }
  v.Count(Kind::ScreenTotal, l, 0, s, level.ScreenTotalLine);
  level.ScreenTotal = static_cast<std::uint8_t>(s);
  v.Text(Kind::Name, l, 0, 0, level.Database, level.DatabaseLine);

  int x = 0;
  while (v.More(Kind::IndexKey, l, x + 1, 0, level.IndexCount, kMaxIndexes)) {
    IncludeIndex& index = level.Indexes[++x];
    v.Text(Kind::IndexKey, l, x, 0, index.Key, index.KeyLine);
    int f = 0;
    while (v.More(Kind::IndexField, l, x, f + 1, index.FieldCount, kMaxIndexFields)) {
      ++f;
      v.Text(Kind::IndexField, l, x, f, index.FieldNames[f], index.FieldLines[f]);
    }
    int countLine = 0;
    v.Count(Kind::IndexFieldTotal, l, x, f, countLine);
    index.FieldCount = static_cast<std::int16_t>(f);
    v.Text(Kind::IndexDescription, l, x, 0, index.Description, index.DescriptionLine);
  }
  v.Count(Kind::IndexTotal, l, 0, x, level.IndexTotalLine);
  level.IndexCount = static_cast<std::int16_t>(x);

  if (l >= 2) {
    v.Text(Kind::Link, l, 0, 0, level.LinkField, level.LinkLine);
    v.Text(Kind::LinkExpression, l, 0, 0, level.LinkExpression, level.LinkExpressionLine);
  }
  v.Text(Kind::Lookup, l, 0, 0, level.SearchScreen, level.SearchScreenLine);
}

// The visitor that writes: each line handed to emit(std::string_view), without line end.
template <class Emit>
class LevelWriter {
 public:
  explicit LevelWriter(Emit& emit) : emit_(emit) {}
  void Separator(int, int&) { emit_(kSeparator); }
  bool More(Kind, int, int i, int f, int count, int) const { return (f == 0 ? i : f) <= count; }
  template <std::size_t N>
  void Text(Kind what, int l, int i, int f, common::ShortString<N>& value, int&) {
    emit_(DirectiveLine(what, l, i, f, value.View()));
  }
  void Count(Kind what, int l, int i, int counted, int&) {
    emit_(DirectiveLine(what, l, i, 0, std::to_string(counted)));
  }

 private:
  Emit& emit_;
};

// Writes the directives of level l of a form, line by line, through emit.
template <class Emit>
void EmitLevel(int l, IncludeLevel level, Emit&& emit) {
  LevelWriter<std::remove_reference_t<Emit>> writer(emit);
  WalkLevel(writer, l, level);
}

// A name or text of the file for a person: printable ASCII as it is, the code page 437
// characters above it in the locale's characters (UTF-8; "\xNN" in another locale),
// control bytes as "\xNN", so that no byte of a file reaches a terminal as a command.
std::string Readable(std::string_view text, bool utf8 = false);

// The lines of a definition's form, as the writer writes them (without line ends).
std::vector<std::string> IncludeLines(const IncludeDefinition& definition);

}  // namespace dbdef
