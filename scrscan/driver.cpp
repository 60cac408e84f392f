#include "scrscan/driver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/work_files.h"
#include "platform/diagnostic.h"
#include "platform/dos_file.h"
#include "platform/folder_lock.h"
#include "scrscan/field_chain.h"
#include "scrscan/screen_reader.h"
#include "scrscan/stop_signals.h"

#ifndef SCRSCAN_LAUNCHER_WORD
#define SCRSCAN_LAUNCHER_WORD "GEN"
#endif

namespace scrscan {

const char* const kLauncherWord = SCRSCAN_LAUNCHER_WORD;

namespace {

using platform::kDosOk;
using platform::NameMatch;

std::string WithBackslash(std::string directory) {
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

std::string DosError(int status) {
  return " (DOS error " + std::to_string(status) + ")";
}

// A message line on err, whole.
void Tell(std::FILE* err, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), err);
}

// One line for standard error: "scrscan: message: " and the system's words for sysError
// (the DOS error number when there is no system error behind the status).
// Names from the selection file and the command line are shown safe for a terminal.
std::string Say(std::string_view message, int sysError = 0, int dosStatus = 0) {
  const std::string shown = platform::SafeForTerminal(message);
  if (sysError == 0 && dosStatus != 0)
    return platform::DiagnosticLine("scrscan", shown + DosError(dosStatus)) + '\n';
  return platform::DiagnosticLine("scrscan", shown, sysError) + '\n';
}

// What is wrong with a command line that is not the launcher word and a work directory.
std::string CommandLineProblem(const std::vector<std::string>& args) {
  if (args.empty()) return "no arguments; the launcher word and the work directory are needed";
  if (args[0] != kLauncherWord) return "the first argument is not the launcher word";
  return "two arguments are needed, the launcher word and the work directory; " +
         std::to_string(args.size()) + " given";
}

enum class Selection { Read, Unreadable, Malformed, DirectoryTooLong };

// True at the end of the file; status is then the reader's pending failure, if any.
bool AtEnd(platform::TextReader& in, int& status) {
  status = kDosOk;
  if (!in.Eof()) return false;
  std::string rest;
  status = in.ReadLine(rest, 0);
  return true;
}

// Reads the count, the screen directory and the screen names. problem says what was wrong,
// with the errno behind it in problemErr when the file could not be read.
Selection ReadSelection(ScanState& state, const std::string& path, std::string& problem,
                        int& problemErr) {
  platform::TextReader in;
  auto unreadable = [&](int status) {
    problem = "cannot read the selection file " + path;
    problemErr = in.SysError();
    if (in.NotRegular())
      problem += ": it is not a regular file";
    else if (problemErr == 0)
      problem += DosError(status);
    return Selection::Unreadable;
  };
  // A FIFO or a device would never end, or never open: only a regular file is read.
  int st = in.OpenRegular(path, true);
  if (st != kDosOk) return unreadable(st);
  std::int32_t n = 0;
  st = in.ReadIntegerLine(n);
  if (st == platform::kInvalidNumericFormat) {
    problem = "Line 1 does not hold the number of screens";
    return Selection::Malformed;
  }
  if (st != kDosOk) return unreadable(st);
  if (in.IntegerOutOfRange() || n < 0 || n > kMaxScreens) {
    problem = "The number of screens must be 0 to " + std::to_string(kMaxScreens) +
              (in.IntegerOutOfRange() ? std::string(", not a number this large")
                                      : ", not " + std::to_string(n));
    return Selection::Malformed;
  }
  std::string directory;
  if (AtEnd(in, st)) {
    if (st != kDosOk) return unreadable(st);
    if (n > 0) {
      problem = "Line 2 (the screen directory) is missing";
      return Selection::Malformed;
    }
  } else {
    st = in.ReadLine(directory, kMaxDirectory + 1);
    if (st != kDosOk) return unreadable(st);
  }
  state.ScreenDirectory = WithBackslash(directory);
  if (state.ScreenDirectory.size() > kMaxDirectory) {
    problem = "the screen directory on line 2 of " + path + " is longer than " +
              std::to_string(kMaxDirectory) + " characters";
    return Selection::DirectoryTooLong;
  }
  for (int i = 1; i <= n; ++i) {
    if (AtEnd(in, st)) {
      if (st != kDosOk) return unreadable(st);
      problem = "The list of screens ends before screen " + std::to_string(i);
      return Selection::Malformed;
    }
    std::string name;
    st = in.ReadLine(name, 8);
    if (st != kDosOk) return unreadable(st);
    state.Screens[i] = name;
  }
  state.ScreenCount = n;
  return Selection::Read;
}

void WriteFatalLines(platform::TextWriter& log, std::string_view what, std::string_view text) {
  log.WriteLine("< Fatal error > in " + std::string(what));
  log.WriteLine("  " + std::string(text));
}

constexpr const char* kFileErrorText = "A file error has occured while processing";
constexpr const char* kParamWriteText = "A file error has occured while writing it";

// Ends the message log with its Ctrl-Z byte.
void CloseLog(ScanState& state, const std::string& path, std::FILE* err) {
  state.Log.Write("\x1a");
  int st = state.Log.Close();
  if (st != kDosOk)
    Tell(err, Say("cannot write the message log " + path, state.Log.SysError(), st));
}

// Makes the header's Status fatal, where the file can still take it.
void MarkFatal(ScanState& state, const std::string& paramPath) {
  state.Overall = ScanStatus::Fatal;
  if (state.Params.RecordCount() == 0) return;
  state.Params.PatchByte(0, 0, static_cast<std::uint8_t>(ScanStatus::Fatal));
  state.Params.PatchWord(0, 5, 1);  // Finished
  if (state.Params.Flush() == kDosOk) platform::SyncFile(paramPath);
}

// The screen parameter file's record 0 and the screens' placeholders, before the screens.
int StartParams(ScanState& state) {
  const int n = state.ScreenCount;
  state.Params.Reserve(static_cast<std::size_t>(1 + n + n * 255));
  state.Params.Write(0, common::RecordBytes{});
  for (int i = 1; i <= n; ++i)
    state.Params.Write(static_cast<std::uint32_t>(i), common::RecordBytes{});
  state.Overall = ScanStatus::Clean;
  state.Chain.Start(&state.Params, n);
  return state.Params.Flush();
}

// Reads screen i's attribute file, if it has one, into its record and the field chain.
void ScanScreen(ScanState& state, int i, platform::TextReader& atr,
                platform::FolderListings& listings, const std::string& paramPath, std::FILE* err) {
  state.CurrentScreen = i;
  state.Screen = common::ScreenRecord{};
  state.Screen.Flags[18] = 1;
  const std::string atrPath = platform::ResolvePath(
      state.ScreenDirectory, state.Screens[i].Str() + ".ATR", NameMatch::AnyCase, listings);
  if (atr.OpenRegular(atrPath, true) == kDosOk) {
    ScanStatus result = ParseScreen(state, atr);
    if (atr.Status() != kDosOk)
      Tell(err, Say("cannot read the screen attribute file " + atrPath, atr.SysError()));
    // The screen parameter file keeps the errno of its first failed write: none happened
    // before this screen, since any ends the run.
    if (const int why = state.Params.SysError(); result == ScanStatus::Fatal && why != 0)
      Tell(err, Say("cannot write the screen parameter file " + paramPath + " (screen " +
                        state.Screens[i].Str() + ")",
                    why));
    state.Overall =
        result == ScanStatus::Fatal ? ScanStatus::Fatal : std::max(state.Overall, result);
  } else if (const int why = atr.SysError(); why == ENOENT || why == ENOTDIR) {
    // A screen without a file counts as a screen without fields; a person is told, since
    // a misspelt name in the list is otherwise invisible.
    Tell(err, Say("screen " + state.Screens[i].Str() + ": no screen attribute file " + atrPath));
  } else {
    // There is a file, but it cannot be read: its databases would be lost without a word.
    Tell(err, Say("cannot open the screen attribute file " + atrPath +
                      (atr.NotRegular() ? ": it is not a regular file" : ""),
                  why));
    ReportFileError(state);
    state.Overall = ScanStatus::Fatal;
  }
  if (state.Overall != ScanStatus::Fatal)
    state.Params.Write(static_cast<std::uint32_t>(i), state.Screen.Encode());
  atr.Close();
}

// The final header and the second pass, then the whole file made durable. Returns whether
// the whole file reached the disk.
bool FinishParams(ScanState& state, const std::string& paramPath, std::FILE* err) {
  common::ParamHeader header;
  header.Status = static_cast<std::uint8_t>(state.Overall);
  header.FirstField = state.Chain.Head();
  header.DatabaseCount = static_cast<std::uint16_t>(state.Chain.Databases().Count);
  header.Finished = 1;
  state.Params.Write(0, header.Encode());
  if (state.Overall != ScanStatus::Fatal) state.Chain.MarkGroups();

  int why = 0;
  int st = state.Params.Flush();
  if (st != kDosOk) {
    why = state.Params.SysError();
  } else if (state.Overall != ScanStatus::Fatal) {
    // On disk before the database list file that presupposes it is published.
    st = platform::SyncFile(paramPath, &why);
  }
  if (st != kDosOk) {
    Tell(err, Say("cannot write the screen parameter file " + paramPath, why, st));
    WriteFatalLines(state.Log, "the screen parameter file", kParamWriteText);
    MarkFatal(state, paramPath);
    return false;
  }
  return true;
}

// The lines of the database list file.
void WriteListLines(const ScanState& state, platform::TextWriter& w) {
  const DatabaseTable& databases = state.Chain.Databases();
  w.WriteLine(std::to_string(databases.Count));
  for (int d = 1; d <= databases.Count; ++d) w.WriteLine(databases.Names[d].View());
  w.WriteLine(std::to_string(state.ScreenCount));
  for (int i = 1; i <= state.ScreenCount; ++i) w.WriteLine(state.Screens[i].View());
  w.WriteLine(state.WorkDirectory);
}

// One run, from the command line to the last work file.
class Scan {
 public:
  Scan(std::FILE* err, std::string_view listDirectory, StopCheck stop)
      : err_(err), listDirectory_(listDirectory), stop_(stop) {}

