/*
 * Writes work files into a temporary folder and checks what LoadDatabaseList and
 * CheckScreenParamHeader make of them. The list file fills the counts, names and listed directory
 * in Model(); that directory and the database count are then what the header check works from.
 * Failures leave as a ProgramExit whose code the tests read, 1 for the list and 2 for the header,
 * with the message and <<STOP>> in the include file. That file must therefore be open before
 * either function is called, and created again after a failure.
 */
#include "dbdef/model/work_file_loader.h"

#include <gtest/gtest.h>

#include "common/records.h"
#include "model_fixture.h"
#include "tests/support/work_file_bytes.h"

namespace dbdef::test {
namespace {

// A fresh listing for each load, so that the files a test has just written are seen.
platform::FolderListings& Listings() {
  // The object is static so that the returned reference stays valid, and it is emptied on each
  // call. A caller that holds an earlier reference sees its listing emptied too.
  static platform::FolderListings listings;
  listings = {};
  return listings;
}

class LoaderTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    include_ = dir_ / "out.inc";
    Files().IncludeName = include_.string();
    ASSERT_EQ(Files().IncludeText.Create(include_.string()), 0);
  }
  // Loads a database list file of these bytes, written in small letters as scrscan does.
  int Load(std::string_view bytes) {
    // The loader is given the folder alone and has to find this name itself. The exit code is
    // returned as a number, with 0 for a normal return, so that success and failure can be
    // compared in the same way.
    WriteFile(dir_ / "qwd$$$$$.tmp", bytes);
    try {
      LoadDatabaseList(DosDir(), Listings());
    } catch (const platform::ProgramExit& e) {
      return e.Code;
    }
    return 0;
  }
  fs::path include_;
};

TEST_F(LoaderTest, ReadsCountsNamesAndTheListedDirectory) {
  ASSERT_EQ(Load("2\r\nCUSTOMER\r\nORDERS\r\n3\r\nCUSTSCR\r\nORDSCR\r\nordsrch\r\nC:\\APP\\\r\n"),
            0);
  const DefinitionModel& m = Model();
  EXPECT_EQ(m.DatabaseCount, 2);
  EXPECT_EQ(m.Databases[1].Name.View(), "CUSTOMER");
  EXPECT_EQ(m.Databases[2].Name.View(), "ORDERS");
  EXPECT_TRUE(m.Databases[1].Free && m.Databases[2].Free);
  // Entries beyond the count stay not free, so they cannot be taken for databases that may be
  // chosen.
  EXPECT_FALSE(m.Databases[3].Free);
  EXPECT_EQ(m.ScreenCount, 3);
  EXPECT_EQ(m.ScreenNames[3].View(), "ordsrch") << "names are taken exactly";
  EXPECT_EQ(m.ListedWorkDirectory.View(), "C:\\APP\\");
  EXPECT_FALSE(Files().InputText.IsOpen());
  EXPECT_EQ(Files().InputName, (dir_ / "qwd$$$$$.tmp").string()) << "found in any case";
  EXPECT_EQ(ReadFile(include_), "");
}

// What a list file must give. Where fewer names are listed than the count says, the remaining ones
// are not checked, as with the 36 screens below.
struct LoadCase {
  std::string what;
  std::string bytes;
  int databases;
  std::vector<std::string> names;
  int screens;
  std::vector<std::string> screenNames;
  std::string listed;
};

