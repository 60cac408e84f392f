// Console output at a position in given colours: the labels and values that the steps and
// the definition screen write through the console rather than by direct stores.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/kit.h"
#include "platform/pc_display.h"

namespace dbdef {

inline void WriteAt(int x, int y, std::uint8_t fg, std::uint8_t bg, std::string_view text) {
  console::SetColor(fg, bg);
  console::GotoXY(x, y);
  console::Write(text);
}

// Colours and attributes of the definition screen (all on blue).
inline constexpr std::uint8_t kBlue = 1;
inline constexpr std::uint8_t kLightCyan = 11;
inline constexpr std::uint8_t kYellow = 14;
inline constexpr std::uint8_t kWhite = 15;
inline constexpr std::uint8_t kYellowOnBlue = 0x1E;
inline constexpr std::uint8_t kLightCyanOnBlue = 0x1B;

// Blanks the characters of the question row (row 3, above the menu box) before a menu
// writes its title, so that no tail of a longer former title stays beside it. Each cell
// keeps its attribute: the row looks as if the former title had been shorter.
inline void ClearQuestionRow() {
  for (int x = 1; x <= platform::kColumns; ++x) {
    std::uint16_t& cell = platform::CellAt(x, 3);
    cell = static_cast<std::uint16_t>((cell & 0xFF00) | ' ');
  }
}

}  // namespace dbdef
