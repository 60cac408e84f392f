// The worked example keyed in over the bundled example's work files, with each file call
// failing in turn: the include file holds either every directive (exit 0) or what the
// error protocol gives for the exit code, and no temporary file is left behind.
#include "tests/support/file_faults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/diagnostic.h"
#include "scrscan/driver.h"
#include "tests/dbdef/driver/driver_fixture.h"
#include "tests/dbdef/worked_example.h"
#include "tests/support/memory_file.h"

namespace dbdef::test {
namespace {

using test_support::FileCall;
using test_support::FileFault;
using test_support::ScopedFileFaults;

class DbdefFileFaultsTest : public DriverFixture {
 protected:
  // A new folder with the work files that scrscan makes of the bundled example.
  void ScanExample() {
    Fresh();
    std::vector<std::string> selection = {"3", DosDir()};
    for (const char* screen : {"CUSTSCR", "ORDSCR", "ORDSRCH"}) {
      WriteFile(dir_ / (std::string(screen) + ".ATR"),
                ReadFile(fs::path(EXAMPLES_DIR) / "orders" / (std::string(screen) + ".ATR")));
      selection.push_back(screen);
    }
    WriteFile(dir_ / "kte$$$$$.tmp", CrLf(selection));
    test_support::MemoryFile err;
    scrscan::Run({scrscan::kLauncherWord, DosDir()}, err.File(), DosDir());
    ASSERT_EQ(err.Text(), "");
    WriteFile(dir_ / "dbdef.par", DosDir() + "\r\n");
    before_ = Entries();
  }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  // Runs the worked example's keys; returns the exit code and what went to standard error.
  int Run(std::string& told) {
    KeyWorkedExample();
    keys_.Push({keys::F10});
    testing::internal::CaptureStderr();
    const int code = RunProgram();
    told = testing::internal::GetCapturedStderr();
    for (const std::string& line : platform::DeferredDiagnostics()) told += line + "\n";
    platform::ClearDeferredDiagnostics();
    Former() = {};
    return code;
  }

  void EveryFault(const std::string& former);

