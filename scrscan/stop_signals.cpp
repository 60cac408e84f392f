/*
 * Passes a stop signal from the handler to the run through the flag noted, so that real work is
 * done outside the handler. The saved actions in former make installing reversible.
 */
#include "scrscan/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace scrscan {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t noted = 0;
volatile sig_atomic_t heldOff = 0;
std::array<struct sigaction, kStopSignals.size()> former{};
bool installed = false;

// With noted 0, a SIGINT is stored and the handler returns. A SIGTERM after it leaves noted at
// SIGINT and, unless heldOff is set, ends the process.
void Note(int sig) {
  if (noted == 0 || heldOff != 0) {
    if (noted == 0) noted = sig;
    return;
  }
  // A second signal while the run has not come to a step: its default course, at once.
  const int saved = errno;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  raise(sig);  // delivered once the handler returns
  errno = saved;
}

}  // namespace

void InstallStopHandlers() {
  // A second install would save Note itself in former, and removal could no longer bring back the
  // real handlers.
  if (installed) return;
  installed = true;
  noted = 0;
  heldOff = 0;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], nullptr, &former[i]);
    if (former[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = Note;
    // System calls such as read resume after the handler where they can, instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(kStopSignals[i], &action, nullptr);
  }
}

void RemoveStopHandlers() {
  if (!installed) return;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i)
    sigaction(kStopSignals[i], &former[i], nullptr);
  installed = false;
  noted = 0;
}

int StopSignal() {
  return noted;
}

void HoldOffStopSignals() {
  heldOff = 1;
}

const char* StopSignalName(int sig) {
  switch (sig) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default: {
      // Static, so the pointer outlives the call; the next unknown signal overwrites the text.
      static std::string number;
      number = "signal " + std::to_string(sig);
      return number.c_str();
    }
  }
}

void EndBySignal(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  // A blocked signal would stay pending and raise would return.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);  // not reached: the default action of these signals ends the process
}

}  // namespace scrscan
