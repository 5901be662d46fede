// The grid-marking records of the chart record, their frames and styles,
// and the bits of the chart's markings words; the grids are drawn by
// engine/grids/grid_markings.
#pragma once

#include <cstdint>

struct MarkingInfo {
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

// Frames and styles of a marking record.
constexpr int32_t MARKING_FRAME_EQUATORIAL = 0;
constexpr int32_t MARKING_FRAME_ECLIPTIC = 1;
constexpr int32_t MARKING_FRAME_HORIZON = 2;
constexpr int32_t MARKING_FRAME_GALACTIC = 3;
constexpr int32_t MARKING_STYLE_NONE = 0;
constexpr int32_t MARKING_STYLE_CROSSES = 1;
constexpr int32_t MARKING_STYLE_LINES = 2;
constexpr int32_t MARKING_STYLE_LABELS = 3;
constexpr int32_t MARKING_STYLE_TICKS = 4;
constexpr int32_t MARKING_STYLE_MAIN_CIRCLE = 5;

// The horizon record: its ground fill and landscape are drawn for an
// observer on a body's surface even while its style is 0.
constexpr int HORIZON_MARKING = 6;
// Bits of the chart's horizon flags (horizon_flags).
constexpr int32_t HORIZON_GROUND = 1;
constexpr int32_t HORIZON_LANDSCAPE = 2;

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
