#include "catalogues/images/hcompressed_stream.h"

#include <algorithm>

// The stream: the two magic bytes, three big-endian words (the slow and the
// fast side of the plate and the scale), the sum of all pixels as a
// big-endian 64-bit word, the bit-plane counts of the three kinds of
// quadrant, then the bit planes of the four quadrants of the H-transform
// (each plane written directly or as a quadtree of 4-bit codes), a 4-bit
// end mark, and from the next byte the sign bits of the non-zero values.
//
// Every read is checked against the stream's end: a stream that ends early
// is refused rather than read as zeros.  The transform works on 32-bit
// values; a damaged stream can ask for values that overflow them, so the
// arithmetic is done on 64 bits and cut back to 32 (for a stream that the
// compressor wrote nothing overflows and the results are the same).

namespace {

constexpr uint8_t kMagic0 = 0xDD, kMagic1 = 0x99;
constexpr size_t kHeaderBytes = 2 + 3 * 4 + 8 + 3;
constexpr int kMaxBitPlanes = 32;

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size, size_t position) : data_(data), size_(size), position_(position) {}

  // Drops the bits left of the byte begun: the next read starts a byte.
  void restart() { count_ = 0; }

  // The next n bits (1 to 8), the first bit the highest.
  int bits(int n) {
    if (count_ < n) {
      buffer_ = (buffer_ << 8) | next_byte();
      count_ += 8;
    }
    count_ -= n;
    return int((buffer_ >> count_) & ((1u << n) - 1));
  }

  // A 4-bit quadtree code in its variable-length form.
  int code() {
    int c = bits(3);
    if (c < 4) return 1 << c;
    c = (c << 1) | bits(1);
    switch (c) {
      case 8: return 3;
      case 9: return 5;
      case 10: return 10;
      case 11: return 12;
      case 12: return 15;
      default: break;
    }
    c = (c << 1) | bits(1);
    switch (c) {
      case 26: return 6;
      case 27: return 7;
      case 28: return 9;
      case 29: return 11;
      case 30: return 13;
      default: break;
    }
    c = (c << 1) | bits(1);
    return c == 62 ? 0 : 14;
  }

  bool overrun() const { return overrun_; }

 private:
  uint32_t next_byte() {
    if (position_ < size_) return data_[position_++];
    overrun_ = true;
    return 0;
  }

  const uint8_t* data_;
  size_t size_, position_;
  uint32_t buffer_ = 0;
  int count_ = 0;
  bool overrun_ = false;
};