  int Run(const std::vector<std::string>& args);

 private:
  // True when a signal asks the run to end; the run then ends with Stopped().
  bool Stopping() {
    if (stop_ != nullptr && signal_ == 0) signal_ = stop_();
    return signal_ != 0;
  }
  int Stopped();
  // Takes the work folder's lock; false when the run is to end at once (kExitNoScan), said
  // on standard error.
  bool Lock();
  // Removes the former database list file, so that no list stands beside a parameter file
  // it does not belong to; false when it cannot be removed.
  bool RemoveFormerList();
  // The new database list file under its temporary name; false when that failed.
  bool WriteList();
  // Puts it in place, whole and on disk; false when that failed.
  bool CommitList();
  // A failure of the new database list file: the run is fatal.
  void ListFailed(int status);
  void FatalHeaderOnly();

  std::FILE* err_;
  std::string listDirectory_;
  StopCheck stop_;
  int signal_ = 0;
  ScanState state_;
  platform::FolderLock lock_;
  std::string selectionPath_, paramPath_, listPath_;
  platform::AtomicTextFile list_;
  bool logOpen_ = false;
};

bool Scan::Lock() {
  const std::string folder = paramPath_.substr(0, paramPath_.find_last_of('/') + 1);
  const int taken = lock_.Take(folder);
  const int why = lock_.SysError();
  const std::string shown = folder.empty() ? "." : folder;
  if (taken == platform::FolderLock::kBusy) {
    Tell(err_, Say("another run is using the folder " + shown +
                   "; wait for it to end, or end it; nothing was done"));
    return false;
  }
  // A work folder that is not there is told by the selection file's read; a file system
  // without locks lets the run go on unlocked, as one without syncs does.
  const bool missing = why == ENOENT || why == ENOTDIR;
  const bool noLocks = why == ENOLCK || why == EOPNOTSUPP || why == ENOSYS || why == EINVAL;
  if ((taken == platform::FolderLock::kNoFolder && !missing) ||
      (taken == platform::FolderLock::kNotLockable && !noLocks)) {
    Tell(err_, Say("cannot lock the work folder " + shown, why));
    return false;
  }
  return true;
}

bool Scan::RemoveFormerList() {
  // Temporary list files of earlier runs are stale once the folder is ours.
  if (lock_.HoldsFolderOf(listPath_)) platform::AtomicTextFile::RemoveStale(listPath_);
  int why = 0;
  const int st = platform::DeleteFileDurably(listPath_, &why);
  if (st == kDosOk) return true;
  Tell(err_, Say("cannot remove the former database list file " + listPath_, why, st));
  WriteFatalLines(state_.Log, "the database list file", kFileErrorText);
  return false;
}

bool Scan::WriteList() {
  const int st = list_.Create(listPath_);
  if (st != kDosOk) {
    ListFailed(st);
    return false;
  }
  WriteListLines(state_, list_.Writer());
  return true;
}

bool Scan::CommitList() {
  const int st = list_.Commit();
  if (st != kDosOk) ListFailed(st);
  return st == kDosOk;
}

void Scan::ListFailed(int status) {
  Tell(err_, Say("cannot write the database list file " + listPath_, list_.SysError(), status));
  // In place but not surely on disk: a fatal run leaves no list behind.
  if (list_.Placed()) platform::DeleteFileDurably(listPath_);
  WriteFatalLines(state_.Log, "the database list file", kFileErrorText);
  MarkFatal(state_, paramPath_);
}

void Scan::FatalHeaderOnly() {
  common::ParamHeader header;
  header.Status = static_cast<std::uint8_t>(ScanStatus::Fatal);
  header.Finished = 1;
  state_.Overall = ScanStatus::Fatal;
  state_.Params.Write(0, header.Encode());
  if (const int st = state_.Params.Flush(); st != kDosOk)
    Tell(err_,
         Say("cannot write the screen parameter file " + paramPath_, state_.Params.SysError(), st));
  state_.Params.Close();
}

int Scan::Stopped() {
  const char* name = StopSignalName(signal_);
  list_.Abandon();
  Tell(err_, Say(std::string("stopped by ") + name + "; the scan was not finished"));
  if (logOpen_) {
    WriteFatalLines(state_.Log, "the scan", std::string("Stopped by ") + name);
    MarkFatal(state_, paramPath_);
    state_.Params.Close();
    CloseLog(state_, selectionPath_, err_);
  }
  return kExitSignalBase + signal_;
}

int Scan::Run(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != kLauncherWord) {
    Tell(err_, Say(CommandLineProblem(args) + "; nothing was done"));
    return kExitDone;
  }
  ScanState& state = state_;
  state.WorkDirectory = WithBackslash(args[1]);
  if (state.WorkDirectory.size() > kMaxDirectory) {
    Tell(err_, Say("the work directory is longer than " + std::to_string(kMaxDirectory) +
                   " characters; nothing was done"));
    return kExitDone;
  }
  selectionPath_ =
      platform::ResolvePath(state.WorkDirectory, common::kSelectionFileName, NameMatch::AnyCase);
  paramPath_ =
      platform::ResolvePath(state.WorkDirectory, common::kScreenParamFileName, NameMatch::AnyCase);
  listPath_ =
      platform::ResolvePath(listDirectory_, common::kDatabaseListFileName, NameMatch::AnyCase);
  // One run per work folder: no work file is read or changed before the folder is ours.
  if (Stopping()) return Stopped();
  if (!Lock()) return kExitNoScan;

