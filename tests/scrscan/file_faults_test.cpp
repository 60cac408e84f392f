// The bundled example scanned with each file call failing in turn: every run either
// leaves the work files of a clean run, or tells of its failure (in the message log or
// on standard error) without leaving a database list file that the screen parameter
// file does not back, a torn one, or a temporary file behind.
#include "tests/support/file_faults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "tests/scrscan/scan_fixture.h"

namespace scrscan::testing {
namespace {

using test_support::FileCall;
using test_support::FileFault;
using test_support::ScopedFileFaults;

constexpr const char* kOldList = "an older list\r\n";

class FileFaultsTest : public ScanDir {
 protected:
  // The example's screens, its selection file, and the database list file of a former run.
  void Prepare() {
    Empty();
    for (const char* screen : {"CUSTSCR", "ORDSCR", "ORDSRCH"}) {
      Put(std::string(screen) + ".ATR",
          test_support::ReadFile(std::string(EXAMPLES_DIR) + "/orders/" + screen + ".ATR"));
    }
    Select({"CUSTSCR", "ORDSCR", "ORDSRCH"});
    Put(kList, kOldList);
  }
};

TEST_F(FileFaultsTest, EveryFileCallFailedInTurn) {
  Prepare();
  std::array<int, test_support::kFileCallKinds> calls{};
  {
    ScopedFileFaults counting;
    ASSERT_EQ(Scan(), "");
    calls = counting.Counts();
  }
  const std::string log = Get(kLog), params = Get(kParams), list = Get(kList);
  ASSERT_EQ(log, "\x1a");
  ASSERT_NE(list, kOldList);
  const std::set<std::string> entries = Names();

  for (const FileFault& fault : test_support::EveryFault(calls)) {
    SCOPED_TRACE(Describe(fault));
    Prepare();
    std::string told;
    int code = 0;
    {
      ScopedFileFaults failing(fault);
      told = Scan({}, &code);
      ASSERT_TRUE(failing.Fired());
    }
    const std::string logNow = Get(kLog), listNow = Get(kList);
    if (code != 0) {
      // The work folder could not be locked: said so, and nothing was changed.
      EXPECT_EQ(code, kExitNoScan);
      EXPECT_NE(told.find("cannot lock the work folder"), std::string::npos) << told;
      EXPECT_EQ(listNow, kOldList);
      EXPECT_FALSE(Has(kParams));
      continue;
    }
    const bool reported = !told.empty() || logNow.find("< Fatal error >") != std::string::npos;
    if (!reported) {
      // Told nothing: then nothing may be missing.
      EXPECT_EQ(logNow, log);
      EXPECT_EQ(Get(kParams), params);
      EXPECT_EQ(listNow, list);
    }
    // The database list file is the whole new one, over a whole screen parameter
    // file, or none. The former one stays only beside the former parameter file, or when
    // it could not be removed, beside a header that says the run failed.
    if (listNow == list) {
      EXPECT_EQ(Get(kParams), params);
    } else if (listNow == kOldList) {
      if (Has(kParams)) {
        EXPECT_EQ(Header().Status, 2);
        EXPECT_EQ(Records().size(), 1u);
        EXPECT_NE(logNow.find("< Fatal error > in the database list file"), std::string::npos);
      }
    } else {
      EXPECT_FALSE(Has(kList)) << listNow;
    }
    // Only a failed removal may leave the temporary file behind.
    if (fault.Call != FileCall::Unlink) {
      for (const std::string& name : Names()) EXPECT_TRUE(entries.count(name)) << name;
    }
  }
  // The table reaches the lock, the removal of the former list, the folder syncs and
  // listings as well as the plain file calls.
  for (FileCall call : {FileCall::Fsync, FileCall::Rename, FileCall::Flock, FileCall::Unlink,
                        FileCall::Fstat, FileCall::Lstat, FileCall::Opendir, FileCall::Readdir})
    EXPECT_GT(calls[static_cast<std::size_t>(call)], 0) << test_support::Name(call);
  EXPECT_GE(calls[static_cast<std::size_t>(FileCall::Fsync)], 4);  // params, list, 2 folders
}

// A screen attribute file that is there but cannot be read is that screen's file error,
// not a screen without fields.
TEST_F(FileFaultsTest, AScreenFileThatCannotBeOpenedOrReadIsAFileError) {
  struct Case {
    const char* what;
    FileCall call;
  };
  for (const Case& c : {Case{"open", FileCall::Open}, Case{"read", FileCall::Read}}) {
    SCOPED_TRACE(c.what);
    Prepare();
    std::string told;
    {
      ScopedFileFaults failing({c.call, 1, EACCES, "/ORDSCR.ATR"});
      told = Scan();
      EXPECT_TRUE(failing.Fired());
    }
    EXPECT_EQ(Get(kLog),
              "< Fatal error > in screen ORDSCR\r\n  A file error has occured while processing\r\n"
              "\x1a");
    EXPECT_EQ(Header().Status, 2);
    EXPECT_NE(told.find("ORDSCR.ATR: Permission denied"), std::string::npos) << told;
    EXPECT_FALSE(Has(kList));
  }
}

TEST_F(FileFaultsTest, AFolderInPlaceOfAScreenFileIsAFileError) {
  Prepare();
  fs::remove(Path("ORDSRCH.ATR"));
  fs::create_directory(Path("ORDSRCH.ATR"));
  const std::string told = Scan();
  EXPECT_EQ(Get(kLog),
            "< Fatal error > in screen ORDSRCH\r\n  A file error has occured while processing\r\n"
            "\x1a");
  EXPECT_NE(told.find("ORDSRCH.ATR: Is a directory"), std::string::npos) << told;
}

}  // namespace
}  // namespace scrscan::testing
