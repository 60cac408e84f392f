// The steps' question menu: a pick list at the top of the screen, 3 rows of 4 items of 17
// columns, its question on the row above the box. The characters of the question row are
// blanked first, so that no tail of a longer former question stays beside the new one;
// each cell keeps its attribute, as if the former question had been shorter.
#pragma once

#include <string_view>

#include "common/short_string.h"
#include "console/kit.h"

namespace dbdef {

inline constexpr int kQuestionRow = 3;
inline constexpr int kMenuLeft = 1;
inline constexpr int kMenuTop = kQuestionRow + 1;
inline constexpr int kMenuRows = 3;
inline constexpr int kMenuColumns = 4;
inline constexpr int kMenuItemWidth = 17;

inline void QuestionMenu(common::ShortString<80>& result, std::string_view title1,
                         std::string_view title2, std::string_view title3, int helpPage) {
  console::BlankRowText(kQuestionRow);
  console::PickList(kMenuLeft, kMenuTop, kMenuRows, kMenuColumns, kMenuItemWidth, result, title1,
                    title2, title3, helpPage);
}

}  // namespace dbdef
