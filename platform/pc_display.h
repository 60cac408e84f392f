// The PC text display, without any terminal: display memory of 80x25 cells
// (character low byte, attribute high byte), the video mode, the console cursor
// and its shape, the console attribute, scrolling a rectangle and console output.
// A backend (terminal or headless) presents this state; nothing here knows one.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kCells = kColumns * kRows;

// Video modes as the BIOS reports them.
inline constexpr int kModeColour = 3;      // 80 columns, colour
inline constexpr int kModeMonoColour = 2;  // 80 columns, black and white on a colour adapter
inline constexpr int kModeMono = 7;        // monochrome adapter
inline constexpr int kModeInvalid = 1;     // no usable display

struct PcDisplay {
  std::array<std::uint16_t, kCells> Memory{};  // word (y-1)*80 + (x-1)
  int VideoMode = kModeInvalid;
  int CursorX = 1;  // console cursor, 1-based
  int CursorY = 1;
  std::uint8_t CursorStart = 6;  // cursor shape: scan lines; bit 5 of start hides it
  std::uint8_t CursorEnd = 7;
  std::uint8_t ConsoleAttr = 0x07;
  int Bells = 0;  // bells sounded so far (the backend rings them when it presents)
};

// The program-wide display.
PcDisplay& Display();

inline std::uint16_t& CellAt(int x, int y) {
  return Display().Memory[(y - 1) * kColumns + (x - 1)];
}
inline std::uint8_t CharAt(int x, int y) {
  return CellAt(x, y) & 0xFF;
}
inline std::uint8_t AttrAt(int x, int y) {
  return CellAt(x, y) >> 8;
}

// BIOS scroll service: rows and columns 1-based here. n = 0 clears the rectangle.
void ScrollBox(int top, int left, int bottom, int right, int n, std::uint8_t fillAttr, bool up);

// Console output at the cursor in the console attribute. Acts on bell (7), backspace (8),
// line feed (10) and carriage return (13); every other byte is a glyph. Writing into
// column 80 moves the cursor to column 1 of the next row; past row 25 the screen scrolls.
void ConsoleWrite(std::string_view text);
void ConsoleGotoXY(int x, int y);
// Clears rows top..bottom (whole rows) to spaces in the console attribute.
void ConsoleClearRows(int top, int bottom);
void ConsoleClearScreen();

void SetCursorShape(std::uint8_t start, std::uint8_t end);
inline bool CursorHidden() {
  return (Display().CursorStart & 0x20) != 0;
}
// Tall shape (insert) when the start line lies well above the end line.
inline bool CursorTall() {
  const PcDisplay& d = Display();
  return (d.CursorEnd - (d.CursorStart & 0x1F)) >= 4;
}

void SoundBell();

// Hook for a backend that echoes console output elsewhere (the plain-line backend used
// before the screen is started). Null by default.
using ConsoleEcho = void (*)(std::string_view text);
void SetConsoleEcho(ConsoleEcho echo);

}  // namespace platform
