// Two console kit faults the fuzz targets found, for the kit's owner. Not part of any
// build; with the fuzz preset built:
//   B=build/fuzz; clang++ -std=c++20 -g -fsanitize=address,undefined,fuzzer-no-link -I. \
//     fuzz/regressions/console_faults.cpp $B/console/libconsole.a \
//     $B/platform/libplatform_terminal.a $B/platform/libplatform_pc.a $B/common/libcommon.a \
//     -lncursesw -o /tmp/console_faults && /tmp/console_faults
// Exit code 0 when both are mended.
#include <cstdio>

#include "console/kit.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/pc_display.h"

int main() {
  int faults = 0;

  // 1. EditField writes the field through console output, so a bell, backspace, line
  // feed or carriage return in the mask (a literal) or in the text moves the cursor and
  // the rest of the field lands outside it. Field at row 6, columns 18-23, mask "--\r--":
  // columns 1-3 of row 6 are overwritten. (Fuzz input shape: any mask or text byte 07h,
  // 08h, 0Ah or 0Dh.)
  platform::Display() = {};
  platform::Display().VideoMode = platform::kModeColour;
  platform::Display().Memory.fill(0x0741);
  common::ShortString<80> text;
  std::uint16_t key = 0;
  console::EditField(text, 6, 18, 6, "--\r--", false, 0, 7, key);
  if (platform::RowText(6, 1, 17) != std::string(17, 'A')) {
    std::printf("EditField wrote outside its field: row 6 is [%s]\n", platform::RowText(6).c_str());
    ++faults;
  }

  // 2. PickList puts the footer from column x - 1 + (boxWidth - 37) / 2: on a box of 38
  // columns that is column x - 1, left of the frame; at x = 1 the footer's first cell
  // goes to column 80 of the row above the bottom edge.
  platform::Display().Memory.fill(0x0741);
  console::Pick().PickItems[1] = "ONE";
  console::Pick().PickCount = 1;
  console::Pick().PickChoice = 1;
  platform::HeadlessBackend keys{0x1C0D};  // Enter
  platform::ScopedHeadless installed(keys);
  common::ShortString<80> result;
  console::PickList(1, 4, 3, 4, 7, result, "T", "", "", 0);  // box 38 wide, rows 4-8
  if (platform::CellAt(80, 7) != 0x0741) {
    std::printf("PickList footer outside its box: row 7 column 80 is %04X\n",
                platform::CellAt(80, 7));
    ++faults;
  }
  return faults;
}
