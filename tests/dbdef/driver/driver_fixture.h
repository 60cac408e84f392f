// Whole runs of dbdef (start-up, level loop, end) in a temporary work directory, keys
// from a queue.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbdef/driver.h"
#include "dbdef/model/startup.h"
#include "tests/dbdef/steps/steps_fixture.h"
#include "tests/dbdef/worked_example.h"

namespace dbdef::test {

using Keys = std::vector<std::uint16_t>;

class DriverTest : public StepsTest {
 protected:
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

  // Runs dbdef and returns its exit code (0 when RunDefinition returns).
  int RunProgram() {
    const std::string include = (dir_ / "out.inc").string();
    const std::string param = (dir_ / "dbdef.par").string();
    std::string a0 = "dbdef";
    char* argv[] = {a0.data(), const_cast<char*>(include.c_str()), const_cast<char*>(param.c_str()),
                    nullptr};
    try {
      StartUp(3, argv);
      RunDefinition();
    } catch (const platform::ProgramExit& e) {
      ResetModelFiles();
      return e.Code;
    }
    ResetModelFiles();
    return 0;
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
    keys_.Push({keys::Right, keys::Right, keys::Right, keys::Enter, keys::Enter});
    keys_.Push({keys::Enter});                                         // link by CUSTNO
    keys_.Push({keys::Right, keys::Right, keys::Right, keys::Enter});  // ORDSRCH
    keys_.Push({keys::Right, keys::Right, keys::Enter, keys::Enter});  // ORDNO
    keys_.Type("Orders by number");
    keys_.Push({keys::Enter, keys::Enter});
  }

  // The keys of a first visit to a level whose menus all start on their first item: the
  // database as it stands, the first screen, the first field as link, no search screen,
  // Index A on the first field, no Index B.
  void DefineFresh(bool chooseDatabase, bool link) {
    if (chooseDatabase) keys_.Push({keys::Enter});
    keys_.Push({keys::Right, keys::Right, keys::Enter, keys::Enter});
    if (link) keys_.Push({keys::Enter});
    keys_.Push({keys::Enter});
    keys_.Push({keys::Right, keys::Right, keys::Enter, keys::Enter, keys::Enter});
    keys_.Push({keys::Enter});
  }
  // The keys of a re-entry that keeps every former answer (the database given by its menu
  // position).
  void KeepAnswers(int databaseMoves, bool link) {
    keys_.Push(keys::Right, databaseMoves);
    keys_.Push({keys::Enter});
    keys_.Push({keys::Enter, keys::Enter});  // the former screen, then <Exit>
    if (link) keys_.Push({keys::Enter});
    keys_.Push({keys::Enter});
    keys_.Push({keys::Enter, keys::Enter, keys::Enter, keys::Enter});
  }
  // The row 25 text at the last key wait that showed the completeness question.
  std::string LastQuestion() const {
    for (auto it = keys_.Screens.rbegin(); it != keys_.Screens.rend(); ++it) {
      const std::string row = Trimmed(RowOf(*it, 25));
      if (!row.empty()) return row;
    }
    return "";
  }
  static std::vector<int> LevelOrder() {
    std::vector<int> order;
    for (int l = 1; l <= Model().DatabaseCount; ++l) order.push_back(Model().Levels[l].Database);
    return order;
  }
};

}  // namespace dbdef::test
