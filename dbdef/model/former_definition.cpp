/*
 * Saves a copy of the include file before a run overwrites it, and later tells the user where that
 * copy is. KeepFormerDefinition decides whether the contents are worth keeping, with EndsInStop to
 * pass over the message of a failed run, and records the copy's name in the one shared Former()
 * object. The notice functions read that object at the end of the run and stay silent once
 * Replaced is set.
 */
#include "dbdef/model/former_definition.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/diagnostic.h"
#include "platform/dos_file.h"
#include "platform/program_exit.h"
#include "platform/system_calls.h"
#include "platform/whole_file.h"

namespace dbdef {
namespace {

// An error text is a few short lines; anything longer than this is read only as far as
// needed to know it is no error text.
constexpr std::size_t kErrorTextMost = 64 * 1024;

// Lstat does not follow links, so a link whose target is gone still counts as a taken name.
bool Exists(const std::string& hostPath) {
  struct stat st {};
  return platform::Sys().Lstat(hostPath.c_str(), &st) == 0;
}

[[noreturn]] void CannotKeep(const std::string& copyName, const std::string& includeName, int err) {
  platform::DeferDiagnostic(platform::DiagnosticLine("dbdef",
                                                     "cannot keep the former definition of " +
                                                         includeName + " as " + copyName +
                                                         "; the include file was left as it was",
                                                     err));
  throw platform::ProgramExit{10};
}

}  // namespace

FormerDefinition& Former() {
  static FormerDefinition former;
  return former;
}

bool EndsInStop(std::string_view bytes) {
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.remove_suffix(1);
  constexpr std::string_view kStop = "<<STOP>>";
  if (bytes.size() < kStop.size() || bytes.substr(bytes.size() - kStop.size()) != kStop)
    return false;
  // The marker has to stand alone on its line: "a\n<<STOP>>\r\n" passes, "a<<STOP>>" does not.
  bytes.remove_suffix(kStop.size());
  return bytes.empty() || bytes.back() == '\n';
}

void KeepFormerDefinition(const std::string& includeName, const std::string& previousName) {
  FormerDefinition& former = Former();
  former = {};
  const std::string host = platform::HostPath(includeName);
  // A link is followed: its target's contents are kept beside the link's own name.
  struct stat st {};
  if (platform::Sys().Stat(host.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;  // no file yet: nothing to keep
    CannotKeep(includeName + "~", includeName, errno);
  }
  if (!S_ISREG(st.st_mode)) return;  // a device or a pipe holds no definition to keep
  const int mode = static_cast<int>(st.st_mode & 07777);
  const std::string& real = host;
  std::string bytes;
  const platform::WholeRead read = platform::ReadRegularFile(real, kErrorTextMost, bytes);
  // The file can vanish or change its kind between the Stat above and this read; then too there is
  // nothing to keep.
  if (read.NotRegular || read.Status == platform::kFileNotFound ||
      read.Status == platform::kPathNotFound)
    return;
  if (read.Status != platform::kDosOk) CannotKeep(includeName + "~", includeName, read.SysError);
  // A file over 65536 bytes is too long for an error text, so its ending is not tested.
  if (bytes.empty() || (!read.TooLarge && EndsInStop(bytes))) return;

  std::string copyName = includeName + "~";
  const std::string previousHost = platform::HostPath(previousName);
  // Writing to NAME~ here would destroy the earlier definition this run reads from. The loop tries
  // NAME.~1~, then NAME.~2~ and so on, until a name is free.
  if (!previousName.empty() && platform::SameFile(platform::HostPath(copyName), previousHost)) {
    for (int n = 1;; ++n) {
      copyName = includeName + ".~" + std::to_string(n) + "~";
      if (!Exists(platform::HostPath(copyName))) break;
    }
  }
  int err = 0;
  if (platform::CopyFileWhole(real, platform::HostPath(copyName), mode, err) != platform::kDosOk)
    CannotKeep(copyName, includeName, err);
  // Reached only after a successful copy, since CannotKeep throws, so the notice cannot name a
  // copy that failed.
  former.KeptIn = copyName;
}

std::string FormerDefinitionNotice() {
  const FormerDefinition& former = Former();
  if (former.KeptIn.empty() || former.Replaced) return {};
  return "the former definition is kept in " + former.KeptIn;
}

void TellWhereFormerIs() {
  if (const std::string notice = FormerDefinitionNotice(); !notice.empty())
    platform::DeferDiagnostic(platform::DiagnosticLine("dbdef", platform::SafeForTerminal(notice)));
}

}  // namespace dbdef
