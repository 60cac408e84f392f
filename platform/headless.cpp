/*
 * Feeds queued key events to the program in order and reads display memory back as text or hex, so
 * that a test can check the screen.
 */
#include "platform/headless.h"

#include <cstdio>

#include "platform/pc_display.h"

namespace platform {

KeyEvent HeadlessBackend::ReadKey() {
  // Taken before the queue is checked, so a wait that ends as Gone leaves a snapshot too.
  if (TakeSnapshots) Snapshots.push_back(ScreenText());
  if (queue_.empty()) return KeyEvent{KeyOutcome::Gone, 0};
  KeyEvent e = queue_.front();
  queue_.pop_front();
  ++keysRead_;
  return e;
}

bool HeadlessBackend::KeyWaiting() {
  // Looks at the front only: another outcome there hides the keys behind it.
  return !queue_.empty() && queue_.front().Outcome == KeyOutcome::Key;
}

std::vector<std::string> ScreenText() {
  std::vector<std::string> rows;
  for (int y = 1; y <= kRows; ++y) rows.push_back(RowText(y));
  return rows;
}

std::string RowText(int y, int from, int to) {
  std::string s;
  for (int x = from; x <= to; ++x) s.push_back(static_cast<char>(CharAt(x, y)));
  return s;
}

std::string RowAttrs(int y, int from, int to) {
  std::string s;
  char buf[3];
  for (int x = from; x <= to; ++x) {
    std::snprintf(buf, sizeof buf, "%02X", AttrAt(x, y));
    s += buf;
  }
  return s;
}

}  // namespace platform
