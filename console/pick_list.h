// The pick list: a menu of items in a framed box, chosen with the cursor keys.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/short_string.h"
#include "common/table.h"

namespace console {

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

}  // namespace console
