// The fast line-end searches against the plain loop, over buffers with LFs at every place
// and every alignment: a wrong mask or a missed byte at a word's edge shows as a different
// line end.
#include "platform/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace platform {
namespace {

// Every LF in [p, end) as the masks of sixteen bytes give them, one after the other.
std::string LfsByMasks(const char* p, const char* end) {
  std::string found;
  for (const char* chunk = p; end - chunk >= 16; chunk += 16) {
    for (unsigned mask = LfMask16(chunk); mask != 0; mask &= mask - 1)
      found += std::to_string(chunk + std::countr_zero(mask) - p) + " ";
  }
  return found;
}

std::string LfsPlainly(const char* p, const char* end) {
  std::string found;
  const char* whole = p + (end - p) / 16 * 16;  // the masks look at whole chunks only
  for (const char* lf = FindLfPlainly(p, whole); lf != nullptr; lf = FindLfPlainly(lf + 1, whole))
    found += std::to_string(lf - p) + " ";
  return found;
}

TEST(LineScanTest, TheFastSearchesFindTheLineEndsThePlainLoopFinds) {
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    std::string bytes(static_cast<std::size_t>(random() % 90), 'x');
    // LFs at random places, and bytes that differ from an LF in one bit.
    for (char& c : bytes) {
      const unsigned r = random() % 8;
      c = r == 0 ? '\n' : r == 1 ? '\x0b' : r == 2 ? '\x8a' : static_cast<char>('a' + r);
    }
    for (std::size_t from = 0; from <= bytes.size() && from < 17; ++from) {
      SCOPED_TRACE(testing::Message() << "round " << round << " from " << from);
      const char* p = bytes.data() + from;
      const char* end = bytes.data() + bytes.size();
      EXPECT_EQ(FindLf(p, end), FindLfPlainly(p, end));
      if (kHaveLfMask16) {
        EXPECT_EQ(LfsByMasks(p, end), LfsPlainly(p, end));
      }
    }
  }
}

}  // namespace
}  // namespace platform
