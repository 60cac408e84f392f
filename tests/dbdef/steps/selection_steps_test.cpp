// The database, data entry screens, link and search criteria steps, driven by key queues.
#include <gtest/gtest.h>

#include "dbdef/steps/database_selection.h"
#include "dbdef/steps/link_step.h"
#include "dbdef/steps/screens_step.h"
#include "dbdef/steps/search_step.h"
#include "tests/dbdef/steps/steps_fixture.h"

namespace dbdef::test {
namespace {

// Element 0 of the result is level 1, because levels and databases count from 1 while the vector
// counts from 0. {3, 2, 1} therefore reads: level 1 holds database 3, level 2 database 2, level 3
// database 1.
std::vector<int> LevelOrder() {
  std::vector<int> order;
  for (int l = 1; l <= Model().DatabaseCount; ++l) order.push_back(Model().Levels[l].Database);
  return order;
}

// ---- Database selection ----

class DatabaseSelectionTest : public StepsTest {};

// A choice is a swap, not an insertion. Two Rights move the bar from CUST to ITEMS, so databases 1
// and 3 trade levels and ORDERS stays on level 2: {3, 2, 1}. An insertion would have given {3, 1,
// 2}.
TEST_F(DatabaseSelectionTest, ThreeDatabasesBuildTheLevelOrderFromTheTop) {
  Load({"CUST", "ORDERS", "ITEMS"}, {"S1"});
  keys_.Push({keys::Right, keys::Right, keys::Enter});
  SelectDatabase(1);
  ASSERT_FALSE(console::Pick().Aborted);
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens[0], 3)), " Select level 1 database for this application:");
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens[0], 5, 3, 77)),
            "CUST               ORDERS             ITEMS");
  EXPECT_EQ(Items(3), (std::vector<std::string>{"CUST", "ORDERS", "ITEMS"}));
  EXPECT_EQ(LevelOrder(), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(Model().PickedName.Str(), "ITEMS");
  // The chosen database is no longer free, while CUST, which only moved down to level 3, still is.
  EXPECT_FALSE(Model().Databases[3].Free);
  EXPECT_TRUE(Model().Databases[1].Free);

  // Level 2 offers what is left, the database now on level 2 first and preselected.
  keys_.Push({keys::Enter});
  SelectDatabase(2);
  // ITEMS was taken by level 1 and has dropped out. The rest follow the current level order, not
  // the load order, so ORDERS (level 2) precedes CUST (level 3).
  EXPECT_EQ(Items(2), (std::vector<std::string>{"ORDERS", "CUST"}));
  EXPECT_EQ(console::Pick().PickChoice, 1);
  // The queue keeps counting screens across calls. The first question read three keys and filled
  // Screens[0] to [2], so index 3 is the first wait of the second question.
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens[3], 3)), " Select level 2 database for this application:");
  EXPECT_EQ(LevelOrder(), (std::vector<int>{3, 2, 1}));
  EXPECT_FALSE(Model().Databases[2].Free);
}

TEST_F(DatabaseSelectionTest, KeepingTheDatabaseStillClearsTheLevelsDefinedFlag) {
  Load({"CUST", "ORDERS"}, {"S1"});
  // Load ends by putting the model into its start state, so whatever a test wants to find there
  // has to be set after it.
  Model().Levels[1].Defined = true;
  Model().Levels[2].Defined = true;
  keys_.Push({keys::Enter});
  SelectDatabase(1);
  EXPECT_EQ(LevelOrder(), (std::vector<int>{1, 2}));
  EXPECT_FALSE(Model().Levels[1].Defined);
  EXPECT_TRUE(Model().Levels[2].Defined);
  EXPECT_FALSE(Model().Databases[1].Free);
}

