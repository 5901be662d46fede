#include "platform/files/png_file.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/files/atomic_file.h"

namespace platform {

namespace {

void put_u32be(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
  out.append(b, 4);
}

// A chunk: its length, its type and data, and the CRC of type and data.
void put_chunk(std::string& out, const char type[4], std::string_view data) {
  put_u32be(out, static_cast<uint32_t>(data.size()));
  const size_t at = out.size();
  out.append(type, 4);
  out.append(data);
  const uLong crc = ::crc32(0L, reinterpret_cast<const Bytef*>(out.data() + at), static_cast<uInt>(out.size() - at));
  put_u32be(out, static_cast<uint32_t>(crc));
}

// ---------------------------------------------------------------- the packing

// The rows go through the PNG filter "Up" (each byte less the byte above
// it), which turns the long runs of one colour of a chart into runs of
// zeros, and then into one deflate block of the fixed codes of RFC 1951 in
// which every run of a repeated byte is a match at distance 1 and every
// other byte a literal: no search for matches further back, so that a
// screen of pixels packs in a few milliseconds to about what zlib's
// fastest level makes of it.

// The fixed codes, bits reversed for the least-significant-first stream.
struct FixedCodes {
  std::array<uint16_t, 288> code{};
  std::array<uint8_t, 288> bits{};
  // By match length 3..258: the length symbol's code and bits with its
  // extra bits joined on, and their count.
  std::array<uint32_t, 259> length_code{};
  std::array<uint8_t, 259> length_bits{};
};

uint32_t reversed(uint32_t code, int bits) {
  uint32_t r = 0;
  for (int k = 0; k < bits; ++k) r |= ((code >> k) & 1u) << (bits - 1 - k);
  return r;
}

const FixedCodes& fixed_codes() {
  static const FixedCodes codes = [] {
    FixedCodes c;
    for (int s = 0; s < 288; ++s) {
      int bits;
      uint32_t code;
      if (s < 144) bits = 8, code = 0x30 + s;
      else if (s < 256) bits = 9, code = 0x190 + (s - 144);
      else if (s < 280) bits = 7, code = s - 256;
      else bits = 8, code = 0xC0 + (s - 280);
      c.code[s] = static_cast<uint16_t>(reversed(code, bits));
      c.bits[s] = static_cast<uint8_t>(bits);
    }
    // Length symbols 257..285: base lengths and extra bits (RFC 1951 3.2.5).
    static const int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (int length = 3; length <= 258; ++length) {
      int k = 28;
      while (base[k] > length) --k;
      const int symbol = 257 + k;
      c.length_code[length] = c.code[symbol] | static_cast<uint32_t>(length - base[k]) << c.bits[symbol];
      c.length_bits[length] = static_cast<uint8_t>(c.bits[symbol] + extra[k]);
    }
    return c;
  }();
  return codes;
}

class FixedBlockWriter {
 public:
  explicit FixedBlockWriter(std::string& out) : out_(out), codes_(fixed_codes()) {
    put(1, 1);  // the last block
    put(1, 2);  // of fixed codes
  }

  // Packs the bytes, which follow those packed before in the stream.
  void pack(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
      if (have_last_ && p[i] == last_) {
        const size_t run = run_of(p + i, n - i, last_);
        if (run >= 3) {
          matches(run);
          i += run;
          continue;
        }
      }
      literal(p[i]);
      ++i;
    }
  }

  void finish() {
    put(codes_.code[256], codes_.bits[256]);
    while (count_ > 0) {
      out_.push_back(static_cast<char>(bits_));
      bits_ >>= 8;
      count_ = count_ > 8 ? count_ - 8 : 0;
    }
  }

 private:
  void put(uint32_t code, int bits) {
    bits_ |= static_cast<uint64_t>(code) << count_;
    count_ += bits;
    if (count_ >= 32) {
      const char b[4] = {static_cast<char>(bits_), static_cast<char>(bits_ >> 8), static_cast<char>(bits_ >> 16),
                         static_cast<char>(bits_ >> 24)};
      out_.append(b, 4);
      bits_ >>= 32;
      count_ -= 32;
    }
  }

