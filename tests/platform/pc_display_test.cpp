/*
 * Checks the 80x25 text screen in memory: console output, scrolling, clearing and cursor shapes.
 * The calls change the one shared state behind Display(), and the tests read the result back from
 * it and from the cells, with no terminal involved. Columns and rows count from 1, and a cell
 * holds its attribute in the high byte and its character in the low byte. The fixture gives each
 * row its own letter, so a row that moved can be told by what it holds.
 */
#include "platform/pc_display.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_picture.h"

namespace platform {
namespace {

using test_support::RowAttrs;
using test_support::RowText;

class PcDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Display() = PcDisplay{};
    Display().ConsoleAttr = 0x1E;
    // Row 1 is all A, row 5 all E and row 25 all Y. Their attribute 07 differs from the console's
    // 1E, so a cell shows whether it was filled here or written later.
    for (int y = 1; y <= kRows; ++y)
      for (int x = 1; x <= kColumns; ++x)
        CellAt(x, y) = static_cast<std::uint16_t>(0x0700 | ('A' + (y - 1) % 26));
  }
};

TEST_F(PcDisplayTest, ConsoleWriteStoresInConsoleAttributeAndAdvances) {
  ConsoleGotoXY(5, 3);
  ConsoleWrite("hi");
  // Attribute 1E above 'h', which is 0x68.
  EXPECT_EQ(CellAt(5, 3), 0x1E68);
  EXPECT_EQ(CellAt(6, 3), 0x1E69);
  EXPECT_EQ(Display().CursorX, 7);
  EXPECT_EQ(Display().CursorY, 3);
}

TEST_F(PcDisplayTest, ControlBytes) {
  struct Case {
    const char* name;
    int x, y;
    std::string text;
    int wantX, wantY, wantBells;
  };
  const Case cases[] = {
      {"backspace moves left", 10, 4, "\b", 9, 4, 0},
      {"backspace stops at column 1", 1, 4, "\b\b", 1, 4, 0},
      {"carriage return to column 1", 30, 4, "\r", 1, 4, 0},
      {"line feed keeps the column", 30, 4, "\n", 30, 5, 0},
      {"bell rings and stays", 30, 4, std::string("\a\a", 2), 30, 4, 2},
      {"CR LF", 30, 4, "\r\n", 1, 5, 0},
  };
  for (const Case& c : cases) {
    // The framework runs this once per test, not per case. Without the call here, the two bells of
    // one case would still be counted in the CR LF case, which wants 0.
    SetUp();
    ConsoleGotoXY(c.x, c.y);
    std::string before = RowText(c.y);
    ConsoleWrite(c.text);
    EXPECT_EQ(Display().CursorX, c.wantX) << c.name;
    EXPECT_EQ(Display().CursorY, c.wantY) << c.name;
    EXPECT_EQ(Display().Bells, c.wantBells) << c.name;
    EXPECT_EQ(RowText(c.y), before) << c.name << ": a control byte must not be stored";
  }
}

TEST_F(PcDisplayTest, OtherControlBytesAreGlyphs) {
  ConsoleGotoXY(1, 2);
  // The length is given because the text holds a zero byte, which would otherwise end the string
  // after one character.
  ConsoleWrite(std::string("\x1b\x00\x01\xcd", 4));
  EXPECT_EQ(RowText(2, 1, 4), std::string("\x1b\x00\x01\xcd", 4));
  EXPECT_EQ(Display().CursorX, 5);
}

TEST_F(PcDisplayTest, WritingColumn80WrapsToNextRow) {
  ConsoleGotoXY(79, 7);
  ConsoleWrite("xyz");
  EXPECT_EQ(CharAt(79, 7), 'x');
  EXPECT_EQ(CharAt(80, 7), 'y');
  EXPECT_EQ(CharAt(1, 8), 'z');
  EXPECT_EQ(Display().CursorX, 2);
  EXPECT_EQ(Display().CursorY, 8);
}

