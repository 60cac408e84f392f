// Starting from an earlier include file (--from): its answers, level by level, taken by
// name among today's databases, screens and fields, with the link and index expressions
// built again from today's field types. Each level is taken on its own: what is found is
// kept, what is missing is dropped and told.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dbdef {

// One thing to tell about an answer of the earlier file.
struct AnswerNote {
  int Level = 0;  // today's level it belongs to
  int Line = 0;   // its line in the earlier file; 0 when the file has none for it
  std::string What;
};

struct TakenAnswers {
  std::string Fault;                // what is wrong with the file itself; empty: read whole
  std::vector<AnswerNote> Missing;  // each answer not taken, in level and line order
  std::vector<AnswerNote> Changed;  // expressions that today's fields build differently
  std::vector<int> NotWhole;        // the levels not kept whole, in order
  int FirstUndefined = 0;           // the first level not defined; 0: every level is

  // Every answer found and every level of today defined from the file.
  bool Whole() const { return Fault.empty() && Missing.empty() && FirstUndefined == 0; }
};

// Runs after InitDefinitionModel, with the screen parameter file open. Places the levels
// by database name (the databases the file does not place take the remaining levels in
// list order), then fills each level with what is found of its answers. A level kept
// whole is defined; any other level is not, and keeps what was found as preselections.
TakenAnswers TakePreviousAnswers();

// One line for row 25, at most the 77 characters of a screen message: the fault, or the
// first answer not taken, or the first changed expression, with how many more there
// are; empty when there is nothing to tell.
std::string NoticeText(const TakenAnswers& taken);

// Every note in whole lines for standard error, each without "dbdef: ": the fault, each
// answer not taken and each expression rebuilt with its line in the earlier file, and,
// when something was not taken, whether each level was kept whole.
std::vector<std::string> NoticeLines(const TakenAnswers& taken);

// text cut to fit `room` characters: at the last blank that leaves room for "...", or
// where it must be when there is none.
std::string Shortened(std::string_view text, std::size_t room);

// Shows text centred on row 25, black on light grey, without touching the keys waiting.
void ShowNotice(std::string_view text);

}  // namespace dbdef
