// Shared set-up for the kit tests: a clean display, kit and pick-list state, and a key
// queue that also keeps a copy of display memory at every key wait.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/kit.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/pc_display.h"

namespace console::testing {

using Memory = std::array<std::uint16_t, platform::kCells>;

// In a key list: the keys after it arrive later, so a flush of the buffer does not see them.
inline constexpr std::uint16_t kPause = 0xFFFF;

// Keys from a queue; an empty queue ends the wait as a terminal gone. Keeps the screen
// (cells and attributes) as it stood at each key wait.
class RecordingKeys : public platform::Backend {
 public:
  void Push(std::initializer_list<std::uint16_t> codes) {
    for (auto c : codes) queue_.push_back(c);
  }
  platform::KeyEvent ReadKey() override {
    if (OnWait) OnWait(static_cast<int>(Screens.size()));
    Screens.push_back(platform::Display().Memory);
    HiddenAtWait.push_back(platform::CursorHidden());
    TallAtWait.push_back(platform::CursorTall());
    while (!queue_.empty() && queue_.front() == kPause) queue_.pop_front();
    if (queue_.empty()) return {platform::KeyOutcome::Gone, 0};
    auto code = queue_.front();
    queue_.pop_front();
    return {platform::KeyOutcome::Key, code};
  }
  bool KeyWaiting() override { return !queue_.empty() && queue_.front() != kPause; }
  std::size_t Pending() const { return queue_.size(); }
  int KeysRead() const { return static_cast<int>(Screens.size()); }

  // Run at every key wait with its number (0 for the first), before the screen is kept.
  std::function<void(int)> OnWait;
  std::vector<Memory> Screens;
  std::vector<bool> HiddenAtWait;
  std::vector<bool> TallAtWait;

 private:
  std::deque<std::uint16_t> queue_;
};

class KitTest : public ::testing::Test {
 protected:
  KitTest() : scoped_(&keys_) {}
  void SetUp() override {
    keys_ = RecordingKeys{};
    platform::Display() = {};
    platform::Display().VideoMode = platform::kModeColour;
    Kit() = {};
    Pick() = {};
  }
  void SetMono() {
    Kit().MonoDisplay = true;
    platform::Display().VideoMode = platform::kModeMonoColour;
  }
  // Every cell different, so that any change shows.
  static void FillPattern() {
    auto& m = platform::Display().Memory;
    for (int i = 0; i < platform::kCells; ++i) {
      m[i] = static_cast<std::uint16_t>(((i * 7 + 3) & 0xFF) << 8 | ('A' + i % 26));
    }
  }

  RecordingKeys keys_;

 private:
  struct Installed {
    explicit Installed(platform::Backend* b) : previous(platform::CurrentBackend()) {
      platform::SetBackend(b);
    }
    ~Installed() { platform::SetBackend(previous); }
    platform::Backend* previous;
  } scoped_;
};

// Row y of a saved screen as text, columns from..to.
inline std::string TextOf(const Memory& m, int y, int from = 1, int to = 80) {
  std::string s;
  for (int x = from; x <= to; ++x) s.push_back(static_cast<char>(m[(y - 1) * 80 + x - 1] & 0xFF));
  return s;
}
inline std::uint8_t AttrOf(const Memory& m, int x, int y) {
  return m[(y - 1) * 80 + x - 1] >> 8;
}

// Whether every cell of row y, columns from..to, carries attr.
inline bool AllAttr(int y, int from, int to, std::uint8_t attr) {
  for (int x = from; x <= to; ++x) {
    if (platform::AttrAt(x, y) != attr) return false;
  }
  return true;
}

}  // namespace console::testing
