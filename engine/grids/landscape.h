// The horizon landscape and the ground: the sky below the apparent horizon
// filled with a ground colour, and the observer's hills, trees and
// buildings drawn from plain-text horizon files.  Coordinates are horizon
// coordinates (azimuth from the north through the east, altitude) of the
// chart's observer; they are drawn while the horizon frame is installed in
// the projection.
//
// A horizon file is a list of command lines (at most 99 characters); the
// first character is the command, and columns 4 onward of a command line
// hold three integers R G B in 0..63 (each times 4 in the colour).  Angles
// are degrees; a point line "a b" stands for the azimuth base_az + a x scale
// and the altitude base_alt + b x |scale|.
//   c<palette index>, then "a b r"        a disc of radius r x |scale|
//   l<n> <palette index>, then n points   a polyline
//   f<n>, then n points                   a filled polygon in the RGB colour
//   g                                     the ground fill in the RGB colour
//   h, points up to a line "hend"         a horizon profile: azimuths as
//                                         they stand, altitudes above base_alt
//   i<name> da db s                       the object of that name from the
//                                         objects file, moved and scaled
//   r a1 b1 a2 b2                         the rest is skipped when the box
//                                         cannot meet the view
//   e                                     the end
// An object of the objects file is a line "o<name>" and its command lines
// up to its "e".
#pragma once

#include <cstdint>
#include <string>

struct ChartInfo;
struct ProjectionInfo;

// Points of one polygon or polyline, at most; the rest of a longer one are
// left out (and logged).
constexpr int LANDSCAPE_POINT_LIMIT = 4096;
// Objects inserted into objects, at most (a file that inserts an object
// into itself ends there), and objects inserted by one text in all (an
// object that inserts itself several times would otherwise multiply).
constexpr int LANDSCAPE_INSERT_DEPTH = 16;
constexpr int LANDSCAPE_INSERT_LIMIT = 2000;
// The largest size, as a multiple of the object's own, at which an object
// is inserted (its scale times the scales of the objects it lies in).
constexpr double LANDSCAPE_SCALE_LIMIT = 1000.0;
// Characters of a landscape line and of an objects-file line, with the NUL.
constexpr int LANDSCAPE_LINE_SIZE = 100;
constexpr int OBJECT_LINE_SIZE = 80;

// Interprets a landscape text with its objects text (may be null).  In a
// drawing pass it draws; in an identify pass (the chart's pass flag set) it
// tests whether the projection centre (azimuth, altitude) is covered by an
// f polygon or a c disc of the text or of an inserted object: 1 when it is.
// 0 in a drawing pass.
int draw_landscape(ChartInfo* chart, const char* text, const char* objects, double base_az, double base_alt,
                   double scale);

// Fills the sky below the apparent horizon with the colour (0x00BBGGRR);
// drawing passes only.  The projection carries the horizon frame; where
// ground_by_pixels holds, the ground is found pixel by pixel.
void fill_ground(ChartInfo* chart, uint32_t colorref);
// Whether the ground of the projection is found pixel by pixel rather than
// in cells of the horizon frame.
bool ground_by_pixels(const ProjectionInfo& proj);
// The same ground found pixel by pixel, for a projection on which the cells
// of the horizon frame do not lie whole (see ground_by_pixels): the altitude is
// worked out on a grid of pixels and taken linearly between its points, and
// every pixel below the apparent horizon is filled.  The chart's own
// equatorial projection, without a frame.
void fill_ground_by_pixels(ChartInfo* chart, uint32_t colorref);

// The landscape and objects files of an observer on body: "text\horizo%02d.dat"
// and "text\object%02d.dat" with the body number for a body other than the
// Earth when its landscape file exists, else "text\horizon.dat" and
// "text\objects.dat".  Each result is a block to free with MEM_FREE, or
// null.
void load_horizon_files(int body, char** landscape, char** objects);

// The horizon files of body as last read; they are read again only when the
// body or a file (its size or time) changes.  Null when the landscape file
// is not there.
// The most bytes a horizon or horizon objects file may hold; a larger one is
// not read.
constexpr long HORIZON_FILE_SIZE_LIMIT = 4L << 20;

struct HorizonFiles {
  int body = -1;
  bool has_landscape = false;
  std::string landscape;
  std::string objects;
};
const HorizonFiles* cached_horizon_files(int body);
// Forgets the files read (the next use reads them again).
void forget_horizon_files();

// 1 when the direction altaz (azimuth, altitude, radians) lies behind the
// landscape of the chart's observer, else 0 (also without a landscape).
int is_behind_landscape(ChartInfo* chart, const double altaz[2]);

// 1 when exactly one of a and b (azimuth, altitude) lies above p (a greater
// altitude) and the segment a-b meets p's altitude at an azimuth below p's.
int crosses_ray(const double a[2], const double b[2], const double p[2]);

// Copies one line of src into dest (at most max - 1 characters, then a
// NUL).  A line ends at any control character; the rest of a line that is
// cut (by a TAB or another control character, or by its length) is passed
// over, and so are the CR and LF characters that follow.  The number of
// source characters consumed, 0 only at the end of the text.
int copy_text_line(char* dest, int max, const char* src);
