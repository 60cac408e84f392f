// The texts of scrscan --help and --version.
#pragma once

#include <span>
#include <string>

#include "common/info_options.h"

namespace scrscan {

// Every exit code scrscan ends with, what it means and what to do; scrscan(1) and the
// README carry the same words.
std::span<const common::ExitCode> ExitCodes();

std::string HelpText();
// The line --version adds after the version: the launcher word of this build, which a
// caller such as the harness reads from it.
std::string VersionExtra();

}  // namespace scrscan
