// A work directory in a temporary folder, screen attribute files written from field
// blocks, and the work files read back for the scanner's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/records.h"
#include "common/work_files.h"
#include "scrscan/driver.h"
#include "tests/support/atr_file.h"
#include "tests/support/files.h"
#include "tests/support/memory_file.h"
#include "tests/support/temp_dir.h"

namespace scrscan::testing {

namespace fs = std::filesystem;

inline constexpr const char* kLog = common::kSelectionFileName;
inline constexpr const char* kParams = common::kScreenParamFileName;
inline constexpr const char* kList = common::kDatabaseListFileName;

using test_support::atr::Block;

inline Block Field(std::string name, std::string database = "CUST", std::string type = "S") {
  return test_support::atr::Field(std::move(name), std::move(database), std::move(type));
}

inline std::string Lines(const std::vector<std::string>& lines) {
  return test_support::CrLf(lines);
}

// A screen attribute file: tag, eight numbers, the field count, the blocks, <<END>>.
inline std::string Atr(int fieldCount, const std::vector<Block>& blocks,
                       const std::string& tag = test_support::atr::kTag) {
  return test_support::atr::File(fieldCount, blocks, tag);
}

class ScanDir : public ::testing::Test {
 protected:
  const std::string& Dir() const { return dir_; }
  std::string Dos() const { return dir_ + "\\"; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void Put(const std::string& name, const std::string& bytes) {
    test_support::WriteFile(Path(name), bytes);
  }
  bool Has(const std::string& name) const { return fs::exists(Path(name)); }
  // The folder emptied, for a run of its own.
  void Empty() {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // The names of what the folder holds.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  std::string Get(const std::string& name) const { return test_support::ReadFile(Path(name)); }

  // The selection file for screens lying in this folder.
  void Select(const std::vector<std::string>& screens) {
    std::vector<std::string> lines = {std::to_string(screens.size()), Dos()};
    lines.insert(lines.end(), screens.begin(), screens.end());
    Put(kLog, Lines(lines));
  }

  // Runs the scanner on this folder; the database list file lands here too. Returns
  // what went to standard error. The exit code goes to *code, or must be 0.
  std::string Scan(std::vector<std::string> args = {}, int* code = nullptr) {
    if (args.empty()) args = {kLauncherWord, Dos()};
    test_support::MemoryFile err;
    const int exitCode = scrscan::Run(args, err.File(), Dos());
    if (code != nullptr) {
      *code = exitCode;
    } else {
      EXPECT_EQ(exitCode, 0);
    }
    return err.Text();
  }

  std::vector<common::RecordBytes> Records() const {
    std::string bytes = Get(kParams);
    EXPECT_EQ(bytes.size() % common::kRecordSize, 0u);
    std::vector<common::RecordBytes> records(bytes.size() / common::kRecordSize);
    for (std::size_t r = 0; r < records.size(); ++r)
      std::copy_n(bytes.data() + r * common::kRecordSize, common::kRecordSize, records[r].begin());
    return records;
  }
  common::ParamHeader Header() const { return common::ParamHeader::Decode(Records().at(0)); }
  common::ScreenRecord ScreenAt(int i) const {
    return common::ScreenRecord::Decode(Records().at(static_cast<std::size_t>(i)));
  }
  common::FieldRecord FieldAt(std::size_t r) const {
    return common::FieldRecord::Decode(Records().at(r));
  }
  // Record numbers along the chain, from the header's FirstField.
  std::vector<std::uint16_t> Chain() const {
    std::vector<common::RecordBytes> records = Records();
    std::vector<std::uint16_t> order;
    for (std::uint16_t r = common::ParamHeader::Decode(records[0]).FirstField;
         r != 0 && order.size() <= records.size(); r = common::GetWord(records.at(r), 117))
      order.push_back(r);
    return order;
  }

  test_support::TempDir temp_{"scrscan-test"};
  std::string dir_ = temp_.Path().string();
};

}  // namespace scrscan::testing
