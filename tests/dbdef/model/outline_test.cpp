// dbdef --show: the outline of an include file, and its exit codes.
#include "dbdef/model/outline.h"

#include <gtest/gtest.h>

#include "dbdef/model/include_reader.h"
#include "model_fixture.h"
#include "tests/dbdef/worked_example.h"
#include "tests/support/memory_file.h"

namespace dbdef::test {
namespace {

// Values start at column 19 because label and blanks together fill 18 columns: "  Screens:" is 10
// characters and 8 blanks follow. The level 2 index is shown with its link prefix, as it stands in
// the file, and an empty lookup becomes "-".
TEST(OutlineTest, TheWorkedExampleInLevelsLabelsPaddedToColumn19) {
  IncludeDefinition p;
  ASSERT_TRUE(ParseIncludeFile(CrLf(kWorkedExample), p).Ok());
  EXPECT_EQ(Outline(p, true),
            "Level 1: CUSTOMER\n"
            "  Screens:        CUSTSCR\n"
            "  Search screen:  -\n"
            "  Index A:        CUSTNO\n"
            "    Fields:       CUSTNO\n"
            "    Description:  Customers by number\n"
            "  Index B:        NAME+CITY\n"
            "    Fields:       NAME, CITY\n"
            "    Description:  Customers by name\n"
            "\n"
            "Level 2: ORDERS\n"
            "  Linked by:      CUSTNO (key CUSTNO)\n"
            "  Screens:        ORDSCR\n"
            "  Search screen:  ORDSRCH\n"
            "  Index A:        CUSTNO+STR(ORDNO,6,0)\n"
            "    Fields:       ORDNO\n"
            "    Description:  Orders by number\n");
}

TEST(OutlineTest, BytesOutsidePrintableAsciiAreShownForAPerson) {
  // Code page 437: 81h is "ü", E1h "ß".
  EXPECT_EQ(Readable(std::string("Kunden ") + '\x81' + "ber Stra" + '\xE1' + "e", true),
            "Kunden über Straße");
  // The escape byte is spelled out while the printable "[31m" stays, so a file cannot change the
  // colours of the terminal it is shown on.
  EXPECT_EQ(Readable("a\x1b[31m\x7f", true), "a\\x1b[31m\\x7f");
  EXPECT_EQ(Readable("\x81", false), "\\x81") << "a locale without the character";
}

class ShowTest : public ModelTest {
 protected:
  // Runs ShowIncludeFile as from the command line, with the program name as argv[0]. The pointers
  // refer to the strings in args, which live until the call returns. Both streams are caught in
  // memory, and out_ and err_ hold the text of the latest call.
  int Show(std::vector<std::string> args) {
    std::vector<const char*> argv = {"dbdef"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    test_support::MemoryFile out, err;
    const int code =
        ShowIncludeFile(static_cast<int>(argv.size()), argv.data(), out.File(), err.File());
    out_ = out.Text();
    err_ = err.Text();
    return code;
  }
  std::string out_, err_;
};

TEST_F(ShowTest, EachKindOfFileHasItsExitCode) {
  const std::string inc = (dir_ / "app.inc").string();
  struct Case {
    std::string what;
    std::string bytes;  // of app.inc; "-" for no file
    std::vector<std::string> args;
    int code;
    std::string out;  // a part of standard output ("" for none at all)
    std::string err;  // a part of standard error ("" for none at all)
  };
  // Exit code 0 means a definition was shown, 12 that the file holds the message of a stopped run,
  // which is passed on to standard output, 13 that the file is unreadable or not valid, and 4 that
  // the arguments are wrong. An empty string for the bytes makes an empty file, which is a
  // different case from "-".
  const std::vector<Case> cases = {
      {"a definition", CrLf(kWorkedExample), {"--show", inc}, 0, "Level 2: ORDERS\n", ""},
      {"the = form", CrLf(kWorkedExample), {"--show=" + inc}, 0, "Level 1: CUSTOMER\n", ""},
      {"a failed run's message",
       CrLf({" Database definition aborted by user.", "<<STOP>>"}),
       {"--show", inc},
       12,
       " Database definition aborted by user.\n<<STOP>>\n",
       ""},
      {"no such file",
       "-",
       {"--show", inc},
       13,
       "",
       inc + ": cannot be read (No such file or directory)"},
      {"an empty file", "", {"--show", inc}, 13, "", inc + " line 1: the file is empty"},
      {"not an include file",
       "hello\r\n",
       {"--show", inc},
       13,
       "",
       inc + " line 1: not a directive of the include file"},
      {"no name", "-", {"--show"}, 4, "", "--show needs the name of an include file"},
      {"two names", "-", {"--show", inc, inc}, 4, "", "--show takes one include file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the file of the case before, so that the cases marked "-" really find none. Removing
    // a file that does not exist is no error.
    std::filesystem::remove(inc);
    if (c.bytes != "-") WriteFile(inc, c.bytes);
    EXPECT_EQ(Show(c.args), c.code);
    // An empty expectation is strict: the stream must have no text at all. Otherwise a part of it
    // is enough.
    if (c.out.empty()) {
      EXPECT_EQ(out_, "");
    } else {
      EXPECT_NE(out_.find(c.out), std::string::npos) << out_;
    }
    if (c.err.empty()) {
      EXPECT_EQ(err_, "");
    } else {
      // Searching back from position 0 matches at the start only, so the message must open with
      // "dbdef: " and may go on after the expected part.
      EXPECT_EQ(err_.rfind("dbdef: " + c.err, 0), 0u) << err_;
    }
  }
}

}  // namespace
}  // namespace dbdef::test
