// The BIOS keyboard service over the active backend: 16-bit key codes, scan code in
// the high byte, character in the low byte (platform/key_codes.h names them). A mouse
// report travels beside the keys as an event of its own, never as a key code. A wait
// that ends without a key (a signal, the terminal gone) throws KeyWaitEnded, which the
// program above turns into its own end.
#pragma once

#include <cstdint>

namespace platform {

enum class KeyOutcome { Key, Mouse, Interrupted, Gone };

// What the mouse did: a press of the left button, or a turn of the wheel.
enum class MouseKind : std::uint8_t { Click, WheelUp, WheelDown };

// Where: the screen cell, column 1..80 and row 1..25.
struct MouseEvent {
  MouseKind Kind = MouseKind::Click;
  int Column = 0;
  int Row = 0;
};

struct KeyEvent {
  KeyOutcome Outcome = KeyOutcome::Key;
  std::uint16_t Code = 0;  // with Outcome Key
  MouseEvent Mouse{};      // with Outcome Mouse
};

struct KeyWaitEnded {
  KeyOutcome Outcome;
};

// What presents display memory and delivers keys: the terminal, or a test queue.
class Backend {
 public:
  virtual ~Backend() = default;
  // Presents display memory (and rings pending bells), then waits for one key or mouse
  // event.
  virtual KeyEvent ReadKey() = 0;
  // True when a key is waiting; never blocks. Mouse events in front of it are dropped:
  // only a wait for input can use them.
  virtual bool KeyWaiting() = 0;
};

// The backend in use; null until one is set (then every key wait ends as Gone).
void SetBackend(Backend* backend);
Backend* CurrentBackend();

// Service 00h: waits for a key and returns its code; mouse events on the way are
// dropped. Throws KeyWaitEnded.
std::uint16_t BiosReadKey();
// The same wait, where a mouse event ends it too: the result's Outcome is Key or Mouse.
KeyEvent BiosReadInput();
// Service 01h: true when a key is waiting.
bool BiosKeyWaiting();

}  // namespace platform