// The bar stands on ORDERS when F10 comes, so a step that took the item under the bar would show
// it here: the order would become {2, 1, 3}, database 2 would lose Free and level 1 its Defined
// flag.
TEST_F(DatabaseSelectionTest, F10ChangesNothing) {
  Load({"CUST", "ORDERS", "ITEMS"}, {"S1"});
  Model().Levels[1].Defined = true;
  keys_.Push({keys::Right, keys::F10});
  SelectDatabase(1);
  EXPECT_TRUE(console::Pick().Aborted);
  EXPECT_EQ(LevelOrder(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(Model().Levels[1].Defined);
  EXPECT_TRUE(Model().Databases[2].Free);
}

// Two databases of one name (a hand-edited list): the chosen item's position decides.
TEST_F(DatabaseSelectionTest, TheChosenPositionDecidesBetweenEqualNames) {
  Load({"SAME", "OTHER", "SAME"}, {"S1"});
  keys_.Push({keys::Enter});
  SelectDatabase(1);  // level 1 keeps database 1
  // Level 2 is offered OTHER and SAME, databases 2 and 3. Looking the chosen text up by name from
  // the start would hit database 1, which level 1 already holds; item 2 has to lead to database 3,
  // which then trades levels with database 2.
  keys_.Push({keys::Right, keys::Enter});
  SelectDatabase(2);  // the second item is database 3
  EXPECT_EQ(LevelOrder(), (std::vector<int>{1, 3, 2}));
  EXPECT_FALSE(Model().Databases[3].Free);
  EXPECT_TRUE(Model().Databases[2].Free);
}

// The link that goes is the one held by the database standing just above the lower of the two
// swapped levels, after the swap. For levels 1 and 3 that is level 2, database 2; for levels 1 and
// 2 it is level 1, now also database 2; for levels 2 and 4 it is level 3, database 3. The other
// links stay with their databases, even with those that moved, and a choice that swaps nothing
// clears nothing.
TEST_F(DatabaseSelectionTest, ASwapEmptiesTheLinkIntoTheLowerLevel) {
  struct Case {
    const char* what;
    int level;
    int moves;  // Right presses: the chosen item is moves + 1
    std::vector<int> order;
    std::vector<bool> linkKept;  // per database 1..4
  };
  const Case cases[] = {
      // Level 1 takes level 3's database: level 2's database links into level 3.
      {"level 1 with level 3", 1, 2, {3, 2, 1, 4}, {true, false, true, true}},
      // Level 1 takes level 2's database: that one now sits on level 1 above level 2.
      {"level 1 with level 2", 1, 1, {2, 1, 3, 4}, {true, false, true, true}},
      // Level 2 takes level 4's database.
      {"level 2 with level 4", 2, 2, {1, 4, 3, 2}, {true, true, false, true}},
      {"level 2 keeps its own", 2, 0, {1, 2, 3, 4}, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load({"A", "B", "C", "D"}, {"S1"});
    for (int d = 1; d <= 4; ++d) {
      Model().Databases[d].LinkField = "F" + std::to_string(d);
      Model().Databases[d].LinkExpression = "E" + std::to_string(d);
    }
    // The menu runs from the asked level downwards, so item moves + 1 is the database on level
    // c.level + moves. For level 2 with two moves that is level 4, database 4. With no moves
    // nothing is pushed here and Enter takes the preselected item.
    keys_.Push(keys::Right, c.moves);
    keys_.Push({keys::Enter});
    SelectDatabase(c.level);
    EXPECT_EQ(LevelOrder(), c.order);
    for (int d = 1; d <= 4; ++d) {
      // Field and expression are checked separately because they have to be emptied or kept
      // together. linkKept counts from 0, databases from 1.
      EXPECT_EQ(!Model().Databases[d].LinkField.Empty(), c.linkKept[d - 1]) << "database " << d;
      EXPECT_EQ(!Model().Databases[d].LinkExpression.Empty(), c.linkKept[d - 1]) << d;
    }
    EXPECT_FALSE(Model().Levels[c.level + c.moves].Defined);
  }
}

// ---- Data entry screens ----

TEST(ScreenLinesTest, Line1TakesNamesWhileShorterThan47) {
  ScreenLines lines;
  for (const char* n : {"SCREEN01", "SCREEN02", "SCREEN03", "SCREEN04", "SCREEN05", "S6"}) {
    lines.Add(n);
  }
  EXPECT_EQ(lines.Line1.Str(), "SCREEN01, SCREEN02, SCREEN03, SCREEN04,");
  EXPECT_EQ(lines.Line2.Str(), "SCREEN05, S6");

  // A short name that would still fit goes to line 2 once line 2 has begun.
  ScreenLines edge;
  for (const char* n : {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "BBBB", "C"}) edge.Add(n);
  EXPECT_EQ(edge.Line1.size(), 43u);  // 42 + ","
  EXPECT_EQ(edge.Line2.Str(), "BBBB, C");

  ScreenLines fits;  // 40 + 2 + 4 = 46 characters: still line 1
  for (const char* n : {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "BBBB"}) fits.Add(n);
  EXPECT_EQ(fits.Line1.size(), 46u);
  EXPECT_TRUE(fits.Line2.Empty());
}

// The limit is 47 characters, the width of columns 33 to 79. A longer text is shown as "..." and
// its last 44 characters: the six names here make 58, so the first 14 are dropped and the cut
// falls inside SCREEN06. Exactly 47 still passes uncut.
TEST(ScreenLinesTest, AnOverlongSecondLineShowsItsEnd) {
  char buffer[48];
  common::ShortString<255> line2("SHORT, LINE");
  EXPECT_EQ(VisibleLine2(line2, buffer), "SHORT, LINE");
  line2 = std::string(47, 'x');
  EXPECT_EQ(VisibleLine2(line2, buffer).size(), 47u);
  line2 = "SCREEN05, SCREEN06, SCREEN07, SCREEN08, SCREEN09, SCREEN10";
  EXPECT_EQ(VisibleLine2(line2, buffer), "...EN06, SCREEN07, SCREEN08, SCREEN09, SCREEN10");
}

class ScreensStepTest : public StepsTest {};

TEST_F(ScreensStepTest, ChosenScreensAreStoredAndShown) {
  Load({"CUST"}, {"CUSTSCR", "ORDSCR", "ORDSRCH"});
  // Menu: <Exit> <Restart> CUSTSCR ORDSCR / ORDSRCH; the bar starts on <Exit>.
  keys_.Push({keys::Right, keys::Right, keys::Right, keys::Enter});  // ORDSCR
  keys_.Push({keys::End, keys::Enter});                              // ORDSRCH, now the last
  keys_.Push({keys::Enter});                                         // <Exit>
  SelectScreens("CUST", 1);
  const LevelEntry& level = Model().Levels[1];
  ASSERT_EQ(level.ScreenTotal, 2);
  // What is stored is the screen's position among the loaded names, not its place in the menu:
  // ORDSCR is menu item 4 but screen 2.
  EXPECT_EQ(level.ScreenNumbers[1], 2);
  EXPECT_EQ(level.ScreenNumbers[2], 3);
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens[0], 3)),
            " Select the data entry screens for database CUST:");
  EXPECT_EQ(RowOf(keys_.Screens[0], 12, 3, 31), "Data entry screens..........:");
  // Mind the argument order: AttrOf takes column then row, whereas RowOf takes the row first and
  // then the column range.
  EXPECT_EQ(AttrOf(keys_.Screens[0], 3, 12), 0x1E) << "label highlighted while asking";
  // The second menu no longer offers ORDSCR.
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens[4], 5, 3, 77)),
            "<Exit>             <Restart>          CUSTSCR            ORDSRCH");
  EXPECT_EQ(Trimmed(test_support::RowText(12, 33, 79)), "ORDSCR, ORDSRCH");
  EXPECT_EQ(test_support::RowAttrs(12, 33, 33), "1E");
  EXPECT_EQ(test_support::RowAttrs(12, 3, 3), "1B") << "label back in light cyan";
}

