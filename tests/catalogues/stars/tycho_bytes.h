// Packed Tycho/Hipparcos records written byte by byte, as the files hold
// them, for the decoder and layer tests.
#pragma once

#include <cstdint>
#include <vector>

namespace tycho_testing {

// A packed record written byte by byte, as the files hold it.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(int v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  Bytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& u24(uint32_t v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF).u8((v >> 16) & 0xFF); }
  Bytes& u32(uint32_t v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
  Bytes& text(const char* s) {
    for (; *s; ++s) u8(*s);
    return u8(0);
  }
  // The fixed part common to all editions.
  Bytes& head(int region, int number, int mag_word, uint32_t ra, uint32_t dec, int flags) {
    return u16(region).u16(number).u16(mag_word).u32(ra).u32(dec).u8(flags);
  }
  // The extension of editions 7 and 8.
  Bytes& extension(int parallax, int parallax_error, int ra_error, int dec_error, int bt, int vt) {
    return u16(parallax).u16(parallax_error).u16(ra_error).u16(dec_error).u16(bt).u16(vt);
  }
};

}  // namespace tycho_testing
