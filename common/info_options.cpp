#include "common/info_options.h"

#include "common/version.h"

namespace common {

InfoOption FindInfoOption(int argc, const char* const* argv) {
  if (argc != 2) return InfoOption::None;
  std::string_view arg = argv[1];
  if (arg == "--help") return InfoOption::Help;
  if (arg == "--version") return InfoOption::Version;
  return InfoOption::None;
}

void WriteVersion(std::ostream& out, std::string_view name, std::string_view extra) {
  out << name << " (" << DBTOOLS_PACKAGE << ") " << DBTOOLS_VERSION << '\n'
      << extra << "Copyright (c) 2026 the dbtools authors. MIT License.\n";
}

bool AnswerInfoOption(int argc, const char* const* argv, std::ostream& out, std::string_view name,
                      std::string_view help, std::string_view versionExtra) {
  switch (FindInfoOption(argc, argv)) {
    case InfoOption::None:
      return false;
    case InfoOption::Help:
      out << help;
      break;
    case InfoOption::Version:
      WriteVersion(out, name, versionExtra);
      break;
  }
  out.flush();
  return true;
}

}  // namespace common
