// Shared by the step and driver tests: the model, kit, pick list, field list and display
// at their start state, a key queue that keeps the screen at every key wait, a temporary
// folder, and a screen parameter file built from a few field records.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "console/keys.h"
#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/steps/field_list.h"
#include "platform/dos_file.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/pc_display.h"
#include "platform/program_exit.h"

namespace dbdef::test {

namespace fs = std::filesystem;
namespace keys = console::keys;

using Memory = std::array<std::uint16_t, platform::kCells>;

// A typed character as the keyboard gives it (any scan code but 0 will do for the editor).
inline constexpr std::uint16_t Char(char c) {
  return static_cast<std::uint16_t>(0x1E00 | static_cast<unsigned char>(c));
}

// Keys from a queue; an empty queue ends the wait as a terminal gone.
class StepKeys : public platform::Backend {
 public:
  void Push(std::initializer_list<std::uint16_t> codes) {
    for (auto c : codes) queue_.push_back(c);
  }
  void Push(const std::vector<std::uint16_t>& codes) {
    for (auto c : codes) queue_.push_back(c);
  }
  void Push(std::uint16_t code, int times) {
    for (int i = 0; i < times; ++i) queue_.push_back(code);
  }
  void Type(std::string_view text) {
    for (char c : text) queue_.push_back(Char(c));
  }
  platform::KeyEvent ReadKey() override {
    Screens.push_back(platform::Display().Memory);
    if (queue_.empty()) return {platform::KeyOutcome::Gone, 0};
    auto code = queue_.front();
    queue_.pop_front();
    return {platform::KeyOutcome::Key, code};
  }
  bool KeyWaiting() override { return !queue_.empty(); }
  std::size_t Pending() const { return queue_.size(); }
  int Waits() const { return static_cast<int>(Screens.size()); }

  std::vector<Memory> Screens;  // display memory at each key wait

 private:
  std::deque<std::uint16_t> queue_;
};

// One row of a screen kept at a key wait, as raw characters.
inline std::string RowOf(const Memory& memory, int y, int from = 1, int to = 80) {
  std::string s;
  for (int x = from; x <= to; ++x) {
    s.push_back(static_cast<char>(memory[(y - 1) * 80 + (x - 1)] & 0xFF));
  }
  return s;
}

inline std::uint8_t AttrOf(const Memory& memory, int x, int y) {
  return static_cast<std::uint8_t>(memory[(y - 1) * 80 + (x - 1)] >> 8);
}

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

inline void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// The bytes of a screen parameter file: header, screenCount screen records, the fields.
inline std::string ParamFileBytes(int databaseCount, int screenCount,
                                  const std::vector<Field>& fields) {
  std::string bytes;
  auto add = [&bytes](const common::RecordBytes& r) { bytes.append(r.begin(), r.end()); };
  common::ParamHeader header;
  header.DatabaseCount = static_cast<std::uint16_t>(databaseCount);
  header.Finished = 1;
  add(header.Encode());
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

template <typename F>
int ExitCodeOf(F&& f) {
  try {
    f();
  } catch (const platform::ProgramExit& e) {
    return e.Code;
  }
  ADD_FAILURE() << "the program did not end";
  return -1;
}

// Installs a backend for the life of the object and puts the previous one back.
class ScopedBackend {
 public:
  explicit ScopedBackend(platform::Backend* b) : previous_(platform::CurrentBackend()) {
    platform::SetBackend(b);
  }
  ~ScopedBackend() { platform::SetBackend(previous_); }
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;

 private:
  platform::Backend* previous_;
};

class StepsTest : public ::testing::Test {
 protected:
  StepsTest() : scoped_(&keys_) {}

  void SetUp() override {
    char pattern[] = "/tmp/dbdef-steps-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    keys_ = StepKeys{};
    Model() = DefinitionModel{};
    ResetModelFiles();
    FieldList() = FieldListState{};
    console::Kit() = console::KitState{};
    console::Pick() = console::PickState{};
    platform::Display() = platform::PcDisplay{};
    platform::Display().VideoMode = platform::kModeColour;
    // The steps draw over the definition screen's blue background.
    platform::Display().Memory.fill(0x1B20);
  }
  void TearDown() override {
    ResetModelFiles();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Back to the start state, with a new folder: for tables of whole runs.
  void Fresh() {
    TearDown();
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
  fs::path dir_;

 private:
  ScopedBackend scoped_;
};

}  // namespace dbdef::test
