/*
 * Checks which parts of the shared model InitDefinitionModel resets and which it keeps. The test
 * fills the loaded lists first, then leaves traces of a definition in the tables, resets once and
 * reads the results through the same reference. Levels and link data are compared over the whole
 * table, index sets only as far as DatabaseCount reaches.
 */
#include "dbdef/model/definition_model.h"

#include <gtest/gtest.h>

#include "model_fixture.h"

namespace dbdef::test {
namespace {

using InitTest = ModelTest;

TEST_F(InitTest, BringsTheTablesToTheirStartStateAndKeepsWhatTheLoaderFilled) {
  DefinitionModel& m = Model();
  m.DatabaseCount = 2;
  m.ScreenCount = 1;
  m.ScreenNames[1] = "CUSTSCR";
  m.Databases[1].Name = "CUSTOMER";
  m.Databases[1].Free = true;
  m.Databases[2].Name = "ORDERS";
  m.Databases[2].Free = true;
  // Leftovers of a definition, everywhere the start state reaches.
  m.CurrentLevel = 2;
  // The tables count from 1. Entries past DatabaseCount are dirtied too, since otherwise the check
  // on index set 3 could not tell "left alone" from "emptied".
  for (int i = 1; i <= kMaxDatabases; ++i) {
    m.Levels[i].Database = 7;
    m.Levels[i].ScreenTotal = 3;
    m.Levels[i].ScreenNumbers[5] = 9;
    m.Levels[i].SearchScreen = "SRCH";
    m.Levels[i].Entered = m.Levels[i].Defined = true;
    m.Databases[i].LinkField = "CUSTNO";
    m.Databases[i].LinkExpression = "CUSTNO";
    m.IndexSets[i].IndexCount = 2;
    m.IndexSets[i].Indexes[3].FieldNames[10] = "NAME";
    m.IndexSets[i].Indexes[3].Description = "by name";
    m.IndexSets[i].Indexes[3].IndexFieldCount = 4;
    m.IndexSets[i].Indexes[3].Expression = "NAME";
  }

  InitDefinitionModel();

  EXPECT_EQ(m.CurrentLevel, 1);
  for (int i = 1; i <= kMaxDatabases; ++i) {
    SCOPED_TRACE(i);
    const LevelEntry& level = m.Levels[i];
    // Each level gets its own number back: level 3 goes from the leftover 7 to 3. Level 7 alone
    // would match without a reset.
    EXPECT_EQ(level.Database, i);
    EXPECT_EQ(level.ScreenTotal, 0);
    // Screen numbers start at 1, not 0, in every slot, so a level whose screens were not chosen
    // still refers to the first screen.
    for (auto screen : level.ScreenNumbers) EXPECT_EQ(screen, 1);
    EXPECT_TRUE(level.SearchScreen.Empty());
    EXPECT_FALSE(level.Entered);
    EXPECT_FALSE(level.Defined);
    EXPECT_TRUE(m.Databases[i].LinkField.Empty());
    EXPECT_TRUE(m.Databases[i].LinkExpression.Empty());
  }
  // Index sets of the listed databases are emptied; count and expression of a definition
  // are not touched, and nothing past DatabaseCount is.
  for (int d = 1; d <= 2; ++d) {
    const IndexSet& set = m.IndexSets[d];
    EXPECT_EQ(set.IndexCount, 0);
    EXPECT_TRUE(set.Indexes[3].FieldNames[10].Empty());
    EXPECT_TRUE(set.Indexes[3].Description.Empty());
    EXPECT_EQ(set.Indexes[3].IndexFieldCount, 4);
    EXPECT_EQ(set.Indexes[3].Expression.View(), "NAME");
  }
  EXPECT_EQ(m.IndexSets[3].IndexCount, 2);

  EXPECT_EQ(m.DatabaseCount, 2);
  EXPECT_EQ(m.ScreenCount, 1);
  EXPECT_EQ(m.ScreenNames[1].View(), "CUSTSCR");
  EXPECT_EQ(m.Databases[2].Name.View(), "ORDERS");
  EXPECT_TRUE(m.Databases[1].Free && m.Databases[2].Free);
}

}  // namespace
}  // namespace dbdef::test
