// Console output and key waits before the screen is started: plain lines on the
// controlling terminal, and one whole key read from it in raw mode.
#pragma once

#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace platform {

// Console output made safe for a terminal that is not under our control: printable
// ASCII, CR, LF and BEL pass; every other byte shows as its code page 437 glyph (in
// UTF-8, or its nearest ASCII character when utf8 is false). No escape byte survives.
std::string SafeConsoleText(std::string_view text, bool utf8);

class LineConsole : public Backend {
 public:
  // fd: the controlling terminal, or -1 when there is none (lines then go to stderr).
  explicit LineConsole(int fd);
  ~LineConsole() override;
  LineConsole(const LineConsole&) = delete;
  LineConsole& operator=(const LineConsole&) = delete;

  KeyEvent ReadKey() override;
  bool KeyWaiting() override { return false; }
  void Echo(std::string_view text);
  // Drops input typed after a key wait, so that nothing is left for the shell.
  void Drain();

 private:
  int fd_;
  bool utf8_;
  bool readKeys_ = false;
};

}  // namespace platform
