#include "dbdef/steps/database_selection.h"

#include <string>

#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/steps/find_name.h"
#include "dbdef/steps/question_menu.h"

namespace dbdef {

void SelectDatabase(int level) {
  DefinitionModel& m = Model();
  console::PickState& pick = console::Pick();
  const int count = m.DatabaseCount;

  // Item k is the database now on level level + k - 1.
  for (int k = level; k <= count; ++k) {
    pick.PickItems[k - level + 1] = m.Databases[m.Levels[k].Database].Name.View();
  }
  pick.PickCount = static_cast<std::int16_t>(count - level + 1);
  pick.PickChoice = FindName(m.Databases[m.Levels[level].Database].Name.View(), pick.PickCount);
  if (pick.PickChoice == 0) pick.PickChoice = 1;

  QuestionMenu(m.PickedName, "Select ", "level " + std::to_string(level) + " database",
               " for this application:", 0);
  if (pick.Aborted) return;

  // The chosen item's position names its level: two databases of the same name (a
  // hand-edited list) must not pull in the database of a level above.
  int j = level + pick.PickChoice - 1;
  if (j < level) j = level;
  if (j > count) j = count;
  const std::uint8_t chosen = m.Levels[j].Database;

  m.Levels[j].Database = m.Levels[level].Database;
  m.Levels[level].Database = chosen;
  m.Databases[chosen].Free = false;
  m.Levels[j].Defined = false;

  // Level j now holds another database, so the link into it is stale. It is read from the
  // database now on level j - 1 (the display, the completeness test and the include file
  // all take it there): empty that one, and entering level j asks for the link anew.
  if (j > level) {
    DatabaseEntry& above = m.Databases[m.Levels[j - 1].Database];
    above.LinkField.Clear();
    above.LinkExpression.Clear();
  }
}

}  // namespace dbdef