TEST_F(LoaderTest, TheNumberRuleAndShortLinesAsTheyStand) {
  // A count skips blanks, control characters and line ends before its digits, and whatever follows
  // a blank after them is dropped: "  \t1 trailing words" gives 1, and the next name is read from
  // the next line. Names keep their blanks and are cut at 8 characters, so ABCDEFGHIJ gives
  // ABCDEFGH and the IJ does not become a name of its own. A negative database count is stored as
  // it stands.
  const std::vector<LoadCase> cases = {
      {"long names keep 8 characters, the next name comes from the next line",
       "2\r\nABCDEFGHIJ\r\n B \r\n1\r\nSCREEN1234\r\nD\\\r\n",
       2,
       {"ABCDEFGH", " B "},
       1,
       {"SCREEN12"},
       "D\\"},
      {"a screen count of 0 takes the next line as the directory",
       "1\r\nA\r\n0\r\nW\\\r\n",
       1,
       {"A"},
       0,
       {},
       "W\\"},
      {"blanks, control characters and line ends before a count are skipped",
       "\r\n  \t1 trailing words\r\nA\r\n\r\n\x01 +2\r\nS1\r\nS2\r\nW\\\r\n",
       1,
       {"A"},
       2,
       {"S1", "S2"},
       "W\\"},
      {"LF line ends", "1\nA\n1\nS\nW\\\n", 1, {"A"}, 1, {"S"}, "W\\"},
      {"a file that ends early reads missing lines as empty and counts as 0",
       "2\r\nA\r\n",
       2,
       {"A", ""},
       0,
       {},
       ""},
      {"an empty file gives a count of 0", "", 0, {}, 0, {}, ""},
      {"a negative database count reads no names", "-1\r\n0\r\nW\\\r\n", -1, {}, 0, {}, "W\\"},
      {"ten databases and 36 screens fit",
       "10\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n36\r\n" +
           [] {
             // Builds the lines S1 to S36, one name for each screen the table can hold.
             std::string s;
             for (int i = 1; i <= 36; ++i) s += "S" + std::to_string(i) + "\r\n";
             return s;
           }() +
           "W\\\r\n",
       10,
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
       36,
       {},
       "W\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from an empty model, since a short file would otherwise seem to have names left over
    // from the case before.
    Model() = DefinitionModel{};
    ASSERT_EQ(Load(c.bytes), 0);
    const DefinitionModel& m = Model();
    EXPECT_EQ(m.DatabaseCount, c.databases);
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(m.Databases[i + 1].Name.View(), c.names[i]);
      EXPECT_TRUE(m.Databases[i + 1].Free);
    }
    EXPECT_EQ(m.ScreenCount, c.screens);
    for (std::size_t i = 0; i < c.screenNames.size(); ++i)
      EXPECT_EQ(m.ScreenNames[i + 1].View(), c.screenNames[i]);
    EXPECT_EQ(m.ListedWorkDirectory.View(), c.listed);
    // The include file is created once, in SetUp, so this also shows that none of the earlier
    // cases wrote to it.
    EXPECT_EQ(ReadFile(include_), "");
  }
}

struct FailCase {
  std::string what;
  std::string bytes;
};

TEST_F(LoaderTest, UnreadableCountsAndInputBeyondTheTablesAreError1WithoutAStatusLine) {
  // 65538 is 65536 + 2: kept in 16 bits it would become 2 and match the two names that follow.
  // Eleven databases, 37 screens and 256 characters each go one past their limit. The letter
  // directly after the digits makes "2x" an error, while "1 trailing words" above is accepted.
  const std::vector<FailCase> cases = {
      {"a count that is not a number", "two\r\nA\r\n"},
      {"a count with letters after its digits", "2x\r\nA\r\nB\r\n0\r\nW\\\r\n"},
      {"a lone sign", "-\r\n"},
      {"a screen count that is not a number", "1\r\nA\r\nmany\r\nW\\\r\n"},
      {"a count beyond the 16-bit range, which must not wrap to 2", "65538\r\nA\r\nB\r\n"},
      {"more than 10 databases", "11\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n"},
      {"more than 36 screens", "1\r\nA\r\n37\r\n"},
      {"a negative screen count", "1\r\nA\r\n-1\r\nW\\\r\n"},
      {"a listed directory longer than 255 characters", "1\r\nA\r\n0\r\n" + std::string(256, 'd')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Files().IncludeText.Create(include_.string()), 0);
    Model() = DefinitionModel{};
    EXPECT_EQ(Load(c.bytes), 1);
    EXPECT_EQ(ReadFile(include_), CrLf({" could  not read the temporary file", "<<STOP>>"}));
    EXPECT_FALSE(fs::exists(dir_ / "qwd$$$$$.tmp")) << "the database list file is deleted";
    // Even after a failure the counts must not point beyond the tables, so code that runs on the
    // way out can still loop over them.
    EXPECT_LE(Model().DatabaseCount, kMaxDatabases);
    EXPECT_GE(Model().ScreenCount, 0);
    EXPECT_LE(Model().ScreenCount, kMaxScreens);
  }
}

