// FindName, KeyTerm and the field list built from the screen parameter file.
#include "dbdef/steps/field_list.h"

#include <gtest/gtest.h>

#include "dbdef/steps/find_name.h"
#include "dbdef/steps/link_step.h"
#include "tests/dbdef/steps/steps_fixture.h"
#include "tests/support/file_faults.h"

namespace dbdef::test {
namespace {

TEST(FindNameTest, ExactMatchAmongTheFirstNItems) {
  // The pick list is global, so it is emptied first; the case that finds "" at item 5 depends on
  // nothing being left there.
  console::Pick() = console::PickState{};
  auto& items = console::Pick().PickItems;
  items[1] = "CUST";
  items[2] = "ORDERS";
  items[3] = "CUST";
  items[4] = "Items";
  struct Case {
    const char* name;
    int n;
    int expected;
  };
  // The result is the item number, counted from 1, or 0 for no match. CUST stands at 1 and 3 and
  // the first one wins. Case and trailing blanks count, an n of 0 or less searches nothing, and an
  // empty name matches an empty item once n reaches it: with n = 4 the result is 0, with n = 5 it
  // is 5.
  const Case cases[] = {
      {"CUST", 4, 1},  {"ORDERS", 4, 2}, {"ORDERS", 1, 0}, {"Items", 4, 4},
      {"ITEMS", 4, 0}, {"CUS", 4, 0},    {"CUST ", 4, 0},  {"CUST", 0, 0},
      {"CUST", -3, 0}, {"", 4, 0},       {"", 5, 5},       {"Items", 999, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindName(c.name, c.n), c.expected) << '"' << c.name << "\" n=" << c.n;
  }
}

TEST(KeyTermTest, OneTermPerTypeLetter) {
  struct Case {
    const char* name;
    char type;
    int length;
    int decimals;
    const char* expected;
  };
  // Length and decimals matter for N alone, where STR gives numbers a fixed width so that they
  // sort as text. For a date in the form MM/DD/YY, SUBSTR from position 7 puts the year in front:
  // 03/15/92 becomes 9203/15/92, which sorts by year before month and day.
  const Case cases[] = {
      {"CUSTNO", 'C', 6, 0, "CUSTNO"},
      {"AMOUNT", 'N', 8, 2, "STR(AMOUNT,8,2)"},
      {"ORDNO", 'N', 6, 0, "STR(ORDNO,6,0)"},
      {"BIG", 'N', 255, 255, "STR(BIG,255,255)"},
      {"ORDDATE", 'D', 8, 0, "SUBSTR(DTOC(ORDDATE),7,2)+DTOC(ORDDATE)"},
      {"PAID", 'L', 1, 0, "IIF(PAID,\"T\",\"F\")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyTerm(c.name, c.type, static_cast<std::uint8_t>(c.length),
                      static_cast<std::uint8_t>(c.decimals))
                  .Str(),
              c.expected);
  }
}

class FieldListTest : public StepsTest {};

TEST_F(FieldListTest, DistinctListableFieldsInRecordOrderWithTheirAttributes) {
  Load({"CUST", "ORDERS"}, {"S1", "S2", "S3"});
  OpenParamFile({
      {1, "C", "CUSTNO", 6},
      {2, "N", "ORDNO", 6},   // another database
      {0, "C", "LOOSE", 4},   // no database
      {1, "M", "NOTES", 10},  // memo: never listed
      {1, "N", "AMOUNT", 8, 2},
      {1, "C", "CUSTNO", 9},     // second screen: listed once, first place
      {1, "N", "amount", 5, 1},  // names compare exactly
      {1, "D", "NOTES", 8},      // a memo name again, with another type
      {1, "L", "PAID", 1},
      {1, "X", "ODD", 3},  // letters of a damaged file
      {1, "c", "LOWER", 3},
      {1, "", "NOTYPE", 3},
      {1, "CHAR", "WORD", 7},  // only the first letter counts
      {7, "C", "BEYOND", 3},   // a database number beyond the count
  });
  // Takes the level and the first item to fill, and returns the last item filled. Of the 14
  // records six remain: those of other databases, the memo, the repeated CUSTNO and the type
  // letters other than C, N, D and L drop out. NOTES is listed as a date because the skipped memo
  // never took the name.
  const std::int16_t last = BuildFieldList(1, 1);
  ASSERT_EQ(last, 6);
  EXPECT_EQ(Items(7),
            (std::vector<std::string>{"CUSTNO", "AMOUNT", "amount", "NOTES", "PAID", "WORD", ""}));
  const FieldListState& list = FieldList();
  const std::string types = {list.FieldTypes[1], list.FieldTypes[2], list.FieldTypes[3],
                             list.FieldTypes[4], list.FieldTypes[5], list.FieldTypes[6]};
  EXPECT_EQ(types, "CNNDLC");
  EXPECT_EQ(list.FieldLengths[1], 6);  // from the first occurrence
  EXPECT_EQ(list.FieldLengths[2], 8);
  EXPECT_EQ(list.FieldDecimals[2], 2);
  EXPECT_EQ(list.FieldDecimals[3], 1);
  // The build also fills the saved copies, which must agree with the attributes item by item.
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(list.SavedFieldTypes[i], list.FieldTypes[i]);
    EXPECT_EQ(list.SavedFieldLengths[i], list.FieldLengths[i]);
    EXPECT_EQ(list.SavedFieldDecimals[i], list.FieldDecimals[i]);
  }

