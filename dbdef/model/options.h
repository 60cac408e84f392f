// The options before the two arguments: --from PREVIOUS (start from the answers of an
// earlier include file), --batch (regenerate without a terminal; needs --from) and
// --no-mouse (leave the terminal's mouse to the terminal).
#pragma once

#include <string>

namespace dbdef {

struct RunOptions {
  bool Batch = false;
  bool NoMouse = false;  // --no-mouse, or DBDEF_NO_MOUSE=1 in the environment
  bool HasPrevious = false;
  std::string PreviousName;  // as given on the command line
};

// The program-wide options.
RunOptions& Options();

// Takes the options in front of the arguments into Options(): "--from PREVIOUS" (or
// "--from=PREVIOUS"), "--batch", "--no-mouse", and "--" which ends them. Returns the position in
// argv of the first argument. With no option the result is 1 and Options() stays as it was. On a
// wrong use (an unknown option, --from without a name or twice, --batch without --from)
// returns -1 and says why in `why`; Options().Batch is still set when --batch was given.
int TakeOptions(int argc, char** argv, std::string& why);

}  // namespace dbdef
