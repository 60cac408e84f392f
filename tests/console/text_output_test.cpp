#include <string>
#include <vector>

#include "kit_fixture.h"

namespace console::testing {
namespace {

using platform::AttrAt;
using platform::Display;
using test_support::AttrPicture;
using test_support::ScreenPicture;
using Picture = std::vector<std::string>;

// w light grey on black, i black on light grey (a message), Y yellow on blue, - a cell
// never written (black).
const test_support::AttrLegend kColours = {{0x07, 'w'}, {0x70, 'i'}, {0x1E, 'Y'}, {0x00, '-'}};

// Row y as a picture line, and in kColours.
std::string RowPicture(int y) {
  return ScreenPicture({.Top = y, .Bottom = y}).front();
}
std::string RowColours(int y) {
  return AttrPicture(kColours, {.Top = y, .Bottom = y}).front();
}

class TextOutput : public KitTest {};

TEST_F(TextOutput, ConsoleColourRules) {
  struct Case {
    std::uint8_t fg, bg;
    bool mono;
    std::uint8_t color, raw;
  };
  const Case cases[] = {
      {15, 9, false, 0x9F, 0x9F},  // bg 8-15: blink on bg-8
      {15, 9, true, 0x8F, 0x9F},  {11, 1, false, 0x1B, 0x1B}, {11, 1, true, 0x0B, 0x1B},
      {0, 7, false, 0x70, 0x70},  {0, 7, true, 0x00, 0x70},   {7, 0, false, 0x07, 0x07},
      {7, 0, true, 0x07, 0x07},   {20, 2, false, 0xA4, 0xA4},  // fg above 15 blinks
      {4, 15, false, 0xF4, 0xF4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.fg) << "," << int(c.bg) << " mono " << c.mono);
    Kit().MonoDisplay = c.mono;
    SetColor(c.fg, c.bg);
    EXPECT_EQ(Display().ConsoleAttr, c.color);
    SetRawColor(c.fg, c.bg);
    EXPECT_EQ(Display().ConsoleAttr, c.raw);
  }
}

TEST_F(TextOutput, PutTextMonochromeRule) {
  struct Case {
    std::uint8_t attr;
    bool mono;
    std::uint8_t stored;
  };
  const Case cases[] = {
      {0x1B, false, 0x1B}, {0x1B, true, 0x0B}, {0x1A, true, 0x0A}, {0x1E, true, 0x0E},
      {0x70, true, 0x70},  {0x71, true, 0x71}, {0x9B, true, 0x8B}, {0xF1, true, 0xF1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << int(c.attr) << " mono " << c.mono);
    Kit().MonoDisplay = c.mono;
    PutText(10, 3, c.attr, "ab");
    EXPECT_EQ(AttrAt(10, 3), c.stored);
    EXPECT_EQ(AttrAt(11, 3), c.stored);
  }
}

TEST_F(TextOutput, PutTextPlacesWrapsAndStaysInDisplayMemory) {
  FillPattern();
  const Memory before = Display().Memory;
  PutText(5, 5, 0x1A, "");
  EXPECT_EQ(Display().Memory, before);

  // From column 78 of row 2 the text goes on at the start of row 3, and nothing beyond it.
  PutText(78, 2, 0x1A, "abcde");
  EXPECT_EQ(ScreenPicture({.Top = 2, .Bottom = 3}),
            Picture({
                "CDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZAabc",
                "deGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF",
            }));
  EXPECT_EQ(AttrAt(2, 3), 0x1A);

  // A text running past the last cell is cut there.
  PutText(79, 25, 0x07, "xyz");
  EXPECT_EQ(ScreenPicture({.Top = 25, .Left = 70, .Bottom = 25}), Picture({"NOPQRSTUVxy"}));
  EXPECT_EQ(Display().Memory[0], before[0]);

  // Cells before the first are dropped too (a title above a box on row 1).
  const Memory kept = Display().Memory;
  PutText(1, 0, 0x07, "up");
  EXPECT_EQ(Display().Memory, kept);
}

TEST_F(TextOutput, MoveScreenWordsHandlesOverlap) {
  struct Case {
    int from, to, count;
    std::string expected;
  };
  const Case cases[] = {
      {0, 2, 4, "ababcdgh"},  // destination after the source: copied from the end
      {2, 0, 4, "cdefefgh"},  // destination before the source: copied from the start
      {1, 1, 5, "abcdefgh"},  // same place: unchanged
      {0, 4, 0, "abcdefgh"},  // nothing to copy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::array<std::uint16_t, 8> words;
    for (int i = 0; i < 8; ++i) words[i] = static_cast<std::uint16_t>(0x0700 | ('a' + i));
    MoveScreenWords(&words[c.from], &words[c.to], static_cast<std::uint16_t>(c.count), false);
    std::string got;
    for (auto w : words) got.push_back(static_cast<char>(w & 0xFF));
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(TextOutput, CursorShapes) {
  struct Case {
    int mode;
    void (*op)();
    std::uint8_t startIn, endIn, startOut, endOut;
  };
  const Case cases[] = {
      {3, InsertCursor, 0x06, 7, 0x03, 7},   {3, NormalCursor, 0x03, 7, 0x06, 7},
      {7, InsertCursor, 0x0B, 12, 0x06, 12}, {7, NormalCursor, 0x06, 12, 0x0B, 12},
      {3, InsertCursor, 0x36, 7, 0x33, 7},  // a hidden cursor stays hidden
      {3, CursorOn, 0x36, 7, 0x06, 7},       {3, CursorOff, 0x06, 7, 0x36, 7},
      {3, CursorOff, 0x26, 7, 0x36, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " start " << int(c.startIn));
    Display().VideoMode = c.mode;
    platform::SetCursorShape(c.startIn, c.endIn);
    c.op();
    EXPECT_EQ(Display().CursorStart, c.startOut);
    EXPECT_EQ(Display().CursorEnd, c.endOut);
  }
}

TEST_F(TextOutput, HideAndRestoreCursor) {
  platform::SetCursorShape(6, 7);
  HideCursor();
  EXPECT_TRUE(platform::CursorHidden());
  RestoreCursor();
  EXPECT_EQ(Display().CursorStart, 6);
  EXPECT_EQ(Display().CursorEnd, 7);

  // A second HideCursor saves the hidden shape.
  HideCursor();
  HideCursor();
  RestoreCursor();
  EXPECT_TRUE(platform::CursorHidden());
}

TEST_F(TextOutput, BeepOnlyWhenAsked) {
  Beep(false);
  EXPECT_EQ(Display().Bells, 0);
  Beep(true);
  EXPECT_EQ(Display().Bells, 1);
}

TEST_F(TextOutput, ShowMessageCentresOnRow25AndDropsTypedAheadKeys) {
  keys_.Push({'a', 'b'});
  ShowMessage("Only Y,N");
  // (80 - 8) div 2 = 36: a space, the text and a space from column 36.
  EXPECT_EQ(RowPicture(25),
            "¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤ Only Y,N ¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤");
  EXPECT_EQ(RowColours(25),
            "-----------------------------------iiiiiiiiii-----------------------------------");
  EXPECT_TRUE(Kit().MessageShown);
  EXPECT_EQ(keys_.Pending(), 0u);
  EXPECT_FALSE(platform::CursorHidden());

  SetRawColor(7, 0);
  ClearMessage();
  EXPECT_FALSE(Kit().MessageShown);
  // Columns 1-79 blanked in the console colours, column 80 left alone.
  EXPECT_EQ(RowPicture(25),
            "                                                                               ¤");
  EXPECT_EQ(RowColours(25),
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww-");
}

TEST_F(TextOutput, ClearMessageWithoutMessageLeavesRow25) {
  FillPattern();
  const Memory before = Display().Memory;
  ClearMessage();
  EXPECT_EQ(Display().Memory, before);
}

TEST_F(TextOutput, OverlongMessageNeverScrollsTheScreen) {
  FillPattern();
  const std::string row1 = RowPicture(1);
  ShowMessage(std::string(90, 'm'));
  EXPECT_EQ(RowPicture(1), row1);
  EXPECT_EQ(RowPicture(25),
            " mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm X");
}

TEST_F(TextOutput, ConsoleOutputUsesTheConsoleAttribute) {
  SetColor(14, 1);
  GotoXY(3, 2);
  Write("hi");
  EXPECT_EQ(RowPicture(2),
            "¤¤hi¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤");
  EXPECT_EQ(RowColours(2),
            "--YY----------------------------------------------------------------------------");
  ClearRows(2, 2);
  EXPECT_EQ(RowPicture(2), std::string(80, ' '));
  EXPECT_EQ(RowColours(2), std::string(80, 'Y'));
}

}  // namespace
}  // namespace console::testing
