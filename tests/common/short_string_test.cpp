/*
 * Checks that fixed-capacity strings cut overlong input at the right and compare by length and
 * bytes, and that Table counts from 1.
 */
#include "common/short_string.h"

#include <gtest/gtest.h>

#include "common/table.h"

namespace common {
namespace {

TEST(ShortString, KeepsFirstNCharacters) {
  ShortString<8> s("CUSTOMERS1");
  EXPECT_EQ(s.View(), "CUSTOMER");
  s = "AB";
  EXPECT_EQ(s.size(), 2u);
  // AB leaves room for six of the nine characters, C to H.
  s.Append("CDEFGHIJK");
  EXPECT_EQ(s.View(), "ABCDEFGH");
  ShortString<15> wide(s);
  EXPECT_EQ(wide.View(), "ABCDEFGH");
  ShortString<3> narrow(wide);
  EXPECT_EQ(narrow.View(), "ABC");
}

TEST(ShortString, ComparesBytesExactly) {
  EXPECT_EQ(ShortString<8>("ABC"), ShortString<8>("ABC"));
  EXPECT_FALSE(ShortString<8>("ABC") == ShortString<8>("abc"));
  EXPECT_FALSE(ShortString<8>("AB") == ShortString<8>("ABC"));
  // The explicit length keeps the NUL and the B after it.
  std::string withNul("A\0B", 3);
  EXPECT_EQ(ShortString<8>(std::string_view(withNul)).size(), 3u);
}

TEST(Table, IsOneBased) {
  Table<int, 3> t;
  t[1] = 10;
  t[3] = 30;
  EXPECT_EQ(*t.begin(), 10);
  EXPECT_EQ(*(t.end() - 1), 30);
}

}  // namespace
}  // namespace common
