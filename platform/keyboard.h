// The BIOS keyboard service over the active backend: 16-bit key codes, scan code in
// the high byte, character in the low byte. A wait that ends without a key (a signal,
// the terminal gone) throws KeyWaitEnded, which the program above turns into its own end.
#pragma once

#include <cstdint>

namespace platform {

enum class KeyOutcome { Key, Interrupted, Gone };

struct KeyEvent {
  KeyOutcome Outcome = KeyOutcome::Key;
  std::uint16_t Code = 0;
};

struct KeyWaitEnded {
  KeyOutcome Outcome;
};

// What presents display memory and delivers keys: the terminal, or a test queue.
class Backend {
 public:
  virtual ~Backend() = default;
  // Presents display memory (and rings pending bells), then waits for one key.
  virtual KeyEvent ReadKey() = 0;
  // True when a key is waiting; never blocks.
  virtual bool KeyWaiting() = 0;
};

// The backend in use; null until one is set (then every key wait ends as Gone).
void SetBackend(Backend* backend);
Backend* CurrentBackend();

// Service 00h: waits for a key and returns its code; throws KeyWaitEnded.
std::uint16_t BiosReadKey();
// Service 01h: true when a key is waiting.
bool BiosKeyWaiting();

}  // namespace platform
