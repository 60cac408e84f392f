#include "dbdef/steps/index_step.h"

#include <algorithm>
#include <string>

#include "console/keys.h"
#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/model/error_protocol.h"
#include "dbdef/model/key_expression.h"
#include "dbdef/steps/field_list.h"
#include "dbdef/steps/find_name.h"
#include "dbdef/steps/link_step.h"
#include "dbdef/steps/question_menu.h"
#include "dbdef/steps/screen_palette.h"

namespace dbdef {
namespace {

constexpr int kShown = 66;

// Keeps the menu as it stands when an index begins.
void SaveMenu() {
  const console::PickState& pick = console::Pick();
  FieldListState& list = FieldList();
  list.SavedCount = pick.PickCount;
  for (int k = 1; k <= list.SavedCount; ++k) list.SavedItems[k] = pick.PickItems[k];
}

// Gives the saved items back, and the fields their attributes as read.
void RestoreMenu() {
  console::PickState& pick = console::Pick();
  FieldListState& list = FieldList();
  for (int k = 1; k <= list.SavedCount; ++k) pick.PickItems[k] = list.SavedItems[k];
  pick.PickCount = list.SavedCount;
  for (int k = 1; k <= std::min<int>(list.SavedCount, kMaxListFields); ++k) {
    list.FieldTypes[k] = list.SavedFieldTypes[k];
    list.FieldLengths[k] = list.SavedFieldLengths[k];
    list.FieldDecimals[k] = list.SavedFieldDecimals[k];
  }
}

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

// How the choice of an index's fields ended.
enum class FieldsChosen { Complete, NoField, Aborted };

// One index being defined: i (1..3) and what the user has built of it so far.
struct IndexInProgress {
  int I = 1;
  char Letter = 'A';
  int Row = 17;  // the label's row; the expression is on the row below
  int Next = 1;  // position of the next field
  KeyExpression Expression;
};

// Asks for the fields of index x.I one after the other, until "<Exit>", the tenth field
// or the expression mark. "<Restart>" gives the fields back and begins the index again.
FieldsChosen ChooseFields(IndexInProgress& x, IndexSet& set, const std::string& title) {
  console::PickState& pick = console::Pick();
  const FieldListState& list = FieldList();
  IndexDefinition& index = set.Indexes[x.I];
  for (;;) {  // one pass from the first field
    bool restart = false;
    x.Next = 1;
    x.Expression = KeyExpression{};
    WriteAt(2, x.Row + 1, kYellow, kBlue, std::string(78, ' '));
    while (x.Next <= kMaxIndexFields && x.Expression.Text().size() < kExpressionMark) {
      pick.PickChoice = FindName(index.FieldNames[x.Next].View(), pick.PickCount);
      if (pick.PickChoice == 0) pick.PickChoice = 1;

      common::ShortString<80> result;
      QuestionMenu(result, "Create ", std::string("Index ") + x.Letter, title, 5);
      if (pick.Aborted) return FieldsChosen::Aborted;

      const int chosen = pick.PickChoice;
      if (chosen == 2) {  // "<Restart>"
        restart = true;
        break;
      }
      if (chosen == 1) return x.Next == 1 ? FieldsChosen::NoField : FieldsChosen::Complete;

      index.FieldNames[x.Next] = pick.PickItems[chosen].View();
      const int at = std::min(chosen, kMaxListFields);
      const auto term = KeyTerm(pick.PickItems[chosen].View(), list.FieldTypes[at],
                                list.FieldLengths[at], list.FieldDecimals[at]);
      x.Expression.Term(term.View());
      TakeOut(chosen);
      ++x.Next;
      ShowIndexExpression(x.Expression.Text().View(), x.I);
    }
    if (!restart) return FieldsChosen::Complete;  // a limit was reached
    RestoreMenu();
    for (auto& name : index.FieldNames) name.Clear();
    set.IndexCount = 0;
  }
}

// Asks for the text describing a completed index. Returns false when F10 left the
// editor: the description is then not stored.
bool Describe(const IndexInProgress& x, IndexDefinition& index) {
  console::Pick().PickCount = 0;
  common::ShortString<80> none;
  QuestionMenu(none, "Enter string", std::string(" describing index file ") + x.Letter,
               ":" + std::string(33, ' '), 5);

  common::ShortString<80> description = index.Description;
  std::uint16_t key = 0;
  console::EditField(description, 6, 3, 73, "X", true, 0, 7, key);
  if (key == console::keys::F10) return false;
  index.Description = description;

  WriteAt(3, x.Row, kLightCyan, kBlue, std::string("Index ") + x.Letter + ":");
  std::string shown(description.View().substr(0, kShown));
  const int blanks = 67 - static_cast<int>(description.size());
  if (blanks > 0) shown.append(static_cast<std::size_t>(blanks), ' ');
  WriteAt(13, x.Row, kYellow, kBlue, shown);
  return true;
}

}  // namespace

void ShowIndexExpression(std::string_view expression, int i) {
  console::PutText(13, 2 * i + 16, kYellowOnBlue, expression.substr(0, kShown));
}

void DefineIndexes(int level) {
  DefinitionModel& m = Model();
  console::PickState& pick = console::Pick();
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

  // F10 abandons the question: the index being chosen keeps its former fields, and the
  // count covers the indexes defined before the step and those completed in it.
  const std::int16_t formerCount = set.IndexCount;
  auto keepFormer = [&](int completed) {
    set.IndexCount = std::max<std::int16_t>(formerCount, static_cast<std::int16_t>(completed));
  };

  const std::string title =
      ": Select up to 10 index fields to sort database " + m.Databases[d].Name.Str() + ":";

  for (int i = 1; i <= kMaxIndexes; ++i) {
    IndexInProgress x;
    x.I = i;
    x.Letter = static_cast<char>(64 + i);
    x.Row = 2 * i + 15;
    IndexDefinition& index = set.Indexes[i];

    WriteAt(3, x.Row, kYellow, kBlue, std::string("Index ") + x.Letter + ":");
    SaveMenu();
    const auto formerFields = index.FieldNames;

    switch (ChooseFields(x, set, title)) {
      case FieldsChosen::Aborted:
        index.FieldNames = formerFields;
        keepFormer(i - 1);
        // The expression row shows what the index still holds.
        WriteAt(2, x.Row + 1, kYellow, kBlue, std::string(78, ' '));
        if (i <= set.IndexCount) ShowIndexExpression(index.Expression.View(), i);
        return;
      case FieldsChosen::NoField:
        set.IndexCount = static_cast<std::int16_t>(i - 1);
        return;
      case FieldsChosen::Complete:
        break;
    }

    set.IndexCount = static_cast<std::int16_t>(i);
    index.IndexFieldCount = static_cast<std::int16_t>(x.Next - 1);
    index.Expression = x.Expression.Text();

    if (!Describe(x, index)) {
      pick.Aborted = true;
      keepFormer(i);
      return;
    }
    RestoreMenu();
  }
}

}  // namespace dbdef