TEST_F(ScreensStepTest, RestartBeginsAgainWithTheWholeList) {
  Load({"CUST"}, {"S1", "S2", "S3"});
  keys_.Push({keys::Right, keys::Right, keys::Enter});  // S1
  keys_.Push({keys::Right, keys::Enter});               // <Restart>
  // End lands on S3 whether or not S1 is back in the list. That the restart gave S1 up shows in
  // the total of 1 and in S3 sitting in slot 1.
  keys_.Push({keys::End, keys::Enter});                 // S3 (the whole list again)
  keys_.Push({keys::Enter});
  SelectScreens("CUST", 1);
  EXPECT_EQ(Model().Levels[1].ScreenTotal, 1);
  EXPECT_EQ(Model().Levels[1].ScreenNumbers[1], 3);
  EXPECT_EQ(Trimmed(test_support::RowText(12, 33, 79)), "S3");
}

TEST_F(ScreensStepTest, ThirteenScreensEndTheStepAndTheSecondLineKeepsTheFrame) {
  Load({"CUST"},
       {"SCREEN01", "SCREEN02", "SCREEN03", "SCREEN04", "SCREEN05", "SCREEN06", "SCREEN07",
        "SCREEN08", "SCREEN09", "SCREEN10", "SCREEN11", "SCREEN12", "SCREEN13", "SCREEN14"});
  // Two Rights from <Exit> reach the first screen still offered. As chosen screens leave the menu,
  // the same three keys pick screens 1 to 13 in turn.
  for (int i = 0; i < 13; ++i) keys_.Push({keys::Right, keys::Right, keys::Enter});
  keys_.Push({keys::Enter});  // not read: the step ends by itself
  SelectScreens("CUST", 1);
  EXPECT_EQ(keys_.Pending(), 1u);
  ASSERT_EQ(Model().Levels[1].ScreenTotal, 13);
  for (int n = 1; n <= 13; ++n) EXPECT_EQ(Model().Levels[1].ScreenNumbers[n], n);
  EXPECT_EQ(Trimmed(test_support::RowText(12, 33, 79)), "SCREEN01, SCREEN02, SCREEN03, SCREEN04,");
  EXPECT_EQ(test_support::RowText(13, 33, 79), "...EN09, SCREEN10, SCREEN11, SCREEN12, SCREEN13");
  // SetUp fills the display with blanks, so these double vertical bars (0xBA) were drawn during
  // the step.
  EXPECT_EQ(platform::CharAt(80, 13), 0xBA);
  EXPECT_EQ(platform::CharAt(1, 13), 0xBA);
  EXPECT_EQ(platform::CharAt(80, 12), 0xBA);
}

