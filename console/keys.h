// The kit's key services: the key wait, the wait for a key or a mouse event, flushing
// typed-ahead keys, and the key lists. The key names are the platform's BIOS codes.
#pragma once

#include <array>
#include <cstdint>

#include "platform/key_codes.h"
#include "platform/keyboard.h"

namespace console {

namespace keys = platform::keys;

extern const std::array<std::uint16_t, 11> MenuKeys;
extern const std::array<std::uint16_t, 40> EditExitKeys;

std::uint16_t WaitKey();
void FlushKeys();
bool KeyInList(std::uint16_t key, const std::uint16_t* list);
bool IsMenuKey(std::uint16_t key);

// One input where the mouse counts too: a key, or a mouse event.
struct Input {
  bool IsMouse = false;
  std::uint16_t Key = 0;
  platform::MouseEvent Mouse{};
};
Input WaitInput();

// What a click on a key label of the screen's footer stands for: the key's code, or 0
// where no label is shown. The program sets it for the screen it draws; none by default.
using FooterClickMap = std::uint16_t (*)(int column, int row);
void SetFooterClicks(FooterClickMap map);
// The key a click stands for on the footer (0 for none, and for every other mouse event).
std::uint16_t FooterKey(const platform::MouseEvent& click);

}  // namespace console
