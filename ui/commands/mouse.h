// The mouse on the chart: zoom box, recentring, chart buttons, identify and
// the pick menu.
#pragma once

class QRect;

namespace platform {
class DrawContext;
}

// The three commands (left, right and middle click) of chart button id from
// the chart-button file.  0 found, -1 not found; id -9999 frees the table
// and gives 0.
int lookup_legend_button(int id, int* left, int* right, int* middle);

// Draws the outline of rect in white with the XOR raster operation, so that
// drawing it twice takes it away again.
void draw_drag_rect(platform::DrawContext* dc, const QRect& rect);

// Redraws the legend's cursor-position item for the sky under point (null:
// the chart centre) at zoom (used when at least 1, else the chart's own).
void update_cursor_readout(int h, platform::DrawContext* dc, const int* point, double zoom);

// Runs the pick menu for the found object with its description; the id of
// the chosen button (101 to 104), or another value when it was closed.  The
// help topic of the menu stays set; the caller clears it.
int pick_object_menu(int h, const char* description);

// The followed-object value of the found object: the body number + 1 for
// the Sun, Moon and planets, -1 for an asteroid or comet, 999 for an
// artificial satellite, else 0.
int picked_object_index(int h);
