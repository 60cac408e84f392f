// The index step: fields chosen into up to three indexes, their limits, "<Restart>",
// "<Exit>", the description editor and F10 in either.
#include "dbdef/steps/index_step.h"

#include <gtest/gtest.h>

#include "tests/dbdef/steps/steps_fixture.h"

namespace dbdef::test {
namespace {

class IndexStepTest : public StepsTest {
 protected:
  void SetUp() override {
    StepsTest::SetUp();
    Load({"CUST", "OTHER"}, {"S1"});
    // Menu of every index: <Exit> <Restart> CUSTNO AMOUNT / ORDDATE PAID
    OpenParamFile({{1, "C", "CUSTNO", 6},
                   {1, "N", "AMOUNT", 8, 2},
                   {1, "M", "NOTES"},
                   {1, "D", "ORDDATE", 8},
                   {2, "C", "ELSEWHERE"},
                   {1, "L", "PAID", 1}});
  }
  // Picks the field now at menu item 3: the bar starts on <Exit> when nothing is preselected.
  void PickThird() { keys_.Push({keys::Home, keys::Right, keys::Right, keys::Enter}); }
  void Exit() { keys_.Push({keys::Home, keys::Enter}); }
  void Describe(std::string_view text, std::uint16_t ending = keys::Enter) {
    keys_.Type(text);
    keys_.Push({ending});
  }
  IndexSet& Set() { return Model().IndexSets[1]; }
  IndexDefinition& Index(int i) { return Set().Indexes[i]; }
};

TEST_F(IndexStepTest, FieldsJoinIntoTheExpressionAndTheDescriptionIsAsked) {
  PickThird();  // CUSTNO
  PickThird();  // AMOUNT
  PickThird();  // ORDDATE
  Exit();
  Describe("Customers by amount");
  Exit();  // before the first field of B
  DefineIndexes(1);

  EXPECT_EQ(keys_.Pending(), 0u);
  ASSERT_EQ(Set().IndexCount, 1);
  EXPECT_EQ(Index(1).IndexFieldCount, 3);
  EXPECT_EQ(Index(1).Expression.Str(),
            "CUSTNO+STR(AMOUNT,8,2)+SUBSTR(DTOC(ORDDATE),7,2)+DTOC(ORDDATE)");
  EXPECT_EQ(Index(1).FieldNames[1].Str(), "CUSTNO");
  EXPECT_EQ(Index(1).FieldNames[3].Str(), "ORDDATE");
  EXPECT_EQ(Index(1).Description.Str(), "Customers by amount");

  // While asking: the title, the label highlighted, the fields taken out one by one.
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens[0], 3)),
            " Create Index A: Select up to 10 index fields to sort database CUST:");
  EXPECT_EQ(RowOf(keys_.Screens[0], 17, 3, 10), "Index A:");
  EXPECT_EQ(AttrOf(keys_.Screens[0], 3, 17), 0x1E);
  EXPECT_EQ(Trimmed(RowOf(keys_.Screens[4], 5, 3, 77)),
            "<Exit>             <Restart>          AMOUNT             ORDDATE");
  // The description prompt (first key of the editor, after 3 fields and <Exit>).
  const Memory& prompt = keys_.Screens[4 * 4];
  EXPECT_EQ(RowOf(prompt, 3), " Enter string describing index file A:" + std::string(33, ' ') +
                                  RowOf(prompt, 3, 72, 80));
  EXPECT_EQ(Trimmed(RowOf(prompt, 3, 39, 80)), "");
  EXPECT_EQ(Trimmed(RowOf(prompt, 18, 13, 79)),
            "CUSTNO+STR(AMOUNT,8,2)+SUBSTR(DTOC(ORDDATE),7,2)+DTOC(ORDDATE)");

  // Afterwards: A's label back in light cyan with the description; B's label still lit.
  EXPECT_EQ(test_support::RowAttrs(17, 3, 3), "1B");
  EXPECT_EQ(Trimmed(test_support::RowText(17, 13, 79)), "Customers by amount");
  EXPECT_EQ(test_support::RowAttrs(17, 13, 13), "1E");
  EXPECT_EQ(test_support::RowAttrs(19, 3, 3), "1E");
  EXPECT_EQ(Trimmed(test_support::RowText(20, 2, 79)), "");
}

