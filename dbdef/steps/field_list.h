// The fields of one database, gathered from the screen parameter file's field records
// into the pick-list items, with each field's type letter, length and decimals beside it.
#pragma once

#include <cstdint>

#include "common/short_string.h"
#include "common/table.h"

namespace dbdef {

inline constexpr int kMaxListFields = 128;

struct FieldListState {
  // Working attributes, parallel to the pick-list items; the index step moves them with
  // the items it takes out of its menu.
  common::Table<char, kMaxListFields> FieldTypes;
  common::Table<std::uint8_t, kMaxListFields> FieldLengths;
  common::Table<std::uint8_t, kMaxListFields> FieldDecimals;
  // The same values as read, from which the working copy is restored.
  common::Table<char, kMaxListFields> SavedFieldTypes;
  common::Table<std::uint8_t, kMaxListFields> SavedFieldLengths;
  common::Table<std::uint8_t, kMaxListFields> SavedFieldDecimals;
  // Field records of new names that the last build had no room for.
  int LeftOut = 0;
  // The index step's menu as it stood when an index began.
  common::Table<common::ShortString<15>, 256> SavedItems;
  std::int16_t SavedCount = 0;
};

// The program-wide field list.
FieldListState& FieldList();

// Lists the distinct fields of types C, N, D and L of the database on level `level`, in
// record order, from item `start` on; items 1..256 are emptied first. Returns the number
// of the last item placed (start - 1 when there is none). Fields beyond item 128 are left
// out, and row 25 says so.
std::int16_t BuildFieldList(int level, int start);

// The same for a database given by its number.
std::int16_t BuildDatabaseFieldList(int database, int start);

}  // namespace dbdef
