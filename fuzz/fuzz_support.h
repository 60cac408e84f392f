// Helpers shared by the fuzz targets: a private scratch folder and file writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// A folder of this process, made once and removed at exit; ends in "/".
const std::string& ScratchDir();
void WriteFile(const std::string& path, std::string_view bytes);

// Splits fuzz input into parts at a separator line, so one input can carry several files.
class Parts {
 public:
  Parts(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}
  // The next part (everything up to "\n--\n"), or the rest.
  std::string_view Next();
  bool Done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace fuzz
