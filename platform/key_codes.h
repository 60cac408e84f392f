// The BIOS key codes: scan code in the high byte, character in the low byte. Cursor,
// function and Alt keys have character 0. The terminal's input is decoded into these;
// everything above the platform compares keys against them.
#pragma once

#include <cstdint>

namespace platform::keys {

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
inline constexpr std::uint16_t Center = 0x4C00;  // keypad 5 without Num Lock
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
inline constexpr std::uint16_t F11 = 0x8500;
inline constexpr std::uint16_t F12 = 0x8600;
inline constexpr std::uint16_t CtrlLeft = 0x7300;
inline constexpr std::uint16_t CtrlRight = 0x7400;
inline constexpr std::uint16_t CtrlHome = 0x7700;
inline constexpr std::uint16_t CtrlEnd = 0x7500;
inline constexpr std::uint16_t CtrlPgUp = 0x8400;
inline constexpr std::uint16_t CtrlPgDn = 0x7600;
inline constexpr std::uint16_t CtrlUp = 0x8D00;
inline constexpr std::uint16_t CtrlDown = 0x9100;
inline constexpr std::uint16_t CtrlIns = 0x9200;
inline constexpr std::uint16_t CtrlDel = 0x9300;
inline constexpr std::uint16_t CtrlEnter = 0x1C0A;
inline constexpr std::uint16_t CtrlZ = 0x2C1A;

inline constexpr std::uint8_t ScanOf(std::uint16_t key) {
  return key >> 8;
}
inline constexpr std::uint8_t CharOf(std::uint16_t key) {
  return key & 0xFF;
}
// The code of a key without a character.
inline constexpr std::uint16_t ScanKey(std::uint8_t scan) {
  return static_cast<std::uint16_t>(scan << 8);
}

}  // namespace platform::keys
