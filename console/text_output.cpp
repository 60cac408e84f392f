// Text screen output: the console attribute, direct stores into display memory, block
// copies, the cursor shapes, the bell and the message row.
#include <algorithm>
#include <functional>

#include "console/kit.h"
#include "platform/pc_display.h"

namespace console {
namespace {

KitState kit;

constexpr std::uint8_t kHiddenLine = 0x20;  // bit 5 of the start line hides the cursor

// Blink can be asked for by fg 16-31 or by bg 8-15. For fg 14 on bg 9, fg becomes 30, which gives
// 0x80 | 14 = 0x8E, and background 9 % 8 = 1 makes it 0x9E. With blackBackground set the result
// stays 0x8E.
std::uint8_t ConsoleAttribute(std::uint8_t fg, std::uint8_t bg, bool blackBackground) {
  if (bg > 7) fg = static_cast<std::uint8_t>(fg + 16);  // bg 8-15: blinking on bg-8
  std::uint8_t attr = fg > 15 ? static_cast<std::uint8_t>(0x80 | (fg % 16)) : fg;
  if (!blackBackground) attr = static_cast<std::uint8_t>(attr | ((bg % 8) << 4));
  return attr;
}

// The high bits of the start line include the one that hides the cursor, so a hidden cursor can
// change shape without appearing.
void SetShapeKeepingHighBits(std::uint8_t monoStart, std::uint8_t monoEnd, std::uint8_t colourStart,
                             std::uint8_t colourEnd) {
  const platform::PcDisplay& d = platform::Display();
  bool mono = d.VideoMode == platform::kModeMono;
  std::uint8_t high = d.CursorStart & 0xF0;
  platform::SetCursorShape(static_cast<std::uint8_t>(high | (mono ? monoStart : colourStart)),
                           mono ? monoEnd : colourEnd);
}

}  // namespace

KitState& Kit() {
  return kit;
}

// 0x1B becomes 0x0B on such a display, while 0x70 stays as it is and keeps the highlight visible.
std::uint8_t MonoRule(std::uint8_t attr) {
  if (kit.MonoDisplay && (attr & 0x70) != 0x70) return attr & 0x8F;
  return attr;
}

void SetColor(std::uint8_t fg, std::uint8_t bg) {
  platform::Display().ConsoleAttr = ConsoleAttribute(fg, bg, kit.MonoDisplay);
}

// Differs from SetColor in keeping the background on a monochrome display too; ShowMessage relies
// on this for its light grey bar.
void SetRawColor(std::uint8_t fg, std::uint8_t bg) {
  platform::Display().ConsoleAttr = ConsoleAttribute(fg, bg, false);
}

void PutText(int x, int y, std::uint8_t attr, std::string_view text) {
  attr = MonoRule(attr);
  auto& memory = platform::Display().Memory;
  // A single running index makes the text wrap: "abc" at column 79 of row 1 fills cells 78 and 79,
  // and 'c' lands in cell 80, which is column 1 of row 2.
  int cell = (y - 1) * platform::kColumns + (x - 1);
  for (char c : text) {
    // Cells outside display memory are dropped rather than written past its end.
    if (cell >= platform::kCells) break;
    // Characters before the first cell are skipped but still counted, so the visible rest of the
    // text keeps its place.
    if (cell >= 0) {
      memory[cell] = static_cast<std::uint16_t>((attr << 8) | static_cast<std::uint8_t>(c));
    }
    ++cell;
  }
}

void MoveScreenWords(const std::uint16_t* source, std::uint16_t* destination, std::uint16_t count,
                     bool /*wait: no retrace to wait for on a terminal*/) {
  if (count == 0) return;
  // The direction is chosen so that overlapping cells are read before they are overwritten: moving
  // to a lower address copies from the front, to a higher one from the back. std::greater gives a
  // defined order even for pointers into different arrays, such as the display and a save buffer.
  if (std::greater<const std::uint16_t*>()(source, destination)) {
    std::copy(source, source + count, destination);
  } else {
    std::copy_backward(source, source + count, destination + count);
  }
}

void GotoXY(int x, int y) {
  platform::ConsoleGotoXY(x, y);
}
void Write(std::string_view text) {
  platform::ConsoleWrite(text);
}
void WriteGlyphs(std::string_view text) {
  platform::PcDisplay& d = platform::Display();
  for (char c : text) {
    platform::CellAt(d.CursorX, d.CursorY) =
        static_cast<std::uint16_t>((d.ConsoleAttr << 8) | static_cast<std::uint8_t>(c));
    // In the last cell of the screen neither branch applies: the cursor stays there, further
    // characters overwrite that cell, and nothing scrolls.
    if (d.CursorX < platform::kColumns) {
      ++d.CursorX;
    } else if (d.CursorY < platform::kRows) {
      d.CursorX = 1;
      ++d.CursorY;
    }
  }
}
void ClearScreen() {
  platform::ConsoleClearScreen();
}
void BlankRowText(int y) {
  for (int x = 1; x <= platform::kColumns; ++x) {
    std::uint16_t& cell = platform::CellAt(x, y);
    cell = static_cast<std::uint16_t>((cell & 0xFF00) | ' ');
  }
}

void ClearRows(int top, int bottom) {
  platform::ConsoleClearRows(top, bottom);
}

// There is one saved shape, not a stack. A second call before RestoreCursor would save the hidden
// shape, and the cursor would then stay hidden.
void HideCursor() {
  const platform::PcDisplay& d = platform::Display();
  kit.SavedCursorStart = d.CursorStart;
  kit.SavedCursorEnd = d.CursorEnd;
  platform::SetCursorShape(kHiddenLine, kHiddenLine);
}

void RestoreCursor() {
  platform::SetCursorShape(kit.SavedCursorStart, kit.SavedCursorEnd);
}

void CursorOn() {
  const platform::PcDisplay& d = platform::Display();
  platform::SetCursorShape(d.CursorStart & 0x0F, d.CursorEnd);
}

// Leaves the line number in the low four bits of the start line, which is how CursorOn can bring
// back the same shape. The shape saved by HideCursor is not touched.
void CursorOff() {
  const platform::PcDisplay& d = platform::Display();
  platform::SetCursorShape(static_cast<std::uint8_t>((d.CursorStart & 0x0F) | 0x30), d.CursorEnd);
}

void InsertCursor() {
  SetShapeKeepingHighBits(6, 12, 3, 7);
}
void NormalCursor() {
  SetShapeKeepingHighBits(11, 12, 6, 7);
}

void Beep(bool on) {
  if (on) Write("\a");
}

void ShowMessage(std::string_view text) {
  // Longer texts would reach column 80 of row 25 and scroll the screen.
  text = text.substr(0, kMaxMessageLength);
  kit.MessageShown = true;
  // x is the column of the leading blank. A text of 10 characters gives 35 and occupies 36-45; the
  // longest, 77, gives 1 and ends with its trailing blank in column 79.
  int x = (platform::kColumns - static_cast<int>(text.size())) / 2;
  SetRawColor(0, 7);
  CursorOff();
  GotoXY(x, platform::kRows);
  common::ShortString<kMaxMessageLength + 2> line = " ";
  line.Append(text).Append(" ");
  Write(line);
  // Keys typed before the message appeared are dropped, so they cannot answer it unseen.
  FlushKeys();
  CursorOn();
}

void ClearMessage() {
  // With no message up this returns without writing, so it can be called freely. Otherwise the
  // blanks take the console attribute current at that moment.
  if (!kit.MessageShown) return;
  kit.MessageShown = false;
  CursorOff();
  GotoXY(1, platform::kRows);
  // Column 80 stays untouched so that the screen does not scroll.
  static constexpr std::string_view kBlanks =
      "                                                                               ";
  static_assert(kBlanks.size() == platform::kColumns - 1);
  Write(kBlanks);
  CursorOn();
}

}  // namespace console
