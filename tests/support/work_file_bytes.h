// Work files as bytes: records as a file holds them, and the header record of a screen
// parameter file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/records.h"

namespace test_support {

inline std::string RecordText(const common::RecordBytes& record) {
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

// The header record of a finished scan that numbered `databases` databases.
inline std::string ParamHeaderBytes(std::uint16_t databases) {
  common::ParamHeader header;
  header.DatabaseCount = databases;
  header.Finished = 1;
  return RecordText(header.Encode());
}

}  // namespace test_support
