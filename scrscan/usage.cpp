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
         "One run at a time uses a work directory: it holds the directory's lock from\n"
         "its start to its end. SIGTERM, SIGINT and SIGHUP stop a scan: the message log\n"
         "and the header then tell a fatal error, no database list file is left, and\n"
         "scrscan ends by the signal.\n"
         "\n"
         "Exit codes:\n"
         "  0  the run went to its end (or was not asked for); the outcome is the message\n"
         "     log and the status in the screen parameter file's header: 0 clean,\n"
         "     1 warnings, 2 a fatal error\n"
         "  1  another run is using the work directory (or it cannot be locked): no scan\n"
         "     was done and no file was changed\n"
         "See scrscan(1).\n";
}

std::string VersionExtra() {
  return std::string("Launcher word: ") + kLauncherWord + "\n";
}

}  // namespace scrscan
