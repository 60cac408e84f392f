/*
 * Asks for the data entry screens of one level with a pick list that comes back after each choice,
 * and echoes the chosen names on rows 12 and 13. Each choice goes straight into the level's entry
 * in the shared model, while a local ScreenLines gathers the names for display; the total is
 * stored only when the question ends normally. The pick list's state is shared as well: items,
 * count and preselection are set before the list is shown, and its outcome is read right after.
 */
#include "dbdef/steps/screens_step.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/box_chars.h"
#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/steps/find_name.h"
#include "dbdef/steps/question_menu.h"
#include "dbdef/steps/screen_palette.h"

namespace dbdef {
namespace {

constexpr int kLine2Room = 47;  // columns 33..79 of row 13

}  // namespace

void ScreenLines::Add(std::string_view name) {
  if (Line1.Empty()) {
    Line1 = name;
  } else if (Line2.Empty() && Line1.size() + 2 + name.size() < 47) {
    Line1 += ", ";
    Line1 += name;
  } else if (Line2.Empty()) {
    Line1 += ",";
    Line2 = name;
  } else {
    Line2 += ", ";
    Line2 += name;
  }
}

// The result points into line2 or into buffer, so both must outlive its use. A line of 60
// characters loses its first 16: "..." and the last 44 fill the 47 cells. No terminating zero is
// written; the view carries the length.
std::string_view VisibleLine2(const common::ShortString<255>& line2, char (&buffer)[48]) {
  std::string_view text = line2.View();
  if (text.size() <= kLine2Room) return text;
  std::memcpy(buffer, "...", 3);
  std::memcpy(buffer + 3, text.data() + text.size() - (kLine2Room - 3), kLine2Room - 3);
  return std::string_view(buffer, kLine2Room);
}

namespace {

// Clears the value area of rows 12 and 13 and shows the level's stored screens there.
void ShowScreens(const LevelEntry& entry) {
  const DefinitionModel& m = Model();
  const std::string frame(1, '\xBA');
  WriteAt(32, 12, kLightCyan, kBlue, std::string(48, ' ') + frame);
  WriteAt(1, 13, kLightCyan, kBlue, frame + std::string(78, ' ') + frame);
  ScreenLines lines;
  for (int s = 1; s <= entry.ScreenTotal; ++s) {
    const int k = entry.ScreenNumbers[s];
    // A stored number outside the table is passed over, so it can't index beyond ScreenNames.
    if (k >= 1 && k <= kMaxScreens) lines.Add(m.ScreenNames[k].View());
  }
  char buffer[48];
  console::PutText(33, 12, kYellowOnBlue, lines.Line1.View());
  console::PutText(33, 13, kYellowOnBlue, VisibleLine2(lines.Line2, buffer));
}

}  // namespace

void SelectScreens(std::string_view databaseName, int level) {
  DefinitionModel& m = Model();
  console::PickState& pick = console::Pick();
  LevelEntry& entry = m.Levels[level];
  const std::string frame(1, console::box::DoubleVertical);
  // F10 abandons the question: the level keeps the screens it had before it.
  const auto formerScreens = entry.ScreenNumbers;

  for (;;) {  // one pass; "<Restart>" begins another
    WriteAt(3, 12, kYellow, kBlue, "Data entry screens..........:");
    WriteAt(32, 12, kLightCyan, kBlue, std::string(48, ' ') + frame);
    WriteAt(1, 13, kLightCyan, kBlue, frame + std::string(78, ' ') + frame);

    pick.PickItems[1] = "<Exit>";
    pick.PickItems[2] = "<Restart>";
    for (int s = 1; s <= m.ScreenCount; ++s) pick.PickItems[s + 2] = m.ScreenNames[s].View();
    pick.PickCount = static_cast<std::int16_t>(m.ScreenCount + 2);

    int n = 1;
    ScreenLines lines;
    bool restart = false;
    for (;;) {
      pick.PickChoice = 1;
      // Offers the former answer at the same position. After "<Restart>" that is the abandoned
      // pass's choice, as ScreenNumbers is overwritten in place.
      if (n <= entry.ScreenTotal) {
        const int former = entry.ScreenNumbers[n];
        if (former >= 1 && former <= kMaxScreens) {
          pick.PickChoice = FindName(m.ScreenNames[former].View(), pick.PickCount);
        }
        if (pick.PickChoice == 0) pick.PickChoice = 1;
      }

      common::ShortString<80> result;
      QuestionMenu(result, "Select the", " data entry screens ",
                   "for database " + std::string(databaseName) + ":", 1);
      if (pick.Aborted) {
        // ScreenTotal is still untouched here, so putting the numbers back restores the whole
        // former answer.
        entry.ScreenNumbers = formerScreens;
        ShowScreens(entry);
        return;
      }
      const int chosen = pick.PickChoice;
      if (chosen == 2) {
        restart = true;
        break;
      }
      if (chosen == 1) break;

      // The number is looked up by name because removals shift the items: with A, B and C, once A
      // is taken, C is item 4 but still screen 3.
      int k = 1;
      while (k < m.ScreenCount && !(m.ScreenNames[k] == result.View())) ++k;
      entry.ScreenNumbers[n] = static_cast<std::uint8_t>(k);
      lines.Add(result.View());
      ++n;
      char buffer[48];
      console::PutText(33, 12, kYellowOnBlue, lines.Line1.View());
      console::PutText(33, 13, kYellowOnBlue, VisibleLine2(lines.Line2, buffer));

      // Closes the gap, so a screen can't be chosen twice for the level.
      for (int i = chosen; i < pick.PickCount; ++i) pick.PickItems[i] = pick.PickItems[i + 1];
      --pick.PickCount;
      if (n > kMaxLevelScreens) break;
    }
    if (restart) continue;

    // n is the next free position; "<Exit>" at once therefore stores 0.
    entry.ScreenTotal = static_cast<std::uint8_t>(n - 1);
    WriteAt(3, 12, kLightCyan, kBlue, "Data entry screens..........:");
    return;
  }
}

}  // namespace dbdef
