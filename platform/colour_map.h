// How a PC attribute byte (bits 0-3 foreground, 4-6 background, 7 blink) is shown on a
// terminal, as a pure function of the terminal's colour support.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

enum class ColourSupport {
  None,     // no colours (or NO_COLOR): reverse, bold and blink only
  Eight,    // 8 colours: bright foregrounds as bold
  Sixteen,  // 16 or more colours: all 16 foregrounds
};

struct TerminalStyle {
  int Foreground = 7;  // curses colour number (0..7, or 0..15 with Sixteen); -1 without colour
  int Background = 0;  // curses colour number 0..7; -1 without colour
  int Pair = 0;  // the combination Foreground on Background (see PairsNeeded); 0 without colour
  bool Bold = false;
  bool Blink = false;
  bool Reverse = false;
  bool Hidden = false;  // the cell shows as a blank (black on black without colours)
};

// Curses colour number of a PC colour 0..7 (the PC counts blue as 1, curses red as 1).
int CursesColour(int pcColour);

// Number of colour combinations MapAttribute names in TerminalStyle::Pair: 64 with Eight
// (0..63, 0 being light grey on black), 129 with Sixteen (1..128), 0 with None.
int PairsNeeded(ColourSupport support);
// The foreground and background of a combination, for init_pair.
void PairColours(ColourSupport support, int pair, int& fg, int& bg);

// Curses colour pairs handed out on first use, so that pair 0 stays the terminal's own
// default colours: an update then ends with a plain attribute reset, never with colours
// sent again. When every pair is taken, the pair of a combination that is no longer on
// the screen is handed on.
class PairAllocator {
 public:
  // pairs: the terminal's number of colour pairs (pair 0 included); combinations: the
  // count of PairsNeeded.
  void Reset(int pairs, int combinations);
  // The pair that holds a combination, 0 for none yet.
  int Find(int combination) const { return pairOf_[static_cast<std::size_t>(combination)]; }
  // Gives a pair to a combination that has none. onScreen tells, for each combination,
  // whether a cell shows it once the current update is done; it is asked only when every
  // pair is taken. Returns the pair to initialise, or 0 when none is free (the cell is then
  // drawn in the terminal's default colours).
  template <typename OnScreen>
  int Give(int combination, OnScreen onScreen) {
    int pair = next_ < pairs_ ? next_++ : 0;
    if (pair == 0) {
      for (int p = 1; p < pairs_ && pair == 0; ++p) {
        int held = holder_[static_cast<std::size_t>(p)];
        if (!onScreen(held)) pair = p;
      }
      if (pair == 0) return 0;
      pairOf_[static_cast<std::size_t>(holder_[static_cast<std::size_t>(pair)])] = 0;
    }
    pairOf_[static_cast<std::size_t>(combination)] = pair;
    holder_[static_cast<std::size_t>(pair)] = combination;
    return pair;
  }

 private:
  int pairs_ = 0;
  int next_ = 1;             // the first pair never handed out
  std::vector<int> pairOf_;  // by combination
  std::vector<int> holder_;  // by pair: the combination it holds
};

TerminalStyle MapAttribute(std::uint8_t attr, ColourSupport support);

}  // namespace platform
