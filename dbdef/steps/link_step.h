// The link between a level and the level above: which field of the higher database
// relates the records of the current one to it, and the key term of a field.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/short_string.h"

namespace dbdef {

// The field as a character expression of the generated code, by its type letter.
common::ShortString<255> KeyTerm(std::string_view name, char type, std::uint8_t length,
                                 std::uint8_t decimals);

// priorLevel is the current level minus 1 (0 for level 1, which has no link).
void SelectLink(int priorLevel);

}  // namespace dbdef
