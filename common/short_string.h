// Counted text of fixed capacity: a length of 0..N followed by the characters.
// Assigning a longer text keeps its first N characters. No heap.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Holds text inside the object as a length and a character array, cutting whatever does not fit.
// Changes to the characters go through Assign or Append, which keep length_ within N, and View
// exposes just the characters in use. Those beyond length_ may be left over from an earlier text,
// so equality compares views, not arrays. A view points into the object: it must not outlive it,
// and later changes show through it.
template <std::size_t N>
class ShortString {
  // The length is stored in one byte, which sets the upper limit.
  static_assert(N >= 1 && N <= 255, "a counted text holds at most 255 characters");

 public:
  static constexpr std::size_t kCapacity = N;

  constexpr ShortString() = default;
  constexpr ShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose
  constexpr ShortString(const char* text) { Assign(std::string_view(text)); }

  // Converts between capacities, cutting when the target is smaller. For the same capacity the
  // implicit copy constructor is used, as a template is never one.
  template <std::size_t M>
  constexpr ShortString(const ShortString<M>& other) {  // NOLINT
    Assign(other.View());
  }

  constexpr void Assign(std::string_view text) {
    // With N = 3, "ABCDE" is stored as length 3 and "ABC".
    length_ = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::copy_n(text.data(), length_, chars_.begin());
  }
  constexpr ShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  constexpr ShortString& operator=(const char* text) {
    Assign(std::string_view(text));
    return *this;
  }
  template <std::size_t M>
  constexpr ShortString& operator=(const ShortString<M>& other) {
    Assign(other.View());
    return *this;
  }

  // Appends as much of text as still fits.
  constexpr ShortString& Append(std::string_view text) {
    // Cannot wrap below zero, since length_ never exceeds N. With N = 16 and 14 characters held,
    // appending "ABC" adds "AB".
    std::size_t room = N - length_;
    std::size_t n = std::min(room, text.size());
    std::copy_n(text.data(), n, chars_.begin() + length_);
    length_ = static_cast<std::uint8_t>(length_ + n);
    return *this;
  }
  constexpr ShortString& operator+=(std::string_view text) { return Append(text); }

  constexpr std::string_view View() const { return std::string_view(chars_.data(), length_); }
  std::string Str() const { return std::string(View()); }
  constexpr operator std::string_view() const { return View(); }  // NOLINT

  constexpr std::size_t size() const { return length_; }
  constexpr std::size_t Length() const { return length_; }
  constexpr bool Empty() const { return length_ == 0; }
  constexpr bool empty() const { return length_ == 0; }
  // Counts from 0 and checks nothing; from length_ on it returns leftover characters, and i must
  // stay below N.
  constexpr char operator[](std::size_t i) const { return chars_[i]; }
  constexpr void Clear() { length_ = 0; }

  friend constexpr bool operator==(const ShortString& a, const ShortString& b) {
    return a.View() == b.View();
  }
  friend constexpr bool operator==(const ShortString& a, std::string_view b) {
    return a.View() == b;
  }

 private:
  std::uint8_t length_ = 0;
  std::array<char, N> chars_{};
};

}  // namespace common
