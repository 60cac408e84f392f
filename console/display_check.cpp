// The display check: starts the display and classes it as colour or monochrome, or ends
// the program when there is no usable 80x25 text display.
#include <iostream>

#include "console/kit.h"
#include "platform/pc_display.h"
#include "platform/program_exit.h"
#include "platform/video.h"

namespace console {

void CheckDisplayMode() {
  platform::VideoProbe probe = platform::StartVideo();
  switch (probe.Mode) {
    case platform::kModeColour:
      Kit().MonoDisplay = false;
      break;
    case platform::kModeMonoColour:
    case platform::kModeMono:
      Kit().MonoDisplay = true;
      break;
    default:
      std::cout << "\nInvalid mode\n" << std::flush;
      std::cerr << (probe.Why.empty() ? "no usable 80x25 text display" : probe.Why) << '\n'
                << std::flush;
      throw platform::ProgramExit{0};
  }
  // No retrace to wait for on a terminal.
  Kit().SnowCheck = false;
}

}  // namespace console
