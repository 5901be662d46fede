// The star disc: the order of its pixels, its sizes and colours, the ring
// of a variable star and the blended pixel of a faint one.
#pragma once

#include <cstdint>

struct ChartInfo;
struct OutputDevice;

// STAR_DISC_ORDER: the order in which a star disc's pixels are set, the
// centre first and then the lattice points by increasing distance (y
// downward).  The first offsets, as a table; integer_circle_point continues
// it.
struct StarDiscOffset {
  int8_t dx;
  int8_t dy;
};
constexpr int STAR_DISC_TABLE_SIZE = 4096;
const StarDiscOffset* star_disc_order();
// One step along the lattice points of the plane in order of distance from
// the origin: (x, y) becomes the next point of STAR_DISC_ORDER.  Within a group of points at one
// distance the step is a quarter turn (x, y) -> (y, -x), then the mirrored
// group; after the last point of a distance it goes on at the next larger
// one, smaller x first.  (0, 0) becomes (1, 0).  A point with no successor
// within the search becomes (0, 0).
void integer_circle_point(int* x, int* y);

// The FUZZINESS setting as the chart driver read it for the current redraw
// (a copy, cut to the buffer): any non-empty value gives white discs a
// fading rim.  Empty until the first redraw.
constexpr int FUZZINESS_TEXT_SIZE = 64;
extern char fuzziness_setting[FUZZINESS_TEXT_SIZE];
void set_fuzziness_setting(const char* value);  // null: empty
// The star style of the user interface (star_style_flags, engine/services/ui_services.h):
// 2, or any non-zero value while printing, draws every star as a white disc
// of at least three pixels.

// Star colour codes: hi = code >> 4, lo = code & 15.  Below hi 14, of every
// hi + lo disc pixels hi are white (palette 15) and lo palette 12 (1:2 and
// 2:1 are drawn as 3:5 and 5:3); hi 14 is a variable star, a ring in
// palette lo; hi 15 with lo 2 a disc in palette 2, with another lo > 0 in
// palette 3.
constexpr int STAR_WHITE = 16;

// Draws a star disc of size class size_class (clamped to the device's
// star-size table) at device pixel (x, y).  Returns the disc's radius: the
// largest x offset set; on PostScript the radius written + 1; 1 for a faint
// star blended into one pixel; 0 for a single palette pixel.
// The square of the radius of the disc that draw_star fills for a size
// class (from the star-size table, larger on the larger fonts); below 1 the
// star is a blended pixel.
int32_t star_disc_square_radius(const OutputDevice* dev, int size_class);
int draw_star(OutputDevice* dev, int x, int y, int size_class, int colour_code);
// The ring just outside a disc of squared radius r2, in palette colour
// `colour`; on a device with font size code 2 two pixels thick.
void draw_star_ring(OutputDevice* dev, int x, int y, int32_t r2, int colour);
// One pixel intensity/256 of the way from the device's background colour to
// palette colour `colour`; in outline mode with its four neighbours in the
// background colour.
void blend_star_pixel(OutputDevice* dev, int x, int y, int intensity, int colour);
