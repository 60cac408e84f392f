// Code page 437, the character set of the PC display, mapped onto the terminal: every
// one of the 256 codes has a Unicode glyph (control codes included, so that no byte of a
// file can reach the terminal as a command), and, for terminals that cannot show
// Unicode, a line-drawing or plain ASCII stand-in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

// Unicode code point of each code page 437 character.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// The code page 437 code of a Unicode character, if it has one. Codes 00h..1Fh and 7Fh
// are found by their glyphs (U+263A for 01h and so on); U+0000 maps to 00h.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// Line-drawing pieces a terminal offers through its alternate character set.
enum class LinePiece : std::uint8_t {
  None,
  Horizontal,
  Vertical,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  TeeRight,  // ├ : vertical with a branch to the right
  TeeLeft,   // ┤
  TeeDown,   // ┬
  TeeUp,     // ┴
  Cross,
  Shade,  // ░ ▒ ▓
};

// Stand-in for a terminal without Unicode: single and double box characters become the
// terminal's line drawing (LinePiece), everything else the nearest ASCII character.
struct NarrowGlyph {
  LinePiece Piece = LinePiece::None;
  char Ascii = '?';  // used when Piece is None, and when the terminal lacks line drawing
};
NarrowGlyph Cp437Narrow(std::uint8_t code);

// UTF-8 encoding of one code point (1 to 4 bytes), appended to out.
template <typename String>
void AppendUtf8(String& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace platform
