// Reads back an include file that an earlier run wrote: the answers of each level, by
// name, as the directives give them. The reader checks the whole shape of the file (the
// writer's directives in the writer's order, every count matching its lines) and says at
// which line a file departs from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/short_string.h"
#include "common/table.h"
#include "dbdef/model/definition_model.h"

namespace dbdef {

struct PreviousIndex {
  common::Table<common::ShortString<15>, kMaxIndexFields> FieldNames;
  std::int16_t FieldCount = 0;
  common::ShortString<80> Description;
  common::ShortString<255> Key;  // the "ind" value: the link prefix and the expression
};

struct PreviousLevel {
  common::Table<common::ShortString<8>, kMaxLevelScreens> Screens;
  std::uint8_t ScreenTotal = 0;
  common::ShortString<8> Database;
  std::int16_t IndexCount = 0;
  common::Table<PreviousIndex, kMaxIndexes> Indexes;
  common::ShortString<15> LinkField;  // levels 2 on: the field of the level above
  common::ShortString<255> LinkExpression;
  common::ShortString<8> SearchScreen;
};

struct PreviousDefinition {
  std::int16_t LevelCount = 0;
  common::Table<PreviousLevel, kMaxDatabases> Levels;
};

// Where a file departs from the shape of an include file: the line (from 1; 0 when the
// fault is the file as a whole) and why. An empty Why means the file was read whole.
struct ReadFault {
  int Line = 0;
  std::string Why;
  bool Ok() const { return Why.empty(); }
};

// Parses the bytes of an include file (lines ending in CR LF, or LF) into out.
ReadFault ParseIncludeFile(std::string_view bytes, PreviousDefinition& out);

// Reads the file hostPath and parses it. On a fault returns a message naming displayName
// and the line, for instance "old.inc line 7: ..."; an empty text when it was read whole.
std::string ReadIncludeFile(const std::string& hostPath, std::string_view displayName,
                            PreviousDefinition& out);

// The earlier definition of this run (--from), and what was wrong with it.
struct PreviousState {
  PreviousDefinition Definition;
  std::string Fault;  // empty: read whole
};
PreviousState& Previous();

}  // namespace dbdef
