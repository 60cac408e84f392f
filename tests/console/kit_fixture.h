// Shared set-up for the kit tests: a clean display, kit and pick-list state, and a key
// queue that also keeps a copy of display memory at every key wait.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "console/keys.h"
#include "console/kit.h"
#include "platform/pc_display.h"
#include "tests/support/key_queue.h"
#include "tests/support/kit_state.h"
#include "tests/support/screen_picture.h"

namespace console::testing {

using test_support::Char;
using test_support::kPause;
using test_support::Memory;

// A key that no kit service names: Alt-X.
inline constexpr std::uint16_t AltX = 0x2D00;

// Keys from a queue, with the screen (cells and attributes) kept at each key wait.
using RecordingKeys = test_support::KeyQueue;

class KitTest : public ::testing::Test {
 protected:
  KitTest() : scoped_(keys_) {}
  void SetUp() override {
    keys_ = RecordingKeys{};
    test_support::ResetKitState();
    platform::Display().VideoMode = platform::kModeColour;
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
  test_support::ScopedBackend scoped_;
};

}  // namespace console::testing
