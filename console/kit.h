// The console kit: text screen output, keys, pick list, field editor, help pages and
// the display check. Everything draws into platform display memory; keys come from the
// platform BIOS keyboard service.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/short_string.h"
#include "common/table.h"

namespace console {

// ---- Text screen output ----

struct KitState {
  bool MonoDisplay = false;
  bool SnowCheck = false;
  std::uint8_t SavedCursorStart = 0;  // saved by the last HideCursor
  std::uint8_t SavedCursorEnd = 0;
  bool MessageShown = false;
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

// ---- Keys ----

extern const std::array<std::uint16_t, 11> MenuKeys;
extern const std::array<std::uint16_t, 40> EditExitKeys;

std::uint16_t WaitKey();
void FlushKeys();
bool KeyInList(std::uint16_t key, const std::uint16_t* list);
bool IsMenuKey(std::uint16_t key);

// ---- Pick list ----

struct PickState {
  common::Table<common::ShortString<15>, 256> PickItems;
  std::int16_t PickCount = 0;
  std::int16_t PickChoice = 0;
  bool Aborted = false;  // set on F10 in a pick list or a step; cleared by the driver
};
PickState& Pick();

// Attributes of the pick list, chosen by MonoDisplay where they differ.
std::uint8_t MenuAttr();       // box fill and items: 1Ah, 0Ah without colours
std::uint8_t HighlightAttr();  // bar and footer: 71h, 70h without colours
inline constexpr std::uint8_t FrameAttr = 0x1B;
inline constexpr std::uint8_t TitleHighlightAttr = 0x1E;
// The footer on the bottom edge of the pick-list frame (11h D9h picture the Enter key).
inline constexpr std::string_view PickFooter = " Use arrows and press \x11\xD9 to continue ";

void PickList(int x, int y, int rows, int cols, int width, common::ShortString<80>& result,
              std::string_view title1, std::string_view title2, std::string_view title3,
              int helpPage);
void DrawFrame(int x, int y, int w, int h, std::string_view footer);

// ---- Field editor ----

void EditField(common::ShortString<80>& text, int row, int col, int len, std::string_view mask,
               bool editable, std::uint8_t fg, std::uint8_t bg, std::uint16_t& key);

// ---- Help pages ----

void ShowHelp(int page);

// ---- Display check ----

// Returns only for a usable display; otherwise writes "" and "Invalid mode" to standard
// output, says why on standard error, and throws platform::ProgramExit{0}.
void CheckDisplayMode();

}  // namespace console
