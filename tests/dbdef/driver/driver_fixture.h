// Whole runs of dbdef in the test process: work files in a temporary folder, the start-up
// and the level loop with keys from a queue, the options and the earlier definition put
// back to their start state around each test.
#pragma once

#include <string>
#include <vector>

#include "dbdef/driver.h"
#include "dbdef/model/former_definition.h"
#include "dbdef/model/include_reader.h"
#include "dbdef/model/options.h"
#include "dbdef/model/startup.h"
#include "tests/dbdef/steps/steps_fixture.h"

namespace dbdef::test {

using Keys = std::vector<std::uint16_t>;

class DriverFixture : public StepsTest {
 protected:
  void SetUp() override {
    StepsTest::SetUp();
    Options() = RunOptions{};
    Previous() = PreviousState{};
  }
  void TearDown() override {
    Options() = RunOptions{};
    Previous() = PreviousState{};
    StepsTest::TearDown();
  }

  void WriteWorkFiles(const std::vector<std::string>& databases,
                      const std::vector<std::string>& screens, const std::vector<Field>& fields) {
    WriteFile(dir_ / "dbdef.par", DosDir() + "\r\n");
    std::vector<std::string> list = {std::to_string(databases.size())};
    list.insert(list.end(), databases.begin(), databases.end());
    list.push_back(std::to_string(screens.size()));
    list.insert(list.end(), screens.begin(), screens.end());
    list.push_back(DosDir());
    WriteFile(dir_ / "QWD$$$$$.TMP", CrLf(list));
    WriteFile(dir_ / "KTP$$$$$.TMP", ParamFileBytes(static_cast<int>(databases.size()),
                                                    static_cast<int>(screens.size()), fields));
  }
  void WorkedExampleFiles() {
    WriteWorkFiles({"CUSTOMER", "ORDERS"}, {"CUSTSCR", "ORDSCR", "ORDSRCH"},
                   {{1, "C", "CUSTNO", 6},
                    {1, "C", "NAME", 30},
                    {1, "C", "CITY", 20},
                    {2, "N", "ORDNO", 6},
                    {2, "C", "CUSTNO", 6},
                    {2, "D", "ORDDATE", 8},
                    {2, "N", "AMOUNT", 10, 2},
                    {2, "N", "ORDNO", 6}});
  }
  // Three databases of one character field each, K1..K3, and one screen.
  void ThreeDatabaseFiles() {
    WriteWorkFiles({"CUST", "ORDERS", "ITEMS"}, {"SCR"},
                   {{1, "C", "K1"}, {2, "C", "K2"}, {3, "C", "K3"}});
  }
  std::string DosDir() const { return dir_.string() + "\\"; }

  // Runs dbdef with the options given in front of the two arguments (out.inc and
  // dbdef.par in the folder) and returns its exit code (0 when RunDefinition returns).
  int RunProgram(std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"dbdef"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back((dir_ / "out.inc").string());
    args.push_back((dir_ / "dbdef.par").string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int code = 0;
    try {
      StartUp(static_cast<int>(args.size()), argv.data());
      RunDefinition();
    } catch (const platform::ProgramExit& e) {
      code = e.Code;
      TellWhereFormerIs();
    }
    ResetModelFiles();
    return code;
  }
  std::string Include() { return ReadFile(dir_ / "out.inc"); }
  bool ListFileExists() { return fs::exists(dir_ / "QWD$$$$$.TMP"); }

  // The keys of the worked example up to the navigation on level 2, before the F10 that
  // writes it.
  void KeyWorkedExample() {
    // Level 1: CUSTOMER, CUSTSCR, no search screen, Index A CUSTNO, Index B NAME+CITY.
    keys_.Push({keys::Enter});
    keys_.Push({keys::Right, keys::Right, keys::Enter, keys::Enter});
    keys_.Push({keys::Enter});
    keys_.Push({keys::Right, keys::Right, keys::Enter, keys::Enter});
    keys_.Type("Customers by number");
    keys_.Push({keys::Enter});
    keys_.Push({keys::Right, keys::Right, keys::Right, keys::Enter});
    keys_.Push({keys::Right, keys::Right, keys::Right, keys::Enter, keys::Enter});
    keys_.Type("Customers by name");
    keys_.Push({keys::Enter, keys::Enter});
    // PgDn onto level 2, not entered yet: its steps run at once. ORDERS is the last database.
    keys_.Push({keys::PgDn});
    KeyLevel2();
  }
  // The keys of level 2 of the worked example from its screens menu on.
  void KeyLevel2() {
    keys_.Push({keys::Right, keys::Right, keys::Right, keys::Enter, keys::Enter});
    keys_.Push({keys::Enter});                                         // link by CUSTNO
    keys_.Push({keys::Right, keys::Right, keys::Right, keys::Enter});  // ORDSRCH
    keys_.Push({keys::Right, keys::Right, keys::Enter, keys::Enter});  // ORDNO
    keys_.Type("Orders by number");
    keys_.Push({keys::Enter, keys::Enter});
  }
};

}  // namespace dbdef::test
