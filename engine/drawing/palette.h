// The display palette.
#pragma once

#include <cstdint>

struct ChartInfo;

// ---------------------------------------------------------------- palette

// 93 colours 0x00BBGGRR by palette index:
//   0-15   base colours
//   16-35  star ramp 1, blue to almost white
//   36-55  star ramp 2, white to yellow
//   56-75  star ramp 3, yellow to red
//   76     green
//   77-91  15 greys (or the colours of "palette.dat")
//   92     not set by the builder: black unless a caller puts a colour there
constexpr int PALETTE_SIZE = 93;
extern uint32_t DISPLAY_PALETTE[PALETTE_SIZE];

// c0 + (c1 - c0) t / 256 in each of the three channels of two 0x00BBGGRR
// colours (arithmetic shift, so a channel moving down rounds down as well);
// t 0 gives c0, 256 gives c1, and t is held to 0..256.  The top byte of
// the result is 0.  The palette, the star discs and the layers' shades mix
// with it.
uint32_t blend_colour(uint32_t c0, uint32_t c1, int t);

// The colour of palette index `index`; 0 outside the palette.
uint32_t palette_colour(int index);

constexpr int PALETTE_RAMP_FIRST = 16;
constexpr int PALETTE_RAMP_COUNT = 60;
constexpr int PALETTE_GREEN = 76;
constexpr int PALETTE_GREY_FIRST = 77;
constexpr int PALETTE_GREY_COUNT = 15;

// Palette mode flags (the device's colour_mode).
constexpr int PALETTE_INVERTED = 1;     // white at 0, black at 15, the two greys swapped
constexpr int PALETTE_GREY_LEVELS = 2;  // every entry becomes the grey of its level
constexpr int PALETTE_FILE_GREYS = 8;   // indexes 77-91 from "palette.dat"
// The working folder's file of the 15 greys.
constexpr const char* PALETTE_FILE = "palette.dat";

// Builds the palette for the chart's device (colour count and mode); unless
// the device writes PostScript it then sets the application's night colours
// and the dialogs' colour scheme by the mode.  0.
int rebuild_palette(ChartInfo* chart);
// Fills DISPLAY_PALETTE for a device of colour_count colours (2: a
// two-colour printer) and the mode flags above.  The star ramps are faded
// toward white by the FADED_STARS setting (0..256).  0.
int build_palette(int colour_count, int flags);
// (3 x largest + 2 x middle + smallest channel) / 6, 0..255.
int get_grey_level(uint32_t colour);