TEST_F(ScreensStepTest, AReEntryPreselectsTheFormerScreensInOrder) {
  Load({"CUST"}, {"S1", "S2", "S3", "S4", "S5"});
  LevelEntry& level = Model().Levels[1];
  level.ScreenNumbers[1] = 2;
  level.ScreenNumbers[2] = 5;
  level.ScreenTotal = 2;
  // The first two Enters accept screens 2 and 5 as preselected. No third former screen exists, so
  // the bar then rests on <Exit> and the last Enter ends the step.
  keys_.Push({keys::Enter, keys::Enter, keys::Enter});
  SelectScreens("CUST", 1);
  EXPECT_EQ(level.ScreenTotal, 2);
  EXPECT_EQ(level.ScreenNumbers[1], 2);
  EXPECT_EQ(level.ScreenNumbers[2], 5);
}

TEST_F(ScreensStepTest, ExitAtOnceClearsTheScreensAndF10KeepsThemAsTheyWere) {
  Load({"CUST"}, {"S1", "S2", "S3"});
  LevelEntry& level = Model().Levels[1];
  level.ScreenNumbers[1] = 1;
  level.ScreenNumbers[2] = 2;
  level.ScreenNumbers[3] = 3;
  level.ScreenTotal = 3;

  keys_.Push(
      {keys::Right, keys::Right, keys::Right, keys::Enter, keys::F10});  // S3 first, then F10
  SelectScreens("CUST", 1);
  EXPECT_TRUE(console::Pick().Aborted);
  EXPECT_EQ(level.ScreenTotal, 3);
  EXPECT_EQ(level.ScreenNumbers[1], 1);  // the pick of the abandoned pass is undone
  EXPECT_EQ(level.ScreenNumbers[2], 2);
  EXPECT_EQ(level.ScreenNumbers[3], 3);

  // The flag lives in the shared pick list, so the F10 of the first pass is cleared before the
  // second question.
  console::Pick().Aborted = false;
  // Home is needed because the bar starts on the former first screen, not on <Exit>.
  keys_.Push({keys::Home, keys::Enter});
  SelectScreens("CUST", 1);
  EXPECT_EQ(level.ScreenTotal, 0);
}

TEST_F(ScreensStepTest, TwoScreensOfOneNameStoreTheSmallerNumber) {
  Load({"CUST"}, {"DUP", "OTHER", "DUP"});
  // The menu has four items to a row, so Down from <Exit> (item 1) reaches item 5. The second DUP
  // is screen 3, yet 1 is stored: here the name decides, unlike in the database selection, where
  // the position does.
  keys_.Push({keys::Down, keys::Enter, keys::Enter});  // the second DUP, item 5
  SelectScreens("CUST", 1);
  EXPECT_EQ(Model().Levels[1].ScreenTotal, 1);
  EXPECT_EQ(Model().Levels[1].ScreenNumbers[1], 1);
}

// ---- Link to prior database ----

