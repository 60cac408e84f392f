// Runs that start from an earlier include file (--from), with and without a terminal
// (--batch), and the round trip of generated definitions through the writer and the reader.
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

struct MissingCase {
  std::string what;
  std::vector<std::string> prev;
  std::string notice;  // row 25 at the first key wait
  std::string title;   // row 3 at the first key wait: the level whose steps run at once
  Keys keys;           // the keys that then complete the definition, before F10
};

TEST_F(ReuseTest, TheFirstLevelWithAnAnswerMissingStartsAfresh) {
  const Keys level1Fresh = {keys::Enter, keys::Right, keys::Right, keys::Enter, keys::Enter,
                            keys::Enter, keys::Right, keys::Right, keys::Enter, keys::Enter,
                            keys::Enter,   // no description
                            keys::Enter};  // no index B
  std::vector<std::string> levelOneOnly(kWorkedExample.begin(), kWorkedExample.begin() + 15);
  const std::vector<MissingCase> cases = {
      {"a search screen that no longer exists",
       Changed("lookup=ORDSRCH", "lookup=OLDSRCH"),
       "level 2: search criteria screen OLDSRCH no longer exists",
       " Select the data entry screens for database ORDERS:",
       {}},
      {"a data entry screen that no longer exists",
       Changed("scr1=ORDSCR", "scr1=OLDSCR"),
       "level 2: screen OLDSCR no longer exists",
       " Select the data entry screens for database ORDERS:",
       {}},
      {"a link field that no longer exists",
       Changed("link=CUSTNO", "link=CUSTID"),
       "level 2: link field CUSTID no longer exists in CUSTOMER",
       " Select the data entry screens for database ORDERS:",
       {}},
      {"an index field that no longer exists", Changed("CITY", "TOWN"),
       "level 1: field TOWN of index B no longer exists in CUSTOMER",
       " Select level 1 database for this application:", level1Fresh},
      {"a database that no longer exists", Changed("=CUSTOMER", "=CLIENT"),
       "level 1: database CLIENT no longer exists",
       " Select level 1 database for this application:", level1Fresh},
      {"a level the file does not have",
       levelOneOnly,
       "level 2: the file has no level for it (database ORDERS)",
       " Select the data entry screens for database ORDERS:",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Options() = RunOptions{};
    WorkedExampleFiles();
    WritePrev(c.prev);
    keys_.Push(c.keys);
    if (!c.keys.empty()) keys_.Push({keys::PgDn});
    KeyLevel2();
    keys_.Push({keys::F10});
    testing::internal::CaptureStderr();
    const int code = RunProgram({"--from", Prev()});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(keys_.Pending(), 0u);
    EXPECT_EQ(FirstNotice(), c.notice);
    EXPECT_EQ(FirstTitle(), c.title);
    if (c.keys.empty()) {
      // Level 1 is taken whole from the file; level 2 was keyed in as it was before.
      EXPECT_EQ(Include(), CrLf(kWorkedExample));
    } else {
      // Level 1 keyed afresh with its first answers; level 2 as before.
      const std::string include = Include();
      EXPECT_NE(include.find("<<SET dbf1indtot=1>>"), std::string::npos) << include;
      EXPECT_NE(include.find("<<SET dbf2ind1=CUSTNO+STR(ORDNO,6,0)>>"), std::string::npos);
    }
  }
}

TEST_F(ReuseTest, ABrokenEarlierFileIsToldOnRow25AndTheRunStartsAfresh) {
  WorkedExampleFiles();
  std::vector<std::string> lines = kWorkedExample;
  lines[2] = "<<SET dbf1scrtot=2>>";
  WritePrev(lines);
  keys_.Push({keys::F10, keys::F10, Char('Y')});
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram({"--from", Prev()}), 8);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("prev.inc line 3:"), std::string::npos)
      << "standard error, not a terminal here, gets the message too";
  EXPECT_EQ(FirstTitle(), " Select level 1 database for this application:");
  const std::string notice = FirstNotice();
  EXPECT_NE(notice.find("prev.inc line 3: dbf1scrtot=2 does not match"), std::string::npos)
      << notice;
}

TEST_F(ReuseTest, AnExpressionBuiltAnewFromTodaysFieldsIsToldAndWritten) {
  WorkedExampleFiles();
  WritePrev(Changed("STR(ORDNO,6,0)", "STR(ORDNO,8,0)"));
  keys_.Push({keys::F10});
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram({"--from", Prev()}), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(FirstNotice(),
            "Rebuilt from today's fields: level 2: index A now CUSTNO+STR(ORDNO,6,0)");
  EXPECT_EQ(Include(), CrLf(kWorkedExample));
}

// --batch never waits for a key and never starts the display.
struct BatchCase {
  std::string what;
  std::vector<std::string> prev;  // empty: no such file
  int code;
  std::vector<std::string> stderrLines;  // parts of standard error, in order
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
       {"prev.inc: rebuilt from today's fields: level 2: index A now CUSTNO+STR(ORDNO,6,0)"}},
      {"a screen and a field missing",
       Changed("ORDSRCH", "GONE"),
       9,
       {"prev.inc: not found: level 2: search criteria screen GONE no longer exists"}},
      {"two answers missing",
       Changed("CITY", "TOWN"),
       9,
       {"not found: level 1: field TOWN of index B no longer exists in CUSTOMER\n"}},
      {"a level missing",
       std::vector<std::string>(kWorkedExample.begin(), kWorkedExample.begin() + 15),
       9,
       {"not found: level 2: the file has no level for it (database ORDERS)"}},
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
       {"level 3: database ITEMS has no level: the work files list 2 databases"}},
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
    testing::internal::CaptureStderr();
    const int code = RunProgram({"--batch", "--from", Prev()});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.code) << err;
    EXPECT_EQ(keys_.Waits(), 0) << "no key is read";
    EXPECT_FALSE(ListFileExists());
    std::size_t at = 0;
    for (const auto& part : c.stderrLines) {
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
        index.IndexFieldCount =
            static_cast<std::int16_t>(Between(1, std::min<int>(10, pick.size())));
        std::string expression;
        for (int f = 1; f <= index.IndexFieldCount; ++f) {
          const Field& field = pick[static_cast<std::size_t>(f - 1)];
          index.FieldNames[f] = field.Name;
          expression += (f > 1 ? "+" : "") + Term(field);
        }
        index.Expression = expression;  // keeps its first 255 characters
        index.Description = Text(Between(0, 80));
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
    testing::internal::CaptureStderr();
    const int code = RunProgram({"--batch", "--from", Prev()});
    const std::string err = testing::internal::GetCapturedStderr();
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
