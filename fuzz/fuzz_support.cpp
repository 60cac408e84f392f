/*
 * Turns raw fuzz input into what the targets need: files in a scratch folder, successive parts of
 * a text, and queued key and mouse events. The decoding accepts any bytes, and input that ends
 * early yields empty parts or zeros instead of an error.
 */
#include "fuzz/fuzz_support.h"

#include <array>
#include <filesystem>

#include "console/keys.h"
#include "tests/support/temp_dir.h"

namespace fuzz {
namespace {

namespace k = console::keys;
// The position is part of the input format: byte 83h picks entry 3, Down. Reordering the keys
// would change what saved inputs mean.
constexpr std::array<std::uint16_t, 32> kCommandKeys = {
    k::Left,      k::Right,    k::Up,      k::Down,     k::Home,     k::End,      k::PgUp,
    k::PgDn,      k::Ins,      k::Del,     k::F1,       k::F2,       k::F3,       k::F4,
    k::F5,        k::F6,       k::F7,      k::F8,       k::F9,       k::F10,      k::CtrlLeft,
    k::CtrlRight, k::CtrlHome, k::CtrlEnd, k::CtrlPgUp, k::CtrlPgDn, k::ShiftTab, k::AltC,
    k::Enter,     k::Esc,      k::Tab,     k::Backspace};

}  // namespace

const std::string& ScratchDir() {
  // Static, so the folder outlives every use of the path and is made only on the first call.
  static const test_support::TempDir scratch("dbtools-fuzz");
  static const std::string dir = scratch.Path().string() + "/";
  return dir;
}

void EmptyFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
}

std::string_view Parts::Next() {
  constexpr std::string_view kSeparator = "\n--\n";
  // "a\n--\nb" gives "a", then "b", then empty parts. The line break before "--" belongs to the
  // separator, not to the part.
  std::size_t at = rest_.find(kSeparator);
  std::string_view part = rest_.substr(0, at);
  rest_ = at == std::string_view::npos ? std::string_view() : rest_.substr(at + kSeparator.size());
  return part;
}

std::vector<platform::KeyEvent> QueueKeys(test_support::KeyQueue& keys, std::string_view bytes,
                                          std::size_t maxKeys) {
  std::vector<platform::KeyEvent> queued;
  // Bytes past the end read as 0, so a lone FEh at the end still makes a whole event, at column 1,
  // row 1.
  auto at = [&bytes](std::size_t i) -> int {
    return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
  };
  for (std::size_t i = 0; i < bytes.size() && queued.size() < maxKeys; ++i) {
    auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b == 0xFE) {
      const auto kind = static_cast<platform::MouseKind>(at(i + 1) % 3);
      const int column = at(i + 2) % platform::kColumns + 1;
      const int row = at(i + 3) % platform::kRows + 1;
      // The loop's own step adds the fourth byte.
      i += 3;
      keys.PushMouse(kind, column, row);
      platform::KeyEvent e{platform::KeyOutcome::Mouse, 0};
      e.Mouse = {kind, column, row};
      queued.push_back(e);
      continue;
    }
    std::uint16_t code = b;
    if (b >= 0x20 && b <= 0x7E) {
      code = static_cast<std::uint16_t>(0x1E00 | b);
    } else if (b == 0x0D) {
      code = k::Enter;
    } else if (b == 0x1B) {
      code = k::Esc;
    } else if (b == 0x08) {
      code = k::Backspace;
    } else if (b == 0x09) {
      code = k::Tab;
    } else if (b >= 0x80 && b < 0x80 + kCommandKeys.size()) {
      code = kCommandKeys[b - 0x80];
    } else if (b == 0xFF) {
      // Low byte first: FFh 00h 3Bh gives the code 3B00h.
      std::uint16_t low = i + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[i + 1]) : 0;
      std::uint16_t high = i + 2 < bytes.size() ? static_cast<std::uint8_t>(bytes[i + 2]) : 0;
      code = static_cast<std::uint16_t>(low | high << 8);
      i += 2;
    }
    // Skipped before both the push and the record, so the returned list matches the queue.
    if (code == test_support::kPause) continue;  // the queue's own marker, never a key
    keys.Push(code);
    queued.push_back({platform::KeyOutcome::Key, code});
  }
  return queued;
}

}  // namespace fuzz
