/*
 * Keeps the program's single set of definition tables and model files and hands both out by
 * reference, so a change made through one caller is seen by the next. Resetting the tables reads
 * DatabaseCount, so the count has to be loaded before that.
 */
#include "dbdef/model/definition_model.h"

namespace dbdef {
namespace {
DefinitionModel model;
ModelFiles files;
}  // namespace

DefinitionModel& Model() {
  return model;
}
ModelFiles& Files() {
  return files;
}

void ResetModelFiles() {
  files.IncludeText.Close();
  files.InputText.Close();
  files.ScreenParamFile.Close();
  files.IncludeName.clear();
  files.InputName.clear();
  files.ScreenParamRecord = common::RecordBytes{};
}

void InitDefinitionModel() {
  DefinitionModel& m = model;
  for (int d = 1; d <= m.DatabaseCount && d <= kMaxDatabases; ++d) {
    IndexSet& set = m.IndexSets[d];
    for (IndexDefinition& index : set.Indexes) {
      for (auto& name : index.FieldNames) name.Clear();
      index.Description.Clear();
    }
    set.IndexCount = 0;
  }
  m.CurrentLevel = 1;
  for (LevelEntry& level : m.Levels) {
    for (auto& screen : level.ScreenNumbers) screen = 1;
  }
  for (int i = 1; i <= kMaxDatabases; ++i) {
    LevelEntry& level = m.Levels[i];
    level.ScreenTotal = 0;
    // Level i starts on database i, so the order begins as 1, 2, 3 and names each database once.
    level.Database = static_cast<std::uint8_t>(i);
    level.Defined = false;
    level.Entered = false;
    level.SearchScreen.Clear();
    m.Databases[i].LinkField.Clear();
    m.Databases[i].LinkExpression.Clear();
  }
}

}  // namespace dbdef
