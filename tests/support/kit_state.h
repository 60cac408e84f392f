// The kit's state put back to its start: its own tables, the pick list and the display.
#pragma once

#include "console/kit.h"
#include "tests/support/display_state.h"

namespace test_support {

inline void ResetKitState() {
  console::Kit() = console::KitState{};
  console::Pick() = console::PickState{};
  ResetDisplayState();
}

}  // namespace test_support
