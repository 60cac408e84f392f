// Every module's state put back to its start, as at the start of a run: the display, the
// kit and its pick list, the definition model and its files, the run's options and the
// earlier definition, the field list, the lines kept for standard error.
#pragma once

#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/model/former_definition.h"
#include "dbdef/model/include_reader.h"
#include "dbdef/model/options.h"
#include "dbdef/steps/field_list.h"
#include "platform/diagnostic.h"
#include "platform/pc_display.h"

namespace test_support {

inline void ResetModuleState() {
  dbdef::ResetModelFiles();
  dbdef::Model() = dbdef::DefinitionModel{};
  dbdef::Options() = dbdef::RunOptions{};
  dbdef::Previous() = dbdef::PreviousState{};
  dbdef::Former() = dbdef::FormerDefinition{};
  dbdef::FieldList() = dbdef::FieldListState{};
  console::Kit() = console::KitState{};
  console::Pick() = console::PickState{};
  platform::Display() = platform::PcDisplay{};
  platform::ClearDeferredDiagnostics();
}

}  // namespace test_support
