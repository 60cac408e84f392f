// The steps' state put back to its start: the field list, and the model and the kit they
// stand on (each with the display).
#pragma once

#include "dbdef/steps/field_list.h"
#include "tests/support/kit_state.h"
#include "tests/support/model_state.h"

namespace test_support {

inline void ResetStepsState() {
  dbdef::FieldList() = dbdef::FieldListState{};
  ResetModelState();
  ResetKitState();
}

}  // namespace test_support
