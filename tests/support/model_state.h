// The definition model's state put back to its start: the tables and their open files,
// the run's options, the earlier and the former definition, and the display below them.
#pragma once

#include "dbdef/model/definition_model.h"
#include "dbdef/model/former_definition.h"
#include "dbdef/model/include_reader.h"
#include "dbdef/model/options.h"
#include "tests/support/display_state.h"

namespace test_support {

inline void ResetModelState() {
  dbdef::ResetModelFiles();
  dbdef::Model() = dbdef::DefinitionModel{};
  dbdef::Options() = dbdef::RunOptions{};
  dbdef::Previous() = dbdef::PreviousState{};
  dbdef::Former() = dbdef::FormerDefinition{};
  ResetDisplayState();
}

}  // namespace test_support
