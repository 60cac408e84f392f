// The interactive part of the run: display check, the level loop and the normal end.
#pragma once

namespace dbdef {

// Runs after the start-up has loaded the work files. Returns after the include file is
// written and the database list file deleted; every other end throws ProgramExit. With
// --from the definition starts from the earlier include file's answers; with --batch no
// terminal is touched and a definition not whole ends with error 9.
void RunDefinition();

}  // namespace dbdef
