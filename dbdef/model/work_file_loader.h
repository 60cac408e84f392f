// Loading of the work files that scrscan left: the database list file and the header of
// the screen parameter file. Every failure ends the run through ReportError.
#pragma once

#include <string_view>

namespace dbdef {

// Reads directory + "QWD$$$$$.TMP" (directory ends in a backslash) into the model:
// DatabaseCount, Databases[].Name and .Free, ScreenCount, ScreenNames and
// ListedWorkDirectory. InputText names the file from the open on and is closed on return.
// Reports error 1 on a failed open or read, and on counts the model cannot hold.
void LoadDatabaseList(std::string_view directory);

// Opens ListedWorkDirectory + "KTP$$$$$.TMP" as ScreenParamFile and reads its header into
// ScreenParamRecord; reports error 2 when the header's database count is not
// DatabaseCount (a file that cannot be opened or read counts as 0 databases).
void CheckScreenParamHeader();

}  // namespace dbdef
