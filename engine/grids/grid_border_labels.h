// Grid markings shown along the chart's border: a tick across the border
// where a grid line meets it (style 4), or the value of the grid line there
// (style 3), turned along the line inside the chart or, on a printed page
// with the margin flag, in the page margin.
#pragma once

struct ChartInfo;
struct MarkingInfo;

// Bytes of a grid label buffer: the longest angle of a turn
// (" -359 59'59\" ") takes 14 with its NUL, and a larger value is cut.
constexpr int GRID_LABEL_SIZE = 24;

// Walks the four edges of the chart in ten pieces each (bottom left to
// right, right upward, top right to left, left downward) and marks where the
// record's grid lines cross them.  0.
int draw_edge_labels(ChartInfo* chart, const MarkingInfo* record);
// One piece of the border between the pixels from and to (y upward) of
// edge 0..3.  0.
int label_edge_segment(ChartInfo* chart, const double from[2], const double to[2], int edge,
                       const MarkingInfo* record);

// " 01h30m " of a reversed right ascension a (radians): the minutes only
// when the value is not a whole hour, the seconds only when not a whole
// minute.
void format_grid_time(char buf[GRID_LABEL_SIZE], double a);
// " +30 " or " -  0 30' " of an angle a (radians): sign, whole degrees in
// three columns, minutes and seconds only when they are not 0.
void format_grid_angle(char buf[GRID_LABEL_SIZE], double a);
