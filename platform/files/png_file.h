// PNG files of 24-bit colour written from the pixels of a picture in
// memory, made for speed: the rows filtered by "Up" and packed in one block
// of deflate's fixed codes in which runs of a repeated byte are the only
// matches.  The long runs of one colour in a chart or a window need no
// more: a window of a chart packs to about the size zlib's fastest level
// gives it, in a fraction of the time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Encodes a picture of width x height pixels as a PNG file in memory; row y
// starts at pixels + y * stride bytes and holds 32-bit words 0xAARRGGBB in
// the machine's order (the alpha byte is left out).  Empty when the size is
// not one a PNG file can have or zlib fails.
std::string encode_png(const uint8_t* pixels, int width, int height, long stride);

// Writes that PNG file to `name` (a program file name, see map_path) through
// a temporary file renamed over it.  False, with the reason in *error when
// given, when it cannot be made or written.
bool write_png_file(std::string_view name, const uint8_t* pixels, int width, int height, long stride,
                    std::string* error = nullptr);

}  // namespace platform
