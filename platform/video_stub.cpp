// Placeholder until the terminal backend lands: no display can be started.
#include "platform/video.h"

#include "platform/pc_display.h"

namespace platform {

VideoProbe StartVideo() { return {kModeInvalid, "no terminal backend yet"}; }
void StopVideo() {}
void StartLineConsole() {}

}  // namespace platform
