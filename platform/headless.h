// A backend for tests: keys come from a queue, nothing is presented. An empty queue
// ends the wait as if the terminal had gone, so a test never hangs.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace platform {

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend() = default;
  HeadlessBackend(std::initializer_list<std::uint16_t> keys) { Push(keys); }

  void Push(std::uint16_t code) { queue_.push_back(KeyEvent{KeyOutcome::Key, code}); }
  void Push(std::initializer_list<std::uint16_t> codes) {
    for (auto c : codes) Push(c);
  }
  void PushOutcome(KeyOutcome outcome) { queue_.push_back(KeyEvent{outcome, 0}); }

  KeyEvent ReadKey() override;
  bool KeyWaiting() override;

  std::size_t Pending() const { return queue_.size(); }
  int KeysRead() const { return keysRead_; }
  // Callback run before each key is taken, so a test can look at the screen mid-way.
  std::vector<std::vector<std::string>> Snapshots;  // screen text at each key wait
  bool TakeSnapshots = false;

 private:
  std::deque<KeyEvent> queue_;
  int keysRead_ = 0;
};

// Installs a headless backend for the life of the object and restores the previous one.
class ScopedHeadless {
 public:
  explicit ScopedHeadless(HeadlessBackend& b) : previous_(CurrentBackend()) { SetBackend(&b); }
  ~ScopedHeadless() { SetBackend(previous_); }
  ScopedHeadless(const ScopedHeadless&) = delete;
  ScopedHeadless& operator=(const ScopedHeadless&) = delete;

 private:
  Backend* previous_;
};

// Display memory as 25 lines of 80 raw bytes (code page 437 characters).
std::vector<std::string> ScreenText();
// One row of text, 1-based; columns from..to inclusive.
std::string RowText(int y, int from = 1, int to = 80);
// One row of attributes as two hex digits per cell, separated by nothing.
std::string RowAttrs(int y, int from = 1, int to = 80);

}  // namespace platform
