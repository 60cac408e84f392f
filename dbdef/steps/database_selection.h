// The first question of a level: which database sits on it. Only the databases not taken
// by the levels above are offered, so the level order stays a permutation.
#pragma once

namespace dbdef {

// level is 1..DatabaseCount - 1 (the driver places the last level's database itself).
// On a normal return Levels[level].Database holds the chosen database and PickedName its
// name; after F10 nothing has changed and Aborted is set.
void SelectDatabase(int level);

}  // namespace dbdef
