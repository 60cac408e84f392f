#include "scrscan/usage.h"

#include "scrscan/driver.h"

namespace scrscan {

std::string HelpText() {
  const std::string word = kLauncherWord;
  return "Usage: scrscan WORD WORKDIR\n"
         "       scrscan --help | --version\n"
         "\n"
         "Reads the selection file kte$$$$$.tmp in the work directory WORKDIR (the screen\n"
         "directory and the list of screens), checks the screen attribute file NAME.ATR of\n"
         "every screen, and writes the screen parameter file ktp$$$$$.tmp in WORKDIR and\n"
         "the database list file qwd$$$$$.tmp in the current directory. The selection\n"
         "file becomes the message log: its warnings and fatal errors.\n"
         "\n"
         "  WORD     the launcher word, " +
         word +
         " in this build; with any other word, or none,\n"
         "           scrscan ends at once and touches no file\n"
         "  WORKDIR  the work directory, also to be the current directory\n"
         "\n"
         "Exit code: always 0. The outcome is the message log and the status in the\n"
         "screen parameter file's header: 0 clean, 1 warnings, 2 a fatal error.\n"
         "See scrscan(1).\n";
}

std::string VersionExtra() {
  return std::string("Launcher word: ") + kLauncherWord + "\n";
}

}  // namespace scrscan
