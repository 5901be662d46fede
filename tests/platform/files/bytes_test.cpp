/*
 * Checks that the byte helpers get, put and append integers and doubles in a fixed byte order. One
 * table of constants is read at several widths, then written fields are read back from a small
 * buffer, and appended ones are compared byte for byte in a vector and a string.
 */
#include "platform/files/bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes with the top bit set catch a reader that sign-extends char.
constexpr uint8_t kBytes[8] = {0xFE, 0x80, 0x7F, 0xC1, 0x01, 0x02, 0x03, 0x84};

TEST(Bytes, FieldsReadLeastSignificantByteFirst) {
  const std::string text(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
  for (const char* p : {reinterpret_cast<const char*>(kBytes), text.data()}) {
    EXPECT_EQ(get_u16le(p), 0x80FEu);
    // 0x80FE is 33022, above the int16_t maximum, so the signed reading is 33022 - 65536 = -32514.
    EXPECT_EQ(get_i16le(p), int16_t(-32514));
    EXPECT_EQ(get_u16be(p), 0xFE80u);
    EXPECT_EQ(get_u24le(p), 0x7F80FEu);
    EXPECT_EQ(get_u32le(p), 0xC17F80FEu);
    EXPECT_EQ(get_i32le(p), int32_t(0xC17F80FEu));
    EXPECT_EQ(get_u64le(p), 0x84030201C17F80FEull);
  }
  EXPECT_EQ(get_u32le(kBytes + 4), 0x84030201u);
  EXPECT_EQ(get_i32le(kBytes + 4), -2080177663);
}

TEST(Bytes, WrittenFieldsReadBack) {
  uint8_t b[8] = {};
  put_u16le(b, 0xBEEF);
  EXPECT_EQ(b[0], 0xEF);
  EXPECT_EQ(b[1], 0xBE);
  put_u16be(b + 2, 0xBEEF);
  EXPECT_EQ(get_u16be(b + 2), 0xBEEFu);
  EXPECT_EQ(b[2], 0xBE);
  put_i32le(b + 4, -2);
  EXPECT_EQ(get_i32le(b + 4), -2);
  // Writes over b[0] to b[2] only; b[3] still holds 0xEF, the low byte that put_u16be stored at b
  // + 2 above.
  put_u24le(b, 0xABCDEF);
  EXPECT_EQ(get_u24le(b), 0xABCDEFu);
  EXPECT_EQ(b[3], 0xEF);  // the byte behind a 24-bit field is left alone

  for (double v : {0.0, -1.5, 6.283185307179586, 1e-300}) {
    uint8_t f[8];
    put_le(f, std::bit_cast<uint64_t>(v), 8);
    EXPECT_EQ(get_f64le(f), v);
  }
}

TEST(Bytes, AppendedFieldsGoToTheEnd) {
  std::vector<uint8_t> v{9};
  append_u8(v, 0xAA);
  append_u16le(v, 0x1234);
  append_u24le(v, 0x56789A);
  append_u32le(v, 0xFFFFFFFEu);
  EXPECT_EQ(v, (std::vector<uint8_t>{9, 0xAA, 0x34, 0x12, 0x9A, 0x78, 0x56, 0xFE, 0xFF, 0xFF, 0xFF}));
  std::string s;
  append_u32le(s, 0x80FF0102u);
  EXPECT_EQ(s, std::string("\x02\x01\xFF\x80", 4));
}

}  // namespace
