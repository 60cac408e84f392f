// Key codes (scan code in the high byte, character in the low byte) and the kit's key services.
#pragma once

#include <array>
#include <cstdint>

namespace console::keys {

inline constexpr std::uint16_t Enter = 0x1C0D;
inline constexpr std::uint16_t Esc = 0x011B;
inline constexpr std::uint16_t Tab = 0x0F09;
inline constexpr std::uint16_t ShiftTab = 0x0F00;
inline constexpr std::uint16_t Backspace = 0x0E08;
inline constexpr std::uint16_t Left = 0x4B00;
inline constexpr std::uint16_t Right = 0x4D00;
inline constexpr std::uint16_t Up = 0x4800;
inline constexpr std::uint16_t Down = 0x5000;
inline constexpr std::uint16_t Home = 0x4700;
inline constexpr std::uint16_t End = 0x4F00;
inline constexpr std::uint16_t PgUp = 0x4900;
inline constexpr std::uint16_t PgDn = 0x5100;
inline constexpr std::uint16_t Ins = 0x5200;
inline constexpr std::uint16_t Del = 0x5300;
inline constexpr std::uint16_t AltC = 0x2E00;
inline constexpr std::uint16_t F1 = 0x3B00;
inline constexpr std::uint16_t F2 = 0x3C00;
inline constexpr std::uint16_t F3 = 0x3D00;
inline constexpr std::uint16_t F4 = 0x3E00;
inline constexpr std::uint16_t F5 = 0x3F00;
inline constexpr std::uint16_t F6 = 0x4000;
inline constexpr std::uint16_t F7 = 0x4100;
inline constexpr std::uint16_t F8 = 0x4200;
inline constexpr std::uint16_t F9 = 0x4300;
inline constexpr std::uint16_t F10 = 0x4400;
inline constexpr std::uint16_t CtrlLeft = 0x7300;
inline constexpr std::uint16_t CtrlRight = 0x7400;
inline constexpr std::uint16_t CtrlHome = 0x7700;
inline constexpr std::uint16_t CtrlEnd = 0x7500;
inline constexpr std::uint16_t CtrlPgUp = 0x8400;
inline constexpr std::uint16_t CtrlPgDn = 0x7600;

inline constexpr std::uint8_t ScanOf(std::uint16_t key) {
  return key >> 8;
}
inline constexpr std::uint8_t CharOf(std::uint16_t key) {
  return key & 0xFF;
}

}  // namespace console::keys

namespace console {

// Key services of the kit: the key wait, flushing typed-ahead keys, and key lists.
extern const std::array<std::uint16_t, 11> MenuKeys;
extern const std::array<std::uint16_t, 40> EditExitKeys;

std::uint16_t WaitKey();
void FlushKeys();
bool KeyInList(std::uint16_t key, const std::uint16_t* list);
bool IsMenuKey(std::uint16_t key);

}  // namespace console
