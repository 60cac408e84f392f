// Shared by the model tests: a temporary folder, the model and its files put back to
// their start state, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbdef/model/definition_model.h"
#include "platform/headless.h"
#include "platform/pc_display.h"
#include "platform/program_exit.h"

namespace dbdef::test {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines joined with CR LF, each line ended by one.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Runs f, which must end the program, and returns the exit code it carried.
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

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dbdef-model-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    Model() = DefinitionModel{};
    ResetModelFiles();
    platform::Display() = platform::PcDisplay{};
  }
  void TearDown() override {
    ResetModelFiles();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The folder as a DOS directory: ends in a backslash.
  std::string DosDir() const { return dir_.string() + "\\"; }

  fs::path dir_;
};

}  // namespace dbdef::test
