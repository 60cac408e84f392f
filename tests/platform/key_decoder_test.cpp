#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/key_codes.h"

namespace platform {
namespace {

TEST(KeyDecoder, CharacterKeys) {
  struct Case {
    std::uint8_t ch;
    std::uint16_t code;
  };
  const Case cases[] = {
      {'a', 0x1E61}, {'A', 0x1E41}, {'z', 0x2C7A}, {'Z', 0x2C5A}, {'c', 0x2E63}, {'q', 0x1071},
      {'0', 0x0B30}, {'1', 0x0231}, {'9', 0x0A39}, {' ', 0x3920}, {'-', 0x0C2D}, {'!', 0x0221},
      {'@', 0x0340}, {'~', 0x297E}, {'/', 0x352F}, {'?', 0x353F}, {';', 0x273B}, {'"', 0x2822},
      {13, 0x1C0D},  {9, 0x0F09},   {27, 0x011B},  {8, 0x0E08},   {127, 0x0E08}, {3, 0x2E03},
      {26, 0x2C1A},  {17, 0x1011},  {10, 0x1C0A},  {0, 0x0300},
  };
  for (const Case& c : cases) EXPECT_EQ(CharKeyCode(c.ch), c.code) << int(c.ch);
  // Every printable character counts as typed: a scan code in the high byte.
  for (int ch = 0x20; ch < 0x7F; ++ch) {
    std::uint16_t code = CharKeyCode(static_cast<std::uint8_t>(ch));
    EXPECT_NE(code >> 8, 0) << ch;
    EXPECT_EQ(code & 0xFF, ch);
  }
}

TEST(KeyDecoder, TypedCharacters) {
  EXPECT_EQ(TypedCharCode(U'x'), 0x2D78);
  EXPECT_EQ(TypedCharCode(U'é'), 0x0082);  // code page 437, scan code 0
  EXPECT_EQ(TypedCharCode(U'╔'), 0x00C9);
  EXPECT_FALSE(TypedCharCode(U'€').has_value());
}

TEST(KeyDecoder, AltKeys) {
  EXPECT_EQ(AltKeyCode(U'c'), 0x2E00);
  EXPECT_EQ(AltKeyCode(U'C'), 0x2E00);
  EXPECT_EQ(AltKeyCode(U'x'), 0x2D00);
  EXPECT_EQ(AltKeyCode(U'1'), 0x7800);
  EXPECT_EQ(AltKeyCode(U'0'), 0x8100);
  EXPECT_FALSE(AltKeyCode(U'[').has_value());
  EXPECT_FALSE(AltKeyCode(27).has_value());
}

// Esc with a digit, as terminals send Alt-digit, is the F-key of that number; the rest
// of Esc with a character is Alt with it.
TEST(KeyDecoder, EscWithACharacter) {
  struct Case {
    char32_t ch;
    std::optional<std::uint16_t> code;
  };
  const Case cases[] = {
      {U'1', keys::F1},   {U'2', keys::F2},     {U'3', keys::F3},   {U'4', keys::F4},
      {U'5', keys::F5},   {U'6', keys::F6},     {U'7', keys::F7},   {U'8', keys::F8},
      {U'9', keys::F9},   {U'0', keys::F10},    {U'c', keys::AltC}, {U'C', keys::AltC},
      {U'x', 0x2D00},     {U'-', 0x8200},       {U'=', 0x8300},     {U'/', std::nullopt},
      {27, std::nullopt}, {U' ', std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscCharKeyCode(c.ch), c.code) << static_cast<int>(c.ch);
    std::string bytes = "\033";
    bytes.push_back(static_cast<char>(c.ch));
    EXPECT_TRUE(KeyBytesComplete(bytes)) << testing::PrintToString(bytes);
    EXPECT_EQ(DecodeKeyBytes(bytes), c.code.value_or(c.ch == 27 ? keys::Esc : 0))
        << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoder, CursesKeys) {
  struct Case {
    int key;
    const char* name;
    std::uint16_t code;
  };
  const Case cases[] = {
      {KEY_F(1), "KEY_F(1)", keys::F1},
      {KEY_F(5), "KEY_F(5)", keys::F5},
      {KEY_F(10), "KEY_F(10)", keys::F10},
      {KEY_UP, "KEY_UP", keys::Up},
      {KEY_DOWN, "KEY_DOWN", keys::Down},
      {KEY_LEFT, "KEY_LEFT", keys::Left},
      {KEY_RIGHT, "KEY_RIGHT", keys::Right},
      {KEY_HOME, "KEY_HOME", keys::Home},
      {KEY_FIND, "KEY_FIND", keys::Home},
      {KEY_END, "KEY_END", keys::End},
      {KEY_SELECT, "KEY_SELECT", keys::End},
      {KEY_PPAGE, "KEY_PPAGE", keys::PgUp},
      {KEY_NPAGE, "KEY_NPAGE", keys::PgDn},
      {KEY_IC, "KEY_IC", keys::Ins},
      {KEY_DC, "KEY_DC", keys::Del},
      {KEY_BACKSPACE, "KEY_BACKSPACE", keys::Backspace},
      {KEY_BTAB, "KEY_BTAB", keys::ShiftTab},
      {KEY_ENTER, "KEY_ENTER", keys::Enter},
      // what terminfo entries give for keys of the PC keyboard
      {KEY_F(0), "KEY_F(0)", keys::F10},
      {KEY_HELP, "KEY_HELP", keys::F1},
      {KEY_EOL, "KEY_EOL", keys::CtrlEnd},  // rxvt's Ctrl-End
      {KEY_SR, "KEY_SR", keys::Up},
      {KEY_SF, "KEY_SF", keys::Down},
      {KEY_SLEFT, "KEY_SLEFT", keys::Left},
      {KEY_SRIGHT, "KEY_SRIGHT", keys::Right},
      {KEY_SHOME, "KEY_SHOME", keys::Home},
      {KEY_SFIND, "KEY_SFIND", keys::Home},
      {KEY_A1, "KEY_A1", keys::Home},
      {KEY_SEND, "KEY_SEND", keys::End},
      {KEY_LL, "KEY_LL", keys::End},
      {KEY_C1, "KEY_C1", keys::End},
      {KEY_SPREVIOUS, "KEY_SPREVIOUS", keys::PgUp},
      {KEY_PREVIOUS, "KEY_PREVIOUS", keys::PgUp},
      {KEY_A3, "KEY_A3", keys::PgUp},
      {KEY_SNEXT, "KEY_SNEXT", keys::PgDn},
      {KEY_NEXT, "KEY_NEXT", keys::PgDn},
      {KEY_C3, "KEY_C3", keys::PgDn},
      {KEY_B2, "KEY_B2", keys::Center},
      {KEY_BEG, "KEY_BEG", keys::Center},
      {KEY_SIC, "KEY_SIC", keys::Ins},
      {KEY_SDC, "KEY_SDC", keys::Del},
      {KEY_CANCEL, "KEY_CANCEL", keys::Esc},
      {KEY_SUSPEND, "KEY_SUSPEND", keys::CtrlZ},  // the linux console names Ctrl-Z so
      // extended keys: their numbers differ between terminals, their names do not
      {553, "kLFT5", keys::CtrlLeft},
      {550, "kLFT5", keys::CtrlLeft},
      {568, "kRIT5", keys::CtrlRight},
      {540, "kHOM5", keys::CtrlHome},
      {535, "kEND5", keys::CtrlEnd},
      {563, "kPRV5", keys::CtrlPgUp},
      {558, "kNXT5", keys::CtrlPgDn},
      {600, "kcbt2", keys::ShiftTab},
      {571, "kUP", keys::Up},
      {530, "kDN", keys::Down},
  };
  for (const Case& c : cases) EXPECT_EQ(CursesKeyCode(c.key, c.name), c.code) << c.name;
  EXPECT_FALSE(CursesKeyCode(KEY_RESIZE, "KEY_RESIZE").has_value());
  EXPECT_FALSE(CursesKeyCode(KEY_MOUSE, "KEY_MOUSE").has_value());
  EXPECT_FALSE(CursesKeyCode(560, "kLFT3").has_value());  // Alt-Left: not a key we know
}

// The sequences taught to ncurses come back as their key numbers.
TEST(KeyDecoder, TaughtSequencesDecode) {
  auto seqs = KnownSequences();
  for (std::size_t i = 0; i < seqs.size(); ++i) {
    EXPECT_EQ(CursesKeyCode(kTaughtKeyBase + static_cast<int>(i), ""), seqs[i].Code);
  }
  EXPECT_FALSE(CursesKeyCode(kTaughtKeyBase + static_cast<int>(seqs.size()), "").has_value());
}

// A raw reader stops exactly at the end of each known key: never earlier (bytes of the
// key would be left for the shell) and never later.
TEST(KeyDecoder, KnownSequencesAreCompleteOnlyWhenWhole) {
  for (const KeySequence& s : KnownSequences()) {
    std::string bytes(s.Bytes);
    for (std::size_t n = 1; n < bytes.size(); ++n)
      EXPECT_FALSE(KeyBytesComplete(bytes.substr(0, n))) << "prefix of " << bytes.substr(1);
    EXPECT_TRUE(KeyBytesComplete(bytes)) << bytes.substr(1);
    EXPECT_EQ(DecodeKeyBytes(bytes), s.Code) << bytes.substr(1);
  }
}

TEST(KeyDecoder, RawBytes) {
  struct Case {
    std::string bytes;
    bool complete;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"\033[21~", true, keys::F10},        // F10
      {"\033OP", true, keys::F1},           // F1
      {"\033[[A", true, keys::F1},          // F1 on the linux console
      {"\033[1;5D", true, keys::CtrlLeft},  // Ctrl-Left
      {"\033Od", true, keys::CtrlLeft},     // Ctrl-Left under rxvt
      {"\033[7^", true, keys::CtrlHome},    // Ctrl-Home under rxvt
      {"\033[8^", true, keys::CtrlEnd},     // Ctrl-End under rxvt
      {"\033", false, keys::Esc},           // a lone Esc, ended by the timeout
      {"\033c", true, keys::AltC},          // Alt-C
      {"\033\033", true, keys::Esc},
      {"\033[99~", true, 0},  // unknown, but whole
      {"\033[1;5", false, 0},
      {"x", true, 0x2D78},
      {"\r", true, keys::Enter},
      {"\x7f", true, keys::Backspace},
      {"\xc3\xa9", true, 0x0082},  // é
      {"\xc3", false, 0},
      {"\xe2\x95\x94", true, 0x00C9},  // ╔
      {"\xe2\x82\xac", true, 0},       // € is not in code page 437
      {"\xe2\x95", false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyBytesComplete(c.bytes), c.complete) << testing::PrintToString(c.bytes);
    EXPECT_EQ(DecodeKeyBytes(c.bytes), c.code) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace platform
