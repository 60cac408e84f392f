// dbdef run as a shell would run it, on real files in a temporary folder: the include
// file it leaves, its exit code and the files that remain. The program runs in a session
// of its own, without a controlling terminal, so a screen message never waits for a key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/support/file_case.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/work_file_bytes.h"

namespace {

namespace fs = std::filesystem;
using test_support::CrLf;
using test_support::ExpandFolder;
using test_support::FilesIn;
using test_support::ParamHeaderBytes;
using test_support::WriteFile;

// The first line of the include file in the cases below that expect exit code 1. The two spaces
// after "could" are part of the expected text. When the read itself failed, a reason such as "File
// not found" comes next; when the content was refused, as with a count of 11 databases, kStop
// follows directly.
const std::string kNotRead = " could  not read the temporary file";
// Ends the error texts expected in the include file, after the message. Runs refused with code 3,
// 4, 10 or 11 leave no such text, so a case for those expects no include file or its former
// content.
const std::string kStop = "<<STOP>>";

// A whole case: the files laid out before the run, the arguments, and what the run must
// leave: the exit code, the include file app.inc (none when nullopt) and the other files.
using Case = test_support::FileCase;

// The work files as scrscan leaves them for two databases and three screens.
const std::string kList = "2\r\nCUSTOMER\r\nORDERS\r\n3\r\nCUSTSCR\r\nORDSCR\r\nORDSRCH\r\n@\r\n";
// The @ is filled in with the DOS path of the folder the run works in, since that folder is
// temporary and has no fixed name. The second line is there to show that a parameter file may go
// on after the directory. The @ that ends kList is filled in the same way and says where the
// screen parameter file is looked for.
const std::string kParam = "@\r\nignored second line\r\n";

// Tests that can be told as files in, arguments, files out are tables of Case passed to Check.
// Tests that need a pipe, a link, a file mode or a lock build their folder with WorkFolder, start
// the program themselves and inspect the result.
class StartupTest : public ::testing::Test {
 protected:
  void Check(const Case& c) { runner_.Check(c); }

  // A folder of its own with the work files of two databases: kList and a header of 2.
  fs::path WorkFolder(const std::string& name) {
    // Tests pass a name of their own, so that folders under root_ stay apart.
    const fs::path folder = root_ / name;
    fs::create_directories(folder);
    // The file's first line becomes the folder itself, so for /tmp/t/odd the program reads
    // "/tmp/t/odd\". The list file below repeats the same path in its last line.
    WriteFile(folder / "param.txt", ExpandFolder(kParam, DosDir(folder)));
    WriteFile(folder / "qwd$$$$$.tmp", ExpandFolder(kList, DosDir(folder)));
    // This 2 must stay equal to the database count on the first line of kList. With different
    // numbers the run stops with exit code 2 before it reaches what the test is about.
    WriteFile(folder / "ktp$$$$$.tmp", ParamHeaderBytes(2));
    return folder;
  }
  // Adds the closing backslash and leaves the slashes before it as they are: /tmp/t/odd becomes
  // "/tmp/t/odd\". The program has to accept that mixture.
  static std::string DosDir(const fs::path& folder) { return folder.string() + "\\"; }

