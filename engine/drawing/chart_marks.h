// The marks drawn over a finished chart: border, eyepiece circles, CCD
// frames, pick mark and cross-hair, with the clipping and outcode helpers
// the layers share.
#pragma once

struct ChartInfo;

// The pick mark (y = -2: at the found object when x = -1) or the cross-hair
// (x = y = -1: at the chart centre; else at (x, y)), drawn in XOR unless
// printing, so that a second call erases it.
void draw_cursor_symbol(ChartInfo* chart, int x, int y);
// The pick mark (the PICK_SYMBOL setting, else the cross mark) at pixel
// (x, y), in XOR unless printing: drawn twice it is gone.
void draw_pick_mark(ChartInfo* chart, int x, int y);
// Clips the segment x1, y1, x2, y2 in place to 0..width x 0..height.  -1
// when it lies wholly beyond one edge (seg is then partly clipped), else 0.
int clip_segment(double seg[4], double width, double height);
// The outcode of a polygon of n pixel points (x, y pairs, y counted down
// from the top): the OR over the points of 1 (x > 0), 2 (y > 0),
// 4 (x < chart width) and 8 (y < chart height).  15 means the polygon may
// overlap the chart; a missing bit names a side beyond which all of it lies.
int polygon_outcode(const ChartInfo* chart, int n, const double* points);
// The CCD frame and, when the camera has one, its guider chip, with the
// pixel grid when asked for; in an identify pass the hit test of their
// sides instead.
void draw_ccd_frames(ChartInfo* chart);
// Everything drawn after the chart's layers: border, finder rings, eyepiece
// circles, CCD frames, cross-hair.
void draw_centre_marks(ChartInfo* chart);
