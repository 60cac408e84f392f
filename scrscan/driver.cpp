#include "scrscan/driver.h"

#include <algorithm>
#include <cerrno>

#include "common/work_files.h"
#include "platform/diagnostic.h"
#include "platform/dos_file.h"
#include "scrscan/field_chain.h"
#include "scrscan/screen_reader.h"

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

// One line for standard error: "scrscan: message: " and the system's words for sysError
// (the DOS error number when there is no system error behind the status).
std::string Say(std::string_view message, int sysError = 0, int dosStatus = 0) {
  if (sysError == 0 && dosStatus != 0)
    return platform::DiagnosticLine("scrscan", std::string(message) + DosError(dosStatus)) + '\n';
  return platform::DiagnosticLine("scrscan", message, sysError) + '\n';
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
    if (problemErr == 0) problem += DosError(status);
    return Selection::Unreadable;
  };
  int st = in.Open(path, true);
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

// Ends the message log with its Ctrl-Z byte.
void CloseLog(ScanState& state, const std::string& path, std::ostream& err) {
  state.Log.Write("\x1a");
  int st = state.Log.Close();
  if (st != kDosOk) err << Say("cannot write the message log " + path, state.Log.SysError(), st);
}

// The screen parameter file's record 0 and the screens' placeholders, before the screens.
void StartParams(ScanState& state) {
  const int n = state.ScreenCount;
  state.Params.Reserve(static_cast<std::size_t>(1 + n + n * 255));
  state.Params.Write(0, common::RecordBytes{});
  for (int i = 1; i <= n; ++i)
    state.Params.Write(static_cast<std::uint32_t>(i), common::RecordBytes{});
  state.Params.Flush();  // a failure stays pending and is reported with the last writes
  state.Overall = ScanStatus::Clean;
  state.Chain.Start(&state.Params, n);
}

// Reads screen i's attribute file, if it has one, into its record and the field chain.
void ScanScreen(ScanState& state, int i, platform::TextReader& atr,
                platform::FolderListings& listings, std::ostream& err) {
  state.CurrentScreen = i;
  state.Screen = common::ScreenRecord{};
  state.Screen.Flags[18] = 1;
  const std::string atrPath = platform::ResolvePath(
      state.ScreenDirectory, state.Screens[i].Str() + ".ATR", NameMatch::AnyCase, listings);
  if (atr.Open(atrPath, true) == kDosOk) {
    ScanStatus result = ParseScreen(state, atr);
    if (atr.Status() != kDosOk)
      err << Say("cannot read the screen attribute file " + atrPath, atr.SysError());
    state.Overall =
        result == ScanStatus::Fatal ? ScanStatus::Fatal : std::max(state.Overall, result);
  } else if (const int why = atr.SysError(); why == ENOENT || why == ENOTDIR) {
    // A screen without a file counts as a screen without fields; a person is told, since
    // a misspelt name in the list is otherwise invisible.
    err << Say("screen " + state.Screens[i].Str() + ": no screen attribute file " + atrPath);
  } else {
    // There is a file, but it cannot be read: its databases would be lost without a word.
    err << Say("cannot open the screen attribute file " + atrPath, why);
    ReportFileError(state);
    state.Overall = ScanStatus::Fatal;
  }
  if (state.Overall != ScanStatus::Fatal)
    state.Params.Write(static_cast<std::uint32_t>(i), state.Screen.Encode());
  atr.Close();
}

// The final header and the second pass. Returns whether the whole file reached the disk.
bool FinishParams(ScanState& state, const std::string& paramPath, std::ostream& err) {
  common::ParamHeader header;
  header.Status = static_cast<std::uint8_t>(state.Overall);
  header.FirstField = state.Chain.Head();
  header.DatabaseCount = static_cast<std::uint16_t>(state.Chain.Databases().Count);
  header.Finished = 1;
  state.Params.Write(0, header.Encode());
  if (state.Overall != ScanStatus::Fatal) state.Chain.MarkGroups();

  if (const int st = state.Params.Flush(); st != kDosOk) {
    err << Say("cannot write the screen parameter file " + paramPath, state.Params.SysError(), st);
    WriteFatalLines(state.Log, "the screen parameter file",
                    "A file error has occured while writing it");
    return false;
  }
  return true;
}

