// Bitmap fonts and text output.
#pragma once

#include <cstdint>

// Reads the bitmap font "bitfont" or the big font of the "text" folder into
// a checked-heap block; null when the file cannot be opened or memory is
// short.
uint8_t* load_bitmap_font(const char* name);
