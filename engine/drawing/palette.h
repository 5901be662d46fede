// The display palette, the planetary-theory buffer, the table of
// solar-system body records, and the small angle and name helpers used all
// over the engine.
#pragma once

#include <cstdint>

struct BODY_RECORD;
struct CHART_INFO;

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
int rebuild_palette(CHART_INFO* chart);
// Fills DISPLAY_PALETTE for a device of colour_count colours (2: a
// two-colour printer) and the mode flags above.  The star ramps are faded
// toward white by the FADED_STARS setting (0..256).  0.
int build_palette(int colour_count, int flags);
// (3 x largest + 2 x middle + smallest channel) / 6, 0..255.
int get_grey_level(uint32_t colour);

// ---------------------------------------------------------------- theory buffer

// The VSOP_BUFFER_SIZE bytes of "vsop\vsop.bin" (ephix/vsop_files.h), or
// null while they are not loaded.  The solar-system code hands it to the
// library's truncated planetary series and Pluto series.
extern uint8_t* EPHIX_DATA_HANDLE;

// on != 0: loads the buffer unless it is loaded; 0, or -1 when
// "vsop\vsop.bin" is found nowhere, is shorter than the buffer, or memory
// cannot be had (no buffer then).  on = 0: frees it; 0.  The cache cascade
// may drop the buffer at any time; the next load_vsop(1) reads it again.
int load_vsop(int on);

// ---------------------------------------------------------------- body records

// The 96 body records, allocated before the first chart is made and freed
// at engine shutdown; null while they do not exist.
extern BODY_RECORD* body_table;

// Allocates the zeroed table unless it exists.  0.
int allocate_body_table();

// The display name of body 0..95; null outside.  Bodies 72 to 95 share one
// static text that the next such call overwrites.
const char* get_solar_body_name(int body);

// ---------------------------------------------------------------- angles and numbers

// Angular distance of two (RA, dec) points, radians, and the position angle
// of point 2 seen from point 1 when pa is not null.  0; -1 for identical
// points (distance 0).
int get_separation(const double p1[2], const double p2[2], double* distance, double* pa);
// The angle reduced into (-pi, pi]; NaN for a NaN or an infinity.
double normalize_angle(double angle);
// The angle moved by whole turns into [reference - pi, reference + pi); NaN
// for a NaN or an infinity.
double wrap_angle_near(double angle, double reference);
// 32767 at or above 32767, -32767 below -32767, else truncated toward zero
// (0 for a value that is not a number).
int clamp_to_short(double value);

// ---------------------------------------------------------------- object names

// Replaces the accented code page 437 letters of a text by plain letters, in
// place.
void fold_accents(char* text);
// The number of an anonymous object ("Anon" and the number from the
// eleventh character), else 0.
int anonymous_number(const char* name);
// The order of object lists and name searches: anonymous objects by number,
// else by name ignoring case and accents, a comet's letter prefix ("C/") and
// a leading "(".
int compare_object_names(const char* a, const char* b);
