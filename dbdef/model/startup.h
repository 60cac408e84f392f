// Start-up and end of dbdef without the screen: command line, include file, parameter
// file, work-file loading and the screen parameter file's header check; and, after the
// level loop, the include file and the removal of the database list file.
#pragma once

namespace dbdef {

// dbdef [--from PREVIOUS] [--batch] INCLUDE PARAMFILE. Takes the options, reads PREVIOUS
// (into Previous()), creates the include file, reads the work directory from the parameter
// file, loads the database list file and checks the screen parameter file's header. Ends
// through ReportError on any failure (errors 1, 2, 3, 4, 7; 4 also for a wrong option).
void StartUp(int argc, char** argv);

// The normal end after the level loop: closes ScreenParamFile, writes the include file
// (error 6 on a failed write) and deletes the database list file. The parameter file stays.
void FinishDefinition();

}  // namespace dbdef