class LinkStepTest : public StepsTest {
 protected:
  void SetUp() override {
    StepsTest::SetUp();
    // Load has to come before OpenParamFile, which takes the database and screen counts for the
    // file's header and screen records from the model.
    Load({"CUST", "ORDERS"}, {"S1"});
    OpenParamFile(
        {{1, "C", "CUSTNO", 6}, {1, "N", "AMOUNT", 8, 2}, {1, "M", "NOTES"}, {2, "C", "ORDNO", 6}});
  }
};

TEST_F(LinkStepTest, LevelOneHasNoLinkAndReadsNoKey) {
  // The argument is the level above the one being defined, so 0 stands for level 1, which has
  // nothing above it to link to.
  SelectLink(0);
  EXPECT_EQ(keys_.Waits(), 0);
  EXPECT_EQ(test_support::RowText(14, 32, 41), " <No link>");
  EXPECT_EQ(test_support::RowAttrs(14, 33, 33), "1E");
  EXPECT_TRUE(Model().Databases[1].LinkField.Empty());
}

TEST_F(LinkStepTest, TheChosenFieldAndItsKeyTermGoToTheHigherDatabase) {
  // This menu has no <Exit> or <Restart>, so one Right from CUSTNO is already AMOUNT. Its length 8
  // and decimals 2 in the parameter file become the numbers in STR(AMOUNT,8,2).
  keys_.Push({keys::Right, keys::Enter});
  SelectLink(1);
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens[0], 3)),
            " Which field links database CUST with database ORDERS?");
  // The label ends in column 31; the blanks in 32 to 40 show that the answer area is empty while
  // the question stands.
  EXPECT_EQ(RowOf(keys_.Screens[0], 14, 3, 40), "Link to prior database using:         ");
  EXPECT_EQ(Model().Databases[1].LinkField.Str(), "AMOUNT");
  EXPECT_EQ(Model().Databases[1].LinkExpression.Str(), "STR(AMOUNT,8,2)");
  EXPECT_TRUE(Model().Databases[2].LinkField.Empty());
  EXPECT_EQ(Trimmed(test_support::RowText(14, 33, 79)), "AMOUNT");
  EXPECT_EQ(test_support::RowAttrs(14, 3, 3), "1B");
}

TEST_F(LinkStepTest, TheFormerFieldIsPreselectedWhileTheScreensStillCarryIt) {
  struct Case {
    const char* former;
    int preselected;
  };
  for (const Case& c : {Case{"AMOUNT", 2}, Case{"GONE", 1}, Case{"", 1}}) {
    Model().Databases[1].LinkField = c.former;
    keys_.Push({keys::Enter});
    SelectLink(1);
    // Enter comes without any move, so the final choice equals the preselected item. A former name
    // that is not in the list falls back to item 1, just as an empty one does.
    EXPECT_EQ(console::Pick().PickChoice, c.preselected) << c.former;
  }
}

TEST_F(LinkStepTest, AShorterFieldReplacesALongerOneWithoutATail) {
  // A former link of 15 characters as the definition screen shows it, from column 32.
  console::PutText(32, 14, 0x1E, "LONGFIELDNAME15");
  keys_.Push({keys::Enter});
  SelectLink(1);
  // The old name covered columns 32 to 46. The new text is padded to 48 cells, 32 to 79, or
  // letters of the old one would remain after CUSTNO.
  EXPECT_EQ(test_support::RowText(14, 32, 79), " CUSTNO" + std::string(41, ' '));
  EXPECT_EQ(platform::CharAt(80, 14), 0x20) << "column 80 (the frame) is not written";
}

TEST_F(LinkStepTest, F10KeepsTheFormerLink) {
  Model().Databases[1].LinkField = "CUSTNO";
  Model().Databases[1].LinkExpression = "CUSTNO";
  // The bar is on AMOUNT when F10 comes, so a step that stored the item under the bar would change
  // both values.
  keys_.Push({keys::Right, keys::F10});
  SelectLink(1);
  EXPECT_TRUE(console::Pick().Aborted);
  EXPECT_EQ(Model().Databases[1].LinkField.Str(), "CUSTNO");
  EXPECT_EQ(Model().Databases[1].LinkExpression.Str(), "CUSTNO");
}

