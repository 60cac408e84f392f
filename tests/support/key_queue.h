// The tests' keyboard: key codes, mouse events (or other outcomes of a key wait) from a queue, and
// a record of the screen as it stood at every key wait. An empty queue ends the wait as a terminal
// gone, so a test never hangs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/pc_display.h"

namespace test_support {

using Memory = std::array<std::uint16_t, platform::kCells>;

// In a key list: the keys after it arrive later, so a flush of the buffer does not see them.
inline constexpr std::uint16_t kPause = 0xFFFF;

// A typed character as the keyboard gives it (any scan code but 0 will do for the editor).
inline constexpr std::uint16_t Char(char c) {
  return static_cast<std::uint16_t>(0x1E00 | static_cast<unsigned char>(c));
}

class KeyQueue : public platform::Backend {
 public:
  KeyQueue() = default;
  KeyQueue(std::initializer_list<std::uint16_t> codes) { Push(codes); }

  void Push(std::uint16_t code) { queue_.push_back({platform::KeyOutcome::Key, code}); }
  void Push(std::initializer_list<std::uint16_t> codes) {
    for (auto c : codes) Push(c);
  }
  void Push(const std::vector<std::uint16_t>& codes) {
    for (auto c : codes) Push(c);
  }
  void Push(std::uint16_t code, int times) {
    for (int i = 0; i < times; ++i) Push(code);
  }
  void Type(std::string_view text) {
    for (char c : text) Push(Char(c));
  }
  // A mouse event at a screen cell (column 1..80, row 1..25).
  void PushMouse(platform::MouseKind kind, int column, int row) {
    platform::KeyEvent e{platform::KeyOutcome::Mouse, 0};
    e.Mouse = {kind, column, row};
    queue_.push_back(e);
  }
  void Click(int column, int row) { PushMouse(platform::MouseKind::Click, column, row); }
  // A wait that ends without a key (interrupted, gone).
  void PushOutcome(platform::KeyOutcome outcome) { queue_.push_back({outcome, 0}); }

  platform::KeyEvent ReadKey() override {
    if (OnWait) OnWait(waits_);
    ++waits_;
    if (KeepScreens) {
      Screens.push_back(platform::Display().Memory);
      HiddenAtWait.push_back(platform::CursorHidden());
      TallAtWait.push_back(platform::CursorTall());
    }
    while (!queue_.empty() && IsPause(queue_.front())) queue_.pop_front();
    if (queue_.empty()) return {platform::KeyOutcome::Gone, 0};
    const platform::KeyEvent e = queue_.front();
    queue_.pop_front();
    if (e.Outcome == platform::KeyOutcome::Key) ++keysRead_;
    if (e.Outcome == platform::KeyOutcome::Key || e.Outcome == platform::KeyOutcome::Mouse)
      ++taken_;
    return e;
  }
  // As the terminal does, mouse events in front of a waiting key are dropped.
  bool KeyWaiting() override {
    while (!queue_.empty() && queue_.front().Outcome == platform::KeyOutcome::Mouse)
      queue_.pop_front();
    return !queue_.empty() && queue_.front().Outcome == platform::KeyOutcome::Key &&
           !IsPause(queue_.front());
  }

  // Entries not taken yet (pauses included).
  std::size_t Pending() const { return queue_.size(); }
  // Key waits so far, and the keys they took.
  int Waits() const { return waits_; }
  int KeysRead() const { return keysRead_; }
  // Keys and mouse events taken so far.
  int Taken() const { return taken_; }

  // Run at every key wait with its number (0 for the first), before the screen is kept.
  std::function<void(int)> OnWait;
  // Off for long runs (the fuzz targets) that need no record of the screens.
  bool KeepScreens = true;
  std::vector<Memory> Screens;  // display memory at each key wait
  std::vector<bool> HiddenAtWait;
  std::vector<bool> TallAtWait;

 private:
  static bool IsPause(const platform::KeyEvent& e) {
    return e.Outcome == platform::KeyOutcome::Key && e.Code == kPause;
  }

  std::deque<platform::KeyEvent> queue_;
  int waits_ = 0;
  int keysRead_ = 0;
  int taken_ = 0;
};

// Installs a backend for the life of the object and puts the previous one back.
class ScopedBackend {
 public:
  explicit ScopedBackend(platform::Backend& b) : ScopedBackend(&b) {}
  explicit ScopedBackend(platform::Backend* b) : previous_(platform::CurrentBackend()) {
    platform::SetBackend(b);
  }
  ~ScopedBackend() { platform::SetBackend(previous_); }
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;

 private:
  platform::Backend* previous_;
};

}  // namespace test_support
