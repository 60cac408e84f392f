// Reads back an include file that an earlier run wrote: the answers of each level, by
// name, as the directives give them. The reader checks the whole shape of the file (the
// grammar's directives in the grammar's order, every count matching its lines, no value
// longer than the format holds) and says at which line a file departs from it.
#pragma once

#include <string>
#include <string_view>

#include "dbdef/model/include_grammar.h"

namespace dbdef {

// Where a file departs from the shape of an include file: the line (from 1; 0 when the
// fault is the file as a whole) and why. An empty Why means the file was read whole.
struct ReadFault {
  int Line = 0;
  std::string Why;
  bool ErrorText = false;  // the file holds a failed run's message, ended by "<<STOP>>"
  bool Ok() const { return Why.empty(); }
};

// Parses the bytes of an include file (lines ending in CR LF, or LF) into out. A last
// line that ends in a CR without its LF is a file cut off while it was written.
ReadFault ParseIncludeFile(std::string_view bytes, IncludeDefinition& out);

// Reads the regular file hostPath whole, as far as an include file can go (tooLarge: it
// goes further). Returns a message naming displayName and the reason when it cannot be
// read; empty on success.
std::string ReadIncludeBytes(const std::string& hostPath, std::string_view displayName,
                             std::string& bytes, bool& tooLarge);

// The message of a fault, naming the file and the line: "old.inc line 7: ...".
std::string FaultMessage(std::string_view displayName, const ReadFault& fault);

// What to say of a file read and parsed: the fault's message, or that the file is too
// large when the lines read say nothing; empty when it was read whole.
std::string ParsedMessage(std::string_view displayName, const ReadFault& fault, bool tooLarge);

// Reads the file hostPath and parses it. On a fault returns its message; an empty text
// when it was read whole.
std::string ReadIncludeFile(const std::string& hostPath, std::string_view displayName,
                            IncludeDefinition& out);

// The earlier definition of this run (--from), and what was wrong with it.
struct PreviousState {
  IncludeDefinition Definition;
  std::string Fault;  // empty: read whole
};
PreviousState& Previous();

}  // namespace dbdef
