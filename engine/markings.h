// The grid markings of a chart: eight records, each a coordinate grid of one
// frame drawn in one style.
#pragma once

#include <cstdint>

struct CHART_INFO;
struct PACKED_RA_DEC;

struct MARKING_INFO {
  double long_step;    // grid step in longitude, 1e-5 degree
  double lat_step;     // grid step in latitude, 1e-5 degree
  double epoch;        // epoch of an equatorial grid (a year, read by epoch_kind)
  double pixel_step;   // preferred distance of grid lines on the screen, pixels
  int32_t epoch_kind;  // 'B' Besselian, 'D' of date, other letters Julian
  int32_t frame;       // 0 equatorial, 1 ecliptic, 2 horizon, 3 galactic
  int32_t style;       // 0 none, 1 crosses, 2 lines, 3 border ticks and labels, 4 border ticks, 5 main circle
  int32_t auto_step;   // nonzero: the steps follow the zoom
  int32_t colour;      // palette index
};

constexpr int MARKING_COUNT = 8;
constexpr double DEFAULT_MARKING_PIXEL_STEP = 130.0;

// Bits of the chart's markings word (display_flags).
constexpr uint32_t MARKING_CROSS_HAIR = 1;
constexpr uint32_t MARKING_BORDER = 4;
constexpr uint32_t MARKING_LEGEND = 0x4000;
// Its star-label bits, which the star layers read from the active label
// flags (active_label_flags) derived from it.
constexpr uint32_t LABEL_SAO = 0x08;
constexpr uint32_t LABEL_BAYER = 0x10;
constexpr uint32_t LABEL_FLAMSTEED = 0x20;
constexpr uint32_t LABEL_HD = 0x40;
constexpr uint32_t LABEL_HIP = 0x80;
constexpr uint32_t LABEL_BRIGHT_STAR = 0x100;
constexpr uint32_t LABEL_PPM = 0x800;
constexpr uint32_t LABEL_STAR_NUMBER = 0x1000;
constexpr uint32_t LABEL_COMMON_NAME = 0x2000;

// Bits of the chart's second markings word (mark2_flags).
constexpr uint32_t MARK2_NON_STELLAR = 1;  // non-stellar objects of the GSC layer shown
constexpr uint32_t MARK2_CCD = 16;         // CCD frames
constexpr uint32_t MARK2_FINDER = 32;      // finder rings
constexpr uint32_t MARK2_CCD_GRID = 64;    // CCD pixel grid

// ---------------------------------------------------------------- frames and epochs

// The equinox of the chart's coordinates as a Julian year, by the chart's
// equinox letter: 'B' a Besselian default epoch, 'D' the equinox of the
// chart's date, 'J' (and any other letter) the default epoch itself.
double chart_epoch(const CHART_INFO* chart);
// A Besselian year as a Julian year.
double besselian_to_julian_year(double besselian);
// m := the rotation from J2000 equatorial coordinates to the mean ecliptic
// and equinox of the date jd (applied as m v).
void ecliptic_matrix(double m[3][3], double jd);
// m := the rotation between the equatorial frame and the horizon frame of
// the chart's observer standing on body at the UT date jd.  m v turns a
// horizon vector (north, west, zenith components) into J2000 coordinates,
// its transpose the other way.  When the body's orientation is unknown its
// axes are taken as the equatorial ones.  0.
int horizon_matrix(int body, const CHART_INFO* chart, double jd, double m[3][3]);

// ---------------------------------------------------------------- drawing

// Draws the chart's grid markings over the view whose J2000 bounds are lo
// and hi (lo below hi in both words).  0.
int draw_markings(CHART_INFO* chart, const PACKED_RA_DEC* lo, const PACKED_RA_DEC* hi);

// ---------------------------------------------------------------- grid spacing

// Entries of the grid spacing table.
constexpr int GRID_SPACING_COUNT = 11;

// Sets the longitude step of the record from table entry i and its latitude
// step from entry j; an index outside the table leaves that step unchanged.
void set_marking_spacing(MARKING_INFO* record, int frame, int i, int j);
// The table entries nearest to the record's longitude step (i) and latitude
// step (j).
void nearest_grid_spacing(const MARKING_INFO* steps, int frame, int* i, int* j);