TEST_F(LoaderTest, AMissingListFileIsError1WithItsDosStatus) {
  Model() = DefinitionModel{};
  // The folder exists but the list file does not, which is DOS status 2 and adds a line of its own
  // to the message. The second call names a folder that does not exist, which is status 3 and adds
  // none.
  EXPECT_EQ(ExitCodeOf([&] { LoadDatabaseList(DosDir(), Listings()); }), 1);
  EXPECT_EQ(ReadFile(include_),
            CrLf({" could  not read the temporary file", "File not found", "<<STOP>>"}));
  ASSERT_EQ(Files().IncludeText.Create(include_.string()), 0);
  EXPECT_EQ(ExitCodeOf([&] { LoadDatabaseList(DosDir() + "nowhere\\", Listings()); }), 1);
  EXPECT_EQ(ReadFile(include_), CrLf({" could  not read the temporary file", "<<STOP>>"}))
      << "path not found (3) has no status line";
}

class HeaderTest : public LoaderTest {
 protected:
  // A screen parameter file whose header lists this many databases, in small letters.
  void WriteHeader(std::uint16_t databases, std::size_t size = common::kRecordSize) {
    // A size below a whole record cuts the header short while the count in it stays right.
    WriteFile(dir_ / "ktp$$$$$.tmp", test_support::ParamHeaderBytes(databases).substr(0, size));
  }
  int Check() {
    Model().DatabaseCount = 2;
    // The header check takes its folder from the model, where loading the list would have put it.
    Model().ListedWorkDirectory = DosDir();
    return ExitCodeOf([] {
      CheckScreenParamHeader(Listings());
      // A normal return throws code 0 itself, so that ExitCodeOf has an exit to report in both
      // outcomes.
      throw platform::ProgramExit{0};
    });
  }
};

TEST_F(HeaderTest, AMatchingHeaderKeepsTheFileOpenWithItsHeaderRead) {
  WriteHeader(2);
  EXPECT_EQ(Check(), 0);
  EXPECT_TRUE(Files().ScreenParamFile.IsOpen());
  // The record stays decoded from the shared buffer, so later steps can use the header without
  // reading it again.
  EXPECT_EQ(common::ParamHeader::Decode(Files().ScreenParamRecord).DatabaseCount, 2);
  EXPECT_EQ(ReadFile(include_), "");
}

TEST_F(HeaderTest, AnyHeaderThatDoesNotListTheSameDatabasesIsError2) {
  struct Case {
    std::string what;
    bool write;
    std::uint16_t databases;
    std::size_t size;
  };
  // The third case has the matching count of 2 and fails only because 60 bytes are not a whole
  // record. All three end with the same message, even where the file is missing.
  const std::vector<Case> cases = {
      {"3 databases against 2", true, 3, common::kRecordSize},
      {"a file that is missing", false, 0, 0},
      {"a header cut short", true, 2, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "ktp$$$$$.tmp");
    if (c.write) WriteHeader(c.databases, c.size);
    ASSERT_EQ(Files().IncludeText.Create(include_.string()), 0);
    // Clears the buffer, so that a header left from an earlier read cannot make a short or missing
    // file look right.
    Files().ScreenParamRecord = {};
    EXPECT_EQ(Check(), 2);
    EXPECT_EQ(ReadFile(include_),
              CrLf({"  ERROR: # of dbfs in TMP is not the same as in the KTP file", "<<STOP>>"}));
    EXPECT_FALSE(Files().ScreenParamFile.IsOpen());
    // Unlike the database list file, which an error deletes, this one is left where it was.
    EXPECT_EQ(fs::exists(dir_ / "ktp$$$$$.tmp"), c.write) << "the screen parameter file stays";
  }
}

}  // namespace
}  // namespace dbdef::test
