// Whole runs of dbdef through the start-up, the level loop and the end, keys from a queue.
#include "dbdef/driver.h"

#include <gtest/gtest.h>

#include "dbdef/model/startup.h"
#include "tests/dbdef/driver/driver_fixture.h"
#include "tests/dbdef/worked_example.h"

namespace dbdef::test {
namespace {

class DriverTest : public DriverFixture {
 protected:
  // The keys of a first visit to a level whose menus all start on their first item: the
  // database as it stands, the first screen, the first field as link, no search screen,
  // Index A on the first field, no Index B.
  void DefineFresh(bool chooseDatabase, bool link) {
    if (chooseDatabase) keys_.Push({keys::Enter});
    keys_.Push({keys::Right, keys::Right, keys::Enter, keys::Enter});
    if (link) keys_.Push({keys::Enter});
    keys_.Push({keys::Enter});
    keys_.Push({keys::Right, keys::Right, keys::Enter, keys::Enter, keys::Enter});
    keys_.Push({keys::Enter});
  }
  // The keys of a re-entry that keeps every former answer (the database given by its menu
  // position).
  void KeepAnswers(int databaseMoves, bool link) {
    keys_.Push(keys::Right, databaseMoves);
    keys_.Push({keys::Enter});
    keys_.Push({keys::Enter, keys::Enter});  // the former screen, then <Exit>
    if (link) keys_.Push({keys::Enter});
    keys_.Push({keys::Enter});
    keys_.Push({keys::Enter, keys::Enter, keys::Enter, keys::Enter});
  }
  // The row 25 text at the last key wait that showed the completeness question.
  std::string LastQuestion() const {
    for (auto it = keys_.Screens.rbegin(); it != keys_.Screens.rend(); ++it) {
      const std::string row = Trimmed(RowOf(*it, 25));
      if (!row.empty()) return row;
    }
    return "";
  }
  static std::vector<int> LevelOrder() {
    std::vector<int> order;
    for (int l = 1; l <= Model().DatabaseCount; ++l) order.push_back(Model().Levels[l].Database);
    return order;
  }
};

TEST_F(DriverTest, TheWorkedExampleKeyedIn) {
  WorkedExampleFiles();
  KeyWorkedExample();
  keys_.Push({keys::F10});

  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(keys_.Pending(), 0u);
  EXPECT_EQ(Include(), CrLf(kWorkedExample));
  EXPECT_FALSE(ListFileExists());
  EXPECT_TRUE(fs::exists(dir_ / "dbdef.par"));
  EXPECT_TRUE(platform::CursorHidden());
}

// A question abandoned with F10 on a re-entered level leaves the former answer whole: the
// include file is the one the level had before the re-entry.
TEST_F(DriverTest, AnAbandonedQuestionLeavesTheFormerAnswer) {
  const Keys level2 = {keys::F9};                                   // ORDERS: no database menu
  const Keys level1 = {keys::PgUp, keys::F9, keys::Enter};          // CUSTOMER kept
  const Keys level2ToIndexA = {keys::F9, keys::Enter, keys::Enter,  // ORDSCR, <Exit>
                               keys::Enter,                         // link CUSTNO
                               keys::Enter};                        // ORDSRCH
  const Keys level1ToIndexB = {keys::PgUp,  keys::F9,    keys::Enter,
                               keys::Enter, keys::Enter, keys::Enter,  // CUSTSCR, <Exit>, no search
                               keys::Enter, keys::Enter, keys::Enter};  // CUSTNO, <Exit>, text kept
  struct Case {
    const char* what;
    Keys toQuestion;
    Keys answer;  // keys given before the F10 that abandons the question
    int row;      // a value row of the form, which shows the former answer again
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"another screen picked", level2, {keys::Right, keys::Enter}, 12, "ORDSCR"},
      {"the former screen picked, then another",
       level2,
       {keys::Enter, keys::Right, keys::Right, keys::Enter},
       12,
       "ORDSCR"},
      {"another field picked for an index",
       level2ToIndexA,
       {keys::Right, keys::Enter},
       18,
       "STR(ORDNO,6,0)"},
      {"an index restarted", level2ToIndexA, {keys::Left, keys::Enter}, 18, "STR(ORDNO,6,0)"},
      {"a field picked for the second index",
       level1ToIndexB,
       {keys::Right, keys::Enter},
       20,
       "NAME+CITY"},
      {"the first index's description left",
       level1,
       {keys::Enter, keys::Enter, keys::Enter, keys::Enter, keys::Enter},
       18,
       "CUSTNO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    WorkedExampleFiles();
    KeyWorkedExample();
    keys_.Push(c.toQuestion);
    keys_.Push(c.answer);
    keys_.Push({keys::F10, keys::F10});  // abandon the question, then write
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(keys_.Pending(), 0u);
    EXPECT_EQ(Include(), CrLf(kWorkedExample));
    const int from = c.row == 12 ? 33 : 13;  // where the values begin
    EXPECT_EQ(Trimmed(RowOf(keys_.Screens.back(), c.row, from, 79)), c.shown);
  }
}

TEST_F(DriverTest, F10ThenYesAbandonsTheDefinition) {
  WorkedExampleFiles();
  keys_.Push({keys::F10, keys::F10, Char('Y')});  // F10 in the first menu, then at the screen
  EXPECT_EQ(RunProgram(), 8);
  EXPECT_EQ(Include(), CrLf({" Database definition aborted by user.", "<<STOP>>"}));
  EXPECT_FALSE(ListFileExists());
  EXPECT_EQ(LastQuestion(),
            " Database level 1 is not fully defined. Cannot generate. Exit anyway? (Y/N)");
}

TEST_F(DriverTest, AKeyWaitThatEndsWithoutAKeyIsError8) {
  for (platform::KeyOutcome end : {platform::KeyOutcome::Gone, platform::KeyOutcome::Interrupted}) {
    Fresh();
    WorkedExampleFiles();
    struct Ending : platform::Backend {
      platform::KeyOutcome outcome;
      platform::KeyEvent ReadKey() override { return {outcome, 0}; }
      bool KeyWaiting() override { return false; }
    } ending;
    ending.outcome = end;
    ScopedBackend scoped(&ending);
    EXPECT_EQ(RunProgram(), 8);
    EXPECT_EQ(Include(), CrLf({" Database definition aborted by user.", "<<STOP>>"}));
    EXPECT_FALSE(ListFileExists());
  }
}

TEST_F(DriverTest, F10ThenNoRunsTheStepsOfTheFirstLevelNotDefined) {
  WorkedExampleFiles();
  // Level 1 defined; level 2 left alone; F10 asks about level 2.
  DefineFresh(true, false);
  keys_.Push({keys::F10, Char('n')});
  // Level 2's steps run: its database is the last one, so the screens menu comes first.
  keys_.Push({keys::Right, keys::Right, keys::Right, keys::Enter, keys::Enter});
  keys_.Push({keys::Enter, keys::Enter});
  keys_.Push({keys::Right, keys::Right, keys::Enter, keys::Enter, keys::Enter, keys::Enter});
  keys_.Push({keys::F10});
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(keys_.Pending(), 0u);
  const std::string include = Include();
  EXPECT_NE(include.find("<<SET dbf2scr1=ORDSCR>>\r\n"), std::string::npos) << include;
  EXPECT_NE(include.find("<<SET dbf2link=CUSTNO>>\r\n"), std::string::npos) << include;
}

TEST_F(DriverTest, AStepLeftWithF10OnADefinedLevelLeavesItDefined) {
  WriteWorkFiles({"CUST"}, {"SCR"}, {{1, "C", "K1"}});
  DefineFresh(false, false);  // the only level: no database menu
  keys_.Push({keys::F9});     // re-enter
  keys_.Push({keys::F10});    // leave the screens menu
  keys_.Push({keys::F10});    // and end: the level is still defined
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(keys_.Pending(), 0u);
  EXPECT_NE(Include().find("<<SET dbfname1=CUST>>"), std::string::npos);
}

TEST_F(DriverTest, ScreensLeftEmptyOnAReEntryAreCaughtByF10) {
  WriteWorkFiles({"CUST"}, {"SCR"}, {{1, "C", "K1"}});
  DefineFresh(false, false);
  keys_.Push({keys::F9});
  keys_.Push({keys::Home, keys::Enter});  // <Exit> at once: no screens now
  keys_.Push({keys::Enter, keys::Enter, keys::Enter, keys::Enter, keys::Enter});
  keys_.Push({keys::F10, Char('y')});
  EXPECT_EQ(RunProgram(), 8);
  EXPECT_EQ(keys_.Pending(), 0u);
  EXPECT_EQ(LastQuestion(),
            " Database level 1 is not fully defined. Cannot generate. Exit anyway? (Y/N)");
  EXPECT_EQ(Include(), CrLf({" Database definition aborted by user.", "<<STOP>>"}));
}

TEST_F(DriverTest, TheLastLevelTakesTheDatabaseTheLevelOrderLeavesIt) {
  // F10 in level 1's first menu, then PgDn onto the last level.
  WorkedExampleFiles();
  keys_.Push({keys::F10, keys::PgDn});
  EXPECT_EQ(RunProgram(), 8);  // the keys run out in level 2's screens menu
  EXPECT_EQ(LevelOrder(), (std::vector<int>{1, 2}));
  EXPECT_FALSE(Model().Databases[2].Free);
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens.back(), 3)),
            " Select the data entry screens for database ORDERS:");
  EXPECT_EQ(RowOf(keys_.Screens.back(), 11, 18, 28), " 2: ORDERS ");
}

