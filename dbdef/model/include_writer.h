// Writes the whole definition into the include file as template directives.
#pragma once

namespace dbdef {

// IncludeText must be open and empty and every level 1..DatabaseCount defined. Writes the
// directives of each level and closes the file; any failed write, flush or close reports
// error 6 (the include file is then left empty).
void WriteIncludeFile();

}  // namespace dbdef
