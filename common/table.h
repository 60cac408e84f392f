// Fixed-size table indexed 1..N, so that code keeps the 1-based numbering of
// levels, databases and screens. Indices are checked in debug builds.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

namespace common {

template <typename T, std::size_t N>
class Table {
 public:
  static constexpr std::size_t kSize = N;

  constexpr T& operator[](std::size_t i) {
    assert(i >= 1 && i <= N);
    return items_[i - 1];
  }
  constexpr const T& operator[](std::size_t i) const {
    assert(i >= 1 && i <= N);
    return items_[i - 1];
  }
  static constexpr std::size_t size() { return N; }
  constexpr T* begin() { return items_.data(); }
  constexpr T* end() { return items_.data() + N; }
  constexpr const T* begin() const { return items_.data(); }
  constexpr const T* end() const { return items_.data() + N; }

  friend constexpr bool operator==(const Table&, const Table&) = default;

 private:
  std::array<T, N> items_{};
};

}  // namespace common
