// The field editor over arbitrary text, mask, colours and keys. The input: row (1..25),
// column (1..80), width (1 up to column 80), editable, foreground, background, a
// monochrome display, the mask and the text (each a length byte and its bytes), then the
// keys (fuzz::QueueKeys).
#include <algorithm>
#include <cstdint>
#include <string>

#include "common/short_string.h"
#include "console/keys.h"
#include "console/kit.h"
#include "fuzz/fuzz_support.h"
#include "platform/keyboard.h"
#include "platform/pc_display.h"
#include "tests/support/key_queue.h"
#include "tests/support/kit_state.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr std::string_view kInputChars = "X!YL#9AN";

bool IsInput(char c) {
  return kInputChars.find(c) != std::string_view::npos;
}

// Whether the editor may end with this key.
bool EndingKey(std::uint16_t key) {
  namespace k = console::keys;
  if (key == k::F1 || key == k::Home || key == k::End || key == k::Del || key == k::Ins ||
      key == k::Backspace)
    return false;
  if (console::KeyInList(key, console::EditExitKeys.data())) return true;
  const std::uint8_t ch = k::CharOf(key);
  return k::ScanOf(key) != 0 && ch >= 0x20 && ch <= 0x7E;  // typed into the last position
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  const int row = in.InRange(1, platform::kRows);
  const int col = in.InRange(1, platform::kColumns);
  const int len = in.InRange(1, platform::kColumns - col + 1);
  const bool editable = (in.Byte() & 1) != 0;
  const std::uint8_t fg = in.Byte();
  const std::uint8_t bg = in.Byte();
  const bool mono = (in.Byte() & 1) != 0;
  const std::string mask(in.Text(100));
  const std::string initial(in.Text(80));
  common::ShortString<80> text = std::string_view(initial);
  const std::string_view keyBytes = in.Rest();

  test_support::ResetKitState();
  console::Kit().MonoDisplay = mono;
  platform::Display().VideoMode = mono ? platform::kModeMonoColour : platform::kModeColour;
  auto& memory = platform::Display().Memory;
  for (int i = 0; i < platform::kCells; ++i)
    memory[i] = static_cast<std::uint16_t>(((i * 7 + 3) & 0xFF) << 8 | ('A' + i % 26));
  const auto before = memory;

  test_support::KeyQueue keys;
  keys.KeepScreens = false;
  fuzz::QueueKeys(keys, keyBytes, 4096);
  test_support::ScopedBackend installed(keys);

  std::uint16_t key = 0xABCD;
  bool ended = false;
  try {
    console::EditField(text, row, col, len, mask, editable, fg, bg, key);
  } catch (const platform::KeyWaitEnded&) {
    ended = true;
  }

  // The field as the editor keeps it: off column 80 of row 25.
  const int width = std::min(len, row == platform::kRows ? platform::kColumns - col : len);
  const auto& d = platform::Display();
  Check(d.CursorX >= 1 && d.CursorX <= platform::kColumns && d.CursorY >= 1 &&
        d.CursorY <= platform::kRows);
  if (ended) return 0;
  if (width < 1) {  // no room for the field: nothing shown, nothing changed
    Check(text.View() == std::string_view(initial).substr(0, 80) && memory == before);
    if (editable) Check(key == 0);
    return 0;
  }

  Check(static_cast<int>(text.size()) <= width);
  Check(text.Empty() || text.View().back() != ' ');
  std::string workMask = mask.empty() ? "X" : mask.substr(0, 80);
  while (static_cast<int>(workMask.size()) < width) workMask += workMask.back();
  const bool hasInput = std::any_of(workMask.begin(), workMask.begin() + width, IsInput);
  for (std::size_t p = 0; p < text.size(); ++p) {
    if (!IsInput(workMask[p])) Check(text[p] == workMask[p]);
  }
  if (!editable) {
    Check(key == 0xABCD);
  } else if (!hasInput) {
    Check(key == 0);
  } else {
    Check(EndingKey(key));
    Check(d.CursorY == row && d.CursorX >= col && d.CursorX < col + width);
  }

  // The field on the screen shows the result; nothing outside the field and the message
  // row changed (help pages give the screen back).
  for (int y = 1; y < platform::kRows; ++y) {
    for (int x = 1; x <= platform::kColumns; ++x) {
      const int i = (y - 1) * platform::kColumns + (x - 1);
      if (y == row && x >= col && x < col + width) {
        const std::size_t p = static_cast<std::size_t>(x - col);
        const char shown = p < text.size() ? text[p] : ' ';
        Check((memory[i] & 0xFF) == static_cast<std::uint8_t>(shown));
      } else {
        Check(memory[i] == before[i]);
      }
    }
  }
  return 0;
}
