// --help and --version. Either is taken only as the one and only argument, so that every
// other command line keeps the meaning the program generator gives it.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace common {

enum class InfoOption { None, Help, Version };

InfoOption FindInfoOption(int argc, const char* const* argv);

// The lines --version prints: "NAME (PACKAGE) VERSION", then extra (may be empty, each
// of its lines ends in '\n'), then the copyright line.
std::string VersionText(std::string_view name, std::string_view extra);

// For a program whose options come before its arguments: --help or --version followed by
// other arguments. Returns the line to say so on standard error ("NAME: --help takes no
// other argument; run NAME --help"), or an empty text for any other command line.
std::string MisplacedInfoOption(int argc, const char* const* argv, std::string_view name);

// One exit code of a program: what it means and what to do about it, in words that the
// manual page and the README repeat.
struct ExitCode {
  int Code;
  std::string_view Text;
};

// "Exit codes:" and one entry a code, "  CODE  text", the text filled to 79 columns with
// its later lines under the text's first column.
std::string ExitCodesText(std::span<const ExitCode> codes);

// When the command line is --help or --version, writes help or the version lines to out
// and returns true: the program then ends with exit code 0, having opened nothing. help and
// versionExtra make their texts only when asked, so that every other run starts without them.
// Written with stdio, not iostreams: a program that never opens a stream starts without
// their locale and its tables.
bool AnswerInfoOption(int argc, const char* const* argv, std::FILE* out, std::string_view name,
                      std::string (*help)(), std::string (*versionExtra)() = nullptr);

}  // namespace common
