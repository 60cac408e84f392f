#include "dbdef/model/error_protocol.h"

#include <cstdio>
#include <string>

#include "dbdef/model/definition_model.h"
#include "dbdef/model/options.h"
#include "platform/keyboard.h"
#include "platform/pc_display.h"
#include "platform/program_exit.h"
#include "platform/video.h"

namespace dbdef {
namespace {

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

void ReportError(int number) {
  ModelFiles& files = Files();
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
      std::fprintf(stderr, "dbdef: the message of error %d could not be written into %s\n", number,
                   files.IncludeName.c_str());
    }
  }
  if (!files.InputName.empty()) platform::DeleteFile(files.InputName);
  throw platform::ProgramExit{number};
}

void RefuseInput(std::string_view why) {
  std::fprintf(stderr, "dbdef: %.*s\n", static_cast<int>(why.size()), why.data());
  Model().IoStatus = platform::kInvalidNumericFormat;
  ReportError(1);
}

}  // namespace dbdef
