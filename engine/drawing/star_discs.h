// Small drawing services that many layers share: packed sky positions, the
// star disc, the marks drawn over a finished chart (border, eyepiece
// circles, CCD frames, pick mark and cross-hair) and the chart's memory of
// the two objects selected last.
#pragma once

#include <cstdint>

struct CHART_INFO;
struct OUTPUT_DEVICE;

// ---------------------------------------------------------------- packed positions

// A sky position in two words of 1e-5 degree, as catalogue files keep it:
// ra = 36000000 - RA and dec = Dec, where RA is the chart's reversed right
// ascension (so ra is the true right ascension for RA in 0..2 pi).
struct PROJECTION_INFO;
struct PACKED_RA_DEC {
  int32_t ra;
  int32_t dec;
};

constexpr int32_t PACKED_FULL_CIRCLE = 36000000;

// (RA, dec) in radians to packed words, truncating toward zero.
void pack_ra_dec(PACKED_RA_DEC* out, const double radec[2]);
// The packed corners of a projection's field: lo from (ra_max, dec_min),
// hi from (ra_min, dec_max), the chart's reversed RA.
void pack_field_bounds(const PROJECTION_INFO* proj, PACKED_RA_DEC* lo, PACKED_RA_DEC* hi);
// Packed words to (RA, dec) in radians.
void unpack_ra_dec(double out[2], const PACKED_RA_DEC* packed);

// ---------------------------------------------------------------- star discs

// STAR_DISC_ORDER: the order in which a star disc's pixels are set, the
// centre first and then the lattice points by increasing distance (y
// downward).  The first offsets, as a table; integer_circle_point continues
// it.
struct STAR_DISC_OFFSET {
  int8_t dx;
  int8_t dy;
};
constexpr int STAR_DISC_TABLE_SIZE = 4096;
const STAR_DISC_OFFSET* star_disc_order();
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
int32_t star_disc_square_radius(const OUTPUT_DEVICE* dev, int size_class);
int draw_star(OUTPUT_DEVICE* dev, int x, int y, int size_class, int colour_code);
// The ring just outside a disc of squared radius r2, in palette colour
// `colour`; on a device with font size code 2 two pixels thick.
void draw_star_ring(OUTPUT_DEVICE* dev, int x, int y, int32_t r2, int colour);
// One pixel intensity/256 of the way from the device's background colour to
// palette colour `colour`; in outline mode with its four neighbours in the
// background colour.
void blend_star_pixel(OUTPUT_DEVICE* dev, int x, int y, int intensity, int colour);

// ---------------------------------------------------------------- marks

// The pick mark (y = -2: at the found object when x = -1) or the cross-hair
// (x = y = -1: at the chart centre; else at (x, y)), drawn in XOR unless
// printing, so that a second call erases it.
void draw_cursor_symbol(CHART_INFO* chart, int x, int y);
// The pick mark (the PICK_SYMBOL setting, else the cross mark) at pixel
// (x, y), in XOR unless printing: drawn twice it is gone.
void draw_pick_mark(CHART_INFO* chart, int x, int y);
// Clips the segment x1, y1, x2, y2 in place to 0..width x 0..height.  -1
// when it lies wholly beyond one edge (seg is then partly clipped), else 0.
int clip_segment(double seg[4], double width, double height);
// The outcode of a polygon of n pixel points (x, y pairs, y counted down
// from the top): the OR over the points of 1 (x > 0), 2 (y > 0),
// 4 (x < chart width) and 8 (y < chart height).  15 means the polygon may
// overlap the chart; a missing bit names a side beyond which all of it lies.
int polygon_outcode(const CHART_INFO* chart, int n, const double* points);
// The CCD frame and, when the camera has one, its guider chip, with the
// pixel grid when asked for; in an identify pass the hit test of their
// sides instead.
void draw_ccd_frames(CHART_INFO* chart);
// Everything drawn after the chart's layers: border, finder rings, eyepiece
// circles, CCD frames, cross-hair.
void draw_centre_marks(CHART_INFO* chart);

// ---------------------------------------------------------------- selection

// Makes (type, number) at radec (radians) the current selected object; a
// different object moves the current one to the previous place.  The last
// pick position becomes the position the current object had before, and the
// last close approach is forgotten.
void set_selected_object(CHART_INFO* chart, int type, int number, const double radec[2]);
