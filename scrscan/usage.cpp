/*
 * Builds the --help and --version texts from one exit code table and the launcher word. The table
 * kExitCodes serves both ExitCodes and the end of HelpText, so the list callers get and the
 * printed one stay the same.
 */
#include "scrscan/usage.h"

#include <array>

#include "scrscan/driver.h"

namespace scrscan {
namespace {

// The array size follows from the entries, so a new exit code needs just another entry here. The
// header status in the first text is separate from the exit code: a scan that wrote status 2 still
// counts under exit code 0.
constexpr std::array kExitCodes = {
    common::ExitCode{0,
                     "The scan ran; or nothing was done, because the command line is not "
                     "the launcher word and WORKDIR (said on standard error). The outcome of a "
                     "scan is the message "
                     "log and the status in the screen parameter file's header: 0 clean, 1 "
                     "warnings, 2 a fatal error (then dbdef is not to be run)."},
    common::ExitCode{1,
                     "Another run is using the work folder, or it cannot be locked (said on "
                     "standard error): no scan was done. Wait for it to end, or end it, then "
                     "run scrscan again."},
};

}  // namespace

// The span points into a constant with static storage, so it stays valid after the call.
std::span<const common::ExitCode> ExitCodes() {
  return kExitCodes;
}

std::string HelpText() {
  // A std::string because two literals cannot be joined with + on their own.
  const std::string word = kLauncherWord;
  const std::string text =
      "Usage: scrscan WORD WORKDIR\n"
      "       scrscan --help | --version\n"
      "\n"
      "Reads the selection file kte$$$$$.tmp in the work directory WORKDIR (the\n"
      "screen directory and the list of screens), checks the screen attribute file\n"
      "NAME.ATR of every screen, and writes the screen parameter file ktp$$$$$.tmp in\n"
      "WORKDIR and the database list file qwd$$$$$.tmp in the current directory. The\n"
      "selection file becomes the message log: its warnings and fatal errors.\n"
      "\n"
      "  WORD     the launcher word, " +
      word +
      " in this build; with any other word, or none,\n"
      "           scrscan ends at once and touches no file\n"
      "  WORKDIR  the work directory, also to be the current directory\n"
      "\n"
      "One run at a time uses a work folder: scrscan holds its lock from start to end.\n"
      "SIGTERM, SIGINT or SIGHUP stops a scan: the message log and the header then\n"
      "tell a fatal error, no database list file is left, and scrscan ends by the\n"
      "signal.\n"
      "\n";
  // The exit codes are rendered from the table, not typed again here.
  return text + common::ExitCodesText(kExitCodes) + "See scrscan(1).\n";
}

std::string VersionExtra() {
  return std::string("Launcher word: ") + kLauncherWord + "\n";
}

}  // namespace scrscan
