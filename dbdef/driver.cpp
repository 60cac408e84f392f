#include "dbdef/driver.h"

#include <string>

#include "console/kit.h"
#include "dbdef/definition_screen.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/model/error_protocol.h"
#include "dbdef/model/startup.h"
#include "dbdef/navigation.h"
#include "dbdef/steps/console_text.h"
#include "dbdef/steps/database_selection.h"
#include "dbdef/steps/index_step.h"
#include "dbdef/steps/link_step.h"
#include "dbdef/steps/screens_step.h"
#include "dbdef/steps/search_step.h"
#include "platform/keyboard.h"
#include "platform/signals.h"

namespace dbdef {
namespace {

// The top edge of the frame after the level number, where the database name goes: drawn
// again before a name, so that no tail of a longer former name stays in it.
void TopEdgeAfterNumber() {
  WriteAt(21, 11, kLightCyan, kBlue, " " + std::string(58, '\xCD') + '\xBB');
}

// The questions of one level, from the database choice on; the first one the user leaves
// with F10 ends them.
void RunSteps(int level) {
  DefinitionModel& m = Model();
  const console::PickState& pick = console::Pick();
  LevelEntry& entry = m.Levels[level];

  if (level < m.DatabaseCount) {
    SelectDatabase(level);
    if (pick.Aborted) return;
    TopEdgeAfterNumber();
    console::PutText(21, 11, kLightCyanOnBlue, " " + m.PickedName.Str() + " ");
  } else {
    // The last level gets the one database the levels above have not taken, which the
    // level order always holds here (the Free flags can disagree with it).
    DatabaseEntry& last = m.Databases[entry.Database];
    TopEdgeAfterNumber();
    WriteAt(21, 11, kLightCyan, kBlue, " " + last.Name.Str() + " ");
    last.Free = false;
  }

  const std::string name = m.Databases[entry.Database].Name.Str();
  SelectScreens(name, level);
  if (pick.Aborted) return;
  entry.Entered = true;

  SelectLink(level - 1);
  if (pick.Aborted) return;
  SelectSearchScreen(name, level);
  if (pick.Aborted) return;

  DefineIndexes(level);
  if (LevelComplete(level)) entry.Defined = true;
}

void LevelLoop() {
  DefinitionModel& m = Model();
  for (;;) {
    const int level = m.CurrentLevel;
    DrawDefinitionScreen();
    if (m.Levels[level].Entered) ShowLevel(level);
    std::string number = std::to_string(level);
    if (number.size() < 2) number.insert(0, " ");
    WriteAt(18, 11, kLightCyan, kBlue, number);

    RunSteps(level);
    if (NavigateLevels(m.CurrentLevel)) return;
  }
}

}  // namespace

void RunDefinition() {
  console::CheckDisplayMode();
  console::ClearScreen();
  InitDefinitionModel();
  console::Pick().Aborted = false;

  try {
    LevelLoop();
  } catch (const platform::KeyWaitEnded& ended) {
    // A signal or a vanished terminal while waiting for a key: the definition is abandoned.
    if (ended.Outcome == platform::KeyOutcome::Interrupted) {
      std::string name(platform::signals::InterruptName());
      NoteCause("definition abandoned: " + (name.empty() ? "a signal" : name) + " received");
    } else {
      NoteCause("definition abandoned: the terminal went away");
    }
    ReportError(8);
  }

  FinishDefinition();
  console::HideCursor();
}

}  // namespace dbdef
