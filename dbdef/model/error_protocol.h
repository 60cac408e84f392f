// The end of every failed run: the message goes into the include file (followed by
// "<<STOP>>") or onto the screen, the files are closed, the work file that InputText names
// is deleted, and ProgramExit carries the error number out to main.
#pragma once

#include <string_view>

namespace dbdef {

// number is 1..9 (9: a --batch run could not take every answer from the earlier include
// file). Never returns: throws platform::ProgramExit{number}. In a --batch run the screen
// messages go to standard error instead, without a key wait.
[[noreturn]] void ReportError(int number);

// Refuses input that the model cannot hold: says why on standard error, then reports
// error 1 with no DOS status line.
[[noreturn]] void RefuseInput(std::string_view why);

// Waits for one key and discards it; a wait that ends without a key ends it quietly.
void WaitAnyKey();

}  // namespace dbdef
