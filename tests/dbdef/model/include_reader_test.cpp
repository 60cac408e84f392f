/*
 * Checks the include file format in both directions: text is parsed into an IncludeDefinition and
 * written back, and text that departs from the format must give a ReadFault with a line number and
 * a reason. Many cases change one line of kWorkedExample, so their line numbers can be counted off
 * in that list. ParseIncludeFile works on bytes in memory; ReadIncludeFile reads a file and puts
 * its display name before the reason. The last tests cover TakeOptions, which fills the global
 * Options and returns the argv index of the first argument, or -1 on wrong use.
 */
#include "dbdef/model/include_reader.h"

#include <gtest/gtest.h>

#include <array>

#include "dbdef/model/options.h"
#include "model_fixture.h"
#include "tests/dbdef/worked_example.h"

namespace dbdef::test {
namespace {

TEST(IncludeReaderTest, TheWorkedExampleGivesEveryAnswerByName) {
  IncludeDefinition p;
  const ReadFault fault = ParseIncludeFile(CrLf(kWorkedExample), p);
  ASSERT_TRUE(fault.Ok()) << fault.Line << ": " << fault.Why;
  // The counts are asserted, not just expected, because the entries read after them have meaning
  // only up to these counts.
  ASSERT_EQ(p.LevelCount, 2);

  const IncludeLevel& one = p.Levels[1];
  EXPECT_EQ(one.Database.View(), "CUSTOMER");
  ASSERT_EQ(one.ScreenTotal, 1);
  EXPECT_EQ(one.Screens[1].View(), "CUSTSCR");
  EXPECT_EQ(one.SearchScreen.View(), "");
  EXPECT_EQ(one.LinkField.View(), "") << "level 1 has no link";
  ASSERT_EQ(one.IndexCount, 2);
  EXPECT_EQ(one.Indexes[1].Key.View(), "CUSTNO");
  EXPECT_EQ(one.Indexes[1].Description.View(), "Customers by number");
  ASSERT_EQ(one.Indexes[2].FieldCount, 2);
  EXPECT_EQ(one.Indexes[2].FieldNames[1].View(), "NAME");
  EXPECT_EQ(one.Indexes[2].FieldNames[2].View(), "CITY");
  EXPECT_EQ(one.Indexes[2].Key.View(), "NAME+CITY");

  const IncludeLevel& two = p.Levels[2];
  EXPECT_EQ(two.Database.View(), "ORDERS");
  EXPECT_EQ(two.Screens[1].View(), "ORDSCR");
  EXPECT_EQ(two.SearchScreen.View(), "ORDSRCH");
  EXPECT_EQ(two.LinkField.View(), "CUSTNO");
  EXPECT_EQ(two.LinkExpression.View(), "CUSTNO");
  ASSERT_EQ(two.IndexCount, 1);
  EXPECT_EQ(two.Indexes[1].Key.View(), "CUSTNO+STR(ORDNO,6,0)");
  EXPECT_EQ(two.Indexes[1].FieldNames[1].View(), "ORDNO");
}

TEST(IncludeReaderTest, ValuesStandAsWrittenBetweenTheFirstEqualsAndTheLastBrackets) {
  std::vector<std::string> lines = kWorkedExample;
  lines[7] = "<<SET dbf1indsc1=a=b>>c <<d>> e>>";  // the description of index A of level 1
  lines[5] = "<<SET dbf1ind1f1=CUSTNO>>";
  IncludeDefinition p;
  // LF line ends are taken as well as CR LF.
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\n";
  ASSERT_TRUE(ParseIncludeFile(bytes, p).Ok());
  EXPECT_EQ(p.Levels[1].Indexes[1].Description.View(), "a=b>>c <<d>> e");
}

TEST(IncludeReaderTest, TheParsedFormWritesTheSameLinesBackAndKnowsWhereEachValueStood) {
  IncludeDefinition p;
  ASSERT_TRUE(ParseIncludeFile(CrLf(kWorkedExample), p).Ok());
  // Equality with the complete list shows that parsing loses nothing the format carries, including
  // order, counts and empty values.
  EXPECT_EQ(IncludeLines(p), kWorkedExample);
  EXPECT_EQ(p.Levels[1].DatabaseLine, 4);
  EXPECT_EQ(p.Levels[1].Indexes[2].FieldLines[2], 11);
  EXPECT_EQ(p.Levels[1].Indexes[2].DescriptionLine, 13);
  EXPECT_EQ(p.Levels[2].FirstLine, 16);
  EXPECT_EQ(p.Levels[2].ScreenLines[1], 17);
  EXPECT_EQ(p.Levels[2].Indexes[1].KeyLine, 20);
  EXPECT_EQ(p.Levels[2].LinkLine, 25);
  EXPECT_EQ(p.Levels[2].SearchScreenLine, 27);
}

TEST(IncludeReaderTest, ALastLineCutAfterItsCrIsACutFile) {
  IncludeDefinition p;
  std::string bytes = CrLf(kWorkedExample);
  // What remains is a lone CR at the end, taken as a sign that the file was cut off. Once the CR
  // is removed as well, the last line is complete and passes.
  bytes.pop_back();  // the LF of the last line
  const ReadFault cut = ParseIncludeFile(bytes, p);
  EXPECT_EQ(cut.Line, 27);
  EXPECT_NE(cut.Why.find("ends in a CR without its LF"), std::string::npos) << cut.Why;
  bytes.pop_back();  // a last line without any line end is whole
  EXPECT_TRUE(ParseIncludeFile(bytes, p).Ok());
  EXPECT_EQ(p.LevelCount, 2);
}

TEST(IncludeGrammarTest, EveryKeyReadsBackAsTheDirectiveThatSpelledIt) {
  // Unambiguous spellings: no key of one directive is read as another's.
  for (const Spelling& s : kDirectives) {
    // The samples reach the limits of the tables: level 10, index 3 and field 10 in the second,
    // screen 13 in the third. Numbers of two digits would show up a key that is split at the wrong
    // place.
    for (const auto& [l, i, f] :
         {std::array{1, 1, 1}, std::array{10, 3, 10}, std::array{2, 13, 7}}) {
      const std::string key = KeyText(s.What, l, i, f);
      SCOPED_TRACE(key);
      Kind what = Kind::Separator;
      // The level starts at 0, a value none of the samples uses, so a parser that returns true
      // without setting it is noticed.
      int level = 0, ii = 0, ff = 0;
      ASSERT_TRUE(ParseKeyText(key, what, level, ii, ff));
      EXPECT_EQ(what, s.What);
      EXPECT_EQ(level, l);
      // Not every key contains all three numbers, so index and field are not compared with the
      // samples directly. Spelling the key again from the parsed parts checks those that it does
      // contain.
      EXPECT_EQ(KeyText(what, level, ii, ff), key);
    }
  }
  EXPECT_EQ(KeyText(Kind::IndexField, 1, 2, 1), "dbf1ind2f1");
  // The field number 0 is passed only to fill the place; this key has no field part.
  EXPECT_EQ(DirectiveLine(Kind::IndexDescription, 2, 1, 0, "x"), "<<SET dbf2indsc1=x>>");
}

// The message is searched for the given part, so its remaining wording is free, while the line
// number must match exactly.
struct BrokenCase {
  std::string what;
  std::vector<std::string> lines;  // the whole file
  int line;
  std::string why;  // a part of the message
};

// The worked example with line n (from 1) replaced, or removed when text is null.
std::vector<std::string> WithLine(int n, const char* text) {
  // Works on a copy, so the shared example stays whole for the next case. The number must be that
  // of an existing line, since it is used as a position without a check.
  std::vector<std::string> lines = kWorkedExample;
  if (text == nullptr) {
    lines.erase(lines.begin() + (n - 1));
  } else {
    lines[static_cast<std::size_t>(n - 1)] = text;
  }
  return lines;
}

std::vector<std::string> Plus(std::vector<std::string> lines, std::vector<std::string> more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

TEST(IncludeReaderTest, EachWayAFileDepartsFromTheFormatIsToldWithItsLine) {
  const std::string stop = "<<STOP>>";
  const std::vector<BrokenCase> cases = {
      {"empty", {}, 1, "empty"},
      {"a failed run's file",
       {" Database definition aborted by user.", stop},
       2,
       "error text of a failed run"},
      {"directives, then a failure", Plus(kWorkedExample, {stop}), 28, "<<STOP>>"},
      {"a line that is no directive", WithLine(9, "hello"), 9, "not a directive"},
      {"a blank line", WithLine(16, ""), 16, "not a directive"},
      {"an unknown key", WithLine(15, "<<SET dbf1lookat=>>"), 15, "not a directive"},
      {"a padded number", WithLine(2, "<<SET dbf01scr1=CUSTSCR>>"), 2, "not a directive"},
      {"no closing brackets", WithLine(4, "<<SET dbfname1=CUSTOMER"), 4, "not a directive"},
      {"a trailing line", Plus(kWorkedExample, {"x"}), 28, "not a directive"},
      {"no separator first", WithLine(1, nullptr), 1, "where <<**>>, the start of level 1"},
      {"levels out of order", WithLine(17, "<<SET dbf3scr1=ORDSCR>>"), 17, "out of order"},
      {"a level's name of another level", WithLine(19, "<<SET dbfname1=ORDERS>>"), 19,
       "out of order"},
      {"screens out of order", WithLine(2, "<<SET dbf1scr2=CUSTSCR>>"), 2,
       "dbf1scr2 where dbf1scr1 or dbf1scrtot was expected"},
      {"a screen count too high", WithLine(3, "<<SET dbf1scrtot=2>>"), 3,
       "dbf1scrtot=2 does not match the 1 screen lines"},
      {"a screen count that is no number", WithLine(3, "<<SET dbf1scrtot=one>>"), 3,
       "is not a count"},
      {"a count with a leading zero", WithLine(7, "<<SET dbf1ind1ft=01>>"), 7, "is not a count"},
      {"a field count too low", WithLine(12, "<<SET dbf1ind2ft=1>>"), 12,
       "dbf1ind2ft=1 does not match the 2 field lines"},
      {"an index count too high", WithLine(24, "<<SET dbf2indtot=2>>"), 24,
       "dbf2indtot=2 does not match the 1 indexes"},
      {"an index line missing", WithLine(9, nullptr), 9,
       "dbf1ind2f1 where dbf1ind2 or dbf1indtot was expected"},
      {"a description missing", WithLine(8, nullptr), 8, "dbf1ind2 where dbf1indsc1 was expected"},
      {"no link on level 2", WithLine(25, nullptr), 25, "dbf2linkstr where dbf2link was expected"},
      {"the file ends inside a level",
       std::vector<std::string>(kWorkedExample.begin(), kWorkedExample.end() - 1), 27,
       "ends inside level 2"},
      {"a level ends early", WithLine(15, "<<**>>"), 15, "<<**>> where dbf1lookup was expected"},
      {"a screen name too long", WithLine(2, "<<SET dbf1scr1=CUSTSCREEN>>"), 2,
       "longer than 8 characters"},
      {"a field name too long", WithLine(6, "<<SET dbf1ind1f1=ABCDEFGHIJKLMNOP>>"), 6,
       "longer than 15 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IncludeDefinition p;
    // A value other than 0 is put in first, so that the 0 checked below must come from the parser
    // clearing the result.
    p.LevelCount = 5;
    const ReadFault fault = ParseIncludeFile(CrLf(c.lines), p);
    EXPECT_FALSE(fault.Ok());
    EXPECT_EQ(fault.Line, c.line);
    EXPECT_NE(fault.Why.find(c.why), std::string::npos) << fault.Why;
    EXPECT_EQ(p.LevelCount, 0) << "nothing of a broken file is kept";
  }
}

// Limits of the tables: one line past each is refused at that line.
TEST(IncludeReaderTest, MoreThanTheTablesHoldIsRefusedAtTheLineThatGoesPast) {
  // Builds one complete level in the order the format requires, with counts that agree with its
  // lines, so that exceeding a limit is the only fault. Link lines are added from level 2 on,
  // because level 1 has no link.
  auto level = [](int l, int screens, int indexes, int fields) {
    const std::string n = std::to_string(l);
    std::vector<std::string> lines = {"<<**>>"};
    for (int s = 1; s <= screens; ++s) {
      lines.push_back("<<SET dbf" + n + "scr" + std::to_string(s) + "=S>>");
    }
    lines.push_back("<<SET dbf" + n + "scrtot=" + std::to_string(screens) + ">>");
    lines.push_back("<<SET dbfname" + n + "=D" + n + ">>");
    for (int i = 1; i <= indexes; ++i) {
      const std::string ind = "dbf" + n + "ind" + std::to_string(i);
      lines.push_back("<<SET " + ind + "=K>>");
      for (int f = 1; f <= fields; ++f) {
        lines.push_back("<<SET " + ind + "f" + std::to_string(f) + "=F>>");
      }
      lines.push_back("<<SET " + ind + "ft=" + std::to_string(fields) + ">>");
      lines.push_back("<<SET dbf" + n + "indsc" + std::to_string(i) + "=T>>");
    }
    lines.push_back("<<SET dbf" + n + "indtot=" + std::to_string(indexes) + ">>");
    if (l >= 2) {
      lines.push_back("<<SET dbf" + n + "link=F>>");
      lines.push_back("<<SET dbf" + n + "linkstr=F>>");
    }
    lines.push_back("<<SET dbf" + n + "lookup=>>");
    return lines;
  };
  struct LimitCase {
    std::vector<std::string> lines;
    int line;
    std::string why;
  };
  std::vector<std::string> eleven;
  for (int l = 1; l <= 10; ++l) eleven = Plus(eleven, level(l, 1, 1, 1));
  const int eleventh = static_cast<int>(eleven.size()) + 1;  // where level 11 begins
  eleven = Plus(eleven, level(11, 1, 1, 1));
  const std::vector<LimitCase> cases = {
      {level(1, 14, 1, 1), 15, "at most 13 data entry screens"},
      {level(1, 1, 4, 1), 2 + 1 + 1 + 3 * 4 + 1, "at most 3 indexes"},
      {level(1, 1, 1, 11), 4 + 1 + 10 + 1, "at most 10 fields"},
      {eleven, eleventh, "at most 10 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    IncludeDefinition p;
    const ReadFault fault = ParseIncludeFile(CrLf(c.lines), p);
    EXPECT_EQ(fault.Line, c.line) << fault.Why;
    EXPECT_NE(fault.Why.find(c.why), std::string::npos) << fault.Why;
  }
  // At the limits themselves the file is whole.
  std::vector<std::string> ten;
  // This is the longest file these limits allow in lines: 57 for level 1 and 59 for each of the
  // other nine, 588 together. A bound on how much is read must leave room for it.
  for (int l = 1; l <= 10; ++l) ten = Plus(ten, level(l, 13, 3, 10));
  IncludeDefinition p;
  const ReadFault fault = ParseIncludeFile(CrLf(ten), p);
  EXPECT_TRUE(fault.Ok()) << fault.Line << ": " << fault.Why;
  EXPECT_EQ(p.LevelCount, 10);
  EXPECT_EQ(p.Levels[10].ScreenTotal, 13);
  EXPECT_EQ(p.Levels[10].Indexes[3].FieldCount, 10);
}

class ReadIncludeFileTest : public ModelTest {};

TEST_F(ReadIncludeFileTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  IncludeDefinition p;
  // The first argument is the path to open, the second the name shown in messages. An empty result
  // means success.
  EXPECT_EQ(ReadIncludeFile((dir_ / "none.inc").string(), "none.inc", p),
            "none.inc: cannot be read (No such file or directory)");
  // A search with rfind from position 0 can match only at the start, so this tests a prefix. The
  // reason after it is left open for a folder.
  EXPECT_EQ(ReadIncludeFile(dir_.string(), "the folder", p).rfind("the folder: cannot be read", 0),
            0u);

  WriteFile(dir_ / "old.inc", CrLf(WithLine(3, "<<SET dbf1scrtot=7>>")));
  EXPECT_EQ(ReadIncludeFile((dir_ / "old.inc").string(), "old.inc", p),
            "old.inc line 3: dbf1scrtot=7 does not match the 1 screen lines above it");

  WriteFile(dir_ / "good.inc", CrLf(kWorkedExample));
  EXPECT_EQ(ReadIncludeFile((dir_ / "good.inc").string(), "good.inc", p), "");
  EXPECT_EQ(p.LevelCount, 2);
}

TEST_F(ReadIncludeFileTest, AHugeFileIsReadOnlyAsFarAsAnIncludeFileCanGo) {
  std::string bytes = CrLf(kWorkedExample);
  const std::string junk(10000, 'x');
  for (int k = 0; k < 2000; ++k) bytes += junk + "\r\n";
  WriteFile(dir_ / "big.inc", bytes);
  IncludeDefinition p;
  EXPECT_EQ(ReadIncludeFile((dir_ / "big.inc").string(), "big.inc", p),
            "big.inc line 28: not a directive of the include file");
}

// An empty previous name stands for a run without --from, so HasPrevious is expected to be false
// there.
struct OptionsCase {
  std::vector<std::string> args;  // after the program name
  int first;                      // -1: wrong use
  bool batch;
  std::string previous;
  std::string why;  // a part of the message on wrong use
};

TEST(OptionsTest, OptionsComeBeforeTheArgumentsAndAWrongUseIsNamed) {
  // The first argument is given as an argv index, where 0 is the program. "--from old.inc" takes
  // places 1 and 2 and leaves 3, while "--from=old.inc" takes one and leaves 2. A "--" takes a
  // place too, but ends the options, so "--a.inc" after it is an argument. A single dash, alone or
  // before a letter, also begins the arguments.
  const std::vector<OptionsCase> cases = {
      {{"a.inc", "p.par"}, 1, false, "", ""},
      {{"a.inc"}, 1, false, "", ""},
      {{}, 1, false, "", ""},
      {{"-", "p.par"}, 1, false, "", ""},
      {{"-x", "p.par"}, 1, false, "", ""},
      {{"a.inc", "--batch"}, 1, false, "", ""},  // after the first argument: an argument
      {{"--from", "old.inc", "a.inc", "p.par"}, 3, false, "old.inc", ""},
      {{"--from=old.inc", "a.inc", "p.par"}, 2, false, "old.inc", ""},
      {{"--batch", "--from", "old.inc", "a.inc", "p.par"}, 4, true, "old.inc", ""},
      {{"--from", "old.inc", "--batch", "a.inc", "p.par"}, 4, true, "old.inc", ""},
      {{"--from", "old.inc", "--", "--a.inc", "p.par"}, 4, false, "old.inc", ""},
      {{"--batch", "a.inc", "p.par"}, -1, true, "", "--batch needs --from"},
      {{"--verbose", "a.inc", "p.par"}, -1, false, "", "unknown option --verbose"},
      {{"--verbose", "--batch", "--from", "o", "a", "p"}, -1, true, "", "unknown option"},
      {{"--from"}, -1, false, "", "--from needs the name"},
      {{"--from="}, -1, false, "", "--from needs the name"},
      {{"--from", "x", "--from", "y", "a", "p"}, -1, false, "", "--from is given twice"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // Options is shared by the whole program. Without this reset, a --batch or --from of one case
    // would still be set in the next.
    Options() = RunOptions{};
    // The strings are copied because argv needs pointers to writable characters. The pointers lead
    // into this vector, so it must not grow or go away before TakeOptions returns.
    std::vector<std::string> args = c.args;
    std::string program = "dbdef";
    std::vector<char*> argv = {program.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string why;
    // The count covers the program name and the arguments, but not the null pointer that ends the
    // array.
    EXPECT_EQ(TakeOptions(static_cast<int>(args.size()) + 1, argv.data(), why), c.first);
    // On wrong use Batch can still be true, even when --batch stands behind an unknown option,
    // whereas the name given with --from is not kept.
    EXPECT_EQ(Options().Batch, c.batch);
    EXPECT_EQ(Options().HasPrevious, !c.previous.empty());
    EXPECT_EQ(Options().PreviousName, c.previous);
    if (c.why.empty()) {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
  // Leaves the defaults behind for whichever test runs next in this process.
  Options() = RunOptions{};
}

TEST(OptionsTest, NoMouseIsAnOptionOnlyBeforeTheArguments) {
  struct Case {
    std::vector<std::string> args;
    int first;
    bool noMouse;
  };
  // In the second case the option stands between others: --from, its name, --no-mouse and --batch
  // take places 1 to 4, which leaves 5. In the last one "--" takes place 1, so --no-mouse at 2 is
  // already the first argument and sets nothing.
  const Case cases[] = {
      {{"--no-mouse", "a.inc", "p.par"}, 2, true},
      {{"--from", "o", "--no-mouse", "--batch", "a", "p"}, 5, true},
      {{"a.inc", "--no-mouse"}, 1, false},
      {{"--", "--no-mouse", "p.par"}, 2, false},
  };
  for (const Case& c : cases) {
    Options() = RunOptions{};
    std::vector<std::string> args = c.args;
    std::string program = "dbdef";
    std::vector<char*> argv = {program.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string why;
    EXPECT_EQ(TakeOptions(static_cast<int>(args.size()) + 1, argv.data(), why), c.first);
    EXPECT_EQ(Options().NoMouse, c.noMouse) << c.args[0];
    EXPECT_EQ(why, "");
  }
  Options() = RunOptions{};
}

}  // namespace
}  // namespace dbdef::test
