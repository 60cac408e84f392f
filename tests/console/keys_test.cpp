#include "kit_fixture.h"

namespace console::testing {
namespace {

using namespace keys;

TEST(KeyInList, StopsAtTheFirstZero) {
  const std::uint16_t empty[] = {0, F1, Enter};
  const std::uint16_t some[] = {Up, F1, 0, Enter};
  struct Case {
    std::uint16_t key;
    const std::uint16_t* list;
    bool found;
  };
  const Case cases[] = {
      {F1, empty, false},
      {Enter, empty, false},
      {0, empty, false},
      {F1, some, true},
      {Up, some, true},
      {Enter, some, false},  // after the 0
      {0, some, false},
      {F1, EditExitKeys.data(), true},
      {AltC, EditExitKeys.data(), true},  // the last of the 32 codes
      {AltX, EditExitKeys.data(), false},
      {Char('a'), EditExitKeys.data(), false},
      {0, EditExitKeys.data(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.key);
    EXPECT_EQ(KeyInList(c.key, c.list), c.found);
  }
}

class KeyReading : public KitTest {};

TEST_F(KeyReading, FlushKeysEmptiesTheBufferWithoutWaiting) {
  FlushKeys();
  EXPECT_EQ(keys_.Waits(), 0);
  keys_.Push({F1, Enter, Char('a')});
  FlushKeys();
  EXPECT_EQ(keys_.Pending(), 0u);
  keys_.Push({Char('a')});
  EXPECT_EQ(WaitKey(), Char('a'));
}

// Mouse events are no keys: the key wait and the flush pass over them; the input wait
// gives them as they came.
TEST_F(KeyReading, MouseEventsAreNoKeys) {
  keys_.Click(3, 24);
  keys_.PushMouse(platform::MouseKind::WheelUp, 1, 1);
  keys_.Push({F1});
  EXPECT_EQ(WaitKey(), F1);
  EXPECT_EQ(keys_.Pending(), 0u);

  keys_.PushMouse(platform::MouseKind::WheelDown, 7, 9);
  keys_.Push({Enter});
  const Input in = WaitInput();
  ASSERT_TRUE(in.IsMouse);
  EXPECT_EQ(in.Mouse.Kind, platform::MouseKind::WheelDown);
  EXPECT_EQ(in.Mouse.Column, 7);
  EXPECT_EQ(in.Mouse.Row, 9);
  EXPECT_FALSE(WaitInput().IsMouse);

  keys_.Click(1, 1);
  keys_.Push({Enter});
  keys_.Click(1, 1);
  const int waits = keys_.Waits();
  FlushKeys();
  EXPECT_EQ(keys_.Pending(), 0u);
  EXPECT_EQ(keys_.Waits(), waits + 1);  // the key only: the flush never waits on the mouse
}

TEST_F(KeyReading, WaitThatEndsWithoutAKeyPassesThrough) {
  EXPECT_THROW(WaitKey(), platform::KeyWaitEnded);
}

}  // namespace
}  // namespace console::testing
