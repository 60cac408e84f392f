// Shared by the step and driver tests: the model, kit, pick list, field list and display
// at their start state, a key queue that keeps the screen at every key wait, a temporary
// folder, and a screen parameter file built from a few field records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/records.h"
#include "console/keys.h"
#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/steps/field_list.h"
#include "platform/dos_file.h"
#include "platform/pc_display.h"
#include "tests/support/exit_code.h"
#include "tests/support/files.h"
#include "tests/support/key_queue.h"
#include "tests/support/screen_picture.h"
#include "tests/support/steps_state.h"
#include "tests/support/temp_dir.h"
#include "tests/support/work_file_bytes.h"

namespace dbdef::test {

namespace fs = std::filesystem;
namespace keys = console::keys;

using test_support::AttrOf;
using test_support::Char;
using test_support::CrLf;
using test_support::ExitCodeOf;
using test_support::Memory;
using test_support::ReadFile;
using test_support::RowOf;
using test_support::WriteFile;

// Keys from a queue, with the screen kept at each key wait.
using StepKeys = test_support::KeyQueue;
using ScopedBackend = test_support::ScopedBackend;

inline std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct Field {
  int Database;
  std::string Type;
  std::string Name;
  int Length = 10;
  int Decimals = 0;
};

// The bytes of a screen parameter file: header, screenCount screen records, the fields.
inline std::string ParamFileBytes(int databaseCount, int screenCount,
                                  const std::vector<Field>& fields) {
  std::string bytes;
  auto add = [&bytes](const common::RecordBytes& r) { bytes.append(r.begin(), r.end()); };
  bytes += test_support::ParamHeaderBytes(static_cast<std::uint16_t>(databaseCount));
  for (int s = 0; s < screenCount; ++s) add(common::ScreenRecord{}.Encode());
  for (const Field& f : fields) {
    common::FieldRecord r;
    r.FieldType = f.Type;
    r.VarName = f.Name;
    r.Length = static_cast<std::uint8_t>(f.Length);
    r.Decimals = static_cast<std::uint8_t>(f.Decimals);
    r.DatabaseNo = static_cast<std::uint16_t>(f.Database);
    add(r.Encode());
  }
  return bytes;
}

class StepsTest : public ::testing::Test {
 protected:
  StepsTest() : scoped_(keys_) {}

  void SetUp() override {
    keys_ = StepKeys{};
    test_support::ResetStepsState();
    platform::Display().VideoMode = platform::kModeColour;
    // The steps draw over the definition screen's blue background.
    platform::Display().Memory.fill(0x1B20);
  }
  void TearDown() override { ResetModelFiles(); }

  // Back to the start state, with a new folder: for tables of whole runs.
  void Fresh() {
    TearDown();
    temp_.Renew();
    dir_ = temp_.Path();
    SetUp();
  }

  // Databases and screens as the loader leaves them, then the start state.
  void Load(std::initializer_list<const char*> databases,
            std::initializer_list<const char*> screens) {
    DefinitionModel& m = Model();
    m.DatabaseCount = static_cast<std::int16_t>(databases.size());
    int d = 0;
    for (const char* name : databases) {
      m.Databases[++d].Name = name;
      m.Databases[d].Free = true;
    }
    m.ScreenCount = static_cast<std::int16_t>(screens.size());
    int s = 0;
    for (const char* name : screens) m.ScreenNames[++s] = name;
    InitDefinitionModel();
    console::Pick().Aborted = false;
  }

  // Writes the screen parameter file (or the given raw bytes) and opens it as the model's.
  void OpenParamFile(const std::string& bytes) {
    const fs::path path = dir_ / "KTP$$$$$.TMP";
    WriteFile(path, bytes);
    ASSERT_EQ(Files().ScreenParamFile.Open(path.string()), 0);
  }
  void OpenParamFile(const std::vector<Field>& fields) {
    OpenParamFile(ParamFileBytes(Model().DatabaseCount, Model().ScreenCount, fields));
  }

  // An include file to receive the messages of an error.
  fs::path CreateIncludeFile() {
    const fs::path path = dir_ / "out.inc";
    Files().IncludeName = path.string();
    EXPECT_EQ(Files().IncludeText.Create(path.string()), 0);
    return path;
  }

  // The pick-list item texts 1..n.
  static std::vector<std::string> Items(int n) {
    std::vector<std::string> items;
    for (int i = 1; i <= n; ++i) items.push_back(console::Pick().PickItems[i].Str());
    return items;
  }

  StepKeys keys_;
  test_support::TempDir temp_{"dbdef-steps"};
  fs::path dir_ = temp_.Path();

 private:
  ScopedBackend scoped_;
};

}  // namespace dbdef::test
