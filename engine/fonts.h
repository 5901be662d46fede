// Bitmap fonts and text output.
#pragma once

#include <cstdint>

// Reads the bitmap font "bitfont" or the big font of the "text" folder into
// a checked-heap block; null when the file cannot be opened or memory is
// short.
uint8_t* load_bitmap_font(const char* name);

struct OUTPUT_DEVICE;

// Text in palette colour `colour` (held to 15 and to the device's colours);
// a negative colour goes to the text output unchanged: -1 with no text ends
// the text output of a redraw and releases its resources.
void draw_text_colour(OUTPUT_DEVICE* dev, const char* text, int x, int y, int colour);
// Stores the device's text mode (bit value 1: transparent background).
void set_text_background(OUTPUT_DEVICE* dev, int mode);
