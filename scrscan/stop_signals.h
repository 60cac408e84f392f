// SIGTERM, SIGINT and SIGHUP during a scan: the handler only notes the signal; the run
// looks at it between its steps, puts its files in order and then ends by the signal. A
// second signal takes its default course at once, until the run's outcome is going into
// its files (HoldOffStopSignals).
#pragma once

namespace scrscan {

// Installs the handlers; a signal that was ignored when the program started stays ignored.
void InstallStopHandlers();
// Puts the former handlers back and forgets a noted signal.
void RemoveStopHandlers();
// The first of these signals that arrived, 0 for none.
int StopSignal();
// From now on every such signal is only noted: the run ends as it is, and a signal changes
// nothing of its outcome.
void HoldOffStopSignals();
// "SIGTERM", "SIGINT" or "SIGHUP" (the number for any other).
const char* StopSignalName(int sig);
// Ends the process by sig, with the signal's default action.
[[noreturn]] void EndBySignal(int sig);

}  // namespace scrscan
