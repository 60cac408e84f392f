// Runs that start from an earlier include file (--from), with and without a terminal
// (--batch), and the round trip of generated definitions through the writer and the reader.
#include "dbdef/reuse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "dbdef/model/include_writer.h"
#include "dbdef/steps/link_step.h"
#include "platform/diagnostic.h"
#include "tests/dbdef/driver/driver_fixture.h"
#include "tests/dbdef/worked_example.h"

namespace dbdef::test {
namespace {

class ReuseTest : public DriverFixture {
 protected:
  std::string Prev() const { return (dir_ / "prev.inc").string(); }
  void WritePrev(const std::vector<std::string>& lines) { WriteFile(Prev(), CrLf(lines)); }

  // The worked example with each `from` replaced by `to` on the lines that hold it.
  static std::vector<std::string> Changed(const std::string& from, const std::string& to) {
    std::vector<std::string> lines = kWorkedExample;
    for (std::string& l : lines) {
      const std::size_t at = l.find(from);
      if (at != std::string::npos) l.replace(at, from.size(), to);
    }
    return lines;
  }
  // Row 25 at the first key wait, without the blanks around it.
  std::string FirstNotice() const {
    if (keys_.Screens.empty()) return "";
    std::string row = Trimmed(RowOf(keys_.Screens.front(), 25));
    row.erase(0, row.find_first_not_of(' '));
    return row;
  }
  // The lines kept for standard error, each ended by a line feed; then forgotten.
  static std::string Told() {
    std::string all;
    for (const std::string& line : platform::DeferredDiagnostics()) all += line + "\n";
    platform::ClearDeferredDiagnostics();
    return all;
  }
  // Level l as the model holds it: database|screens|search screen|link into it|index
  // count|each index with fields, as letter=fields:description.
  static std::string Kept(int l) {
    const DefinitionModel& m = Model();
    const LevelEntry& level = m.Levels[l];
    std::string text = m.Databases[level.Database].Name.Str() + "|";
    for (int s = 1; s <= level.ScreenTotal; ++s) {
      text += (s > 1 ? "," : "") + m.ScreenNames[level.ScreenNumbers[s]].Str();
    }
    text += "|" + level.SearchScreen.Str() + "|";
    if (l >= 2) text += m.Databases[m.Levels[l - 1].Database].LinkField.Str();
    const IndexSet& set = m.IndexSets[level.Database];
    text += "|" + std::to_string(set.IndexCount) + "|";
    for (int i = 1; i <= kMaxIndexes; ++i) {
      const IndexDefinition& index = set.Indexes[i];
      if (index.FieldNames[1].Empty()) continue;
      if (i > 1) text += " ";
      text += std::string(1, static_cast<char>(64 + i)) + "=";
      for (int f = 1; f <= kMaxIndexFields && !index.FieldNames[f].Empty(); ++f) {
        text += (f > 1 ? "," : "") + index.FieldNames[f].Str();
      }
      text += ":" + index.Description.Str();
    }
    return text;
  }
  std::string FirstTitle() const {
    return keys_.Screens.empty() ? "" : Trimmed(RowOf(keys_.Screens.front(), 3));
  }
};

TEST_F(ReuseTest, WithEveryAnswerFoundF10AtOnceWritesTheSameFile) {
  WorkedExampleFiles();
  WritePrev(kWorkedExample);
  keys_.Push({keys::F10});
  EXPECT_EQ(RunProgram({"--from", Prev()}), 0);
  EXPECT_EQ(keys_.Pending(), 0u);
  EXPECT_EQ(keys_.Waits(), 1) << "no question before the definition screen's keys";
  EXPECT_EQ(Include(), CrLf(kWorkedExample));
  EXPECT_EQ(ReadFile(Prev()), CrLf(kWorkedExample)) << "the earlier file is only read";
  EXPECT_FALSE(ListFileExists());

  // The definition screen shows level 1 as the file defines it.
  const Memory& shown = keys_.Screens.front();
  EXPECT_EQ(RowOf(shown, 11, 18, 29), " 1: CUSTOMER");
  EXPECT_EQ(Trimmed(RowOf(shown, 12, 32, 79)), "CUSTSCR,");
  EXPECT_EQ(Trimmed(RowOf(shown, 17, 13, 79)), "Customers by number");
  EXPECT_EQ(Trimmed(RowOf(shown, 6)), std::string(25, ' ') + "Press key to make selection");
  EXPECT_EQ(FirstNotice(), "") << "nothing to tell";
}

TEST_F(ReuseTest, TheIncludeFileItselfCanBeTheEarlierOne) {
  WorkedExampleFiles();
  WriteFile(dir_ / "out.inc", CrLf(kWorkedExample));
  keys_.Push({keys::F10});
  EXPECT_EQ(RunProgram({"--from=" + (dir_ / "out.inc").string()}), 0);
  EXPECT_EQ(Include(), CrLf(kWorkedExample));
}

TEST_F(ReuseTest, AnEarlierFileDefinesLevelsThatCanBeEnteredAgain) {
  WorkedExampleFiles();
  WritePrev(kWorkedExample);
  // PgDn shows level 2; F9 enters it again: its database is the last, so screens come first
  // with the former screen preselected, the link on CUSTNO, the search screen ORDSRCH.
  keys_.Push({keys::PgDn, keys::F9});
  keys_.Push({keys::Enter, keys::Enter, keys::Enter, keys::Enter});
  keys_.Push({keys::Enter, keys::Enter, keys::Enter, keys::Enter});  // ORDNO, <Exit>, text, <Exit>
  keys_.Push({keys::F10});
  EXPECT_EQ(RunProgram({"--from", Prev()}), 0);
  EXPECT_EQ(keys_.Pending(), 0u);
  EXPECT_EQ(Include(), CrLf(kWorkedExample));
}

TEST_F(ReuseTest, F10InTheSearchMenuKeepsTheLevelsSearchScreen) {
  WorkedExampleFiles();
  WritePrev(kWorkedExample);
  // Level 2 entered again: its screens and link as they were, then F10 in the search menu
  // with the bar moved to <Exit>; F10 then writes at once, ORDSRCH still there.
  keys_.Push({keys::PgDn, keys::F9, keys::Enter, keys::Enter, keys::Enter});
  keys_.Push({keys::Home, keys::F10, keys::F10});
  EXPECT_EQ(RunProgram({"--from", Prev()}), 0);
  EXPECT_EQ(keys_.Pending(), 0u);
  EXPECT_EQ(Include(), CrLf(kWorkedExample));
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens.back(), 15, 33, 79)), "ORDSRCH") << "shown again";
}

