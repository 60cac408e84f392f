// The definition screen as pictures: its characters (through the code page 437 table) and
// its attributes, compared whole with the screen expected.
#include "dbdef/definition_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/dbdef/steps/steps_fixture.h"
#include "tests/support/screen_picture.h"

namespace dbdef::test {
namespace {

using test_support::AttrPicture;
using test_support::ScreenPicture;

// W white, c light cyan, Y yellow, all on blue.
const test_support::AttrLegend kColours = {{0x1F, 'W'}, {0x1B, 'c'}, {0x1E, 'Y'}};

// The empty form: rows 3 to 10 and 25 blank, everything on blue.
const std::vector<std::string> kForm = {
    "                           Database Definition Screen                           ",
    "                          ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀                          ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "╔═ Database level  : ══════════════════════════════════════════════════════════╗",
    "║ Data entry screens..........:                                                ║",
    "║                                                                              ║",
    "║ Link to prior database using:                                                ║",
    "║ Search criteria screen......:                                                ║",
    "╟──────────────────────────────────────────────────────────────────────────────╢",
    "║ Index A:                                                                     ║",
    "║                                                                              ║",
    "║ Index B:                                                                     ║",
    "║                                                                              ║",
    "║ Index C:                                                                     ║",
    "║                                                                              ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
    "  F1=Help                    F10=Exit                                           ",
    "                                                                                ",
};
// Colours that go with kForm, cell for cell, and they also show what blank text cannot. In row 11
// the label in columns 4-17 and the colon in column 20 are white, while column 19, where the level
// number goes, is light cyan. Rows 20 and 22 hold yellow in columns 3-11 although kForm has only
// spaces there, so a change there shows up in this picture alone.
const std::vector<std::string> kFormColours = {
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccWWWWWWWWWWWWWWccWcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cWcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "ccYYYYYYYYYccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "ccYYYYYYYYYccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "WWWWcccccWWWWWccccccccccccWWWWWWcccccWWWWWWWWWWWWcccccccccccWWWWWWWccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
};

// A picture with some of its rows (1-based) replaced.
std::vector<std::string> With(std::vector<std::string> picture,
                              const std::map<int, std::string>& rows) {
  // Rows count from 1 as on the screen, so row 11 replaces element 10. at() throws for a row
  // outside the picture instead of writing past it. The picture is taken by value, so kForm and
  // kFormColours stay as they are for the other tests.
  for (const auto& [row, text] : rows) picture.at(static_cast<std::size_t>(row - 1)) = text;
  return picture;
}

class DefinitionScreenTest : public StepsTest {};

TEST_F(DefinitionScreenTest, TheEmptyForm) {
  // The low byte 0x41 is the letter A and the high byte 0x4F is an attribute that kColours does
  // not list, so a cell the form failed to write would differ from the blank form in both
  // character and colour.
  platform::Display().Memory.fill(0x4F41);  // anything: the form clears the whole screen
  DrawDefinitionScreen();
  EXPECT_EQ(ScreenPicture(), kForm);
  EXPECT_EQ(AttrPicture(kColours), kFormColours);
}

// Only the level number differs from the empty form: no database name, no screens, no link text
// and no indexes.
TEST_F(DefinitionScreenTest, ALevelNotEnteredShowsOnlyItsNumber) {
  Load({"CUST", "ORDERS"}, {"S1"});
  // A count above zero makes the test tell the two conditions apart: row 12 must stay blank
  // because Entered is not set, whatever ScreenTotal says.
  Model().Levels[2].ScreenTotal = 1;  // stored, but the level was never entered
  ShowLevel(2);
  EXPECT_EQ(
      ScreenPicture(),
      With(kForm,
           {{11,
             "╔═ Database level 2: ══════════════════════════════════════════════════════════╗"}}));
  // The colours need no replaced row, because the digit lands in column 19, which is already light
  // cyan in the empty form.
  EXPECT_EQ(AttrPicture(kColours), kFormColours);
}

TEST_F(DefinitionScreenTest, AnEnteredLevelShowsWhatIsStored) {
  Load({"CUST", "ORDERS"}, {"CUSTSCR", "ORDSCR", "ORDSRCH"});
  DefinitionModel& m = Model();
  // Level and database numbers are crossed on purpose. Level 2 uses database 1, so the title must
  // read CUST; taking the level number as the database number would give ORDERS.
  m.Levels[1].Database = 2;
  m.Levels[2].Database = 1;
  LevelEntry& level = m.Levels[2];
  level.Entered = true;
  level.ScreenTotal = 1;
  // Screen numbers count from 1 in the order loaded, so 1 is CUSTSCR. Each name is followed by a
  // comma and a space, which is why row 12 has nine yellow cells for a name of seven letters.
  level.ScreenNumbers[1] = 1;
  level.SearchScreen = "ORDSRCH";
  // For level 2 the link comes from the level before it: Levels[1].Database is 2, so
  // Databases[2].LinkField is what row 14 shows.
  m.Databases[2].LinkField = "CUSTNO";  // the database on level 1 links into level 2
  IndexSet& set = m.IndexSets[1];
  // The count decides how many indexes appear. Indexes[3] is filled below but lies beyond it, so
  // rows 21 and 22 stay as in the empty form.
  set.IndexCount = 2;
  // Index text has columns 13 to 78, 66 cells, so four of the 70 letters are cut and column 79
  // stays blank before the frame.
  set.Indexes[1].Description = std::string(70, 'd');
  set.Indexes[1].Expression = "CUSTNO";
  set.Indexes[2].Description = "By name";
  // 81 characters cut to 66: the 60 e, the plus sign and the first five f.
  set.Indexes[2].Expression = std::string(60, 'e') + "+" + std::string(20, 'f');
  set.Indexes[3].Description = "not counted";
  ShowLevel(2);

  EXPECT_EQ(
      ScreenPicture(),
      With(kForm,
           {
               {11,
                "╔═ Database level 2: CUST ═════════════════════════════════════════════════════╗"},
               {12,
                "║ Data entry screens..........:CUSTSCR,                                        ║"},
               {14,
                "║ Link to prior database using:CUSTNO                                          ║"},
               {15,
                "║ Search criteria screen......:ORDSRCH                                         ║"},
               {17,
                "║ Index A:  dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd ║"},
               {18,
                "║           CUSTNO                                                             ║"},
               {19,
                "║ Index B:  By name                                                            ║"},
               {20,
                "║           eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee+fffff ║"},
           }));
  // Row 11 is not replaced, since the database name takes the light cyan the form already has
  // there. In row 20 the yellow of columns 3-11 belongs to the form, and the expression adds
  // columns 13-78.
  EXPECT_EQ(
      AttrPicture(kColours),
      With(kFormColours,
           {
               {12,
                "cWcccccccccccccccccccccccccccccYYYYYYYYYcccccccccccccccccccccccccccccccccccccccc"},
               {14,
                "cccccccccccccccccccccccccccccccYYYYYYccccccccccccccccccccccccccccccccccccccccccc"},
               {15,
                "cccccccccccccccccccccccccccccccYYYYYYYcccccccccccccccccccccccccccccccccccccccccc"},
               {17,
                "ccccccccccccYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYcc"},
               {18,
                "ccccccccccccYYYYYYcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"},
               {19,
                "ccccccccccccYYYYYYYccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"},
               {20,
                "ccYYYYYYYYYcYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYcc"},
           }));
}

TEST_F(DefinitionScreenTest, LevelOneShowsNoLink) {
  Load({"CUST"}, {"CUSTSCR"});
  Model().Levels[1].Entered = true;
  // No level comes before the first, so even a link field stored for database 1 must not appear;
  // the fixed text stands in its place.
  Model().Databases[1].LinkField = "IGNORED";
  ShowLevel(1);
  // The text begins with a space in column 32, so the attribute check below looks at column 33,
  // the first visible character.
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
  // Position n holds screen n, so the names must come out in the order loaded.
  for (int n = 1; n <= 13; ++n) level.ScreenNumbers[n] = static_cast<std::uint8_t>(n);
  ShowLevel(1);
  // The list of 130 characters is cut to 80: 48 on row 12, the other 32 on row 13.
  std::string list;
  // Each entry is eight letters plus a comma and a space, ten characters, so 13 entries make 130.
  for (int n = 1; n <= 13; ++n) list += Model().ScreenNames[n].Str() + ", ";
  // Columns 32 to 79 hold 48 characters: four whole entries and SCREEN05 without its comma. Row 13
  // goes on with that comma and space and ends after SCREEN08 and its separator, 80 characters in
  // all.
  EXPECT_EQ(test_support::RowText(12, 32, 79), list.substr(0, 48));
  EXPECT_EQ(test_support::RowText(13, 2, 33), list.substr(48, 32));
  // 0xBA is the double vertical line in code page 437. CharAt takes the column first, unlike
  // RowText, so these are the right frame of row 12 and the left frame of row 13, the two cells
  // the wrapped list must step over.
  EXPECT_EQ(platform::CharAt(80, 12), 0xBA);
  EXPECT_EQ(platform::CharAt(1, 13), 0xBA);
  // Nothing of SCREEN09 to SCREEN13 may follow the cut, so the rest of row 13 up to the frame is
  // blank.
  EXPECT_EQ(Trimmed(test_support::RowText(13, 34, 79)), "");
}

}  // namespace
}  // namespace dbdef::test
