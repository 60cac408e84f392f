/*
 * Paints the database definition form and fills it with one level's data from the model. ShowLevel
 * draws the empty form first and lays the values over it, while the functions for a picked or last
 * database rewrite just the part of row 11 after the level number. Clicks on the key line in row
 * 24 are resolved by reading the labels back from display memory, so the texts and columns drawn
 * there must match the label table exactly.
 */
#include "dbdef/definition_screen.h"

#include <string>

#include "console/box_chars.h"
#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/steps/index_step.h"
#include "dbdef/steps/screen_palette.h"
#include "platform/pc_display.h"

namespace dbdef {
namespace {

std::string Repeat(int n, char c) {
  return std::string(static_cast<std::size_t>(n), c);
}

namespace box = console::box;
constexpr char kTopLeft = box::DoubleTopLeft;
constexpr char kDouble = box::DoubleHorizontal;
constexpr char kTopRight = box::DoubleTopRight;
constexpr char kSide = box::DoubleVertical;
constexpr char kTeeRight = box::DoubleTeeRight;
constexpr char kSingle = box::SingleHorizontal;
constexpr char kTeeLeft = box::DoubleTeeLeft;
constexpr char kBottomLeft = box::DoubleBottomLeft;
constexpr char kBottomRight = box::DoubleBottomRight;
constexpr char kUpperHalf = box::UpperHalf;

// Held as a string so that it can be joined to literals with +; the bare character plus a literal
// would be pointer arithmetic.
const std::string kSideText(1, kSide);

void RightEdge(int row) {
  WriteAt(80, row, kLightCyan, kBlue, kSideText);
}

// The level number, right-aligned in two cells.
std::string TwoDigits(int level) {
  // 3 becomes " 3" and 12 stays "12". Three digits would run over the colon in column 20.
  std::string s = std::to_string(level);
  return s.size() < 2 ? " " + s : s;
}

// The key line under the form; keys in white, their meanings in light cyan.
void KeyLine(const char* const (&parts)[10]) {
  // Each part has to fill the space up to the next start column, with the last one ending in
  // column 80; a shorter part would leave older text standing. The leading blanks place the key
  // name: "   F10" from column 27 puts the F in column 30, where kKeyLabels expects it.
  static constexpr int kColumns[10] = {1, 5, 10, 15, 27, 33, 38, 50, 61, 68};
  for (int k = 0; k < 10; ++k) {
    WriteAt(kColumns[k], 24, k % 2 == 0 ? kWhite : kLightCyan, kBlue, parts[k]);
  }
}

// The key labels of the key line: text, first column, key.
struct KeyLabel {
  std::string_view Text;
  int Column;
  std::uint16_t Key;
};
// A label joins two neighbouring parts of the key line, key name and meaning, so a click on either
// counts. Columns are those of the first visible character, not of the part.
constexpr KeyLabel kKeyLabels[] = {
    {"F1=Help", 3, console::keys::F1},
    {"F9=Enter info", 13, console::keys::F9},
    {"F10=Exit", 30, console::keys::F10},
    {"PgUp=prev level", 46, console::keys::PgUp},
    {"PgDn=next level", 64, console::keys::PgDn},
};

// Compares the label with the characters now in row 24, so a label that is blanked out does not
// react to clicks and no separate record of the visible keys is needed.
bool Shown(const KeyLabel& label) {
  for (std::size_t i = 0; i < label.Text.size(); ++i) {
    if (platform::CharAt(label.Column + static_cast<int>(i), 24) !=
        static_cast<unsigned char>(label.Text[i]))
      return false;
  }
  return true;
}

}  // namespace

std::uint16_t KeyLineClick(int column, int row) {
  if (row != 24) return 0;
  for (const KeyLabel& label : kKeyLabels) {
    // The last column is included: "F1=Help" has 7 characters from column 3 and ends in column 9.
    const int last = label.Column + static_cast<int>(label.Text.size()) - 1;
    if (column >= label.Column && column <= last && Shown(label)) return label.Key;
  }
  return 0;
}

void DrawDefinitionScreen() {
  console::SetColor(kLightCyan, kBlue);
  console::ClearScreen();

  // The pieces add up to 80 columns, 27 + 26 + 27. The line of half blocks below is 28 wide, one
  // column more than the title on either side.
  WriteAt(1, 1, kWhite, kBlue, Repeat(27, ' ') + "Database Definition Screen" + Repeat(27, ' '));
  WriteAt(1, 2, kWhite, kBlue, Repeat(26, ' ') + Repeat(28, kUpperHalf) + Repeat(26, ' '));

  WriteAt(1, 11, kLightCyan, kBlue, std::string{kTopLeft, kDouble, ' '});
  WriteAt(4, 11, kWhite, kBlue, "Database level");
  // These two cells are kept for the number that ShowLevelNumber writes.
  WriteAt(18, 11, kLightCyan, kBlue, "  ");
  WriteAt(20, 11, kWhite, kBlue, ":");
  WriteAt(21, 11, kLightCyan, kBlue, " " + Repeat(58, kDouble) + kTopRight);

  WriteAt(1, 12, kLightCyan, kBlue, kSideText);
  WriteAt(2, 12, kWhite, kBlue, " ");
  WriteAt(3, 12, kLightCyan, kBlue, "Data entry screens..........: ");
  RightEdge(12);
  WriteAt(1, 13, kLightCyan, kBlue, kSideText + " ");
  RightEdge(13);
  WriteAt(1, 14, kLightCyan, kBlue, kSideText + " Link to prior database using:");
  RightEdge(14);
  WriteAt(1, 15, kLightCyan, kBlue, kSideText + " Search criteria screen......: ");
  RightEdge(15);
  WriteAt(1, 16, kLightCyan, kBlue, kTeeRight + Repeat(78, kSingle) + kTeeLeft);
  WriteAt(1, 17, kLightCyan, kBlue, kSideText + " Index A: ");
  RightEdge(17);
  WriteAt(1, 18, kLightCyan, kBlue, kSideText + Repeat(10, ' '));
  RightEdge(18);
  WriteAt(1, 19, kLightCyan, kBlue, kSideText + " Index B: ");
  RightEdge(19);
  for (int row : {20, 22}) {
    WriteAt(1, row, kLightCyan, kBlue, kSideText + " ");
    WriteAt(3, row, kYellow, kBlue, Repeat(9, ' '));
    RightEdge(row);
  }
  WriteAt(1, 21, kLightCyan, kBlue, kSideText + " ");
  WriteAt(3, 21, kLightCyan, kBlue, "Index C: ");
  RightEdge(21);
  WriteAt(1, 23, kLightCyan, kBlue, kBottomLeft + Repeat(78, kDouble) + kBottomRight);

  // Only F1 and F10 are shown on the empty form. The other parts are blanks of full width, which
  // erase earlier labels and make KeyLineClick return 0 there.
  KeyLine({"  F1", "=Help", "     ", "            ", "   F10", "=Exit", "            ",
           "           ", "       ", "             "});
}

void ShowLevel(int level) {
  DefinitionModel& m = Model();
  // Both level and the entry's Database are used as indexes before Entered is looked at, so they
  // have to be valid even for a level that has no data yet.
  const LevelEntry& entry = m.Levels[level];
  const DatabaseEntry& database = m.Databases[entry.Database];

  DrawDefinitionScreen();
  WriteAt(4, 11, kWhite, kBlue, "Database level");
  ShowLevelNumber(level);
  // A level not yet entered shows the empty form with just its number.
  if (!entry.Entered) return;

  WriteAt(20, 11, kWhite, kBlue, ":");
  WriteAt(21, 11, kLightCyan, kBlue, " " + database.Name.Str() + " ");

  WriteAt(3, 12, kLightCyan, kBlue, "Data entry screens..........:");
  std::string screens;
  // Screens count from 1. The second limit keeps the loop within the table whatever the stored
  // total, and a number outside 1..kMaxScreens adds just its comma.
  for (int s = 1; s <= entry.ScreenTotal && s <= kMaxLevelScreens; ++s) {
    const int number = entry.ScreenNumbers[s];
    if (number >= 1 && number <= kMaxScreens) screens += m.ScreenNames[number].Str();
    screens += ", ";
  }
  // At most 80 characters remain, so the second row gets no more than 32. A list of 60 puts 48 in
  // row 12 and 12 in columns 2-13 of row 13.
  if (screens.size() > 80) screens.resize(80);
  // The list starts at column 32; what does not fit before the frame continues on the
  // next row inside the frame, so the frame's sides stay whole.
  constexpr std::size_t kRow12Room = 48;  // columns 32..79
  console::PutText(32, 12, kYellowOnBlue, std::string_view(screens).substr(0, kRow12Room));
  if (screens.size() > kRow12Room) {
    console::PutText(2, 13, kYellowOnBlue, std::string_view(screens).substr(kRow12Room));
  }

  WriteAt(1, 14, kLightCyan, kBlue, kSideText + " Link to prior database using:");
  // The link is stored with the database of the level above, not with this level's own, and level
  // 1 has none above it.
  if (level == 1) {
    console::PutText(32, 14, kYellowOnBlue, " <No link>");
  } else {
    console::PutText(32, 14, kYellowOnBlue,
                     m.Databases[m.Levels[level - 1].Database].LinkField.View());
  }

  WriteAt(1, 15, kLightCyan, kBlue, kSideText + " Search criteria screen......:");
  console::PutText(32, 15, kYellowOnBlue, entry.SearchScreen.View());

  // Indexes belong to the database, not the level, so they are looked up by the entry's Database.
  const IndexSet& set = m.IndexSets[entry.Database];
  for (int j = 1; j <= set.IndexCount && j <= kMaxIndexes; ++j) {
    // Each index takes two rows, the description above its expression: j = 1, 2, 3 gives rows 17,
    // 19 and 21, and 64 + j gives the letters A, B and C.
    const int row = 2 * j + 15;
    const IndexDefinition& index = set.Indexes[j];
    WriteAt(3, row, kLightCyan, kBlue, std::string("Index ") + static_cast<char>(64 + j) + ":");
    // 66 characters from column 13 end in column 78, clear of the frame side in column 80.
    WriteAt(13, row, kYellow, kBlue, index.Description.View().substr(0, 66));
    ShowIndexExpression(index.Expression.View(), j);
  }
}

void ShowLevelNumber(int level) {
  WriteAt(18, 11, kLightCyan, kBlue, TwoDigits(level));
}

namespace {

// Redraws the edge from column 21 to the corner in column 80. Called before a name is written, it
// wipes out what a longer earlier name would leave behind.
void TopEdgeAfterNumber() {
  WriteAt(21, 11, kLightCyan, kBlue, " " + Repeat(58, kDouble) + kTopRight);
}

}  // namespace

void ShowPickedDatabase(std::string_view name) {
  TopEdgeAfterNumber();
  console::PutText(21, 11, kLightCyanOnBlue, " " + std::string(name) + " ");
}

void ShowLastDatabase(std::string_view name) {
  TopEdgeAfterNumber();
  WriteAt(21, 11, kLightCyan, kBlue, " " + std::string(name) + " ");
}

}  // namespace dbdef
