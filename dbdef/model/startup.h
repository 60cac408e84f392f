// Start-up of dbdef: command line, include file, parameter file, work-file loading and
// the screen parameter file's header check. Ends through ReportError on any failure.
#pragma once

namespace dbdef {

void StartUp(int argc, char** argv);

}  // namespace dbdef