uint32_t read_word(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The smallest power of 2 exponent whose power is at least n.
int ceil_log2(int n) {
  int log2n = 0;
  while ((1 << log2n) < n) ++log2n;
  return log2n;
}

// Spreads the 4-bit codes of a ((nx+1)/2 x (ny+1)/2, row length (ny+1)/2)
// over the nx x ny bits of b (row length n), in place when a is b: bit 3
// goes to [i][j], bit 2 to [i][j+1], bit 1 to [i+1][j], bit 0 to [i+1][j+1].
void quadtree_copy(std::vector<uint8_t>& b, int nx, int ny, int n) {
  const int nx2 = (nx + 1) / 2, ny2 = (ny + 1) / 2;
  // From the end, so that no code is overwritten before it is moved.
  for (int i = nx2 - 1; i >= 0; --i)
    for (int j = ny2 - 1; j >= 0; --j) b[size_t(2 * (n * i + j))] = b[size_t(ny2 * i + j)];
  int i = 0;
  for (; i < nx - 1; i += 2) {
    size_t s00 = size_t(n) * size_t(i), s10 = s00 + size_t(n);
    int j = 0;
    for (; j < ny - 1; j += 2, s00 += 2, s10 += 2) {
      const uint8_t v = b[s00];
      b[s10 + 1] = v & 1;
      b[s10] = (v >> 1) & 1;
      b[s00 + 1] = (v >> 2) & 1;
      b[s00] = (v >> 3) & 1;
    }
    if (j < ny) {
      b[s10] = (b[s00] >> 1) & 1;
      b[s00] = (b[s00] >> 3) & 1;
    }
  }
  if (i < nx) {
    size_t s00 = size_t(n) * size_t(i);
    int j = 0;
    for (; j < ny - 1; j += 2, s00 += 2) {
      b[s00 + 1] = (b[s00] >> 2) & 1;
      b[s00] = (b[s00] >> 3) & 1;
    }
    if (j < ny) b[s00] = (b[s00] >> 3) & 1;
  }
}

// Sets bit `bit` of the nqx x nqy values at a[base] (row length n) where
// the 4-bit codes of `codes` (one per 2 x 2 block, in order) have it.
void insert_bits(const std::vector<uint8_t>& codes, int nqx, int nqy, std::vector<uint32_t>& a, size_t base, int n,
                 int bit) {
  const uint32_t plane = uint32_t(1) << bit;
  size_t k = 0;
  auto set = [&](size_t index, int code_bit) {
    if ((codes[k] >> code_bit) & 1) a[index] |= plane;
  };
  int i = 0;
  for (; i < nqx - 1; i += 2) {
    size_t s00 = base + size_t(n) * size_t(i);
    int j = 0;
    for (; j < nqy - 1; j += 2, s00 += 2, ++k) {
      set(s00 + size_t(n) + 1, 0);
      set(s00 + size_t(n), 1);
      set(s00 + 1, 2);
      set(s00, 3);
    }
    if (j < nqy) {
      set(s00 + size_t(n), 1);
      set(s00, 3);
      ++k;
    }
  }
  if (i < nqx) {
    size_t s00 = base + size_t(n) * size_t(i);
    int j = 0;
    for (; j < nqy - 1; j += 2, s00 += 2, ++k) {
      set(s00 + 1, 2);
      set(s00, 3);
    }
    if (j < nqy) set(s00, 3);
  }
}

// The bit planes of one quadrant (nqx x nqy values at a[base], row length n).
bool decode_quadrant(BitReader& in, std::vector<uint32_t>& a, size_t base, int n, int nqx, int nqy, int planes) {
  // A quadrant may be empty (a plate one pixel wide or high) and still have
  // planes, as it shares its count with the other quadrant of its kind:
  // its codes then stand for no value.
  const int log2n = ceil_log2(std::max(nqx, nqy));
  const int nqx2 = (nqx + 1) / 2, nqy2 = (nqy + 1) / 2;
  std::vector<uint8_t> codes(size_t(std::max(nqx2, 1)) * size_t(std::max(nqy2, 1)), 0);
  for (int bit = planes - 1; bit >= 0; --bit) {
    const int form = in.bits(4);
    if (form == 0) {
      for (size_t i = 0; i < size_t(nqx2) * size_t(nqy2); ++i) codes[i] = uint8_t(in.bits(4));
    } else if (form == 0xF) {
      codes[0] = uint8_t(in.code());
      int nx = 1, ny = 1, nfx = nqx, nfy = nqy, c = 1 << log2n;
      for (int k = 1; k < log2n && !in.overrun(); ++k) {
        // The sides of the next level: each the half of the next larger,
        // rounded up, down from nqx and nqy.
        c >>= 1;
        nx <<= 1;
        ny <<= 1;
        if (nfx <= c) nx -= 1; else nfx -= c;
        if (nfy <= c) ny -= 1; else nfy -= c;
        quadtree_copy(codes, nx, ny, ny);
        for (size_t i = size_t(nx) * size_t(ny); i-- > 0;)
          if (codes[i]) codes[i] = uint8_t(in.code());
      }
    } else {
      return false;
    }
    if (in.overrun()) return false;
    insert_bits(codes, nqx, nqy, a, base, n, bit);
  }
  return true;
}

// Moves the first half of the n values a[base + k*step] to the even places
// and the second half to the odd places.
void unshuffle(std::vector<int32_t>& a, size_t base, int n, size_t step, std::vector<int32_t>& tmp) {
  const int half = (n + 1) >> 1;
  for (int i = half; i < n; ++i) tmp[size_t(i - half)] = a[base + step * size_t(i)];
  for (int i = half - 1; i >= 0; --i) a[base + step * size_t(2 * i)] = a[base + step * size_t(i)];
  for (int i = 1, t = 0; i < n; i += 2, ++t) a[base + step * size_t(i)] = tmp[size_t(t)];
}

int64_t round_to(int64_t v, int64_t negative_round, int64_t positive_round, int64_t mask) {
  return (v + (v < 0 ? negative_round : positive_round)) & mask;
}

// The inverse H-transform of the nx x ny values (row length ny), unsmoothed.
void inverse_transform(std::vector<int32_t>& a, int nx, int ny) {
  const int nmax = std::max(nx, ny);
  const int log2n = ceil_log2(nmax);
  if (log2n == 0) return;
  std::vector<int32_t> tmp(size_t((nmax + 1) / 2));
  int shift = 1;
  int64_t bit0 = int64_t(1) << (log2n - 1), bit1 = bit0 << 1;
  int64_t mask0 = -bit0, mask1 = mask0 * 2;
  const int64_t mask2 = mask0 * 4;
  int64_t prnd0 = bit0 >> 1, prnd1 = bit1 >> 1;
  const int64_t prnd2 = bit1;
  int64_t nrnd0 = prnd0 - 1, nrnd1 = prnd1 - 1;
  const int64_t nrnd2 = prnd2 - 1;
  a[0] = int32_t(round_to(a[0], nrnd2, prnd2, mask2));
  const size_t row = size_t(ny);
  int nxtop = 1, nytop = 1, nxf = nx, nyf = ny, c = 1 << log2n;
  for (int k = log2n - 1; k >= 0; --k) {
    c >>= 1;
    nxtop <<= 1;
    nytop <<= 1;
    if (nxf <= c) nxtop -= 1; else nxf -= c;
    if (nyf <= c) nytop -= 1; else nyf -= c;
    if (k == 0) {
      nrnd0 = 0;
      shift = 2;
    }
    for (int i = 0; i < nxtop; ++i) unshuffle(a, row * size_t(i), nytop, 1, tmp);
    for (int j = 0; j < nytop; ++j) unshuffle(a, size_t(j), nxtop, row, tmp);
    const int oddx = nxtop % 2, oddy = nytop % 2;
    int i = 0;
    for (; i < nxtop - oddx; i += 2) {
      size_t s00 = row * size_t(i), s10 = s00 + row;
      int j = 0;
      for (; j < nytop - oddy; j += 2, s00 += 2, s10 += 2) {
        int64_t h0 = a[s00];
        const int64_t hc = round_to(a[s10 + 1], nrnd0, prnd0, mask0);
        int64_t hx = round_to(a[s10], nrnd1, prnd1, mask1);
        int64_t hy = round_to(a[s00 + 1], nrnd1, prnd1, mask1);
        // The lowest bit of hc belongs to hx and hy, and the next bits of
        // the three to h0.
        const int64_t lowbit0 = hc & bit0;
        hx = hx >= 0 ? hx - lowbit0 : hx + lowbit0;
        hy = hy >= 0 ? hy - lowbit0 : hy + lowbit0;
        const int64_t lowbit1 = (hc ^ hx ^ hy) & bit1;
        h0 = h0 >= 0 ? h0 + lowbit0 - lowbit1 : h0 + (lowbit0 == 0 ? lowbit1 : lowbit0 - lowbit1);
        a[s10 + 1] = int32_t((h0 + hx + hy + hc) >> shift);
        a[s10] = int32_t((h0 + hx - hy - hc) >> shift);
        a[s00 + 1] = int32_t((h0 - hx + hy - hc) >> shift);
        a[s00] = int32_t((h0 - hx - hy + hc) >> shift);
      }
      if (oddy) {
        int64_t h0 = a[s00];
        const int64_t hx = round_to(a[s10], nrnd1, prnd1, mask1);
        const int64_t lowbit1 = hx & bit1;
        h0 = h0 >= 0 ? h0 - lowbit1 : h0 + lowbit1;
        a[s10] = int32_t((h0 + hx) >> shift);
        a[s00] = int32_t((h0 - hx) >> shift);
      }
    }
    if (oddx) {
      size_t s00 = row * size_t(i);
      int j = 0;
      for (; j < nytop - oddy; j += 2, s00 += 2) {
        int64_t h0 = a[s00];
        const int64_t hy = round_to(a[s00 + 1], nrnd1, prnd1, mask1);
        const int64_t lowbit1 = hy & bit1;
        h0 = h0 >= 0 ? h0 - lowbit1 : h0 + lowbit1;
        a[s00 + 1] = int32_t((h0 + hy) >> shift);
        a[s00] = int32_t((h0 - hy) >> shift);
      }
      if (oddy) a[s00] = int32_t(int64_t(a[s00]) >> shift);
    }
    // The masks and rounding values of the next, finer level.
    bit1 = bit0;
    bit0 >>= 1;
    mask1 = mask0;
    mask0 >>= 1;
    prnd1 = prnd0;
    prnd0 >>= 1;
    nrnd1 = nrnd0;
    nrnd0 = prnd0 - 1;
  }
}

}  // namespace

