#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/info_options.h"
#include "scrscan/driver.h"
#include "scrscan/stop_signals.h"
#include "scrscan/usage.h"

// The program generator reads the outcome from the work files; the exit code is 0, or 1
// when another run held the work folder. A run stopped by a signal ends by that signal.
int main(int argc, char** argv) {
  try {
    if (common::AnswerInfoOption(argc, argv, stdout, "scrscan", scrscan::HelpText,
                                 scrscan::VersionExtra)) {
      return 0;
    }
    scrscan::InstallStopHandlers();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int code = scrscan::Run(args, stderr, "", scrscan::StopSignal);
    if (code > scrscan::kExitSignalBase) scrscan::EndBySignal(code - scrscan::kExitSignalBase);
    return code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "scrscan: %s\n", e.what());
    return 0;
  }
}
