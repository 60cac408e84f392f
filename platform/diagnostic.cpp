/*
 * Builds error lines and keeps them in one process-wide list until the terminal can take them. A
 * line is formed, deferred, and later written to standard error in the order it was kept; the list
 * is emptied afterwards, and nothing here locks it.
 */
#include "platform/diagnostic.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

std::vector<std::string> deferred;

}  // namespace

std::string DiagnosticLine(std::string_view program, std::string_view message, int err) {
  std::string line(program);
  line += ": ";
  line += message;
  if (err != 0) {
    line += ": ";
    line += std::strerror(err);
  }
  return line;
}

std::string SafeForTerminal(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(name.size());
  for (char c : name) {
    // The unsigned copy keeps bytes from 80h up positive, so the range tests and both digit
    // lookups work: 9Bh comes out as \x9b.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F)) {
      shown += "\\x";
      shown += kHex[b >> 4];
      shown += kHex[b & 0xF];
    } else {
      shown += c;
    }
  }
  return shown;
}

void DeferDiagnostic(std::string line) {
  deferred.push_back(std::move(line));
}

void WriteDeferredDiagnostics() {
  for (const std::string& line : deferred) {
    std::string out = line + "\n";
    std::string_view rest = out;
    while (!rest.empty()) {
      ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      // A failed line is given up and the loop goes on with the next.
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  deferred.clear();
}

const std::vector<std::string>& DeferredDiagnostics() {
  return deferred;
}

void ClearDeferredDiagnostics() {
  deferred.clear();
}

}  // namespace platform
