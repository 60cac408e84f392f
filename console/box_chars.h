// The code page 437 box characters that the kit's frames and the forms above it draw with.
#pragma once

#include <string_view>

namespace console::box {

// Double lines.
inline constexpr char DoubleTopLeft = '\xC9';
inline constexpr char DoubleTopRight = '\xBB';
inline constexpr char DoubleBottomLeft = '\xC8';
inline constexpr char DoubleBottomRight = '\xBC';
inline constexpr char DoubleHorizontal = '\xCD';
inline constexpr char DoubleVertical = '\xBA';
// A single line across a double frame.
inline constexpr char DoubleTeeRight = '\xC7';  // double vertical, single branch right
inline constexpr char DoubleTeeLeft = '\xB6';
inline constexpr char SingleHorizontal = '\xC4';
// Single sides, double top and bottom (the pick list's frame).
inline constexpr char MixedTopLeft = '\xD5';
inline constexpr char MixedTopRight = '\xB8';
inline constexpr char MixedBottomLeft = '\xD4';
inline constexpr char MixedBottomRight = '\xBE';
inline constexpr char SingleVertical = '\xB3';
// The upper half block, which underlines the form's title.
inline constexpr char UpperHalf = '\xDF';

// One box character as text, for the output calls that take text.
inline constexpr std::string_view Text(const char& c) {
  return std::string_view(&c, 1);
}

}  // namespace console::box
