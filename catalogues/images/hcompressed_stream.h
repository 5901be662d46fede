// The H-compressed stream of a survey plate (the form the compressed plates
// of the lump files take): our own bounds-checked decoder.  The chart does
// not call it itself: the plate expander, a program of its own, does, so that
// a stream that is damaged in some unforeseen way can never hold the chart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The largest side and pixel count of a plate the expansion accepts.
constexpr int HCOMP_MAX_SIDE = 16384;
constexpr long HCOMP_MAX_PIXELS = 16L * 1024 * 1024;

// Expands a stream in memory: 0 with the pixels (width x height, rows in
// stored order, clamped to 0..65535); -1 when it is not an H-compressed
// stream, gives a plate of an impossible size, ends before its last bit or
// holds a code the format does not have.
int expand_hcompressed(const uint8_t* data, size_t size, std::vector<uint16_t>& pixels, int* width, int* height);
