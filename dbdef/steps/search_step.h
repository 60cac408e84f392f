// The fourth, optional question of a level: its search criteria screen.
#pragma once

#include <string_view>

namespace dbdef {

// Does not end early on F10: the answer is taken as it stands and the driver tests
// Aborted afterwards.
void SelectSearchScreen(std::string_view databaseName, int level);

}  // namespace dbdef
