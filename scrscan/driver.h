// The scanner's main program: command line, selection file, the loop over the screens,
// the second pass and the database list file.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace scrscan {

// The word the program generator passes as the first argument.
extern const char* const kLauncherWord;

// The longest directory the work files can carry (the database list file's last line).
inline constexpr std::size_t kMaxDirectory = 255;

// One run. args are the command line arguments without the program name. The database
// list file goes into listDirectory (a DOS directory ending with a backslash, or empty
// for the current directory). Problems that the message log cannot carry go to err.
// The exit code is always 0.
int Run(const std::vector<std::string>& args, std::ostream& err,
        std::string_view listDirectory = "");

}  // namespace scrscan