  std::set<std::string> before_;  // the folder's files before dbdef runs
};

// What the error protocol leaves in the include file for an exit code.
::testing::AssertionResult HoldsTheErrorOf(int code, const std::string& include) {
  const auto lines = [](const std::vector<std::string>& l) { return CrLf(l); };
  bool ok = false;
  switch (code) {
    case 1: {
      const std::string first = " could  not read the temporary file\r\n";
      ok = include.rfind(first, 0) == 0 && include.size() >= first.size() + 10 &&
           include.substr(include.size() - 10) == "<<STOP>>\r\n";
      break;
    }
    case 2:
      ok = include ==
           lines({"  ERROR: # of dbfs in TMP is not the same as in the KTP file", "<<STOP>>"});
      break;
    case 3:
    case 6:
      ok = include.empty();  // the message went to the screen
      break;
    case 5:
      ok = include ==
           lines({" Databases containing all MEMO type fields are not allowed", "<<STOP>>"});
      break;
    default:
      break;
  }
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "exit code " << code << " with the include file\n"
                                       << include;
}

// Runs the worked example with every file call failed in turn. With a former definition in
// the include file, that definition is kept as out.inc~ before the include file is emptied,
// or, when the copy cannot be made (exit 10), the include file is left as it was.
void DbdefFileFaultsTest::EveryFault(const std::string& former) {
  const auto prepare = [&] {
    ScanExample();
    if (!former.empty()) WriteFile(dir_ / "out.inc", former);
  };
  prepare();
  std::array<int, test_support::kFileCallKinds> calls{};
  std::string told;
  {
    ScopedFileFaults counting;
    ASSERT_EQ(Run(told), 0);
    calls = counting.Counts();
  }
  ASSERT_EQ(Include(), CrLf(kWorkedExample));
  std::set<std::string> after = Entries();
  if (!former.empty()) {
    ASSERT_EQ(ReadFile(dir_ / "out.inc~"), former);
    EXPECT_EQ(told.find("former definition"), std::string::npos) << told;
  }

  for (const FileFault& fault : test_support::EveryFault(calls)) {
    SCOPED_TRACE(Describe(fault));
    prepare();
    int code = 0;
    {
      ScopedFileFaults failing(fault);
      code = Run(told);
      ASSERT_TRUE(failing.Fired());
    }
    const std::string include = fs::exists(dir_ / "out.inc") ? Include() : "";
    if (code == 0) {
      EXPECT_EQ(include, CrLf(kWorkedExample));
    } else if (code == 10) {
      EXPECT_EQ(fs::exists(dir_ / "out.inc"), !former.empty()) << "no include file is made";
      EXPECT_EQ(include, former) << "the include file is not touched";
      EXPECT_NE(told.find("cannot keep the former definition"), std::string::npos) << told;
    } else if (code == 3 && !former.empty()) {
      EXPECT_EQ(include, former) << "the include file could not be created: it is untouched";
    } else if (told.find("could not be written") == std::string::npos) {
      EXPECT_TRUE(HoldsTheErrorOf(code, include)) << told;
    } else {
      EXPECT_EQ(include, "");  // the message itself could not be stored: said on stderr
    }
    if (!former.empty() && code != 10) {
      EXPECT_EQ(ReadFile(dir_ / "out.inc~"), former) << "exit code " << code << "\n" << told;
      if (code != 0) {
        EXPECT_NE(told.find("the former definition is kept in " + (dir_ / "out.inc~").string()),
                  std::string::npos)
            << told;
      }
    }
    if (fs::exists(dir_ / "out.inc~")) {
      EXPECT_EQ(ReadFile(dir_ / "out.inc~"), former);
    }
    // Nothing but the files of a clean run (and those an error keeps) is left.
    std::set<std::string> allowed = after;
    allowed.insert(before_.begin(), before_.end());
    if (fault.Call != FileCall::Unlink) {
      for (const std::string& name : Entries()) EXPECT_TRUE(allowed.count(name)) << name;
    }
  }
  EXPECT_GT(calls[static_cast<int>(FileCall::Fsync)], 0);
  EXPECT_GT(calls[static_cast<int>(FileCall::Rename)], 0);
}

// The earlier include file of a --batch run with each call on it failed in turn: the
// definition written whole, or error 9 naming the file and why; never a part.
TEST_F(DbdefFileFaultsTest, EveryCallOnTheEarlierFileFailedInTurn) {
  auto run = [&](std::string& told) {
    WriteFile(dir_ / "prev.inc", CrLf(kWorkedExample));
    const int code = RunProgram({"--batch", "--from", (dir_ / "prev.inc").string()});
    told.clear();
    for (const std::string& line : platform::DeferredDiagnostics()) told += line + "\n";
    platform::ClearDeferredDiagnostics();
    return code;
  };
  ScanExample();
  std::array<int, test_support::kFileCallKinds> calls{};
  std::string told;
  {
    ScopedFileFaults counting({FileCall::Open, 0, EIO, "/prev.inc"});
    ASSERT_EQ(run(told), 0) << told;
    calls = counting.Counts();
  }
  ASSERT_GE(calls[static_cast<int>(FileCall::Open)], 1);
  ASSERT_GE(calls[static_cast<int>(FileCall::Read)], 1);
  int refused = 0;
  for (FileFault fault : test_support::EveryFault(calls)) {
    fault.PathEnd = "/prev.inc";
    SCOPED_TRACE(Describe(fault));
    ScanExample();
    int code = 0;
    {
      ScopedFileFaults failing(fault);
      code = run(told);
    }
    if (code == 0) {
      EXPECT_EQ(Include(), CrLf(kWorkedExample));
      continue;
    }
    ++refused;
    EXPECT_EQ(code, 9);
    EXPECT_EQ(Include(), CrLf({" Could not take every answer from previous include file " +
                                   (dir_ / "prev.inc").string(),
                               "<<STOP>>"}));
    EXPECT_NE(told.find("prev.inc: cannot be read ("), std::string::npos) << told;
  }
  EXPECT_GE(refused, 6) << "a failed open and a failed read of the file refuse it";
}

TEST_F(DbdefFileFaultsTest, EveryFileCallFailedInTurn) {
  EveryFault("");
}

TEST_F(DbdefFileFaultsTest, EveryFileCallFailedInTurnOverAFormerDefinition) {
  EveryFault(CrLf({"<<**>>", "<<SET dbf1scr1=OLDSCR>>", "<<SET dbfname1=OLD>>"}));
}

// A screen parameter file that cannot be read while a field list is built ends the run
// with error 1 instead of offering a shorter list.
TEST_F(DbdefFileFaultsTest, AReadErrorInTheFieldListIsError1) {
  ScanExample();
  std::string told;
  int reads = 0;
  {
    // The header check at start-up reads record 0; the first field list (level 1's
    // indexes) reads the file from the start again.
    ScopedFileFaults counting({FileCall::Read, 0, EIO, "/ktp$$$$$.tmp"});
    Run(told);
    reads = counting.Count(FileCall::Read);
  }
  ASSERT_GT(reads, 4);
  for (int nth : {2, 4, reads}) {
    SCOPED_TRACE(nth);
    ScanExample();
    int code = 0;
    {
      ScopedFileFaults failing({FileCall::Read, nth, EIO, "/ktp$$$$$.tmp"});
      code = Run(told);
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Include(),
              CrLf({" could  not read the temporary file", "Disk read error", "<<STOP>>"}));
    EXPECT_FALSE(fs::exists(dir_ / "qwd$$$$$.tmp"));
    // Standard error names the file that failed, and the system's words for why.
    EXPECT_NE(told.find("of " + (dir_ / "ktp$$$$$.tmp").string() + ": Input/output error"),
              std::string::npos)
        << told;
  }
}

}  // namespace
}  // namespace dbdef::test
