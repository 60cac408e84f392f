/*
 * Converts the parameter file's header, screen and field records to and from their fixed byte
 * layout. Each Encode starts from a zeroed array, so bytes that no member fills are written as 0.
 * Each Decode reads the offsets its Encode wrote, so the two have to change together or existing
 * files are misread.
 */
#include "common/records.h"

#include <algorithm>
#include <string_view>

namespace common {
namespace {

// Writes the length byte and the characters in use; the rest of the text's space keeps what b
// held, which is why the encoders pass a zeroed record.
template <std::size_t N>
void PutCounted(RecordBytes& b, int offset, const ShortString<N>& text) {
  b[offset] = static_cast<std::uint8_t>(text.size());
  std::string_view v = text.View();
  std::copy(v.begin(), v.end(), b.begin() + offset + 1);
}

// A length byte beyond the capacity (a damaged file) is read as the capacity.
template <std::size_t N>
ShortString<N> GetCounted(const RecordBytes& b, int offset) {
  // For the 80-character text at offset 34, a length byte of 200 would read up to byte 234 of a
  // 122-byte record; the limit stops it at byte 114.
  std::size_t length = std::min<std::size_t>(b[offset], N);
  return ShortString<N>(
      std::string_view(reinterpret_cast<const char*>(b.data()) + offset + 1, length));
}

}  // namespace

RecordBytes ParamHeader::Encode() const {
  RecordBytes b{};
  b[0] = Status;
  // Words lie at odd offsets and go in byte by byte, low byte first: 300 is stored as 44, 1.
  PutWord(b, 1, FirstField);
  PutWord(b, 3, DatabaseCount);
  PutWord(b, 5, Finished);
  return b;
}

ParamHeader ParamHeader::Decode(const RecordBytes& b) {
  ParamHeader h;
  h.Status = b[0];
  h.FirstField = GetWord(b, 1);
  h.DatabaseCount = GetWord(b, 3);
  h.Finished = GetWord(b, 5);
  return h;
}

RecordBytes ScreenRecord::Encode() const {
  RecordBytes b{};
  std::copy(Flags.begin(), Flags.end(), b.begin());
  // The count directly follows flags 0 to 25, so a larger kFlagCount would run into this byte.
  b[26] = FieldCount;
  return b;
}

ScreenRecord ScreenRecord::Decode(const RecordBytes& b) {
  ScreenRecord s;
  std::copy_n(b.begin(), kFlagCount, s.Flags.begin());
  s.FieldCount = b[26];
  return s;
}

RecordBytes FieldRecord::Encode() const {
  RecordBytes b{};
  b[kGroupStartAt] = GroupStart;
  PutCounted(b, kFieldTypeAt, FieldType);
  PutCounted(b, kVarNameAt, VarName);
  PutCounted(b, kInitialValueAt, InitialValue);
  b[kLengthAt] = Length;
  b[kDecimalsAt] = Decimals;
  PutWord(b, kNextFieldAt, NextField);
  b[kBaseLengthAt] = BaseLength;
  PutWord(b, kDatabaseNoAt, DatabaseNo);
  return b;
}

FieldRecord FieldRecord::Decode(const RecordBytes& b) {
  FieldRecord f;
  f.GroupStart = b[kGroupStartAt];
  // The capacity must be the member's own: another one would still compile, through the converting
  // assignment, but would limit the length wrongly.
  f.FieldType = GetCounted<15>(b, kFieldTypeAt);
  f.VarName = GetCounted<16>(b, kVarNameAt);
  f.InitialValue = GetCounted<80>(b, kInitialValueAt);
  f.Length = b[kLengthAt];
  f.Decimals = b[kDecimalsAt];
  f.NextField = GetWord(b, kNextFieldAt);
  f.BaseLength = b[kBaseLengthAt];
  f.DatabaseNo = GetWord(b, kDatabaseNoAt);
  return f;
}

}  // namespace common
