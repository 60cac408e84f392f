// The navigation keys of the definition screen, the completeness question and its answers.
#include "dbdef/navigation.h"

#include <gtest/gtest.h>

#include "dbdef/definition_screen.h"
#include "tests/dbdef/steps/steps_fixture.h"

namespace dbdef::test {
namespace {

// Drives NavigateLevels over a model filled by hand, so the key loop is tested without running the
// definition steps first. A test loads finished levels, queues keys or clicks, calls Navigate with
// a starting level and then checks the result, the level left in level_, the bells and the Free
// flags. False means a level is to be entered, with its database set Free; true means F10 found
// the definition complete. The queue keeps a picture of the screen at each wait, so Screens[n]
// shows what stood there when input n was read.
class NavigationTest : public StepsTest {
 protected:
  // Three levels, each entered and fully defined.
  void DefinedLevels(int count) {
    static const char* const names[] = {"CUST", "ORDERS", "ITEMS"};
    DefinitionModel& m = Model();
    m.DatabaseCount = static_cast<std::int16_t>(count);
    for (int l = 1; l <= count; ++l) {
      m.Databases[l].Name = names[l - 1];
      m.Levels[l].Database = static_cast<std::uint8_t>(l);
      m.Levels[l].Entered = true;
      m.Levels[l].Defined = true;
      // From here on come the values the completeness question looks at besides Defined: a screen,
      // an index, a name and a link. Leave one out and F10 raises the question instead of
      // returning true.
      m.Levels[l].ScreenTotal = 1;
      m.Levels[l].ScreenNumbers[1] = 1;
      m.IndexSets[l].IndexCount = 1;
      // The link is stored with the upper database of a pair: the one on level 1 holds the link
      // into level 2.
      m.Databases[l].LinkField = "LINK";
    }
    m.ScreenCount = 1;
    m.ScreenNames[1] = "SCR";
  }
  // The level goes in and comes out through level_, so a test reads the level reached there after
  // the call.
  bool Navigate(int start) {
    level_ = static_cast<std::int16_t>(start);
    return NavigateLevels(level_);
  }
  std::int16_t level_ = 0;
};

TEST_F(NavigationTest, TheKeyTable) {
  struct Case {
    const char* what;
    int levels;
    int start;
    std::vector<std::uint16_t> keys;
    bool result;
    int level;
    int bells;
    int freed;  // the database whose Free is set, 0 for none
  };
  // The last key of a row must be one that ends the loop, or the queue would run dry. In "PgUp at
  // level 1" the first key only rings, the level stays 1, and F9 then frees database 1.
  const std::vector<Case> cases = {
      {"F9", 3, 2, {keys::F9}, false, 2, 0, 2},
      {"F10, all defined", 3, 2, {keys::F10}, true, 2, 0, 0},
      {"PgUp at level 1", 3, 1, {keys::PgUp, keys::F9}, false, 1, 1, 1},
      {"PgDn at the last level", 3, 3, {keys::PgDn, keys::F9}, false, 3, 1, 3},
      {"PgUp", 3, 3, {keys::PgUp, keys::PgUp, keys::F9}, false, 1, 0, 1},
      {"PgDn onto entered levels", 3, 1, {keys::PgDn, keys::PgDn, keys::F9}, false, 3, 0, 3},
      {"keypad PgUp and PgDn", 3, 2, {0x4939, 0x5133, 0x5133, keys::F10}, true, 3, 0, 0},
      {"other keys do nothing",
       3,
       2,
       {keys::Enter, keys::Esc, Char('y'), keys::F8, keys::Up, keys::Home, keys::F9},
       false,
       2,
       0,
       2},
      {"F1 shows help, then the loop goes on",
       3,
       2,
       {keys::F1, keys::Enter, keys::F9},
       false,
       2,
       0,
       2},
      {"one database: both pages ring", 1, 1, {keys::PgUp, keys::PgDn, keys::F10}, true, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    DefinedLevels(c.levels);
    for (auto k : c.keys) keys_.Push({k});
    EXPECT_EQ(Navigate(c.start), c.result);
    EXPECT_EQ(keys_.Pending(), 0u);
    EXPECT_EQ(level_, c.level);
    EXPECT_EQ(platform::Display().Bells, c.bells);
    // Level and database numbers agree here because DefinedLevels puts database l on level l, so
    // freed can be compared with d directly.
    for (int d = 1; d <= c.levels; ++d) EXPECT_EQ(Model().Databases[d].Free, d == c.freed) << d;
  }
}

TEST_F(NavigationTest, TheKeyLineAndThePromptAreDrawnAndAbortedCleared) {
  DefinedLevels(2);
  // Set beforehand so that the check after the call proves navigation clears a leftover abort.
  console::Pick().Aborted = true;
  // Filling the screen with a visible letter shows which rows get drawn: blanks in rows 3 to 9
  // must have been written, while row 10 still reads "AA".
  platform::Display().Memory.fill(0x4F41);
  keys_.Push({keys::F9});
  Navigate(1);
  EXPECT_FALSE(console::Pick().Aborted);
  const Memory& at = keys_.Screens[0];
  EXPECT_EQ(RowOf(at, 24),
            "  F1=Help   F9=Enter info    F10=Exit        PgUp=prev level   PgDn=next level  ");
  // Turns the attributes of row 24 into one letter per column so that they compare as a single
  // string. The W runs take in the blanks before a key name and the name, the C runs start at its
  // equals sign: columns 1 to 4, then 5 to 9 for "=Help". An unexpected attribute shows up as a
  // question mark.
  const std::string attrs24 = [&] {
    std::string s;
    for (int x = 1; x <= 80; ++x)
      s += AttrOf(at, x, 24) == 0x1F ? 'W' : AttrOf(at, x, 24) == 0x1B ? 'C' : '?';
    return s;
  }();
  EXPECT_EQ(attrs24, std::string(4, 'W') + std::string(5, 'C') + std::string(5, 'W') +
                         std::string(12, 'C') + std::string(6, 'W') + std::string(5, 'C') +
                         std::string(12, 'W') + std::string(11, 'C') + std::string(7, 'W') +
                         std::string(13, 'C'));
  for (int row = 3; row <= 9; ++row) {
    const std::string expected =
        row == 6 ? std::string(25, ' ') + "Press key to make selection" + std::string(28, ' ')
                 : std::string(80, ' ');
    EXPECT_EQ(RowOf(at, row), expected) << row;
    EXPECT_EQ(AttrOf(at, 1, row), 0x1E) << row;
  }
  EXPECT_EQ(AttrOf(at, 26, 6), 0x1F);
  EXPECT_EQ(RowOf(at, 10, 1, 2), "AA") << "row 10 is not cleared";
}

TEST_F(NavigationTest, PgDnOntoALevelNotEnteredRunsItsSteps) {
  DefinedLevels(3);
  Model().Levels[3].Entered = false;
  Model().Levels[3].Defined = false;
  // The first PgDn stops on level 2, which was entered before, and waits again. The second reaches
  // level 3 and returns at once, so F9 stays in the queue and database 3 is freed without it.
  keys_.Push({keys::PgDn, keys::PgDn, keys::F9});
  EXPECT_FALSE(Navigate(1));
  EXPECT_EQ(level_, 3);
  EXPECT_EQ(keys_.Pending(), 1u);
  EXPECT_TRUE(Model().Databases[3].Free);
  EXPECT_FALSE(Model().Databases[2].Free);
  EXPECT_EQ(test_support::RowText(11, 18, 19), " 3");
}

TEST_F(NavigationTest, TheQuestionNamesTheFirstLevelNotDefined) {
  struct Case {
    const char* what;
    void (*breakIt)(DefinitionModel&);
    int v;
  };
  // Four rows leave Defined set and spoil the data behind it, since the flag alone must not be
  // enough. Emptying the link of database 1 is reported as level 2, the level that link leads
  // into.
  const Case cases[] = {
      {"flag clear", [](DefinitionModel& m) { m.Levels[2].Defined = false; }, 2},
      {"flag set but no screen any more", [](DefinitionModel& m) { m.Levels[3].ScreenTotal = 0; },
       3},
      {"flag set but the link above emptied",
       [](DefinitionModel& m) { m.Databases[1].LinkField.Clear(); }, 2},
      {"flag set but no index", [](DefinitionModel& m) { m.IndexSets[3].IndexCount = 0; }, 3},
      {"flag set but an empty name", [](DefinitionModel& m) { m.Databases[1].Name.Clear(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    DefinedLevels(3);
    c.breakIt(Model());
    // Keys other than Y, N and F1 are ignored; lower-case n answers.
    keys_.Push({keys::F10, Char('x'), keys::Enter, keys::F9, keys::F1, keys::Esc, Char('n')});
    // Answering no acts like F9 on the level named: navigation started on level 1, but level_
    // becomes v and that level's database is set Free.
    EXPECT_FALSE(Navigate(1));
    EXPECT_EQ(keys_.Pending(), 0u);
    EXPECT_EQ(level_, c.v);
    EXPECT_TRUE(Model().Databases[Model().Levels[c.v].Database].Free);
    // The one bell belongs to the question itself; the ignored keys add none.
    EXPECT_EQ(platform::Display().Bells, 1);
    const std::string question = "Database level " + std::to_string(c.v) +
                                 " is not fully defined. Cannot generate. Exit anyway? (Y/N) ";
    // Screens[0] is the wait that took F10, so the question first shows in Screens[1]. F1 is read
    // at Screens[4], which puts the help page in Screens[5]; Esc only closes it, and Screens[6] is
    // the question again, waiting for n.
    const Memory& asked = keys_.Screens[1];
    EXPECT_EQ(RowOf(asked, 25, 2, 1 + static_cast<int>(question.size())), question);
    EXPECT_EQ(AttrOf(asked, 2, 25), 0x1F);
    // F1 showed the warning page over rows 3 to 9, and the next key took it away.
    EXPECT_NE(RowOf(keys_.Screens[5], 3, 1, 1), " ");
    EXPECT_NE(Trimmed(RowOf(keys_.Screens[5], 4, 2, 79)).find("If you exit now"),
              std::string::npos);
    EXPECT_EQ(RowOf(keys_.Screens[6], 4), RowOf(keys_.Screens[1], 4));
  }
}

// A click on a key label of row 24 is that key; on the blanks between the labels, on other
// rows and at the question it does nothing.
TEST_F(NavigationTest, ClicksOnTheKeyLine) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> clicks;  // column, row
    bool result;
    int level;
    int freed;
  };
  // The clicks of a row are taken in order. For PgUp, column 46 is the first cell of its label and
  // moves from level 2 to 1; column 20 then lies in F9=Enter info and frees database 1.
  const std::vector<Case> cases = {
      {"F9=Enter info", {{13, 24}}, false, 2, 2},
      {"the last cell of F9=Enter info", {{25, 24}}, false, 2, 2},
      {"F10=Exit", {{37, 24}}, true, 2, 0},
      {"PgUp=prev level, then F9", {{46, 24}, {20, 24}}, false, 1, 1},
      {"PgDn=next level, then F10", {{78, 24}, {30, 24}}, true, 3, 0},
      {"F1=Help, a click takes it away, then F10", {{3, 24}, {60, 10}, {33, 24}}, true, 2, 0},
      {"blanks, other rows, then F9",
       {{1, 24},
        {2, 24},
        {10, 24},
        {28, 24},
        {42, 24},
        {62, 24},
        {79, 24},
        {15, 25},
        {15, 23},
        {13, 24}},
       false,
       2,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    DefinedLevels(3);
    for (auto [column, row] : c.clicks) keys_.Click(column, row);
    EXPECT_EQ(Navigate(2), c.result);
    EXPECT_EQ(keys_.Pending(), 0u);
    EXPECT_EQ(level_, c.level);
    // Clicks that hit no label are dropped silently, without a bell.
    EXPECT_EQ(platform::Display().Bells, 0);
    for (int d = 1; d <= 3; ++d) EXPECT_EQ(Model().Databases[d].Free, d == c.freed) << d;
  }
}

// Only the labels the screen shows count: the steps' key line has F1 and F10 alone.
TEST_F(NavigationTest, OnlyShownLabelsCount) {
  DefinedLevels(1);
  DrawDefinitionScreen();
  EXPECT_EQ(KeyLineClick(5, 24), keys::F1);
  EXPECT_EQ(KeyLineClick(32, 24), keys::F10);
  // Columns 15, 50 and 70 lie in the F9, PgUp and PgDn labels of the navigation key line, which is
  // not drawn here, so the result is 0 for no key.
  EXPECT_EQ(KeyLineClick(15, 24), 0);
  EXPECT_EQ(KeyLineClick(50, 24), 0);
  EXPECT_EQ(KeyLineClick(70, 24), 0);
}

TEST_F(NavigationTest, TheQuestionIgnoresTheMouse) {
  DefinedLevels(2);
  Model().Levels[2].Defined = false;
  keys_.Push({keys::F10});
  keys_.Click(2, 25);
  keys_.Click(74, 25);  // the "Y" of "(Y/N)"
  // This cell is in F10=Exit on the key line, which counts during navigation but not while the
  // question waits.
  keys_.Click(33, 24);
  keys_.PushMouse(platform::MouseKind::WheelDown, 40, 25);
  keys_.Push({Char('n')});
  EXPECT_FALSE(Navigate(1));
  EXPECT_EQ(level_, 2);
  // An empty queue together with level 2 shows that the mouse input was read and passed over, and
  // that n gave the answer.
  EXPECT_EQ(keys_.Pending(), 0u);
  EXPECT_EQ(platform::Display().Bells, 1);
}

TEST_F(NavigationTest, YesAbandonsTheDefinitionWithError8) {
  for (std::uint16_t yes : {Char('Y'), Char('y')}) {
    Fresh();
    DefinedLevels(2);
    Model().Levels[2].Defined = false;
    // The include file has to exist first, because the abort message and the stop line are read
    // back from it.
    const fs::path include = CreateIncludeFile();
    keys_.Push({keys::F10, yes});
    // Yes does not return from NavigateLevels; it leaves through the program exit, whose code is
    // caught here.
    EXPECT_EQ(ExitCodeOf([this] { Navigate(1); }), 8);
    EXPECT_EQ(ReadFile(include), CrLf({" Database definition aborted by user.", "<<STOP>>"}));
  }
}

}  // namespace
}  // namespace dbdef::test
