// pick_demo [--report-fd N] [--result FILE]: the pick list of the definition steps (40
// items in 3 rows of 4, help page 7 on F1) on the controlling terminal. With --report-fd,
// before each key wait it sends the screen and then writes one line to fd N: the
// microseconds from the last key arriving to the update being sent (for the terminal
// benchmark). With --result, the chosen item (or "ABORTED" after F10) goes to FILE.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
  TimedBackend(platform::TerminalBackend& t, int reportFd) : terminal_(t), reportFd_(reportFd) {}
  platform::KeyEvent ReadKey() override {
    terminal_.Present();
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - keyAt_);
    std::string line = "ready " + std::to_string(us.count()) + "\n";
    ssize_t n = write(reportFd_, line.data(), line.size());
    (void)n;
    platform::KeyEvent e = terminal_.ReadKey();
    keyAt_ = Clock::now();
    return e;
  }
  bool KeyWaiting() override { return terminal_.KeyWaiting(); }
  void Started() { keyAt_ = Clock::now(); }

 private:
  platform::TerminalBackend& terminal_;
  int reportFd_;
  Clock::time_point keyAt_ = Clock::now();
};

}  // namespace

int main(int argc, char** argv) {
  int reportFd = -1;
  const char* resultFile = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--report-fd") {
      reportFd = std::atoi(argv[i + 1]);
    } else if (opt == "--result") {
      resultFile = argv[i + 1];
    }
  }
  platform::VideoGuard video;
  try {
    console::CheckDisplayMode();
    auto* terminal = dynamic_cast<platform::TerminalBackend*>(platform::CurrentBackend());
    if (terminal == nullptr) return 2;
    TimedBackend timed(*terminal, reportFd);
    if (reportFd >= 0) platform::SetBackend(&timed);
    timed.Started();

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
    if (resultFile != nullptr) {
      if (std::FILE* f = std::fopen(resultFile, "w")) {
        std::fprintf(f, "%s\n", pick.Aborted ? "ABORTED" : std::string(result.View()).c_str());
        std::fclose(f);
      }
    }
  } catch (const platform::ProgramExit& e) {
    return e.Code;
  } catch (const platform::KeyWaitEnded&) {
    return 8;
  }
  return 0;
}
