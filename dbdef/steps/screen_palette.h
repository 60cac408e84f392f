// The definition screen's palette: its colours and attributes (all on blue), and console
// output at a position in given colours (the labels and values that the steps and the
// definition screen write through the console rather than by direct stores).
#pragma once

#include <cstdint>
#include <string_view>

#include "console/kit.h"

namespace dbdef {

inline constexpr std::uint8_t kBlue = 1;
inline constexpr std::uint8_t kLightCyan = 11;
inline constexpr std::uint8_t kYellow = 14;
inline constexpr std::uint8_t kWhite = 15;
inline constexpr std::uint8_t kYellowOnBlue = 0x1E;
inline constexpr std::uint8_t kLightCyanOnBlue = 0x1B;

inline void WriteAt(int x, int y, std::uint8_t fg, std::uint8_t bg, std::string_view text) {
  console::SetColor(fg, bg);
  console::GotoXY(x, y);
  console::Write(text);
}

}  // namespace dbdef
