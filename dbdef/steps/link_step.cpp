/*
 * Asks which field of the database one level up leads into the database below it, and turns that
 * field into a character key term. The answer is stored with the upper database, so answering for
 * the lower level rewrites its neighbour's entry. KeyTerm also serves the index step, which joins
 * several terms into one expression.
 */
#include "dbdef/steps/link_step.h"

#include <string>

#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/model/error_protocol.h"
#include "dbdef/steps/field_list.h"
#include "dbdef/steps/find_name.h"
#include "dbdef/steps/question_menu.h"
#include "dbdef/steps/screen_palette.h"

namespace dbdef {

// Numbers, dates and logicals become text so that terms of different types can be joined with +. A
// numeric PRICE of length 8 with 2 decimals gives STR(PRICE,8,2).
common::ShortString<255> KeyTerm(std::string_view name, char type, std::uint8_t length,
                                 std::uint8_t decimals) {
  const std::string n(name);
  std::string term;
  switch (type) {
    case 'N':
      term = "STR(" + n + "," + std::to_string(length) + "," + std::to_string(decimals) + ")";
      break;
    case 'D':
      // Where DTOC gives 12/31/99, the term gives 9912/31/99: the year comes first, so keys sort
      // by year before month and day.
      term = "SUBSTR(DTOC(" + n + "),7,2)+DTOC(" + n + ")";
      break;
    case 'L':
      term = "IIF(" + n + ",\"T\",\"F\")";
      break;
    default:  // 'C'; the field list offers no other letter
      term = n;
      break;
  }
  return common::ShortString<255>(std::string_view(term));
}

void SelectLink(int priorLevel) {
  if (priorLevel == 0) {
    console::PutText(32, 14, kYellowOnBlue, " <No link>");
    return;
  }
  DefinitionModel& m = Model();
  console::PickState& pick = console::Pick();
  const FieldListState& list = FieldList();

  // The label lit, and the value area blanked up to the frame: a former field name runs
  // up to column 47, past the nine blanks that follow the label.
  WriteAt(3, 14, kYellow, kBlue, "Link to prior database using:         ");
  // Blanks columns 41 to 79 and leaves column 80 to the frame.
  WriteAt(41, 14, kYellow, kBlue, std::string(39, ' '));

  const std::int16_t n = BuildFieldList(priorLevel, 1);
  pick.PickCount = n;
  if (n == 0) {
    NoteCause("database " + m.Databases[m.Levels[priorLevel].Database].Name.Str() +
              " has no field but memo fields to link it by");
    ReportError(5);
  }

  DatabaseEntry& higher = m.Databases[m.Levels[priorLevel].Database];
  const DatabaseEntry& current = m.Databases[m.Levels[priorLevel + 1].Database];
  pick.PickChoice = FindName(higher.LinkField.View(), n);
  if (pick.PickChoice == 0) pick.PickChoice = 1;

  common::ShortString<80> result;
  QuestionMenu(result, "Which field ", "links",
               " database " + higher.Name.Str() + " with database " + current.Name.Str() + "?", 2);
  // F10 keeps the former link whole, since neither its field nor its expression is changed before
  // this point.
  if (pick.Aborted) return;

  const int chosen = pick.PickChoice;
  higher.LinkExpression = KeyTerm(pick.PickItems[chosen].View(), list.FieldTypes[chosen],
                                  list.FieldLengths[chosen], list.FieldDecimals[chosen]);
  console::PutText(33, 14, kYellowOnBlue, pick.PickItems[chosen].View());
  higher.LinkField = pick.PickItems[chosen].View();
  WriteAt(3, 14, kLightCyan, kBlue, "Link to prior database using:");
}

}  // namespace dbdef
