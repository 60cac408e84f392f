#include "platform/dos_file.h"

#include <gtest/gtest.h>

TEST(DosFile, Placeholder) { EXPECT_EQ(platform::HostPath("a\\b"), "a/b"); }