int expand_hcompressed(const uint8_t* data, size_t size, std::vector<uint16_t>& pixels, int* width, int* height) {
  if (!data || size < kHeaderBytes || data[0] != kMagic0 || data[1] != kMagic1) return -1;
  const uint32_t rows = read_word(data + 2), columns = read_word(data + 6);
  const int32_t scale = int32_t(read_word(data + 10));
  if (rows == 0 || columns == 0 || rows > uint32_t(HCOMP_MAX_SIDE) || columns > uint32_t(HCOMP_MAX_SIDE)) return -1;
  const long count = long(rows) * long(columns);
  if (count > HCOMP_MAX_PIXELS) return -1;
  const uint64_t sum = (uint64_t(read_word(data + 14)) << 32) | read_word(data + 18);
  const int planes[3] = {data[22], data[23], data[24]};
  for (const int p : planes)
    if (p > kMaxBitPlanes) return -1;

  // The bit planes of the four quadrants, then the end mark.
  const int nx = int(rows), ny = int(columns), nx2 = (nx + 1) / 2, ny2 = (ny + 1) / 2;
  std::vector<uint32_t> magnitudes(static_cast<size_t>(count), 0);
  BitReader in(data, size, kHeaderBytes);
  const size_t n = size_t(ny);
  if (!decode_quadrant(in, magnitudes, 0, ny, nx2, ny2, planes[0]) ||
      !decode_quadrant(in, magnitudes, size_t(ny2), ny, nx2, ny / 2, planes[1]) ||
      !decode_quadrant(in, magnitudes, n * size_t(nx2), ny, nx / 2, ny2, planes[1]) ||
      !decode_quadrant(in, magnitudes, n * size_t(nx2) + size_t(ny2), ny, nx / 2, ny / 2, planes[2]))
    return -1;
  if (in.bits(4) != 0 || in.overrun()) return -1;

  // The signs, from the next byte; then the sum of all pixels in the first
  // value, and the scale.
  in.restart();
  std::vector<int32_t> values(static_cast<size_t>(count));
  for (size_t i = 0; i < values.size(); ++i) {
    int64_t v = magnitudes[i];
    if (v != 0 && in.bits(1)) v = -v;
    values[i] = int32_t(v);
  }
  if (in.overrun()) return -1;
  magnitudes = {};
  values[0] = int32_t(sum);
  if (scale > 1)
    for (int32_t& v : values) v = int32_t(int64_t(v) * scale);

  inverse_transform(values, nx, ny);
  pixels.resize(size_t(count));
  for (size_t i = 0; i < values.size(); ++i) pixels[i] = uint16_t(std::clamp(values[i], 0, 65535));
  *width = ny;
  *height = nx;
  return 0;
}
