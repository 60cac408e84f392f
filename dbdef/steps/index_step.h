// The last question of a level: up to three indexes of its database, each of up to 10
// fields joined into a key expression, and a description of each index file.
#pragma once

#include <string_view>

namespace dbdef {

void DefineIndexes(int level);

// The first 66 characters of expression on the expression row of index i (1..3).
void ShowIndexExpression(std::string_view expression, int i);

}  // namespace dbdef
