// The pick list as pictures: the box, its title and footer, the page of items and the
// bar, in colour and in monochrome, after each kind of move.
#include <string>
#include <vector>

#include "kit_fixture.h"

namespace console::testing {
namespace {

using namespace keys;
using test_support::AttrPicture;
using test_support::ScreenPicture;
using test_support::Window;
using Picture = std::vector<std::string>;

// The layout every caller uses: x 1, y 4, 3 rows of 4 columns of width 17.
constexpr int kX = 1, kY = 4, kRows = 3, kCols = 4, kWidth = 17;

// The title row and the box; the box's interior (the page of items).
const Window kTitleAndBox{.Top = 3, .Bottom = 8};
// The interior follows from the layout: 4 columns of 17 + 2 cells give 76 cells, columns 2 to 77,
// inside a frame on columns 1 and 78. The 3 item rows lie between the frame's edges on rows 4 and
// 8.
const Window kPage{.Top = 5, .Left = 2, .Bottom = 7, .Right = 77};

// c light cyan (frame), g light green (title ends, items), Y yellow (title's middle), i
// blue on light grey (bar, footer), all on blue; - a cell never written (black).
const test_support::AttrLegend kColours = {
    {0x1B, 'c'}, {0x1A, 'g'}, {0x1E, 'Y'}, {0x71, 'i'}, {0x00, '-'}};
// The same letters in monochrome: the background dropped, the bar black on light grey.
const test_support::AttrLegend kMono = {
    {0x0B, 'c'}, {0x0A, 'g'}, {0x0E, 'Y'}, {0x70, 'i'}, {0x00, '-'}};

// Pages of the items ITEM1..ITEMn.
const Picture kItems1To12 = {
    " ITEM1              ITEM2              ITEM3              ITEM4             ",
    " ITEM5              ITEM6              ITEM7              ITEM8             ",
    " ITEM9              ITEM10             ITEM11             ITEM12            ",
};
// Eight items fill two rows of four exactly, so a Down from the second row has no row to go to.
const Picture kItems1To8 = {
    " ITEM1              ITEM2              ITEM3              ITEM4             ",
    " ITEM5              ITEM6              ITEM7              ITEM8             ",
    "                                                                            ",
};
// The second row is short here, which lets Down aim at a place without an item: below item 3 would
// be item 7.
const Picture kItems1To6 = {
    " ITEM1              ITEM2              ITEM3              ITEM4             ",
    " ITEM5              ITEM6                                                   ",
    "                                                                            ",
};
// Scrolling goes by whole rows of four, so a page starts at 1, 5, 9 and so on. This one is two
// rows on from the first page.
const Picture kItems9To20 = {
    " ITEM9              ITEM10             ITEM11             ITEM12            ",
    " ITEM13             ITEM14             ITEM15             ITEM16            ",
    " ITEM17             ITEM18             ITEM19             ITEM20            ",
};
// The first page moved on by one row, as left by a single step past its bottom edge.
const Picture kItems5To16 = {
    " ITEM5              ITEM6              ITEM7              ITEM8             ",
    " ITEM9              ITEM10             ITEM11             ITEM12            ",
    " ITEM13             ITEM14             ITEM15             ITEM16            ",
};
// Forty items make ten rows, and End puts the tenth at the bottom of the page: the first item
// shown is 40 - 12 + 1 = 29.
const Picture kItems29To40 = {
    " ITEM29             ITEM30             ITEM31             ITEM32            ",
    " ITEM33             ITEM34             ITEM35             ITEM36            ",
    " ITEM37             ITEM38             ITEM39             ITEM40            ",
};
// A list opens on a whole page of 12 items and not on the page End would show. Choice 40 lies in
// the fourth such page, which starts at 3 * 12 + 1 = 37 and has only one row filled.
const Picture kItems37To40 = {
    " ITEM37             ITEM38             ITEM39             ITEM40            ",
    "                                                                            ",
    "                                                                            ",
};
// Fourteen items scrolled by one row; the last row holds only items 13 and 14.
const Picture kItems5To14 = {
    " ITEM5              ITEM6              ITEM7              ITEM8             ",
    " ITEM9              ITEM10             ITEM11             ITEM12            ",
    " ITEM13             ITEM14                                                  ",
};

// The number in the name equals the item's index in PickItems, so a test can derive the expected
// text from the expected choice.
std::string ItemName(int k) {
  return "ITEM" + std::to_string(k);
}

// PickList takes its items and starting choice from the shared Pick() state and leaves the final
// choice there, while the chosen text comes back through result_. The tests therefore Fill the
// state, queue their input, open the list, and then check the state, the text and the screen.
class PickListTest : public KitTest {
 protected:
  // Items are numbered from 1, so entry 0 of the table is left alone. Aborted is not touched
  // either: a test that needs it sets it separately, after any SetUp, which resets the state.
  void Fill(int count, int choice) {
    for (int k = 1; k <= count; ++k) Pick().PickItems[k] = ItemName(k);
    Pick().PickCount = static_cast<std::int16_t>(count);
    // The choice is stored unchecked on purpose, since some tests hand PickList a choice of 0 or
    // one beyond the count to see it brought into range.
    Pick().PickChoice = static_cast<std::int16_t>(choice);
  }
  // The keys join the end of the queue, so keys a test pushed earlier are read first. The list has
  // to receive enough of them to finish, or its wait throws KeyWaitEnded out of this call.
  void Run(std::initializer_list<std::uint16_t> keys, int rows = kRows, int cols = kCols) {
    keys_.Push(keys);
    PickList(kX, kY, rows, cols, kWidth, result_, "Pick ", "a name", " now", 0);
  }

