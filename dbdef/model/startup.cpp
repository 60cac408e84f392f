// Placeholder until the start-up lands.
#include "dbdef/model/startup.h"

#include "platform/program_exit.h"

namespace dbdef {

void StartUp(int, char**) { throw platform::ProgramExit{9}; }

}  // namespace dbdef
