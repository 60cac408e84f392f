// The texts of scrscan --help and --version.
#pragma once

#include <string>

namespace scrscan {

std::string HelpText();
// The line --version adds after the version: the launcher word of this build, which a
// caller such as the harness reads from it.
std::string VersionExtra();

}  // namespace scrscan
