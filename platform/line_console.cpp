/*
 * Reads single keys from a terminal and echoes code page 437 text to it, without a full screen.
 * ReadKey switches the terminal to raw input for one key, gathers bytes until KeyBytesComplete or
 * a pause says the key is over, restores the mode and has DecodeKeyBytes give the code. Signals
 * reach the wait through a wake descriptor polled beside the terminal.
 */
#include "platform/line_console.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/signals.h"

namespace platform {
namespace {

// The bytes of one key follow each other within this time; a lone Esc is alone after it.
constexpr int kSequenceGapMs = 50;

void WriteAll(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string SafeConsoleText(std::string_view text, bool utf8) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto b = static_cast<std::uint8_t>(c);
    // Other bytes, such as 1Bh, are not passed on raw but go through the code page tables.
    if ((b >= 0x20 && b < 0x7F) || b == '\r' || b == '\n' || b == 7) {
      out.push_back(c);
    } else if (utf8) {
      AppendUtf8(out, kCp437ToUnicode[b]);
    } else {
      out.push_back(Cp437Narrow(b).Ascii);
    }
  }
  return out;
}

LineConsole::LineConsole(int fd) : fd_(fd) {
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

LineConsole::~LineConsole() = default;

void LineConsole::Echo(std::string_view text) {
  WriteAll(fd_ >= 0 ? fd_ : STDERR_FILENO, SafeConsoleText(text, utf8_));
}

void LineConsole::Drain() {
  if (fd_ >= 0 && readKeys_) tcflush(fd_, TCIFLUSH);
}

KeyEvent LineConsole::ReadKey() {
  if (fd_ < 0) return {KeyOutcome::Gone, 0};  // nobody to press a key: never hang
  if (signals::Interrupted()) return {KeyOutcome::Interrupted, 0};
  termios saved{};
  if (tcgetattr(fd_, &saved) != 0) return {KeyOutcome::Gone, 0};
  termios raw = saved;
  // With ICRNL off, Enter arrives as 13; turned into 10 it would decode as Ctrl-Enter.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  signals::SetCrashRestore(fd_, saved, {});
  tcsetattr(fd_, TCSANOW, &raw);
  readKeys_ = true;

  KeyEvent result{KeyOutcome::Key, 0};
  std::string bytes;
  for (;;) {
    if (signals::Interrupted()) {
      result.Outcome = KeyOutcome::Interrupted;
      break;
    }
    // The first byte is waited for; the rest of a key must follow within the gap.
    int timeout = bytes.empty() ? -1 : kSequenceGapMs;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {signals::WakeFd(), POLLIN, 0}};
    int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.Outcome = KeyOutcome::Gone;
      break;
    }
    // Only a started key has a timeout, so bytes is not empty here. Esc alone decodes to Esc, and
    // Esc with O cut off here to Alt-O, 1800h.
    if (n == 0) break;  // the key ended (a lone Esc, or a sequence we do not know)
    if (fds[1].fd >= 0 && (fds[1].revents & POLLIN)) {
      signals::DrainWake();
      continue;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      char c;
      ssize_t r = read(fd_, &c, 1);
      if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (r <= 0) {
        // Bytes already read still count as a key when the input ends in the middle of it.
        result.Outcome = bytes.empty() ? KeyOutcome::Gone : KeyOutcome::Key;
        break;
      }
      bytes.push_back(c);
      // Esc [ A is complete at its third byte; the limit of 16 ends a sequence whose final byte
      // does not come.
      if (KeyBytesComplete(bytes) || bytes.size() >= 16) break;
    }
  }
  // The loop is left by break, never by return, so each way out of it restores the mode here.
  tcsetattr(fd_, TCSANOW, &saved);
  signals::ClearCrashRestore();
  if (result.Outcome == KeyOutcome::Key) result.Code = DecodeKeyBytes(bytes);
  return result;
}

}  // namespace platform