// The database list file, written whole under a temporary name and renamed into place.
void WriteDatabaseList(const ScanState& state, std::string_view listDirectory, std::ostream& err) {
  const std::string listPath =
      platform::ResolvePath(listDirectory, common::kDatabaseListFileName, NameMatch::AnyCase);
  platform::AtomicTextFile list;
  int st = list.Create(listPath);
  if (st == kDosOk) {
    platform::TextWriter& w = list.Writer();
    const DatabaseTable& databases = state.Chain.Databases();
    w.WriteLine(std::to_string(databases.Count));
    for (int d = 1; d <= databases.Count; ++d) w.WriteLine(databases.Names[d].View());
    w.WriteLine(std::to_string(state.ScreenCount));
    for (int i = 1; i <= state.ScreenCount; ++i) w.WriteLine(state.Screens[i].View());
    w.WriteLine(state.WorkDirectory);
    st = list.Commit();
  }
  if (st != kDosOk)
    err << Say("cannot write the database list file " + listPath, list.SysError(), st);
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& err, std::string_view listDirectory) {
  if (args.size() != 2 || args[0] != kLauncherWord) {
    err << Say(CommandLineProblem(args) + "; nothing was done");
    return 0;
  }

  ScanState state;
  state.WorkDirectory = WithBackslash(args[1]);
  if (state.WorkDirectory.size() > kMaxDirectory) {
    err << Say("the work directory is longer than " + std::to_string(kMaxDirectory) +
               " characters; nothing was done");
    return 0;
  }

  const std::string selectionPath =
      platform::ResolvePath(state.WorkDirectory, common::kSelectionFileName, NameMatch::AnyCase);
  std::string problem;
  int problemErr = 0;
  Selection selection = ReadSelection(state, selectionPath, problem, problemErr);
  if (selection == Selection::Unreadable) {
    err << Say(problem, problemErr);
    return 0;
  }
  if (selection == Selection::DirectoryTooLong) {
    err << Say(problem + "; nothing was done");
    return 0;
  }

  int st = state.Log.Create(selectionPath);
  if (st != kDosOk) {
    err << Say("cannot create the message log " + selectionPath, state.Log.SysError(), st);
    return 0;
  }
  const std::string paramPath =
      platform::ResolvePath(state.WorkDirectory, common::kScreenParamFileName, NameMatch::AnyCase);
  st = state.Params.Create(paramPath);
  if (st != kDosOk) {
    err << Say("cannot create the screen parameter file " + paramPath, state.Params.SysError(), st);
    WriteFatalLines(state.Log, "the screen parameter file", "It cannot be created" + DosError(st));
    CloseLog(state, selectionPath, err);
    return 0;
  }

  if (selection == Selection::Malformed) {
    // No screens to scan: the outcome is a fatal one, told in the log and in the header.
    err << Say("selection file " + selectionPath + ": " + problem);
    WriteFatalLines(state.Log, "the selection file", problem);
    common::ParamHeader header;
    header.Status = static_cast<std::uint8_t>(ScanStatus::Fatal);
    header.Finished = 1;
    state.Params.Write(0, header.Encode());
    if ((st = state.Params.Flush()) != kDosOk)
      err << Say("cannot write the screen parameter file " + paramPath, state.Params.SysError(),
                 st);
    state.Params.Close();
    CloseLog(state, selectionPath, err);
    return 0;
  }

  StartParams(state);
  platform::TextReader atr;  // one reader, and one buffer, for all screens
  // The screen folder is listed once; every screen's file is looked up in that listing. A
  // name it lacks is opened as spelled, so that a missing file is told as before.
  platform::FolderListings listings;
  for (int i = 1; i <= state.ScreenCount && state.Overall != ScanStatus::Fatal; ++i)
    ScanScreen(state, i, atr, listings, err);

  // The database list file is only written over a whole screen parameter file.
  const bool paramsWhole = FinishParams(state, paramPath, err);
  CloseLog(state, selectionPath, err);
  state.Params.Close();
  if (state.Overall != ScanStatus::Fatal && paramsWhole)
    WriteDatabaseList(state, listDirectory, err);
  return 0;
}

}  // namespace scrscan
