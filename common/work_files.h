// Names of the work files that the two programs exchange, as each program spells them.
#pragma once

namespace common {

// As scrscan writes them.
inline constexpr const char* kSelectionFileName = "kte$$$$$.tmp";
inline constexpr const char* kScreenParamFileName = "ktp$$$$$.tmp";
inline constexpr const char* kDatabaseListFileName = "qwd$$$$$.tmp";

// As dbdef opens them (matched without regard to case).
inline constexpr const char* kDbdefScreenParamFileName = "KTP$$$$$.TMP";
inline constexpr const char* kDbdefDatabaseListFileName = "QWD$$$$$.TMP";

inline constexpr int kRecordSize = 122;

}  // namespace common
