// The definition an include file held before this run. Before the include file is emptied
// it is copied to NAME~ beside it, so that a run that writes no new definition (an error,
// an abandoned definition, a refused display) never costs the user the former one.
#pragma once

#include <string>
#include <string_view>

namespace dbdef {

struct FormerDefinition {
  std::string KeptIn;     // the copy's name as given (NAME~ or NAME.~N~); empty: none made
  bool Replaced = false;  // a new definition took the include file's place
};
FormerDefinition& Former();

// Whether bytes are the error text of a failed run: their last line is "<<STOP>>".
bool EndsInStop(std::string_view bytes);

// Keeps the include file includeName (as given on the command line) when it is a regular
// file holding a definition: not empty and not ending in "<<STOP>>". The copy goes to
// includeName + "~", or to the first free includeName + ".~N~" when that is the file this run
// reads as its earlier definition (previousName; empty for none). When the copy cannot be
// made the run stops at once, before the include file is touched: the cause is told on
// standard error and platform::ProgramExit{10} is thrown.
void KeepFormerDefinition(const std::string& includeName, const std::string& previousName);

// The line for standard error of a run that ends without a new definition: where the
// former one is kept; empty when no copy was made or a new definition was written.
std::string FormerDefinitionNotice();
// Keeps that line for standard error, when there is one (at every end but a normal one).
void TellWhereFormerIs();

}  // namespace dbdef
