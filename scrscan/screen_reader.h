// Reading one screen attribute file: the version tag, the field count, and one
// FieldRecord per field block, with the screen's flags and the messages of the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/records.h"
#include "common/short_string.h"
#include "common/table.h"
#include "platform/dos_file.h"
#include "scrscan/field_chain.h"
#include "scrscan/scan_state.h"

namespace scrscan {

using common::ScanStatus;

// Reads the open screen attribute file of state.CurrentScreen into state.Screen and the
// field chain. Returns Fatal when the screen failed, else the overall status.
ScanStatus ParseScreen(ScanState& state, platform::TextReader& in);

// Checks a variable name of field `field` of screen `screen`: removes its leading
// blanks, or makes the name S<screen>F<field> when nothing is left; sets baseLength to
// the length of the part before a subscript. Returns false when the name breaks the
// naming rule (the name and base length are still set).
bool CheckVarName(std::string& name, int screen, int field, std::uint8_t& baseLength);

// Writes the two lines of the current screen's file error (a read or write failure).
void ReportFileError(ScanState& state);

// Writes the three lines of a warning for the current screen and raises Clean to Warned.
void ReportWarning(ScanState& state, std::string_view text);

}  // namespace scrscan