  // Must stay declared before root_, because members are initialized in the order of declaration
  // and root_ is taken from this runner.
  test_support::FileCaseRunner runner_{DBDEF_BINARY, "dbdef-e2e"};
  fs::path root_ = runner_.Root();
};

// In the first two cases the work files are sound up to the screen parameter file, so the list
// file still being there shows that the run stopped before loading it: errors in that file delete
// it. The third case has no screen parameter file either, yet expects 3 and not 2, which fixes the
// order: the include file is opened before the counts are compared.
TEST_F(StartupTest, CommandLineErrorsGoToTheScreenAndTouchNoFile) {
  const std::vector<Case> cases = {
      {"one argument",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", kList}},
       {"app.inc"},
       4,
       std::nullopt,
       {"param.txt", "qwd$$$$$.tmp"},
       " Must specify an output file name as a parameter\r\n"
       " press F10 to abort\r\n"
       "dbdef: two arguments are needed, the include file and the parameter file; 1 given\n"},
      {"three arguments",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", kList}},
       {"app.inc", "param.txt", "more"},
       4,
       std::nullopt,
       {"param.txt", "qwd$$$$$.tmp"},
       "dbdef: two arguments are needed, the include file and the parameter file; 3 given\n"},
      {"an include file that cannot be created",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", kList}},
       {"nowhere\\app.inc", "param.txt"},
       3,
       std::nullopt,
       {"param.txt", "qwd$$$$$.tmp"},
       " Were not able to open include file nowhere\\app.inc for output\r\n"
       " press F10 to abort\r\n"
       "dbdef: cannot create nowhere\\app.inc: No such file or directory\n"},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(StartupTest, ParameterFileErrors) {
  // What remains differs by case. An empty directory line gets a backslash and so means the root,
  // which is why the message names /QWD$$$$$.TMP and the list file in the case folder stays. The
  // overlong directory has 255 letters, and the added backslash makes 256, one too many; here the
  // parameter file is deleted. A directory in its place is kept with its content.
  const std::vector<Case> cases = {
      {"a missing parameter file",
       {{"qwd$$$$$.tmp", kList}},
       {"app.inc", "param.txt"},
       1,
       CrLf({kNotRead, "File not found", kStop}),
       {"qwd$$$$$.tmp"},
       "dbdef: cannot read param.txt: No such file or directory\n"},
      {"a parameter file that is a directory: refused, and a directory is never deleted",
       {{"param.txt/x", "x"}},
       {"app.inc", "param.txt"},
       1,
       CrLf({kNotRead, "File access denied", kStop}),
       {"param.txt/x"},
       "dbdef: cannot read param.txt: Is a directory\n"},
      {"an empty first line is the root folder, where no database list file is",
       {{"param.txt", "\r\n"}, {"qwd$$$$$.tmp", kList}},
       {"app.inc", "param.txt"},
       1,
       CrLf({kNotRead, "File not found", kStop}),
       {"param.txt", "qwd$$$$$.tmp"},
       "dbdef: cannot read /QWD$$$$$.TMP: No such file or directory\n"},
      {"a work directory too long for the model is refused, not cut",
       {{"param.txt", std::string(255, 'd') + "\r\n"}},
       {"app.inc", "param.txt"},
       1,
       CrLf({kNotRead, kStop}),
       {},
       "dbdef: param.txt: the work directory does not fit in 255 characters"},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(StartupTest, DatabaseListFileErrorsDeleteTheListFileAndKeepTheParameterFile) {
  // Matches the two databases of the valid list, so the header cannot be the cause of a failure
  // here. Cases that leave the file out still expect 1 or 7 and not 2, because the list file is
  // judged before the header is looked at.
  const std::string ktp2 = ParamHeaderBytes(2);
  // The counts sit just past the limits: 11 databases against 10, and 37 screens against 36. The
  // list with 37 screens ends right after that number, so the count has to be refused before any
  // screen name is read. An empty file is taken like a count of 0 and gives 7, while a word in
  // place of the count gives 1.
  const std::vector<Case> cases = {
      {"a missing database list file",
       {{"param.txt", kParam}, {"ktp$$$$$.tmp", ktp2}},
       {"app.inc", "param.txt"},
       1,
       CrLf({kNotRead, "File not found", kStop}),
       {"ktp$$$$$.tmp", "param.txt"},
       "dbdef: cannot read %QWD$$$$$.TMP: No such file or directory\n"},
      {"a count line that is not a number",
       {{"param.txt", kParam},
        {"qwd$$$$$.tmp", "two\r\nA\r\nB\r\n0\r\n@\r\n"},
        {"ktp$$$$$.tmp", ktp2}},
       {"app.inc", "param.txt"},
       1,
       CrLf({kNotRead, kStop}),
       {"ktp$$$$$.tmp", "param.txt"},
       "dbdef: %qwd$$$$$.tmp: the number of databases is not a number\n"},
      {"a count of 0",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", "0\r\n0\r\n@\r\n"}, {"ktp$$$$$.tmp", ktp2}},
       {"app.inc", "param.txt"},
       7,
       CrLf({" No database names to find in screens.  Cannot continue", kStop}),
       {"ktp$$$$$.tmp", "param.txt"},
       "dbdef: %qwd$$$$$.tmp names no database\n"},
      {"an empty database list file",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", ""}},
       {"app.inc", "param.txt"},
       7,
       CrLf({" No database names to find in screens.  Cannot continue", kStop}),
       {"param.txt"},
       ""},
      {"more databases than can be defined",
       {{"param.txt", kParam},
        {"qwd$$$$$.tmp",
         "11\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n0\r\n@\r\n"}},
       {"app.inc", "param.txt"},
       1,
       CrLf({kNotRead, kStop}),
       {"param.txt"},
       "dbdef: %qwd$$$$$.tmp lists 11 databases; at most 10 can be defined\n"},
      {"more screens than the list holds",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", "1\r\nA\r\n37\r\n"}},
       {"app.inc", "param.txt"},
       1,
       CrLf({kNotRead, kStop}),
       {"param.txt"},
       "dbdef: %qwd$$$$$.tmp lists 37 screens; 0 to 36 are allowed\n"},
      {"a negative screen count",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", "1\r\nA\r\n-2\r\n@\r\n"}},
       {"app.inc", "param.txt"},
       1,
       CrLf({kNotRead, kStop}),
       {"param.txt"},
       "dbdef: %qwd$$$$$.tmp lists -2 screens; 0 to 36 are allowed\n"},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(StartupTest, ScreenParameterFileHeaderErrors) {
  // The include file gets this same text whether the counts differ or the screen parameter file
  // cannot be read; the difference shows on standard error.
  const std::string error2 =
      CrLf({"  ERROR: # of dbfs in TMP is not the same as in the KTP file", kStop});
  // In the last case the two headers disagree on purpose. The file beside param.txt says 2, which
  // would match the list, and the one in elsewhere says 1. Exit code 2 with "(1)" in the message
  // proves that the directory in the list file's last line decides.
  const std::vector<Case> cases = {
      {"a header that lists 3 databases against 2",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", kList}, {"ktp$$$$$.tmp", ParamHeaderBytes(3)}},
       {"app.inc", "param.txt"},
       2,
       error2,
       {"ktp$$$$$.tmp", "param.txt"},
       "dbdef: the database count in %ktp$$$$$.tmp (3) differs from the one in "
       "%qwd$$$$$.tmp (2)\n"},
      {"a missing screen parameter file is error 2, not 1",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", kList}},
       {"app.inc", "param.txt"},
       2,
       error2,
       {"param.txt"},
       "dbdef: cannot read %KTP$$$$$.TMP: No such file or directory\n"},
      {"the screen parameter file is taken from the listed directory, not the parameter file's",
       {{"param.txt", kParam},
        {"qwd$$$$$.tmp", "2\r\nA\r\nB\r\n0\r\n@elsewhere\\\r\n"},
        {"ktp$$$$$.tmp", ParamHeaderBytes(2)},
        {"elsewhere/KTP$$$$$.TMP", ParamHeaderBytes(1)}},
       {"app.inc", "param.txt"},
       2,
       error2,
       {"elsewhere/KTP$$$$$.TMP", "ktp$$$$$.tmp", "param.txt"},
       "dbdef: the database count in %elsewhere/KTP$$$$$.TMP (1) differs from the one in "
       "%qwd$$$$$.tmp (2)\n"},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(StartupTest, PathsFromTheCommandLineAndTheParameterFile) {
  // A list that names 0 databases serves as a quick proof of the path: exit code 7 can come only
  // after the list file was found and read, whereas a wrong path would give 1. The list file is
  // then deleted, which leaves work/ empty. The last case shows that the tolerance for upper and
  // lower case in list file names does not extend to the parameter file.
  const std::vector<Case> cases = {
      {"a directory without a trailing backslash gets one: the list file is looked for inside it",
       {{"param.txt", "@work\r\n"}, {"work/qwd$$$$$.tmp", "0\r\n0\r\n@work\\\r\n"}},
       {"app.inc", "param.txt"},
       7,
       CrLf({" No database names to find in screens.  Cannot continue", kStop}),
       {"param.txt", "work/"},
       ""},
      {"DOS backslashes in the arguments name folders",
       {{"sub/param.txt", "@work\\\r\n"}, {"work/QWD$$$$$.TMP", "0\r\n0\r\n@work\\\r\n"}},
       {".\\app.inc", "sub\\param.txt"},
       7,
       CrLf({" No database names to find in screens.  Cannot continue", kStop}),
       {"sub/param.txt", "work/"},
       ""},
      {"the parameter file's name is used exactly as given, never in another case",
       {{"param.txt", kParam}, {"qwd$$$$$.tmp", kList}},
       {"app.inc", "PARAM.TXT"},
       1,
       CrLf({kNotRead, "File not found", kStop}),
       {"param.txt", "qwd$$$$$.tmp"},
       "dbdef: cannot read PARAM.TXT: No such file or directory\n"},
  };
  for (const auto& c : cases) Check(c);
}

// A definition as an earlier run wrote it; the runs below have no terminal, so the display
// is refused after the work files are loaded and no new definition is written.
const std::string kFormer = "<<**>>\r\n<<SET dbf1scr1=CUSTSCR>>\r\n<<SET dbfname1=CUSTOMER>>\r\n";
// A second definition, with another database name, for the backup names that are already taken
// when the --from case starts.
const std::string kOlder = "<<**>>\r\n<<SET dbfname1=OLDER>>\r\n";
// What an aborted run leaves in the include file. It has neither the <<**>> line nor any SET line
// of the two definitions above, and must not be kept as one.
const std::string kErrorText = " Database definition aborted by user.\r\n<<STOP>>\r\n";

TEST_F(StartupTest, TheFormerDefinitionIsKeptBeforeTheIncludeFileIsEmptied) {
  const std::map<std::string, std::string> work = {
      {"param.txt", kParam}, {"qwd$$$$$.tmp", kList}, {"ktp$$$$$.tmp", ParamHeaderBytes(2)}};
  // The map's insert skips keys that are already present, so a case that brings its own version of
  // a work file keeps it. The argument is a copy, and work stays unchanged for the next case.
  auto with = [&](std::map<std::string, std::string> more) {
    more.insert(work.begin(), work.end());
    return more;
  };
  // A refused display deletes no file.
  const std::vector<std::string> workLeft = {"ktp$$$$$.tmp", "param.txt", "qwd$$$$$.tmp"};
  // Sorts after joining because the expected names are listed in byte order, where "app.inc.~1~"
  // comes before "app.inc~". The include file is not among them, since a case states its content
  // separately.
  auto left = [&](std::vector<std::string> more) {
    more.insert(more.end(), workLeft.begin(), workLeft.end());
    std::sort(more.begin(), more.end());
    return more;
  };
  // In the --from case app.inc~ is the file being read and app.inc.~1~ is taken, so the copy goes
  // to app.inc.~2~. For the copy that fails, app.inc~ is made a directory by putting a file in it;
  // the include file must then still hold kFormer. The last case lists its files without left,
  // because exit code 9 removes the database list file.
  const std::vector<Case> cases = {
      {"a definition is copied to NAME~ and the run that writes none says where it is",
       with({{"app.inc", kFormer}}),
       {"app.inc", "param.txt"},
       0,
       "",
       left({"app.inc~"}),
       "dbdef: the former definition is kept in app.inc~\n"},
      {"an error text is no definition: nothing is copied",
       with({{"app.inc", kErrorText}}),
       {"app.inc", "param.txt"},
       0,
       "",
       left({}),
       ""},
      {"an empty include file: nothing is copied",
       with({{"app.inc", ""}}),
       {"app.inc", "param.txt"},
       0,
       "",
       left({}),
       ""},
      {"--from NAME~ NAME: the copy goes to the first free NAME.~N~, PREVIOUS stays",
       with({{"app.inc", kFormer}, {"app.inc~", kOlder}, {"app.inc.~1~", kOlder}}),
       {"--from", "app.inc~", "app.inc", "param.txt"},
       0,
       "",
       left({"app.inc.~1~", "app.inc.~2~", "app.inc~"}),
       "dbdef: the former definition is kept in app.inc.~2~\n"},
      {"a copy that cannot be made stops the run before the include file is touched",
       with({{"app.inc", kFormer}, {"app.inc~/x", "x"}}),
       {"app.inc", "param.txt"},
       10,
       kFormer,
       left({"app.inc~/x"}),
       "dbdef: cannot keep the former definition of app.inc as app.inc~"},
      {"--from a failed run's error text beside its kept copy points to the copy",
       with({{"app.inc", kErrorText}, {"app.inc~", kFormer}}),
       {"--batch", "--from", "app.inc", "app.inc", "param.txt"},
       9,
       CrLf({" Could not take every answer from previous include file app.inc", kStop}),
       {"app.inc~", "ktp$$$$$.tmp", "param.txt"},
       "the former definition is in app.inc~"},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(StartupTest, AnIncludeFileThatIsAWorkFileIsRefusedBeforeAnythingChanges) {
  const std::map<std::string, std::string> work = {{"param.txt", kParam},
                                                   {"qwd$$$$$.tmp", kList},
                                                   {"ktp$$$$$.tmp", ParamHeaderBytes(2)},
                                                   {"kte$$$$$.tmp", "\x1a"}};
  const std::vector<std::string> all = {"kte$$$$$.tmp", "ktp$$$$$.tmp", "param.txt",
                                        "qwd$$$$$.tmp"};
  // Expecting 3 with the four files still present shows that the check comes before the include
  // file is opened for output, which would empty a work file. KTP$$$$$.TMP differs in case from
  // the file on disk and is refused all the same, so comparing exact names would not be enough.
  const std::vector<Case> cases = {
      {"the parameter file",
       work,
       {"param.txt", "param.txt"},
       3,
       std::nullopt,
       all,
       "dbdef: param.txt is the parameter file"},
      {"the screen parameter file, in another case",
       work,
       {"KTP$$$$$.TMP", "param.txt"},
       3,
       std::nullopt,
       all,
       "is the screen parameter file"},
      {"the database list file",
       work,
       {"qwd$$$$$.tmp", "param.txt"},
       3,
       std::nullopt,
       all,
       "is the database list file"},
      {"the selection file",
       work,
       {"kte$$$$$.tmp", "param.txt"},
       3,
       std::nullopt,
       all,
       "is the selection file"},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(StartupTest, AnEarlierIncludeFileThatIsNoRegularFileIsNotWaitedFor) {
  const fs::path folder = WorkFolder("odd");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  // The two sources would hang a careless reader in different ways: /dev/zero never reaches an
  // end, and opening a pipe for reading blocks until someone opens it for writing, which nobody
  // does here.
  for (const std::string previous : {"/dev/zero", "fifo"}) {
    SCOPED_TRACE(previous);
    test_support::RunOptions quick;
    quick.Limit = std::chrono::seconds(20);
    const auto run = test_support::RunProgram(
        DBDEF_BINARY, {"--batch", "--from", previous, "app.inc", "param.txt"}, folder, quick);
    // Ends the test at the first hang, so that the next source does not use up another 20 seconds.
    ASSERT_FALSE(run.TimedOut) << "dbdef waited on " << previous;
    EXPECT_EQ(run.ShellStatus(), 9) << run.Output;
    EXPECT_NE(run.Output.find(previous + ": cannot be read (not a regular file)"),
              std::string::npos)
        << run.Output;
    // Puts the list file back so that the second pass starts from the same files as the first.
    WriteFile(folder / "qwd$$$$$.tmp",
              ExpandFolder(kList, DosDir(folder)));  // removed by the error
  }
}

TEST_F(StartupTest, AParameterOrListFileThatIsNoRegularFileIsRefusedAtOnce) {
  const fs::path folder = WorkFolder("oddwork");
  ASSERT_EQ(::mkfifo((folder / "fifo.par").c_str(), 0600), 0);
  test_support::RunOptions quick;
  quick.Limit = std::chrono::seconds(20);
  // (A pipe stands for every file that is not a regular one: a device given here must not be
  // tried on a real one, since a run that got it wrong would remove it.)
  for (const std::string param : {"fifo.par"}) {
    SCOPED_TRACE(param);
    const auto run = test_support::RunProgram(DBDEF_BINARY, {"app.inc", param}, folder, quick);
    ASSERT_FALSE(run.TimedOut) << "dbdef waited on " << param;
    EXPECT_EQ(run.ShellStatus(), 1) << run.Output;
    EXPECT_NE(run.Output.find("dbdef: cannot read " + param + ": not a regular file"),
              std::string::npos)
        << run.Output;
    // The include file gets the same reason as for a parameter file that is a directory; "not a
    // regular file" appears on standard error alone.
    EXPECT_EQ(test_support::ReadFile(folder / "app.inc"),
              CrLf({kNotRead, "File access denied", kStop}));
    EXPECT_TRUE(fs::is_fifo(folder / param)) << "a parameter file that is no file is not removed";
  }
  // A database list file that is a pipe.
  fs::remove(folder / "qwd$$$$$.tmp");
  // mkfifo fails when the name exists, hence the removal before it. The param.txt made by
  // WorkFolder leads the next run to this pipe.
  ASSERT_EQ(::mkfifo((folder / "qwd$$$$$.tmp").c_str(), 0600), 0);
  const auto run = test_support::RunProgram(DBDEF_BINARY, {"app.inc", "param.txt"}, folder, quick);
  ASSERT_FALSE(run.TimedOut) << "dbdef waited on the database list file";
  EXPECT_EQ(run.ShellStatus(), 1) << run.Output;
  EXPECT_NE(run.Output.find("qwd$$$$$.tmp: not a regular file"), std::string::npos) << run.Output;
  EXPECT_TRUE(fs::is_fifo(folder / "qwd$$$$$.tmp")) << "only a file is removed";

  // A screen parameter file that is a pipe: error 2, at once.
  fs::remove(folder / "qwd$$$$$.tmp");
  // The list file must be a regular, valid file again, or the run would end with 1 before it came
  // to the screen parameter file.
  WriteFile(folder / "qwd$$$$$.tmp", ExpandFolder(kList, DosDir(folder)));
  fs::remove(folder / "ktp$$$$$.tmp");
  ASSERT_EQ(::mkfifo((folder / "ktp$$$$$.tmp").c_str(), 0600), 0);
  const auto pipe = test_support::RunProgram(DBDEF_BINARY, {"app.inc", "param.txt"}, folder, quick);
  ASSERT_FALSE(pipe.TimedOut) << "dbdef waited on the screen parameter file";
  EXPECT_EQ(pipe.ShellStatus(), 2) << pipe.Output;
}

TEST_F(StartupTest, ALinkKeepsItsTargetsDefinitionUnderItsOwnNameWithItsMode) {
  const fs::path folder = WorkFolder("link");
  fs::create_directories(folder / "real");
  WriteFile(folder / "real" / "target.inc", kFormer);
  // Under the common umask 022 a newly made file would get 0644, so finding 0640 on the copy shows
  // that the mode was carried over from the target.
  fs::permissions(folder / "real" / "target.inc", fs::perms(0640));
  fs::create_symlink("real/target.inc", folder / "app.inc");
  const auto run = test_support::RunProgram(DBDEF_BINARY, {"app.inc", "param.txt"}, folder);
  EXPECT_EQ(run.ShellStatus(), 0) << run.Output;
  EXPECT_TRUE(fs::is_symlink(folder / "app.inc")) << "the link stays a link";
  // The include file was emptied through the link, so the definition now exists only in the copy
  // checked below.
  EXPECT_EQ(test_support::ReadFile(folder / "real" / "target.inc"), "");
  ASSERT_TRUE(fs::is_regular_file(folder / "app.inc~"));
  EXPECT_EQ(test_support::ReadFile(folder / "app.inc~"), kFormer);
  EXPECT_EQ(fs::status(folder / "app.inc~").permissions(), fs::perms(0640));
  // The copy is named after the path given on the command line and lies beside the link, not
  // beside the file it points to.
  EXPECT_FALSE(fs::exists(folder / "real" / "target.inc~"));
}

TEST_F(StartupTest, ASecondRunOnABusyWorkFolderChangesNothing) {
  const fs::path folder = WorkFolder("busy");
  WriteFile(folder / "app.inc", kFormer);
  // Taken after app.inc is written and before the runs, so a backup copy, an emptied include
  // file's replacement name or a deleted work file would show up as a difference.
  const auto before = FilesIn(folder);
  // Another run holds the folder: a lock on a descriptor of the folder itself.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The lock belongs to the open descriptor, which was opened with O_CLOEXEC so that the started
  // program does not inherit it. LOCK_NB makes the test fail at once, not hang, if the folder is
  // already locked.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  // Both the plain and the batch form are tried, since the second one also reads app.inc as its
  // source.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"app.inc", "param.txt"},
        std::vector<std::string>{"--batch", "--from", "app.inc", "app.inc", "param.txt"}}) {
    const auto run = test_support::RunProgram(DBDEF_BINARY, args, folder);
    EXPECT_EQ(run.ShellStatus(), 11) << run.Output;
    EXPECT_NE(run.Output.find("another run is using the work folder"), std::string::npos)
        << run.Output;
    EXPECT_EQ(run.Output.find("Must specify"), std::string::npos) << "no screen text";
    EXPECT_EQ(FilesIn(folder), before) << "nothing was changed or made";
  }
  ::close(fd);
  // The same arguments now succeed on the same folder, which shows that the lock alone caused the
  // refusals and that no stale mark is left behind.
  const auto run = test_support::RunProgram(DBDEF_BINARY, {"app.inc", "param.txt"}, folder);
  EXPECT_EQ(run.ShellStatus(), 0) << "the lock went with its descriptor: " << run.Output;
}

TEST_F(StartupTest, NamesFromFilesReachStandardErrorWithoutTheirControlBytes) {
  const fs::path folder = WorkFolder("names");
  // An earlier definition whose database name clears the screen and rings the bell.
  WriteFile(folder / "prev.inc", CrLf({"<<**>>", "<<SET dbf1scr1=CUSTSCR>>", "<<SET dbf1scrtot=1>>",
                                       "<<SET dbfname1=\x1b[2J\x07\x9b>>", "<<SET dbf1indtot=0>>",
                                       "<<SET dbf1lookup=>>"}));
  const auto run = test_support::RunProgram(
      DBDEF_BINARY, {"--batch", "--from", "prev.inc", "app.inc", "param.txt"}, folder);
  EXPECT_EQ(run.ShellStatus(), 9) << run.Output;
  // The bytes have to appear as readable text, a backslash, an x and two hex digits, with the
  // harmless "[2J" between them unchanged. This also proves that the name was reported at all,
  // without which the loop below would pass for nothing.
  EXPECT_NE(run.Output.find("\\x1b[2J\\x07\\x9b"), std::string::npos) << run.Output;
  for (char c : run.Output) {
    // Where char is signed, 0x9b would be negative and slip past the range test below.
    const auto byte = static_cast<unsigned char>(c);
    // 0x80 to 0x9f are the eight-bit control codes; 0x9b alone can start a sequence as ESC [ does.
    // Line ends are allowed. UTF-8 text in a message can contain bytes of this range too, and
    // would fail here.
    EXPECT_FALSE(byte == 0x1b || byte == 0x07 || (byte >= 0x80 && byte <= 0x9f))
        << "a raw control byte " << static_cast<int>(byte) << " in:\n"
        << run.Output;
  }
}

}  // namespace
