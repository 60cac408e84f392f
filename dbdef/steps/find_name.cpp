/*
 * Scans the pick-list items from the first, capping n at the table's size so that nothing past it
 * is read.
 */
#include "dbdef/steps/find_name.h"

#include <algorithm>

#include "console/kit.h"

namespace dbdef {

std::int16_t FindName(std::string_view name, int n) {
  const auto& items = console::Pick().PickItems;
  const int last = std::min<int>(n, static_cast<int>(items.size()));
  for (int i = 1; i <= last; ++i) {
    if (items[i].View() == name) return static_cast<std::int16_t>(i);
  }
  return 0;
}

}  // namespace dbdef
