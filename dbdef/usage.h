// The text of dbdef --help.
#pragma once

namespace dbdef {

extern const char* const kHelpText;

}  // namespace dbdef
