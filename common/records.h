// The records of the screen parameter file: 122 bytes each, little-endian words,
// counted texts of N + 1 bytes (length byte, then N character bytes).
#pragma once

#include <array>
#include <cstdint>

#include "common/short_string.h"
#include "common/work_files.h"

namespace common {

using RecordBytes = std::array<std::uint8_t, kRecordSize>;

enum class ScanStatus : std::uint8_t { Clean = 0, Warned = 1, Fatal = 2 };

// Record 0.
struct ParamHeader {
  std::uint8_t Status = 0;          // offset 0
  std::uint16_t FirstField = 0;     // offset 1
  std::uint16_t DatabaseCount = 0;  // offset 3
  std::uint16_t Finished = 0;       // offset 5

  RecordBytes Encode() const;
  static ParamHeader Decode(const RecordBytes& bytes);
  friend bool operator==(const ParamHeader&, const ParamHeader&) = default;
};

// Records 1..n, one per screen of the selection file.
struct ScreenRecord {
  static constexpr int kFlagCount = 26;
  std::array<std::uint8_t, kFlagCount> Flags{};  // offset 0, each 0 or 1
  std::uint8_t FieldCount = 0;                   // offset 26

  RecordBytes Encode() const;
  static ScreenRecord Decode(const RecordBytes& bytes);
  friend bool operator==(const ScreenRecord&, const ScreenRecord&) = default;
};

// Records n + 1 onwards, one per field block read.
struct FieldRecord {
  std::uint8_t GroupStart = 0;   // offset 0
  ShortString<15> FieldType;     // offset 1, 16 bytes
  ShortString<16> VarName;       // offset 17, 17 bytes
  ShortString<80> InitialValue;  // offset 34, 81 bytes
  std::uint8_t Length = 0;       // offset 115
  std::uint8_t Decimals = 0;     // offset 116
  std::uint16_t NextField = 0;   // offset 117
  std::uint8_t BaseLength = 0;   // offset 119
  std::uint16_t DatabaseNo = 0;  // offset 120

  // Where each member lies in the record's bytes, for code that fills or reads a record in
  // place.
  static constexpr int kGroupStartAt = 0;
  static constexpr int kFieldTypeAt = 1;
  static constexpr int kVarNameAt = 17;
  static constexpr int kInitialValueAt = 34;
  static constexpr int kLengthAt = 115;
  static constexpr int kDecimalsAt = 116;
  static constexpr int kNextFieldAt = 117;
  static constexpr int kBaseLengthAt = 119;
  static constexpr int kDatabaseNoAt = 120;

  RecordBytes Encode() const;
  static FieldRecord Decode(const RecordBytes& bytes);
  friend bool operator==(const FieldRecord&, const FieldRecord&) = default;
};

// Little-endian word helpers, shared by the encoders and by readers that look at one field.
inline std::uint16_t GetWord(const RecordBytes& b, int offset) {
  return static_cast<std::uint16_t>(b[offset] | (b[offset + 1] << 8));
}
inline void PutWord(RecordBytes& b, int offset, std::uint16_t value) {
  b[offset] = static_cast<std::uint8_t>(value & 0xFF);
  b[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace common
