// dbdef INCLUDE PARAMFILE: the Database Definition Screen.
#include <iostream>

#include "common/info_options.h"
#include "dbdef/driver.h"
#include "dbdef/model/outline.h"
#include "dbdef/model/startup.h"
#include "dbdef/usage.h"
#include "platform/program_exit.h"
#include "platform/video.h"

int main(int argc, char** argv) {
  // Answered before the display or any file is touched.
  if (common::AnswerInfoOption(argc, argv, std::cout, "dbdef", dbdef::kHelpText)) return 0;
  // The outline of an include file: no terminal and no work files either.
  if (dbdef::AsksForShow(argc, argv))
    return dbdef::ShowIncludeFile(argc, argv, std::cout, std::cerr);
  platform::VideoGuard video;
  try {
    dbdef::StartUp(argc, argv);
    dbdef::RunDefinition();
  } catch (const platform::ProgramExit& exit) {
    return exit.Code;
  }
  return 0;
}
