// dbdef INCLUDE PARAMFILE: the Database Definition Screen.
#include <cstdio>
#include <string>

#include "common/info_options.h"
#include "dbdef/driver.h"
#include "dbdef/model/former_definition.h"
#include "dbdef/model/outline.h"
#include "dbdef/model/startup.h"
#include "dbdef/usage.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "platform/video.h"

int main(int argc, char** argv) {
  // Answered before the display or any file is touched.
  if (common::AnswerInfoOption(argc, argv, stdout, "dbdef", dbdef::HelpText)) return 0;
  // "dbdef --help x" is wrong use (exit code 4), said as such, before anything is touched.
  if (const std::string misplaced = common::MisplacedInfoOption(argc, argv, "dbdef");
      !misplaced.empty()) {
    std::fputs(misplaced.c_str(), stderr);
    return 4;
  }
  // The outline of an include file: no terminal and no work files either.
  if (dbdef::AsksForShow(argc, argv)) {
    return dbdef::ShowIncludeFile(argc, argv, stdout, stderr);
  }
  platform::VideoGuard video;
  try {
    dbdef::StartUp(argc, argv);
    dbdef::RunDefinition();
  } catch (const platform::ProgramExit& exit) {
    // The outcome is in the files: a signal from here on changes nothing.
    platform::signals::HoldOffUntilExit();
    // No new definition was written: say where the one the include file held is kept.
    dbdef::TellWhereFormerIs();
    return exit.Code;
  }
  platform::signals::HoldOffUntilExit();
  return 0;
}
