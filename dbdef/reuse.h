// Starting from an earlier include file (--from): its answers, level by level, taken by
// name among today's databases, screens and fields, with the link and index expressions
// built again from today's field types.
#pragma once

#include <string>
#include <vector>

namespace dbdef {

struct TakenAnswers {
  std::string Fault;                  // what is wrong with the file itself; empty: read whole
  std::vector<std::string> NotFound;  // each answer not found, "level L: ..."
  std::vector<std::string> Changed;   // expressions that today's fields build differently
  int FirstFresh = 0;  // the first level that starts as in a fresh run; 0: every level taken

  // Every answer found and every level of today defined from the file.
  bool Whole() const { return Fault.empty() && NotFound.empty() && FirstFresh == 0; }
};

// Runs after InitDefinitionModel, with the screen parameter file open. Levels 1 up to the
// first level where something is missing get the file's answers and are defined; that
// level and the ones after it keep their start state, with the databases not placed above
// in list order.
TakenAnswers TakePreviousAnswers();

// One line for row 25: the fault, or the first answer not found, or the first changed
// expression, with how many more there are; empty when there is nothing to tell.
std::string NoticeText(const TakenAnswers& taken);

// Shows text centred on row 25, black on light grey, without touching the keys waiting.
void ShowNotice(std::string_view text);

}  // namespace dbdef
