// Ends the program with an exit code: thrown by the error protocol and the display
// check, caught only in main, so that guards unwind and the terminal is restored.
#pragma once

namespace platform {

struct ProgramExit {
  int Code;
};

}  // namespace platform
