// The end of every failed run: the message goes into the include file (followed by
// "<<STOP>>") or onto the screen, the files are closed, the work file that InputText names
// is deleted, and ProgramExit carries the error number out to main.
#pragma once

#include <string_view>

namespace dbdef {

// number is 1..9 (9: a --batch run could not take every answer from the earlier include
// file). Never returns: throws platform::ProgramExit{number}. In a --batch run the screen
// messages go to standard error instead, without a key wait. Besides its fixed message,
// every error leaves one line for standard error, written once the terminal is given
// back: "dbdef: " and the cause noted by NoteCause, or what the number means.
[[noreturn]] void ReportError(int number);

// Notes the cause of the error about to be reported, in this platform's words, for its
// line on standard error: what failed, naming the file ("cannot read /w/QWD$$$$$.TMP"),
// and the errno of the failed call (its strerror text follows), or 0 when the message
// says it all. The last note before ReportError counts.
void NoteCause(std::string_view message, int err = 0);

// Refuses input that the model cannot hold: notes why for standard error, then reports
// error 1 with no DOS status line.
[[noreturn]] void RefuseInput(std::string_view why);

// Notes the terminating signal that arrived as the cause of error 8 ("definition abandoned:
// SIGTERM received").
void NoteInterrupted();

// Ends the run as an abandoned definition (error 8) when a terminating signal has arrived;
// called where a run without key waits can stop with its include file whole.
void ReportIfInterrupted();

// Waits for one key and discards it; a wait that ends without a key ends it quietly.
void WaitAnyKey();

}  // namespace dbdef
