// Signals while the terminal is in use. SIGTERM, SIGHUP and SIGINT only set a flag and
// wake the key wait through a self-pipe; SIGWINCH likewise. A crash signal puts the
// terminal back (saved modes, reset sequence) with async-signal-safe calls, then lets
// the signal take its former course.
#pragma once

#include <termios.h>

#include <string_view>

namespace platform::signals {

// Installs the handlers (once; later calls do nothing). Must run before ncurses starts,
// so that ncurses leaves these signals to us.
void Install();
// Puts the former handlers back.
void Remove();

// Holds the terminating signals off for the rest of the process: once a run's outcome is
// in its files, a late signal must not turn it into another exit code.
void HoldOffUntilExit();

// A terminating signal has arrived (stays set).
bool Interrupted();
// The name of the first terminating signal that arrived ("SIGTERM", "SIGHUP", "SIGINT"),
// empty when none has.
std::string_view InterruptName();
// The terminal size changed since the last call (clears the flag).
bool TakeResize();
// Read end of the self-pipe, readable after any of the signals above; DrainWake empties it.
int WakeFd();
void DrainWake();

// What a crash restores: the terminal modes on fd and the bytes that reset its screen
// (at most 255). Cleared when the terminal is given back.
void SetCrashRestore(int fd, const termios& modes, std::string_view resetBytes);
void ClearCrashRestore();

}  // namespace platform::signals
