#include "dbdef/model/options.h"

#include <string_view>

namespace dbdef {
namespace {
RunOptions options;
}  // namespace

RunOptions& Options() {
  return options;
}

int TakeOptions(int argc, char** argv, std::string& why) {
  constexpr std::string_view kFrom = "--from";
  int i = 1;
  bool batch = false;
  bool from = false;
  std::string previous;
  // The first fault found is the one reported; the rest of the options are still taken,
  // so that a --batch further on keeps the terminal out of the message.
  auto fault = [&why](std::string text) {
    if (why.empty()) why = std::move(text);
  };
  why.clear();
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() < 2 || arg.substr(0, 2) != "--") break;  // "-" and "-x" are names
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--batch") {
      batch = true;
    } else if (arg == "--no-mouse") {
      options.NoMouse = true;
    } else if (arg == kFrom || arg.substr(0, kFrom.size() + 1) == "--from=") {
      if (from) fault("--from is given twice");
      from = true;
      if (arg == kFrom) {
        if (i + 1 >= argc) {
          fault("--from needs the name of an earlier include file");
          continue;
        }
        previous = argv[++i];
      } else {
        previous = std::string(arg.substr(kFrom.size() + 1));
      }
      if (previous.empty()) fault("--from needs the name of an earlier include file");
    } else if (arg == "--show" || arg.substr(0, 7) == "--show=") {
      fault("--show comes alone: dbdef --show INCLUDE");
    } else {
      fault("unknown option " + std::string(arg) +
            " (usage: dbdef [--from PREVIOUS] [--batch] [--no-mouse] INCLUDE PARAMFILE)");
    }
  }
  if (batch && !from) fault("--batch needs --from PREVIOUS: the answers come from there");

  options.Batch = options.Batch || batch;
  if (!why.empty()) return -1;
  if (from) {
    options.HasPrevious = true;
    options.PreviousName = previous;
  }
  return i;
}

}  // namespace dbdef