// One kind of missing answer: the earlier file, what row 25 says first, which question
// runs at once (row 3), the lines standard error gets, and what the model keeps.
struct MissingCase {
  std::string what;
  std::vector<std::string> prev;
  std::string notice;
  std::string title;
  std::vector<std::string> told;  // lines of standard error, in order, after "dbdef: "
  std::string kept1, kept2;       // Kept(1), Kept(2) after F10 at once
};

TEST_F(ReuseTest, EachLevelKeepsWhatIsFoundAndTellsWhatIsNot) {
  const std::string level1Whole =
      "CUSTOMER|CUSTSCR|||2|A=CUSTNO:Customers by number"
      " B=NAME,CITY:Customers by name";
  const std::string level2Whole = "ORDERS|ORDSCR|ORDSRCH|CUSTNO|1|A=ORDNO:Orders by number";
  const std::string p = "prev.inc";
  auto level = [](int l, const char* name, bool whole) {
    return "prev.inc: level " + std::to_string(l) + " (" + name +
           "): " + (whole ? "kept whole" : "not kept whole");
  };
  const std::string dbSelect = " Select level 1 database for this application:";
  const std::string screens2 = " Select the data entry screens for database ORDERS:";
  std::vector<std::string> noLevel2(kWorkedExample.begin(), kWorkedExample.begin() + 15);
  const std::vector<MissingCase> cases = {
      {"level 1: a database that no longer exists",
       Changed("=CUSTOMER", "=CLIENT"),
       "level 1: database \"CLIENT\" no longer exists",
       dbSelect,
       {p + " line 4: not taken: level 1: database \"CLIENT\" no longer exists",
        level(1, "CUSTOMER", false), level(2, "ORDERS", true)},
       // The screens belong to the level and stay; the indexes went with the database.
       "CUSTOMER|CUSTSCR|||0|",
       level2Whole},
      {"level 1: a screen that no longer exists, and one named twice",
       [] {
         std::vector<std::string> l = kWorkedExample;
         l[1] = "<<SET dbf1scr1=OLDSCR>>";
         l[2] = "<<SET dbf1scr3=ORDSRCH>>";
         l.insert(l.begin() + 2, "<<SET dbf1scr2=ORDSRCH>>");
         l.insert(l.begin() + 4, "<<SET dbf1scrtot=3>>");
         l[3] = "<<SET dbf1scr3=ORDSRCH>>";
         return l;
       }(),
       "level 1: screen \"OLDSCR\" no longer exists (+1 more)",
       dbSelect,
       {p + " line 2: not taken: level 1: screen \"OLDSCR\" no longer exists",
        p + " line 4: not taken: level 1: screen \"ORDSRCH\" is named twice"},
       "CUSTOMER|ORDSRCH|||2|A=CUSTNO:Customers by number B=NAME,CITY:Customers by name",
       level2Whole},
      {"level 1: an index field that is not a field of the database",
       Changed("CITY", "TOWN"),
       "level 1: field \"TOWN\" of index B is not a field of \"CUSTOMER\"",
       dbSelect,
       {p + " line 11: not taken: level 1: field \"TOWN\" of index B is not a field of "
            "\"CUSTOMER\"",
        level(1, "CUSTOMER", false), level(2, "ORDERS", true)},
       // Index A stays counted; index B keeps its found field as a preselection.
       "CUSTOMER|CUSTSCR|||1|A=CUSTNO:Customers by number B=NAME:Customers by name",
       level2Whole},
      {"level 1: a description the editor cannot hold",
       Changed("Customers by name", "Customers by name\x1b[31m"),
       "level 1: the description of index B holds a byte the editor cannot type...",
       dbSelect,
       {p + " line 13: not taken: level 1: the description of index B holds a byte the editor "
            "cannot type (\\x1b)"},
       "CUSTOMER|CUSTSCR|||2|A=CUSTNO:Customers by number B=NAME,CITY:",
       level2Whole},
      {"level 2: a data entry screen that no longer exists",
       Changed("scr1=ORDSCR", "scr1=OLDSCR"),
       "level 2: screen \"OLDSCR\" no longer exists",
       screens2,
       {p + " line 17: not taken: level 2: screen \"OLDSCR\" no longer exists",
        level(1, "CUSTOMER", true), level(2, "ORDERS", false)},
       level1Whole,
       "ORDERS||ORDSRCH|CUSTNO|1|A=ORDNO:Orders by number"},
      {"level 2: a link field that is not a field of the level above",
       Changed("link=CUSTNO", "link=CUSTID"),
       "level 2: link field \"CUSTID\" is not a field of \"CUSTOMER\"",
       screens2,
       {p + " line 25: not taken: level 2: link field \"CUSTID\" is not a field of \"CUSTOMER\""},
       level1Whole,
       "ORDERS|ORDSCR|ORDSRCH||1|A=ORDNO:Orders by number"},
      {"level 2: a search screen whose name holds an escape byte",
       Changed("lookup=ORDSRCH", "lookup=A\x1b[2J"),
       "level 2: search criteria screen \"A\\x1b[2J\" no longer exists",
       screens2,
       {p + " line 27: not taken: level 2: search criteria screen \"A\\x1b[2J\" no longer "
            "exists"},
       level1Whole,
       "ORDERS|ORDSCR||CUSTNO|1|A=ORDNO:Orders by number"},
      {"level 2: a search screen that no longer exists",
       Changed("lookup=ORDSRCH", "lookup=OLD SRCH"),
       "level 2: search criteria screen \"OLD SRCH\" no longer exists",
       screens2,
       {p + " line 27: not taken: level 2: search criteria screen \"OLD SRCH\" no longer exists"},
       level1Whole,
       "ORDERS|ORDSCR||CUSTNO|1|A=ORDNO:Orders by number"},
      {"level 2: a database that a level above has taken",
       Changed("dbfname2=ORDERS", "dbfname2=CUSTOMER"),
       "level 2: database \"CUSTOMER\" is already on level 1",
       screens2,
       {p + " line 19: not taken: level 2: database \"CUSTOMER\" is already on level 1"},
       level1Whole,
       // ORDERS takes the level; screens, link and search screen are the level's own.
       "ORDERS|ORDSCR|ORDSRCH|CUSTNO|0|"},
      {"level 2: a level the file does not have",
       noLevel2,
       "level 2: the file has no level for it (database \"ORDERS\")",
       screens2,
       {p + ": not taken: level 2: the file has no level for it (database \"ORDERS\")"},
       level1Whole,
       "ORDERS||||0|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Options() = RunOptions{};
    Previous() = PreviousState{};
    WorkedExampleFiles();
    WritePrev(c.prev);
    // F10 at once leaves the first question; F10 again, and Y: nothing is written.
    keys_.Push({keys::F10, keys::F10, Char('Y')});
    EXPECT_EQ(RunProgram({"--from", Prev()}), 8);
    EXPECT_EQ(keys_.Pending(), 0u);
    EXPECT_EQ(Include(), CrLf({" Database definition aborted by user.", "<<STOP>>"}));
    EXPECT_EQ(FirstNotice(), c.notice);
    EXPECT_LE(FirstNotice().size(), 77u);
    EXPECT_EQ(FirstTitle(), c.title);
    const std::string told = Told();
    std::size_t at = 0;
    for (const auto& line : c.told) {
      at = told.find("dbdef: " + dir_.string() + "/" + line + "\n", at);
      EXPECT_NE(at, std::string::npos) << line << " in:\n" << told;
    }
    EXPECT_EQ(Kept(1), c.kept1);
    EXPECT_EQ(Kept(2), c.kept2);
  }
}

TEST_F(ReuseTest, TheQuestionsOfALevelNotKeptWholeOfferWhatWasFound) {
  // Level 1 lost a field of index B: its questions run at once, each answer found
  // preselected, so Enter takes it. Index B starts on NAME; CITY is typed anew.
  WorkedExampleFiles();
  WritePrev(Changed("CITY", "TOWN"));
  keys_.Push({keys::Enter});               // CUSTOMER
  keys_.Push({keys::Enter, keys::Enter});  // CUSTSCR, then <Exit>
  keys_.Push({keys::Enter});               // no search screen
  keys_.Push({keys::Enter, keys::Enter});  // index A: CUSTNO, <Exit>
  keys_.Push({keys::Enter});               // its description as it was
  keys_.Push({keys::Enter});               // index B: NAME
  keys_.Push({keys::Right, keys::Right, keys::Right, keys::Enter, keys::Enter});  // CITY
  keys_.Push({keys::Enter, keys::Enter});  // its description; no index C
  keys_.Push({keys::F10});
  EXPECT_EQ(RunProgram({"--from", Prev()}), 0);
  EXPECT_EQ(keys_.Pending(), 0u);
  EXPECT_EQ(Include(), CrLf(kWorkedExample));
}

TEST_F(ReuseTest, IndexesBeforeTheFirstThatCannotStandStayCounted) {
  // Index A has a field named twice: no index is counted, and A keeps CUSTNO once.
  WorkedExampleFiles();
  WritePrev(Changed("dbf1ind1f1=CUSTNO>>", "dbf1ind1f1=CUSTNO>>\r\n<<SET dbf1ind1f2=CUSTNO>>"));
  // The ft line counts the lines it follows.
  std::string bytes = ReadFile(Prev());
  bytes.replace(bytes.find("dbf1ind1ft=1"), 12, "dbf1ind1ft=2");
  WriteFile(Prev(), bytes);
  keys_.Push({keys::F10, keys::F10, Char('Y')});
  EXPECT_EQ(RunProgram({"--from", Prev()}), 8);
  EXPECT_EQ(FirstNotice(), "level 1: field \"CUSTNO\" of index A is named twice");
  EXPECT_EQ(Kept(1),
            "CUSTOMER|CUSTSCR|||0|A=CUSTNO:Customers by number"
            " B=NAME,CITY:Customers by name");
}

TEST_F(ReuseTest, AnIndexPastTheExpressionMarkIsNotCounted) {
  // Terms of 22 characters: seven of them and their six "+" make 160, so the eighth field
  // comes after the mark, where the index step ends an index.
  std::vector<Field> fields = {{1, "C", "K", 6}};
  std::vector<std::string> prev = {"<<**>>", "<<SET dbf1scr1=S>>", "<<SET dbf1scrtot=1>>",
                                   "<<SET dbfname1=D>>"};
  std::string key;
  std::vector<std::string> fieldLines;
  for (int f = 1; f <= 10; ++f) {
    const std::string name = "NUMBERFIELD" + std::to_string(f % 10);
    fields.push_back({1, "N", name, 99, 9});
    key += (f > 1 ? "+" : "") + ("STR(" + name + ",99,9)");
    fieldLines.push_back("<<SET dbf1ind1f" + std::to_string(f) + "=" + name + ">>");
  }
  prev.push_back("<<SET dbf1ind1=" + key + ">>");
  prev.insert(prev.end(), fieldLines.begin(), fieldLines.end());
  for (const char* l : {"<<SET dbf1ind1ft=10>>", "<<SET dbf1indsc1=>>", "<<SET dbf1indtot=1>>",
                        "<<SET dbf1lookup=>>"}) {
    prev.push_back(l);
  }
  WriteWorkFiles({"D"}, {"S"}, fields);
  WritePrev(prev);
  keys_.Push({keys::F10, keys::F10, Char('Y')});
  EXPECT_EQ(RunProgram({"--from", Prev()}), 8);
  EXPECT_EQ(FirstNotice(),
            "level 1: index A goes on past the 160-character mark of its key, where the...");
  const std::string told = Told();
  EXPECT_NE(told.find("prev.inc line 13: not taken: level 1: index A goes on past the "
                      "160-character mark of its key, where the index step ends it\n"),
            std::string::npos)
      << told;
  EXPECT_EQ(Model().IndexSets[1].IndexCount, 0);
}

TEST_F(ReuseTest, ABrokenEarlierFileIsToldOnRow25AndTheRunStartsAfresh) {
  WorkedExampleFiles();
  std::vector<std::string> lines = kWorkedExample;
  lines[2] = "<<SET dbf1scrtot=2>>";
  WritePrev(lines);
  keys_.Push({keys::F10, keys::F10, Char('Y')});
  EXPECT_EQ(RunProgram({"--from", Prev()}), 8);
  EXPECT_NE(Told().find("prev.inc line 3:"), std::string::npos)
      << "standard error gets the message too";
  EXPECT_EQ(FirstTitle(), " Select level 1 database for this application:");
  const std::string notice = FirstNotice();
  EXPECT_LE(notice.size(), 77u);
  EXPECT_NE(notice.find("prev.inc line 3: dbf1scrtot=2 does not match"), std::string::npos)
      << notice;
  EXPECT_NE(notice.find("; starting afresh"), std::string::npos) << notice;
}

TEST(NoticeTest, ALongTextIsShortenedAtAWord) {
  EXPECT_EQ(Shortened("short", 77), "short");
  EXPECT_EQ(Shortened("one two three four", 12), "one two...");
  EXPECT_EQ(Shortened("one two three four", 13), "one two...");
  EXPECT_EQ(Shortened("one two three four", 16), "one two three...");
  // No blank in reach: cut where it must be.
  EXPECT_EQ(Shortened("CUSTNO+STR(ORDNO,6,0)+NAME", 12), "CUSTNO+ST...");
}

TEST_F(ReuseTest, AnExpressionBuiltAnewFromTodaysFieldsIsToldAndWritten) {
  WorkedExampleFiles();
  WritePrev(Changed("STR(ORDNO,6,0)", "STR(ORDNO,8,0)"));
  keys_.Push({keys::F10});
  EXPECT_EQ(RunProgram({"--from", Prev()}), 0);
  EXPECT_EQ(FirstNotice(),
            "Rebuilt from today's fields: level 2: index A now CUSTNO+STR(ORDNO,6,0)");
  EXPECT_NE(Told().find("prev.inc line 20: rebuilt from today's fields: level 2: index A now "
                        "CUSTNO+STR(ORDNO,6,0)\n"),
            std::string::npos);
  EXPECT_EQ(Include(), CrLf(kWorkedExample));
}

// --batch never waits for a key and never starts the display.
struct BatchCase {
  std::string what;
  std::vector<std::string> prev;  // empty: no such file
  int code;
  std::vector<std::string> told;  // parts of standard error, in order
};

TEST_F(ReuseTest, BatchRunsWriteTheWholeDefinitionOrFailWithCode9) {
  std::vector<std::string> broken = kWorkedExample;
  broken[16] = "<<SET dbf3scr1=ORDSCR>>";
  const std::string failed = " Could not take every answer from previous include file ";
  const std::vector<BatchCase> cases = {
      {"every answer found", kWorkedExample, 0, {}},
      {"an expression rebuilt",
       Changed("STR(ORDNO,6,0)", "STR(ORDNO,9,0)"),
       0,
       {"prev.inc line 20: rebuilt from today's fields: level 2: index A now "
        "CUSTNO+STR(ORDNO,6,0)"}},
      {"a search screen missing",
       Changed("ORDSRCH", "GONE"),
       9,
       {"prev.inc line 27: not taken: level 2: search criteria screen \"GONE\" no longer exists",
        "prev.inc: level 1 (CUSTOMER): kept whole", "prev.inc: level 2 (ORDERS): not kept whole",
        "dbdef: not every answer of"}},
      {"an index field missing",
       Changed("CITY", "TOWN"),
       9,
       {"prev.inc line 11: not taken: level 1: field \"TOWN\" of index B is not a field of "
        "\"CUSTOMER\"\n"}},
      {"a level missing",
       std::vector<std::string>(kWorkedExample.begin(), kWorkedExample.begin() + 15),
       9,
       {"not taken: level 2: the file has no level for it (database \"ORDERS\")"}},
      {"a level too many",
       [] {
         std::vector<std::string> l = kWorkedExample;
         for (const char* s :
              {"<<**>>", "<<SET dbf3scr1=ORDSCR>>", "<<SET dbf3scrtot=1>>",
               "<<SET dbfname3=ITEMS>>", "<<SET dbf3indtot=0>>", "<<SET dbf3link=ORDNO>>",
               "<<SET dbf3linkstr=STR(ORDNO,6,0)>>", "<<SET dbf3lookup=>>"}) {
           l.push_back(s);
         }
         return l;
       }(),
       9,
       {"prev.inc line 31: not taken: level 3: database \"ITEMS\" has no level: the work "
        "files list 2 databases"}},
      {"levels out of order", broken, 9, {"prev.inc line 17: a directive of level 3"}},
      {"no such file", {}, 9, {"prev.inc: cannot be read (No such file or directory)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Options() = RunOptions{};
    Previous() = PreviousState{};
    WorkedExampleFiles();
    if (!c.prev.empty()) WritePrev(c.prev);
    platform::Display().VideoMode = 0;  // a display check would refuse it
    const int code = RunProgram({"--batch", "--from", Prev()});
    const std::string err = Told();
    EXPECT_EQ(code, c.code) << err;
    EXPECT_EQ(keys_.Waits(), 0) << "no key is read";
    EXPECT_FALSE(ListFileExists());
    std::size_t at = 0;
    for (const auto& part : c.told) {
      at = err.find(part, at);
      EXPECT_NE(at, std::string::npos) << part << " in:\n" << err;
    }
    if (c.code == 0) {
      EXPECT_EQ(Include(), CrLf(kWorkedExample));
    } else {
      EXPECT_EQ(Include(), CrLf({failed + Prev(), "<<STOP>>"}));
    }
  }
}

TEST_F(ReuseTest, AWrongUseIsError4AndABatchRunKeepsItOffTheTerminal) {
  struct UseCase {
    std::vector<std::string> args;
    int waits;  // key waits of the screen message
    std::string why;
  };
  const std::vector<UseCase> cases = {
      {{"--batch"}, 0, "dbdef: --batch needs --from PREVIOUS"},
      {{"--bogus"}, 1, "dbdef: unknown option --bogus"},
      {{"--batch", "--show", "x"}, 0, "dbdef: --show comes alone"},
      {{"--bogus", "--batch", "--from", "x"}, 0, "dbdef: unknown option --bogus"},
      {{"--from", "x", "--batch", "extra"}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    Fresh();
    Options() = RunOptions{};
    WorkedExampleFiles();
    keys_.Push({keys::Enter});
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram(c.args), 4);
    const std::string err = testing::internal::GetCapturedStderr();
    // The wrong use is told on standard error once the terminal is given back.
    const auto& told = platform::DeferredDiagnostics();
    ASSERT_EQ(told.size(), 1u);
    if (!c.why.empty()) {
      EXPECT_EQ(told.front().rfind(c.why, 0), 0u) << told.front();
    }
    EXPECT_EQ(keys_.Waits(), c.waits);
    if (c.waits == 0) {
      EXPECT_NE(err.find(" Must specify an output file name as a parameter\n"), std::string::npos)
          << "the screen lines go to standard error";
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.inc"));
    EXPECT_TRUE(ListFileExists()) << "nothing is deleted";
  }
}

// ---- round trip ----------------------------------------------------------------------

// A generated definition: work files and the model that writes its include file.
class Generated {
 public:
  explicit Generated(unsigned seed) : rng_(seed) {
    const int databases = Between(1, 10);
    std::vector<std::string> used;
    for (int d = 1; d <= databases; ++d) Databases.push_back(Name(8, used));
    const int screens = Between(1, 36);
    for (int s = 1; s <= screens; ++s) Screens.push_back(Name(8, used));
    for (int d = 1; d <= databases; ++d) {
      std::vector<std::string> names;
      const int fields = Between(1, 12);
      for (int f = 0; f < fields; ++f) {
        static constexpr const char* kTypes[] = {"C", "N", "D", "L"};
        Fields.push_back(
            {d, kTypes[Between(0, 3)], Name(15, names), Between(1, 255), Between(0, 15)});
      }
    }
    Order.resize(static_cast<std::size_t>(databases));
    for (int d = 1; d <= databases; ++d) Order[static_cast<std::size_t>(d - 1)] = d;
    std::shuffle(Order.begin(), Order.end(), rng_);
  }

  // Fills the model (after the lists are loaded into it) with the level answers.
  void Fill() {
    DefinitionModel& m = Model();
    const int count = static_cast<int>(Databases.size());
    for (int l = 1; l <= count; ++l) {
      LevelEntry& level = m.Levels[l];
      const int d = Order[static_cast<std::size_t>(l - 1)];
      level.Database = static_cast<std::uint8_t>(d);
      std::vector<int> screens(Screens.size());
      for (std::size_t s = 0; s < screens.size(); ++s) screens[s] = static_cast<int>(s + 1);
      std::shuffle(screens.begin(), screens.end(), rng_);
      level.ScreenTotal = static_cast<std::uint8_t>(Between(1, std::min<int>(13, screens.size())));
      for (int s = 1; s <= level.ScreenTotal; ++s) {
        level.ScreenNumbers[s] =
            static_cast<std::uint8_t>(screens[static_cast<std::size_t>(s - 1)]);
      }
      if (Between(0, 1) == 1) level.SearchScreen = Screens[rng_() % Screens.size()];

      const std::vector<Field> own = FieldsOf(d);
      if (l >= 2) {
        const std::vector<Field> above = FieldsOf(Order[static_cast<std::size_t>(l - 2)]);
        const Field& link = above[rng_() % above.size()];
        DatabaseEntry& higher = m.Databases[Order[static_cast<std::size_t>(l - 2)]];
        higher.LinkField = link.Name;
        higher.LinkExpression = Term(link);
      }
      IndexSet& set = m.IndexSets[d];
      // Now and then a level without an index, which a run cannot finish.
      set.IndexCount = static_cast<std::int16_t>(Between(0, 19) == 0 ? 0 : Between(1, 3));
      for (int i = 1; i <= set.IndexCount; ++i) {
        IndexDefinition& index = set.Indexes[i];
        std::vector<Field> pick = own;
        std::shuffle(pick.begin(), pick.end(), rng_);
        // As the index step builds it: no field after the expression's 160-character mark.
        const int most = Between(1, std::min<int>(10, pick.size()));
        std::string expression;
        int f = 0;
        while (f < most && expression.size() < 160) {
          const Field& field = pick[static_cast<std::size_t>(f)];
          index.FieldNames[++f] = field.Name;
          expression += (f > 1 ? "+" : "") + Term(field);
        }
        index.IndexFieldCount = static_cast<std::int16_t>(f);
        index.Expression = expression;             // keeps its first 255 characters
        index.Description = Text(Between(0, 73));  // what the editor holds
      }
      NoIndex = NoIndex || set.IndexCount == 0;
    }
  }

  std::vector<std::string> Databases;
  std::vector<std::string> Screens;
  std::vector<Field> Fields;
  std::vector<int> Order;  // the database of each level
  bool NoIndex = false;    // some level has no index: not a definition a run can finish

 private:
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  // A name of 1..most characters, not in used; long names more often, for the cuts.
  std::string Name(int most, std::vector<std::string>& used) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    for (;;) {
      const int length = Between(0, 1) == 1 ? most : Between(1, most);
      std::string name;
      for (int k = 0; k < length; ++k) name += kChars[Between(0, 36)];
      if (std::find(used.begin(), used.end(), name) == used.end()) {
        used.push_back(name);
        return name;
      }
    }
  }
  // Printable text with blanks and the characters of the directive syntax.
  std::string Text(int length) {
    std::string text;
    for (int k = 0; k < length; ++k) text += static_cast<char>(Between(32, 126));
    return text;
  }
  std::vector<Field> FieldsOf(int d) const {
    std::vector<Field> own;
    for (const Field& f : Fields) {
      if (f.Database == d) own.push_back(f);
    }
    return own;
  }
  static std::string Term(const Field& f) {
    return KeyTerm(f.Name, f.Type[0], static_cast<std::uint8_t>(f.Length),
                   static_cast<std::uint8_t>(f.Decimals))
        .Str();
  }

  std::mt19937 rng_;
};

TEST_F(ReuseTest, GeneratedDefinitionsComeBackByteForByte) {
  int cut = 0;
  int batchRuns = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Fresh();
    Options() = RunOptions{};
    Previous() = PreviousState{};
    Generated g(seed);
    WriteWorkFiles(g.Databases, g.Screens, g.Fields);

    // The earlier run: the lists as the loader leaves them, the answers, the writer.
    DefinitionModel& m = Model();
    m.DatabaseCount = static_cast<std::int16_t>(g.Databases.size());
    for (std::size_t d = 0; d < g.Databases.size(); ++d) m.Databases[d + 1].Name = g.Databases[d];
    m.ScreenCount = static_cast<std::int16_t>(g.Screens.size());
    for (std::size_t s = 0; s < g.Screens.size(); ++s) m.ScreenNames[s + 1] = g.Screens[s];
    InitDefinitionModel();
    g.Fill();
    Files().IncludeName = Prev();
    ASSERT_EQ(Files().IncludeText.Create(Prev()), 0);
    WriteIncludeFile();
    ResetModelFiles();
    const std::string written = ReadFile(Prev());
    // An "ind" line of 255 characters after "=" is one the writer cut.
    for (std::size_t at = written.find("ind"); at != std::string::npos;
         at = written.find("ind", at + 1)) {
      const std::size_t eq = written.find('=', at);
      const std::size_t end = written.find(">>\r\n", at);
      if (eq < end && end != std::string::npos && end - eq - 1 == 255) {
        ++cut;
        break;
      }
    }

    // Read back, the model starts again from the work files, and the include file is
    // written anew.
    Model() = DefinitionModel{};
    const int code = RunProgram({"--batch", "--from", Prev()});
    const std::string err = Told();
    if (g.NoIndex) {
      EXPECT_EQ(code, 9);
      EXPECT_NE(err.find("the file gives no index"), std::string::npos) << err;
      continue;
    }
    ++batchRuns;
    ASSERT_EQ(code, 0) << err;
    EXPECT_EQ(err, "");
    ASSERT_EQ(Include(), written);
  }
  EXPECT_GT(cut, 10) << "the generator reaches the 255-character cut";
  EXPECT_GT(batchRuns, 100);
}

}  // namespace
}  // namespace dbdef::test
