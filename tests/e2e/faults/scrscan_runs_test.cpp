// The real scrscan beside another run and under signals. Two runs on one work folder: the
// second, started while the first holds the folder, exits 1 at once and changes nothing;
// runs raced many times leave the files of one whole run. A signal at every file call of
// a run (delivered by strace): the run either ends whole, or ends by the signal with no
// database list file, no temporary file, a message log closed by byte 26 and a fatal
// header, or was stopped before it changed anything.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "common/records.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::RunResult;
using test_support::WriteFile;

const std::string kSel = "kte$$$$$.tmp";
const std::string kKtp = "ktp$$$$$.tmp";
const std::string kQwd = "qwd$$$$$.tmp";
const std::string kOldList = "an older list\r\n";

class ScrscanRunsTest : public ::testing::Test {
 protected:
  // The bundled example's screens, its selection file and a former run's list file.
  void Prepare() {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* s : {"CUSTSCR", "ORDSCR", "ORDSRCH"})
      fs::copy_file(fs::path(EXAMPLES_DIR) / "orders" / (std::string(s) + ".ATR"),
                    dir_ / (std::string(s) + ".ATR"));
    selection_ = test_support::CrLf({"3", Dos(), "CUSTSCR", "ORDSCR", "ORDSRCH"});
    WriteFile(dir_ / kSel, selection_);
    WriteFile(dir_ / kQwd, kOldList);
  }
  std::string Dos() const { return dir_.string() + "\\"; }
  std::vector<std::string> Args() const { return {SCRSCAN_WORD, Dos()}; }
  RunResult Scan() const { return RunProgram(SCRSCAN_BINARY, Args(), dir_, {.ErrorOnly = true}); }
  // scrscan under strace with these options; the trace goes to trace_.
  RunResult Traced(const std::vector<std::string>& options) const {
    // The leak checker of a sanitizer build cannot work under a tracer.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> args = {
        "-qq", "-o", trace_.string(), "-E",
        "ASAN_OPTIONS=" + std::string(asan != nullptr ? std::string(asan) + ":" : "") +
            "detect_leaks=0"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(SCRSCAN_BINARY);
    args.insert(args.end(), {SCRSCAN_WORD, Dos()});
    return RunProgram(strace_, args, dir_, {.ErrorOnly = true});
  }
  bool CanTrace() {
    for (const char* p : {"/usr/bin/strace", "/bin/strace", "/usr/local/bin/strace"})
      if (fs::exists(p)) strace_ = p;
    if (strace_.empty()) return false;
    const RunResult r = RunProgram(strace_, {"-qq", "-o", "/dev/null", "/bin/true"}, temp_.Path());
    return r.Exited && r.ExitCode == 0;
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  // The whole result of a run that nothing disturbed.
  void TakeCleanResult() {
    Prepare();
    const RunResult r = Scan();
    ASSERT_TRUE(r.Exited && r.ExitCode == 0) << r.Output;
    clean_ = test_support::FilesIn(dir_);
    ASSERT_EQ(clean_[kSel], "\x1a");
  }
  common::ParamHeader Header() const {
    const std::string ktp = ReadFile(dir_ / kKtp);
    common::RecordBytes b{};
    std::copy_n(ktp.begin(), std::min<std::size_t>(ktp.size(), b.size()), b.begin());
    return common::ParamHeader::Decode(b);
  }

  test_support::TempDir temp_{"scrscan-runs"};
  fs::path dir_ = temp_ / "work";
  fs::path trace_ = temp_ / "trace";
  std::string strace_;
  std::string selection_;
  std::map<std::string, std::string> clean_;
};

