#include <string>
#include <vector>

#include "kit_fixture.h"

namespace console::testing {
namespace {

using namespace keys;
using platform::AttrAt;
using platform::CharAt;
using test_support::RowText;

// The layout every caller uses: x 1, y 4, 3 rows of 4 columns of width 17.
constexpr int kX = 1, kY = 4, kRows = 3, kCols = 4, kWidth = 17;

std::string ItemName(int k) {
  return "ITEM" + std::to_string(k);
}

class PickListTest : public KitTest {
 protected:
  void Fill(int count, int choice) {
    for (int k = 1; k <= count; ++k) Pick().PickItems[k] = ItemName(k);
    Pick().PickCount = static_cast<std::int16_t>(count);
    Pick().PickChoice = static_cast<std::int16_t>(choice);
  }
  void Run(std::initializer_list<std::uint16_t> keys, int rows = kRows, int cols = kCols) {
    keys_.Push(keys);
    PickList(kX, kY, rows, cols, kWidth, result_, "Pick ", "a name", " now", 0);
  }
  // The interior as it must show with page start `start`: items cut to width, in place.
  void ExpectGrid(int start, int count, int rows = kRows, int cols = kCols) {
    for (int i = 0; i < rows; ++i) {
      std::string expected(76, ' ');
      for (int j = 0; j < cols; ++j) {
        int k = start + i * cols + j;
        if (k > count) break;
        std::string text = ItemName(k).substr(0, kWidth);
        expected.replace(1 + j * (kWidth + 2), text.size(), text);
      }
      EXPECT_EQ(RowText(kY + 1 + i, 2, 77), expected) << "grid row " << i << ", start " << start;
    }
  }
  // The bar covers the chosen item's cell (one space either side of the text) in 71h.
  void ExpectBarOn(int start, int k) {
    int i = (k - start) / kCols, j = (k - start) % kCols;
    int x = kX + 1 + j * (kWidth + 2);
    int len = static_cast<int>(ItemName(k).size()) + 2;
    EXPECT_TRUE(AllAttr(kY + 1 + i, x, x + len - 1, HighlightAttr())) << "bar on " << k;
  }

