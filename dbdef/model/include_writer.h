// Writes the whole definition into the include file as template directives.
#pragma once

#include "dbdef/model/include_grammar.h"

namespace dbdef {

// Level `level` of the model as the include file gives it: screen names, the database
// name, each index's key with the link prefix of the levels above, the link into it.
IncludeLevel LevelForm(int level);

// IncludeText must be open and empty and every level 1..DatabaseCount defined. Writes the
// directives of each level and closes the file; any failed write, flush or close reports
// error 6 (the include file is then left empty).
void WriteIncludeFile();

}  // namespace dbdef
