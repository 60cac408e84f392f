// How a PC attribute byte (bits 0-3 foreground, 4-6 background, 7 blink) is shown on a
// terminal, as a pure function of the terminal's colour support.
#pragma once

#include <cstdint>

namespace platform {

enum class ColourSupport {
  None,     // no colours (or NO_COLOR): reverse, bold and blink only
  Eight,    // 8 colours: bright foregrounds as bold
  Sixteen,  // 16 or more colours: all 16 foregrounds
};

struct TerminalStyle {
  int Foreground = 7;  // curses colour number (0..7, or 0..15 with Sixteen); -1 without colour
  int Background = 0;  // curses colour number 0..7; -1 without colour
  int Pair = 0;        // colour pair that holds Foreground on Background; 0 without colour
  bool Bold = false;
  bool Blink = false;
  bool Reverse = false;
  bool Hidden = false;  // the cell shows as a blank (black on black without colours)
};

// Curses colour number of a PC colour 0..7 (the PC counts blue as 1, curses red as 1).
int CursesColour(int pcColour);

// Number of colour pairs MapAttribute uses: 64 with Eight (pair 0 is light grey on black,
// the default pair), 129 with Sixteen (pairs 1..128), 0 with None.
int PairsNeeded(ColourSupport support);
// The foreground and background of a pair, for init_pair.
void PairColours(ColourSupport support, int pair, int& fg, int& bg);

TerminalStyle MapAttribute(std::uint8_t attr, ColourSupport support);

}  // namespace platform
