/*
 * Runs a definition from StartUp to FinishDefinition, with the work of the level loop replaced by
 * values set by hand. The order matters: StartUp loads the lists and opens the screen parameter
 * file, InitDefinitionModel then resets the definition, and only after that can level 1 be filled
 * without being wiped again.
 */
#include <gtest/gtest.h>

#include "dbdef/model/startup.h"
#include "model_fixture.h"

namespace dbdef::test {
namespace {

using FinishTest = ModelTest;

TEST_F(FinishTest, WritesTheDefinitionDeletesTheListFileAndKeepsTheOthers) {
  const fs::path include = dir_ / "app.inc";
  const fs::path param = dir_ / "param.txt";
  const fs::path list = dir_ / "qwd$$$$$.tmp";
  const fs::path ktp = dir_ / "ktp$$$$$.tmp";
  WriteFile(param, DosDir() + "\r\n");
  // The names ONLY and S come back in the expected output as dbfname1 and dbf1scr1.
  WriteFile(list, "1\r\nONLY\r\n1\r\nS\r\n" + DosDir() + "\r\n");
  // The length 7 is passed because the literal starts with NUL, where a conversion from a plain C
  // string would stop.
  WriteFile(ktp, std::string("\0\0\0\1\0\1\0", 7) + std::string(115, '\0'));

  // What the start-up leaves for the level loop.
  char program[] = "dbdef";
  std::string includeArg = include.string();
  std::string paramArg = param.string();
  char* argv[] = {program, includeArg.data(), paramArg.data(), nullptr};
  StartUp(3, argv);
  ASSERT_TRUE(Files().ScreenParamFile.IsOpen());
  EXPECT_EQ(Model().DatabaseCount, 1);
  EXPECT_EQ(Files().InputName, list.string());

  // What the level loop leaves for the end: one defined level.
  InitDefinitionModel();
  DefinitionModel& m = Model();
  // No screen number is set, since the reset left each at 1, which selects S.
  m.Levels[1].ScreenTotal = 1;
  m.IndexSets[1].IndexCount = 1;
  m.IndexSets[1].Indexes[1].Expression = "K";
  m.IndexSets[1].Indexes[1].IndexFieldCount = 1;
  m.IndexSets[1].Indexes[1].FieldNames[1] = "K";
  m.Levels[1].Entered = m.Levels[1].Defined = true;

  FinishDefinition();

  EXPECT_FALSE(Files().ScreenParamFile.IsOpen());
  EXPECT_FALSE(Files().IncludeText.IsOpen());
  EXPECT_EQ(ReadFile(include),
            CrLf({"<<**>>", "<<SET dbf1scr1=S>>", "<<SET dbf1scrtot=1>>", "<<SET dbfname1=ONLY>>",
                  "<<SET dbf1ind1=K>>", "<<SET dbf1ind1f1=K>>", "<<SET dbf1ind1ft=1>>",
                  "<<SET dbf1indsc1=>>", "<<SET dbf1indtot=1>>", "<<SET dbf1lookup=>>"}));
  EXPECT_FALSE(fs::exists(list));
  EXPECT_TRUE(fs::exists(param));
  EXPECT_TRUE(fs::exists(ktp));
  EXPECT_EQ(platform::Display().ConsoleAttr, 0x0F) << "white on black after the start-up";
}

}  // namespace
}  // namespace dbdef::test
