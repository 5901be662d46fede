// The chart's memory of the two objects selected last.
#pragma once

struct ChartInfo;

// Makes (type, number) at radec (radians) the current selected object; a
// different object moves the current one to the previous place.  The last
// pick position becomes the position the current object had before, and the
// last close approach is forgotten.
void set_selected_object(ChartInfo* chart, int type, int number, const double radec[2]);
