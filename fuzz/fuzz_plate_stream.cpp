// The plate expander's input: an H-compressed survey plate stream.  A stream
// is expanded or refused; an expanded one gives as many pixels as its sides
// say, within the largest plate taken.
#include <cstdint>
#include <vector>

#include "catalogues/images/hcompressed_stream.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint16_t> pixels;
  int width = 0, height = 0;
  if (expand_hcompressed(data, size, pixels, &width, &height) != 0) return 0;
  if (width <= 0 || height <= 0 || width > HCOMP_MAX_SIDE || height > HCOMP_MAX_SIDE)
    fuzzing::fail("an expanded plate of an impossible size");
  if (pixels.size() != size_t(width) * size_t(height)) fuzzing::fail("pixels that are not the plate's");
  return 0;
}
