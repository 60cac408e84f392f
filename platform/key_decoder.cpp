#include "platform/key_decoder.h"

#include <array>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/cp437.h"

namespace platform {
namespace {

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
    {"\033[1;5D", 0x7300},
    {"\033[1;5C", 0x7400},
    {"\033[1;5H", 0x7700},
    {"\033[1;5F", 0x7500},
    {"\033[5;5~", 0x8400},
    {"\033[6;5~", 0x7600},
    {"\033[1;5A", 0x8D00},
    {"\033[1;5B", 0x9100},
    // Ctrl with cursor keys (rxvt style)
    {"\033Od", 0x7300},
    {"\033Oc", 0x7400},
    {"\033[7^", 0x7700},
    {"\033[8^", 0x7500},
    {"\033[5^", 0x8400},
    {"\033[6^", 0x7600},
    {"\033Oa", 0x8D00},
    {"\033Ob", 0x9100},
    // Home and End in their several forms
    {"\033[1~", 0x4700},
    {"\033[4~", 0x4F00},
    {"\033[7~", 0x4700},
    {"\033[8~", 0x4F00},
    {"\033[H", 0x4700},
    {"\033[F", 0x4F00},
    {"\033OH", 0x4700},
    {"\033OF", 0x4F00},
    // the editing keypad
    {"\033[2~", 0x5200},
    {"\033[3~", 0x5300},
    {"\033[5~", 0x4900},
    {"\033[6~", 0x5100},
    // arrows, normal and application mode
    {"\033[A", 0x4800},
    {"\033[B", 0x5000},
    {"\033[C", 0x4D00},
    {"\033[D", 0x4B00},
    {"\033OA", 0x4800},
    {"\033OB", 0x5000},
    {"\033OC", 0x4D00},
    {"\033OD", 0x4B00},
    // function keys
    {"\033OP", 0x3B00},
    {"\033OQ", 0x3C00},
    {"\033OR", 0x3D00},
    {"\033OS", 0x3E00},
    {"\033[11~", 0x3B00},
    {"\033[12~", 0x3C00},
    {"\033[13~", 0x3D00},
    {"\033[14~", 0x3E00},
    {"\033[15~", 0x3F00},
    {"\033[17~", 0x4000},
    {"\033[18~", 0x4100},
    {"\033[19~", 0x4200},
    {"\033[20~", 0x4300},
    {"\033[21~", 0x4400},
    {"\033[23~", 0x8500},
    {"\033[24~", 0x8600},
    // the linux console's F1..F5
    {"\033[[A", 0x3B00},
    {"\033[[B", 0x3C00},
    {"\033[[C", 0x3D00},
    {"\033[[D", 0x3E00},
    {"\033[[E", 0x3F00},
    // Shift-Tab, Enter on the keypad in application mode
    {"\033[Z", 0x0F00},
    {"\033OM", 0x1C0D},
    {"\033[E", 0x4C00},
}};

// Extended keys by their terminfo names; their numbers differ between terminals.
struct NamedKey {
  std::string_view Name;
  std::uint16_t Code;
};
constexpr std::array<NamedKey, 13> kNamedKeys = {{
    {"kLFT5", 0x7300},
    {"kRIT5", 0x7400},
    {"kHOM5", 0x7700},
    {"kEND5", 0x7500},
    {"kPRV5", 0x8400},
    {"kNXT5", 0x7600},
    {"kUP5", 0x8D00},
    {"kDN5", 0x9100},
    {"kIC5", 0x9200},
    {"kDC5", 0x9300},
    {"kcbt2", 0x0F00},
    {"kUP", 0x4800},  // Shift-Up, Shift-Down: the PC gives the plain arrows
    {"kDN", 0x5000},
}};

}  // namespace

std::uint16_t CharKeyCode(std::uint8_t ch) {
  switch (ch) {
    case 0:
      return Code(0x03);  // Ctrl-2
    case 8:
    case 127:
      return 0x0E08;  // Backspace (and Ctrl-H, which terminals send for it)
    case 9:
      return 0x0F09;
    case 10:
      return 0x1C0A;  // Ctrl-Enter
    case 13:
      return 0x1C0D;
    case 27:
      return 0x011B;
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
  if (ch >= '1' && ch <= '9') return Code(static_cast<std::uint8_t>(0x3B + (ch - '1')));
  if (ch == '0') return 0x4400;
  return AltKeyCode(ch);
}

std::span<const KeySequence> KnownSequences() {
  return kSequences;
}

std::optional<std::uint16_t> CursesKeyCode(int key, std::string_view name) {
  if (key >= kTaughtKeyBase && key < kTaughtKeyBase + static_cast<int>(kSequences.size()))
    return kSequences[key - kTaughtKeyBase].Code;
  if (key >= KEY_F(1) && key <= KEY_F(10))
    return Code(static_cast<std::uint8_t>(0x3B + key - KEY_F(1)));
  // Each terminfo key capability goes to the PC key a terminal user means by it. Shifted
  // cursor keys give the plain ones, as on the PC.
  switch (key) {
    case KEY_F(0):  // keyboards that count their function keys from F0 label F10 so
      return 0x4400;
    case KEY_F(11):
      return 0x8500;
    case KEY_F(12):
      return 0x8600;
    case KEY_HELP:  // the Help key of vt220 style keyboards: F1 is help here
      return 0x3B00;
    case KEY_UP:
    case KEY_SR:  // Shift-Up under xterm
      return 0x4800;
    case KEY_DOWN:
    case KEY_SF:  // Shift-Down under xterm
      return 0x5000;
    case KEY_LEFT:
    case KEY_SLEFT:
      return 0x4B00;
    case KEY_RIGHT:
    case KEY_SRIGHT:
      return 0x4D00;
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_FIND:  // vt220's Home
    case KEY_SFIND:
    case KEY_A1:  // keypad 7
      return 0x4700;
    case KEY_END:
    case KEY_SEND:
    case KEY_SELECT:  // vt220's End
    case KEY_LL:      // "home down": End on some consoles
    case KEY_C1:      // keypad 1
      return 0x4F00;
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
    case KEY_PREVIOUS:
    case KEY_A3:  // keypad 9
      return 0x4900;
    case KEY_NPAGE:
    case KEY_SNEXT:
    case KEY_NEXT:
    case KEY_C3:  // keypad 3
      return 0x5100;
    case KEY_B2:   // keypad 5
    case KEY_BEG:  // keypad 5 under xterm
      return 0x4C00;
    case KEY_IC:
    case KEY_SIC:
      return 0x5200;
    case KEY_DC:
    case KEY_SDC:
      return 0x5300;
    case KEY_EOL:  // rxvt's Ctrl-End has the bytes of "clear to end of line"
      return 0x7500;
    case KEY_BACKSPACE:
      return 0x0E08;
    case KEY_BTAB:
      return 0x0F00;
    case KEY_ENTER:
      return 0x1C0D;
    case KEY_CANCEL:
      return 0x011B;
    case KEY_SUSPEND:  // Ctrl-Z where terminfo names it the suspend key: a plain key here
      return 0x2C1A;
    default:
      break;
  }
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
    if (bytes.size() == 1) return 0x011B;
    if (bytes.size() == 2) {
      if (bytes[1] == 0x1B) return 0x011B;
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
