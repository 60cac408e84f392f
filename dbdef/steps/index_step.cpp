#include "dbdef/steps/index_step.h"

#include <algorithm>
#include <string>

#include "console/keys.h"
#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/model/error_protocol.h"
#include "dbdef/steps/console_text.h"
#include "dbdef/steps/field_list.h"
#include "dbdef/steps/find_name.h"
#include "dbdef/steps/link_step.h"

namespace dbdef {
namespace {

constexpr int kExpressionMark = 160;  // an index ends once its expression is this long
constexpr int kShown = 66;

// The menu as it stood when an index began.
struct SavedMenu {
  common::Table<common::ShortString<15>, 256> Items;
  std::int16_t Count = 0;

  void Take() {
    const console::PickState& pick = console::Pick();
    Count = pick.PickCount;
    for (int k = 1; k <= Count; ++k) Items[k] = pick.PickItems[k];
  }
  // Gives the items back, and the fields their attributes as read.
  void Restore() const {
    console::PickState& pick = console::Pick();
    FieldListState& list = FieldList();
    for (int k = 1; k <= Count; ++k) pick.PickItems[k] = Items[k];
    pick.PickCount = Count;
    for (int k = 1; k <= std::min<int>(Count, kMaxListFields); ++k) {
      list.FieldTypes[k] = list.SavedFieldTypes[k];
      list.FieldLengths[k] = list.SavedFieldLengths[k];
      list.FieldDecimals[k] = list.SavedFieldDecimals[k];
    }
  }
};

// Takes item m out of the menu; the items after it move up with their attributes.
void TakeOut(int m) {
  console::PickState& pick = console::Pick();
  FieldListState& list = FieldList();
  for (int k = m; k < pick.PickCount; ++k) {
    pick.PickItems[k] = pick.PickItems[k + 1];
    if (k + 1 <= kMaxListFields) {
      list.FieldTypes[k] = list.FieldTypes[k + 1];
      list.FieldLengths[k] = list.FieldLengths[k + 1];
      list.FieldDecimals[k] = list.FieldDecimals[k + 1];
    }
  }
  --pick.PickCount;
}

}  // namespace

void ShowIndexExpression(std::string_view expression, int i) {
  console::PutText(13, 2 * i + 16, kYellowOnBlue, expression.substr(0, kShown));
}

void DefineIndexes(int level) {
  DefinitionModel& m = Model();
  console::PickState& pick = console::Pick();
  const FieldListState& list = FieldList();
  const int d = m.Levels[level].Database;
  IndexSet& set = m.IndexSets[d];

  const std::int16_t n = BuildFieldList(level, 3);
  pick.PickItems[1] = "<Exit>";
  pick.PickItems[2] = "<Restart>";
  pick.PickCount = n;
  if (n == 2) {
    NoteCause("database " + m.Databases[d].Name.Str() +
              " has no field but memo fields to index it by");
    ReportError(5);
  }

  const std::string fieldsTitle =
      ": Select up to 10 index fields to sort database " + m.Databases[d].Name.Str() + ":";

  for (int i = 1; i <= kMaxIndexes; ++i) {
    const char letter = static_cast<char>(64 + i);
    const std::string label = std::string("Index ") + letter + ":";
    IndexDefinition& index = set.Indexes[i];
    const int labelRow = 2 * i + 15;

    WriteAt(3, labelRow, kYellow, kBlue, label);
    static SavedMenu saved;  // a 4 KB copy: kept off the stack, one index at a time
    saved.Take();

    int j = 1;
    common::ShortString<255> expression;
    for (bool restart = true; restart;) {
      restart = false;
      j = 1;
      expression.Clear();
      WriteAt(2, labelRow + 1, kYellow, kBlue, std::string(78, ' '));

      bool exitChosen = false;
      while (!exitChosen && j <= kMaxIndexFields &&
             expression.size() < static_cast<std::size_t>(kExpressionMark)) {
        pick.PickChoice = FindName(index.FieldNames[j].View(), pick.PickCount);
        if (pick.PickChoice == 0) pick.PickChoice = 1;

        common::ShortString<80> result;
        ClearQuestionRow();
        console::PickList(1, 4, 3, 4, 17, result, "Create ", std::string("Index ") + letter,
                          fieldsTitle, 5);
        if (pick.Aborted) return;

        const int chosen = pick.PickChoice;
        if (chosen == 2) {  // "<Restart>"
          saved.Restore();
          for (auto& name : index.FieldNames) name.Clear();
          set.IndexCount = 0;
          restart = true;
          break;
        }
        if (chosen == 1) {  // "<Exit>"
          if (j == 1) {
            set.IndexCount = static_cast<std::int16_t>(i - 1);
            return;
          }
          exitChosen = true;
          continue;
        }

        index.FieldNames[j] = pick.PickItems[chosen].View();
        const int at = std::min(chosen, kMaxListFields);
        const auto term = KeyTerm(pick.PickItems[chosen].View(), list.FieldTypes[at],
                                  list.FieldLengths[at], list.FieldDecimals[at]);
        if (!expression.Empty()) expression += "+";
        expression += term.View();
        TakeOut(chosen);
        ++j;
        ShowIndexExpression(expression.View(), i);
      }
    }

    set.IndexCount = static_cast<std::int16_t>(i);
    index.IndexFieldCount = static_cast<std::int16_t>(j - 1);
    index.Expression = expression;

    pick.PickCount = 0;
    common::ShortString<80> none;
    ClearQuestionRow();
    console::PickList(1, 4, 3, 4, 17, none, "Enter string",
                      std::string(" describing index file ") + letter, ":" + std::string(33, ' '),
                      5);

    common::ShortString<80> description = index.Description;
    std::uint16_t key = 0;
    console::EditField(description, 6, 3, 73, "X", true, 0, 7, key);
    if (key == console::keys::F10) {
      pick.Aborted = true;
      return;
    }
    index.Description = description;

    WriteAt(3, labelRow, kLightCyan, kBlue, label);
    std::string shown(description.View().substr(0, kShown));
    const int blanks = 67 - static_cast<int>(description.size());
    if (blanks > 0) shown.append(static_cast<std::size_t>(blanks), ' ');
    WriteAt(13, labelRow, kYellow, kBlue, shown);

    saved.Restore();
  }
}

}  // namespace dbdef
