#include <iostream>
#include <string>
#include <vector>

#include "scrscan/driver.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return scrscan::Run(args, std::cerr);
}