TEST_F(LinkStepTest, AMemoOnlyHigherDatabaseIsError5) {
  // SetUp has already opened a parameter file, and OpenParamFile writes to the same path again, so
  // the model's files are reset first.
  ResetModelFiles();
  OpenParamFile({{1, "M", "NOTES"}, {2, "C", "ORDNO"}});
  const fs::path include = CreateIncludeFile();
  // Database 2 does have a usable field, but the link is chosen from database 1, whose single
  // field is a memo. The step ends the program with code 5 before any key is read, hence the call
  // inside ExitCodeOf.
  EXPECT_EQ(ExitCodeOf([] { SelectLink(1); }), 5);
  EXPECT_EQ(keys_.Waits(), 0);
  EXPECT_EQ(ReadFile(include),
            CrLf({" Databases containing all MEMO type fields are not allowed", "<<STOP>>"}));
}

// ---- Titles ----

// Each question's title row shows only that question, whatever stood there before.
TEST_F(LinkStepTest, ATitleLeavesNoTailOfTheLongerTitleBefore) {
  keys_.Push({keys::Enter});
  SelectLink(1);
  keys_.Push({keys::Enter});  // a shorter title
  SelectSearchScreen("X", 2);
  // Each question reads one key, so Screens[0] belongs to the link question and Screens[1] to the
  // search question.
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens[0], 3)),
            " Which field links database CUST with database ORDERS?");
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens[1], 3)),
            " Select the search criteria screen for database X:");
}

// ---- Search criteria screen ----

class SearchStepTest : public StepsTest {};

TEST_F(SearchStepTest, ChoicesExitAndF10) {
  struct Case {
    const char* what;
    const char* before;
    std::vector<std::uint16_t> keys;
    const char* after;
    bool aborted;
  };
  const std::vector<Case> cases = {
      {"a screen", "", {keys::Right, keys::Right, keys::Enter}, "S2", false},
      {"<Exit> removes the former one", "S3", {keys::Home, keys::Enter}, "", false},
      {"the former one preselected", "S3", {keys::Enter}, "S3", false},
      // F10 leaves the question: the former answer stays, wherever the bar stood.
      {"F10 on the former screen keeps it", "S3", {keys::F10}, "S3", true},
      {"F10 on another screen keeps the former",
       "S3",
       {keys::Home, keys::Right, keys::F10},
       "S3",
       true},
      {"F10 on <Exit> keeps the former", "S3", {keys::Home, keys::F10}, "S3", true},
      {"F10 with none before", "", {keys::Right, keys::F10}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load({"CUST"}, {"S1", "S2", "S3"});
    // A level keeps its search screen by name, whereas its data entry screens are kept by number.
    // An empty name means none.
    Model().Levels[1].SearchScreen = c.before;
    for (auto k : c.keys) keys_.Push({k});
    SelectSearchScreen("CUST", 1);
    EXPECT_EQ(Model().Levels[1].SearchScreen.Str(), c.after);
    EXPECT_EQ(console::Pick().Aborted, c.aborted);
    // The row shows the answer that holds after the step, so after F10 the former name has to be
    // back on display.
    EXPECT_EQ(Trimmed(test_support::RowText(15, 33, 79)), c.after);
    EXPECT_EQ(test_support::RowText(15, 3, 31), "Search criteria screen......:");
    EXPECT_EQ(test_support::RowAttrs(15, 3, 3), "1B");
    console::Pick().Aborted = false;
  }
  // The queue is not reset between cases, so Screens[0] is the first wait of the first case.
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens[0], 3)),
            " Select the search criteria screen for database CUST:");
}

// A shorter title leaves nothing of a longer one beside it; the cells keep their colours.
TEST_F(SearchStepTest, TheTitleRowHoldsOnlyTheNewTitle) {
  Load({"CUST"}, {"S1"});
  // All 80 cells get an "x" in 0x1A, which differs from the 0x1B background of SetUp. Leftover
  // letters and changed colours can then both be told apart from untouched cells.
  console::PutText(1, 3, 0x1A, std::string(80, 'x'));
  keys_.Push({keys::Enter});
  SelectSearchScreen("CUST", 1);
  const std::string title = " Select the search criteria screen for database CUST:";
  EXPECT_EQ(RowOf(keys_.Screens[0], 3), title + std::string(80 - title.size(), ' '));
  std::string menuAttrs;
  // The title is 53 characters long, so columns 60 to 80 lie in the blanked part: their letters
  // must go while their colour stays. RowAttrs gives two hex digits per cell, here 21 times "1A".
  for (int x = 60; x <= 80; ++x) menuAttrs += "1A";
  EXPECT_EQ(test_support::RowAttrs(3, 60, 80), menuAttrs);
}

}  // namespace
}  // namespace dbdef::test
