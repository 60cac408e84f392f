// Terminal input turned into 16-bit BIOS key codes (scan code high, character low).
// Pure functions, so that every mapping can be tested without a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

// Code of a 7-bit byte as a US keyboard delivers it: printable characters with their
// scan code, control bytes as the Ctrl keys (13 Enter, 9 Tab, 27 Esc, 8 and 127 Backspace).
std::uint16_t CharKeyCode(std::uint8_t ch);

// Code of a typed character: 7-bit ones as CharKeyCode; others by their code page 437
// character with scan code 0 (as a character typed with Alt on the numeric keypad);
// none for characters that code page 437 lacks.
std::optional<std::uint16_t> TypedCharCode(char32_t ch);

// Code of Alt with ch, as the PC keyboard gives it: a letter, a digit, '-' or '='.
std::optional<std::uint16_t> AltKeyCode(char32_t ch);

// What Esc followed at once by ch (the way terminals send Alt with ch) means here:
// Alt-1 .. Alt-9 and Alt-0 stand for F1 .. F10, which desktop terminals often keep for
// their own menus; other characters as AltKeyCode.
std::optional<std::uint16_t> EscCharKeyCode(char32_t ch);

// A byte sequence some terminal sends for a key, and the key's code. ncurses is taught
// the ones its terminal description lacks; the line console decodes them all.
struct KeySequence {
  std::string_view Bytes;
  std::uint16_t Code;
};
std::span<const KeySequence> KnownSequences();

// ncurses key numbers at and above this one are sequences taught by us: the number is
// kTaughtKeyBase + index into KnownSequences().
inline constexpr int kTaughtKeyBase = 0x2000;

// Code of an ncurses key number (wget_wch's KEY_CODE_YES results); name is keyname()'s
// string for it (needed for the extended keys, whose numbers vary between terminals).
// None for keys the programs do not know, and for KEY_RESIZE.
std::optional<std::uint16_t> CursesKeyCode(int key, std::string_view name);

// Bytes of one key press from a raw terminal: true when bytes hold a whole key (a
// single character, a whole UTF-8 character, Esc with a letter, a whole CSI or SS3
// sequence). A lone Esc stays incomplete: the reader decides by a timeout.
bool KeyBytesComplete(std::string_view bytes);
// Code of the bytes of one key press (whole or cut off by the timeout). Unknown
// sequences give 0: a key, but none the programs act on.
std::uint16_t DecodeKeyBytes(std::string_view bytes);

}  // namespace platform
