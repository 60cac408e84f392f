// The definition screen cell by cell, and a stored level shown on it.
#include "dbdef/definition_screen.h"

#include <gtest/gtest.h>

#include "tests/dbdef/steps/steps_fixture.h"

namespace dbdef::test {
namespace {

constexpr std::uint8_t W = 0x1F;  // white on blue
constexpr std::uint8_t C = 0x1B;  // light cyan on blue
constexpr std::uint8_t Y = 0x1E;  // yellow on blue

std::string N(int n, char c) {
  return std::string(static_cast<std::size_t>(n), c);
}

struct CellRun {
  int row;
  int column;
  std::uint8_t attr;
  std::string text;
};

// The empty form: rows 3 to 10 and 25 blank, everything on blue.
std::vector<CellRun> FormRuns() {
  const std::string side = "\xBA";
  std::vector<CellRun> runs = {
      {1, 1, W, N(27, ' ') + "Database Definition Screen" + N(27, ' ')},
      {2, 1, W, N(26, ' ') + N(28, '\xDF') + N(26, ' ')},
      {11, 1, C, "\xC9\xCD "},
      {11, 4, W, "Database level"},
      {11, 18, C, "  "},
      {11, 20, W, ":"},
      {11, 21, C, " " + N(58, '\xCD') + "\xBB"},
      {12, 1, C, side},
      {12, 2, W, " "},
      {12, 3, C, "Data entry screens..........: "},
      {13, 1, C, side + " "},
      {14, 1, C, side + " Link to prior database using:"},
      {15, 1, C, side + " Search criteria screen......: "},
      {16, 1, C, "\xC7" + N(78, '\xC4') + "\xB6"},
      {17, 1, C, side + " Index A: "},
      {18, 1, C, side + N(10, ' ')},
      {19, 1, C, side + " Index B: "},
      {20, 1, C, side + " "},
      {20, 3, Y, N(9, ' ')},
      {21, 1, C, side + " "},
      {21, 3, C, "Index C: "},
      {22, 1, C, side + " "},
      {22, 3, Y, N(9, ' ')},
      {23, 1, C, "\xC8" + N(78, '\xCD') + "\xBC"},
      {24, 1, W, "  F1"},
      {24, 5, C, "=Help"},
      {24, 10, W, N(5, ' ')},
      {24, 15, C, N(12, ' ')},
      {24, 27, W, "   F10"},
      {24, 33, C, "=Exit"},
      {24, 38, W, N(12, ' ')},
      {24, 50, C, N(11, ' ')},
      {24, 61, W, N(7, ' ')},
      {24, 68, C, N(13, ' ')},
  };
  for (int row = 12; row <= 22; ++row) {
    if (row != 16) runs.push_back({row, 80, C, side});
  }
  return runs;
}

Memory Paint(const std::vector<CellRun>& runs) {
  Memory m;
  m.fill(0x1B20);
  for (const CellRun& r : runs) {
    for (std::size_t i = 0; i < r.text.size(); ++i) {
      const int cell = (r.row - 1) * 80 + (r.column - 1) + static_cast<int>(i);
      m[cell] = static_cast<std::uint16_t>(r.attr << 8 | static_cast<unsigned char>(r.text[i]));
    }
  }
  return m;
}

// Every differing cell, as row:column expected/found (character and attribute).
std::string Differences(const Memory& expected) {
  std::string out;
  for (int i = 0; i < platform::kCells; ++i) {
    const std::uint16_t found = platform::Display().Memory[i];
    if (found != expected[i]) {
      char line[64];
      std::snprintf(line, sizeof line, "%d:%d expected %04X found %04X\n", i / 80 + 1, i % 80 + 1,
                    expected[i], found);
      out += line;
    }
  }
  return out;
}

class DefinitionScreenTest : public StepsTest {};

TEST_F(DefinitionScreenTest, TheEmptyFormCellByCell) {
  platform::Display().Memory.fill(0x4F41);  // anything: the form clears the whole screen
  DrawDefinitionScreen();
  EXPECT_EQ(Differences(Paint(FormRuns())), "");
}

TEST_F(DefinitionScreenTest, ALevelNotEnteredShowsOnlyItsNumber) {
  Load({"CUST", "ORDERS"}, {"S1"});
  Model().Levels[2].ScreenTotal = 1;  // stored, but the level was never entered
  ShowLevel(2);
  std::vector<CellRun> runs = FormRuns();
  runs.push_back({11, 18, C, " 2"});
  EXPECT_EQ(Differences(Paint(runs)), "");
}

TEST_F(DefinitionScreenTest, AnEnteredLevelShowsWhatIsStored) {
  Load({"CUST", "ORDERS"}, {"CUSTSCR", "ORDSCR", "ORDSRCH"});
  DefinitionModel& m = Model();
  m.Levels[1].Database = 2;
  m.Levels[2].Database = 1;
  LevelEntry& level = m.Levels[2];
  level.Entered = true;
  level.ScreenTotal = 1;
  level.ScreenNumbers[1] = 1;
  level.SearchScreen = "ORDSRCH";
  m.Databases[2].LinkField = "CUSTNO";  // the database on level 1 links into level 2
  IndexSet& set = m.IndexSets[1];
  set.IndexCount = 2;
  set.Indexes[1].Description = std::string(70, 'd');
  set.Indexes[1].Expression = "CUSTNO";
  set.Indexes[2].Description = "By name";
  set.Indexes[2].Expression = std::string(60, 'e') + "+" + std::string(20, 'f');
  set.Indexes[3].Description = "not counted";
  ShowLevel(2);

  std::vector<CellRun> runs = FormRuns();
  runs.push_back({11, 18, C, " 2"});
  runs.push_back({11, 21, C, " CUST "});
  runs.push_back({12, 32, Y, "CUSTSCR, "});
  runs.push_back({14, 32, Y, "CUSTNO"});
  runs.push_back({15, 32, Y, "ORDSRCH"});
  runs.push_back({17, 3, C, "Index A:"});
  runs.push_back({17, 13, Y, std::string(66, 'd')});
  runs.push_back({18, 13, Y, "CUSTNO"});
  runs.push_back({19, 3, C, "Index B:"});
  runs.push_back({19, 13, Y, "By name"});
  runs.push_back({20, 13, Y, std::string(60, 'e') + "+fffff"});
  EXPECT_EQ(Differences(Paint(runs)), "");
}

TEST_F(DefinitionScreenTest, LevelOneShowsNoLink) {
  Load({"CUST"}, {"CUSTSCR"});
  Model().Levels[1].Entered = true;
  Model().Databases[1].LinkField = "IGNORED";
  ShowLevel(1);
  EXPECT_EQ(test_support::RowText(14, 32, 41), " <No link>");
  EXPECT_EQ(test_support::RowAttrs(14, 33, 33), "1E");
  EXPECT_EQ(Trimmed(test_support::RowText(12, 32, 79)), "");  // no screens
  EXPECT_EQ(Trimmed(test_support::RowText(17, 3, 79)), "Index A:");
}

TEST_F(DefinitionScreenTest, ALongScreenListStaysInsideTheFrame) {
  Load({"CUST"},
       {"SCREEN01", "SCREEN02", "SCREEN03", "SCREEN04", "SCREEN05", "SCREEN06", "SCREEN07",
        "SCREEN08", "SCREEN09", "SCREEN10", "SCREEN11", "SCREEN12", "SCREEN13"});
  LevelEntry& level = Model().Levels[1];
  level.Entered = true;
  level.ScreenTotal = 13;
  for (int n = 1; n <= 13; ++n) level.ScreenNumbers[n] = static_cast<std::uint8_t>(n);
  ShowLevel(1);
  // The list of 130 characters is cut to 80: 48 on row 12, the other 32 on row 13.
  std::string list;
  for (int n = 1; n <= 13; ++n) list += Model().ScreenNames[n].Str() + ", ";
  EXPECT_EQ(test_support::RowText(12, 32, 79), list.substr(0, 48));
  EXPECT_EQ(test_support::RowText(13, 2, 33), list.substr(48, 32));
  EXPECT_EQ(platform::CharAt(80, 12), 0xBA);
  EXPECT_EQ(platform::CharAt(1, 13), 0xBA);
  EXPECT_EQ(Trimmed(test_support::RowText(13, 34, 79)), "");
}

}  // namespace
}  // namespace dbdef::test
