// Key reading over the BIOS keyboard service and the kit's key lists.
#include "console/keys.h"

#include "console/kit.h"

namespace console {

using namespace keys;

const std::array<std::uint16_t, 11> MenuKeys = {Left, Right, Up,    Down, Home, End,
                                                PgUp, PgDn,  Enter, F10,  F1};

// The list names 32 keys, which leaves the last eight of the 40 elements zero. The first zero is
// the end mark KeyInList stops at, so at least one element must stay unused.
const std::array<std::uint16_t, 40> EditExitKeys = {
    CtrlLeft, CtrlHome, CtrlPgUp, ShiftTab, Up,  CtrlRight, CtrlEnd, CtrlPgDn, Enter,     Tab, Down,
    Esc,      PgDn,     PgUp,     F1,       F2,  F3,        F4,      F5,       F6,        F7,  F8,
    F9,       F10,      Left,     Right,    Del, Ins,       Home,    End,      Backspace, AltC};

std::uint16_t WaitKey() {
  return platform::BiosReadKey();
}

Input WaitInput() {
  const platform::KeyEvent e = platform::BiosReadInput();
  if (e.Outcome == platform::KeyOutcome::Mouse) return {true, 0, e.Mouse};
  return {false, e.Code, {}};
}

void FlushKeys() {
  while (platform::BiosKeyWaiting()) platform::BiosReadKey();
}

// The list must end with 0, as no length is passed. Key 0 is therefore never found.
bool KeyInList(std::uint16_t key, const std::uint16_t* list) {
  for (; *list != 0; ++list) {
    if (*list == key) return true;
  }
  return false;
}

// Esc is turned away before the list is searched, so adding it to MenuKeys would have no effect.
// The search covers the whole array and needs no end mark.
bool IsMenuKey(std::uint16_t key) {
  if (key == Esc) return false;
  for (std::uint16_t k : MenuKeys) {
    if (k == key) return true;
  }
  return false;
}

void SetFooterClicks(FooterClickMap map) {
  Kit().FooterClicks = map;
}

std::uint16_t FooterKey(const platform::MouseEvent& click) {
  if (click.Kind != platform::MouseKind::Click || Kit().FooterClicks == nullptr) return 0;
  return Kit().FooterClicks(click.Column, click.Row);
}

}  // namespace console
