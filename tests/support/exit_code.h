// The exit code a call that must end the program carries in its ProgramExit.
#pragma once

#include <gtest/gtest.h>

#include "platform/program_exit.h"

namespace test_support {

// Runs f, which must end the program, and returns the exit code it carried.
template <typename F>
int ExitCodeOf(F&& f) {
  try {
    f();
  } catch (const platform::ProgramExit& e) {
    return e.Code;
  }
  ADD_FAILURE() << "the program did not end";
  return -1;
}

}  // namespace test_support
