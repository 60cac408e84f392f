/*
 * Passes key requests to the one backend set by SetBackend, which is not owned here, and turns
 * waits that end without input into exceptions.
 */
#include "platform/keyboard.h"

namespace platform {
namespace {
Backend* backend = nullptr;
}

void SetBackend(Backend* b) {
  backend = b;
}
Backend* CurrentBackend() {
  return backend;
}

KeyEvent BiosReadInput() {
  if (backend == nullptr) throw KeyWaitEnded{KeyOutcome::Gone};
  KeyEvent e = backend->ReadKey();
  if (e.Outcome != KeyOutcome::Key && e.Outcome != KeyOutcome::Mouse) throw KeyWaitEnded{e.Outcome};
  return e;
}

std::uint16_t BiosReadKey() {
  for (;;) {
    // A mouse event leads to another wait; an ended wait leaves the loop by exception.
    KeyEvent e = BiosReadInput();
    if (e.Outcome == KeyOutcome::Key) return e.Code;
  }
}

bool BiosKeyWaiting() {
  return backend != nullptr && backend->KeyWaiting();
}

}  // namespace platform
