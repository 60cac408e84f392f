// Placeholder until the level loop lands: the definition screen is not built yet.
#include "dbdef/driver.h"

#include <cstdio>

#include "platform/program_exit.h"

namespace dbdef {

void RunDefinition() {
  std::fputs("dbdef: the definition screen is not built yet\n", stderr);
  throw platform::ProgramExit{9};
}

}  // namespace dbdef
