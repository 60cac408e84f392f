// The definition model: every table dbdef fills during a run, with fixed capacities.
// All indices are 1-based. The pick-list items and the abort flag live in the console
// kit (console::Pick()); the field attribute arrays live with the field list.
#pragma once

#include <cstdint>

#include "common/records.h"
#include "common/short_string.h"
#include "common/table.h"
#include "platform/dos_file.h"

namespace dbdef {

inline constexpr int kMaxDatabases = 10;
inline constexpr int kMaxScreens = 36;
inline constexpr int kMaxLevelScreens = 13;
inline constexpr int kMaxIndexes = 3;
inline constexpr int kMaxIndexFields = 10;

struct DatabaseEntry {
  common::ShortString<8> Name;
  bool Free = false;
  common::ShortString<15> LinkField;
  common::ShortString<255> LinkExpression;
};

struct IndexDefinition {
  common::Table<common::ShortString<15>, kMaxIndexFields> FieldNames;
  std::int16_t IndexFieldCount = 0;
  common::ShortString<80> Description;
  common::ShortString<255> Expression;
};

struct IndexSet {
  std::int16_t IndexCount = 0;
  common::Table<IndexDefinition, kMaxIndexes> Indexes;
};

struct LevelEntry {
  std::uint8_t Database = 0;
  common::Table<std::uint8_t, kMaxLevelScreens> ScreenNumbers;
  std::uint8_t ScreenTotal = 0;
  common::ShortString<8> SearchScreen;
  bool Entered = false;
  bool Defined = false;
};

struct DefinitionModel {
  std::int16_t DatabaseCount = 0;
  std::int16_t ScreenCount = 0;
  common::Table<common::ShortString<8>, kMaxScreens> ScreenNames;
  common::ShortString<255> WorkDirectory;
  common::ShortString<255> ListedWorkDirectory;
  std::int16_t CurrentLevel = 0;
  common::ShortString<80> PickedName;
  std::int16_t IoStatus = 0;

  common::Table<DatabaseEntry, kMaxDatabases> Databases;
  common::Table<IndexSet, kMaxDatabases> IndexSets;
  common::Table<LevelEntry, kMaxDatabases> Levels;
};

// The files of the model, owned by the driver.
struct ModelFiles {
  std::string IncludeName;           // command-line argument 1, as given
  platform::TextWriter IncludeText;  // the include file
  std::string InputName;             // the file InputText names last (host path); empty: none
  platform::TextReader InputText;
  platform::RecordFile ScreenParamFile;
  std::string ScreenParamName;  // its host path, once it is opened
  common::RecordBytes ScreenParamRecord{};
};

// The program-wide instances.
DefinitionModel& Model();
ModelFiles& Files();

// Closes every file of the model and forgets the names (start state of the files).
void ResetModelFiles();

// Brings the tables to their start state; leaves the loaded names and counts alone.
// The driver clears console::Pick().Aborted right after it.
void InitDefinitionModel();

}  // namespace dbdef
