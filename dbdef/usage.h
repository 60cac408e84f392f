// The texts of dbdef --help: the usage and the table of exit codes.
#pragma once

#include <span>
#include <string>

#include "common/info_options.h"

namespace dbdef {

// Every exit code dbdef ends with, what it means and what to do; dbdef(1) and the README
// carry the same words.
std::span<const common::ExitCode> ExitCodes();

std::string HelpText();

}  // namespace dbdef
