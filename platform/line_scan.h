// Finding the line ends in a buffer quickly: every LF of sixteen bytes from one compare
// mask where the machine has one, the first LF eight bytes at a time otherwise. The text
// reader's fast path; FindLfPlainly is the plain loop both are checked against.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

// Bit k set when byte k of the sixteen at p is an LF; kHaveLfMask16 tells whether the
// machine gives this in a few instructions.
#if defined(__SSE2__)
inline constexpr bool kHaveLfMask16 = true;
inline unsigned LfMask16(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
}
#else
inline constexpr bool kHaveLfMask16 = false;
inline unsigned LfMask16(const char*) {
  return 0;
}
#endif

// The first LF in [p, end), nullptr for none; eight bytes at a time.
inline const char* FindLf(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      w ^= kOnes * '\n';
      // The lowest high bit set marks the first zero byte, the first LF.
      if (std::uint64_t zero = (w - kOnes) & ~w & kHighs) return p + (std::countr_zero(zero) >> 3);
      p += 8;
    }
  }
  for (; p < end; ++p) {
    if (*p == '\n') return p;
  }
  return nullptr;
}

// The first LF in [p, end), nullptr for none: one byte at a time.
inline const char* FindLfPlainly(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (*p == '\n') return p;
  }
  return nullptr;
}

}  // namespace platform