  common::ShortString<80> result_ = "stale";
};

TEST_F(PickListTest, Moves) {
  struct Case {
    const char* name;
    int count, choice;
    std::vector<std::uint16_t> keys;  // Enter is added at the end
    int chosen, pageStart;
  };
  const std::vector<Case> cases = {
      {"12 items: End goes to 12", 12, 1, {End}, 12, 1},
      {"12 items: Down from 10 stays", 12, 10, {Down}, 10, 1},
      {"8 items: Down from 6 stays", 8, 6, {Down}, 6, 1},
      {"8 items: Down from 3 goes to 7", 8, 3, {Down}, 7, 1},
      {"6 items: Down from 3 goes to the last", 6, 3, {Down}, 6, 1},
      {"40: PgDn to the bottom row", 40, 1, {PgDn}, 9, 1},
      {"40: second PgDn scrolls 2 rows", 40, 1, {PgDn, PgDn}, 17, 9},
      {"40: PgUp to the top row", 40, 1, {PgDn, PgDn, PgUp}, 9, 9},
      {"40: second PgUp scrolls back", 40, 1, {PgDn, PgDn, PgUp, PgUp}, 1, 1},
      {"40: Right past the page scrolls", 40, 12, {Right}, 13, 5},
      {"40: Left before the page scrolls", 40, 13, {Left}, 12, 9},
      {"40: Up before the page scrolls", 40, 14, {Up}, 10, 9},
      {"40: Down past the page scrolls", 40, 10, {Down}, 14, 5},
      {"40: End redraws with the last row at the bottom", 40, 1, {End}, 40, 29},
      {"40: Home redraws the first page", 40, 1, {End, Home}, 1, 1},
      {"40: Left at 1 and Up on the top row stay", 40, 1, {Left, Up}, 1, 1},
      {"40: Right at the end stays", 40, 40, {Right}, 40, 37},
      {"14: Down to the short last row scrolls", 14, 10, {Down}, 14, 5},
      {"keys outside the menu are ignored", 12, 2, {Esc, Tab, 0x1E61, F2, Del}, 2, 1},
      {"a choice beyond the count starts on the last item", 40, 50, {}, 40, 37},
      {"a choice below 1 starts on the first item", 12, 0, {}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Fill(c.count, c.choice);
    for (auto k : c.keys) keys_.Push({k});
    Run({Enter});
    EXPECT_EQ(Pick().PickChoice, c.chosen);
    EXPECT_EQ(result_.View(), ItemName(c.chosen));
    EXPECT_FALSE(Pick().Aborted);
    ExpectGrid(c.pageStart, c.count);
    ExpectBarOn(c.pageStart, c.chosen);
    EXPECT_EQ(keys_.Pending(), 0u);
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
    std::string marks;  // column 77 of rows 5-7 after the move
  };
  const Case cases[] = {
      {"Right within the page", 40, 1, Right, "abc"},
      {"Right past the page scrolls up", 40, 12, Right, "bc "},
      {"Left before the page scrolls down", 40, 13, Left, " ab"},
      {"Down past the page scrolls up", 40, 10, Down, "bc "},
      {"Up before the page scrolls down", 40, 14, Up, " ab"},
      {"PgDn within the page", 40, 1, PgDn, "abc"},
      {"PgDn on the bottom row scrolls twice", 40, 9, PgDn, "c  "},
      {"End on a single page does not redraw", 12, 1, End, "abc"},
      {"End to another page redraws", 40, 1, End, "   "},
      {"Home on the first page does not redraw", 40, 2, Home, "abc"},
      {"Home from another page redraws", 40, 13, Home, "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Fill(c.count, c.choice);
    keys_.OnWait = [](int wait) {
      if (wait != 0) return;
      for (int i = 0; i < 3; ++i) platform::CellAt(77, 5 + i) = 0x1A00 | ('a' + i);
    };
    Run({c.key, Enter});
    EXPECT_EQ(RowText(5, 77, 77) + RowText(6, 77, 77) + RowText(7, 77, 77), c.marks);
  }
}

TEST_F(PickListTest, OneRowPagingNeverMoves) {
  Fill(40, 2);
  Run({PgDn, PgUp, PgDn, Enter}, 1, kCols);
  EXPECT_EQ(Pick().PickChoice, 2);
  ExpectGrid(1, 40, 1, kCols);
}

TEST_F(PickListTest, OneItemStaysUnderEveryMove) {
  Fill(1, 1);
  Run({Left, Right, Up, Down, Home, End, PgUp, PgDn, Enter});
  EXPECT_EQ(Pick().PickChoice, 1);
  EXPECT_EQ(result_.View(), "ITEM1");
  ExpectGrid(1, 1);
}

TEST_F(PickListTest, FrameTitleFooterAndBar) {
  Fill(5, 2);
  Run({Enter});
  // Frame: columns 1-78, rows 4-8.
  EXPECT_EQ(RowText(4, 1, 78), "\xD5" + std::string(76, '\xCD') + "\xB8");
  const std::string footer = " Use arrows and press \x11\xD9 to continue ";
  ASSERT_EQ(footer.size(), 37u);
  EXPECT_EQ(RowText(8, 1, 78),
            "\xD4" + std::string(18, '\xCD') + footer + std::string(21, '\xCD') + "\xBE");
  for (int y = 5; y <= 7; ++y) {
    EXPECT_EQ(CharAt(1, y), 0xB3);
    EXPECT_EQ(CharAt(78, y), 0xB3);
    EXPECT_EQ(AttrAt(1, y), 0x1B);
  }
  EXPECT_TRUE(AllAttr(4, 1, 78, 0x1B));
  EXPECT_TRUE(AllAttr(8, 20, 56, 0x71));
  EXPECT_TRUE(AllAttr(8, 1, 19, 0x1B));
  EXPECT_EQ(CharAt(79, 4), 0);  // nothing right of the box

  // Title: three parts from column 2, the middle one in yellow.
  EXPECT_EQ(RowText(3, 2, 16), "Pick a name now");
  EXPECT_TRUE(AllAttr(3, 2, 6, 0x1A));
  EXPECT_TRUE(AllAttr(3, 7, 12, 0x1E));
  EXPECT_TRUE(AllAttr(3, 13, 16, 0x1A));

  // Items in menu colours, the bar on item 2 after Enter.
  EXPECT_EQ(RowText(5, 3, 7), "ITEM1");
  EXPECT_TRUE(AllAttr(5, 2, 20, 0x1A));
  EXPECT_TRUE(AllAttr(5, 21, 27, 0x71));  // " ITEM2 "
  EXPECT_TRUE(AllAttr(5, 28, 77, 0x1A));
  EXPECT_EQ(RowText(6, 3, 7), "ITEM5");
}

TEST_F(PickListTest, MonochromeAttributes) {
  SetMono();
  Fill(5, 1);
  Run({Right, Enter});
  EXPECT_TRUE(AllAttr(4, 1, 78, 0x0B));  // frame 1Bh under the monochrome rule
  EXPECT_TRUE(AllAttr(8, 20, 56, 0x70));
  EXPECT_TRUE(AllAttr(5, 2, 8, 0x0A));  // " ITEM1 ": the old bar place, in menu colours
  EXPECT_TRUE(AllAttr(5, 9, 20, 0x00));
  EXPECT_TRUE(AllAttr(5, 21, 27, 0x70));
  EXPECT_EQ(AttrAt(30, 7), 0x00);  // cleared with a black fill
  EXPECT_TRUE(AllAttr(3, 7, 12, 0x0E));
}

TEST_F(PickListTest, LongItemShowsCutButReturnsWhole) {
  Fill(3, 1);
  Pick().PickItems[1] = "ABCDEFGHIJKLMNOPQRSTU";  // 21 characters, only 15 kept
  Run({Enter});
  EXPECT_EQ(result_.View(), "ABCDEFGHIJKLMNO");
  Pick().PickItems[1] = "ABCDEFGHIJKLMNO";
  keys_.Push({Enter});
  PickList(kX, kY, kRows, kCols, 10, result_, "", "", "", 0);
  EXPECT_EQ(RowText(5, 2, 13), " ABCDEFGHIJ ");
  EXPECT_EQ(result_.View(), "ABCDEFGHIJKLMNO");
}

TEST_F(PickListTest, F10AbortsWithoutBar) {
  Fill(12, 6);
  Run({Right, F10});
  EXPECT_TRUE(Pick().Aborted);
  EXPECT_TRUE(result_.Empty());
  EXPECT_EQ(Pick().PickChoice, 7);
  for (int y = 5; y <= 7; ++y) EXPECT_TRUE(AllAttr(y, 2, 77, 0x1A)) << y;
}

TEST_F(PickListTest, KeyWhileAbortedEndsAfterItsAction) {
  Fill(12, 1);
  Pick().Aborted = true;
  Run({Right, Enter});
  EXPECT_EQ(Pick().PickChoice, 2);
  EXPECT_TRUE(result_.Empty());
  EXPECT_EQ(keys_.Pending(), 1u);
}

TEST_F(PickListTest, HelpAndBack) {
  Fill(12, 3);
  Run({F1, 0x1E61, Right, Enter});
  ASSERT_EQ(keys_.Screens.size(), 4u);
  // At the help's key wait page 0 stands from row 3; then the menu is back as it was.
  EXPECT_EQ(TextOf(keys_.Screens[1], 3), "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(TextOf(keys_.Screens[1], 4, 2, 40), " STEP 1. Select the database hierarchy.");
  EXPECT_EQ(keys_.Screens[2], keys_.Screens[0]);
  EXPECT_EQ(Pick().PickChoice, 4);
}

// The mouse: a click moves the bar to an item, a click on the bar's item chooses it, the
// wheel is Up and Down, clicks elsewhere do nothing.
class PickListMouse : public PickListTest {
 protected:
  // A click in the middle of item k's cell, the page starting at `start`.
  void ClickItem(int k, int start = 1) {
    const int i = (k - start) / kCols, j = (k - start) % kCols;
    keys_.Click(kX + 1 + j * (kWidth + 2) + 5, kY + 1 + i);
  }
  void Wheel(bool up) {
    keys_.PushMouse(up ? platform::MouseKind::WheelUp : platform::MouseKind::WheelDown, 40, 6);
  }
  void Open() { PickList(kX, kY, kRows, kCols, kWidth, result_, "Pick ", "a name", " now", 0); }
};

TEST_F(PickListMouse, AClickMovesTheBarAndASecondOneChooses) {
  Fill(12, 3);
  ClickItem(7);
  ClickItem(7);
  Open();
  EXPECT_EQ(result_.View(), "ITEM7");
  EXPECT_EQ(Pick().PickChoice, 7);
  EXPECT_EQ(keys_.Waits(), 2);
  ExpectBarOn(1, 7);  // stays on the chosen item, as after Enter
}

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
  const Memory byKeys = keys_.Screens[2];
  SetUp();
  Fill(12, 1);
  ClickItem(6);
  keys_.Push({Enter});
  Open();
  EXPECT_EQ(keys_.Screens[1], byKeys);
}

TEST_F(PickListMouse, ItemsOfAScrolledPageAndTheWheel) {
  Fill(40, 1);
  keys_.Push({PgDn, PgDn});  // items 9..20 shown, the bar on 17
  ClickItem(10, 9);
  Wheel(false);  // Down: 14
  Wheel(false);  // Down: 18
  Wheel(true);   // Up: 14
  keys_.Push({Enter});
  Open();
  EXPECT_EQ(result_.View(), "ITEM14");
}

TEST_F(PickListMouse, ClicksOffTheItemsDoNothing) {
  Fill(6, 2);
  // Empty cells of the grid, the frame, the title, the footer, the screen outside.
  for (auto [column, row] :
       {std::pair{60, 6}, {3, 7}, {1, 5}, {78, 5}, {40, 4}, {40, 8}, {5, 3}, {40, 12}, {80, 25}}) {
    keys_.Click(column, row);
  }
  keys_.Push({Enter});
  Open();
  EXPECT_EQ(result_.View(), "ITEM2");
  EXPECT_EQ(keys_.Screens.front(), keys_.Screens.back());
  EXPECT_EQ(platform::Display().Bells, 0);
}

// The screen's footer maps its clicks to keys: menu keys act, the rest is ignored.
TEST_F(PickListMouse, FooterClicksActAsTheirKeys) {
  SetFooterClicks([](int column, int row) -> std::uint16_t {
    if (row != 24) return 0;
    return column < 10 ? F1 : column < 20 ? F9 : column < 30 ? PgDn : F10;
  });
  Fill(40, 1);
  keys_.Click(15, 24);  // F9: not a menu key
  keys_.Click(5, 24);   // F1: the help page
  keys_.Click(5, 10);   // any click takes it away
  keys_.Click(25, 24);  // PgDn
  keys_.Click(35, 24);  // F10
  Open();
  ASSERT_EQ(keys_.Screens.size(), 5u);
  EXPECT_EQ(TextOf(keys_.Screens[2], 4, 2, 40), " STEP 1. Select the database hierarchy.");
  EXPECT_EQ(keys_.Screens[3], keys_.Screens[0]);
  EXPECT_EQ(Pick().PickChoice, 9);
  EXPECT_TRUE(Pick().Aborted);
  EXPECT_TRUE(result_.Empty());
}

TEST_F(PickListTest, NoItemsIsAPromptBox) {
  struct Case {
    int count;
    bool aborted;
  };
  for (Case c : {Case{0, false}, Case{0, true}, Case{-3, false}}) {
    SCOPED_TRACE(c.count);
    SetUp();
    Pick().PickCount = static_cast<std::int16_t>(c.count);
    Pick().Aborted = c.aborted;
    platform::SetCursorShape(6, 7);
    Run({Enter});
    EXPECT_EQ(keys_.Pending(), 1u);  // no key read
    EXPECT_TRUE(result_.Empty());
    EXPECT_EQ(Pick().Aborted, c.aborted);
    EXPECT_EQ(RowText(3, 2, 16), "Pick a name now");
    EXPECT_EQ(CharAt(1, 4), 0xD5);
    EXPECT_EQ(RowText(8, 20, 56), " Use arrows and press \x11\xD9 to continue ");
    EXPECT_EQ(RowText(5, 2, 77), std::string(76, ' '));
    EXPECT_TRUE(AllAttr(6, 2, 77, 0x1A));
    EXPECT_EQ(platform::Display().CursorStart, 6);  // cursor given back
  }
}

TEST_F(PickListTest, CursorHiddenWhileOpenAndBackOnEveryWayOut) {
  Fill(4, 1);
  platform::SetCursorShape(6, 7);
  Run({Enter});
  ASSERT_EQ(keys_.HiddenAtWait.size(), 1u);
  EXPECT_TRUE(keys_.HiddenAtWait[0]);
  EXPECT_FALSE(platform::CursorHidden());

  // A key wait that ends without a key still restores the cursor.
  EXPECT_THROW(Run({}), platform::KeyWaitEnded);
  EXPECT_EQ(platform::Display().CursorStart, 6);
}

TEST_F(PickListTest, CountBeyondTheTableShowsTheTable) {
  Fill(256, 300);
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
  platform::Display().Memory.fill(0x0741);
  Pick().PickItems[1] = "ONE";
  Pick().PickCount = 1;
  Pick().PickChoice = 1;
  keys_.Push({keys::Enter});
  common::ShortString<80> result;
  PickList(1, 4, 3, 4, 7, result, "T", "", "", 0);  // box of 38 columns, rows 4-8
  EXPECT_EQ(platform::CellAt(80, 7), 0x0741);
  // The footer covers the left corner rather than the cell before the box.
  EXPECT_EQ(test_support::RowText(8, 1, 38), " Use arrows and press \x11\xD9 to continue \xBE");
}

}  // namespace
}  // namespace console
