#include "platform/colour_map.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace platform {
namespace {

struct Style {
  int fg, bg;
  bool bold, blink, reverse, hidden;
};

TEST(ColourMap, Attributes) {
  // curses numbers: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white
  struct Case {
    std::uint8_t attr;
    ColourSupport support;
    Style want;
  };
  using C = ColourSupport;
  const Case cases[] = {
      {0x07, C::Sixteen, {7, 0, false, false, false, false}},
      {0x1B, C::Sixteen, {14, 4, false, false, false, false}},  // light cyan on blue
      {0x70, C::Sixteen, {0, 7, false, false, false, false}},
      {0x4E, C::Sixteen, {11, 1, false, false, false, false}},  // yellow on red
      {0x9F, C::Sixteen, {15, 4, false, true, false, false}},   // blinking white on blue
      {0x06, C::Sixteen, {3, 0, false, false, false, false}},   // brown
      {0x1B, C::Eight, {6, 4, true, false, false, false}},      // bright as bold
      {0x0C, C::Eight, {1, 0, true, false, false, false}},
      {0x07, C::Eight, {7, 0, false, false, false, false}},
      {0x8A, C::Eight, {2, 0, true, true, false, false}},
      {0x07, C::None, {-1, -1, false, false, false, false}},
      {0x0F, C::None, {-1, -1, true, false, false, false}},
      {0x70, C::None, {-1, -1, false, false, true, false}},
      {0x1E, C::None, {-1, -1, true, false, true, false}},
      {0x87, C::None, {-1, -1, false, true, false, false}},
      {0x00, C::None, {-1, -1, false, false, false, true}},
  };
  for (const Case& c : cases) {
    TerminalStyle s = MapAttribute(c.attr, c.support);
    SCOPED_TRACE(testing::Message() << std::hex << int(c.attr) << " support " << int(c.support));
    EXPECT_EQ(s.Foreground, c.want.fg);
    EXPECT_EQ(s.Background, c.want.bg);
    EXPECT_EQ(s.Bold, c.want.bold);
    EXPECT_EQ(s.Blink, c.want.blink);
    EXPECT_EQ(s.Reverse, c.want.reverse);
    EXPECT_EQ(s.Hidden, c.want.hidden);
  }
}

// Every attribute gets a pair within the terminal's range whose colours are its own,
// and no two colour combinations share a pair.
TEST(ColourMap, PairsFitAndHoldTheirColours) {
  for (ColourSupport support : {ColourSupport::Eight, ColourSupport::Sixteen}) {
    std::set<std::pair<int, int>> combos;
    std::set<int> pairs;
    for (int a = 0; a < 256; ++a) {
      TerminalStyle s = MapAttribute(static_cast<std::uint8_t>(a), support);
      ASSERT_GE(s.Pair, 0);
      ASSERT_LT(s.Pair, PairsNeeded(support));
      int fg = -2, bg = -2;
      PairColours(support, s.Pair, fg, bg);
      EXPECT_EQ(fg, s.Foreground) << a;
      EXPECT_EQ(bg, s.Background) << a;
      combos.insert({s.Foreground, s.Background});
      pairs.insert(s.Pair);
    }
    EXPECT_EQ(combos.size(), pairs.size());
  }
  // With 8 colours, light grey on black is pair 0, the terminal's default pair.
  EXPECT_EQ(MapAttribute(0x07, ColourSupport::Eight).Pair, 0);
  EXPECT_EQ(MapAttribute(0x0F, ColourSupport::Eight).Pair, 0);
  EXPECT_EQ(MapAttribute(0x07, ColourSupport::None).Pair, 0);
}

// Pairs are handed out from 1 in order of first use, so pair 0 stays the terminal's own;
// when they run out, a pair whose combination is off the screen is handed on, and none
// when every held combination is still shown.
TEST(ColourMap, PairsGivenOnFirstUse) {
  struct Step {
    int combination;
    std::set<int> onScreen;  // combinations shown, asked only when all pairs are taken
    int wantPair;            // 0: none given
  };
  struct Case {
    const char* what;
    int pairs;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"first use order", 64, {{7, {}, 1}, {0, {}, 2}, {63, {}, 3}}},
      {"all taken, one off screen", 3, {{5, {}, 1}, {9, {}, 2}, {12, {5}, 2}, {9, {12}, 1}}},
      {"all taken, all shown", 3, {{5, {}, 1}, {9, {}, 2}, {12, {5, 9}, 0}}},
      {"no pairs beyond the default", 1, {{4, {}, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PairAllocator pairs;
    pairs.Reset(c.pairs, PairsNeeded(ColourSupport::Eight));
    for (const Step& step : c.steps) {
      ASSERT_EQ(pairs.Find(step.combination), 0) << step.combination;
      int given =
          pairs.Give(step.combination, [&](int held) { return step.onScreen.count(held) > 0; });
      EXPECT_EQ(given, step.wantPair) << step.combination;
      EXPECT_EQ(pairs.Find(step.combination), step.wantPair) << step.combination;
    }
  }
  // A pair handed on no longer holds its former combination.
  PairAllocator pairs;
  pairs.Reset(2, PairsNeeded(ColourSupport::Eight));
  EXPECT_EQ(pairs.Give(3, [](int) { return true; }), 1);
  EXPECT_EQ(pairs.Give(8, [](int) { return false; }), 1);
  EXPECT_EQ(pairs.Find(3), 0);
  EXPECT_EQ(pairs.Find(8), 1);
}

}  // namespace
}  // namespace platform
