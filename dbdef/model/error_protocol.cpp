#include "dbdef/model/error_protocol.h"

#include <cstdio>
#include <string>

#include "dbdef/model/definition_model.h"
#include "dbdef/model/options.h"
#include "platform/diagnostic.h"
#include "platform/keyboard.h"
#include "platform/pc_display.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "platform/video.h"

namespace dbdef {
namespace {

constexpr std::string_view kProgram = "dbdef";

// The cause noted for the next error.
struct NotedCause {
  bool Noted = false;
  std::string Message;
  int Err = 0;
};
NotedCause noted;

// What an error means when no cause was noted for it.
std::string DefaultCause(int number) {
  const ModelFiles& files = Files();
  switch (number) {
    case 1:
      return "cannot read " + files.InputName;
    case 2:
      return "the screen parameter file does not match the database list file";
    case 3:
      return "cannot create " + files.IncludeName;
    case 4:
      return "two arguments are needed, the include file and the parameter file";
    case 5:
      return "a database has only memo fields";
    case 6:
      return "cannot write " + files.IncludeName;
    case 7:
      return files.InputName + " names no database";
    case 8:
      return "definition abandoned by the user";
    case 9:
      return "not every answer of " + Options().PreviousName + " was found";
    default:
      return "error " + std::to_string(number);
  }
}

// The DOS status line that follows the first line of error 1; null for no line.
const char* StatusLine(int status) {
  switch (status) {
    case platform::kFileNotFound:
      return "File not found";
    case platform::kTooManyOpenFiles:
      return "Too many open files (increase FILES= in CONFIG.SYS)";
    case platform::kAccessDenied:
      return "File access denied";
    case platform::kDiskReadError:
      return "Disk read error";
    default:
      return nullptr;
  }
}

// A run without a terminal (--batch) says on standard error what would go to the screen.
void ScreenLine(std::string_view text) {
  if (Options().Batch) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    return;
  }
  std::string line(text);
  line += "\r\n";
  platform::ConsoleWrite(line);
}

void IncludeLines(std::initializer_list<const char*> lines) {
  platform::TextWriter& include = Files().IncludeText;
  for (const char* line : lines) {
    if (line != nullptr) include.WriteLine(line);
  }
  include.WriteLine("<<STOP>>");
}

}  // namespace

void WaitAnyKey() {
  if (Options().Batch) return;
  try {
    platform::BiosReadKey();
  } catch (const platform::KeyWaitEnded&) {
  }
}

void NoteCause(std::string_view message, int err) {
  noted.Noted = true;
  noted.Message = message;
  noted.Err = err;
}

void ReportError(int number) {
  ModelFiles& files = Files();
  NotedCause cause = noted.Noted ? noted : NotedCause{true, DefaultCause(number), 0};
  noted = {};
  // Names in the cause may come from files: their control bytes never reach a terminal.
  platform::DeferDiagnostic(
      platform::DiagnosticLine(kProgram, platform::SafeForTerminal(cause.Message), cause.Err));
  switch (number) {
    case 1:
      IncludeLines({" could  not read the temporary file", StatusLine(Model().IoStatus)});
      break;
    case 2:
      IncludeLines({"  ERROR: # of dbfs in TMP is not the same as in the KTP file"});
      break;
    case 3:
      if (!Options().Batch) platform::StartLineConsole();
      ScreenLine(" Were not able to open include file " + files.IncludeName + " for output");
      ScreenLine(" press F10 to abort");
      WaitAnyKey();
      break;
    case 4:
      if (!Options().Batch) platform::StartLineConsole();
      ScreenLine(" Must specify an output file name as a parameter");
      ScreenLine(" press F10 to abort");
      WaitAnyKey();
      break;
    case 5:
      IncludeLines({" Databases containing all MEMO type fields are not allowed"});
      break;
    case 6:
      // Whatever part of the definition reached the file goes, before the screen says so:
      // the include file is either whole or empty. (Written through a temporary file, it
      // holds nothing yet.) An open file is cut where it stands (this works on a full
      // disk); one that cannot be cut, or whose close failed, is emptied by creating it
      // again.
      if (const bool cut = files.IncludeText.IsOpen() && files.IncludeText.Truncate() == 0;
          !cut && !files.IncludeName.empty()) {
        platform::TextWriter again;
        if (again.Create(platform::HostPath(files.IncludeName)) == 0) again.Close();
      }
      ScreenLine(" Could not write into inlcude file " + files.IncludeName);
      ScreenLine(" press F10 to abort generation");
      WaitAnyKey();
      break;
    case 7:
      IncludeLines({" No database names to find in screens.  Cannot continue"});
      break;
    case 8:
      IncludeLines({" Database definition aborted by user."});
      break;
    case 9: {
      const std::string line =
          " Could not take every answer from previous include file " + Options().PreviousName;
      IncludeLines({line.c_str()});
      break;
    }
    default:
      break;
  }

  if (files.InputText.IsOpen()) files.InputText.Close();
  if (files.ScreenParamFile.IsOpen()) files.ScreenParamFile.Close();
  if (files.IncludeText.IsOpen()) {
    // The message is the program generator's only account of the failure: when it could
    // not be stored, say so where a person can see it. The exit code still carries it.
    if (files.IncludeText.Close() != 0 && number != 6) {
      platform::DeferDiagnostic(
          platform::DiagnosticLine(kProgram,
                                   "the message of error " + std::to_string(number) +
                                       " could not be written into " + files.IncludeName,
                                   files.IncludeText.SysError()));
    }
  }
  if (!files.InputName.empty()) platform::DeleteFileDurably(files.InputName);
  throw platform::ProgramExit{number};
}

void NoteInterrupted() {
  const std::string name(platform::signals::InterruptName());
  NoteCause("definition abandoned: " + (name.empty() ? std::string("a signal") : name) +
            " received");
}

void ReportIfInterrupted() {
  if (!platform::signals::Interrupted()) return;
  NoteInterrupted();
  ReportError(8);
}

void RefuseInput(std::string_view why) {
  NoteCause(why);
  Model().IoStatus = platform::kInvalidNumericFormat;
  ReportError(1);
}

}  // namespace dbdef
