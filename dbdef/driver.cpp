#include "dbdef/driver.h"

#include <string>

#include "console/kit.h"
#include "dbdef/definition_screen.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/model/error_protocol.h"
#include "dbdef/model/options.h"
#include "dbdef/model/startup.h"
#include "dbdef/navigation.h"
#include "dbdef/reuse.h"
#include "dbdef/steps/database_selection.h"
#include "dbdef/steps/index_step.h"
#include "dbdef/steps/link_step.h"
#include "dbdef/steps/screens_step.h"
#include "dbdef/steps/search_step.h"
#include "platform/diagnostic.h"
#include "platform/keyboard.h"

namespace dbdef {
namespace {

// The questions of one level, from the database choice on; the first one the user leaves
// with F10 ends them.
void RunSteps(int level) {
  DefinitionModel& m = Model();
  const console::PickState& pick = console::Pick();
  LevelEntry& entry = m.Levels[level];

  if (level < m.DatabaseCount) {
    SelectDatabase(level);
    if (pick.Aborted) return;
    ShowPickedDatabase(m.PickedName.View());
  } else {
    // The last level gets the one database the levels above have not taken, which the
    // level order always holds here (the Free flags can disagree with it).
    DatabaseEntry& last = m.Databases[entry.Database];
    ShowLastDatabase(last.Name.View());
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

// The first pass runs the steps of CurrentLevel at once, unless every level is already
// defined (from an earlier include file): then it starts with the navigation keys, so that
// F10 writes at once. The notice stands on row 25 of the first pass.
void LevelLoop(bool navigateFirst, const std::string& notice) {
  DefinitionModel& m = Model();
  for (bool first = true;; first = false) {
    const int level = m.CurrentLevel;
    DrawDefinitionScreen();
    if (m.Levels[level].Entered) ShowLevel(level);
    ShowLevelNumber(level);
    if (first) ShowNotice(notice);

    if (!(first && navigateFirst)) RunSteps(level);
    if (NavigateLevels(m.CurrentLevel)) return;
  }
}

// Everything the earlier file's answers gave to tell, in whole lines on standard error
// once the terminal is given back (at once in a --batch run, which has none).
void TellOnStandardError(const TakenAnswers& taken) {
  for (const std::string& line : NoticeLines(taken)) {
    platform::DeferDiagnostic(platform::DiagnosticLine("dbdef", line));
  }
}

// --batch: no terminal. The whole earlier definition is written again, or nothing is.
void RunBatch() {
  InitDefinitionModel();
  console::Pick().Aborted = false;
  const TakenAnswers taken = TakePreviousAnswers();
  TellOnStandardError(taken);
  if (!taken.Whole()) ReportError(9);
  ReportIfInterrupted();
  FinishDefinition();
}

}  // namespace

void RunDefinition() {
  if (Options().Batch) {
    RunBatch();
    return;
  }
  console::CheckDisplayMode();
  console::SetFooterClicks(KeyLineClick);
  console::ClearScreen();
  InitDefinitionModel();
  console::Pick().Aborted = false;

  bool navigateFirst = false;
  std::string notice;
  if (Options().HasPrevious) {
    const TakenAnswers taken = TakePreviousAnswers();
    TellOnStandardError(taken);
    notice = NoticeText(taken);
    navigateFirst = taken.FirstUndefined == 0;
    Model().CurrentLevel = static_cast<std::int16_t>(navigateFirst ? 1 : taken.FirstUndefined);
  }

  try {
    LevelLoop(navigateFirst, notice);
  } catch (const platform::KeyWaitEnded& ended) {
    // A signal or a vanished terminal while waiting for a key: the definition is abandoned.
    if (ended.Outcome == platform::KeyOutcome::Interrupted) {
      NoteInterrupted();
    } else {
      NoteCause("definition abandoned: the terminal went away");
    }
    ReportError(8);
  }

  FinishDefinition();
  console::HideCursor();
}

}  // namespace dbdef
