// The scanner's whole run over a selection file and several screen attribute files. The
// input is the selection file without its second line (the count, then the screen names),
// then one part per screen attribute file, written under the name of the screen with the
// same number. The run's work files must stay consistent whatever the screens hold.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "common/records.h"
#include "fuzz/fuzz_support.h"
#include "scrscan/driver.h"
#include "scrscan/field_chain.h"
#include "tests/support/memory_file.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The lines of a text, without their line ends.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& scratch = fuzz::ScratchDir();
  const std::string work = scratch + "work/";
  const std::string screens = scratch + "screens/";
  const std::string list = scratch + "list/";
  fuzz::EmptyFolder(work);
  fuzz::EmptyFolder(screens);
  fuzz::EmptyFolder(list);

  fuzz::Parts parts(data, size);
  std::string_view selection = parts.Next();
  // The screen directory goes in as line 2, so that every screen is looked for here.
  std::size_t firstEnd = selection.find('\n');
  std::string selectionFile(selection.substr(0, firstEnd));
  selectionFile += "\n" + screens + "\r\n";
  if (firstEnd != std::string_view::npos) selectionFile += selection.substr(firstEnd + 1);
  test_support::WriteFile(work + "kte$$$$$.tmp", selectionFile);

  std::vector<std::string> names = Lines(selection);
  for (std::size_t i = 1; !parts.Done() && i <= scrscan::kMaxScreens; ++i) {
    std::string_view atr = parts.Next();
    std::string name = i < names.size() ? names[i].substr(0, 8) : "";
    // Only plain names: a name holding a separator or a NUL names no file of this folder.
    if (name.empty() || name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
      continue;
    test_support::WriteFile(screens + name + ".ATR", atr);
  }

  test_support::MemoryFile err;
  Check(scrscan::Run({scrscan::kLauncherWord, scratch + "work"}, err.File(), list) == 0);

  // The message log ends with its Ctrl-Z byte.
  const std::string log = test_support::ReadFile(work + "kte$$$$$.tmp");
  Check(!log.empty() && log.back() == '\x1a');

  // The screen parameter file: whole records, a finished header, a consistent chain.
  const std::string params = test_support::ReadFile(work + "ktp$$$$$.tmp");
  Check(!params.empty() && params.size() % common::kRecordSize == 0);
  const std::size_t records = params.size() / common::kRecordSize;
  auto record = [&params](std::size_t r) {
    common::RecordBytes bytes;
    std::copy_n(params.begin() + static_cast<std::ptrdiff_t>(r * common::kRecordSize),
                common::kRecordSize, bytes.begin());
    return bytes;
  };
  const common::ParamHeader header = common::ParamHeader::Decode(record(0));
  Check(header.Finished == 1);
  Check(header.Status <= static_cast<std::uint8_t>(common::ScanStatus::Fatal));
  Check(header.DatabaseCount <= scrscan::kMaxDatabases);

  // The database list file, written after every run that was not fatal.
  const bool fatal = header.Status == static_cast<std::uint8_t>(common::ScanStatus::Fatal);
  const std::string listFile = test_support::ReadFile(list + "qwd$$$$$.tmp");
  Check(fatal == listFile.empty());
  std::size_t screenCount = 0;
  bool screenCountKnown = false;
  if (!fatal) {
    std::vector<std::string> lines = Lines(listFile);
    Check(!lines.empty() && lines[0] == std::to_string(header.DatabaseCount));
    std::size_t at = 1 + header.DatabaseCount;
    Check(lines.size() > at);
    screenCount = std::stoul(lines[at]);
    Check(screenCount <= scrscan::kMaxScreens && lines.size() == at + screenCount + 2);
    Check(records >= 1 + screenCount);
    screenCountKnown = true;
    for (std::size_t i = 1; i <= screenCount; ++i) {
      const common::ScreenRecord screen = common::ScreenRecord::Decode(record(i));
      for (std::uint8_t flag : screen.Flags) Check(flag <= 1);
    }
  }

  // Every record on the chain once, in key order, each of a known database; when the
  // number of screens is known, every field record is on it.
  std::set<std::size_t> seen;
  std::string previous;
  for (std::uint16_t r = header.FirstField; r != 0;) {
    Check(r < records && r > screenCount);
    Check(seen.insert(r).second);
    const common::FieldRecord field = common::FieldRecord::Decode(record(r));
    Check(field.DatabaseNo <= header.DatabaseCount);
    Check(field.BaseLength <= field.VarName.size());
    std::string key = scrscan::SortKey(field);
    Check(previous <= key);
    previous = key;
    r = field.NextField;
  }
  if (screenCountKnown) Check(seen.size() == records - 1 - screenCount);
  return 0;
}
