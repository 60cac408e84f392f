// Lines for standard error in the words of this platform: "program: message: reason",
// the reason being the system's text for an errno (strerror). While the screen is in use
// such lines wait, and are written once the terminal has been given back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// "program: message", followed by ": " and strerror(err) when err is not 0.
std::string DiagnosticLine(std::string_view program, std::string_view message, int err = 0);

// A name taken from a file, safe to write to a terminal: bytes below 20h, 7Fh and 80h-9Fh
// (the terminal's control bytes) are shown as \xNN, two lower-case hex digits.
std::string SafeForTerminal(std::string_view name);

// Keeps a line for standard error until WriteDeferredDiagnostics.
void DeferDiagnostic(std::string line);
// Writes the kept lines to standard error, each ended by a line feed, and forgets them.
// StopVideo calls it after the terminal is restored.
void WriteDeferredDiagnostics();
// The kept lines, not yet written.
const std::vector<std::string>& DeferredDiagnostics();
void ClearDeferredDiagnostics();

}  // namespace platform
