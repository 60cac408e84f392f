/*
 * Keeps the program's one text screen in memory and changes it there, without sending anything to
 * a terminal itself. Console output goes first to the echo hook, if one is set, then byte by byte
 * into the cells at the cursor, scrolling the screen when a line feed or a wrap would leave the
 * last row. The clearing calls are built on ScrollBox with a count of 0.
 */
#include "platform/pc_display.h"

#include <algorithm>

namespace platform {
namespace {

PcDisplay display;
ConsoleEcho echo = nullptr;

void ScrollWholeScreenUp() {
  auto& m = display.Memory;
  // The ranges overlap, but cells move towards the start, so a forward copy reads each one before
  // overwriting it.
  std::copy(m.begin() + kColumns, m.end(), m.begin());
  std::uint16_t blank = static_cast<std::uint16_t>((display.ConsoleAttr << 8) | ' ');
  std::fill(m.end() - kColumns, m.end(), blank);
}

void NextLine() {
  if (display.CursorY < kRows) {
    ++display.CursorY;
  } else {
    ScrollWholeScreenUp();
  }
}

}  // namespace

PcDisplay& Display() {
  return display;
}

void ScrollBox(int top, int left, int bottom, int right, int n, std::uint8_t fillAttr, bool up) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kRows);
  right = std::min(right, kColumns);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  std::uint16_t blank = static_cast<std::uint16_t>((fillAttr << 8) | ' ');
  if (n <= 0 || n >= height) n = height;  // n = 0 clears the whole rectangle
  auto copyRow = [&](int from, int to) {
    for (int x = left; x <= right; ++x) CellAt(x, to) = CellAt(x, from);
  };
  auto blankRow = [&](int y) {
    for (int x = left; x <= right; ++x) CellAt(x, y) = blank;
  };
  if (up) {
    // Working down from the top reads each row before it is overwritten: for rows 1 to 25 and n =
    // 3, rows 4..25 land on 1..22 and 23..25 are blanked. With n = height nothing is copied.
    for (int y = top; y <= bottom - n; ++y) copyRow(y + n, y);
    for (int y = bottom - n + 1; y <= bottom; ++y) blankRow(y);
  } else {
    // Scrolling down must work from the bottom up, or the first copies would overwrite rows still
    // to be read.
    for (int y = bottom; y >= top + n; --y) copyRow(y - n, y);
    for (int y = top; y < top + n; ++y) blankRow(y);
  }
}

void ConsoleWrite(std::string_view text) {
  if (echo != nullptr) echo(text);
  for (char c : text) {
    auto ch = static_cast<std::uint8_t>(c);
    switch (ch) {
      case 7:
        SoundBell();
        break;
      case 8:
        if (display.CursorX > 1) --display.CursorX;
        break;
      case 10:
        NextLine();
        break;
      case 13:
        display.CursorX = 1;
        break;
      default:
        CellAt(display.CursorX, display.CursorY) =
            static_cast<std::uint16_t>((display.ConsoleAttr << 8) | ch);
        if (display.CursorX < kColumns) {
          ++display.CursorX;
        } else {
          display.CursorX = 1;
          NextLine();
        }
    }
  }
}

void ConsoleGotoXY(int x, int y) {
  display.CursorX = std::clamp(x, 1, kColumns);
  display.CursorY = std::clamp(y, 1, kRows);
}

void ConsoleClearRows(int top, int bottom) {
  ScrollBox(top, 1, bottom, kColumns, 0, display.ConsoleAttr, true);
}

void ConsoleClearScreen() {
  ConsoleClearRows(1, kRows);
  ConsoleGotoXY(1, 1);
}

void SetCursorShape(std::uint8_t start, std::uint8_t end) {
  display.CursorStart = start;
  display.CursorEnd = end;
}

void SoundBell() {
  ++display.Bells;
}

void SetConsoleEcho(ConsoleEcho e) {
  echo = e;
}

}  // namespace platform