TEST_F(IndexStepTest, ExitBeforeTheFirstFieldEndsTheStep) {
  // Former contents of B and C stay, uncounted.
  Set().IndexCount = 3;
  Index(2).FieldNames[1] = "AMOUNT";
  Index(2).Expression = "OLD B";
  Index(2).IndexFieldCount = 1;
  Index(3).Expression = "OLD C";

  Exit();  // index A: nothing chosen
  DefineIndexes(1);
  EXPECT_EQ(Set().IndexCount, 0);

  Set().IndexCount = 3;
  PickThird();
  Exit();
  Describe("");
  Exit();  // index B: the bar stood on AMOUNT, its former field
  DefineIndexes(1);
  EXPECT_EQ(Set().IndexCount, 1);
  EXPECT_EQ(Index(2).Expression.Str(), "OLD B");
  EXPECT_EQ(Index(2).IndexFieldCount, 1);
  EXPECT_EQ(Index(3).Expression.Str(), "OLD C");
  EXPECT_EQ(keys_.Pending(), 0u);
}

TEST_F(IndexStepTest, RestartGivesTheFieldsBackAndEmptiesTheIndex) {
  PickThird();
  Exit();
  Describe("A");
  PickThird();                                         // index B: CUSTNO
  keys_.Push({keys::Home, keys::Right, keys::Enter});  // <Restart>
  keys_.Push({keys::F10});
  DefineIndexes(1);
  EXPECT_TRUE(console::Pick().Aborted);
  EXPECT_EQ(Set().IndexCount, 1);  // F10 undoes the restart's count; index A stays
  for (const auto& name : Index(2).FieldNames) EXPECT_TRUE(name.Empty());
  EXPECT_EQ(console::Pick().PickCount, 6);  // the whole list again
  EXPECT_EQ(Items(6), (std::vector<std::string>{"<Exit>", "<Restart>", "CUSTNO", "AMOUNT",
                                                "ORDDATE", "PAID"}));

  console::Pick().Aborted = false;
  PickThird();
  Exit();
  Describe("A");
  PickThird();                                                                   // index B: CUSTNO
  keys_.Push({keys::Home, keys::Right, keys::Enter});                            // <Restart>
  keys_.Push({keys::Home, keys::Right, keys::Right, keys::Right, keys::Enter});  // AMOUNT
  Exit();
  Describe("B");
  Exit();  // index C
  DefineIndexes(1);
  EXPECT_EQ(Set().IndexCount, 2);
  EXPECT_EQ(Index(2).Expression.Str(), "STR(AMOUNT,8,2)");
  EXPECT_EQ(Index(2).IndexFieldCount, 1);
  EXPECT_EQ(Trimmed(test_support::RowText(20, 13, 79)), "STR(AMOUNT,8,2)");
}

