// dbdef --show INCLUDE: the outline of a definition, read from an include file alone (no
// terminal, no work files). Each level with its screens, link and indexes, one a line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "dbdef/model/include_grammar.h"

namespace dbdef {

// The exit codes of --show besides 0 (a definition shown).
inline constexpr int kShowErrorText = 12;     // the file holds a failed run's message
inline constexpr int kShowNoDefinition = 13;  // unreadable, empty, or not an include file

// The outline of a definition; every line ends in a line feed, a blank line between levels.
std::string Outline(const IncludeDefinition& definition, bool utf8);

// Whether the command line asks for --show (as its first argument).
bool AsksForShow(int argc, const char* const* argv);

// Runs dbdef --show INCLUDE (or --show=INCLUDE): the outline on out and 0; the error text
// as it stands on out and 12; the reader's message on err and 13; a wrong use on err and 4.
int ShowIncludeFile(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace dbdef
