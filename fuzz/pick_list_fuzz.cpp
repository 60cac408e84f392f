// The pick list over arbitrary items, counts, preselection, geometry within the callers'
// rules (the box inside the screen and wider than its footer), keys and mouse events. The
// input: the number of key bytes (16-bit, low byte first) and the key bytes
// (fuzz::QueueKeys, mouse events among them), then
// PickCount (0..256), PickChoice (16-bit), columns, item width, rows, x, y, help page,
// a monochrome display, the three titles (a length byte and its bytes each), and the item
// texts (likewise) to the end; items without text get a name of their own.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/short_string.h"
#include "console/keys.h"
#include "console/kit.h"
#include "fuzz/fuzz_support.h"
#include "platform/keyboard.h"
#include "platform/pc_display.h"
#include "tests/support/kit_state.h"
#include "tests/support/screen_picture.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  const std::string_view keyBytes = in.Take(in.Word() % 4097);
  const int count = in.Word() % 257;
  const auto choice = static_cast<std::int16_t>(in.Word());
  // (width + 2) * cols + 2 between 38 (wider than the footer) and 80 columns.
  const int cols = in.InRange(1, 39);
  const int width = in.InRange(std::max(0, (36 + cols - 1) / cols - 2), 78 / cols - 2);
  const int boxWidth = (width + 2) * cols + 2;
  const int rows = in.InRange(1, 22);
  const int x = in.InRange(1, platform::kColumns - boxWidth + 1);
  const int y = in.InRange(2, platform::kRows - rows - 1);
  const int helpPage = in.InRange(0, 7);
  const bool mono = (in.Byte() & 1) != 0;
  const std::string title1(in.Text(90)), title2(in.Text(90)), title3(in.Text(90));

  test_support::ResetKitState();
  console::Kit().MonoDisplay = mono;
  console::PickState& pick = console::Pick();
  for (int i = 1; i <= count; ++i) {
    pick.PickItems[i] = in.Done() ? "ITEM" + std::to_string(i) : in.Text(20);
  }
  pick.PickCount = static_cast<std::int16_t>(count);
  pick.PickChoice = choice;

  platform::Display().VideoMode = mono ? platform::kModeMonoColour : platform::kModeColour;
  auto& memory = platform::Display().Memory;
  for (int i = 0; i < platform::kCells; ++i)
    memory[i] = static_cast<std::uint16_t>(((i * 7 + 3) & 0xFF) << 8 | ('A' + i % 26));
  const auto before = memory;
  const std::uint8_t cursorStart = platform::Display().CursorStart;
  const std::uint8_t cursorEnd = platform::Display().CursorEnd;

  test_support::KeyQueue keys;
  keys.KeepScreens = false;
  const std::vector<platform::KeyEvent> queued = fuzz::QueueKeys(keys, keyBytes, 4096);
  test_support::ScopedBackend installed(keys);

  common::ShortString<80> result = "unchanged";
  bool ended = false;
  try {
    console::PickList(x, y, rows, cols, width, result, title1, title2, title3, helpPage);
  } catch (const platform::KeyWaitEnded&) {
    ended = true;
  }

  // The cursor comes back as it was on every way out.
  Check(platform::Display().CursorStart == cursorStart &&
        platform::Display().CursorEnd == cursorEnd);

  if (count == 0) {
    Check(!ended && keys.KeysRead() == 0 && result.Empty() && !pick.Aborted &&
          pick.PickChoice == choice);
  } else {
    Check(pick.PickChoice >= 1 && pick.PickChoice <= count);
    if (!ended) {
      Check(pick.Aborted ? result.Empty()
                         : result.View() == pick.PickItems[pick.PickChoice].View());
    }
  }

  // Outside the title row and the box nothing changed; the title may run on into the
  // box's first rows but no further.
  for (int row = 1; row <= platform::kRows; ++row) {
    for (int column = 1; column <= platform::kColumns; ++column) {
      const int i = (row - 1) * platform::kColumns + (column - 1);
      const bool inBox = row >= y && row <= y + rows + 1 && column >= x && column < x + boxWidth;
      const bool titleReach = row >= y - 1 && row <= y + 2;
      if (!inBox && !titleReach) Check(memory[i] == before[i]);
    }
  }

  // The bar: on the chosen item's cell in the grid, as a space, the cut text and a space;
  // none after F10.
  const std::uint8_t barAttr = console::MonoRule(console::HighlightAttr());
  int barRow = 0, barFrom = 0, barCells = 0;
  for (int row = y + 1; row <= y + rows; ++row) {
    for (int column = x + 1; column <= x + boxWidth - 2; ++column) {
      if (platform::AttrAt(column, row) != barAttr) continue;
      if (barCells == 0) barRow = row, barFrom = column;
      Check(row == barRow && column == barFrom + barCells);  // one run
      ++barCells;
    }
  }
  // A key wait that ends inside a help page leaves the bar off, as F1 took it away; the
  // next key or click after F1 closes the page (the wheel does not).
  bool inHelp = false;
  for (int i = 0; i < keys.Taken(); ++i) {
    const platform::KeyEvent& e = queued[static_cast<std::size_t>(i)];
    const bool isKey = e.Outcome == platform::KeyOutcome::Key;
    if (inHelp) {
      inHelp = !isKey && e.Mouse.Kind != platform::MouseKind::Click;
    } else {
      inHelp = isKey && e.Code == console::keys::F1;
    }
  }
  inHelp = inHelp && ended;
  if (count == 0 || (pick.Aborted && !ended) || inHelp) {
    Check(barCells == 0);
  } else {
    const std::string_view cut =
        pick.PickItems[pick.PickChoice].View().substr(0, static_cast<std::size_t>(width));
    Check(barCells == static_cast<int>(cut.size()) + 2);
    Check((barFrom - (x + 1)) % (width + 2) == 0);
    Check(test_support::RowText(barRow, barFrom, barFrom + barCells - 1) ==
          " " + std::string(cut) + " ");
  }
  return 0;
}
