// Rows of pixels on the drawing device, for the layers that draw images
// (planet maps, rings, eclipse maps, sky-survey images): a 24-bit row on
// colour screens, one pixel at a time with the error carried when
// printing in colour, and dithered to black and white on two-colour
// devices.
#pragma once

#include <cstdint>

struct OutputDevice;

// count pixels of three bytes (red, green, blue) from (x, y) to the right.
// The buffer is changed (byte order, night-vision channels, packed bits).
void draw_pixel_row(OutputDevice* device, int x, int y, int count, uint8_t* rgb);
// n grey pixels (0 black .. 255 white).
void draw_grey_row(OutputDevice* device, int x, int y, int n, const uint8_t* grey);
// The threshold of the 256 x 256 ordered dither at (x, y), 0..65535.
int bayer_threshold(int x, int y);
// A colour row pixel by pixel, each channel's error carried to the next pixel.
void diffuse_pixel_row(OutputDevice* device, int x, int y, int n, const uint8_t* rgb);
// The 8 x 8 ordered dither matrix (entries 0..63).
extern const uint8_t BAYER_MATRIX_8[8][8];
