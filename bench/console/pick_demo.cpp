// pick_demo: the pick list of the definition steps (40 items in 3 rows of 4, help page 7
// on F1) on the controlling terminal, for the terminal benchmark. Before each key wait
// it sends the screen and then writes one report line to fd 3: the microseconds spent
// between the last key arriving and the update being sent.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "console/kit.h"
#include "platform/keyboard.h"
#include "platform/pc_display.h"
#include "platform/program_exit.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times each update: from the key leaving the terminal backend to the screen sent.
class TimedBackend : public platform::Backend {
 public:
  explicit TimedBackend(platform::TerminalBackend& t) : terminal_(t) {}
  platform::KeyEvent ReadKey() override {
    terminal_.Present();
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - keyAt_);
    std::string line = "ready " + std::to_string(us.count()) + "\n";
    ssize_t n = write(3, line.data(), line.size());
    (void)n;
    platform::KeyEvent e = terminal_.ReadKey();
    keyAt_ = Clock::now();
    return e;
  }
  bool KeyWaiting() override { return terminal_.KeyWaiting(); }
  void Started() { keyAt_ = Clock::now(); }

 private:
  platform::TerminalBackend& terminal_;
  Clock::time_point keyAt_ = Clock::now();
};

}  // namespace

int main() {
  platform::VideoGuard video;
  try {
    auto start = Clock::now();
    console::CheckDisplayMode();
    auto* terminal = dynamic_cast<platform::TerminalBackend*>(platform::CurrentBackend());
    if (terminal == nullptr) return 2;
    TimedBackend timed(*terminal);
    platform::SetBackend(&timed);
    timed.Started();
    (void)start;

    console::SetColor(15, 0);
    console::ClearScreen();
    console::PutText(1, 1, 0x1F, std::string(80, ' '));
    console::PutText(30, 1, 0x1F, "Database Definition Screen");
    auto& pick = console::Pick();
    for (int i = 1; i <= 40; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "DATABASE%02d", i);
      pick.PickItems[i] = name;
    }
    pick.PickCount = 40;
    pick.PickChoice = 1;
    common::ShortString<80> result;
    console::PickList(1, 4, 3, 4, 17, result, "Select the ", "top level", " database", 7);
    platform::SetBackend(terminal);
  } catch (const platform::ProgramExit& e) {
    return e.Code;
  } catch (const platform::KeyWaitEnded&) {
    return 8;
  }
  return 0;
}
