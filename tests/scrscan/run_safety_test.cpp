// A scan that other runs, failing calls and signals cannot make lie: the work folder's
// lock, the former list removed before the new parameter file, the order in which the
// files reach the disk, failures of the list file, names safe for a terminal, and a
// signal at every call of a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>

#include "platform/folder_lock.h"
#include "platform/system_calls.h"
#include "scrscan/driver.h"
#include "scrscan/stop_signals.h"
#include "tests/scrscan/scan_fixture.h"
#include "tests/support/file_faults.h"

namespace scrscan::testing {
namespace {

using test_support::FileCall;
using test_support::FileFault;
using test_support::ScopedFileFaults;

constexpr const char* kOldList = "an older list\r\n";

class RunSafetyTest : public ScanDir {
 protected:
  // Two screens with fields, their selection file, and the list file of a former run.
  void Prepare() {
    Empty();
    Select({"S1", "S2"});
    Put("S1.ATR", Atr(2, {Field("A"), Field("B", "ORDERS")}));
    Put("S2.ATR", Atr(1, {Field("C")}));
    Put(kList, kOldList);
  }
  std::map<std::string, std::string> Files() const { return test_support::FilesIn(dir_); }
  int Run(std::string& told, StopCheck stop = nullptr) {
    test_support::MemoryFile err;
    const int code = scrscan::Run({kLauncherWord, Dos()}, err.File(), Dos(), stop);
    told = err.Text();
    return code;
  }
};

TEST_F(RunSafetyTest, ASecondRunOnAFolderInUseChangesNothingAndExits1) {
  Prepare();
  const auto before = Files();
  // Held by another process, and by another open of the folder in this one.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    platform::FolderLock lock;
    const char held = lock.Take(dir_) == platform::FolderLock::kHeld ? 'y' : 'n';
    (void)!::write(ready[1], &held, 1);
    for (;;) ::pause();
  }
  char held = 'n';
  (void)!::read(ready[0], &held, 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(held, 'y');
  std::string told;
  EXPECT_EQ(Run(told), kExitNoScan);
  EXPECT_EQ(told, "scrscan: another run is using the folder " + dir_ +
                      "/; wait for it to end, or end it; nothing was done\n");
  EXPECT_EQ(Files(), before);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  {
    platform::FolderLock lock;
    ASSERT_EQ(lock.Take(dir_), platform::FolderLock::kHeld);
    EXPECT_EQ(Run(told), kExitNoScan);
    EXPECT_EQ(Files(), before);
  }
  // Free again: the run is done, and leaves nothing of its lock behind.
  EXPECT_EQ(Run(told), kExitDone);
  EXPECT_EQ(told, "");
  EXPECT_EQ(Names(), (std::set<std::string>{"S1.ATR", "S2.ATR", kLog, kParams, kList}));
}

// The order in which the files change and reach the disk.
TEST_F(RunSafetyTest, TheFormerListGoesFirstAndTheParametersAreOnDiskBeforeTheNewList) {
  Prepare();
  struct Step {
    std::string call, path;
  };
  static std::vector<Step> steps;
  static std::map<int, std::string> open;
  steps.clear();
  open.clear();
  const platform::SystemCalls saved = platform::Sys();
  platform::SystemCalls& sys = platform::Sys();
  sys.Open = [](const char* path, int flags, mode_t mode) {
    const int fd = platform::HostSystemCalls().Open(path, flags, mode);
    if (fd >= 0) open[fd] = fs::path(path).filename().string();
    if (fd >= 0 && (flags & O_TRUNC) != 0) steps.push_back({"create", open[fd]});
    return fd;
  };
  sys.Fsync = [](int fd) {
    steps.push_back({"fsync", open[fd]});
    return platform::HostSystemCalls().Fsync(fd);
  };
  sys.Unlink = [](const char* path) {
    steps.push_back({"unlink", fs::path(path).filename().string()});
    return platform::HostSystemCalls().Unlink(path);
  };
  sys.Rename = [](const char* from, const char* to) {
    steps.push_back({"rename", fs::path(to).filename().string()});
    return platform::HostSystemCalls().Rename(from, to);
  };
  std::string told;
  const int code = Run(told);
  platform::Sys() = saved;
  ASSERT_EQ(code, kExitDone) << told;
  const std::string folder = fs::path(dir_).filename().string();
  const std::string temp = std::string(".") + kList + "." + std::to_string(::getpid()) + ".new";
  std::vector<std::string> got;
  for (const Step& s : steps) got.push_back(s.call + " " + (s.path == folder ? "folder" : s.path));
  const std::vector<std::string> want = {
      "create " + std::string(kLog),
      "unlink " + std::string(kList),
      "fsync folder",
      "create " + std::string(kParams),
      "fsync " + std::string(kParams),
      "create " + temp,
      "fsync " + temp,
      "rename " + std::string(kList),
      "fsync folder",
  };
  EXPECT_EQ(got, want);
}

TEST_F(RunSafetyTest, StaleTemporaryListFilesOfEarlierRunsGo) {
  Prepare();
  Put(std::string(".") + kList + ".4242.new", "half a list");
  Put(std::string(".") + kList + ".x.new", "not ours");
  std::string told;
  ASSERT_EQ(Run(told), kExitDone);
  EXPECT_EQ(Names(), (std::set<std::string>{"S1.ATR", "S2.ATR", kLog, kParams, kList,
                                            std::string(".") + kList + ".x.new"}));
}

// A list file that cannot be put in place makes the run fatal: log, header, standard
// error, and neither the former list nor a temporary file is left.
TEST_F(RunSafetyTest, AListFileThatCannotBePutInPlaceIsFatal) {
  const std::string tempEnd = ".new";
  struct Case {
    const char* what;
    FileFault fault;
  };
  const Case cases[] = {
      {"created", {FileCall::Open, 1, EACCES, tempEnd}},
      {"written", {FileCall::Write, 1, ENOSPC, tempEnd}},
      {"synced", {FileCall::Fsync, 1, EIO, tempEnd}},
      {"closed", {FileCall::Close, 1, EIO, tempEnd}},
      {"renamed", {FileCall::Rename, 1, EACCES, kList}},
      {"its folder synced", {FileCall::Fsync, 2, EIO, dir_}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare();
    std::string told;
    int code = 0;
    {
      ScopedFileFaults failing(c.fault);
      code = Run(told);
      EXPECT_TRUE(failing.Fired());
    }
    EXPECT_EQ(code, kExitDone);
    EXPECT_EQ(Get(kLog),
              "< Fatal error > in the database list file\r\n"
              "  A file error has occured while processing\r\n\x1a");
    EXPECT_EQ(Header().Status, 2);
    EXPECT_EQ(Header().Finished, 1);
    EXPECT_NE(told.find("scrscan: cannot write the database list file " + Path(kList) + ": " +
                        std::strerror(c.fault.Errno)),
              std::string::npos)
        << told;
    EXPECT_EQ(Names(), (std::set<std::string>{"S1.ATR", "S2.ATR", kLog, kParams}));
  }
}

TEST_F(RunSafetyTest, AFormerListThatCannotBeRemovedIsFatalBeforeAnyScreen) {
  Prepare();
  std::string told;
  {
    ScopedFileFaults failing({FileCall::Unlink, 1, EACCES, kList});
    EXPECT_EQ(Run(told), kExitDone);
  }
  EXPECT_EQ(told, "scrscan: cannot remove the former database list file " + Path(kList) +
                      ": Permission denied\n");
  EXPECT_EQ(Get(kLog),
            "< Fatal error > in the database list file\r\n"
            "  A file error has occured while processing\r\n\x1a");
  EXPECT_EQ(Records().size(), 1u);
  EXPECT_EQ(Header(), (common::ParamHeader{2, 0, 0, 1}));
}

TEST_F(RunSafetyTest, AFailedWriteOfAScreensRecordsNamesTheParameterFile) {
  Prepare();
  std::string told;
  {
    // The first write puts the header and placeholders, the second screen 1's fields.
    ScopedFileFaults failing({FileCall::Write, 2, ENOSPC, kParams});
    EXPECT_EQ(Run(told), kExitDone);
    EXPECT_TRUE(failing.Fired());
  }
  EXPECT_EQ(told, "scrscan: cannot write the screen parameter file " + Path(kParams) +
                      " (screen S1): No space left on device\n");
  EXPECT_EQ(Get(kLog),
            "< Fatal error > in screen S1\r\n  A file error has occured while "
            "processing\r\n\x1a");
  EXPECT_EQ(Header().Status, 2);
  EXPECT_FALSE(Has(kList));
}

TEST_F(RunSafetyTest, NamesFromTheSelectionFileReachStandardErrorWithoutControlBytes) {
  Prepare();
  Select({"S1", "\x1b[2J\x9b", "S2"});
  std::string told;
  ASSERT_EQ(Run(told), kExitDone);
  EXPECT_EQ(told, "scrscan: screen \\x1b[2J\\x9b: no screen attribute file " + Dir() +
                      "/\\x1b[2J\\x9b.ATR\n");
  EXPECT_NE(Get(kList).find("\x1b[2J\x9b\r\n"), std::string::npos);  // the name as read
}

// A signal at each call a run makes. Afterwards the list file is absent or the whole
// new one, no temporary file is left, and a message log that was begun ends in byte 26.
class SignalAtEveryCall : public RunSafetyTest {
 protected:
  static int& Countdown() {
    static int n = 0;
    return n;
  }
  static int& Signal() {
    static int s = 0;
    return s;
  }
  // Before the call that brings the countdown to 0, the signal is raised.
  static void Tick() {
    if (--Countdown() == 0) ::raise(Signal());
  }
  // Every call of the table ticks first.
  static void Hook(platform::SystemCalls& sys) {
    static platform::SystemCalls next;
    next = sys;
    sys.Open = [](const char* p, int f, mode_t m) { return Tick(), next.Open(p, f, m); };
    sys.Read = [](int fd, void* b, std::size_t n) { return Tick(), next.Read(fd, b, n); };
    sys.PRead = [](int fd, void* b, std::size_t n, off_t o) {
      return Tick(), next.PRead(fd, b, n, o);
    };
    sys.Write = [](int fd, const void* b, std::size_t n) { return Tick(), next.Write(fd, b, n); };
    sys.PWrite = [](int fd, const void* b, std::size_t n, off_t o) {
      return Tick(), next.PWrite(fd, b, n, o);
    };
    sys.Close = [](int fd) { return Tick(), next.Close(fd); };
    sys.Rename = [](const char* a, const char* b) { return Tick(), next.Rename(a, b); };
    sys.Fsync = [](int fd) { return Tick(), next.Fsync(fd); };
    sys.Unlink = [](const char* p) { return Tick(), next.Unlink(p); };
    sys.Fstat = [](int fd, struct stat* st) { return Tick(), next.Fstat(fd, st); };
    sys.Stat = [](const char* p, struct stat* st) { return Tick(), next.Stat(p, st); };
    sys.Lstat = [](const char* p, struct stat* st) { return Tick(), next.Lstat(p, st); };
    sys.Opendir = [](const char* p) { return Tick(), next.Opendir(p); };
    sys.Readdir = [](DIR* d) { return Tick(), next.Readdir(d); };
    sys.Flock = [](int fd, int op) { return Tick(), next.Flock(fd, op); };
  }
};

TEST_F(SignalAtEveryCall, TheFilesAreWholeOrToldAndTheRunEndsByTheSignal) {
  Prepare();
  const std::string selection = Get(kLog);
  std::string told;
  int calls = 0;
  std::string params, list;
  {
    const platform::SystemCalls saved = platform::Sys();
    Countdown() = 1 << 30;
    Hook(platform::Sys());
    ASSERT_EQ(Run(told), kExitDone);
    calls = (1 << 30) - Countdown();
    platform::Sys() = saved;
    params = Get(kParams);
    list = Get(kList);
  }
  ASSERT_GT(calls, 20);
  std::map<std::string, int> outcomes;  // how many runs ended each way
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    for (int at = 1; at <= calls; ++at) {
      SCOPED_TRACE(std::string(StopSignalName(sig)) + " before call " + std::to_string(at));
      Prepare();
      const platform::SystemCalls saved = platform::Sys();
      InstallStopHandlers();
      Signal() = sig;
      Countdown() = at;
      Hook(platform::Sys());
      const int code = Run(told, StopSignal);
      platform::Sys() = saved;
      RemoveStopHandlers();

      const std::string log = Get(kLog);
      for (const std::string& name : Names()) EXPECT_EQ(name.find(".new"), std::string::npos);
      if (code == kExitDone) {
        // Too late to stop: the run was whole.
        EXPECT_EQ(Get(kList), list);
        EXPECT_EQ(Get(kParams), params);
        EXPECT_EQ(log, "\x1a");
        ++outcomes["whole"];
        continue;
      }
      EXPECT_EQ(code, kExitSignalBase + sig);
      EXPECT_NE(told.find(std::string("scrscan: stopped by ") + StopSignalName(sig)),
                std::string::npos)
          << told;
      if (log == selection) {
        // Stopped before anything was changed.
        EXPECT_EQ(Get(kList), kOldList);
        EXPECT_FALSE(Has(kParams));
        ++outcomes["untouched"];
        continue;
      }
      EXPECT_FALSE(Has(kList));
      EXPECT_EQ(log, std::string("< Fatal error > in the scan\r\n  Stopped by ") +
                         StopSignalName(sig) + "\r\n\x1a");
      EXPECT_EQ(Header().Status, 2);
      EXPECT_EQ(Header().Finished, 1);
      ++outcomes["stopped"];
    }
  }
  // Every phase was met: before the first change, during the scan, after the list.
  EXPECT_EQ(outcomes.size(), 3u) << ::testing::PrintToString(outcomes);
}

}  // namespace
}  // namespace scrscan::testing
