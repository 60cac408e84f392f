/*
 * Pins the byte layout of the header, screen and field records: known values are encoded, checked
 * at their offsets and decoded back to an equal record. One more test decodes a damaged record.
 */
#include "common/records.h"

#include <gtest/gtest.h>

namespace common {
namespace {

// Words are stored low byte first: 0x1234 gives 0x34 at offset 1 and 0x12 at offset 2.
TEST(Records, HeaderLayout) {
  ParamHeader h{2, 0x1234, 3, 1};
  RecordBytes b = h.Encode();
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 0x34);
  EXPECT_EQ(b[2], 0x12);
  EXPECT_EQ(b[3], 3);
  EXPECT_EQ(b[4], 0);
  EXPECT_EQ(b[5], 1);
  EXPECT_EQ(b[6], 0);
  for (int i = 7; i < kRecordSize; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(ParamHeader::Decode(b), h);
}

// A flag's index is its offset; the count follows at 26, with 255 the most one byte holds.
TEST(Records, ScreenRecordLayout) {
  ScreenRecord s;
  s.Flags[0] = 1;
  s.Flags[18] = 1;
  s.Flags[25] = 1;
  s.FieldCount = 255;
  RecordBytes b = s.Encode();
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[18], 1);
  EXPECT_EQ(b[25], 1);
  EXPECT_EQ(b[26], 255);
  for (int i = 27; i < kRecordSize; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(ScreenRecord::Decode(b), s);
}

// Strings have a length byte before their text. BaseLength 6 counts AMOUNT without its subscript.
TEST(Records, FieldRecordLayout) {
  FieldRecord f;
  f.GroupStart = 1;
  f.FieldType = "N";
  f.VarName = "AMOUNT(3)";
  f.InitialValue = "0.0";
  f.Length = 8;
  f.Decimals = 2;
  f.NextField = 0x0102;
  f.BaseLength = 6;
  f.DatabaseNo = 0x0304;
  RecordBytes b = f.Encode();
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[2], 'N');
  EXPECT_EQ(b[17], 9);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[18]), 9), "AMOUNT(3)");
  EXPECT_EQ(b[34], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[35]), 3), "0.0");
  EXPECT_EQ(b[115], 8);
  EXPECT_EQ(b[116], 2);
  EXPECT_EQ(b[117], 0x02);
  EXPECT_EQ(b[118], 0x01);
  EXPECT_EQ(b[119], 6);
  EXPECT_EQ(b[120], 0x04);
  EXPECT_EQ(b[121], 0x03);
  EXPECT_EQ(FieldRecord::Decode(b), f);
}

TEST(Records, DamagedLengthByteIsReadAsCapacity) {
  RecordBytes b{};
  // Taken literally, 200 would run past the name's 16 bytes into the fields after it.
  b[17] = 200;  // VarName holds at most 16
  for (int i = 18; i < 34; ++i) b[i] = 'X';
  EXPECT_EQ(FieldRecord::Decode(b).VarName.size(), 16u);
}

}  // namespace
}  // namespace common
