/*
 * Gathers a database's fields in one pass over the field records, filling the kit's shared pick
 * list and the attribute tables at the same item numbers. Both are program-wide, so a build
 * replaces the items of the one before, and a caller must finish with its list before another is
 * built.
 */
#include "dbdef/steps/field_list.h"

#include <string>

#include "common/records.h"
#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/model/work_file_loader.h"
#include "dbdef/steps/find_name.h"

namespace dbdef {
namespace {

FieldListState fieldList;

bool Listable(char type) {
  return type == 'C' || type == 'N' || type == 'D' || type == 'L';
}

// The list holds what fits; say on the message row that the rest is missing, in the
// colours of the kit's messages, without touching the keys waiting.
void TellLeftOut(std::string_view databaseName, int offered) {
  std::string text = " Database " + std::string(databaseName) +
                     " has more fields than the list holds; only the first " +
                     std::to_string(offered) + " are offered ";
  if (text.size() > 80) text.resize(80);
  int x = 1 + (80 - static_cast<int>(text.size())) / 2;
  console::PutText(x, 25, 0x70, text);
}

}  // namespace

FieldListState& FieldList() {
  return fieldList;
}

std::int16_t BuildFieldList(int level, int start) {
  const DefinitionModel& m = Model();
  // A level out of range becomes database 0, for which every record is passed over and the list
  // stays empty.
  return BuildDatabaseFieldList(level >= 1 && level <= kMaxDatabases ? m.Levels[level].Database : 0,
                                start);
}

std::int16_t BuildDatabaseFieldList(int database, int start) {
  DefinitionModel& m = Model();
  console::PickState& pick = console::Pick();
  FieldListState& list = fieldList;

  FieldRecordReader records;  // reads the header first

  for (auto& item : pick.PickItems) item.Clear();
  list.LeftOut = 0;

  const int d = (database >= 1 && database <= kMaxDatabases) ? database : 0;
  int next = start;
  int added = 0;

  common::FieldRecord field;
  while (records.Next(field)) {
    if (d == 0 || field.DatabaseNo != d) continue;
    if (field.FieldType.Empty() || !Listable(field.FieldType[0])) continue;
    // Item next is still empty, so searching up to it drops records without a name as well as
    // repeats.
    if (FindName(field.VarName.View(), next) != 0) continue;
    // Tested after the repeats, so a second record of a listed field does not count as left out.
    if (next > kMaxListFields) {
      ++list.LeftOut;
      continue;
    }
    pick.PickItems[next] = field.VarName.View();  // keeps its first 15 characters
    list.FieldTypes[next] = list.SavedFieldTypes[next] = field.FieldType[0];
    list.FieldLengths[next] = list.SavedFieldLengths[next] = field.Length;
    list.FieldDecimals[next] = list.SavedFieldDecimals[next] = field.Decimals;
    ++next;
    ++added;
  }

  if (list.LeftOut > 0) TellLeftOut(m.Databases[d].Name.View(), added);
  // From start 3, five fields give 7 and none gives 2, the value the index step tests for.
  return static_cast<std::int16_t>(start - 1 + added);
}

}  // namespace dbdef
