/*
 * Turns signals into flags that ordinary code asks for, and restores the terminal when the process
 * crashes. The handlers for termination and resizing set a flag and write a byte to a pipe, so a
 * poll on WakeFd returns even if the signal came just before it. The crash handler works from data
 * stored beforehand by SetCrashRestore, then raises the signal again under its former action.
 * Install keeps those former actions in saved, and Remove puts them back.
 */
#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace platform::signals {
namespace {

constexpr std::array<int, 3> kTerminating = {SIGTERM, SIGHUP, SIGINT};
constexpr std::array<int, 5> kCrash = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

volatile sig_atomic_t interrupted = 0;  // the first terminating signal, or 0
volatile sig_atomic_t resized = 0;
int wakePipe[2] = {-1, -1};
bool installed = false;

struct SavedAction {
  int Signal;
  struct sigaction Action;
};
// One slot for each caught signal, 3 + 5 + 1 = 9; a Signal of 0 marks a slot not in use.
std::array<SavedAction, kTerminating.size() + kCrash.size() + 1> saved{};

// Crash restore data, read by the crash handler.
volatile sig_atomic_t crashFd = -1;
termios crashModes{};
char crashReset[256];
volatile sig_atomic_t crashResetLen = 0;

void Wake() {
  if (wakePipe[1] >= 0) {
    char b = 1;
    ssize_t n = write(wakePipe[1], &b, 1);  // a full pipe already wakes the reader
    (void)n;
  }
}

void OnTerminate(int sig) {
  // The handler may run between a failed call and the code that reads its errno, so the value is
  // kept across the write in Wake.
  int e = errno;
  if (interrupted == 0) interrupted = sig;
  Wake();
  errno = e;
}

void OnResize(int) {
  int e = errno;
  resized = 1;
  Wake();
  errno = e;
}

const struct sigaction* SavedFor(int sig) {
  for (const SavedAction& s : saved)
    if (s.Signal == sig) return &s.Action;
  return nullptr;
}

void OnCrash(int sig) {
  int fd = crashFd;
  if (fd >= 0) {
    tcsetattr(fd, TCSANOW, &crashModes);
    ssize_t n = write(fd, crashReset, static_cast<std::size_t>(crashResetLen));
    (void)n;
  }
  // Let the signal take its former course (default action, or a sanitizer's report).
  const struct sigaction* old = SavedFor(sig);
  if (old != nullptr) {
    sigaction(sig, old, nullptr);
  } else {
    signal(sig, SIG_DFL);
  }
  // The signal is blocked while its handler runs, so this one stays pending and meets the restored
  // action when OnCrash returns.
  raise(sig);
}

void Catch(int sig, void (*handler)(int), std::size_t slot) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the key wait's poll must see EINTR
  saved[slot].Signal = sig;
  sigaction(sig, &sa, &saved[slot].Action);
}

}  // namespace

void Install() {
  if (installed) return;
  // The pipe outlives Remove, and a later Install uses it again. If it cannot be made, both ends
  // are -1: the flags still work, but Wake writes nothing.
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  std::size_t slot = 0;
  for (int sig : kTerminating) Catch(sig, OnTerminate, slot++);
  for (int sig : kCrash) Catch(sig, OnCrash, slot++);
  Catch(SIGWINCH, OnResize, slot++);
  installed = true;
}

void Remove() {
  if (!installed) return;
  for (const SavedAction& s : saved)
    if (s.Signal != 0) sigaction(s.Signal, &s.Action, nullptr);
  saved = {};
  installed = false;
}

void HoldOffUntilExit() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kTerminating) sigaddset(&set, sig);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

bool Interrupted() {
  return interrupted != 0;
}

std::string_view InterruptName() {
  switch (interrupted) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    default:
      return {};
  }
}

bool TakeResize() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

int WakeFd() {
  return wakePipe[0];
}

void DrainWake() {
  if (wakePipe[0] < 0) return;
  char buf[64];
  // The read end is non-blocking, so the loop ends once the pipe is empty instead of waiting for
  // more.
  while (read(wakePipe[0], buf, sizeof buf) > 0) {
  }
}

void SetCrashRestore(int fd, const termios& modes, std::string_view resetBytes) {
  crashFd = -1;  // never half-written data for a handler
  crashModes = modes;
  std::size_t n = std::min(resetBytes.size(), sizeof crashReset);
  if (n > 0) std::memcpy(crashReset, resetBytes.data(), n);
  crashResetLen = static_cast<sig_atomic_t>(n);
  crashFd = fd;
}

void ClearCrashRestore() {
  crashFd = -1;
}

}  // namespace platform::signals
