// The grid markings of a chart: eight records, each a coordinate grid of one
// frame drawn in one style.
#pragma once

#include <cstdint>

#include "engine/chart/marking_records.h"

struct ChartInfo;
struct PackedRaDec;

// Grid steps are held within these bounds, 1e-5 degree: a step below one
// unit would be 0 once truncated to the packed grid, and no grid needs a
// step beyond the cap that auto_grid_spacing puts on its longitude step.
constexpr double MIN_GRID_STEP = 1.0;
constexpr double MAX_GRID_STEP = 1.8e8;
// True when both steps of a record lie within those bounds.
bool grid_steps_valid(double long_step, double lat_step);

// ---------------------------------------------------------------- drawing

// Draws the chart's grid markings over the view whose J2000 bounds are lo
// and hi (lo below hi in both words).  0.
int draw_markings(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi);
// When the chart shows the ground, fills it (and draws the landscape) over
// what the layers, the bodies and their labels drew, so that the ground
// hides what is below the horizon.  1 when it drew, else 0.
int cover_below_horizon(ChartInfo* chart);
// When the chart shows the ground, withdraws the labels still to be drawn
// whose objects lie below the horizon, so that the labels drawn after the
// ground stand whole over it and none names what it hides.  1 when the
// chart shows the ground, else 0.
int withdraw_labels_below_horizon(ChartInfo* chart);
// True when cover_below_horizon would draw for the chart.
bool ground_covers_below_horizon(const ChartInfo* chart);
// True when the chart's drawing would hide a position (chart RA, dec) under
// its ground: the listings of the objects on the chart leave out what the
// chart does not show.
bool hidden_by_ground(const ChartInfo* chart, const double radec[2]);
// The chart whose redraw ends with cover_below_horizon (null: none): its
// horizon marking leaves the ground and the landscape to that, so that they
// are drawn once a redraw.
void leave_ground_to_cover(const ChartInfo* chart);

// The pieces of a grid, in packed units (1e-5 degree) of the frame whose
// matrix is installed in the chart's projection.  A line between two grid
// points, drawn through a vertex every 2.5 degrees (in identify passes it
// scores the distance of the click instead).
void draw_grid_segment(ChartInfo* chart, int64_t l1, int64_t b1, int64_t l2, int64_t b2);
// The parallels and meridians of the record's steps over the bounds; with
// the latitude bounds 0 and 1 only the zero parallel (the main circle).
void draw_grid_lines(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, const MarkingInfo* steps);
// A cross of the chart's tick size at each grid intersection (with the
// latitude bounds 0 and 1 only the ticks across the main circle).
void draw_grid_crosses(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, const MarkingInfo* steps);

// ---------------------------------------------------------------- grid spacing

// Entries of the grid spacing table.
constexpr int GRID_SPACING_COUNT = 11;

// Sets the longitude step of the record from table entry i and its latitude
// step from entry j; an index outside the table leaves that step unchanged.
void set_marking_spacing(MarkingInfo* record, int frame, int i, int j);
// The table entries nearest to the record's longitude step (i) and latitude
// step (j).
void nearest_grid_spacing(const MarkingInfo* steps, int frame, int* i, int* j);

// With index pointers: the table entries that suit record k at the chart's
// scale (its preferred pixel spacing at the chart centre).  Outside identify
// passes the chart's tick size is refreshed (also with null pointers).
void auto_grid_spacing(ChartInfo* chart, int k, int* i, int* j);
// Record k's preferred pixel spacing recomputed from the projection scale
// and its latitude step; the record.
MarkingInfo* marking_pixel_spacing(ChartInfo* chart, int k);
// An item of the markings dialogs: 0..6 the visible records (record k =
// item + 1 from item 4), 7 finder rings, 8 eyepiece circles, 9 cross-hair,
// 10 chart border, 11 CCD frames.  The item's visibility (1 or 0, -1 for
// an unknown item); *colour_field gets the address of its colour.
int get_marking_state(ChartInfo* chart, int item, int32_t** colour_field);

// ---------------------------------------------------------------- the apparent horizon

// Apparent altitude of the horizon in radians: the refraction of 34' for
// an observer on the Earth, less the dip of the horizon seen from the
// observer's height.
double horizon_altitude(const ChartInfo* chart);
// The lift of the horizon by refraction (34' on the Earth, else none) and
// the dip of the horizon seen from the observer's height (0 with none), in
// radians, both positive.
double horizon_refraction(const ChartInfo* chart);
double horizon_dip(const ChartInfo* chart);
