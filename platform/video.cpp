/*
 * Moves the controlling terminal between two backends, plain lines and the full screen, and hands
 * it back at the end. The descriptor in ttyFd is shared: StartVideo reuses one that
 * StartLineConsole opened, and StopVideo closes it. Both backends are owned here while SetBackend
 * gets a bare pointer, so an installed one is withdrawn before it is destroyed.
 */
#include "platform/video.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/diagnostic.h"
#include "platform/line_console.h"
#include "platform/pc_display.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace platform {
namespace {

int ttyFd = -1;
std::unique_ptr<TerminalBackend> terminal;
std::unique_ptr<LineConsole> lineConsole;
bool mouseWanted = true;

int OpenTty(std::string* why) {
  if (ttyFd >= 0) return ttyFd;
  ttyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (ttyFd < 0 && why != nullptr) *why = std::strerror(errno);
  return ttyFd;
}

void CloseTty() {
  if (ttyFd >= 0) close(ttyFd);
  ttyFd = -1;
}

void EchoLine(std::string_view text) {
  if (lineConsole) lineConsole->Echo(text);
}

void StopLineConsole() {
  if (!lineConsole) return;
  if (CurrentBackend() == lineConsole.get()) SetBackend(nullptr);
  SetConsoleEcho(nullptr);
  lineConsole->Drain();
  lineConsole.reset();
}

}  // namespace

VideoProbe StartVideo() {
  Backend* current = CurrentBackend();
  // The line console owned here gives way to the screen; another backend, or a screen already
  // running, stays in place and the current mode is reported.
  if (current != nullptr && (!lineConsole || current != lineConsole.get()))
    return {Display().VideoMode, {}};
  StopLineConsole();  // the screen takes over from the plain lines

  Display().VideoMode = kModeInvalid;
  std::string err;
  int fd = OpenTty(&err);
  if (fd < 0) {
    return {kModeInvalid,
            "no controlling terminal (" + err + "); an 80x25 text terminal is needed"};
  }
  winsize ws{};
  // A size of zero, or a failed query, counts as unknown and passes; a reported 80x24 is refused
  // for its rows.
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col != 0 && ws.ws_row != 0 &&
      (ws.ws_col < kColumns || ws.ws_row < kRows)) {
    CloseTty();
    return {kModeInvalid, "terminal is " + std::to_string(ws.ws_col) + "x" +
                              std::to_string(ws.ws_row) + "; at least 80x25 is needed"};
  }
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    // Built before CloseTty, whose close may change errno.
    std::string why = std::string("cannot read the terminal's modes (") + std::strerror(errno) +
                      "); an 80x25 text terminal is needed";
    CloseTty();
    return {kModeInvalid, why};
  }
  signals::Install();  // before ncurses, which then leaves these signals alone
  auto backend = std::make_unique<TerminalBackend>(fd, saved);
  std::string why;
  if (!backend->Start(why, mouseWanted)) {
    // The backend goes before the descriptor it was given is closed.
    backend.reset();
    signals::Remove();
    CloseTty();
    return {kModeInvalid, why};
  }
  terminal = std::move(backend);
  SetBackend(terminal.get());
  Display().VideoMode = terminal->Monochrome() ? kModeMonoColour : kModeColour;
  return {Display().VideoMode, {}};
}

void SetMouseWanted(bool wanted) {
  mouseWanted = wanted;
}

void StopVideo() {
  if (terminal) {
    if (CurrentBackend() == terminal.get()) SetBackend(nullptr);
    terminal->Stop();
    terminal.reset();
  }
  StopLineConsole();
  signals::Remove();
  CloseTty();
  WriteDeferredDiagnostics();  // now that the terminal is the shell's again
}

void StartLineConsole() {
  if (CurrentBackend() != nullptr) return;
  int fd = OpenTty(nullptr);
  // Without a terminal fd is negative: no signal handling is installed, but the console still
  // serves as backend and echo.
  if (fd >= 0) signals::Install();
  lineConsole = std::make_unique<LineConsole>(fd);
  SetBackend(lineConsole.get());
  SetConsoleEcho(EchoLine);
}

}  // namespace platform
