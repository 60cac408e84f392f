// dbdef INCLUDE PARAMFILE: the Database Definition Screen.
#include "dbdef/driver.h"
#include "dbdef/model/startup.h"
#include "platform/program_exit.h"
#include "platform/video.h"

int main(int argc, char** argv) {
  platform::VideoGuard video;
  try {
    dbdef::StartUp(argc, argv);
    dbdef::RunDefinition();
  } catch (const platform::ProgramExit& exit) {
    return exit.Code;
  }
  return 0;
}
