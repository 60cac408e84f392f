// The real dbdef, without a terminal, on work files that end its start-up: a full disk
// under the include file, directories where files belong, a negative database count, a
// screen parameter file too short to hold its header. Each run ends with its error
// number, says what it could in the include file or on standard error, and removes no
// file but the database list file. (The command-line, parameter-file and count errors
// of the start-up itself are tried in tests/e2e/startup.)
#include <gtest/gtest.h>

#include <map>

#include "common/records.h"
#include "tests/support/file_case.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/work_file_bytes.h"

namespace {

using test_support::CrLf;
using test_support::WriteFile;
namespace fs = std::filesystem;

const std::string kError2 =
    CrLf({"  ERROR: # of dbfs in TMP is not the same as in the KTP file", "<<STOP>>"});
const std::string kError7 =
    CrLf({" No database names to find in screens.  Cannot continue", "<<STOP>>"});

// Files laid out before the run ("/" at the end of a name makes a directory; "@" in a
// text is the folder as a DOS directory), and what must be left after it; run with the
// include file argument and param.txt.
struct Case {
  std::string What;
  std::map<std::string, std::string> Before;
  std::string IncludeArg;  // the include file argument
  int ExitCode;
  std::string Include;  // what app.inc holds afterwards (when it is the include file)
  std::vector<std::string> Remaining;  // every entry left in the folder
  std::string OutputHas;               // a text standard error must hold, if any
};

class DbdefBadInputTest : public ::testing::Test {
 protected:
  void Check(const Case& c) {
    runner_.Check({c.What,
                   c.Before,
                   {c.IncludeArg, "param.txt"},
                   c.ExitCode,
                   c.IncludeArg == "app.inc" ? std::optional(c.Include) : std::nullopt,
                   c.Remaining,
                   c.OutputHas});
  }

  test_support::FileCaseRunner runner_{DBDEF_BINARY, "dbdef-faults"};
};

const std::string kParam = "@\r\n";
const std::string kList = "2\r\nCUSTOMER\r\nORDERS\r\n1\r\nCUSTSCR\r\n@\r\n";

TEST_F(DbdefBadInputTest, IncludeFileOnAFullDisk) {
  const std::vector<Case> cases = {
      {"error 1 cannot be written: standard error says so, the exit code stays 1",
       {},
       "/dev/full",
       1,
       "",
       {},
       "dbdef: the message of error 1 could not be written into /dev/full: No space left on "
       "device"},
      {"error 7 likewise, and the database list file goes as error 7 has it",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", "0\r\n0\r\n@\r\n"}},
       "/dev/full",
       7,
       "",
       {"param.txt"},
       "dbdef: the message of error 7 could not be written into /dev/full: No space left on "
       "device"},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(DbdefBadInputTest, DirectoriesWhereFilesBelong) {
  const std::vector<Case> cases = {
      {"an include file that is a directory cannot be created: error 3, nothing deleted",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", kList}, {"out/", ""}},
       "out",
       3,
       "",
       {"out/", "param.txt", "qwd$$$$$.tmp"},
       " Were not able to open include file out for output\r\n press F10 to abort\r\n"
       "dbdef: cannot create out: Is a directory\n"},
      {"a database list file that is a directory is not read, and not removed",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp/", ""}},
       "app.inc",
       1,
       CrLf({" could  not read the temporary file", "File access denied", "<<STOP>>"}),
       {"param.txt", "qwd$$$$$.tmp/"},
       "/qwd$$$$$.tmp: Is a directory\n"},
      {"a screen parameter file that is a directory: error 2",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", kList}, {"ktp$$$$$.tmp/", ""}},
       "app.inc",
       2,
       kError2,
       {"ktp$$$$$.tmp/", "param.txt"},
       "/ktp$$$$$.tmp: Is a directory\n"},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(DbdefBadInputTest, CountsAndShortScreenParameterFiles) {
  const std::vector<Case> cases = {
      {"a negative database count reads no names: error 7",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", "-3\r\n0\r\n@\r\n"}},
       "app.inc",
       7,
       kError7,
       {"param.txt"},
       ""},
      {"an empty screen parameter file: error 2",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", kList}, {"ktp$$$$$.tmp", ""}},
       "app.inc",
       2,
       kError2,
       {"ktp$$$$$.tmp", "param.txt"},
       "/ktp$$$$$.tmp: the file ends before its header record\n"},
      {"a header cut short, though its count matches: error 2",
       {{"param.txt", kParam},
        {"qwd$$$$$.tmp", kList},
        {"ktp$$$$$.tmp", test_support::ParamHeaderBytes(2).substr(0, 7)}},
       "app.inc",
       2,
       kError2,
       {"ktp$$$$$.tmp", "param.txt"},
       "/ktp$$$$$.tmp: the file ends before its header record\n"},
  };
  for (const auto& c : cases) Check(c);
}

}  // namespace
