// Reading screen attribute files: names, types, flags, field counts, damaged files.
#include "scrscan/screen_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>

#include "platform/system_calls.h"
#include "tests/scrscan/scan_fixture.h"

namespace scrscan::testing {
namespace {

TEST(CheckVarNameTest, NamingRule) {
  struct Case {
    std::string name;
    std::string stored;
    bool valid;
    int baseLength;
  };
  const Case cases[] = {
      {"  AMOUNT", "AMOUNT", true, 6},
      {"", "S2F3", true, 4},
      {"   ", "S2F3", true, 4},
      {"AMOUNT(3)", "AMOUNT(3)", true, 6},
      {"AMOUNT[3]", "AMOUNT[3]", true, 6},
      {"AMOUNT(3]", "AMOUNT(3]", true, 6},
      {"X(])", "X(])", true, 1},
      {"a_1", "a_1", true, 3},
      {"Z", "Z", true, 1},
      {"1ST", "1ST", false, 3},
      {"_X", "_X", false, 2},
      {"(X)", "(X)", false, 3},
      {"A B", "A B", false, 3},
      {"AB-C", "AB-C", false, 4},
      {"X(", "X(", false, 1},
      {"X()", "X()", false, 1},
      {"X(1", "X(1", false, 1},
      {"X[(]", "X[(]", false, 1},
      {"AMOUNT ", "AMOUNT ", false, 7},
      {"\xC4X", "\xC4X", false, 2},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    std::uint8_t base = 0;
    EXPECT_EQ(CheckVarName(name, 2, 3, base), c.valid) << '"' << c.name << '"';
    EXPECT_EQ(name, c.stored) << '"' << c.name << '"';
    EXPECT_EQ(base, c.baseLength) << '"' << c.name << '"';
  }
}

// The naming rule as written out step by step, for names that do not start with a blank.
bool PlainNameRule(const std::string& name, int& baseLength) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto word = [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; };
  const std::size_t n = name.size();
  baseLength = static_cast<int>(n);
  for (std::size_t p = 0; p < n; ++p) {
    const char c = name[p];
    if (word(c)) {
      if (p == 0 && !letter(c)) return false;
      continue;
    }
    if (p == 0 || (c != '(' && c != '[')) return false;
    baseLength = static_cast<int>(p);
    if (p + 1 == n) return false;
    const char last = name[n - 1], before = name[n - 2];
    return (last == ')' || last == ']') && before != '(' && before != '[';
  }
  return true;
}

TEST(CheckVarNameTest, AgreesWithTheRuleWrittenOutForNamesOfEveryLength) {
  // Bytes at the edges of each class (letters, digits, "_", brackets), bytes with the high
  // bit set, and a zero byte, which the name's padding also holds: every name of up to
  // three of them, and random names up to 20 bytes, past the sixteen checked at once.
  const std::string bytes = std::string("AZaz09_([)]@[`{/:^ \x80\xC1\xE1\xFA") + '\0';
  std::vector<std::string> names;
  for (char a : bytes) {
    names.emplace_back(1, a);
    for (char b : bytes) {
      names.push_back(std::string{a, b});
      for (char c : bytes) names.push_back(std::string{a, b, c});
    }
  }
  std::mt19937 rng(5);
  for (int i = 0; i < 20000; ++i) {
    std::string name(1 + rng() % 20, 'A');
    for (char& c : name) c = rng() % 3 ? "AbZ_9x"[rng() % 6] : bytes[rng() % bytes.size()];
    names.push_back(name);
  }
  for (const std::string& name : names) {
    if (name[0] == ' ') continue;  // leading blanks are removed first
    std::string checked = name;
    std::uint8_t base = 0;
    int expectedBase = 0;
    const bool expected = PlainNameRule(name, expectedBase);
    ASSERT_EQ(CheckVarName(checked, 2, 3, base), expected) << '"' << name << '"';
    ASSERT_EQ(base, static_cast<std::uint8_t>(expectedBase)) << '"' << name << '"';
    ASSERT_EQ(checked, name);
  }
}

class ReaderTest : public ScanDir {
 protected:
  // Scans one screen S1 made of these blocks.
  void ScanOne(const std::string& atr) {
    Select({"S1"});
    Put("S1.ATR", atr);
    Scan();
  }
  std::string LogText() const { return Get(kLog); }
};

TEST_F(ReaderTest, TypeLettersAndDefaults) {
  struct Case {
    std::string letter, initial, fieldType, value;
    std::vector<int> flags;
  };
  const Case cases[] = {
      {"S", "", "C", "space(10)", {13}},
      {"S", "   ", "C", "   ", {13, 25}},
      {"M", "", "M", " ", {12}},
      {"G", "", "N", "0", {10, 19}},
      {"I", "", "N", "0", {9, 19}},
      {"B", "", "N", "0.0", {8, 19}},
      {"R", "", "N", "0.0", {7, 19}},
      {"L", "", "L", ".t.", {6}},
      {"D", "", "D", "ctod('  /  /  ')", {11}},
      {"D", "date()", "D", "date()", {11, 25}},
  };
  for (const Case& c : cases) {
    Block b = Field("X", "", c.letter);
    b.Initial = c.initial;
    ScanOne(Atr(1, {b}));
    common::FieldRecord f = FieldAt(2);
    EXPECT_EQ(f.FieldType.Str(), c.fieldType) << c.letter;
    EXPECT_EQ(f.InitialValue.Str(), c.value) << c.letter;
    std::array<std::uint8_t, 26> flags{};
    for (int i : c.flags) flags[i] = 1;
    flags[18] = 1;  // the second pass: the one field starts a group
    EXPECT_EQ(ScreenAt(1).Flags, flags) << c.letter;
    EXPECT_EQ(LogText(), "\x1a");
  }
}

TEST_F(ReaderTest, LowEightBitsOfNumbers) {
  Block b = Field("X");
  b.Length = "300";  // 300 = 256 + 44
  b.Decimals = "-1";
  ScanOne(Atr(1, {b}));
  common::FieldRecord f = FieldAt(2);
  EXPECT_EQ(f.Length, 44);
  EXPECT_EQ(f.Decimals, 255);
  EXPECT_EQ(f.InitialValue.Str(), "space(44)");
}

TEST_F(ReaderTest, EachFlagFromItsLine) {
  struct Case {
    void (*change)(Block&);
    std::vector<int> flags;
  };
  const Case cases[] = {
      {[](Block& b) { b.Flag5 = "Yes"; }, {0}},
      {[](Block& b) { b.Flag5 = "y"; }, {}},
      {[](Block& b) { b.Flag11 = "Y"; }, {1}},
      {[](Block& b) {
         b.Option = "2", b.Line16 = {"Yes", "No"};
       },
       {2, 21}},
      {[](Block& b) { b.Option = "3", b.Line16 = {"A,B"}; }, {3, 21}},
      {[](Block& b) { b.Option = " 4", b.Line16 = {"list"}; }, {4, 21}},
      {[](Block& b) { b.Option = "260", b.Line16 = {"Yes"}; }, {4, 21}},
      {[](Block& b) { b.Option = "5"; }, {}},
      {[](Block& b) { b.Line17 = " "; }, {5}},
      {[](Block& b) { b.Line12 = "x"; }, {14}},
      {[](Block& b) { b.Line18 = "x"; }, {15}},
      {[](Block& b) { b.Line19 = "x"; }, {16}},
      {[](Block& b) { b.Line20 = "x"; }, {17}},
      {[](Block& b) { b.Database = "DB"; }, {22}},
      {[](Block& b) { b.Database = "  "; }, {22}},
      {[](Block& b) { b.Line14 = "x"; }, {23}},
      {[](Block& b) { b.Initial = "1"; }, {25}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Block b = Field("X", "", "L");
    cases[i].change(b);
    ScanOne(Atr(1, {b}));
    std::array<std::uint8_t, 26> flags{};
    for (int f : cases[i].flags) flags[f] = 1;
    flags[6] = flags[18] = 1;
    EXPECT_EQ(ScreenAt(1).Flags, flags) << "case " << i;
    // A block read with the wrong number of lines would misread line 17 onwards.
    EXPECT_EQ(Records().size(), 3u) << "case " << i;
    EXPECT_EQ(LogText(), "\x1a") << "case " << i;
  }
}

TEST_F(ReaderTest, FieldCountAgainstBlocksPresent) {
  std::vector<Block> five = {Field("A"), Field("B"), Field("C"), Field("D"), Field("E")};
  struct Case {
    int count;
    std::size_t stored;
  };
  for (Case c : {Case{0, 0}, Case{3, 3}, Case{5, 5}, Case{9, 5}, Case{256 + 2, 2}}) {
    ScanOne(Atr(c.count, five));
    EXPECT_EQ(Records().size(), 2 + c.stored) << c.count;
    EXPECT_EQ(ScreenAt(1).FieldCount, c.count & 0xFF);
    EXPECT_EQ(LogText(), "\x1a");
  }
}

TEST_F(ReaderTest, FieldCount255ReadsNoMoreThan255Blocks) {
  std::vector<Block> blocks;
  for (int i = 0; i < 300; ++i) blocks.push_back(Field("F" + std::to_string(i)));
  ScanOne(Atr(255, blocks));
  EXPECT_EQ(Records().size(), 2u + 255u);
  EXPECT_EQ(Chain().size(), 255u);
}

TEST_F(ReaderTest, VersionTags) {
  for (std::string tag : {"<<QW01.00>>", "<<KTV2.00>>"}) {
    ScanOne(Atr(1, {Field("A")}, tag));
    EXPECT_EQ(Header().Status, 0) << tag;
    EXPECT_EQ(Records().size(), 3u);
  }
  for (std::string file :
       {Atr(1, {Field("A")}, "<<KTV2.00>> "), Atr(1, {Field("A")}, "<<ktv2.00>>"),
        Atr(1, {Field("A")}, " <<QW01.00>>"), std::string()}) {
    ScanOne(file);
    EXPECT_EQ(LogText(), "< Fatal error > in screen S1\r\n  Not a valid S1.ATR file.\r\n\x1a");
    EXPECT_EQ(Header().Status, 2);
    EXPECT_EQ(Records().size(), 2u);
  }
}

TEST_F(ReaderTest, SkippedLinesAndEndsWithoutMarker) {
  // Lines before the first marker and after line 20 are passed over.
  Block a = Field("A");
  a.After = {"junk", "<<FIELDS>>", " <<FIELD>>", ""};
  std::string file = Atr(2, {a, Field("B")});
  file.insert(file.find("<<FIELD>>"), "stray line\r\n\r\n");
  ScanOne(file);
  EXPECT_EQ(Records().size(), 4u);
  EXPECT_EQ(FieldAt(3).VarName.Str(), "B");
  EXPECT_EQ(LogText(), "\x1a");

  // The header alone: a screen without fields, no message.
  ScanOne(Lines({"<<QW01.00>>", "1", "2", "3", "4", "5", "6", "7", "8", "4"}));
  EXPECT_EQ(Records().size(), 2u);
  EXPECT_EQ(ScreenAt(1).FieldCount, 4);
  EXPECT_EQ(ScreenAt(1).Flags[18], 0);
  EXPECT_EQ(LogText(), "\x1a");

  // <<END>> ends the blocks; a <<FIELD>> on the last line starts none.
  std::string ended = Atr(3, {Field("A")});
  ended += Lines({"<<FIELD>>"}) + Lines(Field("B").Lines());
  ScanOne(ended);
  EXPECT_EQ(Records().size(), 3u);
  ScanOne(Lines({"<<QW01.00>>", "0", "0", "0", "0", "0", "0", "0", "0", "1", "<<FIELD>>"}));
  EXPECT_EQ(Records().size(), 2u);
  EXPECT_EQ(LogText(), "\x1a");
}

TEST_F(ReaderTest, CtrlZEndsTheFile) {
  std::string file = Atr(2, {Field("A"), Field("B")});
  ScanOne(file.substr(0, file.find("<<FIELD>>")) + "\x1a" + file.substr(file.find("<<FIELD>>")));
  EXPECT_EQ(Records().size(), 2u);
  EXPECT_EQ(LogText(), "\x1a");
}

const char kFileError[] =
    "< Fatal error > in screen S1\r\n  A file error has occured while processing\r\n";

TEST_F(ReaderTest, LinesWithoutANumberAreFileErrors) {
  struct Case {
    std::string what;
    std::string file;
  };
  Block noLength = Field("B");
  noLength.Length = "x10";
  Block emptyOption = Field("B");
  emptyOption.Option = "";
  Block blankDecimals = Field("B");
  blankDecimals.Decimals = "   ";
  std::string header = Atr(1, {Field("A")});
  header.replace(header.find("\r\n0\r\n") + 2, 1, "-");
  const Case cases[] = {{"header", header},
                        {"length", Atr(2, {Field("A"), noLength})},
                        {"empty option kind", Atr(2, {Field("A"), emptyOption})},
                        {"blank decimals", Atr(2, {Field("A"), blankDecimals})}};
  for (const Case& c : cases) {
    ScanOne(c.file);
    EXPECT_EQ(LogText(), std::string(kFileError) + "\x1a") << c.what;
    EXPECT_EQ(Header().Status, 2) << c.what;
    // What came before the bad block stays, on the chain; the bad block is not stored.
    std::size_t before = c.what == "header" ? 0 : 1;
    EXPECT_EQ(Records().size(), 2 + before) << c.what;
    EXPECT_EQ(Chain().size(), before) << c.what;
    EXPECT_EQ(Records()[1], common::RecordBytes{}) << c.what;
  }
}

TEST_F(ReaderTest, FileEndingInsideABlockIsAFileError) {
  std::string whole = Atr(2, {Field("A"), Field("B")});
  std::string cut = whole.substr(0, whole.rfind("<<END>>"));
  // Drop the last three lines of block B (lines 18 to 20 are empty: "\r\n" each).
  cut.resize(cut.size() - 6);
  ScanOne(cut);
  EXPECT_EQ(LogText(), std::string(kFileError) + "\x1a");
  EXPECT_EQ(Records().size(), 3u);
  EXPECT_EQ(FieldAt(2).VarName.Str(), "A");
  // A Ctrl-Z inside a block cuts it the same way.
  std::string z = whole;
  z.insert(z.rfind("B\r\n"), "\x1a");
  ScanOne(z);
  EXPECT_EQ(LogText(), std::string(kFileError) + "\x1a");
  EXPECT_EQ(Records().size(), 3u);
}

TEST_F(ReaderTest, UnknownTypeLetterWarnsAndStoresNothing) {
  // The unknown field comes first and after a typed one: neither way does it take a type
  // or base length from elsewhere, and it is not stored.
  Block first = Field("FIRSTX", "CUST", "X");
  Block typed = Field("AMOUNT(2)", "CUST", "G");
  Block lower = Field("  later", "CUST", "s");
  Block none = Field("", "CUST", "");
  ScanOne(Atr(4, {first, typed, lower, none}));
  EXPECT_EQ(LogText(),
            "< Warning > in screen S1\r\n  Invalid field type X of FIRSTX, field not stored\r\n\r\n"
            "< Warning > in screen S1\r\n  Invalid field type s of later, field not stored\r\n\r\n"
            "< Warning > in screen S1\r\n  Invalid field type (none) of S1F4, field not stored\r\n"
            "\r\n\x1a");
  EXPECT_EQ(Header().Status, 1);
  ASSERT_EQ(Records().size(), 3u);
  EXPECT_EQ(FieldAt(2).VarName.Str(), "AMOUNT(2)");
  EXPECT_EQ(FieldAt(2).FieldType.Str(), "N");
  EXPECT_EQ(ScreenAt(1).FieldCount, 4);
}

TEST_F(ReaderTest, InvalidNameWarnsOnceAndIsStored) {
  ScanOne(Atr(2, {Field("  1ST"), Field("OK")}));
  EXPECT_EQ(LogText(), "< Warning > in screen S1\r\n  Invalid variable name 1ST\r\n\r\n\x1a");
  EXPECT_EQ(Header().Status, 1);
  EXPECT_EQ(FieldAt(2).VarName.Str(), "1ST");
  EXPECT_EQ(FieldAt(2).BaseLength, 3);
}

// Reads of a few bytes at a time, so that blocks lie across the reader's refills.
std::size_t gReadLimit = 0;
ssize_t LimitedRead(int fd, void* buffer, std::size_t size) {
  return platform::HostSystemCalls().Read(fd, buffer, std::min(size, gReadLimit));
}

// Twelve blocks that differ in every line a block has, the sixth with a name that warns.
std::vector<Block> MixedBlocks() {
  std::vector<Block> blocks;
  for (int i = 0; i < 12; ++i) {
    Block b = Field("N" + std::to_string(i) + (i % 4 == 0 ? "(2)" : ""), i % 3 ? "CUST" : "ord",
                    std::string(1, "SMGIBRLD"[i % 8]));
    b.Length = std::to_string(3 + i * 7), b.Decimals = std::to_string(i % 3);
    b.Initial = i % 2 ? "'v" + std::to_string(i) + "'" : "";
    b.Flag5 = i % 2 ? "Y" : "N", b.Flag11 = i % 3 ? "N" : "Y";
    b.Option = std::to_string(i % 5);
    if (i % 5 == 2) b.Line16 = {"Yes", "No"};
    if (i % 5 == 3 || i % 5 == 4) b.Line16 = {"list"};
    b.Line17 = i % 2 ? "x" : "", b.Line20 = i % 3 ? "" : "y";
    blocks.push_back(b);
  }
  blocks[5].Name = "1BAD";  // a warning in the log
  return blocks;
}

TEST_F(ReaderTest, BlocksReadInPiecesAsWhole) {
  const std::string atr = Atr(12, MixedBlocks());
  ScanOne(atr);
  const std::string params = Get(kParams), log = LogText(), list = Get(kList);
  ASSERT_EQ(Records().size(), 14u);
  const platform::SystemCalls saved = platform::Sys();
  for (std::size_t limit : {1u, 2u, 5u, 16u, 17u, 61u}) {
    gReadLimit = limit;
    platform::Sys().Read = LimitedRead;
    ScanOne(atr);
    platform::Sys() = saved;
    EXPECT_EQ(Get(kParams), params) << limit;
    EXPECT_EQ(LogText(), log) << limit;
    EXPECT_EQ(Get(kList), list) << limit;
  }
}

TEST_F(ReaderTest, EveryPlaceOfTheBlocksAmongTheBytesReadsTheSame) {
  // A skipped line of every length up to two windows of line ends moves each line end to
  // every place in a window, across window edges too; lines ended by LF alone read as with
  // CR LF. Every one of these files gives the same work files.
  std::vector<Block> blocks = MixedBlocks();
  blocks[3].Initial = std::string(70, 'v');  // a line longer than a window
  const std::string atr = Atr(12, blocks);
  ScanOne(atr);
  const std::string params = Get(kParams), log = LogText();
  ASSERT_EQ(Records().size(), 14u);
  const std::size_t marker = atr.find("<<FIELD>>");
  for (std::size_t skipped = 0; skipped <= 130; ++skipped) {
    std::string moved = atr;
    moved.insert(marker, std::string(skipped, 'x') + "\r\n");
    for (const bool lfOnly : {false, true}) {
      if (lfOnly) moved = std::regex_replace(moved, std::regex("\r\n"), "\n");
      ScanOne(moved);
      ASSERT_EQ(Get(kParams), params) << skipped << (lfOnly ? " LF" : " CR LF");
      ASSERT_EQ(LogText(), log) << skipped << (lfOnly ? " LF" : " CR LF");
    }
  }
}

TEST_F(ReaderTest, LongLinesAreCut) {
  Block b = Field("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "CUSTOMERS_AND_MORE");
  b.Initial = std::string(100, 'v');
  ScanOne(Atr(1, {b}));
  common::FieldRecord f = FieldAt(2);
  EXPECT_EQ(f.VarName.Str(), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(f.InitialValue.Str(), std::string(80, 'v'));
  EXPECT_EQ(Get(kList), "1\r\nCUSTOMER\r\n1\r\nS1\r\n" + Dos() + "\r\n");
}

}  // namespace
}  // namespace scrscan::testing