  std::string problem;
  int problemErr = 0;
  Selection selection = ReadSelection(state, selectionPath_, problem, problemErr);
  if (selection == Selection::Unreadable) {
    Tell(err_, Say(problem, problemErr));
    return kExitDone;
  }
  if (selection == Selection::DirectoryTooLong) {
    Tell(err_, Say(problem + "; nothing was done"));
    return kExitDone;
  }
  if (Stopping()) return Stopped();

  int st = state.Log.Create(selectionPath_);
  if (st != kDosOk) {
    Tell(err_, Say("cannot create the message log " + selectionPath_, state.Log.SysError(), st));
    return kExitDone;
  }
  logOpen_ = true;
  const bool formerListGone = RemoveFormerList();
  st = state.Params.Create(paramPath_);
  if (st != kDosOk) {
    Tell(err_,
         Say("cannot create the screen parameter file " + paramPath_, state.Params.SysError(), st));
    WriteFatalLines(state.Log, "the screen parameter file", "It cannot be created" + DosError(st));
    CloseLog(state, selectionPath_, err_);
    return kExitDone;
  }

  if (!formerListGone || selection == Selection::Malformed) {
    if (selection == Selection::Malformed) {
      // No screens to scan: the outcome is a fatal one, told in the log and in the header.
      Tell(err_, Say("selection file " + selectionPath_ + ": " + problem));
      WriteFatalLines(state.Log, "the selection file", problem);
    }
    FatalHeaderOnly();
    CloseLog(state, selectionPath_, err_);
    return kExitDone;
  }

