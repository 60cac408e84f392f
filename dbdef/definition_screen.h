// The "Database Definition Screen": the framed form that shows one level at a time.
#pragma once

namespace dbdef {

// The empty form on a blue screen.
void DrawDefinitionScreen();

// The form filled with what is stored for level (1..DatabaseCount).
void ShowLevel(int level);

}  // namespace dbdef
