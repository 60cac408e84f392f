// The scrscan program itself: the bundled example, the command line, and every write
// failing in turn (a file size limit), with nothing torn and every failure told.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scrscan/scan_fixture.h"
#include "tests/support/run_program.h"

namespace scrscan::testing {
namespace {

struct Outcome {
  int exitCode = -1;
  std::string err;
};

// Runs the program in dir with these arguments; a positive sizeLimit caps every file
// the program writes at that many bytes.
Outcome RunProgram(const std::string& dir, const std::vector<std::string>& args,
                   long sizeLimit = -1) {
  const test_support::RunResult run = test_support::RunProgram(
      SCRSCAN_BINARY, args, dir, {.FileSizeLimit = sizeLimit, .ErrorOnly = true});
  EXPECT_FALSE(run.TimedOut) << "scrscan did not end";
  return {run.ShellStatus(), run.Output};
}

using ProgramTest = ScanDir;

TEST_F(ProgramTest, BundledExample) {
  const std::string examples = EXAMPLES_DIR "/orders";
  Put(kLog, Lines({"3", examples, "CUSTSCR", "ORDSCR", "ORDSRCH"}));
  // Started the way the program generator starts it: in the work directory.
  Outcome o = RunProgram(Dir(), {kLauncherWord, Dir()});
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(Get(kLog), "\x1a");
  EXPECT_EQ(Header().Status, 0);
  EXPECT_EQ(Header().Finished, 1);
  std::string list = Get(kList);
  EXPECT_EQ(list.substr(list.find("\r\n3\r\n")),
            "\r\n3\r\nCUSTSCR\r\nORDSCR\r\nORDSRCH\r\n" + Dos() + "\r\n");
  EXPECT_EQ(Records().size(), 1u + 3u + Chain().size());
}

TEST_F(ProgramTest, WrongLauncherWordExitsAtOnce) {
  Select({"S1"});
  const std::string selection = Get(kLog);
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, {"gen", Dir()}, {"GENX", Dir()}}) {
    Outcome o = RunProgram(Dir(), args);
    EXPECT_EQ(o.exitCode, 0);
    // one line, and only that, on standard error
    EXPECT_TRUE(o.err.starts_with("scrscan: ")) << o.err;
    EXPECT_TRUE(o.err.ends_with("; nothing was done\n")) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(Get(kLog), selection);
    EXPECT_FALSE(Has(kParams));
  }
}

TEST_F(ProgramTest, RefusalsExitWithZeroAndSayWhy) {
  Outcome missing = RunProgram(Dir(), {kLauncherWord, Dir()});
  EXPECT_EQ(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("cannot read the selection file"), std::string::npos);
  Outcome tooLong = RunProgram(Dir(), {kLauncherWord, std::string(300, 'w')});
  EXPECT_EQ(tooLong.exitCode, 0);
  EXPECT_NE(tooLong.err.find("longer than 255"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(Dir()));
}

TEST_F(ProgramTest, EveryWriteFailingInTurn) {
  // A run with warnings and a few screens, first without a limit for the whole result.
  std::vector<Block> blocks;
  for (int f = 0; f < 12; ++f)
    blocks.push_back(
        Field(f % 5 == 0 ? "1BAD" : "F" + std::to_string(f % 7), f % 2 ? "CUST" : "orders"));
  for (const char* s : {"S1", "S2", "S3"}) Put(std::string(s) + ".ATR", Atr(12, blocks));
  Select({"S1", "S2", "S3"});
  const std::string selection = Get(kLog);
  ASSERT_EQ(RunProgram(Dir(), {kLauncherWord, Dir()}).exitCode, 0);
  const std::string fullLog = Get(kLog), fullParams = Get(kParams), fullList = Get(kList);
  ASSERT_GT(fullParams.size(), 3000u);

  for (long limit = 0; limit <= static_cast<long>(fullParams.size()) + 122; limit += 61) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    Put(kLog, selection);
    Put(kList, "old list\r\n");
    fs::remove(Path(kParams));
    Outcome o = RunProgram(Dir(), {kLauncherWord, Dir()}, limit);
    EXPECT_EQ(o.exitCode, 0);
    const std::string log = Get(kLog), params = Get(kParams), list = Get(kList);
    bool told = !o.err.empty() || log.find("< Fatal error >") != std::string::npos;
    // Whatever is not whole was reported, and the database list file is never torn.
    if (log != fullLog || params != fullParams) {
      EXPECT_TRUE(told) << o.err << log;
    }
    if (log != fullLog && log.find("< Fatal error >") == std::string::npos) {
      EXPECT_NE(o.err, "");
    }
    // The former list goes before the new parameter file is written.
    EXPECT_TRUE(!Has(kList) || list == fullList) << list;
    if (list == fullList) {
      EXPECT_EQ(params, fullParams);
    }
    // A screen's records that could not be stored end that screen with the file error.
    if (params.size() < fullParams.size() && limit >= static_cast<long>(fullLog.size()) + 200) {
      EXPECT_NE(log.find("A file error has occured while processing"), std::string::npos);
    }
    for (const auto& entry : fs::directory_iterator(Dir()))
      EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos);
  }
}

}  // namespace
}  // namespace scrscan::testing