TEST_F(IndexStepTest, TheLimitsEndAnIndexWithoutExit) {
  struct Case {
    const char* what;
    const char* type;
    const char* prefix;
    int fieldsChosen;
  };
  // Ten fields; or a 160-character expression (three date terms of 15-character names
  // make 173 characters, the third term crossing the mark stays).
  const Case cases[] = {{"ten fields", "C", "F", 10}, {"160 characters", "D", "DATEFIELD_", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetModelFiles();
    Load({"CUST"}, {"S1"});
    std::vector<Field> fields;
    std::string expected;
    for (int i = 1; i <= 12; ++i) {
      std::string name = c.prefix + std::string(i < 10 ? "0" : "") + std::to_string(i);
      if (c.type[0] == 'D') name.resize(15, 'X');
      fields.push_back({1, c.type, name, 8});
      if (i <= c.fieldsChosen) {
        if (!expected.empty()) expected += "+";
        expected += c.type[0] == 'D' ? "SUBSTR(DTOC(" + name + "),7,2)+DTOC(" + name + ")" : name;
      }
    }
    OpenParamFile(fields);
    for (int i = 0; i < c.fieldsChosen; ++i) PickThird();
    Describe("limit");
    Exit();
    DefineIndexes(1);
    EXPECT_EQ(keys_.Pending(), 0u);
    EXPECT_EQ(Set().IndexCount, 1);
    EXPECT_EQ(Index(1).IndexFieldCount, c.fieldsChosen);
    EXPECT_EQ(Index(1).Expression.Str(), expected);
    EXPECT_EQ(Index(1).Description.Str(), "limit");
    EXPECT_EQ(Trimmed(test_support::RowText(18, 13, 79)), expected.substr(0, 66));
  }
}

TEST_F(IndexStepTest, TheKeyThatEndsTheEditorDecidesWhetherTheDescriptionIsKept) {
  struct Case {
    std::uint16_t ending;
    const char* description;
    bool aborted;
  };
  const Case cases[] = {{keys::Enter, "New", false},
                        {keys::Esc, "New", false},
                        {keys::Tab, "New", false},
                        {keys::F10, "Former", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    Load({"CUST", "OTHER"}, {"S1"});
    console::Pick().Aborted = false;
    Index(1).Description = "Former";
    PickThird();
    Exit();
    keys_.Push({keys::End});  // after the former text
    keys_.Push(keys::Backspace, 6);
    Describe("New", c.ending);
    if (!c.aborted) Exit();
    DefineIndexes(1);
    EXPECT_EQ(keys_.Pending(), 0u);
    EXPECT_EQ(console::Pick().Aborted, c.aborted);
    EXPECT_EQ(Set().IndexCount, 1);  // the index itself is complete either way
    EXPECT_EQ(Index(1).Expression.Str(), "CUSTNO");
    EXPECT_EQ(Index(1).Description.Str(), c.description);
  }
}

TEST_F(IndexStepTest, F10InTheFieldMenuKeepsTheFormerIndex) {
  Set().IndexCount = 2;
  Index(1).FieldNames[1] = "PAID";
  Index(1).Expression = "IIF(PAID,\"T\",\"F\")";
  Index(1).IndexFieldCount = 1;
  keys_.Push({keys::Home, keys::Right, keys::Right, keys::Right, keys::Enter});  // AMOUNT
  keys_.Push({keys::F10});
  DefineIndexes(1);
  EXPECT_TRUE(console::Pick().Aborted);
  EXPECT_EQ(Set().IndexCount, 2);
  EXPECT_EQ(Index(1).FieldNames[1].Str(), "PAID");
  EXPECT_EQ(Index(1).IndexFieldCount, 1);
  EXPECT_EQ(Index(1).Expression.Str(), "IIF(PAID,\"T\",\"F\")");
}

TEST_F(IndexStepTest, AReEntryPreselectsTheFormerFieldsInOrder) {
  Index(1).FieldNames[1] = "ORDDATE";
  Index(1).FieldNames[2] = "CUSTNO";
  Index(1).FieldNames[3] = "NOTLISTED";
  keys_.Push({keys::Enter, keys::Enter, keys::Enter});  // ORDDATE, CUSTNO, then <Exit>
  Describe("");
  keys_.Push({keys::Enter});  // index B has no former fields: <Exit>
  DefineIndexes(1);
  EXPECT_EQ(Set().IndexCount, 1);
  EXPECT_EQ(Index(1).Expression.Str(), "SUBSTR(DTOC(ORDDATE),7,2)+DTOC(ORDDATE)+CUSTNO");
}

TEST_F(IndexStepTest, ALongDescriptionIsStoredWholeAndShownCut) {
  const std::string text(70, 'd');
  PickThird();
  Exit();
  Describe(text);
  Exit();
  DefineIndexes(1);
  EXPECT_EQ(Index(1).Description.Str(), text);
  EXPECT_EQ(test_support::RowText(17, 13, 79), std::string(66, 'd') + " ");
}

TEST_F(IndexStepTest, AMemoOnlyDatabaseIsError5) {
  ResetModelFiles();
  OpenParamFile({{1, "M", "NOTES"}, {1, "M", "MORE"}, {2, "C", "ELSEWHERE"}});
  const fs::path include = CreateIncludeFile();
  EXPECT_EQ(ExitCodeOf([] { DefineIndexes(1); }), 5);
  EXPECT_EQ(keys_.Waits(), 0);
  EXPECT_EQ(ReadFile(include),
            CrLf({" Databases containing all MEMO type fields are not allowed", "<<STOP>>"}));
}

}  // namespace
}  // namespace dbdef::test
