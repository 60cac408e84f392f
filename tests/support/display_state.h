// The platform's state put back to its start, as at the start of a run: display memory,
// cursor and video mode, and the lines kept back for standard error. The lowest of the
// resets; each layer's reset above composes it.
#pragma once

#include "platform/diagnostic.h"
#include "platform/pc_display.h"

namespace test_support {

inline void ResetDisplayState() {
  platform::Display() = platform::PcDisplay{};
  platform::ClearDeferredDiagnostics();
}

}  // namespace test_support
