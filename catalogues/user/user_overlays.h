// User overlays: drawings the user adds to the sky, one ".uov" file each in
// the working folder, and the element writers of the mouse-drawing entry
// and of the object tracks.
//
// A user overlay is a sequence of elements.  Each is a text line (at most
// 210 characters and its line feed): column 0 the kind letter, column 1 a
// blank when shown ('!' deleted), column 2 '0', from column 3 the code
// (bits 0-3 the palette colour, code >> 4 the line or label style), from
// column 7 the kind's fields; then, for most kinds, packed points of two
// 24-bit angles (RA in the chart's reversed form, then dec), 6 bytes each:
//   n <name>                       the overlay's name, no data
//   r <text>                       a remark, no data
//   l 0ccc n, c 0ccc n, f 0ccc n   open, closed, filled polyline: n points
//   x 0ccc n k A B m               track: n points, a tick every k points,
//                                  A the JD of point 0, B days per point,
//                                  a time label every m points
//   s 0<mag>                       star, magnitude in hundredths: 1 point
//   t 0ccc <text>                  text: 1 point
//   e 0ccc                         circle: centre point and a packed radius
#pragma once

#include <cstdint>

#include "catalogues/sky/packed_angles.h"

struct ChartInfo;
struct OverlayTicks;

// What the identify pass stores for a picked element: FoundObject type
// FOUND_USER_OVERLAY_ELEMENT, ids[0] the file position of its line, aux[0]
// its code, kind one of these, text the file name (and for a text, after a
// zero, the text).
constexpr int USER_ELEMENT_TEXT = 0;
constexpr int USER_ELEMENT_POLYLINE = 1;
constexpr int USER_ELEMENT_CIRCLE = 2;
constexpr int USER_ELEMENT_STAR = 3;

// The longest element line read, without its line feed.
constexpr int USER_OVERLAY_LINE_CHARS = 210;
// Bytes of one packed point.
constexpr int USER_OVERLAY_POINT_BYTES = 6;

// Draws, or in an identify pass tests, every element of a user overlay
// file of the working folder.  0; -1 when an element of an unknown kind or
// a damaged element ended the reading; 0 when the file cannot be opened.
// A file read whole that holds no shown drawing element is deleted.
int draw_user_overlay(ChartInfo* chart, const char* file);

// Draws a text, star ("*<hundredths>") or finder ("~tel") element at a sky
// point.  0, or -1 when the point does not project.
int draw_overlay_text(ChartInfo* chart, int code, const char* text, const double point[2]);

// Draws the time label of a track at a sky point: the date (steps above
// 0.99 day) or time of jd in the chart's display time, cut to what the step
// makes change, placed by the side code.
void draw_tick_label(ChartInfo* chart, const double point[2], int colour, int side, double jd, double step);

// Which side of a track point b (coming from a, going on to c; pixel points)
// its label goes: 4, 5, 7 or 8, a label style of draw_overlay_text.
int label_side_code(const double a[2], const double b[2], const double c[2]);

// Appends an element of n points (RA, dec pairs): a track 'x' when code has
// TRACK_TICK_MARKS (engine/chart/layer_driver.h) (its low 8 bits written as the code, with k, A, B
// and m), a star 's' of magnitude -code (hundredths) when code is
// negative, else a line 'l'.  0; -1 when the file cannot be written.
int append_overlay_polyline(const char* file, int code, int n, const double* points, int k, double first_jd,
                            double step, int m);
// Appends a text 't' at the point; with text "~<digit>..." a star 's' of
// that magnitude; with a negative code a circle 'e' of code -code about the
// point, whose radius (radians) is given in place of the text.  0; -1 when
// the file cannot be written.
int append_overlay_element(const char* file, int code, const void* text_or_radius, const double point[2]);

// The mouse-drawn figure between two pixel points (x1, y1, x2, y2; y from
// the top) with its text as an element of the chart's current user
// overlay, drawn at once.  0.
int add_drawn_overlay_element(ChartInfo* chart, const int16_t points[4], const char* text);
// Rewrites the code of the element picked by the last identify pass; a
// negative code marks it deleted.  1, or 0 when the overlay file cannot be
// opened or the pick is not an element of it.
int set_overlay_element_colour(ChartInfo* chart, int code);

// The track writer of the catalogue services: the ticks give k (values[0]),
// m (values[1]), A and B.
int append_track_polyline(const char* file, int colour, int count, const double* points, const OverlayTicks* ticks);
