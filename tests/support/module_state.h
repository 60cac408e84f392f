// Every module's state put back to its start, as at the start of a run: the display, the
// kit and its pick list, the definition model and its files, the field list.
#pragma once

#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/steps/field_list.h"
#include "platform/pc_display.h"

namespace test_support {

inline void ResetModuleState() {
  dbdef::ResetModelFiles();
  dbdef::Model() = dbdef::DefinitionModel{};
  dbdef::FieldList() = dbdef::FieldListState{};
  console::Kit() = console::KitState{};
  console::Pick() = console::PickState{};
  platform::Display() = platform::PcDisplay{};
}

}  // namespace test_support
