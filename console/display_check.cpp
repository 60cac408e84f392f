// The display check: starts the display and classes it as colour or monochrome, or ends
// the program when there is no usable 80x25 text display.
#include <cstdio>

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
      std::fputs("\nInvalid mode\n", stdout);
      std::fflush(stdout);
      std::fprintf(stderr, "%s\n",
                   probe.Why.empty() ? "no usable 80x25 text display" : probe.Why.c_str());
      throw platform::ProgramExit{0};
  }
  // No retrace to wait for on a terminal.
  Kit().SnowCheck = false;
}

}  // namespace console