  void literal(uint8_t b) {
    put(codes_.code[b], codes_.bits[b]);
    last_ = b;
    have_last_ = true;
  }

  // Matches at distance 1 (its code is five zero bits) for a run of the
  // last byte; a rest of one or two bytes goes as literals.
  void matches(size_t run) {
    while (run >= 3) {
      size_t length = run < 258 ? run : 258;
      if (run - length > 0 && run - length < 3) length -= 3;  // leaves a match of 3 or more
      put(codes_.length_code[length], codes_.length_bits[length]);
      put(0, 5);
      run -= length;
    }
    while (run-- > 0) literal(last_);
  }

  // The number of bytes from p on (at most n) that equal b.
  static size_t run_of(const uint8_t* p, size_t n, uint8_t b) {
    const uint64_t word = 0x0101010101010101ull * b;
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
      uint64_t v;
      std::memcpy(&v, p + k, 8);
      if (v != word) break;
    }
    while (k < n && p[k] == b) ++k;
    return k;
  }

  std::string& out_;
  const FixedCodes& codes_;
  uint64_t bits_ = 0;
  int count_ = 0;
  uint8_t last_ = 0;
  bool have_last_ = false;
};

}  // namespace

std::string encode_png(const uint8_t* pixels, int width, int height, long stride) {
  // A row and its filter byte must fit zlib's counts, the data a chunk's.
  if (!pixels || width < 1 || height < 1 || width > (1 << 24) || height > (1 << 24)) return {};
  const size_t row_bytes = 1 + 3 * static_cast<size_t>(width);
  if (static_cast<double>(row_bytes) * height > 0x7FFFFFFF) return {};

  // The zlib stream: its header (deflate, 32 KB window, no dictionary), the
  // block, and the Adler-32 sum of the filtered rows.
  std::string packed("\x78\x01", 2);
  FixedBlockWriter block(packed);
  uLong sum = ::adler32(0L, Z_NULL, 0);
  std::vector<uint8_t> row(row_bytes);
  for (int y = 0; y < height; ++y) {
    // Filter type 2 (up), then R, G, B of each pixel less those above.
    const uint8_t* in = pixels + static_cast<long>(y) * stride;
    const uint8_t* above = y > 0 ? in - stride : nullptr;
    uint8_t* out = row.data();
    *out++ = 2;
    for (int x = 0; x < width; ++x, out += 3) {
      uint32_t word, up = 0;
      std::memcpy(&word, in + 4 * x, sizeof word);
      if (above) std::memcpy(&up, above + 4 * x, sizeof up);
      out[0] = static_cast<uint8_t>((word >> 16) - (up >> 16));
      out[1] = static_cast<uint8_t>((word >> 8) - (up >> 8));
      out[2] = static_cast<uint8_t>(word - up);
    }
    block.pack(row.data(), row_bytes);
    sum = ::adler32(sum, row.data(), static_cast<uInt>(row_bytes));
  }
  block.finish();
  put_u32be(packed, static_cast<uint32_t>(sum));

  std::string file("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put_u32be(header, static_cast<uint32_t>(width));
  put_u32be(header, static_cast<uint32_t>(height));
  // 8 bits a sample, colour type 2 (RGB), deflate, filter method 0, no interlace.
  header.append("\x08\x02\x00\x00\x00", 5);
  put_chunk(file, "IHDR", header);
  put_chunk(file, "IDAT", packed);
  put_chunk(file, "IEND", {});
  return file;
}

bool write_png_file(std::string_view name, const uint8_t* pixels, int width, int height, long stride,
                    std::string* error) {
  const std::string file = encode_png(pixels, width, height, stride);
  if (file.empty()) {
    if (error) *error = "the picture cannot be encoded as PNG";
    return false;
  }
  return write_whole_file(name, file, error);
}

}  // namespace platform
