/*
 * Answers a command line that is a lone information option, and builds the texts such answers
 * need. AnswerInfoOption has FindInfoOption class the arguments, builds the whole answer as one
 * string and writes it in one go; a false return means nothing was written and the normal run goes
 * on. MisplacedInfoOption covers command lines with more arguments and only returns its text,
 * leaving the output to the caller.
 */
#include "common/info_options.h"

#include <string>

#include "common/version.h"

namespace common {

InfoOption FindInfoOption(int argc, const char* const* argv) {
  // argc counts the program name too, so 2 means one argument; the test also makes the read of
  // argv[1] valid.
  if (argc != 2) return InfoOption::None;
  std::string_view arg = argv[1];
  if (arg == "--help") return InfoOption::Help;
  if (arg == "--version") return InfoOption::Version;
  return InfoOption::None;
}

std::string VersionText(std::string_view name, std::string_view extra) {
  std::string text(name);
  // The pieces are joined at compile time, so both macros must expand to string literals.
  text += " (" DBTOOLS_PACKAGE ") " DBTOOLS_VERSION "\n";
  text += extra;
  text += "Copyright (c) 2026 the dbtools authors. MIT License.\n";
  return text;
}

std::string MisplacedInfoOption(int argc, const char* const* argv, std::string_view name) {
  if (argc <= 2) return {};
  const std::string_view arg = argv[1];
  if (arg != "--help" && arg != "--version") return {};
  return std::string(name) + ": " + std::string(arg) + " takes no other argument; run " +
         std::string(name) + " " + std::string(arg) + "\n";
}

std::string ExitCodesText(std::span<const ExitCode> codes) {
  constexpr std::size_t kWidth = 79;
  constexpr std::string_view kIndent = "      ";  // two blanks, the code, two blanks
  std::string out = "Exit codes:\n";
  for (const ExitCode& entry : codes) {
    std::string line = "  " + std::to_string(entry.Code);
    // Pads the code to the text column: "  3" gets three more blanks. resize also shortens, so a
    // code has to stay within four characters.
    line.resize(kIndent.size(), ' ');
    bool lineHasWord = false;
    std::string_view rest = entry.Text;
    while (!rest.empty()) {
      std::size_t end = rest.find(' ');
      std::string_view word = rest.substr(0, end);
      // Without the npos test, end + 1 would wrap to 0 and the last word would be read again
      // forever.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (word.empty()) continue;
      // The 1 is the joining blank: after 70 columns a word of 8 still fits (79), one of 9 starts
      // a new line. A word too long for any line is placed whole, and lineHasWord keeps an empty
      // line from being written before it.
      if (lineHasWord && line.size() + 1 + word.size() > kWidth) {
        out += line;
        out += '\n';
        line = kIndent;
        lineHasWord = false;
      }
      if (lineHasWord) line += ' ';
      line += word;
      lineHasWord = true;
    }
    out += line;
    out += '\n';
  }
  return out;
}

bool AnswerInfoOption(int argc, const char* const* argv, std::FILE* out, std::string_view name,
                      std::string (*help)(), std::string (*versionExtra)()) {
  std::string text;
  switch (FindInfoOption(argc, argv)) {
    case InfoOption::None:
      return false;
    case InfoOption::Help:
      text = help();
      break;
    case InfoOption::Version:
      // versionExtra may be null, help may not. The temporary string outlives the VersionText call
      // that views it.
      text = VersionText(name, versionExtra != nullptr ? versionExtra() : std::string());
      break;
  }
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
  return true;
}

}  // namespace common
