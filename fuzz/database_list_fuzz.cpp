// The database list file and the screen parameter file's header, as dbdef loads them:
// the input is the list file, then (after a "--" line) the screen parameter file.
#include <cstdint>
#include <cstring>

#include "dbdef/model/definition_model.h"
#include "dbdef/model/work_file_loader.h"
#include "fuzz/fuzz_support.h"
#include "platform/program_exit.h"
#include "tests/support/model_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Parts parts(data, size);
  const std::string& dir = fuzz::ScratchDir();
  test_support::WriteFile(dir + "QWD$$$$$.TMP", parts.Next());
  // The list file names the folder of the screen parameter file on its last line; put
  // one in the scratch folder under both spellings' reach.
  test_support::WriteFile(dir + "ktp$$$$$.tmp", parts.Next());

  test_support::ResetModelState();
  try {
    platform::FolderListings listings;
    dbdef::LoadDatabaseList(dir, listings);
    const auto& m = dbdef::Model();
    if (m.DatabaseCount > dbdef::kMaxDatabases || m.ScreenCount > dbdef::kMaxScreens ||
        m.ScreenCount < 0)
      __builtin_trap();  // a count the tables cannot hold was accepted
    dbdef::CheckScreenParamHeader(listings);
  } catch (const platform::ProgramExit&) {
  }
  dbdef::ResetModelFiles();
  return 0;
}
