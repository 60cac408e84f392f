#include "platform/key_decoder.h"

#include <array>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/cp437.h"
#include "platform/key_codes.h"

namespace platform {
namespace {

using namespace keys;

// Scan codes of the US keyboard for 20h..7Eh.
constexpr std::array<std::uint8_t, 95> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 .. 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A .. G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H .. O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P .. W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a .. g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h .. o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p .. w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

constexpr std::uint16_t Code(std::uint8_t scan, std::uint8_t ch = 0) {
  return static_cast<std::uint16_t>((scan << 8) | ch);
}

constexpr std::array<KeySequence, 60> kSequences = {{
    // Ctrl with cursor keys (xterm style)
    {"\033[1;5D", CtrlLeft},
    {"\033[1;5C", CtrlRight},
    {"\033[1;5H", CtrlHome},
    {"\033[1;5F", CtrlEnd},
    {"\033[5;5~", CtrlPgUp},
    {"\033[6;5~", CtrlPgDn},
    {"\033[1;5A", CtrlUp},
    {"\033[1;5B", CtrlDown},
    // Ctrl with cursor keys (rxvt style)
    {"\033Od", CtrlLeft},
    {"\033Oc", CtrlRight},
    {"\033[7^", CtrlHome},
    {"\033[8^", CtrlEnd},
    {"\033[5^", CtrlPgUp},
    {"\033[6^", CtrlPgDn},
    {"\033Oa", CtrlUp},
    {"\033Ob", CtrlDown},
    // Home and End in their several forms
    {"\033[1~", Home},
    {"\033[4~", End},
    {"\033[7~", Home},
    {"\033[8~", End},
    {"\033[H", Home},
    {"\033[F", End},
    {"\033OH", Home},
    {"\033OF", End},
    // the editing keypad
    {"\033[2~", Ins},
    {"\033[3~", Del},
    {"\033[5~", PgUp},
    {"\033[6~", PgDn},
    // arrows, normal and application mode
    {"\033[A", Up},
    {"\033[B", Down},
    {"\033[C", Right},
    {"\033[D", Left},
    {"\033OA", Up},
    {"\033OB", Down},
    {"\033OC", Right},
    {"\033OD", Left},
    // function keys
    {"\033OP", F1},
    {"\033OQ", F2},
    {"\033OR", F3},
    {"\033OS", F4},
    {"\033[11~", F1},
    {"\033[12~", F2},
    {"\033[13~", F3},
    {"\033[14~", F4},
    {"\033[15~", F5},
    {"\033[17~", F6},
    {"\033[18~", F7},
    {"\033[19~", F8},
    {"\033[20~", F9},
    {"\033[21~", F10},
    {"\033[23~", F11},
    {"\033[24~", F12},
    // the linux console's F1..F5
    {"\033[[A", F1},
    {"\033[[B", F2},
    {"\033[[C", F3},
    {"\033[[D", F4},
    {"\033[[E", F5},
    // Shift-Tab, Enter on the keypad in application mode
    {"\033[Z", ShiftTab},
    {"\033OM", Enter},
    {"\033[E", Center},
}};

// Each terminfo key capability goes to the PC key a terminal user means by it. Shifted
// cursor keys give the plain ones, as on the PC.
struct CursesKey {
  int Key;
  std::uint16_t Code;
};
constexpr CursesKey kCursesKeys[] = {
    {KEY_F(1), F1},
    {KEY_F(2), F2},
    {KEY_F(3), F3},
    {KEY_F(4), F4},
    {KEY_F(5), F5},
    {KEY_F(6), F6},
    {KEY_F(7), F7},
    {KEY_F(8), F8},
    {KEY_F(9), F9},
    {KEY_F(10), F10},
    {KEY_F(0), F10},  // keyboards that count their function keys from F0 label F10 so
    {KEY_F(11), F11},
    {KEY_F(12), F12},
    {KEY_HELP, F1},  // the Help key of vt220 style keyboards: F1 is help here
    {KEY_UP, Up},
    {KEY_SR, Up},  // Shift-Up under xterm
    {KEY_DOWN, Down},
    {KEY_SF, Down},  // Shift-Down under xterm
    {KEY_LEFT, Left},
    {KEY_SLEFT, Left},
    {KEY_RIGHT, Right},
    {KEY_SRIGHT, Right},
    {KEY_HOME, Home},
    {KEY_SHOME, Home},
    {KEY_FIND, Home},  // vt220's Home
    {KEY_SFIND, Home},
    {KEY_A1, Home},  // keypad 7
    {KEY_END, End},
    {KEY_SEND, End},
    {KEY_SELECT, End},  // vt220's End
    {KEY_LL, End},      // "home down": End on some consoles
    {KEY_C1, End},      // keypad 1
    {KEY_PPAGE, PgUp},
    {KEY_SPREVIOUS, PgUp},
    {KEY_PREVIOUS, PgUp},
    {KEY_A3, PgUp},  // keypad 9
    {KEY_NPAGE, PgDn},
    {KEY_SNEXT, PgDn},
    {KEY_NEXT, PgDn},
    {KEY_C3, PgDn},     // keypad 3
    {KEY_B2, Center},   // keypad 5
    {KEY_BEG, Center},  // keypad 5 under xterm
    {KEY_IC, Ins},
    {KEY_SIC, Ins},
    {KEY_DC, Del},
    {KEY_SDC, Del},
    {KEY_EOL, CtrlEnd},  // rxvt's Ctrl-End has the bytes of "clear to end of line"
    {KEY_BACKSPACE, Backspace},
    {KEY_BTAB, ShiftTab},
    {KEY_ENTER, Enter},
    {KEY_CANCEL, Esc},
    {KEY_SUSPEND, CtrlZ},  // Ctrl-Z where terminfo names it the suspend key: a plain key here
};

// Extended keys by their terminfo names; their numbers differ between terminals.
struct NamedKey {
  std::string_view Name;
  std::uint16_t Code;
};
constexpr NamedKey kNamedKeys[] = {
    {"kLFT5", CtrlLeft}, {"kRIT5", CtrlRight},
    {"kHOM5", CtrlHome}, {"kEND5", CtrlEnd},
    {"kPRV5", CtrlPgUp}, {"kNXT5", CtrlPgDn},
    {"kUP5", CtrlUp},    {"kDN5", CtrlDown},
    {"kIC5", CtrlIns},   {"kDC5", CtrlDel},
    {"kcbt2", ShiftTab}, {"kUP", Up},  // Shift-Up, Shift-Down: the PC gives the plain arrows
    {"kDN", Down},
};

}  // namespace

std::uint16_t CharKeyCode(std::uint8_t ch) {
  switch (ch) {
    case 0:
      return Code(0x03);  // Ctrl-2
    case 8:
    case 127:
      return Backspace;  // and Ctrl-H, which terminals send for it
    case 9:
      return Tab;
    case 10:
      return CtrlEnter;
    case 13:
      return Enter;
    case 27:
      return Esc;
    case 28:
      return 0x2B1C;
    case 29:
      return 0x1B1D;
    case 30:
      return 0x071E;
    case 31:
      return 0x0C1F;
    default:
      break;
  }
  if (ch < 27) return Code(kPrintableScan['a' + ch - 1 - 0x20], ch);  // Ctrl-letter
  if (ch < 0x7F) return Code(kPrintableScan[ch - 0x20], ch);
  return 0;  // not a 7-bit byte
}

std::optional<std::uint16_t> TypedCharCode(char32_t ch) {
  if (ch < 0x80) return CharKeyCode(static_cast<std::uint8_t>(ch));
  if (auto code = UnicodeToCp437(ch)) return *code;  // scan code 0
  return std::nullopt;
}

std::optional<std::uint16_t> AltKeyCode(char32_t ch) {
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  if (ch >= 'a' && ch <= 'z') return Code(kPrintableScan[ch - 0x20]);
  if (ch >= '1' && ch <= '9') return Code(static_cast<std::uint8_t>(0x78 + (ch - '1')));
  if (ch == '0') return Code(0x81);
  if (ch == '-') return Code(0x82);
  if (ch == '=') return Code(0x83);
  return std::nullopt;
}

std::optional<std::uint16_t> EscCharKeyCode(char32_t ch) {
  if (ch >= '1' && ch <= '9') return Code(static_cast<std::uint8_t>(ScanOf(F1) + (ch - '1')));
  if (ch == '0') return F10;
  return AltKeyCode(ch);
}

std::span<const KeySequence> KnownSequences() {
  return kSequences;
}

std::optional<std::uint16_t> CursesKeyCode(int key, std::string_view name) {
  if (key >= kTaughtKeyBase && key < kTaughtKeyBase + static_cast<int>(kSequences.size()))
    return kSequences[key - kTaughtKeyBase].Code;
  for (const CursesKey& k : kCursesKeys)
    if (k.Key == key) return k.Code;
  for (const NamedKey& k : kNamedKeys)
    if (k.Name == name) return k.Code;
  return std::nullopt;
}

bool KeyBytesComplete(std::string_view bytes) {
  if (bytes.empty()) return false;
  auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 == 0x1B) {
    if (bytes.size() < 2) return false;
    char b1 = bytes[1];
    if (b1 == 'O') return bytes.size() >= 3;
    if (b1 != '[') return true;  // Esc with a character
    if (bytes.size() < 3) return false;
    if (bytes[2] == '[') return bytes.size() >= 4;  // linux console function keys
    auto last = static_cast<unsigned char>(bytes.back());
    return bytes.size() >= 3 && last >= 0x40 && last <= 0x7E;
  }
  std::size_t need = 1;
  if (b0 >= 0xF0) {
    need = 4;
  } else if (b0 >= 0xE0) {
    need = 3;
  } else if (b0 >= 0xC0) {
    need = 2;
  }
  return bytes.size() >= need;
}

std::uint16_t DecodeKeyBytes(std::string_view bytes) {
  if (bytes.empty()) return 0;
  for (const KeySequence& s : kSequences)
    if (s.Bytes == bytes) return s.Code;
  auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 == 0x1B) {
    if (bytes.size() == 1) return Esc;
    if (bytes.size() == 2) {
      if (bytes[1] == 0x1B) return Esc;
      if (auto alt = EscCharKeyCode(static_cast<unsigned char>(bytes[1]))) return *alt;
    }
    return 0;
  }
  if (b0 < 0x80) return bytes.size() == 1 ? CharKeyCode(b0) : 0;
  // one UTF-8 character
  char32_t cp = 0;
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (extra < 0 || bytes.size() != static_cast<std::size_t>(extra) + 1) return 0;
  cp = b0 & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  return TypedCharCode(cp).value_or(0);
}

}  // namespace platform
