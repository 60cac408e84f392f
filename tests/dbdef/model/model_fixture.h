// Shared by the model tests: a temporary folder, the model and its files put back to
// their start state, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dbdef/model/definition_model.h"
#include "platform/pc_display.h"
#include "tests/support/exit_code.h"
#include "tests/support/files.h"
#include "tests/support/model_state.h"
#include "tests/support/screen_picture.h"
#include "tests/support/temp_dir.h"

namespace dbdef::test {

namespace fs = std::filesystem;

using test_support::CrLf;
using test_support::ExitCodeOf;
using test_support::ReadFile;
using test_support::WriteFile;

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::ResetModelState(); }
  void TearDown() override { ResetModelFiles(); }

  // The folder as a DOS directory: ends in a backslash.
  std::string DosDir() const { return temp_.Dos(); }

  test_support::TempDir temp_{"dbdef-model"};
  fs::path dir_ = temp_.Path();
};

}  // namespace dbdef::test
