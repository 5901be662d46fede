// The fast projection grid of one catalogue tile, and the pixel helpers and
// hit tests of the identify pass.
//
// The grid projects a coarse mesh of nodes over the tile once; a star is
// then placed by integer interpolation inside its cell from its 16-bit
// offsets in the tile.  There is one grid at a time, shared by all charts.
#pragma once

#include <cstdint>

struct ChartInfo;
struct ProjectionInfo;

// Builds the grid for the tile with corners lo, hi (RA/dec pairs) under the
// projection: 0 when the tile may be visible, else the mask of the sides the
// grid lies outside (1 left, 2 below, 4 right, 8 above).  A null lo frees
// the grid and returns 0.  When no grid can be allocated the tile counts as
// off the chart (15).
int build_fastproj_grid(const double* lo, const double* hi, const ProjectionInfo* proj);

// Pixel {x, y} (y upward from the bottom edge) of the point at offsets u, v
// of the current tile: 0 at its low corner, 65535 just short of its high
// one.  Needs a grid from a build that returned 0.
void project_fastproj_point(int32_t out[2], uint16_t u, uint16_t v);

// Cells of the current grid across and up (0, 0 when there is none).
void get_fastproj_grid_size(int* columns, int* rows);

// Integer pixel of a sky point (RA, dec), rows counted down from the top;
// each truncated toward zero and clamped to -32767..32767.  The result of
// project_point: 0, or -1 when the point lies behind the limb.
int project_to_pixel(const ChartInfo* chart, const double point[2], int* x, int* y);
// project_to_pixel for a point whose cos(dec) and sin(dec) are already
// known (std::cos and std::sin of point[1]): the same pixel and result, to
// the bit, for one sine and cosine fewer.
int project_to_pixel_with_dec_terms(const ChartInfo* chart, const double point[2], double cos_dec, double sin_dec,
                                    int* x, int* y);

// floor(sqrt(dx^2 + dy^2)), at most 32767; 32700 when |dx| or |dy| is
// above 32700.
int int_hypot(int dx, int dy);

// Squared distance from P to the segment AB, clamped to 0..32767^2; the
// nearest point of the segment goes to *fx, *fy when they are given.
// Coordinates are pixels within -32767..32767.
int point_segment_dist2(int px, int py, int ax, int ay, int bx, int by, int* fx, int* fy);

// Squared distance of the origin from the segment (x1, y1)-(x2, y2),
// clamped to 32767^2.
int segment_dist2_from_origin(int x1, int y1, int x2, int y2);

// The tie-break of the identify pass: every hit test adds 1e-5 to it before
// it scores a distance, so that of two objects at the same pixel distance
// the one tested first is nearer, and asking for the next object (lower
// bound = the previous best) steps to the other.  The chart layer driver
// sets it to 0 at the start of each identify pass; layers that score hits
// of their own raise it the same way.
extern double hit_test_epsilon;

// What each hit test adds to it.
constexpr double HIT_TEST_EPSILON_STEP = 1e-5;

// The lines that stand over the sky (constellation figures and boundaries,
// grids, CCD frames, the chart border) come after every point object in the
// pick order: a click on a star that a figure line passes through finds the
// star, and the line only after the points.  Their score is the pixel
// distance from the click plus this, more than any distance on a screen.
// (The user's own overlay elements and the coasts of the Earth map compete
// by distance alone, through hit_test_segment.)
constexpr double LINE_HIT_RANK = 4096.0;

// The score of a line whose nearest point lies d2 (squared pixels) from the
// click, before the tie-break: sqrt(1 + 1.1 d2) + LINE_HIT_RANK.
double line_hit_score(double d2);

// 1 when the point drawn at screen pixel (x, y) (rows from the top) is
// strictly between the chart's lower bound and its best distance from the
// click: it becomes the best, and found_x, found_y (y from the bottom) and
// hit_kind = -1 are set; the layer fills the rest of the found object.
// Otherwise 0.
int hit_test_point(ChartInfo* chart, int x, int y);

// The same for a drawn segment; a hit keeps both ends relative to the
// click: the first in found_x, found_y, the second in aux[0], aux[1].
int hit_test_segment(ChartInfo* chart, int x1, int y1, int x2, int y2);
