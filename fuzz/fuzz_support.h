// Helpers shared by the fuzz targets: a private scratch folder, file writing, a reader of
// small numbers from the front of the input, and keys and mouse events decoded from input
// bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/key_queue.h"

namespace fuzz {

// A folder of this process, made once and removed at exit; ends in "/".
const std::string& ScratchDir();
// Removes everything in folder (a path ending in "/") and makes it again, empty.
void EmptyFolder(const std::string& folder);

// Splits fuzz input into parts at a separator line, so one input can carry several files.
class Parts {
 public:
  Parts(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}
  // The next part (everything up to "\n--\n"), or the rest.
  std::string_view Next();
  bool Done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// Takes bytes from the front of the input, in order, so that hand-made inputs are easy to
// write; past the end every value is 0.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t Word() {
    std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }
  // A value in lo..hi from one byte.
  int InRange(int lo, int hi) { return lo + Byte() % (hi - lo + 1); }
  // A text of a length (one byte, at most max) and that many bytes.
  std::string_view Text(std::size_t max) { return Take(std::min<std::size_t>(Byte(), max)); }
  // The next n bytes, or as many as are left.
  std::string_view Take(std::size_t n) {
    n = std::min(n, size_ - at_);
    std::string_view bytes(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return bytes;
  }
  bool Done() const { return at_ >= size_; }
  std::string_view Rest() {
    std::string_view rest(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
    at_ = size_;
    return rest;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Queues the keys that the bytes stand for, at most maxKeys of them:
//   20h-7Eh: that character typed (scan code 1Eh);
//   0Dh Enter, 1Bh Esc, 08h Backspace, 09h Tab;
//   80h-9Fh: the command keys (cursor keys, Home, End, PgUp, PgDn, Ins, Del, F1-F10, the
//            Ctrl keys, Shift-Tab, Alt-C), in the order of kCommandKeys;
//   FFh: the next two bytes as a raw key code (low byte first);
//   FEh: a mouse event from the next three bytes: kind (mod 3: click, wheel up, wheel
//        down), column (mod 80, + 1) and row (mod 25, + 1);
//   any other byte b: the key code b (no scan code: a character from the numeric keypad).
// Returns the events queued.
std::vector<platform::KeyEvent> QueueKeys(test_support::KeyQueue& keys, std::string_view bytes,
                                          std::size_t maxKeys);

}  // namespace fuzz