TEST_F(ScrscanRunsTest, ASecondRunWhileTheFirstHoldsTheFolderExits1AndChangesNothing) {
  if (!CanTrace()) GTEST_SKIP() << "strace cannot trace here";
  TakeCleanResult();
  Prepare();
  // The first run is held for a while right after it took the folder's lock.
  auto first = std::async(std::launch::async, [&] {
    return Traced({"-e", "trace=flock", "-e", "inject=flock:delay_exit=5000000"});
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ReadFile(trace_).find("(DELAYED)") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(ReadFile(trace_).find("(DELAYED)"), std::string::npos) << "the first run never held";
  const auto before = test_support::FilesIn(dir_);
  const RunResult second = Scan();
  EXPECT_TRUE(second.Exited);
  EXPECT_EQ(second.ExitCode, 1);
  EXPECT_EQ(second.Output, "scrscan: another run is using the folder " + dir_.string() +
                               "/; wait for it to end, or end it; nothing was done\n");
  EXPECT_EQ(test_support::FilesIn(dir_), before);
  const RunResult one = first.get();
  EXPECT_TRUE(one.Exited && one.ExitCode == 0) << one.Output;
  EXPECT_EQ(test_support::FilesIn(dir_), clean_);
}

// Two runs started together, many times: the files are always those of one whole run,
// and a run that found the folder taken said so and exited 1.
TEST_F(ScrscanRunsTest, RunsRacedOnOneFolderLeaveOneWholeResult) {
  TakeCleanResult();
  int refused = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Prepare();
    auto a = std::async(std::launch::async, [&] { return Scan(); });
    auto b = std::async(std::launch::async, [&] { return Scan(); });
    const RunResult ra = a.get(), rb = b.get();
    for (const RunResult* r : {&ra, &rb}) {
      ASSERT_TRUE(r->Exited) << r->Output;
      EXPECT_TRUE(r->ExitCode == 0 || r->ExitCode == 1) << r->Output;
      if (r->ExitCode == 1) {
        ++refused;
        EXPECT_NE(r->Output.find("another run is using the folder"), std::string::npos);
      }
    }
    const auto files = test_support::FilesIn(dir_);
    if (ra.ExitCode == 1 || rb.ExitCode == 1) {
      EXPECT_EQ(files, clean_);
    } else {
      // One after the other: the second read the first's log as its selection file, a
      // fatal outcome told in full, with no list beside it.
      EXPECT_TRUE(files == clean_ || (files.count(kQwd) == 0 && Header().Status == 2))
          << ReadFile(dir_ / kSel);
    }
  }
  RecordProperty("refused", refused);
}

// Files that are no regular files, where the selection file or a screen attribute file is
// looked for: the run ends, says so, and reads no endless device.
TEST_F(ScrscanRunsTest, FifosAndDevicesAreRefusedWithoutWaiting) {
  struct Case {
    const char* what;
    std::string name;  // replaced by the odd file
    bool fifo;
    std::string said;
  };
  const Case cases[] = {
      {"a FIFO as the selection file", kSel, true, "kte$$$$$.tmp: it is not a regular file"},
      {"/dev/zero as the selection file", kSel, false, "kte$$$$$.tmp: it is not a regular file"},
      {"a FIFO as a screen attribute file", "ORDSCR.ATR", true,
       "ORDSCR.ATR: it is not a regular file"},
      {"/dev/zero as a screen attribute file", "ORDSCR.ATR", false,
       "ORDSCR.ATR: it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare();
    fs::remove(dir_ / c.name);
    if (c.fifo) {
      ASSERT_EQ(::mkfifo((dir_ / c.name).c_str(), 0600), 0);
    } else {
      fs::create_symlink("/dev/zero", dir_ / c.name);
    }
    const RunResult r = RunProgram(SCRSCAN_BINARY, Args(), dir_,
                                   {.Limit = std::chrono::seconds(30), .ErrorOnly = true});
    ASSERT_FALSE(r.TimedOut) << "scrscan did not end";
    EXPECT_TRUE(r.Exited && r.ExitCode == 0) << r.Output;
    EXPECT_NE(r.Output.find(c.said), std::string::npos) << r.Output;
    if (c.name == kSel) {
      EXPECT_FALSE(fs::exists(dir_ / kKtp));
      EXPECT_EQ(ReadFile(dir_ / kQwd), kOldList);  // nothing was done
    } else {
      EXPECT_EQ(ReadFile(dir_ / kSel),
                "< Fatal error > in screen ORDSCR\r\n  A file error has occured while "
                "processing\r\n\x1a");
      EXPECT_EQ(Header().Status, 2);
      EXPECT_FALSE(fs::exists(dir_ / kQwd));
    }
  }
}

TEST_F(ScrscanRunsTest, ASignalAtEveryFileCall) {
  if (!CanTrace()) GTEST_SKIP() << "strace cannot trace here";
  TakeCleanResult();
  // The file calls of a whole run, and how often each is made.
  Prepare();
  ASSERT_TRUE(Traced({}).Exited);
  std::map<std::string, int> calls;
  const std::set<std::string> fileCalls = {"openat",     "read",  "pread64",   "write",  "pwrite64",
                                           "close",      "fsync", "rename",    "unlink", "flock",
                                           "newfstatat", "fstat", "getdents64"};
  {
    const std::string trace = ReadFile(trace_);
    const std::regex call(R"((^|\n)([a-z0-9_]+)\()");
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), call);
         it != std::sregex_iterator(); ++it)
      if (fileCalls.count((*it)[2])) ++calls[(*it)[2]];
  }
  ASSERT_GT(calls["fsync"], 2);
  ASSERT_EQ(calls["flock"], 1);
  std::map<std::string, int> outcomes;
  for (const char* sig : {"SIGTERM", "SIGINT", "SIGHUP"}) {
    for (const auto& [name, count] : calls) {
      for (int when = 1; when <= count; ++when) {
        const std::string point = std::string(sig) + " at " + name + " #" + std::to_string(when);
        SCOPED_TRACE(point);
        Prepare();
        const RunResult r =
            Traced({"-e", "inject=" + name + ":signal=" + sig + ":when=" + std::to_string(when)});
        ASSERT_FALSE(r.TimedOut);
        for (const std::string& n : Names()) EXPECT_EQ(n.find(".new"), std::string::npos) << n;
        const auto files = test_support::FilesIn(dir_);
        if (r.Exited) {
          EXPECT_EQ(r.ExitCode, 0) << r.Output;
          EXPECT_EQ(files, clean_);
          ++outcomes["whole"];
          continue;
        }
        const int number = std::string(sig) == "SIGTERM"  ? SIGTERM
                           : std::string(sig) == "SIGINT" ? SIGINT
                                                          : SIGHUP;
        EXPECT_EQ(r.Signal, number) << r.Output;
        const std::string log = ReadFile(dir_ / kSel);
        if (log == selection_) {
          EXPECT_EQ(ReadFile(dir_ / kQwd), kOldList);
          EXPECT_FALSE(fs::exists(dir_ / kKtp));
          ++outcomes["untouched"];
          continue;
        }
        EXPECT_EQ(log,
                  "< Fatal error > in the scan\r\n  Stopped by " + std::string(sig) + "\r\n\x1a");
        EXPECT_FALSE(fs::exists(dir_ / kQwd));
        EXPECT_EQ(Header().Status, 2);
        EXPECT_EQ(Header().Finished, 1);
        EXPECT_NE(r.Output.find("scrscan: stopped by " + std::string(sig)), std::string::npos)
            << r.Output;
        ++outcomes["stopped"];
      }
    }
  }
  EXPECT_EQ(outcomes.size(), 3u) << ::testing::PrintToString(outcomes);
}

}  // namespace
