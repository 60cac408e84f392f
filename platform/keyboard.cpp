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

std::uint16_t BiosReadKey() {
  if (backend == nullptr) throw KeyWaitEnded{KeyOutcome::Gone};
  KeyEvent e = backend->ReadKey();
  if (e.Outcome != KeyOutcome::Key) throw KeyWaitEnded{e.Outcome};
  return e.Code;
}

bool BiosKeyWaiting() {
  return backend != nullptr && backend->KeyWaiting();
}

}  // namespace platform
