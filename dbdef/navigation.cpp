#include "dbdef/navigation.h"

#include <cctype>
#include <string>

#include "console/keys.h"
#include "console/kit.h"
#include "dbdef/definition_screen.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/model/error_protocol.h"
#include "dbdef/steps/screen_palette.h"

namespace dbdef {
namespace {

namespace keys = console::keys;

constexpr std::uint8_t kScanF1 = keys::ScanOf(keys::F1);
constexpr std::uint8_t kScanF9 = keys::ScanOf(keys::F9);
constexpr std::uint8_t kScanF10 = keys::ScanOf(keys::F10);
constexpr std::uint8_t kScanPgUp = keys::ScanOf(keys::PgUp);
constexpr std::uint8_t kScanPgDn = keys::ScanOf(keys::PgDn);

void FullKeyLine() {
  static constexpr int kColumns[10] = {1, 5, 10, 15, 27, 33, 38, 50, 61, 68};
  static constexpr const char* kParts[10] = {
      "  F1",  "=Help",        "   F9",       "=Enter info ", "   F10",
      "=Exit", "        PgUp", "=prev level", "   PgDn",      "=next level  "};
  for (int k = 0; k < 10; ++k) {
    WriteAt(kColumns[k], 24, k % 2 == 0 ? kWhite : kLightCyan, kBlue, kParts[k]);
  }
}

// Scan codes alone tell the keys apart, so the keypad keys that share them act the same.
// A click on a key label of the key line is that key; other mouse events do nothing.
std::uint8_t WaitNavigationKey() {
  for (;;) {
    const console::Input in = console::WaitInput();
    const std::uint16_t key = in.IsMouse && in.Mouse.Kind == platform::MouseKind::Click
                                  ? KeyLineClick(in.Mouse.Column, in.Mouse.Row)
                                  : in.Key;
    const std::uint8_t scan = keys::ScanOf(key);
    if (scan == kScanF1 || scan == kScanF9 || scan == kScanF10 || scan == kScanPgUp ||
        scan == kScanPgDn) {
      return scan;
    }
  }
}

// The first level that is not fully defined now, or 0. A level counts only when its flag
// is set and it still passes the test: a flag can outlive what made it true (screens left
// empty on a re-entry, a link emptied by a swap above).
int FirstUndefinedLevel() {
  const DefinitionModel& m = Model();
  for (int v = 1; v <= m.DatabaseCount; ++v) {
    if (!m.Levels[v].Defined || !LevelComplete(v)) return v;
  }
  return 0;
}

// Asks whether to leave anyway; true for N (F1 shows the warning page first), and a Y
// ends the program.
void ConfirmLeaving(int v) {
  console::Beep(true);
  WriteAt(2, 25, kWhite, kBlue,
          "Database level " + std::to_string(v) +
              " is not fully defined. Cannot generate. Exit anyway? (Y/N) ");
  for (;;) {
    const std::uint16_t key = console::WaitKey();
    if (key == keys::F1) {
      console::ShowHelp(3);
      continue;
    }
    const int answer = std::toupper(static_cast<unsigned char>(keys::CharOf(key)));
    if (answer == 'Y') ReportError(8);
    if (answer == 'N') return;
  }
}

}  // namespace

bool LevelComplete(int level) {
  const DefinitionModel& m = Model();
  const LevelEntry& entry = m.Levels[level];
  const int d = entry.Database;
  if (d < 1 || d > kMaxDatabases) return false;
  if (m.Databases[d].Name.Empty()) return false;
  if (m.IndexSets[d].IndexCount <= 0) return false;
  if (entry.ScreenTotal == 0) return false;
  if (level >= 2) {
    const int above = m.Levels[level - 1].Database;
    if (above < 1 || above > kMaxDatabases || m.Databases[above].LinkField.Empty()) return false;
  }
  return true;
}

bool NavigateLevels(std::int16_t& level) {
  DefinitionModel& m = Model();
  console::Pick().Aborted = false;
  bool result = false;

  for (;;) {
    console::SetColor(kYellow, kBlue);
    console::ClearRows(3, 9);
    FullKeyLine();
    WriteAt(26, 6, kWhite, kBlue, "Press key to make selection");

    std::uint8_t scan = WaitNavigationKey();
    if (scan == kScanF1) {
      console::ShowHelp(7);
    } else if (scan == kScanPgUp) {
      if (level > 1) {
        --level;
        ShowLevel(level);
      } else {
        console::Beep(true);
      }
    } else if (scan == kScanPgDn) {
      if (level < m.DatabaseCount) {
        ++level;
        ShowLevel(level);
        if (!m.Levels[level].Entered) scan = kScanF9;
      } else {
        console::Beep(true);
      }
    } else if (scan == kScanF10) {
      const int v = FirstUndefinedLevel();
      if (v == 0) {
        result = true;
      } else {
        ConfirmLeaving(v);
        level = static_cast<std::int16_t>(v);
        scan = kScanF9;
      }
    }

    if (scan == kScanF9) m.Databases[m.Levels[level].Database].Free = true;
    if (scan == kScanF9 || scan == kScanF10) return result;
  }
}

}  // namespace dbdef