TEST_F(PcDisplayTest, WritingColumn80OfRow25ScrollsTheScreen) {
  // The wrap comes with the write to column 80 itself, not with the next character, so a single
  // byte is enough to scroll.
  ConsoleGotoXY(80, 25);
  ConsoleWrite("!");
  // Row 1 (A..) is gone, row 2 (B..) is now row 1; the old row 25 with the ! is row 24.
  EXPECT_EQ(CharAt(1, 1), 'B');
  EXPECT_EQ(CharAt(80, 24), '!');
  EXPECT_EQ(RowText(25), std::string(80, ' '));
  EXPECT_EQ(RowAttrs(25, 1, 1), "1E");
  EXPECT_EQ(Display().CursorX, 1);
  EXPECT_EQ(Display().CursorY, 25);
}

TEST_F(PcDisplayTest, LineFeedOnRow25Scrolls) {
  ConsoleGotoXY(3, 25);
  ConsoleWrite("\n");
  EXPECT_EQ(CharAt(1, 24), 'Y');  // old row 25
  EXPECT_EQ(Display().CursorY, 25);
  EXPECT_EQ(Display().CursorX, 3);
}

TEST_F(PcDisplayTest, ScrollBox) {
  struct Case {
    const char* name;
    int n;
    bool up;
    // rows 5..9 of columns 10..12 afterwards; '.' is a blank in the fill attribute
    std::string want[5];
  };
  // Before each case rows 5 to 9 hold E, F, G, H and I. Up by one drops E, moves the rest up a row
  // and leaves row 9 blank.
  const Case cases[] = {
      {"up by one", 1, true, {"FFF", "GGG", "HHH", "III", "..."}},
      {"up by two", 2, true, {"GGG", "HHH", "III", "...", "..."}},
      {"down by one", 1, false, {"...", "EEE", "FFF", "GGG", "HHH"}},
      {"down by three", 3, false, {"...", "...", "...", "EEE", "FFF"}},
      {"n = 0 clears", 0, true, {"...", "...", "...", "...", "..."}},
      {"n beyond the height clears", 9, false, {"...", "...", "...", "...", "..."}},
  };
  for (const Case& c : cases) {
    SetUp();
    ScrollBox(5, 10, 9, 12, c.n, 0x4F, c.up);
    for (int r = 0; r < 5; ++r) {
      std::string got = RowText(5 + r, 10, 12);
      for (char& ch : got)
        if (ch == ' ') ch = '.';
      EXPECT_EQ(got, c.want[r]) << c.name << " row " << 5 + r;
      for (int x = 10; x <= 12; ++x) {
        // Moved cells keep their own attribute 07; only the blanked ones take the fill's 4F.
        std::uint8_t want = c.want[r][x - 10] == '.' ? 0x4F : 0x07;
        EXPECT_EQ(AttrAt(x, 5 + r), want) << c.name;
      }
      // columns outside the rectangle are untouched
      EXPECT_EQ(CharAt(9, 5 + r), 'A' + (5 + r - 1) % 26) << c.name;
      EXPECT_EQ(CharAt(13, 5 + r), 'A' + (5 + r - 1) % 26) << c.name;
    }
    // Rows 4 and 10 border the box and must keep their D and J.
    EXPECT_EQ(CharAt(10, 4), 'D') << c.name;
    EXPECT_EQ(CharAt(10, 10), 'J') << c.name;
  }
}

TEST_F(PcDisplayTest, ClearRowsUsesConsoleAttribute) {
  ConsoleClearRows(2, 3);
  EXPECT_EQ(RowText(2), std::string(80, ' '));
  EXPECT_EQ(RowAttrs(3, 80, 80), "1E");
  EXPECT_EQ(CharAt(1, 4), 'D');
  EXPECT_EQ(CharAt(1, 1), 'A');
}

TEST_F(PcDisplayTest, CursorShapes) {
  SetCursorShape(6, 7);
  EXPECT_FALSE(CursorHidden());
  EXPECT_FALSE(CursorTall());
  SetCursorShape(3, 7);
  EXPECT_TRUE(CursorTall());
  SetCursorShape(0x20, 0x20);
  EXPECT_TRUE(CursorHidden());
  SetCursorShape(0x36, 7);  // hidden with the low shape kept
  EXPECT_TRUE(CursorHidden());
}

}  // namespace
}  // namespace platform
