// The compressed survey plates of the lump files: each plate is one
// H-compressed stream (as the cfitsio library writes it), expanded here in
// the program itself into a FITS image of the working folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

// The largest side and pixel count of a plate the expansion accepts.
constexpr int HCOMP_MAX_SIDE = 16384;
constexpr long HCOMP_MAX_PIXELS = 16L * 1024 * 1024;

// Expands the stream of `length` bytes at `offset` of the open lump file
// into `fits_name` (16-bit pixels with BZERO 32768, header in one block).
// 0; -1 when the stream lies outside the file, is not an H-compressed
// stream, gives a plate of an impossible size or does not expand, or the
// FITS file cannot be written: then no file of that name is left.
int expand_survey_plate(std::FILE* lump, long offset, long length, std::string_view fits_name);

// Expands a stream in memory: 0 with the pixels (width x height, rows in
// stored order, clamped to 0..65535), -1 as above.
int expand_hcompressed(const uint8_t* data, size_t size, std::vector<uint16_t>& pixels, int* width, int* height);