TEST_F(DriverTest, ALevelPushedDownStaysOffTheLastLevel) {
  // Three levels defined; F9 on level 1 takes level 2's database (the one pushed down to
  // level 2 stays Free); then F9 on level 3.
  ThreeDatabaseFiles();
  DefineFresh(true, false);
  keys_.Push({keys::PgDn});
  DefineFresh(true, true);
  keys_.Push({keys::PgDn});
  DefineFresh(false, true);
  keys_.Push({keys::PgUp, keys::PgUp, keys::F9});
  KeepAnswers(1, false);
  keys_.Push({keys::PgDn, keys::PgDn, keys::F9});
  EXPECT_EQ(RunProgram(), 8);  // the keys run out in level 3's screens menu
  EXPECT_EQ(LevelOrder(), (std::vector<int>{2, 1, 3}));
  EXPECT_FALSE(Model().Databases[3].Free);
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens.back(), 3)),
            " Select the data entry screens for database ITEMS:");
}

TEST_F(DriverTest, ASwapOnLevelOneWithLevelThreeAsksForTheLinkOfLevelTwo) {
  ThreeDatabaseFiles();
  DefineFresh(true, false);
  keys_.Push({keys::PgDn});
  DefineFresh(true, true);
  keys_.Push({keys::PgDn});
  DefineFresh(false, true);
  keys_.Push({keys::PgUp, keys::PgUp, keys::F9});
  // Level 1 takes ITEMS; its other answers are kept (its index is ITEMS' own: none yet).
  keys_.Push({keys::Right, keys::Right, keys::Enter});
  keys_.Push({keys::Enter, keys::Enter, keys::Enter});
  keys_.Push({keys::Enter, keys::Enter, keys::Enter, keys::Enter});
  keys_.Push({keys::F10, Char('n')});
  EXPECT_EQ(RunProgram(), 8);
  EXPECT_EQ(LevelOrder(), (std::vector<int>{3, 2, 1}));
  // Level 2 still carries its flag, but the link into it (held by ITEMS) is empty.
  EXPECT_TRUE(Model().Levels[2].Defined);
  EXPECT_EQ(LastQuestion(),
            " Database level 2 is not fully defined. Cannot generate. Exit anyway? (Y/N)");
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens.back(), 3)),
            " Select level 2 database for this application:");
}

