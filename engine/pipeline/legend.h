// The legend panel in a corner of the chart: its layout as a list of boxes
// (which also keep labels off the panel and tell which item a click hit),
// its drawing, the texts of a position in the chart's frames, and the zoom
// of a box dragged on the chart.
#pragma once

#include <cstddef>
#include <cstdint>

struct ChartInfo;

// One legend item: screen pixels (y downward) and the item's code.
struct LegendBox {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t item;
};

constexpr int MAX_LEGEND_BOXES = 23;

// Legend flags (the chart's legend_flags): which items are shown.
constexpr int32_t LEGEND_DATE = 0x1;
constexpr int32_t LEGEND_SITE = 0x2;
constexpr int32_t LEGEND_CAPTIONS = 0x4;
constexpr int32_t LEGEND_POSITION = 0x8;
constexpr int32_t LEGEND_FIELD = 0x10;
constexpr int32_t LEGEND_NO_SAMPLES = 0x20;
constexpr int32_t LEGEND_NO_MAG_SCALE = 0x40;
constexpr int32_t LEGEND_NO_COMPASS = 0x80;
constexpr int32_t LEGEND_ATLAS_26 = 0x100;
constexpr int32_t LEGEND_ATLAS_473 = 0x200;
constexpr int32_t LEGEND_HORIZON = 0x800;
constexpr int32_t LEGEND_ECLIPTIC = 0x1000;
constexpr int32_t LEGEND_GALACTIC = 0x2000;
constexpr int32_t LEGEND_HOUR_ANGLE = 0x4000;
constexpr int32_t LEGEND_ATLAS_516 = 0x8000;
constexpr int32_t LEGEND_ZONE_NAME = 0x10000;

// Item codes of the boxes.
constexpr int32_t LEGEND_ITEM_CAPTIONS = -3;
constexpr int32_t LEGEND_ITEM_DATE = 276;
constexpr int32_t LEGEND_ITEM_ZONE = 277;
constexpr int32_t LEGEND_ITEM_HOUR_ANGLE = -7;
constexpr int32_t LEGEND_ITEM_FIELD = 41;
constexpr int32_t LEGEND_ITEM_ATLAS_26 = -1;
constexpr int32_t LEGEND_ITEM_ATLAS_473 = -2;
constexpr int32_t LEGEND_ITEM_ATLAS_516 = -8;
constexpr int32_t LEGEND_ITEM_HORIZON = 38;
constexpr int32_t LEGEND_ITEM_HORIZON_GEOCENTRIC = 8;
constexpr int32_t LEGEND_ITEM_ECLIPTIC = 307;
constexpr int32_t LEGEND_ITEM_GALACTIC = 308;
constexpr int32_t LEGEND_ITEM_POSITION = 274;
constexpr int32_t LEGEND_ITEM_POSITION_UPPER = 5;
constexpr int32_t LEGEND_ITEM_POSITION_LOWER = 62;
constexpr int32_t LEGEND_ITEM_SITE = 25;
constexpr int32_t LEGEND_ITEM_SITE_SIDE = 24;
constexpr int32_t LEGEND_ITEM_MAG_SCALE = 35;
constexpr int32_t LEGEND_ITEM_SYMBOLS = 4;
constexpr int32_t LEGEND_ITEM_LINE_A = -4;  // line kind 0x4000
constexpr int32_t LEGEND_ITEM_LINE_B = -5;  // line kind 0x2000
constexpr int32_t LEGEND_ITEM_LINE_C = -6;  // line kind 0x1000
constexpr int32_t LEGEND_ITEM_LINES = 64;
constexpr int32_t LEGEND_ITEM_COMPASS = 279;

// The legend texts of a position: up to 30 characters each.
constexpr int LEGEND_TEXT_COUNT = 6;
constexpr size_t LEGEND_TEXT_SIZE = 31;

// Fills up to MAX_LEGEND_BOXES boxes; their number, 0 when the legend is off.
int get_legend_boxes(const ChartInfo* chart, LegendBox* boxes);
// Draws the legend for position (RA, dec; null: the chart centre) at zoom
// level `level` (negative: the chart's own).  0.
int draw_chart_legend(ChartInfo* chart, const double* position, double level);
// The six legend texts of a position (stored RA, dec): 0 RA or longitude,
// 1 dec and constellation, 2 field size or zoom caption, 3 horizon, 4
// ecliptic, 5 galactic coordinates.
void format_legend_texts(ChartInfo* chart, const double position[2], char texts[LEGEND_TEXT_COUNT][LEGEND_TEXT_SIZE],
                         double level);
// The item code of the first box that holds (x, y), edges included, with
// that box shrunk by a pixel on every side in rect (may be null); 0 and an
// all-zero rect when no box holds it.
int get_legend_item_at(const ChartInfo* chart, int x, int y, int32_t rect[4]);
// The zoom level at which the box dragged from the point (box[0], box[1])
// to the corner (box[2], box[3]) fills the chart; rect gets the screen
// rectangle that level shows around the point.  A box without a drag
// changes nothing: the chart's own level, rect the whole chart.
double zoom_to_box(const ChartInfo* chart, const int32_t box[4], int32_t rect[4]);
// A place on a body's surface (longitude and latitude, radians) as the
// legend shows it: "lon -135.45, lat -0.46 deg".
void format_surface_place(char* buf, size_t size, const double lonlat[2]);
// The longitude (normalised to -pi..pi), a blank and the latitude of a
// geographic or planetographic position (radians), in the style of flags.
void format_lon_lat(char* buf, size_t size, const double lonlat[2], int flags, double precision);