  if ((st = StartParams(state)) != kDosOk) {
    Tell(err_,
         Say("cannot write the screen parameter file " + paramPath_, state.Params.SysError(), st));
    WriteFatalLines(state.Log, "the screen parameter file", kParamWriteText);
    MarkFatal(state, paramPath_);
    CloseLog(state, selectionPath_, err_);
    state.Params.Close();
    return kExitDone;
  }
  platform::TextReader atr;  // one reader, and one buffer, for all screens
  // The screen folder is listed once; every screen's file is looked up in that listing. A
  // name it lacks is opened as spelled, so that a missing file is told as before.
  platform::FolderListings listings;
  for (int i = 1; i <= state.ScreenCount && state.Overall != ScanStatus::Fatal; ++i) {
    if (Stopping()) return Stopped();
    ScanScreen(state, i, atr, listings, paramPath_, err_);
  }
  if (Stopping()) return Stopped();

  // The database list file is only written over a whole screen parameter file, on disk.
  const bool paramsWhole = FinishParams(state, paramPath_, err_);
  if (Stopping()) return Stopped();
  const bool listWritten = state.Overall != ScanStatus::Fatal && paramsWhole && WriteList();
  if (listWritten && Stopping()) return Stopped();
  // From here the outcome goes into the files whatever comes: a signal is only noted.
  if (stop_ != nullptr) HoldOffStopSignals();
  if (listWritten) CommitList();
  CloseLog(state, selectionPath_, err_);
  state.Params.Close();
  return kExitDone;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::FILE* err, std::string_view listDirectory,
        StopCheck stop) {
  return Scan(err, listDirectory, stop).Run(args);
}

}  // namespace scrscan
