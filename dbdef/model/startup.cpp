#include "dbdef/model/startup.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/work_files.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/model/error_protocol.h"
#include "dbdef/model/former_definition.h"
#include "dbdef/model/include_reader.h"
#include "dbdef/model/include_writer.h"
#include "dbdef/model/options.h"
#include "dbdef/model/work_file_loader.h"
#include "platform/diagnostic.h"
#include "platform/folder_lock.h"
#include "platform/pc_display.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "platform/system_calls.h"
#include "platform/video.h"
#include "platform/whole_file.h"

namespace dbdef {
namespace {

// The parameter file's first line, read before anything is created or changed: it names the
// work folder, which the run then holds, and the work files the include file must not be.
struct ParameterLine {
  int Status = 0;  // DOS status of the open, the read and the close
  int Err = 0;     // errno behind a failure
  bool NotRegular = false;
  std::string Directory;
};

ParameterLine ReadParameterFile(const std::string& hostPath) {
  constexpr std::size_t kDirMax = decltype(DefinitionModel::WorkDirectory)::kCapacity;
  platform::TextReader& in = Files().InputText;
  ParameterLine line;
  // Only a regular file is read: a device such as /dev/zero never ends its first line, and a
  // pipe could hold the run for good.
  line.Status = in.OpenRegular(hostPath);
  if (line.Status != 0) {
    line.Err = in.SysError();
    line.NotRegular = in.NotRegular();
    return line;
  }
  // One character more than the model holds tells a directory that would be cut.
  int status = in.ReadLine(line.Directory, kDirMax + 1);
  line.Err = in.SysError();
  const int closed = in.Close();
  if (status == 0 && closed != 0) line.Err = in.SysError();
  line.Status = status != 0 ? status : closed;
  return line;
}

// An include file that is one of the run's input files would destroy it: refused with
// error 3 before anything is written.
void RefuseWorkFileAsInclude(const std::string& includeHost, const std::string& paramHost,
                             const std::string& directory, platform::FolderListings& listings) {
  struct Named {
    const char* What;
    std::string Path;
  };
  const Named inputs[] = {
      {"the parameter file", paramHost},
      {"the screen parameter file",
       platform::ResolvePath(directory, common::kDbdefScreenParamFileName,
                             platform::NameMatch::AnyCase, listings)},
      {"the database list file",
       platform::ResolvePath(directory, common::kDbdefDatabaseListFileName,
                             platform::NameMatch::AnyCase, listings)},
      {"the selection file", platform::ResolvePath(directory, common::kSelectionFileName,
                                                   platform::NameMatch::AnyCase, listings)},
  };
  // The work files are found in any case: an include file of such a name in the work folder
  // would be taken for one of them.
  const std::size_t slash = includeHost.find_last_of('/');
  const std::string includeFolder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : includeHost.substr(0, slash));
  const std::string includeBase =
      slash == std::string::npos ? includeHost : includeHost.substr(slash + 1);
  const std::string workFolder = platform::HostPath(directory);
  const bool inWorkFolder =
      !directory.empty() &&
      platform::SameFile(includeFolder, workFolder.empty() ? "/" : workFolder);
  auto named = [&](const std::string& path) {
    const std::string base = path.substr(path.find_last_of('/') + 1);
    return inWorkFolder && strcasecmp(base.c_str(), includeBase.c_str()) == 0;
  };
  // An include file that is not there yet is none of them.
  struct stat st {};
  const bool includeExists = platform::Sys().Stat(includeHost.c_str(), &st) == 0;
  for (const Named& input : inputs) {
    if (directory.empty() && input.Path != paramHost) continue;
    if (!(includeExists && platform::SameFile(includeHost, input.Path)) &&
        (input.Path == paramHost || !named(input.Path)))
      continue;
    NoteCause(Files().IncludeName + " is " + input.What + " " + input.Path +
              "; name another include file");
    ReportError(3);
  }
}

// One run per work folder: a second one stops before it changes anything.
void HoldWorkFolder(const std::string& directory) {
  static platform::FolderLock lock;
  const std::string folder = platform::HostPath(directory);
  if (lock.Take(folder) == platform::FolderLock::kBusy) {
    platform::DeferDiagnostic(platform::DiagnosticLine(
        "dbdef", "another run is using the work folder " + platform::SafeForTerminal(folder) +
                     "; wait for it to end, or end it, then start dbdef again"));
    throw platform::ProgramExit{11};
  }
  // A folder that cannot be opened or locked: loading its files tells what is wrong.
}

// An earlier include file that holds a failed run's error text, beside the copy that run
// kept of the definition before it: the user is pointed to the copy.
void NoteKeptBeside(PreviousState& earlier) {
  const std::string& name = Options().PreviousName;
  const std::string copy = name + "~";
  std::string bytes;
  const platform::WholeRead read =
      platform::ReadRegularFile(platform::HostPath(name), 64 * 1024, bytes);
  if (read.Status != platform::kDosOk || read.TooLarge || !EndsInStop(bytes)) return;
  struct stat st {};
  if (platform::Sys().Stat(platform::HostPath(copy).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return;
  earlier.Fault = name + " is a failed run's error text: the former definition is in " + copy;
}

}  // namespace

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

  // From here on a terminating signal only sets a flag: the run ends through error 8 at the
  // next point where the include file can take its message.
  platform::signals::Install();

  // The earlier include file is read whole before the include file is touched: it may be
  // the same file. What is wrong with it is told once the work files are loaded.
  const RunOptions& options = Options();
  if (options.HasPrevious) {
    PreviousState& earlier = Previous();
    earlier.Fault = ReadIncludeFile(platform::HostPath(options.PreviousName), options.PreviousName,
                                    earlier.Definition);
    NoteKeptBeside(earlier);
  }

  // Names from the command line are used exactly as given.
  const std::string includeHost = platform::HostPath(args[1]);
  files.IncludeName = args[1];
  const std::string paramHost = platform::HostPath(args[2]);
  ParameterLine parameter = ReadParameterFile(paramHost);
  std::string directory = parameter.Directory;
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  if (parameter.Status != 0) directory.clear();

  if (!directory.empty()) HoldWorkFolder(directory);
  // The work folder is listed once, for every work file's name in any case.
  platform::FolderListings listings;
  RefuseWorkFileAsInclude(includeHost, paramHost, directory, listings);

  // Temporary files of the include file left by a run that was killed are stale now.
  std::string target;
  int mode = -1;
  if (!directory.empty() && platform::RegularFileBehind(includeHost, target, mode))
    platform::AtomicTextFile::RemoveStale(target, &listings);
  KeepFormerDefinition(files.IncludeName, options.HasPrevious ? options.PreviousName : "");
  if (files.IncludeText.Create(includeHost) != 0) {
    NoteCause("cannot create " + files.IncludeName, files.IncludeText.SysError());
    ReportError(3);
  }
  files.InputName = paramHost;  // from here on an error 1 of its reading removes it
  ReportIfInterrupted();

  m.IoStatus = static_cast<std::int16_t>(parameter.Status);
  if (m.IoStatus != 0) {
    if (parameter.NotRegular) {
      NoteCause("cannot read " + files.InputName + ": not a regular file");
    } else {
      NoteCause("cannot read " + files.InputName, parameter.Err);
    }
    ReportError(1);
  }
  constexpr std::size_t kDirMax = decltype(DefinitionModel::WorkDirectory)::kCapacity;
  if (directory.size() > kDirMax) {
    RefuseInput(files.InputName + ": the work directory does not fit in " +
                std::to_string(kDirMax) + " characters with its closing backslash");
  }
  m.WorkDirectory = directory;

  platform::Display().ConsoleAttr = 0x0F;  // white on black

  LoadDatabaseList(m.WorkDirectory, listings);
  if (m.DatabaseCount <= 0) ReportError(7);
  CheckScreenParamHeader(listings);
  ReportIfInterrupted();
}

void FinishDefinition() {
  ModelFiles& files = Files();
  files.ScreenParamFile.Close();
  WriteIncludeFile();
  Former().Replaced = true;
  // The database list file has been used up. A failed deletion does not change the
  // outcome, but a person is told: the next run would find it.
  if (!files.InputName.empty()) {
    int err = 0;
    struct stat st {};
    if (platform::DeleteFileDurably(files.InputName, &err) != platform::kDosOk &&
        platform::Sys().Lstat(files.InputName.c_str(), &st) == 0) {
      platform::DeferDiagnostic(platform::DiagnosticLine(
          "dbdef",
          "the database list file " + platform::SafeForTerminal(files.InputName) +
              " could not be removed; the next run of dbdef would find it",
          err));
    }
  }
}

}  // namespace dbdef
