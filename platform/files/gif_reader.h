// GIF images decoded to palette indexes, for the image layer: engine code
// sees bytes in and bytes out, never Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The largest image decode_gif accepts, in pixels.
constexpr long GIF_MAX_PIXELS = 64L * 1024 * 1024;

// Decodes the first image of a GIF held in `data`: its palette indexes,
// one byte per pixel, rows from the top, with its size, and the colour
// table as 256 RGB triples (entries the file lacks are 0).  Refused (false)
// when the data does not begin with "GIF", has no image, names a minimum
// LZW code size outside 2..9, is larger than GIF_MAX_PIXELS or does not
// decode.
bool decode_gif(const uint8_t* data, size_t size, std::vector<uint8_t>& indexes, int* width, int* height,
                uint8_t palette[768]);

}  // namespace platform
