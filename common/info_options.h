// --help and --version. Either is taken only as the one and only argument, so that every
// other command line keeps the meaning the program generator gives it.
#pragma once

#include <ostream>
#include <string_view>

namespace common {

enum class InfoOption { None, Help, Version };

InfoOption FindInfoOption(int argc, const char* const* argv);

// The lines --version prints: "NAME (PACKAGE) VERSION", then extra (may be empty, each
// of its lines ends in '\n'), then the copyright line.
void WriteVersion(std::ostream& out, std::string_view name, std::string_view extra);

// When the command line is --help or --version, writes help or the version lines to out
// and returns true: the program then ends with exit code 0, having opened nothing.
bool AnswerInfoOption(int argc, const char* const* argv, std::ostream& out, std::string_view name,
                      std::string_view help, std::string_view versionExtra = "");

}  // namespace common
