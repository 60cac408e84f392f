// The navigation key loop after the steps of a level, and the test of a complete level.
#pragma once

#include <cstdint>

namespace dbdef {

// Level holds what the generator needs: its database has a name, that database has an
// index and the level a data entry screen, and below level 1 the level above has a link.
bool LevelComplete(int level);

// Runs the keys of the definition screen. Returns true when the user ends with every level
// defined, false when the steps of `level` (perhaps changed) are to run; the user's Y to
// the completeness question ends the program with error 8.
bool NavigateLevels(std::int16_t& level);

}  // namespace dbdef
