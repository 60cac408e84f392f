#include "dbdef/model/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dbdef/model/definition_model.h"
#include "dbdef/model/error_protocol.h"
#include "dbdef/model/include_reader.h"
#include "dbdef/model/include_writer.h"
#include "dbdef/model/options.h"
#include "dbdef/model/work_file_loader.h"
#include "platform/pc_display.h"
#include "platform/video.h"

namespace dbdef {

void StartUp(int argc, char** argv) {
  DefinitionModel& m = Model();
  ModelFiles& files = Files();

  std::string wrongUse;
  const int first = TakeOptions(argc, argv, wrongUse);
  if (first < 0) {
    NoteCause(wrongUse);
    ReportError(4);
  }
  if (argc - first != 2) {
    NoteCause("two arguments are needed, the include file and the parameter file; " +
              std::to_string(argc > first ? argc - first : 0) + " given");
    ReportError(4);
  }
  const char* noMouse = std::getenv("DBDEF_NO_MOUSE");
  if (noMouse != nullptr && std::string_view(noMouse) == "1") Options().NoMouse = true;
  platform::SetMouseWanted(!Options().NoMouse);
  char** const args = argv + first - 1;  // args[1] the include file, args[2] the parameter file

  // The earlier include file is read whole before the include file is created: it may be
  // the same file. What is wrong with it is told once the work files are loaded.
  const RunOptions& options = Options();
  if (options.HasPrevious) {
    PreviousState& earlier = Previous();
    earlier.Fault = ReadIncludeFile(platform::HostPath(options.PreviousName), options.PreviousName,
                                    earlier.Definition);
  }

  // Names from the command line are used exactly as given.
  files.IncludeName = args[1];
  if (files.IncludeText.Create(platform::HostPath(files.IncludeName)) != 0) {
    NoteCause("cannot create " + files.IncludeName, files.IncludeText.SysError());
    ReportError(3);
  }

  files.InputName = platform::HostPath(args[2]);
  m.IoStatus = static_cast<std::int16_t>(files.InputText.Open(files.InputName));
  if (m.IoStatus != 0) {
    NoteCause("cannot read " + files.InputName, files.InputText.SysError());
    ReportError(1);
  }

  // One character more than the model holds tells a directory that would be cut.
  constexpr std::size_t kDirMax = decltype(DefinitionModel::WorkDirectory)::kCapacity;
  std::string directory;
  int status = files.InputText.ReadLine(directory, kDirMax + 1);
  int failure = files.InputText.SysError();
  int closed = files.InputText.Close();
  if (status == 0 && closed != 0) failure = files.InputText.SysError();
  m.IoStatus = static_cast<std::int16_t>(status != 0 ? status : closed);
  if (m.IoStatus != 0) {
    NoteCause("cannot read " + files.InputName, failure);
    ReportError(1);
  }
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  if (directory.size() > kDirMax) {
    RefuseInput(files.InputName + ": the work directory does not fit in " +
                std::to_string(kDirMax) + " characters with its closing backslash");
  }
  m.WorkDirectory = directory;

  platform::Display().ConsoleAttr = 0x0F;  // white on black

  LoadDatabaseList(m.WorkDirectory);
  if (m.DatabaseCount <= 0) ReportError(7);
  CheckScreenParamHeader();
}

void FinishDefinition() {
  ModelFiles& files = Files();
  files.ScreenParamFile.Close();
  WriteIncludeFile();
  // The database list file has been used up; a failed deletion does not matter.
  if (!files.InputName.empty()) platform::DeleteFile(files.InputName);
}

}  // namespace dbdef
