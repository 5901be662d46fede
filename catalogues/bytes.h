// Little- and big-endian fields of the binary catalogue formats, read and
// written byte by byte.
#pragma once

#include <cstdint>

// Assembles and splits 16- and 32-bit integers with shifts, so the result does not depend on the
// byte order or alignment rules of the machine; the caller must provide all two or four bytes.
inline uint16_t get_u16le(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint16_t get_u16be(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
// Bytes are widened to unsigned before the shift, since 0x80 shifted by 24 would not fit a signed
// int.
inline uint32_t get_u32le(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t get_i32le(const uint8_t* p) { return int32_t(get_u32le(p)); }

inline void put_u16le(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void put_u16be(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void put_u32le(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void put_i32le(uint8_t* p, int32_t v) { put_u32le(p, uint32_t(v)); }
