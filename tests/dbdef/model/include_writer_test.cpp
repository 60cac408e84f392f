/*
 * Fills the definition model by hand, runs WriteIncludeFile and compares the bytes of the include
 * file with the expected directives, then repeats the run with writes that fail. Data goes from
 * the global Model() through the open Files().IncludeText to disk, where it is read back. Both
 * globals are shared, so the fixture resets them and creates the include file before a test body
 * runs. A test sets counts and names first, calls InitDefinitionModel, and then fills in levels,
 * links and indexes. The failure tests reuse the worked example and expect exit code 6 and a
 * message on the screen.
 */
#include "dbdef/model/include_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "model_fixture.h"
#include "tests/dbdef/worked_example.h"

namespace dbdef::test {
namespace {

// Appends one index to a database. The first argument is a database number, not a level, which
// matters once the two differ. Indexes and field names count from 1, so IndexCount is raised
// before it is used, and fields[0] goes to FieldNames[1]. Table sizes are not checked here, so
// callers must stay within them.
void AddIndex(int database, std::string_view expression, std::vector<std::string> fields,
              std::string_view description) {
  IndexSet& set = Model().IndexSets[database];
  IndexDefinition& index = set.Indexes[++set.IndexCount];
  index.Expression = expression;
  index.Description = description;
  index.IndexFieldCount = static_cast<std::int16_t>(fields.size());
  for (std::size_t f = 0; f < fields.size(); ++f) index.FieldNames[f + 1] = fields[f];
}

// The worked example: CUSTOMER over ORDERS, linked by CUSTNO.
void FillWorkedExample() {
  DefinitionModel& m = Model();
  m.DatabaseCount = 2;
  m.Databases[1].Name = "CUSTOMER";
  m.Databases[2].Name = "ORDERS";
  m.ScreenCount = 3;
  m.ScreenNames[1] = "CUSTSCR";
  m.ScreenNames[2] = "ORDSCR";
  m.ScreenNames[3] = "ORDSRCH";
  // Comes after the counts and names and before the level data. The tests rely on it to pair level
  // l with database l: this example sets no Levels[l].Database, yet level 2 must come out as
  // ORDERS.
  InitDefinitionModel();
  m.Levels[1].ScreenTotal = 1;
  m.Levels[1].ScreenNumbers[1] = 1;
  AddIndex(1, "CUSTNO", {"CUSTNO"}, "Customers by number");
  AddIndex(1, "NAME+CITY", {"NAME", "CITY"}, "Customers by name");
  // The link is stored with the upper database but is written under the level below it, here as
  // the link lines of level 2.
  m.Databases[1].LinkField = "CUSTNO";
  m.Databases[1].LinkExpression = "CUSTNO";
  m.Levels[2].ScreenTotal = 1;
  m.Levels[2].ScreenNumbers[1] = 2;
  m.Levels[2].SearchScreen = "ORDSRCH";
  AddIndex(2, "STR(ORDNO,6,0)", {"ORDNO"}, "Orders by number");
  // Tests below that do not set these two flags for a level still expect its complete output.
  for (int l = 1; l <= 2; ++l) m.Levels[l].Entered = m.Levels[l].Defined = true;
}

class IncludeWriterTest : public ModelTest {
 protected:
  void SetUp() override {
    // Must run first: it resets the model state, which would undo the include name and the open
    // file set up here.
    ModelTest::SetUp();
    include_ = dir_ / "app.inc";
    Files().IncludeName = include_.string();
    ASSERT_EQ(Files().IncludeText.Create(include_.string()), 0);
  }
  // Writes the model; returns the file's lines (each must end in CR LF).
  std::vector<std::string> Written() {
    // The file is closed after this call, so a test that wants a second run has to call Create
    // again first.
    WriteIncludeFile();
    EXPECT_FALSE(Files().IncludeText.IsOpen()) << "the writer closes the file";
    std::string bytes = ReadFile(include_);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
      std::size_t end = bytes.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "a line without CR LF";
      // Leaving the loop here is needed for it to end: npos + 2 wraps round to 1, and the search
      // would start over near the front of the file.
      if (end == std::string::npos) break;
      lines.push_back(bytes.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
  fs::path include_;
};

TEST_F(IncludeWriterTest, TheWorkedExampleIsItsTwentySevenLinesByteForByte) {
  FillWorkedExample();
  WriteIncludeFile();
  EXPECT_EQ(ReadFile(include_), CrLf(kWorkedExample));
}

TEST_F(IncludeWriterTest, AThirdLevelCarriesTheLinksOfBothLevelsAbove) {
  FillWorkedExample();
  DefinitionModel& m = Model();
  m.DatabaseCount = 3;
  m.Databases[3].Name = "ITEMS";
  // Field and expression differ on purpose. ORDNO must appear in dbf3link, while ORDNO2 must
  // appear in dbf3linkstr and in the prefix of the index expressions.
  m.Databases[2].LinkField = "ORDNO";
  m.Databases[2].LinkExpression = "ORDNO2";
  // InitDefinitionModel ran while the model had two databases, so the third level is given its
  // database by hand.
  m.Levels[3].Database = 3;
  m.Levels[3].ScreenTotal = 2;
  m.Levels[3].ScreenNumbers[1] = 3;
  m.Levels[3].ScreenNumbers[2] = 1;
  AddIndex(3, "ITEMNO", {"ITEMNO"}, "");
  AddIndex(3, "PART", {"PART"}, "Items by part");

  auto lines = Written();
  // The 27 lines of the example, then 17 for level 3: the 16 listed below and the lookup line.
  ASSERT_EQ(lines.size(), 27u + 17u);
  // The new link in database 2 must not disturb levels 1 and 2, because it belongs to the step
  // from level 2 to level 3.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 27), kWorkedExample);
  const std::vector<std::string> third = {
      "<<**>>",
      "<<SET dbf3scr1=ORDSRCH>>",
      "<<SET dbf3scr2=CUSTSCR>>",
      "<<SET dbf3scrtot=2>>",
      "<<SET dbfname3=ITEMS>>",
      "<<SET dbf3ind1=CUSTNO+ORDNO2+ITEMNO>>",
      "<<SET dbf3ind1f1=ITEMNO>>",
      "<<SET dbf3ind1ft=1>>",
      "<<SET dbf3indsc1=>>",
      "<<SET dbf3ind2=CUSTNO+ORDNO2+PART>>",
      "<<SET dbf3ind2f1=PART>>",
      "<<SET dbf3ind2ft=1>>",
      "<<SET dbf3indsc2=Items by part>>",
      "<<SET dbf3indtot=2>>",
      "<<SET dbf3link=ORDNO>>",
      "<<SET dbf3linkstr=ORDNO2>>",
  };
  std::vector<std::string> tail(lines.begin() + 27, lines.end());
  tail.pop_back();  // compare the lookup line on its own
  EXPECT_EQ(tail, third);
  EXPECT_EQ(lines.back(), "<<SET dbf3lookup=>>");
}

TEST_F(IncludeWriterTest, ASingleLevelHasNoLinkLinesAndNoPrefix) {
  DefinitionModel& m = Model();
  m.DatabaseCount = 1;
  m.Databases[1].Name = "ONLY";
  m.ScreenCount = 1;
  m.ScreenNames[1] = "S";
  InitDefinitionModel();
  m.Databases[1].LinkField = "IGNORED";  // a link below the last level leads nowhere
  m.Databases[1].LinkExpression = "IGNORED";
  m.Levels[1].ScreenTotal = 1;
  AddIndex(1, "K", {"K"}, "");
  EXPECT_EQ(Written(),
            (std::vector<std::string>{
                "<<**>>", "<<SET dbf1scr1=S>>", "<<SET dbf1scrtot=1>>", "<<SET dbfname1=ONLY>>",
                "<<SET dbf1ind1=K>>", "<<SET dbf1ind1f1=K>>", "<<SET dbf1ind1ft=1>>",
                "<<SET dbf1indsc1=>>", "<<SET dbf1indtot=1>>", "<<SET dbf1lookup=>>"}));
}

TEST_F(IncludeWriterTest, PrefixAndExpressionAreCutTo255Characters) {
  DefinitionModel& m = Model();
  m.DatabaseCount = 4;
  m.ScreenCount = 1;
  m.ScreenNames[1] = "S";
  for (int d = 1; d <= 4; ++d) m.Databases[d].Name = "DB" + std::to_string(d);
  InitDefinitionModel();
  // The lengths make the limit fall inside the second link. After level 1 the prefix has 200 + 1 =
  // 201 characters; after level 2 it would have 201 + 100 + 1 = 302, which is beyond 255.
  const std::string a(200, 'a');
  const std::string b(100, 'b');
  m.Databases[1].LinkExpression = a;
  m.Databases[2].LinkExpression = b;
  m.Databases[3].LinkExpression = "C";
  for (int d = 1; d <= 4; ++d) {
    m.Databases[d].LinkField = "F";
    m.Levels[d].ScreenTotal = 1;
    AddIndex(d, std::string(100, 'x'), {"X"}, "");
  }
  auto lines = Written();
  // Returns the expression of a level's first index without the directive around it; the 2 taken
  // off the length is the closing ">>". A line that is not found gives "missing", so the
  // comparison fails with a readable text.
  auto indLine = [&](int level) {
    std::string head = "<<SET dbf" + std::to_string(level) + "ind1=";
    for (const auto& l : lines)
      if (l.rfind(head, 0) == 0) return l.substr(head.size(), l.size() - head.size() - 2);
    return std::string("missing");
  };
  EXPECT_EQ(indLine(1), std::string(100, 'x'));
  // Level 2: 201 characters of prefix, then the first 54 of the expression.
  EXPECT_EQ(indLine(2), a + "+" + std::string(54, 'x'));
  // Level 3: the prefix itself is full at 255 and nothing of the expression fits.
  const std::string full = (a + "+" + b + "+").substr(0, 255);
  EXPECT_EQ(indLine(3), full);
  // Level 4: the prefix stays at its 255 characters; nothing more joins it.
  EXPECT_EQ(indLine(4), full);
  // Reaching the last lookup line shows that cutting long expressions does not stop the output
  // early.
  EXPECT_EQ(lines.back(), "<<SET dbf4lookup=>>");
}

TEST_F(IncludeWriterTest, ADatabaseChosenOutOfListOrderIsWrittenUnderItsLevel) {
  DefinitionModel& m = Model();
  m.DatabaseCount = 3;
  m.ScreenCount = 3;
  for (int i = 1; i <= 3; ++i) {
    m.Databases[i].Name = "DB" + std::to_string(i);
    m.ScreenNames[i] = "S" + std::to_string(i);
  }
  InitDefinitionModel();
  // Database 3 on level 1, so the order is 3, 2, 1; screens stay with the levels.
  m.Levels[1].Database = 3;
  // Level 2 keeps database 2. Links follow the levels, not the database numbers: level 2 takes E3
  // from database 3 above it, and level 3 collects E3 and then E2, which gives E3+E2+ONE.
  m.Levels[3].Database = 1;
  for (int l = 1; l <= 3; ++l) {
    m.Levels[l].ScreenTotal = 1;
    m.Levels[l].ScreenNumbers[1] = static_cast<std::uint8_t>(l);
  }
  AddIndex(3, "THREE", {"T1", "T2"}, "of three");
  AddIndex(3, "THREE2", {"T3"}, "");
  AddIndex(2, "TWO", {"W"}, "of two");
  AddIndex(1, "ONE", {"O"}, "of one");
  m.Databases[3].LinkField = "L3";
  m.Databases[3].LinkExpression = "E3";
  m.Databases[2].LinkField = "L2";
  m.Databases[2].LinkExpression = "E2";

  auto lines = Written();
  const std::vector<std::string> expected = {
      "<<**>>",
      "<<SET dbf1scr1=S1>>",
      "<<SET dbf1scrtot=1>>",
      "<<SET dbfname1=DB3>>",
      "<<SET dbf1ind1=THREE>>",
      "<<SET dbf1ind1f1=T1>>",
      "<<SET dbf1ind1f2=T2>>",
      "<<SET dbf1ind1ft=2>>",
      "<<SET dbf1indsc1=of three>>",
      "<<SET dbf1ind2=THREE2>>",
      "<<SET dbf1ind2f1=T3>>",
      "<<SET dbf1ind2ft=1>>",
      "<<SET dbf1indsc2=>>",
      "<<SET dbf1indtot=2>>",
      "<<SET dbf1lookup=>>",
      "<<**>>",
      "<<SET dbf2scr1=S2>>",
      "<<SET dbf2scrtot=1>>",
      "<<SET dbfname2=DB2>>",
      "<<SET dbf2ind1=E3+TWO>>",
      "<<SET dbf2ind1f1=W>>",
      "<<SET dbf2ind1ft=1>>",
      "<<SET dbf2indsc1=of two>>",
      "<<SET dbf2indtot=1>>",
      "<<SET dbf2link=L3>>",
      "<<SET dbf2linkstr=E3>>",
      "<<SET dbf2lookup=>>",
      "<<**>>",
      "<<SET dbf3scr1=S3>>",
      "<<SET dbf3scrtot=1>>",
      "<<SET dbfname3=DB1>>",
      "<<SET dbf3ind1=E3+E2+ONE>>",
      "<<SET dbf3ind1f1=O>>",
      "<<SET dbf3ind1ft=1>>",
      "<<SET dbf3indsc1=of one>>",
      "<<SET dbf3indtot=1>>",
      "<<SET dbf3link=L2>>",
      "<<SET dbf3linkstr=E2>>",
      "<<SET dbf3lookup=>>",
  };
  EXPECT_EQ(lines, expected);
}

// ---- write failures: error 6 ----

class WriteFailureTest : public IncludeWriterTest {
 protected:
  void SetUp() override {
    IncludeWriterTest::SetUp();
    // Needs the model that the base SetUp has just reset, so it must follow that call.
    FillWorkedExample();
    // The database list file, which every error from the loading on removes.
    list_ = dir_ / "QWD$$$$$.TMP";
    WriteFile(list_, "2\r\n");
    Files().InputName = list_.string();
  }
  // Runs the writer, which must end with error 6 after one key wait.
  void ExpectError6() {
    // 4400h is the code of F10, the key the message asks for. The queue is declared before the
    // backend that uses it, so it is destroyed after it.
    test_support::KeyQueue keys{0x4400};
    test_support::ScopedBackend headless(keys);
    EXPECT_EQ(ExitCodeOf([] { WriteIncludeFile(); }), 6);
    EXPECT_EQ(keys.KeysRead(), 1);
    std::string first = " Could not write into inlcude file " + Files().IncludeName;
    // Cells that were not written read as NUL, so the expected row is padded with NULs to 80
    // columns. The same call cuts the text at column 80 when the folder's path is long.
    first.resize(80, '\0');
    EXPECT_EQ(test_support::RowText(1), first);
    EXPECT_EQ(test_support::RowText(2, 1, 30), " press F10 to abort generation");
    EXPECT_FALSE(Files().IncludeText.IsOpen());
    EXPECT_FALSE(fs::exists(list_));
  }
  fs::path list_;
};

TEST_F(WriteFailureTest, AFullDeviceEndsWithError6OnTheScreen) {
  // On Linux this device opens normally and then refuses every write for lack of space, so Create
  // succeeds and the failure first shows in the writer.
  Files().IncludeName = "/dev/full";
  ASSERT_EQ(Files().IncludeText.Create("/dev/full"), 0);
  ExpectError6();
  // Only the include file was given; nothing else is left in the folder.
  std::vector<std::string> left;
  // The app.inc found here was created by the base SetUp; the database list file has to be gone.
  for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"app.inc"});
}

// Lets the file grow to limit bytes, then every write fails (as on a full disk).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Passing the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, write fails with an error that the writer can handle.
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit r = saved_;
    // Lowering the soft limit alone lets the destructor raise it again without special rights.
    r.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_;
};

TEST_F(WriteFailureTest, AFileWhoseWritingFailsAfterSomeLevelsIsLeftEmpty) {
  // Level 1 takes the first 15 of the 27 lines. Ten bytes more than their size puts the second
  // limit inside level 2, while 40 bytes end inside the third line of level 1.
  const std::size_t levelOne = CrLf({kWorkedExample.begin(), kWorkedExample.begin() + 15}).size();
  struct Case {
    std::string what;
    rlim_t limit;
  };
  const std::vector<Case> cases = {
      {"the first level fails part way", 40},
      {"the first level is written whole, the second fails", levelOne + 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case ended with the list file deleted and the include file closed, so both are
    // made anew, and the screen is cleared so that an old message cannot pass for a new one.
    WriteFile(list_, "2\r\n");
    ASSERT_EQ(Files().IncludeText.Create(include_.string()), 0);
    platform::Display() = platform::PcDisplay{};
    {
      // The limit applies to the whole process, so it is set after the preparing writes and lifted
      // at the end of this block.
      FileSizeLimit limit(c.limit);
      ExpectError6();
    }
    EXPECT_TRUE(fs::exists(include_));
    EXPECT_EQ(ReadFile(include_), "") << "no torn definition is left behind";
  }
}

}  // namespace
}  // namespace dbdef::test
