// Starting and stopping the display. The real display is the controlling terminal
// (/dev/tty), so the screen works when standard output is redirected.
#pragma once

#include <string>

namespace platform {

struct VideoProbe {
  int Mode;         // kModeColour, kModeMonoColour, or kModeInvalid
  std::string Why;  // for an invalid mode: what was found and what is needed
};

// Starts the terminal backend (colour unless the terminal has none or NO_COLOR is set)
// and installs it. When a backend is already installed (a test's headless one), reports
// Display().VideoMode instead and starts nothing.
VideoProbe StartVideo();

// Whether StartVideo asks the terminal for mouse reports (where it has them); yes unless
// the program says otherwise first.
void SetMouseWanted(bool wanted);

// Gives the terminal back: drains unread input, switches mouse reporting off, restores
// modes and the cursor, then writes the deferred lines for standard error. Safe to call more than
// once and when nothing was started.
void StopVideo();

// Console output and key waits before the screen is started: plain lines on the
// controlling terminal and one whole key read from it in raw mode; with no controlling
// terminal, lines on standard error and no wait. Installs itself as the backend (and the
// console echo) unless a backend is already installed.
void StartLineConsole();

// Restores the terminal when it goes out of scope (every normal way out of main).
class VideoGuard {
 public:
  VideoGuard() = default;
  ~VideoGuard() { StopVideo(); }
  VideoGuard(const VideoGuard&) = delete;
  VideoGuard& operator=(const VideoGuard&) = delete;
};

}  // namespace platform