  // Starts with a text that is no item, so a test expecting an empty result shows that PickList
  // cleared it and did not merely leave it alone.
  common::ShortString<80> result_ = "stale";
};

// Each case opens a new list, plays its keys and Enter, and checks the choice, the text returned,
// the items shown and the place of the bar. Checking page and bar separately tells a wrong scroll
// from a wrong move.
TEST_F(PickListTest, Moves) {
  struct Case {
    const char* name;
    int count, choice;
    std::vector<std::uint16_t> keys;  // Enter is added at the end
    int chosen;
    // A reference, so the object named must outlive the table; the Picture constants at namespace
    // scope do.
    const Picture& page;  // the page of items shown
    // The bar covers the item's text and one blank on each side, not the whole cell of 19: seven i
    // for ITEM5, eight for ITEM12. In a row of the page the four cells start at offsets 0, 19, 38
    // and 57.
    Picture bar;          // the page in kColours: the bar on the chosen item
  };
  // Down adds 4. If no such item exists, it goes to the last item when that is in a lower row, and
  // otherwise stays: with 6 items 3 goes to 6, with 8 items 6 stays. PgDn first takes the bar to
  // the bottom row in its own column, 1 to 9, and from there scrolls two rows, 9 to 17; PgUp
  // mirrors this. Left, Right, Up and Down scroll one row when they leave the page, so Right from
  // 12 shows items 5 to 16.
  const std::vector<Case> cases = {
      {"12 items: End goes to 12",
       12,
       1,
       {End},
       12,
       kItems1To12,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggiiiiiiiiggggggggggg",
       }},
      {"12 items: Down from 10 stays",
       12,
       10,
       {Down},
       10,
       kItems1To12,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggiiiiiiiiggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"8 items: Down from 6 stays",
       8,
       6,
       {Down},
       6,
       kItems1To8,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggiiiiiiigggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"8 items: Down from 3 goes to 7",
       8,
       3,
       {Down},
       7,
       kItems1To8,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "ggggggggggggggggggggggggggggggggggggggiiiiiiiggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"6 items: Down from 3 goes to the last",
       6,
       3,
       {Down},
       6,
       kItems1To6,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggiiiiiiigggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"40: PgDn to the bottom row",
       40,
       1,
       {PgDn},
       9,
       kItems1To12,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "iiiiiiiggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"40: second PgDn scrolls 2 rows",
       40,
       1,
       {PgDn, PgDn},
       17,
       kItems9To20,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "iiiiiiiigggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"40: PgUp to the top row",
       40,
       1,
       {PgDn, PgDn, PgUp},
       9,
       kItems9To20,
       {
           "iiiiiiiggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"40: second PgUp scrolls back",
       40,
       1,
       {PgDn, PgDn, PgUp, PgUp},
       1,
       kItems1To12,
       {
           "iiiiiiiggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"40: Right past the page scrolls",
       40,
       12,
       {Right},
       13,
       kItems5To16,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "iiiiiiiigggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"40: Left before the page scrolls",
       40,
       13,
       {Left},
       12,
       kItems9To20,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggiiiiiiiiggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"40: Up before the page scrolls",
       40,
       14,
       {Up},
       10,
       kItems9To20,
       {
           "gggggggggggggggggggiiiiiiiiggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"40: Down past the page scrolls",
       40,
       10,
       {Down},
       14,
       kItems5To16,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggiiiiiiiiggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"40: End redraws with the last row at the bottom",
       40,
       1,
       {End},
       40,
       kItems29To40,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggiiiiiiiiggggggggggg",
       }},
      {"40: Home redraws the first page",
       40,
       1,
       {End, Home},
       1,
       kItems1To12,
       {
           "iiiiiiiggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"40: Left at 1 and Up on the top row stay",
       40,
       1,
       {Left, Up},
       1,
       kItems1To12,
       {
           "iiiiiiiggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"40: Right at the end stays",
       40,
       40,
       {Right},
       40,
       kItems37To40,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggiiiiiiiiggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"14: Down to the short last row scrolls",
       14,
       10,
       {Down},
       14,
       kItems5To14,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggiiiiiiiiggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"keys outside the menu are ignored",
       12,
       2,
       {Esc, Tab, Char('a'), F2, Del},
       2,
       kItems1To12,
       {
           "gggggggggggggggggggiiiiiiigggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"a choice beyond the count starts on the last item",
       40,
       50,
       {},
       40,
       kItems37To40,
       {
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggiiiiiiiiggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
      {"a choice below 1 starts on the first item",
       12,
       0,
       {},
       1,
       kItems1To12,
       {
           "iiiiiiiggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
           "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the queue, the recorded screens and the list's state left by the case before; the
    // framework itself calls SetUp only once for the whole table.
    SetUp();
    Fill(c.count, c.choice);
    // These go into the queue ahead of the Enter that Run adds, so the case's moves are played
    // first and Enter then accepts the item reached.
    for (auto k : c.keys) keys_.Push({k});
    Run({Enter});
    EXPECT_EQ(Pick().PickChoice, c.chosen);
    // The text is checked as well as the number, so a list that moves the choice but returns the
    // text of another item fails.
    EXPECT_EQ(result_.View(), ItemName(c.chosen));
    EXPECT_FALSE(Pick().Aborted);
    // The list stays on the screen after Enter, so the live display can be compared here without a
    // recorded copy.
    EXPECT_EQ(ScreenPicture(kPage), c.page);
    EXPECT_EQ(AttrPicture(kColours, kPage), c.bar);
    EXPECT_EQ(keys_.Pending(), 0u);
  }
}

// Every key but the eleven of the menu (arrows, Home, End, PgUp, PgDn, Enter, F1, F10) is
// read and dropped: the list stands as it was at every key wait, and the key does not
// count as the one that ends an aborted list.
TEST_F(PickListTest, KeysOutsideTheMenuChangeNothing) {
  // Code 0 also ends a key list as KeyInList reads it, so it is worth trying that a key with this
  // code is dropped like the others.
  constexpr std::uint16_t NoCode = 0;
  const std::uint16_t others[] = {
      Esc,      Tab,      ShiftTab, Backspace, Ins,       Del,       F2,        F3,       F4,
      F5,       F6,       F7,       F8,        F9,        CtrlLeft,  CtrlRight, CtrlHome, CtrlEnd,
      CtrlPgUp, CtrlPgDn, AltC,     AltX,      Char('a'), Char(' '), Char('1'), NoCode};
  // Once aborted, the list ends after the next menu key: the keys before it were not.
  for (bool aborted : {false, true}) {
    // The flag changes only which key ends the list: Enter when it is false, the first menu key,
    // here Right, when it is true.
    SCOPED_TRACE(aborted ? "aborted" : "not aborted");
    SetUp();
    Fill(12, 6);
    // Must come after SetUp, which resets the list's state.
    Pick().Aborted = aborted;
    for (std::uint16_t k : others) keys_.Push(k);
    Run({Right, Enter});
    // The 26 ignored keys, Right and Enter make 28 waits. In the aborted run the list ends on
    // Right, so there are 27 and Enter stays queued.
    ASSERT_EQ(keys_.Screens.size(), aborted ? 27u : 28u);
    // Screen i is copied before key i is read, counting from 0, so screens 1 to 26 show the list
    // after each of the 26 ignored keys. The last of them is the wait that receives Right.
    for (std::size_t i = 1; i < 27; ++i) EXPECT_EQ(keys_.Screens[i], keys_.Screens[0]) << i;
    EXPECT_EQ(Pick().PickChoice, 7);  // the Right after them moved
    EXPECT_EQ(keys_.Pending(), aborted ? 1u : 0u);
  }
}

// Marks placed in the interior's last column before a move show what the move did to the
// rows: a scroll shifts them by a row, a full redraw clears them, a move within the page
// leaves them.
TEST_F(PickListTest, ScrollsByOneRowAndRedrawsOnlyOnHomeAndEnd) {
  struct Case {
    const char* name;
    int count, choice;
    std::uint16_t key;
    // Three one-letter strings, top to bottom. With a, b and c put in beforehand, a scroll up by
    // one leaves b, c and a blank, and a scroll by two leaves c and two blanks.
    Picture marks;  // column 77 of rows 5-7 after the move
  };
  // Opening choices set the starting page: 12, 10 and 9 open on items 1 to 12, while 13 and 14
  // open on the page from 13. That is why Left from 13 and Up from 14 leave the page at its top.
  const Case cases[] = {
      {"Right within the page", 40, 1, Right, {"a", "b", "c"}},
      {"Right past the page scrolls up", 40, 12, Right, {"b", "c", " "}},
      {"Left before the page scrolls down", 40, 13, Left, {" ", "a", "b"}},
      {"Down past the page scrolls up", 40, 10, Down, {"b", "c", " "}},
      {"Up before the page scrolls down", 40, 14, Up, {" ", "a", "b"}},
      {"PgDn within the page", 40, 1, PgDn, {"a", "b", "c"}},
      {"PgDn on the bottom row scrolls twice", 40, 9, PgDn, {"c", " ", " "}},
      {"End on a single page does not redraw", 12, 1, End, {"a", "b", "c"}},
      {"End to another page redraws", 40, 1, End, {" ", " ", " "}},
      {"Home on the first page does not redraw", 40, 2, Home, {"a", "b", "c"}},
      {"Home from another page redraws", 40, 13, Home, {" ", " ", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Fill(c.count, c.choice);
    // Set after SetUp, which replaces the whole queue object and this callback with it. The marks
    // can only go in at the first wait: before it the list is not yet drawn, and after it the key
    // has already acted.
    keys_.OnWait = [](int wait) {
      if (wait != 0) return;
      // Column 77 is the last cell of the fourth item's field and lies beyond the bar, which for
      // these names ends by column 66. Bar drawing thus leaves the marks alone, and only a scroll
      // or a redraw changes them. The attribute 0x1A is the menu's own light green on blue.
      for (int i = 0; i < 3; ++i) platform::CellAt(77, 5 + i) = 0x1A00 | ('a' + i);
    };
    Run({c.key, Enter});
    // A window one cell wide, so the picture is three strings of a single letter, the same shape
    // as marks.
    EXPECT_EQ(ScreenPicture({.Top = 5, .Left = 77, .Bottom = 7, .Right = 77}), c.marks);
  }
}

// A page key scrolls by one row less than the page holds: two rows for a page of three, none for a
// page of one. The bar is then on the top and the bottom row at once, so neither PgDn nor PgUp has
// anywhere to go, although 38 items follow.
TEST_F(PickListTest, OneRowPagingNeverMoves) {
  Fill(40, 2);
  Run({PgDn, PgUp, PgDn, Enter}, 1, kCols);
  EXPECT_EQ(Pick().PickChoice, 2);
  // With a single item row the interior is only row 5, so the window is cut to that row.
  EXPECT_EQ(ScreenPicture({.Top = 5, .Left = 2, .Bottom = 5, .Right = 77}),
            Picture({
                " ITEM1              ITEM2              ITEM3              ITEM4             ",
            }));
}

// The item is the first and the last at the same time, so each move has to stop at both ends of
// the range without reaching item 0 or 2.
TEST_F(PickListTest, OneItemStaysUnderEveryMove) {
  Fill(1, 1);
  // The eight moves run in one list, so the page compared below is what remains after all of them.
  Run({Left, Right, Up, Down, Home, End, PgUp, PgDn, Enter});
  EXPECT_EQ(Pick().PickChoice, 1);
  EXPECT_EQ(result_.View(), "ITEM1");
  EXPECT_EQ(ScreenPicture(kPage),
            Picture({
                " ITEM1                                                                      ",
                "                                                                            ",
                "                                                                            ",
            }));
}

// The box on rows 4-8, columns 1-78, its footer on the bottom edge, the title's three
// parts on row 3 from column 2, nothing right of the box; the bar on item 2 after Enter.
TEST_F(PickListTest, FrameTitleFooterAndBar) {
  Fill(5, 2);
  Run({Enter});
  // In this picture ¤ marks the cells that still hold nothing, the same ones that show as - in the
  // colours. They prove that the title writes only its own 15 characters and that the box stops at
  // column 78.
  EXPECT_EQ(ScreenPicture(kTitleAndBox),
            Picture({
                "¤Pick a name now¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤",
                "╒════════════════════════════════════════════════════════════════════════════╕¤¤",
                "│ ITEM1              ITEM2              ITEM3              ITEM4             │¤¤",
                "│ ITEM5                                                                      │¤¤",
                "│                                                                            │¤¤",
                "╘══════════════════ Use arrows and press ◄┘ to continue ═════════════════════╛¤¤",
            }));
  // The title's parts can be counted off: five g for "Pick ", six Y for "a name", four g for "
  // now". The 37 i on the bottom edge are the footer with its blank at each end.
  EXPECT_EQ(AttrPicture(kColours, kTitleAndBox),
            Picture({
                "-gggggYYYYYYgggg----------------------------------------------------------------",
                "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc--",
                "cgggggggggggggggggggiiiiiiiggggggggggggggggggggggggggggggggggggggggggggggggggc--",
                "cggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggc--",
                "cggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggc--",
                "ccccccccccccccccccciiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiicccccccccccccccccccccc--",
            }));
}

// In monochrome the old bar place goes back to menu colours, and the rest of the interior
// is cleared with a black fill.
TEST_F(PickListTest, MonochromeAttributes) {
  SetMono();
  Fill(5, 1);
  // Right is needed to get an old bar place at all: the bar starts on item 1 and leaves it for
  // item 2.
  Run({Right, Enter});
  // The first cell shows the difference: item 1 has seven g, its text and both blanks, because the
  // bar was there, while items 3 to 5 have colour only on their five letters. Here - is the black
  // fill inside the box as well as an unwritten cell outside it.
  EXPECT_EQ(AttrPicture(kMono, kTitleAndBox),
            Picture({
                "-gggggYYYYYYgggg----------------------------------------------------------------",
                "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc--",
                "cggggggg------------iiiiiii-------------ggggg--------------ggggg-------------c--",
                "c-ggggg----------------------------------------------------------------------c--",
                "c----------------------------------------------------------------------------c--",
                "ccccccccccccccccccciiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiicccccccccccccccccccccc--",
            }));
}

// Two separate limits are tried: the table entry keeps 15 characters, and the column width cuts
// only what is displayed. The result has to come from the table entry, never from the screen.
TEST_F(PickListTest, LongItemShowsCutButReturnsWhole) {
  Fill(3, 1);
  Pick().PickItems[1] = "ABCDEFGHIJKLMNOPQRSTU";  // 21 characters, only 15 kept
  Run({Enter});
  EXPECT_EQ(result_.View(), "ABCDEFGHIJKLMNO");
  Pick().PickItems[1] = "ABCDEFGHIJKLMNO";
  // Run always passes kWidth, so this call is written out to use a width of 10. The choice is
  // still 1 from the first run.
  keys_.Push({Enter});
  // Ten characters fit the column, and with a blank on each side they take columns 2 to 13, the
  // window compared next.
  PickList(kX, kY, kRows, kCols, 10, result_, "", "", "", 0);
  EXPECT_EQ(ScreenPicture({.Top = 5, .Left = 2, .Bottom = 5, .Right = 13}),
            Picture{" ABCDEFGHIJ "});
  EXPECT_EQ(result_.View(), "ABCDEFGHIJKLMNO");
}

// Leaving by F10 keeps the move made before it, 6 to 7, but returns no text and takes the bar off,
// so the page is left in plain menu colours.
TEST_F(PickListTest, F10AbortsWithoutBar) {
  Fill(12, 6);
  // No Enter follows, so the list has to end on F10 itself; otherwise the next wait would throw.
  Run({Right, F10});
  EXPECT_TRUE(Pick().Aborted);
  EXPECT_TRUE(result_.Empty());
  EXPECT_EQ(Pick().PickChoice, 7);
  EXPECT_EQ(AttrPicture(kColours, kPage),
            Picture({
                "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
                "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
                "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
            }));
}

// A list opened with Aborted already set still draws itself and waits for a menu key. It carries
// out that key's move, here 1 to 2, and then ends with an empty result, leaving Enter for whoever
// reads next.
TEST_F(PickListTest, KeyWhileAbortedEndsAfterItsAction) {
  Fill(12, 1);
  Pick().Aborted = true;
  Run({Right, Enter});
  EXPECT_EQ(Pick().PickChoice, 2);
  EXPECT_TRUE(result_.Empty());
  EXPECT_EQ(keys_.Pending(), 1u);
}

// The help page runs its own key wait inside the list's. The 'a' ends the help page and does not
// reach the menu, which goes on with Right.
TEST_F(PickListTest, HelpAndBack) {
  Fill(12, 3);
  Run({F1, Char('a'), Right, Enter});
  // The four waits are the menu before F1, the help page, the menu again before Right, and the
  // menu before Enter. ASSERT guards the indexing that follows.
  ASSERT_EQ(keys_.Screens.size(), 4u);
  // At the help's key wait page 0 stands from row 3; then the menu is back as it was.
  EXPECT_EQ(ScreenPicture(keys_.Screens[1], {.Top = 3, .Bottom = 4}),
            Picture({
                "╔══════════════════════════════════════════════════════════════════════════════╗",
                "║ STEP 1. Select the database hierarchy.                                       ║",
            }));
  // The whole screen is compared, so the page, frame, title and bar must all return after the help
  // page.
  EXPECT_EQ(keys_.Screens[2], keys_.Screens[0]);
  EXPECT_EQ(Pick().PickChoice, 4);
}

// The mouse: a click moves the bar to an item, a click on the bar's item chooses it, the
// wheel is Up and Down, clicks elsewhere do nothing.
class PickListMouse : public PickListTest {
 protected:
  // A click in the middle of item k's cell, the page starting at `start`.
  void ClickItem(int k, int start = 1) {
    // Row and column of the item within the page, from its distance to the page's first item. Item
    // 7 on the first page gives i = 6 / 4 = 1 and j = 6 % 4 = 2, so the click lands on column 1 +
    // 1 + 2 * 19 + 5 = 45, row 6. As clicks are queued before the list opens, `start` must be the
    // first item shown when the click is read, not when it is queued.
    const int i = (k - start) / kCols, j = (k - start) % kCols;
    keys_.Click(kX + 1 + j * (kWidth + 2) + 5, kY + 1 + i);
  }
  // The place is inside the item area, on row 6, yet it does not select an item: the wheel moves
  // the bar from where it stands.
  void Wheel(bool up) {
    keys_.PushMouse(up ? platform::MouseKind::WheelUp : platform::MouseKind::WheelDown, 40, 6);
  }
  // The same call as in Run, but without queuing anything, for tests that mix clicks and keys and
  // have to set their order themselves.
  void Open() { PickList(kX, kY, kRows, kCols, kWidth, result_, "Pick ", "a name", " now", 0); }
};

// The same click has two meanings, depending on where the bar is when it is read: the first takes
// the bar from 3 to 7, the second finds it there and acts as Enter.
TEST_F(PickListMouse, AClickMovesTheBarAndASecondOneChooses) {
  Fill(12, 3);
  ClickItem(7);
  ClickItem(7);
  Open();
  EXPECT_EQ(result_.View(), "ITEM7");
  EXPECT_EQ(Pick().PickChoice, 7);
  // Two clicks, two waits: the list ended on the second click without a further key.
  EXPECT_EQ(keys_.Waits(), 2);
  // The bar stays on the chosen item, as after Enter.
  EXPECT_EQ(AttrPicture(kColours, kPage),
            Picture({
                "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
                "ggggggggggggggggggggggggggggggggggggggiiiiiiiggggggggggggggggggggggggggggggg",
                "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
            }));
}

// The bar starts on the choice given, so a click on that item needs no earlier click to move the
// bar there.
TEST_F(PickListMouse, AClickOnTheBarsItemChoosesAtOnce) {
  Fill(12, 3);
  ClickItem(3);
  Open();
  EXPECT_EQ(result_.View(), "ITEM3");
  EXPECT_EQ(keys_.Waits(), 1);
}

// The screen after a click is the one the arrow keys leave for the same move.
TEST_F(PickListMouse, TheMoveIsDrawnAsTheArrowKeysDrawIt) {
  Fill(12, 1);
  keys_.Push({Right, Down, Enter});
  Open();
  // The wait for Enter is the third one, after Right (1 to 2) and Down (2 to 6). The screen must
  // be copied out, because the SetUp below throws the recorded screens away.
  const Memory byKeys = keys_.Screens[2];
  SetUp();
  Fill(12, 1);
  ClickItem(6);
  keys_.Push({Enter});
  Open();
  // A click gets to item 6 in one step, so here the wait for Enter is the second. Equal memory
  // means the click leaves no stray bar and no cell drawn differently.
  EXPECT_EQ(keys_.Screens[1], byKeys);
}

// The click has to be resolved against the scrolled page: the same spot, second cell of the first
// row, would be item 2 on the first page and is item 10 here.
TEST_F(PickListMouse, ItemsOfAScrolledPageAndTheWheel) {
  Fill(40, 1);
  keys_.Push({PgDn, PgDn});  // items 9..20 shown, the bar on 17
  ClickItem(10, 9);
  Wheel(false);  // Down: 14
  Wheel(false);  // Down: 18
  Wheel(true);   // Up: 14
  keys_.Push({Enter});
  Open();
  // The path is 17 by the keys, 10 by the click, then 14, 18 and 14 by the wheel. Item 18 is still
  // in the bottom row of this page, so nothing scrolls on the way.
  EXPECT_EQ(result_.View(), "ITEM14");
}

TEST_F(PickListMouse, ClicksOffTheItemsDoNothing) {
  // Six items leave gaps for the first two clicks: column 60, row 6 would be item 8, and column 3,
  // row 7 would be item 9. Neither exists, so neither may take the bar or bring it to the last
  // item.
  Fill(6, 2);
  // Empty cells of the grid, the frame, the title, the footer, the screen outside.
  for (auto [column, row] :
       {std::pair{60, 6}, {3, 7}, {1, 5}, {78, 5}, {40, 4}, {40, 8}, {5, 3}, {40, 12}, {80, 25}}) {
    // The clicks share one list, so a single one that acted would change a later screen or end the
    // list before Enter.
    keys_.Click(column, row);
  }
  keys_.Push({Enter});
  Open();
  EXPECT_EQ(result_.View(), "ITEM2");
  // The first screen was taken before any click and the last before Enter, after all nine, so
  // equality covers them together.
  EXPECT_EQ(keys_.Screens.front(), keys_.Screens.back());
  // The clicks are ignored without a sound as well as without a change on the screen.
  EXPECT_EQ(platform::Display().Bells, 0);
}

// The screen's footer maps its clicks to keys: menu keys act, the rest is ignored.
TEST_F(PickListMouse, FooterClicksActAsTheirKeys) {
  // The function gets the click's column and row and answers with a key code, or 0 where the place
  // stands for no key. In this test columns 1 to 9 give F1, 10 to 19 F9, 20 to 29 PgDn and the
  // rest F10.
  SetFooterClicks([](int column, int row) -> std::uint16_t {
    if (row != 24) return 0;
    return column < 10 ? F1 : column < 20 ? F9 : column < 30 ? PgDn : F10;
  });
  // With 40 items and the bar on 1, PgDn has a visible effect: the bar goes to 9.
  Fill(40, 1);
  keys_.Click(15, 24);  // F9: not a menu key
  keys_.Click(5, 24);   // F1: the help page
  keys_.Click(5, 10);   // any click takes it away
  keys_.Click(25, 24);  // PgDn
  keys_.Click(35, 24);  // F10
  Open();
  // Five waits: the list before F9, the list before F1, the help page, the list before PgDn and
  // the list before F10. The help page is therefore screen 2.
  ASSERT_EQ(keys_.Screens.size(), 5u);
  EXPECT_EQ(ScreenPicture(keys_.Screens[2], {.Top = 3, .Bottom = 4}),
            Picture({
                "╔══════════════════════════════════════════════════════════════════════════════╗",
                "║ STEP 1. Select the database hierarchy.                                       ║",
            }));
  // This one comparison covers two things: the F9 click changed nothing, and the help page gave
  // the list back as it was.
  EXPECT_EQ(keys_.Screens[3], keys_.Screens[0]);
  // The choice shows that the PgDn click acted before F10 ended the list; the flag and the empty
  // result are those of an abort by the key itself.
  EXPECT_EQ(Pick().PickChoice, 9);
  EXPECT_TRUE(Pick().Aborted);
  EXPECT_TRUE(result_.Empty());
}

// With no items the list is only its box and title, and reads no key.
TEST_F(PickListTest, NoItemsIsAPromptBox) {
  const Picture box = {
      "¤Pick a name now¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤",
      "╒════════════════════════════════════════════════════════════════════════════╕¤¤",
      "│                                                                            │¤¤",
      "│                                                                            │¤¤",
      "│                                                                            │¤¤",
      "╘══════════════════ Use arrows and press ◄┘ to continue ═════════════════════╛¤¤",
  };
  // The interior has the menu's attribute in each cell and no bar, since there is no item to carry
  // one. The footer is drawn all the same.
  const Picture colours = {
      "-gggggYYYYYYgggg----------------------------------------------------------------",
      "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc--",
      "cggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggc--",
      "cggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggc--",
      "cggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggc--",
      "ccccccccccccccccccciiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiicccccccccccccccccccccc--",
  };
  struct Case {
    int count;
    bool aborted;
  };
  // A negative count is treated like 0. The run with Aborted set shows that an empty list takes
  // the same way through whatever the flag says.
  for (Case c : {Case{0, false}, Case{0, true}, Case{-3, false}}) {
    SCOPED_TRACE(c.count);
    SetUp();
    Pick().PickCount = static_cast<std::int16_t>(c.count);
    Pick().Aborted = c.aborted;
    // A shape set by the test itself, so the check at the end of the round can tell a restored
    // cursor from a hidden or unset one.
    platform::SetCursorShape(6, 7);
    // The Enter is queued only to see that it stays: a list that waited would take it, and without
    // it such a wait would throw.
    Run({Enter});
    EXPECT_EQ(keys_.Pending(), 1u);  // no key read
    EXPECT_TRUE(result_.Empty());
    // An empty list returns no text, as an abort does, but it neither sets nor clears the flag, so
    // a caller cannot tell the two apart by the result alone.
    EXPECT_EQ(Pick().Aborted, c.aborted);
    EXPECT_EQ(ScreenPicture(kTitleAndBox), box);
    EXPECT_EQ(AttrPicture(kColours, kTitleAndBox), colours);
    EXPECT_EQ(platform::Display().CursorStart, 6);  // cursor given back
  }
}

TEST_F(PickListTest, CursorHiddenWhileOpenAndBackOnEveryWayOut) {
  Fill(4, 1);
  platform::SetCursorShape(6, 7);
  Run({Enter});
  // One wait gives one entry. The check comes before the indexing below, which would otherwise
  // read from an empty vector.
  ASSERT_EQ(keys_.HiddenAtWait.size(), 1u);
  EXPECT_TRUE(keys_.HiddenAtWait[0]);
  EXPECT_FALSE(platform::CursorHidden());

  // A key wait that ends without a key still restores the cursor.
  EXPECT_THROW(Run({}), platform::KeyWaitEnded);
  // Checking the start line and not only that the cursor is visible shows that the caller's own
  // shape came back, not some default one.
  EXPECT_EQ(platform::Display().CursorStart, 6);
}

// Count and choice both exceed the table here. The count is brought down to 256 first of all that
// matters to the result: the choice of 300 then ends on the last entry, item 256.
TEST_F(PickListTest, CountBeyondTheTableShowsTheTable) {
  Fill(256, 300);
  // Raised only after Fill, which writes as many entries as the count it is given and would run
  // past the table with 400.
  Pick().PickCount = 400;
  Run({Enter});
  EXPECT_EQ(Pick().PickChoice, 256);
  EXPECT_EQ(result_.View(), "ITEM256");
}

}  // namespace
}  // namespace console::testing

namespace console {
namespace {

using testing::KitTest;

// A box only one column wider than the footer keeps the footer on its bottom edge.
TEST_F(KitTest, FooterNeverStartsLeftOfTheBox) {
  // Each cell gets attribute 0x07 and character 0x41, the letter A, so a cell the list did not
  // write reads as A in the picture.
  platform::Display().Memory.fill(0x0741);
  Pick().PickItems[1] = "ONE";
  Pick().PickCount = 1;
  Pick().PickChoice = 1;
  keys_.Push({keys::Enter});
  common::ShortString<80> result;
  // The box is 4 * (7 + 2) + 2 = 38 columns wide and the footer 37. The footer therefore starts on
  // column 1, over the left corner, and only the right corner on column 38 remains of the bottom
  // edge.
  PickList(1, 4, 3, 4, 7, result, "T", "", "", 0);  // box of 38 columns, rows 4-8
  // The footer covers the left corner rather than the cell before the box.
  EXPECT_EQ(test_support::ScreenPicture({.Top = 7, .Bottom = 8}),
            (std::vector<std::string>{
                "│                                    │AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                " Use arrows and press ◄┘ to continue ╛AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
            }));
}

}  // namespace
}  // namespace console
