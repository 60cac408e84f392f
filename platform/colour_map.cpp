#include "platform/colour_map.h"

#include <algorithm>

namespace platform {

int CursesColour(int pcColour) {
  // black, blue, green, cyan, red, magenta, brown, light grey
  static constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kMap[pcColour & 7];
}

int PairsNeeded(ColourSupport support) {
  switch (support) {
    case ColourSupport::Eight:
      return 64;
    case ColourSupport::Sixteen:
      return 129;
    case ColourSupport::None:
      break;
  }
  return 0;
}

// With 8 colours, combination = bg * 8 + (7 - fg), so that none lies above 63.
void PairColours(ColourSupport support, int pair, int& fg, int& bg) {
  if (support == ColourSupport::Eight) {
    bg = pair / 8;
    fg = 7 - pair % 8;
  } else {
    bg = (pair - 1) / 16;
    fg = (pair - 1) % 16;
  }
}

void PairAllocator::Reset(int pairs, int combinations) {
  pairs_ = std::min(pairs, combinations + 1);  // more than one a combination is never needed
  next_ = 1;
  pairOf_.assign(static_cast<std::size_t>(combinations), 0);
  holder_.assign(static_cast<std::size_t>(std::max(pairs_, 0)), 0);
}

TerminalStyle MapAttribute(std::uint8_t attr, ColourSupport support) {
  TerminalStyle s;
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  s.Blink = (attr & 0x80) != 0;
  switch (support) {
    case ColourSupport::Sixteen:
      s.Foreground = CursesColour(fg) + (fg & 8);
      s.Background = CursesColour(bg);
      s.Pair = 1 + s.Background * 16 + s.Foreground;
      break;
    case ColourSupport::Eight:
      s.Foreground = CursesColour(fg);
      s.Background = CursesColour(bg);
      s.Bold = (fg & 8) != 0;
      s.Pair = s.Background * 8 + (7 - s.Foreground);
      break;
    case ColourSupport::None:
      // As a monochrome adapter shows it: a background other than black is reverse
      // video, a bright foreground is bold, black on black shows nothing.
      s.Foreground = -1;
      s.Background = -1;
      s.Reverse = bg != 0;
      s.Bold = (fg & 8) != 0;
      s.Hidden = bg == 0 && (fg & 7) == 0 && (fg & 8) == 0;
      break;
  }
  return s;
}

}  // namespace platform
