// The second question of a level: its data entry screens, up to 13, chosen one after
// the other from all screens of the application.
#pragma once

#include <string_view>

#include "common/short_string.h"

namespace dbdef {

void SelectScreens(std::string_view databaseName, int level);

// The two display lines of the chosen names: a name joins line 1 while line 1 stays
// shorter than 47 characters; the first that would not ends line 1 with "," and starts
// line 2, which takes every later name.
struct ScreenLines {
  common::ShortString<255> Line1;
  common::ShortString<255> Line2;
  void Add(std::string_view name);
};

// What of line 2 fits between column 33 and the frame (47 cells): the line itself, or
// "..." and its last 44 characters, so that the newest choice stays in sight.
std::string_view VisibleLine2(const common::ShortString<255>& line2, char (&buffer)[48]);

}  // namespace dbdef
