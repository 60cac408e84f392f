#include <string>
#include <vector>

#include "kit_fixture.h"

namespace console::testing {
namespace {

class HelpPages : public KitTest {};

struct PageCase {
  int page;
  int rows;
  std::string firstText;  // the first text row, from column 2
  std::string lastText;   // the last text row, from column 2
};

const PageCase kPages[] = {
    {0, 8, " STEP 1. Select the database hierarchy.",
     " database left to choose from, this question will be skipped."},
    {1, 7, " STEP 2. The data entry screens.",
     " screens entered into the Generator Startup Screen."},
    {2, 8, " STEP 3. Link to prior database.",
     " current database, it will automatically be added by the template."},
    {3, 7, "  If you exit now, the generator will not be able to generate the application",
     "   at least one Data Entry screen and at least one Index per database level"},
    {4, 8, " STEP 4. Search Criteria screen. (Optional)",
     " fields in the database that the screen is being used for will be active."},
    {5, 9, " STEP 5. Indexes for the database.",
     " Or select <Exit> if you want to stop creating indexes."},
    {6, 8, " STEP 6. Enter desciption of the index.",
     " you can then enter another, until all three have been set."},
    {7, 16, " STEP 7. Use one of the following keys:",
     "   at least one Data Entry screen and at least one Index per database level"},
};

std::string Padded(const std::string& text) {
  return text + std::string(78 - text.size(), ' ');
}

TEST_F(HelpPages, EachPageLiesFromRow3AndTheScreenComesBack) {
  for (const PageCase& c : kPages) {
    SCOPED_TRACE(::testing::Message() << "page " << c.page);
    SetUp();
    FillPattern();
    const Memory before = platform::Display().Memory;
    keys_.Push({0x1E61});
    ShowHelp(c.page);
    EXPECT_EQ(platform::Display().Memory, before);  // restored exactly
    EXPECT_EQ(keys_.Pending(), 0u);
    ASSERT_EQ(keys_.Screens.size(), 1u);
    const Memory& shown = keys_.Screens[0];
    const int top = 3, bottom = 3 + c.rows - 1;

    EXPECT_EQ(TextOf(shown, top), "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(TextOf(shown, top + 1), "\xBA" + Padded(c.firstText) + "\xBA");
    EXPECT_EQ(TextOf(shown, bottom - 1), "\xBA" + Padded(c.lastText) + "\xBA");
    EXPECT_EQ(TextOf(shown, bottom), "\xC8" + std::string(26, '\xCD') +
                                         " Press any key to continue " + std::string(25, '\xCD') +
                                         "\xBC");
    for (int x = 1; x <= 80; ++x) {
      EXPECT_EQ(AttrOf(shown, x, top), 0x09) << x;
      EXPECT_EQ(AttrOf(shown, x, bottom), x >= 28 && x <= 54 ? 0x70 : 0x09) << x;
    }
    for (int y = top + 1; y < bottom; ++y) {
      EXPECT_EQ(AttrOf(shown, 1, y), 0x09);
      EXPECT_EQ(AttrOf(shown, 80, y), 0x09);
    }
    // Rows above and below the page are never touched.
    for (int y : {1, 2, bottom + 1, 25}) EXPECT_EQ(TextOf(shown, y), TextOf(before, y)) << y;
  }
}

TEST_F(HelpPages, TextAttributes) {
  struct Case {
    int page;
    int y;         // screen row
    int from, to;  // columns
    std::uint8_t attr;
  };
  const Case cases[] = {
      {0, 4, 2, 2, 0x0F},                         // the space before the step number
      {0, 4, 3, 9, 0x0C},                         // "STEP 1."
      {0, 4, 10, 40, 0x0E},                       // the title
      {0, 6, 2, 79, 0x0F},                        // body text
      {0, 5, 2, 79, 0x0F},                        // a blank row
      {7, 6, 2, 8, 0x0B},                         // "{PgDn} "
      {7, 6, 9, 79, 0x0F},  {7, 7, 2, 79, 0x0F},  // a continuation row
      {7, 13, 2, 8, 0x0B},                        // "{F10}  "
      {7, 16, 2, 79, 0x0A},                       // "You MUST Enter ..."
      {7, 17, 2, 79, 0x0A},                       // "at least one Data Entry ..."
      {3, 4, 2, 79, 0x0F},  {3, 7, 2, 79, 0x0A}, {3, 8, 2, 79, 0x0A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "page " << c.page << " row " << c.y);
    SetUp();
    keys_.Push({0x1E61});
    ShowHelp(c.page);
    const Memory& shown = keys_.Screens.at(0);
    for (int x = c.from; x <= c.to; ++x) EXPECT_EQ(AttrOf(shown, x, c.y), c.attr) << x;
  }
}

TEST_F(HelpPages, QuotedTextsKeepTheirSpelling) {
  struct Case {
    int page;
    int y;
    std::string text;
  };
  const Case cases[] = {
      {0, 8, " list of choices.  When you get to Last lelvel database and there is only one"},
      {3, 5, "  because at least one of the database have not been defined fully."},
      {6, 4, " STEP 6. Enter desciption of the index."},
      {7, 6, "{PgDn} - Moves to the next database level and allows you to enter data"},
      {7, 10, "{F9}   - Allows you to re-enter data for the currently displayed level."},
      {5, 9, " index. When you have completed the index, select <Exit> from the menu."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    keys_.Push({0x1E61});
    ShowHelp(c.page);
    EXPECT_EQ(TextOf(keys_.Screens.at(0), c.y, 2, 79), Padded(c.text));
  }
}

TEST_F(HelpPages, MonochromeLeavesThePageAsStored) {
  SetMono();
  keys_.Push({0x1E61});
  ShowHelp(0);
  EXPECT_EQ(AttrOf(keys_.Screens.at(0), 3, 4), 0x0C);
  EXPECT_EQ(AttrOf(keys_.Screens.at(0), 30, 10), 0x70);
}

TEST_F(HelpPages, UnknownPageDoesNothing) {
  FillPattern();
  const Memory before = platform::Display().Memory;
  keys_.Push({0x1E61});
  ShowHelp(8);
  ShowHelp(-1);
  EXPECT_EQ(platform::Display().Memory, before);
  EXPECT_EQ(keys_.Pending(), 1u);
}

// A click anywhere takes the page away as a key does; the wheel leaves it.
TEST_F(HelpPages, AClickEndsThePageTheWheelDoesNot) {
  FillPattern();
  const Memory before = platform::Display().Memory;
  keys_.PushMouse(platform::MouseKind::WheelDown, 40, 5);
  keys_.PushMouse(platform::MouseKind::WheelUp, 40, 5);
  keys_.Click(80, 25);
  keys_.Push({keys::Enter});
  ShowHelp(3);
  EXPECT_EQ(keys_.Waits(), 3);
  EXPECT_EQ(keys_.Pending(), 1u);
  EXPECT_EQ(platform::Display().Memory, before);
}

TEST_F(HelpPages, KeyWaitEndingStillRestoresTheScreen) {
  FillPattern();
  const Memory before = platform::Display().Memory;
  EXPECT_THROW(ShowHelp(7), platform::KeyWaitEnded);
  EXPECT_EQ(platform::Display().Memory, before);
}

}  // namespace
}  // namespace console::testing
