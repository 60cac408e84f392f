// The include file reader on any bytes, before any name is matched against work files.
// A file it takes whole is the file's own form: writing the parsed definition back gives
// the same lines. A file it refuses keeps nothing and names a line of the file.
#include <cstdint>
#include <string_view>
#include <vector>

#include "dbdef/model/include_grammar.h"
#include "dbdef/model/include_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The lines as the file has them: ended by LF, a CR before it dropped.
  std::vector<std::string_view> lines;
  for (std::string_view rest = bytes; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }

  static dbdef::IncludeDefinition parsed;
  const dbdef::ReadFault fault = dbdef::ParseIncludeFile(bytes, parsed);
  if (!fault.Ok()) {
    if (parsed.LevelCount != 0) __builtin_trap();  // something of a refused file was kept
    if (fault.Line < 1 || fault.Line > static_cast<int>(lines.size()) + 1) __builtin_trap();
    return 0;
  }
  const std::vector<std::string> written = dbdef::IncludeLines(parsed);
  if (written.size() != lines.size()) __builtin_trap();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (written[k] != lines[k]) __builtin_trap();  // the parsed form is not the file's
  }
  return 0;
}
