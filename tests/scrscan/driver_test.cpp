// The scanner's run on real work directories: command line, selection file, screens,
// database numbering, the chain and its groups, the database list file.
#include "scrscan/driver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scrscan/scan_fixture.h"

namespace scrscan::testing {
namespace {

using DriverTest = ScanDir;

// A command line that is not the launcher word and a work directory does nothing, and
// says so in one line.
TEST_F(DriverTest, AWrongCommandLineTouchesNothingAndSaysSo) {
  // The directory is set up so that a proper scan would succeed. If a wrong command line got
  // through, it would change the selection file or create one of the two output files, and the
  // checks in the loop would see it.
  Select({"S1"});
  Put("S1.ATR", Atr(1, {Field("A")}));
  // The selection file and the message log are one file under one name: a scan reads its screens
  // from it and then overwrites it with messages. Comparing its text before and after therefore
  // shows whether a scan took place.
  const std::string selection = Get(kLog);
  std::string word = kLauncherWord;
  std::transform(word.begin(), word.end(), word.begin(), ::tolower);
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const std::string wrongWord =
      "scrscan: the first argument is not the launcher word; nothing was done\n";
  // The cases also fix the order of the checks. A single empty argument is reported as a wrong
  // word, not as a wrong count, while the right word alone gets as far as the count and is told "1
  // given".
  const std::vector<Case> cases = {
      {{},
       "scrscan: no arguments; the launcher word and the work directory are needed; nothing "
       "was done\n"},
      {{word, Dos()}, wrongWord},
      {{word + "X", Dos()}, wrongWord},
      {{""}, wrongWord},
      {{kLauncherWord},
       "scrscan: two arguments are needed, the launcher word and the work directory; 1 given; "
       "nothing was done\n"},
      {{kLauncherWord, Dos(), "more"},
       "scrscan: two arguments are needed, the launcher word and the work directory; 3 given; "
       "nothing was done\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    test_support::MemoryFile err;
    // A refused command line still returns 0, so only the line in err tells it from a scan that
    // ran.
    EXPECT_EQ(scrscan::Run(c.args, err.File(), Dos()), 0);
    EXPECT_EQ(err.Text(), c.line);
    EXPECT_EQ(Get(kLog), selection);
    EXPECT_FALSE(Has(kParams));
    EXPECT_FALSE(Has(kList));
  }
}

TEST_F(DriverTest, EmptyScreenList) {
  Put(kLog, "0\r\n");  // no screen directory line is needed for no screens
  EXPECT_EQ(Scan(), "");
  EXPECT_EQ(Get(kLog), "\x1a");
  EXPECT_EQ(Records().size(), 1u);
  // The members are status, first field record, database count and the finished mark. With no
  // fields FirstField stays 0, and the finished mark is set even though nothing was scanned.
  EXPECT_EQ(Header(), (common::ParamHeader{0, 0, 0, 1}));
  // The list file holds a count and then that many database names, a count and then that many
  // screen names, and last the work directory with its backslash. Both counts are written even
  // when they are 0.
  EXPECT_EQ(Get(kList), "0\r\n0\r\n" + Dos() + "\r\n");
}

TEST_F(DriverTest, ThreeScreensSecondFatal) {
  Select({"S1", "S2", "S3"});
  Put("S1.ATR", Atr(1, {Field("A")}));
  Put("S2.ATR", Atr(2, {Field("B")}, "<<BAD>>"));
  Put("S3.ATR", Atr(1, {Field("C")}, "<<BAD>>"));  // would add a message if opened
  Put(kList, "old list\r\n");
  EXPECT_EQ(Scan(), "");
  EXPECT_EQ(Get(kLog), "< Fatal error > in screen S2\r\n  Not a valid S2.ATR file.\r\n\x1a");
  std::vector<common::RecordBytes> records = Records();
  // One header, three screen records and the single field of S1 make 5. Room is kept for every
  // selected screen, so the first field is record 1 + 3 = 4 although only S1 was stored.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(Header(), (common::ParamHeader{2, 4, 1, 1}));
  common::ScreenRecord s1 = ScreenAt(1);
  EXPECT_EQ(s1.FieldCount, 1);
  EXPECT_EQ(s1.Flags[18], 1);
  // The records of S2, which failed, and of S3, which was not reached, stay all zero. S1 still
  // gets its group start and Flags[18], so the chain is worked through after a fatal error as
  // well.
  EXPECT_EQ(records[2], common::RecordBytes{});
  EXPECT_EQ(records[3], common::RecordBytes{});
  EXPECT_EQ(FieldAt(4).GroupStart, 1);
  EXPECT_FALSE(Has(kList));  // the former one went before the new parameter file came
}

TEST_F(DriverTest, WarningThenCleanAndMissingScreen) {
  Select({"S1", "NOFILE", "S2"});
  Put("S1.ATR", Atr(1, {Field("1X")}));
  Put("S2.ATR", Atr(1, {Field("B", "ITEMS")}));
  // A screen without a file is told only on standard error. It adds nothing to the message log,
  // the status stays at the 1 of S1's warning, and the list file is still written with NOFILE in
  // its place.
  EXPECT_EQ(Scan(),
            "scrscan: screen NOFILE: no screen attribute file " + Path("NOFILE.ATR") + "\n");
  EXPECT_EQ(Header().Status, 1);
  EXPECT_EQ(Get(kLog), "< Warning > in screen S1\r\n  Invalid variable name 1X\r\n\r\n\x1a");
  common::ScreenRecord missing = ScreenAt(2);
  EXPECT_EQ(missing.FieldCount, 0);
  EXPECT_EQ(missing.Flags, (std::array<std::uint8_t, 26>{}));  // Flags[18] cleared by pass 2
  EXPECT_EQ(Get(kList), "2\r\nCUST\r\nITEMS\r\n3\r\nS1\r\nNOFILE\r\nS2\r\n" + Dos() + "\r\n");
}

TEST_F(DriverTest, ScreenNamesKeptAsReadAndFilesFoundInAnyCase) {
  Put(kLog, Lines({"2", Dir() + "/screens", "custscr", "Long_Name_Cut"}));
  Put("screens/CUSTSCR.ATR", Atr(1, {Field("A")}));
  // The selected name Long_Name_Cut is cut to eight characters, Long_Nam, before the file is
  // looked for, so this file matches it without regard to case. The list file keeps the cut name
  // in the case it was typed.
  Put("screens/LONG_NAM.atr", Atr(1, {Field("B")}));
  Scan({kLauncherWord, Dir()});  // no backslash at the end of either directory
  EXPECT_EQ(Records().size(), 5u);
  EXPECT_EQ(Get(kList), "1\r\nCUST\r\n2\r\ncustscr\r\nLong_Nam\r\n" + Dos() + "\r\n");
}

TEST_F(DriverTest, DirectoriesUpTo255Characters) {
  // A work directory of exactly 255 characters with its backslash is carried whole.
  std::string deep = Dir();
  // Each round adds a slash and at most 40 characters, and the last one is cut to land on 254.
  // From 200 characters the first round gives 241, and the second adds 1 + 12 to reach 254; the
  // backslash makes 255.
  while (deep.size() < 254)
    deep += "/" + std::string(std::min<std::size_t>(40, 253 - deep.size()), 'd');
  ASSERT_EQ(deep.size() + 1, 255u);
  fs::create_directories(deep);
  // The fixture's Put, Get and Has take paths relative to its own directory, so the part of deep
  // below that directory is cut out for them.
  std::string sub = deep.substr(Dir().size() + 1);
  Put(sub + "/" + kLog, Lines({"1", deep, "S1"}));
  Put(sub + "/S1.ATR", Atr(1, {Field("A")}));
  test_support::MemoryFile err;
  scrscan::Run({kLauncherWord, deep}, err.File(), Dos());
  EXPECT_EQ(err.Text(), "");
  EXPECT_EQ(Get(sub + "/" + kLog), "\x1a");
  EXPECT_TRUE(Has(sub + "/" + kParams));
  // The list file is read from the fixture's directory, which is the last argument of Run, while
  // the log and the parameter file were in deep. Only the last line of the list names deep.
  EXPECT_EQ(Get(kList), "1\r\nCUST\r\n1\r\nS1\r\n" + deep + "\\\r\n");
}

TEST_F(DriverTest, LongerDirectoriesAreRefusedTouchingNothing) {
  std::string tooLong = Dir() + "/" + std::string(260, 'x');
  test_support::MemoryFile err;
  scrscan::Run({kLauncherWord, tooLong}, err.File(), Dos());
  EXPECT_NE(err.Text().find("longer than 255"), std::string::npos) << err.Text();

  // A screen directory that is too long: the selection file stays as it was.
  const std::string selection = Lines({"1", Dir() + "/" + std::string(252, 's'), "S1"});
  // The directory's length has to be checked before the selection file is overwritten, because
  // that same file would become the message log and the user's selection would be lost.
  Put(kLog, selection);
  std::string e = Scan();
  EXPECT_NE(e.find("screen directory"), std::string::npos) << e;
  EXPECT_EQ(Get(kLog), selection);
  EXPECT_FALSE(Has(kParams));
  EXPECT_FALSE(Has(kList));
}

TEST_F(DriverTest, UnreadableSelectionFileCreatesNothing) {
  // Missing, and a folder in its place.
  std::string e = Scan();
  EXPECT_NE(e.find("cannot read the selection file"), std::string::npos) << e;
  // This also needs the first run to have left no file under this name, or the folder could not be
  // made.
  fs::create_directory(Path(kLog));
  e = Scan();
  EXPECT_NE(e.find("cannot read the selection file"), std::string::npos) << e;
  EXPECT_FALSE(Has(kParams));
  EXPECT_FALSE(Has(kList));
}

TEST_F(DriverTest, EmptyWorkDirectoryArgumentIsTheRootFolder) {
  // "\" names the root folder, which holds no selection file here; nothing is made in
  // the current folder either.
  if (fs::exists("/kte$$$$$.tmp")) GTEST_SKIP() << "the root folder holds a selection file";
  test_support::MemoryFile err;
  scrscan::Run({kLauncherWord, ""}, err.File(), Dos());
  EXPECT_NE(err.Text().find("/kte$$$$$.tmp"), std::string::npos) << err.Text();
  EXPECT_FALSE(Has(kList));
}

TEST_F(DriverTest, MalformedSelectionFileIsAFatalOutcome) {
  struct Case {
    std::string selection, reason;
  };
  // All 37 names are supplied, so that the case is refused for its count and not because the list
  // of screens ends early.
  std::vector<std::string> names(37, "S");
  std::vector<std::string> many = {"37", Dir()};
  many.insert(many.end(), names.begin(), names.end());
  const Case cases[] = {
      {"", "Line 1 does not hold the number of screens"},
      {"three\r\n", "Line 1 does not hold the number of screens"},
      {"\r\n", "Line 1 does not hold the number of screens"},
      {Lines(many), "The number of screens must be 0 to 36, not 37"},
      {"-1\r\n", "The number of screens must be 0 to 36, not -1"},
      // Its low bits would read as 1.
      {Lines({"4294967297", Dir(), "S1"}),
       "The number of screens must be 0 to 36, not a number this large"},
      {"2\r\n", "Line 2 (the screen directory) is missing"},
      {Lines({"3", Dir(), "S1", "S2"}), "The list of screens ends before screen 3"},
  };
  for (const Case& c : cases) {
    Put(kLog, c.selection);
    // A former list is put back for each case, so that every fatal outcome has to remove one.
    // Unlike an unreadable selection file, a malformed one does leave a parameter file: a lone
    // header with status 2.
    Put(kList, "old\r\n");
    std::string e = Scan();
    EXPECT_NE(e.find(c.reason), std::string::npos) << e;
    EXPECT_EQ(Get(kLog), "< Fatal error > in the selection file\r\n  " + c.reason + "\r\n\x1a");
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(Header(), (common::ParamHeader{2, 0, 0, 1}));
    EXPECT_FALSE(Has(kList));
  }
}

TEST_F(DriverTest, DatabaseNumbering) {
  Select({"S1", "S2"});
  // Leading spaces and case do not count in a database name, but a trailing space does, so "CUST "
  // becomes number 2. An empty or blank name gets 0 and is not counted.
  Put("S1.ATR", Atr(3, {Field("A", "CUST"), Field("B", "  cust"), Field("C", "")}));
  Put("S2.ATR", Atr(3, {Field("D", "Cust"), Field("E", "CUST "), Field("F", "   ")}));
  Scan();
  std::vector<int> numbers;
  // Record 0 is the header and records 1 and 2 are the screens, so the six fields are records 3 to
  // 8 in the order they were written.
  for (std::size_t r = 3; r < 9; ++r) numbers.push_back(FieldAt(r).DatabaseNo);
  EXPECT_EQ(numbers, (std::vector<int>{1, 1, 0, 1, 2, 0}));
  EXPECT_EQ(Header().DatabaseCount, 2);
  EXPECT_EQ(Get(kList), "2\r\nCUST\r\nCUST \r\n2\r\nS1\r\nS2\r\n" + Dos() + "\r\n");
  // Fields without a database come first in the chain.
  std::vector<std::uint16_t> chain = Chain();
  EXPECT_EQ(FieldAt(chain[0]).DatabaseNo, 0);
  EXPECT_EQ(FieldAt(chain[1]).DatabaseNo, 0);
}

TEST_F(DriverTest, The129thDatabaseIsNotNumbered) {
  std::vector<std::string> screens;
  for (int s = 0; s < 5; ++s) {
    std::vector<Block> blocks;
    // Five screens of 26 fields give 130 different databases, two more than can be numbered. With
    // s = 4 and f = 24 the number d is 129, the first one refused, so both warnings fall to S5.
    for (int f = 0; f < 26 && s * 26 + f < 130; ++f) {
      int d = s * 26 + f + 1;
      blocks.push_back(Field("F" + std::to_string(d), "DB" + std::to_string(d)));
    }
    screens.push_back("S" + std::to_string(s + 1));
    Put(screens.back() + ".ATR", Atr(static_cast<int>(blocks.size()), blocks));
  }
  Select(screens);
  Scan();
  EXPECT_EQ(Header().DatabaseCount, 128);
  EXPECT_EQ(Header().Status, 1);
  // The header and five screens take records 0 to 5, so database d belongs to the field in record
  // 6 + d - 1. Record 133 holds DB128, the last to get a number.
  EXPECT_EQ(FieldAt(6 + 127).DatabaseNo, 128);
  EXPECT_EQ(FieldAt(6 + 128).DatabaseNo, 0);
  EXPECT_EQ(FieldAt(6 + 129).DatabaseNo, 0);
  EXPECT_EQ(Get(kLog),
            "< Warning > in screen S5\r\n  More than 128 databases, DB129 of F129 is not "
            "numbered\r\n\r\n< Warning > in screen S5\r\n  More than 128 databases, DB130 of "
            "F130 is not numbered\r\n\r\n\x1a");
  std::string list = Get(kList);
  EXPECT_EQ(list.substr(0, 5), "128\r\n");
  // The screen count 5 follows DB128 directly, which shows that the two databases without a number
  // are left out of the list too.
  EXPECT_NE(list.find("\r\nDB128\r\n5\r\n"), std::string::npos);
}

TEST_F(DriverTest, NameAndSubscriptFormOneGroup) {
  for (bool subscriptFirst : {false, true}) {
    // The selection must be written anew in each round, because the scan before it replaced that
    // file with its message log.
    Select({"S1", "S2"});
    Put("S1.ATR", Atr(1, {Field(subscriptFirst ? "NAME(2)" : "NAME")}));
    Put("S2.ATR", Atr(1, {Field(subscriptFirst ? "NAME" : "NAME(2)")}));
    Scan();
    // Both forms have the same key, since the subscript is not part of it. Equal keys keep their
    // writing order, so the chain is 3, 4 whichever form comes first, and record 3 starts the
    // group.
    EXPECT_EQ(Chain(), (std::vector<std::uint16_t>{3, 4}));
    EXPECT_EQ(FieldAt(3).GroupStart, 1);
    EXPECT_EQ(FieldAt(4).GroupStart, 0);
    // Flags[18]: screen 2 repeats screen 1's key. Flags[20]: the screen of NAME(2).
    EXPECT_EQ(ScreenAt(1).Flags[18], 1);
    EXPECT_EQ(ScreenAt(2).Flags[18], 0);
    EXPECT_EQ(ScreenAt(1).Flags[20], subscriptFirst ? 1 : 0);
    EXPECT_EQ(ScreenAt(2).Flags[20], subscriptFirst ? 0 : 1);
  }
}

TEST_F(DriverTest, CaseInKeysAndGroups) {
  Select({"S1"});
  Put("S1.ATR", Atr(3, {Field("abc"), Field("XYZ"), Field("ABC")}));
  Scan();
  // Capitals sort first: ABC, XYZ, abc, three groups.
  EXPECT_EQ(Chain(), (std::vector<std::uint16_t>{4, 3, 2}));
  for (std::uint16_t r : {2, 3, 4}) EXPECT_EQ(FieldAt(r).GroupStart, 1) << r;

  // Without XYZ between them, ABC and abc are neighbours on the chain and form one group. A group
  // start is decided against the field just before, ignoring case, while the sorting itself
  // respects case.
  Put("S1.ATR", Atr(2, {Field("abc"), Field("ABC")}));
  Select({"S1"});
  Scan();
  EXPECT_EQ(Chain(), (std::vector<std::uint16_t>{3, 2}));
  EXPECT_EQ(FieldAt(3).GroupStart, 1);
  EXPECT_EQ(FieldAt(2).GroupStart, 0);
}

TEST_F(DriverTest, SubscriptedNameSortsUnderItsBaseName) {
  Select({"S1"});
  Put("S1.ATR", Atr(3, {Field("AMOUNTS"), Field("AMOUNT(3)"), Field("Flags[20]")}));
  Scan();
  // BaseLength counts the characters before the bracket, round or square: 6 for AMOUNT(3) and 5
  // for Flags[20].
  EXPECT_EQ(FieldAt(3).BaseLength, 6);
  EXPECT_EQ(FieldAt(4).BaseLength, 5);
  EXPECT_EQ(Chain(), (std::vector<std::uint16_t>{3, 2, 4}));  // AMOUNT < AMOUNTS < Flags
  EXPECT_EQ(ScreenAt(1).Flags[20], 1);
}

TEST_F(DriverTest, RecordsAreAttributedToTheScreenThatStoredThem) {
  // Screen 1 announces 4 fields and holds 2; screen 2's two new keys must mark screen 2,
  // and screen 3, which only repeats keys, gets no group start.
  Select({"S1", "S2", "S3"});
  // Going by the announced count, screen 1 would own records 4 to 7 and so take over C and D(1).
  // Its Flags[20] would then be 1, which the check for 0 below rules out.
  Put("S1.ATR", Atr(4, {Field("A"), Field("B")}));
  Put("S2.ATR", Atr(2, {Field("C"), Field("D(1)")}));
  Put("S3.ATR", Atr(2, {Field("A"), Field("C")}));
  Scan();
  EXPECT_EQ(ScreenAt(1).Flags[18], 1);
  EXPECT_EQ(ScreenAt(1).Flags[20], 0);
  EXPECT_EQ(ScreenAt(2).Flags[18], 1);
  EXPECT_EQ(ScreenAt(2).Flags[20], 1);
  EXPECT_EQ(ScreenAt(3).Flags[18], 0);
}

TEST_F(DriverTest, RecordsByteForByte) {
  Select({"S1"});
  // The leading spaces of both names must go. The field name keeps its case in the record, while
  // the database name reaches the list file in capitals.
  Block b = Field("  Qty(2)", "  orders", "I");
  b.Length = "5";
  b.Decimals = "0";
  b.Flag5 = "Y";
  Put("S1.ATR", Atr(1, {b}));
  Scan();
  std::vector<common::RecordBytes> records = Records();
  ASSERT_EQ(records.size(), 3u);
  // The expected records start out all zero and are compared whole, so a stray byte in any unused
  // place fails the test. Numbers of two bytes have the low byte first: FirstField 2 is 2, 0 at
  // bytes 1 and 2.
  common::RecordBytes header{};
  header[1] = 2;  // FirstField 2
  header[3] = 1;  // DatabaseCount 1
  header[5] = 1;  // Finished
  EXPECT_EQ(records[0], header);
  common::RecordBytes screen{};
  // The 26 flags are bytes 0 to 25 and the field count follows at byte 26. Flag 18 is set because
  // the field starts a group, and flag 20 because its name has a subscript.
  for (int f : {0, 9, 18, 19, 20, 22}) screen[f] = 1;
  screen[26] = 1;
  EXPECT_EQ(records[1], screen);
  common::RecordBytes field{};
  field[0] = 1;
  field[1] = 1, field[2] = 'N';
  std::string name = "Qty(2)";
  // The name is stored as a length byte and then its text from byte 18, with zeros after it. Byte
  // 119 is the base length, 3 for "Qty" without "(2)".
  field[17] = 6;
  std::copy(name.begin(), name.end(), field.begin() + 18);
  field[34] = 1, field[35] = '0';
  field[115] = 5;
  field[119] = 3;
  field[120] = 1;
  EXPECT_EQ(records[2], field);
  EXPECT_EQ(Get(kList), "1\r\nORDERS\r\n1\r\nS1\r\n" + Dos() + "\r\n");
}

}  // namespace
}  // namespace scrscan::testing
