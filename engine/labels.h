// Label placement: labels that do not overlap each other or the legend.
#pragma once

#include <cstdint>

struct OUTPUT_DEVICE;

// With a text: places a label for (x, y); 1 when kept or written, else 0.
// Without a text: colorref > 0 adds an obstacle box, -1 flushes the kept
// labels, 0 or below resets (frees the list); 0.
int place_label(OUTPUT_DEVICE* device, const char* text, int x, int y, int32_t colorref, int dx, int dy);

// place_label with the text colour given as a palette index (a negative
// value passes unchanged).
int place_label_colour(OUTPUT_DEVICE* device, const char* text, int x, int y, int colour, int dx, int dy);
