// The state of one run of the scanner: its folders, the screens, the work files open.
#pragma once

#include <string>

#include "common/records.h"
#include "common/short_string.h"
#include "common/table.h"
#include "platform/dos_file.h"
#include "scrscan/field_chain.h"

namespace scrscan {

using common::ScanStatus;

// The state of one run of the scanner, from the selection file to the last screen.
struct ScanState {
  std::string WorkDirectory;    // ends with a backslash
  std::string ScreenDirectory;  // ends with a backslash
  common::Table<common::ShortString<8>, kMaxScreens> Screens;
  int ScreenCount = 0;
  int CurrentScreen = 0;
  ScanStatus Overall = ScanStatus::Clean;
  common::ScreenRecord Screen;  // the record of the screen being read
  platform::TextWriter Log;     // the message log (the selection file)
  ParamFile Params;             // the screen parameter file
  FieldChain Chain;
};

}  // namespace scrscan
