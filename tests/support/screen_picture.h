// Display memory as a test reads it: the characters of a window of the screen as UTF-8
// text through the code page 437 table (so a box reads as a box), and the attributes as a
// map of one letter a cell from a legend that the test names. A screen test compares these
// pictures whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/pc_display.h"
#include "tests/support/key_queue.h"

namespace test_support {

// A window of the screen: rows Top..Bottom and columns Left..Right, 1-based and inclusive.
// The whole screen unless narrowed, e.g. {.Top = 3, .Bottom = 8} or
// {.Top = 25, .Left = 35, .Bottom = 25, .Right = 46}.
struct Window {
  int Top = 1;
  int Left = 1;
  int Bottom = platform::kRows;
  int Right = platform::kColumns;
};

// A cell holding character 00h, which the code page shows as a blank: marked apart, so
// that a picture tells a cell never written from a written space.
inline constexpr const char* kNulMark = "¤";

// The window of memory as UTF-8 lines, one a row.
inline std::vector<std::string> ScreenPicture(const Memory& memory, const Window& w = {}) {
  std::vector<std::string> rows;
  for (int y = w.Top; y <= w.Bottom; ++y) {
    std::string line;
    for (int x = w.Left; x <= w.Right; ++x) {
      const auto code = static_cast<std::uint8_t>(memory[(y - 1) * platform::kColumns + x - 1]);
      if (code == 0) {
        line += kNulMark;
      } else {
        platform::AppendUtf8(line, platform::kCp437ToUnicode[code]);
      }
    }
    rows.push_back(line);
  }
  return rows;
}
inline std::vector<std::string> ScreenPicture(const Window& w = {}) {
  return ScreenPicture(platform::Display().Memory, w);
}

// The window of memory as attribute maps: each cell the legend's letter for its
// attribute, '?' for an attribute the legend does not name.
using AttrLegend = std::map<std::uint8_t, char>;
inline std::vector<std::string> AttrPicture(const Memory& memory, const AttrLegend& legend,
                                            const Window& w = {}) {
  std::vector<std::string> rows;
  for (int y = w.Top; y <= w.Bottom; ++y) {
    std::string line;
    for (int x = w.Left; x <= w.Right; ++x) {
      const auto attr =
          static_cast<std::uint8_t>(memory[(y - 1) * platform::kColumns + x - 1] >> 8);
      const auto it = legend.find(attr);
      line.push_back(it == legend.end() ? '?' : it->second);
    }
    rows.push_back(line);
  }
  return rows;
}
inline std::vector<std::string> AttrPicture(const AttrLegend& legend, const Window& w = {}) {
  return AttrPicture(platform::Display().Memory, legend, w);
}

// Row y of a kept screen as raw characters, columns from..to; one cell's attribute.
inline std::string RowOf(const Memory& memory, int y, int from = 1, int to = platform::kColumns) {
  std::string s;
  for (int x = from; x <= to; ++x) {
    s.push_back(static_cast<char>(memory[(y - 1) * platform::kColumns + (x - 1)] & 0xFF));
  }
  return s;
}
inline std::uint8_t AttrOf(const Memory& memory, int x, int y) {
  return static_cast<std::uint8_t>(memory[(y - 1) * platform::kColumns + (x - 1)] >> 8);
}

// One row of the display's raw characters, 1-based; columns from..to inclusive.
inline std::string RowText(int y, int from = 1, int to = platform::kColumns) {
  std::string s;
  for (int x = from; x <= to; ++x) s.push_back(static_cast<char>(platform::CharAt(x, y)));
  return s;
}
// One row of attributes as two hex digits per cell, separated by nothing.
inline std::string RowAttrs(int y, int from = 1, int to = platform::kColumns) {
  std::string s;
  char buf[3];
  for (int x = from; x <= to; ++x) {
    std::snprintf(buf, sizeof buf, "%02X", platform::AttrAt(x, y));
    s += buf;
  }
  return s;
}

}  // namespace test_support
