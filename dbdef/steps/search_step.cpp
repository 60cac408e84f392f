/*
 * Asks for a level's search criteria screen and keeps it by name in the model's entry for that
 * level. The shared pick state is filled first, then the list runs, and its outcome decides
 * whether the name is kept, cleared or replaced.
 */
#include "dbdef/steps/search_step.h"

#include <string>

#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/steps/find_name.h"
#include "dbdef/steps/question_menu.h"
#include "dbdef/steps/screen_palette.h"

namespace dbdef {

void SelectSearchScreen(std::string_view databaseName, int level) {
  DefinitionModel& m = Model();
  console::PickState& pick = console::Pick();
  LevelEntry& entry = m.Levels[level];

  WriteAt(3, 15, kYellow, kBlue, "Search criteria screen......:          ");

  pick.PickItems[1] = "<Exit>";
  for (int s = 1; s <= m.ScreenCount; ++s) pick.PickItems[s + 1] = m.ScreenNames[s].View();
  pick.PickCount = static_cast<std::int16_t>(m.ScreenCount + 1);
  pick.PickChoice = FindName(entry.SearchScreen.View(), pick.PickCount);
  // With no match the bar starts on "<Exit>".
  if (pick.PickChoice == 0) pick.PickChoice = 1;

  common::ShortString<80> result;
  QuestionMenu(result, "Select the", " search criteria ",
               "screen for database " + std::string(databaseName) + ":", 4);

  // Tested before PickChoice, so that F10 with the bar on "<Exit>" can't count as choosing it and
  // clear the stored name.
  if (pick.Aborted) {
    // F10 leaves the question only: the level keeps the screen it had, shown again.
    console::PutText(33, 15, kYellowOnBlue, entry.SearchScreen.View());
  } else if (pick.PickChoice == 1) {
    entry.SearchScreen.Clear();
  } else {
    console::PutText(33, 15, kYellowOnBlue, result.View());
    entry.SearchScreen = result.View();
  }
  WriteAt(3, 15, kLightCyan, kBlue, "Search criteria screen......:");
}

}  // namespace dbdef
