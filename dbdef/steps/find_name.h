// The search every step uses to put the menu bar back on an earlier answer.
#pragma once

#include <cstdint>
#include <string_view>

namespace dbdef {

// The smallest i in 1..n whose pick-list item equals name exactly (same length, same bytes,
// case counts); 0 when there is none or n is below 1.
std::int16_t FindName(std::string_view name, int n);

}  // namespace dbdef
