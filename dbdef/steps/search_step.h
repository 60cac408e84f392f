// The fourth, optional question of a level: its search criteria screen.
#pragma once

#include <string_view>

namespace dbdef {

// "<Exit>" removes the level's search criteria screen; F10 leaves the level's former one
// as it was (the driver tests Aborted afterwards).
void SelectSearchScreen(std::string_view databaseName, int level);

}  // namespace dbdef
