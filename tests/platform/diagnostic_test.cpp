/*
 * Checks how error lines are built, how names are made fit for a terminal, and how messages wait
 * in a shared list until they are written to standard error. The last part points descriptor 2 at
 * a temporary file, so the test can read what has been written at each stage.
 */
#include "platform/diagnostic.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace platform {
namespace {

TEST(DiagnosticLine, ProgramMessageAndTheSystemsWords) {
  struct Case {
    const char* program;
    const char* message;
    int err;
    const char* line;
  };
  // An error number of 0 adds neither a colon nor a system text after the message.
  const Case cases[] = {
      {"dbdef", "cannot read /x/y/QWD$$$$$.TMP", ENOENT,
       "dbdef: cannot read /x/y/QWD$$$$$.TMP: No such file or directory"},
      {"scrscan", "cannot create /w/ktp$$$$$.tmp", EACCES,
       "scrscan: cannot create /w/ktp$$$$$.tmp: Permission denied"},
      {"dbdef", "cannot write /dev/full", ENOSPC,
       "dbdef: cannot write /dev/full: No space left on device"},
      {"dbdef", "definition abandoned by the user", 0, "dbdef: definition abandoned by the user"},
  };
  for (const Case& c : cases) EXPECT_EQ(DiagnosticLine(c.program, c.message, c.err), c.line);
}

// Names from files reach standard error without the bytes a terminal acts on.
TEST(SafeForTerminal, ControlBytesShownAsHex) {
  struct Case {
    std::string name;
    const char* shown;
  };
  // The escaped ranges are 0x00 to 0x1F and 0x7F to 0x9F; their neighbours 0x20, 0x7E and 0xA0
  // pass unchanged, as does a backslash. The name with a NUL needs its length given, or it would
  // end at "A".
  const Case cases[] = {
      {"CUSTSCR", "CUSTSCR"},
      {"\x1b]0;t\x07", "\\x1b]0;t\\x07"},
      {std::string("A\0B", 3), "A\\x00B"},
      {"\x1f \x7e\x7f", "\\x1f ~\\x7f"},
      {"\x80\x9b\x9f\xa0\xff", "\\x80\\x9b\\x9f\xa0\xff"},
      {"a\\b\r\n", "a\\b\\x0d\\x0a"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeForTerminal(c.name), c.shown) << c.shown;
}

// Standard error redirected into a file for the life of the object.
class CapturedStderr {
 public:
  CapturedStderr() {
    // Text still buffered must go to the real standard error before the descriptor changes.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    // mkstemp writes the chosen name over the X's, so this must be a writable array, copied to
    // path_ only afterwards.
    char pattern[] = "/tmp/diagnostic-XXXXXX";
    fd_ = ::mkstemp(pattern);
    path_ = pattern;
    ::dup2(fd_, STDERR_FILENO);
  }
  // Standard error is restored from saved_ before that copy is closed.
  ~CapturedStderr() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  std::string Text() const {
    std::string s;
    char buf[256];
    ssize_t n;
    // fd_ and the redirected descriptor share one file offset. pread leaves it alone, so reading
    // here does not move where the next message lands.
    for (off_t at = 0; (n = ::pread(fd_, buf, sizeof buf, at)) > 0; at += n) s.append(buf, n);
    return s;
  }

 private:
  int saved_ = -1, fd_ = -1;
  std::string path_;
};

TEST(DeferredDiagnostics, KeptUntilWrittenThenWrittenOnce) {
  // The list outlives a single test, so entries left by earlier code are dropped first.
  ClearDeferredDiagnostics();
  CapturedStderr err;
  DeferDiagnostic("dbdef: first");
  DeferDiagnostic("dbdef: second");
  EXPECT_EQ(err.Text(), "") << "nothing is written while the screen may be in use";
  EXPECT_EQ(DeferredDiagnostics(), (std::vector<std::string>{"dbdef: first", "dbdef: second"}));
  WriteDeferredDiagnostics();
  EXPECT_EQ(err.Text(), "dbdef: first\ndbdef: second\n");
  EXPECT_TRUE(DeferredDiagnostics().empty());
  // Text() reads from the start of the file each time, so an unchanged result shows that this
  // second call added nothing.
  WriteDeferredDiagnostics();
  EXPECT_EQ(err.Text(), "dbdef: first\ndbdef: second\n") << "written once";
}

}  // namespace
}  // namespace platform
