#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "common/info_options.h"
#include "scrscan/driver.h"
#include "scrscan/usage.h"

// The program generator reads the outcome from the work files; the exit code is 0.
int main(int argc, char** argv) {
  try {
    if (common::AnswerInfoOption(argc, argv, std::cout, "scrscan", scrscan::HelpText(),
                                 scrscan::VersionExtra())) {
      return 0;
    }
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return scrscan::Run(args, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "scrscan: " << e.what() << '\n';
    return 0;
  }
}
