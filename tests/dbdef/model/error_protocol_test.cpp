/*
 * Runs the error exits and checks what they leave behind: exit code, include file text, screen
 * rows, files on disk and the lines deferred for standard error. ReportError works on shared state
 * (Files, Model, Display), so the loops reopen, rewrite or clear what the case before has used up.
 * Errors 3, 4 and 6 go to the screen and wait for a key, while 1, 2, 5, 7 and 8 write into the
 * include file and do not wait. ExitCodeOf hands back the exit code so that the checks can
 * continue after the call.
 */
#include "dbdef/model/error_protocol.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "model_fixture.h"
#include "platform/diagnostic.h"
#include "platform/dos_file.h"
#include "tests/support/key_queue.h"

namespace dbdef::test {
namespace {

class ErrorProtocolTest : public ModelTest {
 protected:
  // Deferred lines are cleared here because later checks compare the complete list, and a line
  // left by an earlier test would break them. A failed ASSERT in SetUp keeps the test body from
  // running without an open include file.
  void SetUp() override {
    ModelTest::SetUp();
    platform::ClearDeferredDiagnostics();
    include_ = dir_ / "out.inc";
    Files().IncludeName = include_.string();
    ASSERT_EQ(Files().IncludeText.Create(include_.string()), 0);
  }
  fs::path include_;
};

// The lines are the whole expected file. The status matters for error 1: 2, 4, 5 and 100 add a
// line of explanation between the first line and <<STOP>>, while 3 and 106 add none.
struct IncludeCase {
  int number;
  int ioStatus;
  std::vector<std::string> lines;
};

TEST_F(ErrorProtocolTest, IncludeFileErrorsWriteTheirLinesAndStop) {
  const std::string first = " could  not read the temporary file";
  const std::vector<IncludeCase> cases = {
      {1, 2, {first, "File not found", "<<STOP>>"}},
      {1, 4, {first, "Too many open files (increase FILES= in CONFIG.SYS)", "<<STOP>>"}},
      {1, 5, {first, "File access denied", "<<STOP>>"}},
      {1, 100, {first, "Disk read error", "<<STOP>>"}},
      {1, 3, {first, "<<STOP>>"}},
      {1, 106, {first, "<<STOP>>"}},
      {2, 0, {"  ERROR: # of dbfs in TMP is not the same as in the KTP file", "<<STOP>>"}},
      {5, 0, {" Databases containing all MEMO type fields are not allowed", "<<STOP>>"}},
      {7, 0, {" No database names to find in screens.  Cannot continue", "<<STOP>>"}},
      {8, 0, {" Database definition aborted by user.", "<<STOP>>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "error " << c.number << " status " << c.ioStatus);
    // The previous case ended with this file closed and filled, so each case needs it open and
    // empty again.
    ASSERT_EQ(Files().IncludeText.Create(include_.string()), 0);
    Model().IoStatus = static_cast<std::int16_t>(c.ioStatus);
    // A key is ready although none should be taken. With it, a count of 0 shows that no wait took
    // place, not merely that the queue had nothing to give.
    test_support::KeyQueue keys{0x4400};
    test_support::ScopedBackend headless(keys);

    EXPECT_EQ(ExitCodeOf([&] { ReportError(c.number); }), c.number);
    EXPECT_EQ(ReadFile(include_), CrLf(c.lines));
    EXPECT_FALSE(Files().IncludeText.IsOpen());
    EXPECT_EQ(keys.KeysRead(), 0) << "include-file errors do not wait";
    EXPECT_EQ(test_support::RowText(1), std::string(80, '\0')) << "nothing on the screen";
  }
}

struct ScreenCase {
  int number;
  std::string line1;
  std::string line2;
  std::string includeAfter;  // error 6 empties the include file, the others leave it
};

TEST_F(ErrorProtocolTest, ScreenErrorsWriteTwoLinesAndWaitForOneKey) {
  // The fixture opened this file. It is closed before the text is written by name, so no open
  // handle stands between that text and the later comparison.
  Files().IncludeText.Close();
  WriteFile(include_, "kept");
  const std::string name = include_.string();
  const std::vector<ScreenCase> cases = {
      {3, " Were not able to open include file " + name + " for output", " press F10 to abort",
       "kept"},
      {4, " Must specify an output file name as a parameter", " press F10 to abort", "kept"},
      {6, " Could not write into inlcude file " + name, " press F10 to abort generation", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    // A fresh display puts the cursor back at the top, which the row and cursor checks below count
    // on.
    platform::Display() = platform::PcDisplay{};
    // Two keys are queued and one may be read: the wait ends at Enter although the message asks
    // for F10, and the second key stays in the queue.
    test_support::KeyQueue keys{0x1C0D, 0x4400};  // any key ends the wait: Enter here
    test_support::ScopedBackend headless(keys);

    EXPECT_EQ(ExitCodeOf([&] { ReportError(c.number); }), c.number);
    // Cells that were not written read as NUL, not as blanks, so the expected text is filled up to
    // the 80 columns with NUL.
    auto pad = [](std::string s) {
      s.resize(80, '\0');
      return s;
    };
    // The path of the temporary directory can make this line longer than a row. It is compared up
    // to column 80, and row 2 must still hold the second message, so the excess may not wrap into
    // it.
    EXPECT_EQ(test_support::RowText(1), pad(c.line1.substr(0, 80)));
    EXPECT_EQ(test_support::RowText(2), pad(c.line2));
    // Two lines starting on row 1 move the cursor to row 2 and then to row 3, column 1.
    EXPECT_EQ(platform::Display().CursorY, 3) << "each line ends with CR LF";
    EXPECT_EQ(platform::Display().CursorX, 1);
    EXPECT_EQ(keys.KeysRead(), 1);
    EXPECT_EQ(ReadFile(include_), c.includeAfter);
    WriteFile(include_, "kept");
  }
}

TEST_F(ErrorProtocolTest, AKeyWaitThatEndsWithoutAKeyStillEndsWithTheErrorNumber) {
  test_support::KeyQueue none;  // empty queue: the terminal is gone
  test_support::ScopedBackend headless(none);
  EXPECT_EQ(ExitCodeOf([] { ReportError(4); }), 4);
}

TEST_F(ErrorProtocolTest, DeletesOnlyTheRegularFileThatInputTextNames) {
  struct Case {
    std::string what;
    bool makeFile;
    bool makeDirectory;
  };
  const std::vector<Case> cases = {
      {"a regular file", true, false},
      {"a directory", false, true},
      {"a file that does not exist", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path named = dir_ / "QWD$$$$$.TMP";
    // The directory of the second case survives its error, so it has to be removed before the
    // third case can stand for a missing file.
    fs::remove_all(named);
    if (c.makeFile) WriteFile(named, "2\r\n");
    if (c.makeDirectory) fs::create_directory(named);
    ASSERT_EQ(Files().IncludeText.Create(include_.string()), 0);
    Files().InputName = named.string();
    // Only the regular file opens. In the other two cases InputName is set while InputText stays
    // closed, so the deletion is tried with a name alone.
    ASSERT_EQ(Files().InputText.Open(named.string()) == 0, c.makeFile);

    EXPECT_EQ(ExitCodeOf([] { ReportError(7); }), 7);
    EXPECT_FALSE(Files().InputText.IsOpen());
    // The regular file must be gone, the missing one stays missing and the directory stays, which
    // makes makeDirectory the complete expected answer.
    EXPECT_EQ(fs::exists(named), c.makeDirectory);
  }
}

TEST_F(ErrorProtocolTest, WithNoFileNamedNothingIsDeleted) {
  WriteFile(dir_ / "other", "x");
  Files().InputName.clear();
  EXPECT_EQ(ExitCodeOf([] { ReportError(8); }), 8);
  EXPECT_TRUE(fs::exists(dir_ / "other"));
  EXPECT_TRUE(fs::exists(include_));
}

TEST_F(ErrorProtocolTest, Error2ClosesTheScreenParameterFile) {
  // This file is closed but not deleted, unlike the one that InputName refers to.
  WriteFile(dir_ / "KTP$$$$$.TMP", std::string(122, '\0'));
  ASSERT_EQ(Files().ScreenParamFile.Open((dir_ / "KTP$$$$$.TMP").string()), 0);
  EXPECT_EQ(ExitCodeOf([] { ReportError(2); }), 2);
  EXPECT_FALSE(Files().ScreenParamFile.IsOpen());
  EXPECT_TRUE(fs::exists(dir_ / "KTP$$$$$.TMP")) << "the screen parameter file stays";
}

TEST_F(ErrorProtocolTest, RefusedInputIsError1WithoutAStatusLine) {
  Model().IoStatus = 2;  // whatever came before, the refusal has no DOS status
  EXPECT_EQ(ExitCodeOf([] { RefuseInput("too many databases"); }), 1);
  // With status 2 still in force, error 1 would put "File not found" between these two lines, as
  // in the table of include file errors.
  EXPECT_EQ(ReadFile(include_), CrLf({" could  not read the temporary file", "<<STOP>>"}));
}

// Every error leaves one line for standard error, kept until the terminal is given back:
// the cause noted before it, in the system's words, or what the number means.
TEST_F(ErrorProtocolTest, EachErrorLeavesOneLineForStandardError) {
  // The err value is an errno code. With a message and EACCES the line ends in ": Permission
  // denied"; with a message and 0 it is the message alone; with no message the error number
  // chooses the text.
  struct Case {
    int number;
    std::string message;  // noted before the error; none when empty
    int err;
    std::string line;
  };
  const std::string list = (dir_ / "QWD$$$$$.TMP").string();
  const std::string inc = include_.string();
  const std::vector<Case> cases = {
      {1, "cannot read " + list, ENOENT,
       "dbdef: cannot read " + list + ": No such file or directory"},
      {1, "", 0, "dbdef: cannot read " + list},
      {2, "cannot read " + list, EACCES, "dbdef: cannot read " + list + ": Permission denied"},
      {2, "", 0, "dbdef: the screen parameter file does not match the database list file"},
      {3, "", 0, "dbdef: cannot create " + inc},
      {4, "", 0, "dbdef: two arguments are needed, the include file and the parameter file"},
      {5, "", 0, "dbdef: a database has only memo fields"},
      {6, "cannot write " + inc, ENOSPC,
       "dbdef: cannot write " + inc + ": No space left on device"},
      {7, "", 0, "dbdef: " + list + " names no database"},
      {8, "", 0, "dbdef: definition abandoned by the user"},
      {8, "definition abandoned: SIGTERM received", 0,
       "dbdef: definition abandoned: SIGTERM received"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(Files().IncludeText.Create(include_.string()), 0);
    Files().InputName = list;
    // One key serves the numbers that wait for it; the others leave it unread.
    test_support::KeyQueue keys{0x1C0D};
    test_support::ScopedBackend scoped(keys);
    if (!c.message.empty()) NoteCause(c.message, c.err);
    EXPECT_EQ(ExitCodeOf([&] { ReportError(c.number); }), c.number);
    // Comparing with a one-element list also proves that no second line was left. The list is
    // cleared after each case because it keeps growing otherwise.
    EXPECT_EQ(platform::DeferredDiagnostics(), std::vector<std::string>{c.line});
    platform::ClearDeferredDiagnostics();
  }
  // A note serves one error only.
  NoteCause("cannot read somewhere", EIO);
  // The last case of the loop has closed the include file, so both calls also show that error 8
  // ends properly without an open one. The first uses up the note, the second falls back to the
  // text for number 8.
  EXPECT_EQ(ExitCodeOf([] { ReportError(8); }), 8);
  EXPECT_EQ(ExitCodeOf([] { ReportError(8); }), 8);
  EXPECT_EQ(platform::DeferredDiagnostics(),
            (std::vector<std::string>{"dbdef: cannot read somewhere: Input/output error",
                                      "dbdef: definition abandoned by the user"}));
}

TEST_F(ErrorProtocolTest, RefusedInputTellsWhyOnStandardError) {
  // The reason goes only to standard error, with "dbdef: " before it. The include file gets the
  // fixed lines of error 1.
  EXPECT_EQ(ExitCodeOf([] { RefuseInput("list.tmp lists 11 databases"); }), 1);
  EXPECT_EQ(platform::DeferredDiagnostics(),
            std::vector<std::string>{"dbdef: list.tmp lists 11 databases"});
}

}  // namespace
}  // namespace dbdef::test
