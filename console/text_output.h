// Text screen output of the kit: console output at the cursor, direct stores into display
// memory, the cursor shape and the message row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console {

struct KitState {
  bool MonoDisplay = false;
  bool SnowCheck = false;
  std::uint8_t SavedCursorStart = 0;  // saved by the last HideCursor
  std::uint8_t SavedCursorEnd = 0;
  bool MessageShown = false;
  std::uint16_t (*FooterClicks)(int column, int row) = nullptr;  // see SetFooterClicks
};
KitState& Kit();

// ShowMessage cuts longer texts: with the spaces around it the message stays off column 80.
inline constexpr std::size_t kMaxMessageLength = 77;

// The monochrome rule of the direct stores: on a display without colours every background
// but light grey turns black; foreground and blink stay.
std::uint8_t MonoRule(std::uint8_t attr);

void SetColor(std::uint8_t fg, std::uint8_t bg);
void SetRawColor(std::uint8_t fg, std::uint8_t bg);
// Direct store of text from (x, y) in attr (monochrome rule applied); wraps to the next row.
void PutText(int x, int y, std::uint8_t attr, std::string_view text);
// Direct store of blanks over the characters of row y; each cell keeps its attribute.
void BlankRowText(int y);
// Copies count cells; source and destination may overlap.
void MoveScreenWords(const std::uint16_t* source, std::uint16_t* destination, std::uint16_t count,
                     bool wait);
// Console output at the cursor in the console attribute.
void GotoXY(int x, int y);
void Write(std::string_view text);
// Console output that shows every byte as its glyph (no bell, backspace or line moves):
// a field's stored text and mask must never move the cursor out of the field.
void WriteGlyphs(std::string_view text);
void ClearScreen();
void ClearRows(int top, int bottom);

void HideCursor();
void RestoreCursor();
void CursorOn();
void CursorOff();
void InsertCursor();
void NormalCursor();
void Beep(bool on);
void ShowMessage(std::string_view text);
void ClearMessage();

}  // namespace console
