// The field list built over an arbitrary screen parameter file, with arbitrary counts in
// the model. The input: the level (0..11), the first item (1 or 3), ScreenCount and
// DatabaseCount (16-bit each, low byte first), the database on that level (0..10), then
// the screen parameter file.
#include <cstdint>
#include <string>

#include "common/records.h"
#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/steps/field_list.h"
#include "fuzz/fuzz_support.h"
#include "platform/pc_display.h"
#include "tests/support/steps_state.h"

namespace {

// Traps instead of using assert, so the checks also hold in builds with NDEBUG, and the fuzzer
// sees a crash.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool Listable(char type) {
  return type == 'C' || type == 'N' || type == 'D' || type == 'L';
}

}  // namespace

// Builds the list from the input, then traces each item back to a record in the same bytes. It
// doesn't demand that every matching record is listed, nor check their order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  // Reaches one past the valid levels at both ends; the assignment to Levels below is guarded for
  // that reason.
  const int level = in.InRange(0, dbdef::kMaxDatabases + 1);
  const int start = (in.Byte() & 1) != 0 ? 3 : 1;
  // The cast lets negative counts through: the bytes FFh FFh give -1.
  const auto screenCount = static_cast<std::int16_t>(in.Word());
  const auto databaseCount = static_cast<std::int16_t>(in.Word());
  const int database = in.InRange(0, dbdef::kMaxDatabases);
  const std::string_view file = in.Rest();

  test_support::ResetStepsState();
  platform::Display().VideoMode = platform::kModeColour;

  dbdef::DefinitionModel& m = dbdef::Model();
  m.ScreenCount = screenCount;
  m.DatabaseCount = databaseCount;
  for (int d = 1; d <= dbdef::kMaxDatabases; ++d) m.Databases[d].Name = "DB" + std::to_string(d);
  if (level >= 1 && level <= dbdef::kMaxDatabases)
    m.Levels[level].Database = static_cast<std::uint8_t>(database);

  const std::string path = fuzz::ScratchDir() + "KTP$$$$$.TMP";
  test_support::WriteFile(path, file);
  if (dbdef::Files().ScreenParamFile.Open(path) != 0) return 0;
  const std::int16_t last = dbdef::BuildFieldList(level, start);
  dbdef::ResetModelFiles();

  const auto& items = console::Pick().PickItems;
  const auto& list = dbdef::FieldList();
  // An empty list is reported as start - 1: 0 when items begin at 1, 2 when they begin at 3.
  Check(last >= start - 1 && last <= dbdef::kMaxListFields);
  if (level < 1 || level > dbdef::kMaxDatabases || database == 0) Check(last == start - 1);
  // Items before start must be left empty by the builder, and so must those after last, with no
  // remains of a longer list.
  for (int i = 1; i < start; ++i) Check(items[i].Empty());
  for (int i = last + 1; i <= static_cast<int>(items.size()); ++i) Check(items[i].Empty());

  // Every item is a listable field record of the level's database, with its attributes.
  const std::size_t records = file.size() / common::kRecordSize;
  // Record 0 is the header and the screen records follow, so with 5 screens the fields begin at
  // record 6. A negative count is taken as none. An incomplete record at the end of the file isn't
  // counted in records.
  const std::size_t firstField = 1 + static_cast<std::size_t>(screenCount > 0 ? screenCount : 0);
  for (int i = start; i <= last; ++i) {
    Check(Listable(list.FieldTypes[i]));
    Check(list.FieldTypes[i] == list.SavedFieldTypes[i] &&
          list.FieldLengths[i] == list.SavedFieldLengths[i] &&
          list.FieldDecimals[i] == list.SavedFieldDecimals[i]);
    bool found = false;
    for (std::size_t r = firstField; r < records && !found; ++r) {
      common::RecordBytes bytes;
      std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(r * common::kRecordSize),
                  common::kRecordSize, bytes.begin());
      const common::FieldRecord field = common::FieldRecord::Decode(bytes);
      // An item shows at most the first 15 characters of the name, so only those are compared;
      // records alike in these and in their attributes can vouch for the same item.
      found = field.DatabaseNo == database && !field.FieldType.Empty() &&
              field.FieldType[0] == list.FieldTypes[i] && field.Length == list.FieldLengths[i] &&
              field.Decimals == list.FieldDecimals[i] &&
              field.VarName.View().substr(0, 15) == items[i].View();
    }
    Check(found);
  }
  return 0;
}