  // Level 2 holds database 2; a second build starts from the first record again.
  EXPECT_EQ(BuildFieldList(2, 3), 3);
  // The list starts at item 3, and items 1 and 2 are empty rather than showing fields of the build
  // before.
  EXPECT_EQ(Items(4), (std::vector<std::string>{"", "", "ORDNO", ""}));
  EXPECT_EQ(BuildFieldList(2, 3), 3);
}

TEST_F(FieldListTest, ItemsFollowTheLevelOrderNotTheDatabaseNumber) {
  Load({"CUST", "ORDERS"}, {});
  OpenParamFile({{1, "C", "CUSTNO"}, {2, "C", "ORDNO"}});
  // With the databases exchanged, level 1 must list the field of database 2.
  Model().Levels[1].Database = 2;
  Model().Levels[2].Database = 1;
  EXPECT_EQ(BuildFieldList(1, 1), 1);
  EXPECT_EQ(Items(1), std::vector<std::string>{"ORDNO"});
}

TEST_F(FieldListTest, ASixteenCharacterNameIsListedCutEveryTimeItOccurs) {
  Load({"CUST"}, {"S1"});
  OpenParamFile({{1, "C", "ABCDEFGHIJKLMNOP"}, {1, "C", "ABCDEFGHIJKLMNOP"}});
  // An item keeps 15 characters, so the full name of 16 does not equal the one already listed, and
  // the second record is added as well.
  EXPECT_EQ(BuildFieldList(1, 1), 2);
  EXPECT_EQ(Items(2), (std::vector<std::string>{"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"}));
}

TEST_F(FieldListTest, NoUsableFieldLeavesEveryItemEmpty) {
  Load({"CUST"}, {"S1"});
  OpenParamFile({{1, "M", "NOTES"}});
  auto& items = console::Pick().PickItems;
  for (int i = 1; i <= 256; ++i) items[i] = "OLD";
  // With nothing to list, the result is one less than the first item: 2 when starting at 3, and 0
  // when starting at 1. Callers can therefore not take a result above 0 to mean that a field was
  // found.
  EXPECT_EQ(BuildFieldList(1, 3), 2);
  for (int i = 1; i <= 256; ++i) ASSERT_TRUE(items[i].Empty()) << i;
  EXPECT_EQ(BuildFieldList(1, 1), 0);
}

TEST_F(FieldListTest, DamagedFilesGiveWhatTheirWholeRecordsHold) {
  const std::string good = ParamFileBytes(1, 2, {{1, "C", "ONE"}, {1, "N", "TWO", 4}});
  // A field record whose length bytes claim more than their fields hold.
  std::string overlong(122, 'Z');
  // Both lengths exceed the 122 bytes of the whole record, so using them unchecked would read past
  // its end.
  overlong[1] = static_cast<char>(200);
  overlong[2] = 'C';
  overlong[17] = static_cast<char>(255);
  overlong[120] = 1;
  overlong[121] = 0;
  struct Case {
    const char* what;
    std::string bytes;
    int screenCount;
    int expected;
  };
  // A record counts only when all of its 122 bytes are there: the cut one is lost and the three
  // extra bytes are ignored. A screen count larger than the file leaves no fields, and a negative
  // one must not add any.
  const Case cases[] = {
      {"whole file", good, 2, 2},
      {"last record cut short", good.substr(0, good.size() - 50), 2, 1},
      {"odd bytes after the last record", good + "xyz", 2, 2},
      {"header only", good.substr(0, 122), 2, 0},
      {"a part of the header", good.substr(0, 60), 2, 0},
      {"empty file", "", 2, 0},
      {"more screens than records", good, 30, 0},
      {"negative screen count", good, -5, 2},
      {"length bytes beyond their fields", good + overlong, 2,
       3},  // the screen records then read as fields
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetModelFiles();
    Load({"CUST"}, {});
    // Set after Load, which was given no screen names, so that the count under test is the one in
    // force.
    Model().ScreenCount = static_cast<std::int16_t>(c.screenCount);
    OpenParamFile(c.bytes);
    EXPECT_EQ(BuildFieldList(1, 1), c.expected);
  }
}

