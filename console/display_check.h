// The check that the display can show the programs.
#pragma once

namespace console {

// Returns only for a usable display; otherwise writes "" and "Invalid mode" to standard
// output, says why on standard error, and throws platform::ProgramExit{0}.
void CheckDisplayMode();

}  // namespace console
