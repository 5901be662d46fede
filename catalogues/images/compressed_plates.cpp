#include "catalogues/images/compressed_plates.h"

#include <dlfcn.h>
#include <fitsio.h>

#include <algorithm>
#include <cstring>

#include "catalogues/images/fits_files.h"
#include "engine/runtime/trace.h"
#include "platform/files/paths.h"

namespace {

// The stream starts with the two magic bytes and three big-endian words:
// the two sides and the scale.
constexpr size_t kStreamHeader = 14;
constexpr uint8_t kMagic0 = 0xDD, kMagic1 = 0x99;

// The decoder takes no length: it is handed the stream followed by zero
// bytes, more than the bit planes of the plate can ask for (32 planes of a
// quadtree of at most 2 bits per pixel, and the sign bits), so that a
// damaged stream reads zeros rather than beyond the buffer.
size_t decoder_padding(long pixels) { return size_t(pixels) * 8 + 65536; }

long read_word(const uint8_t* p) {
  return long((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]));
}

using HDecompress = decltype(&fits_hdecompress);

// cfitsio's H-decompress, from the library opened the first time a plate is
// expanded (null, logged once, when it cannot be had).
HDecompress hdecompress_routine() {
  static const HDecompress routine = []() -> HDecompress {
    void* library = ::dlopen(ZORVA_CFITSIO_SONAME, RTLD_NOW | RTLD_LOCAL);
    void* symbol = library ? ::dlsym(library, "fits_hdecompress") : nullptr;
    if (!symbol) debug_log("The plate expander of %s cannot be loaded: %s\n", ZORVA_CFITSIO_SONAME, ::dlerror());
    return reinterpret_cast<HDecompress>(symbol);
  }();
  return routine;
}

}  // namespace

int expand_hcompressed(const uint8_t* data, size_t size, std::vector<uint16_t>& pixels, int* width, int* height) {
  if (!data || size < kStreamHeader + 1 || data[0] != kMagic0 || data[1] != kMagic1) return -1;
  const long side_a = read_word(data + 2), side_b = read_word(data + 6);
  if (side_a <= 0 || side_b <= 0 || side_a > HCOMP_MAX_SIDE || side_b > HCOMP_MAX_SIDE) return -1;
  const long count = side_a * side_b;
  if (count > HCOMP_MAX_PIXELS) return -1;

  const HDecompress hdecompress = hdecompress_routine();
  if (!hdecompress) return -1;
  std::vector<uint8_t> input(size + decoder_padding(count), 0);
  std::memcpy(input.data(), data, size);
  std::vector<int> values(size_t(count), 0);
  int nx = 0, ny = 0, scale = 0, status = 0;
  hdecompress(input.data(), 0, values.data(), &nx, &ny, &scale, &status);
  if (status != 0 || long(nx) * long(ny) != count || nx <= 0 || ny <= 0) return -1;
  pixels.resize(size_t(count));
  for (long i = 0; i < count; ++i) pixels[size_t(i)] = uint16_t(std::clamp(values[size_t(i)], 0, 65535));
  *width = nx;
  *height = ny;
  return 0;
}

int expand_survey_plate(std::FILE* lump, long offset, long length, std::string_view fits_name) {
  if (!lump || offset < 0 || length <= 0) return -1;
  const long file_size = platform::file_length(lump);
  if (file_size < 0 || offset > file_size || length > file_size - offset) {
    debug_log("Plate of %ld bytes at %ld lies outside its lump file\n", length, offset);
    return -1;
  }
  std::vector<uint8_t> stream(static_cast<size_t>(length));
  if (std::fseek(lump, offset, SEEK_SET) != 0 || std::fread(stream.data(), 1, stream.size(), lump) != stream.size())
    return -1;
  std::vector<uint16_t> pixels;
  int width = 0, height = 0;
  if (expand_hcompressed(stream.data(), stream.size(), pixels, &width, &height) != 0) {
    debug_log("Plate of %ld bytes at %ld does not expand\n", length, offset);
    return -1;
  }
  if (!write_fits_image(fits_name, {}, width, height, pixels.data(), true)) {
    debug_log("The expanded plate %.*s cannot be written\n", int(fits_name.size()), fits_name.data());
    return -1;
  }
  return 0;
}
