/*
 * Checks CheckDisplayMode through the video mode set in platform::Display(). Usable modes set the
 * kit's flags and print nothing to standard output; the invalid mode throws ProgramExit with code
 * 0 and writes to both output streams.
 */
#include <string>

#include "kit_fixture.h"
#include "platform/program_exit.h"

namespace console::testing {
namespace {

class DisplayCheck : public KitTest {};

TEST_F(DisplayCheck, ModesMapOntoMonoDisplay) {
  struct Case {
    int mode;
    bool mono;
  };
  const Case cases[] = {
      {platform::kModeColour, false},
      {platform::kModeMonoColour, true},
      {platform::kModeMono, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Kit() = {};
    // Both flags start opposite to what is expected, so a check that leaves them alone fails.
    Kit().MonoDisplay = !c.mono;
    Kit().SnowCheck = true;
    platform::Display().VideoMode = c.mode;
    ::testing::internal::CaptureStdout();
    CheckDisplayMode();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Kit().MonoDisplay, c.mono);
    EXPECT_FALSE(Kit().SnowCheck);
  }
}

TEST_F(DisplayCheck, UnusableDisplayEndsWithInvalidMode) {
  platform::Display().VideoMode = platform::kModeInvalid;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Stays -1 when nothing is thrown, which fails the code comparison below.
  int code = -1;
  try {
    CheckDisplayMode();
  } catch (const platform::ProgramExit& e) {
    code = e.Code;
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nInvalid mode\n");
  std::string why = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);
  // One line that says why.
  ASSERT_GT(why.size(), 1u);
  // The first newline must also be the last character.
  EXPECT_EQ(why.find('\n'), why.size() - 1);
}

}  // namespace
}  // namespace console::testing
