// The scanner's main program: command line, selection file, the loop over the screens,
// the second pass and the database list file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace scrscan {

// The word the program generator passes as the first argument.
extern const char* const kLauncherWord;

// The longest directory the work files can carry (the database list file's last line).
inline constexpr std::size_t kMaxDirectory = 255;

// Exit codes of a run.
inline constexpr int kExitDone = 0;    // the outcome is in the work files (or nothing was asked)
inline constexpr int kExitNoScan = 1;  // the work folder is another run's (or cannot be
                                       // locked): no scan was done, nothing was changed
// A run ended by a signal returns this + the signal's number; the program then ends by it.
inline constexpr int kExitSignalBase = 128;

// Asked between the steps of a run: the number of a signal that is to end it, or 0. A run
// given one calls HoldOffStopSignals() (stop_signals.h) once its outcome is going into
// its files, after its last look.
using StopCheck = int (*)();

// One run. args are the command line arguments without the program name. The database
// list file goes into listDirectory (a DOS directory ending with a backslash, or empty
// for the current directory). Problems that the message log cannot carry go to err. The
// run holds the lock of the screen parameter file's folder from its start to its end.
int Run(const std::vector<std::string>& args, std::FILE* err, std::string_view listDirectory = "",
        StopCheck stop = nullptr);

}  // namespace scrscan