TEST_F(DriverTest, AShorterDatabaseNameReplacesALongerOneOnTheFrame) {
  ThreeDatabaseFiles();
  keys_.Push({keys::Right, keys::Enter});  // level 1: ORDERS
  keys_.Push({keys::Right, keys::Right, keys::Enter, keys::Enter, keys::Enter});
  keys_.Push({keys::Right, keys::Right, keys::Enter, keys::Enter, keys::Enter, keys::Enter});
  keys_.Push({keys::F9, keys::Right, keys::Enter});  // level 1 again: CUST
  EXPECT_EQ(RunProgram(), 8);
  const Memory& shown = keys_.Screens.back();  // the screens menu after the choice
  EXPECT_EQ(RowOf(shown, 11, 18, 80), " 1: CUST " + std::string(53, '\xCD') + "\xBB");
  EXPECT_EQ(AttrOf(shown, 25, 11), 0x1B);
}

TEST_F(DriverTest, DatabasesChosenOutOfListOrderAreWrittenUnderTheirLevels) {
  ThreeDatabaseFiles();
  keys_.Push({keys::Right, keys::Right});  // level 1: ITEMS, then the rest of a first visit
  DefineFresh(true, false);
  keys_.Push({keys::PgDn});
  DefineFresh(true, true);  // level 2: ORDERS, still first in its menu
  keys_.Push({keys::PgDn});
  DefineFresh(false, true);  // level 3: CUST, the one left
  keys_.Push({keys::F10});
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(LevelOrder(), (std::vector<int>{3, 2, 1}));
  const std::string include = Include();
  for (const char* line :
       {"<<SET dbfname1=ITEMS>>\r\n<<SET dbf1ind1=K3>>\r\n",
        "<<SET dbfname2=ORDERS>>\r\n<<SET dbf2ind1=K3+K2>>\r\n", "<<SET dbf2link=K3>>\r\n",
        "<<SET dbfname3=CUST>>\r\n<<SET dbf3ind1=K3+K2+K1>>\r\n", "<<SET dbf3link=K2>>\r\n"}) {
    EXPECT_NE(include.find(line), std::string::npos) << line << "\n" << include;
  }
}

TEST_F(DriverTest, AnUnusableDisplayEndsBeforeTheScreenIsCleared) {
  WorkedExampleFiles();
  platform::Display().VideoMode = platform::kModeInvalid;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nInvalid mode\n");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Include(), "");
  EXPECT_TRUE(ListFileExists());
  EXPECT_EQ(keys_.Waits(), 0);
}

}  // namespace
}  // namespace dbdef::test
