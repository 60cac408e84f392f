/*
 * Checks the code page 437 tables in both directions, then the fallback to line pieces and plain
 * ASCII. Selected glyphs are compared by hand, and loops over the codes test rules the whole table
 * must keep. The reverse lookup relies on codes 1 to 255 having distinct glyphs, which the
 * duplicate check establishes. The UTF-8 encoder is tested apart from the tables.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

TEST(Cp437, KnownGlyphs) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x01, U'☺'}, {0x03, U'♥'},      {0x10, U'►'}, {0x11, U'◄'}, {0x1B, U'←'}, {0x41, U'A'},
      {0x7F, U'⌂'}, {0x80, U'Ç'},      {0x9B, U'¢'}, {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'},
      {0xB3, U'│'}, {0xB6, U'╢'},      {0xBA, U'║'}, {0xBB, U'╗'}, {0xBC, U'╝'}, {0xC4, U'─'},
      {0xC7, U'╟'}, {0xC8, U'╚'},      {0xC9, U'╔'}, {0xCD, U'═'}, {0xD5, U'╒'}, {0xB8, U'╕'},
      {0xD4, U'╘'}, {0xBE, U'╛'},      {0xDB, U'█'}, {0xDC, U'▄'}, {0xDF, U'▀'}, {0xE1, U'ß'},
      {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(kCp437ToUnicode[c.code], c.unicode) << int(c.code);
}

TEST(Cp437, NoCodeReachesTheTerminalAsAControlCharacter) {
  std::set<char32_t> seen;
  for (int i = 0; i < 256; ++i) {
    char32_t u = kCp437ToUnicode[i];
    EXPECT_GE(u, 0x20u) << i;
    // The range starts at DEL, 0x7F. U+00A0, the glyph of code 0xFF, lies just past its end and
    // passes.
    EXPECT_FALSE(u >= 0x7F && u < 0xA0) << i;  // C1 controls
    // Codes 0 and 0x20 both give a space, so entering code 0 would make 0x20 look like a
    // duplicate.
    if (i != 0) {
      EXPECT_TRUE(seen.insert(u).second) << "duplicate glyph at " << i;
    }
  }
  EXPECT_EQ(kCp437ToUnicode[0], U' ');
}

TEST(Cp437, ReverseMapFindsEveryCode) {
  // Code 0 cannot make the round trip, because a space maps back to 0x20.
  for (int i = 1; i < 256; ++i) {
    auto back = UnicodeToCp437(kCp437ToUnicode[i]);
    ASSERT_TRUE(back.has_value()) << i;
    EXPECT_EQ(*back, i);
  }
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
  EXPECT_FALSE(UnicodeToCp437(U'€').has_value());
  EXPECT_FALSE(UnicodeToCp437(U'\u25AE').has_value());  // ncurses' block, not code page 437
}

TEST(Cp437, NarrowFallback) {
  struct Case {
    std::uint8_t code;
    LinePiece piece;
    char ascii;
  };
  // Single and double lines share a piece: 0xC4 and 0xCD are both Horizontal, and only '-' against
  // '=' tells them apart.
  const Case cases[] = {
      {0xC9, LinePiece::TopLeft, '+'},     {0xDA, LinePiece::TopLeft, '+'},
      {0xBB, LinePiece::TopRight, '+'},    {0xC8, LinePiece::BottomLeft, '+'},
      {0xBC, LinePiece::BottomRight, '+'}, {0xCD, LinePiece::Horizontal, '='},
      {0xC4, LinePiece::Horizontal, '-'},  {0xBA, LinePiece::Vertical, '|'},
      {0xB3, LinePiece::Vertical, '|'},    {0xC7, LinePiece::TeeRight, '+'},
      {0xB6, LinePiece::TeeLeft, '+'},     {0xCB, LinePiece::TeeDown, '+'},
      {0xCA, LinePiece::TeeUp, '+'},       {0xCE, LinePiece::Cross, '+'},
      {0xB1, LinePiece::Shade, '#'},       {0xDB, LinePiece::None, '#'},
      {0x82, LinePiece::None, 'e'},        {0x10, LinePiece::None, '>'},
      {0x1B, LinePiece::None, '<'},        {'Q', LinePiece::None, 'Q'},
      {0x00, LinePiece::None, ' '},        {0xFF, LinePiece::None, ' '},
  };
  for (const Case& c : cases) {
    NarrowGlyph g = Cp437Narrow(c.code);
    EXPECT_EQ(g.Piece, c.piece) << int(c.code);
    EXPECT_EQ(g.Ascii, c.ascii) << int(c.code);
  }
  for (int i = 0; i < 256; ++i) {
    char a = Cp437Narrow(static_cast<std::uint8_t>(i)).Ascii;
    // Where char is signed, a byte from 0x80 up is negative and fails the lower bound instead of
    // the upper.
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "code " << i << " falls back to a non-printable";
  }
}

TEST(Cp437, Utf8Encoding) {
  std::string s;
  // The four characters take one, two, three and four bytes, each added after the last.
  AppendUtf8(s, U'A');
  AppendUtf8(s, U'é');
  AppendUtf8(s, U'╔');
  AppendUtf8(s, U'\U0001F600');
  EXPECT_EQ(s, "Aé╔\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace platform
