// The "Database Definition Screen": the framed form that shows one level at a time.
#pragma once

#include <cstdint>
#include <string_view>

namespace dbdef {

// The empty form on a blue screen.
void DrawDefinitionScreen();

// The form filled with what is stored for level (1..DatabaseCount).
void ShowLevel(int level);

// The level number on the frame's top edge, right-aligned in two cells.
void ShowLevelNumber(int level);

// A database name on the top edge after the level number. The edge is drawn again first,
// so that no tail of a longer former name stays in it. The name the user picked is a
// direct store; the last level's, which the levels above leave, console output.
void ShowPickedDatabase(std::string_view name);
void ShowLastDatabase(std::string_view name);

// The key a click at (column, row) stands for: on row 24, a key label of the key line
// ("F1=Help", "F9=Enter info", "F10=Exit", "PgUp=prev level", "PgDn=next level") that the
// screen shows now; 0 anywhere else.
std::uint16_t KeyLineClick(int column, int row);

}  // namespace dbdef