TEST_F(FieldListTest, MoreFieldsThanTheListHoldsStopAtItem128AndSaySo) {
  Load({"BIG"}, {});
  std::vector<Field> fields;
  for (int i = 1; i <= 131; ++i) fields.push_back({1, "C", "F" + std::to_string(i)});
  fields.push_back({1, "C", "F1"});  // a name already listed is no loss
  OpenParamFile(fields);

  // Items 3 to 128 are 126 places, so F126 is the last to fit and 131 - 126 = 5 names are left
  // out. The repeated F1 is not counted among them.
  EXPECT_EQ(BuildFieldList(1, 3), 128);
  EXPECT_EQ(console::Pick().PickItems[128].Str(), "F126");
  EXPECT_TRUE(console::Pick().PickItems[129].Empty());
  EXPECT_EQ(FieldList().LeftOut, 5);
  EXPECT_NE(Trimmed(test_support::RowText(25)).find("BIG has more fields than the list holds"),
            std::string::npos)
      << test_support::RowText(25);
  // Attribute 70h is black on light grey, so the notice stands out in reverse video.
  EXPECT_EQ(platform::AttrAt(40, 25), 0x70);

  platform::Display() = platform::PcDisplay{};
  // Starting at item 1 gives two more places, so F128 fits and 131 - 128 = 3 names remain. The
  // number left out belongs to this build and is not added to the 5 from before.
  EXPECT_EQ(BuildFieldList(1, 1), 128);
  EXPECT_EQ(console::Pick().PickItems[128].Str(), "F128");
  EXPECT_EQ(FieldList().LeftOut, 3);
}

TEST_F(FieldListTest, AFullListSaysNothing) {
  Load({"CUST"}, {});
  std::vector<Field> fields;
  for (int i = 1; i <= 126; ++i) fields.push_back({1, "C", "F" + std::to_string(i)});
  OpenParamFile(fields);
  // 126 fields from item 3 fill the list exactly to 128, the limit at which no notice may appear
  // yet.
  EXPECT_EQ(BuildFieldList(1, 3), 128);
  EXPECT_EQ(FieldList().LeftOut, 0);
  EXPECT_EQ(Trimmed(test_support::RowText(25)), "");
}

TEST_F(FieldListTest, RecordsComeInFewReadsAndAnUnreadableOneIsError1) {
  // More field records than one read takes: every record is looked at (those past the
  // list counted as left out) in a read for the header and one per 512 records. A failed
  // read of any of them ends the run with error 1, the disk read error as the status.
  Load({"BIG"}, {});
  std::vector<Field> fields;
  for (int i = 1; i <= 1100; ++i) fields.push_back({1, "C", "F" + std::to_string(i)});
  OpenParamFile(fields);
  {
    test_support::ScopedFileFaults counting;
    EXPECT_EQ(BuildFieldList(1, 1), 128);
    EXPECT_EQ(FieldList().LeftOut, 1100 - 128);
    EXPECT_EQ(console::Pick().PickItems[128].Str(), "F128");
    // One read for the header and three for the fields, as 1100 = 512 + 512 + 76. Reading goes on
    // after the list is full, because the names left out have to be counted.
    EXPECT_EQ(counting.Count(test_support::FileCall::Read), 4);
  }
  for (int nth = 1; nth <= 4; ++nth) {
    SCOPED_TRACE(nth);
    OpenParamFile(fields);  // the error closed it
    // The failed run has also ended the include file, and the next error needs an open one for its
    // message.
    CreateIncludeFile();
    // Cleared so that the status of the round before cannot satisfy the check below.
    Model().IoStatus = 0;
    test_support::ScopedFileFaults fault({test_support::FileCall::Read, nth, EIO, ""});
    EXPECT_EQ(test_support::ExitCodeOf([] { BuildFieldList(1, 1); }), 1);
    // Shows that the nth read really took place; without it, a run that ended for some other
    // reason could pass.
    EXPECT_TRUE(fault.Fired());
    EXPECT_EQ(Model().IoStatus, platform::kDiskReadError);
  }
}

}  // namespace
}  // namespace dbdef::test
