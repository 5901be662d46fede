// The drawing mark-up of a help page: a line "@m x,y,r", "@l x,y,r" or
// "@c x,y,r" moves the pen, draws a line to the point or a circle round it,
// with x, y and r in sixteenths of the line height and y counted from the
// page's first line.  The help text is a file the user may edit, so every
// product is taken wide and held to a band round the picture: any number
// of a page lands on a pixel that a painter can take.
#pragma once

#include <string_view>

struct HelpFigure {
  char kind = 0;  // 'm', 'l' or 'c'; 0 for a line that is not a figure
  int x = 0;      // pixels on the picture
  int y = 0;
  int r = 0;      // circle radius, pixels
};

// How far outside the picture a point may lie, in picture sizes: far
// enough that a line towards a point held there keeps its look where it
// crosses the picture.
constexpr int HELP_FIGURE_MARGIN = 4;

// The figure of a page line on a picture of width x height pixels whose top
// shows page line top_line.
HelpFigure read_help_figure(std::string_view line, int line_height, int top_line, int width, int height);

// A page position in pixels (taken wide) held to the band round a picture
// side of size pixels.
int clamp_to_picture(long long position, int size);
