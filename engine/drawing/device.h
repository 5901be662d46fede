// The drawing primitives of a chart's OutputDevice.
//
// Every primitive looks at the device: with its PostScript file set it
// writes PostScript text there; otherwise it draws on the drawing context
// `dc`; with neither (the identify pass) it does nothing.  Coordinates are
// integer pixels, y counted downward from the top; on PostScript y becomes
// height - y.  Primitives never report errors.
//
// Pen codes (signed 32-bit, for set_colour and select_pen): -2 takes a
// default pen and keeps the context's own, -1 gives the context its own pen
// back and empties the pen cache; any other code is bits 0-23 a colour
// 0x00BBGGRR, bits 24-27 the line kind (0 solid, 1 dashed, 2 dotted, others
// solid; on PostScript kind 1 is "conbound", 2 "planettrail", others
// "solidline") and bits 28-30 the pen width minus 1.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/drawing/draw_context.h"

struct OutputDevice;

using DevicePoint = platform::Point;

// Line kinds of a pen code.
constexpr int32_t PEN_KIND_DASHED = 1 << 24;
constexpr int32_t PEN_KIND_DOTTED = 2 << 24;
constexpr int32_t PEN_DEFAULT = -2;
constexpr int32_t PEN_RESTORE = -1;

// Builds a pen code: colour, line kind 0..15, width in pixels 1..8.
constexpr int32_t make_pen_code(uint32_t colorref, int kind, int width) {
  return int32_t((colorref & 0xFFFFFFu) | (uint32_t(kind & 0xF) << 24) | (uint32_t((width - 1) & 7) << 28));
}

// A coordinate as a 16-bit pixel: 32767 at or above 32767, -32767 below
// -32767, else truncated toward zero (0 for a value that is not a number).
int clamp_to_short(double value);

void move_to(OutputDevice* dev, int x, int y);
// A line from the current position, the end pixel left out on a context;
// with a line style other than 0 it is drawn dashed (1) or dotted (others)
// in the colour of the device's colour index.
void line_to(OutputDevice* dev, int x, int y);
// set_colour (unless colour < 0), then a line from (x0, y0) to (x1, y1).
void draw_line(OutputDevice* dev, int colour, int x0, int y0, int x1, int y1);
// Closed outline (x1,y1) -> (x2,y1) -> (x2,y2) -> (x1,y2) -> (x1,y1).
void draw_box(OutputDevice* dev, int x1, int y1, int x2, int y2);
// set_colour (unless colour < 0), then the outline (x1,y1) -> (x1,y2) ->
// (x2,y2) -> (x2,y1) -> (x1,y1).
void draw_rect(OutputDevice* dev, int colour, int x1, int y1, int x2, int y2);

// Single pixels and pixel rows: drawing contexts only.
void set_pixel_rgb(OutputDevice* dev, int x, int y, uint32_t colorref);
void set_pixel_index(OutputDevice* dev, int x, int y, int index);
// A row of n pixels given as palette indexes.  On a two-colour device the
// bytes are packed in place into a one-bit row (index 0 -> bit 1, others ->
// bit 0, most significant bit first), so the caller's buffer is changed;
// the row is copied, or inverted onto the device when text_mode has bit
// value 1.
void draw_index_row(OutputDevice* dev, int x, int y, int n, uint8_t* indexes);

// Filled rectangle, right and bottom edges left out.  On PostScript it is
// filled white (the colour argument is not used there).
void fill_rect(OutputDevice* dev, int x1, int y1, int x2, int y2, uint32_t colorref);
// Filled polygon (odd-even, no outline), or with outline != 0 its open
// outline through the n points.  colorref -1: the colour of the device's
// colour index.  Nothing when the points lie wholly off the device.
void draw_polygon(OutputDevice* dev, int32_t colorref, int n, const DevicePoint* points, int outline);
void draw_circle(OutputDevice* dev, int x, int y, int r);
// Half ellipse from the semi-axis vector (a, b) through ratio/256 x (b, -a)
// to (-a, -b); ratio 256 gives a half circle.
void draw_ellipse(OutputDevice* dev, int x, int y, int a, int b, int ratio);
// The same with `chords` straight pieces, from angles advanced by rotation.
void draw_ellipse_arcs(OutputDevice* dev, int x, int y, int a, int b, int ratio, int chords);
// Filled disc of squared radius r2 drawn as horizontal spans; the radius
// used, or -1 (nothing drawn) when r2 is above 256000000.
int fill_disc(OutputDevice* dev, int x, int y, int32_t r2);

void set_line_style(OutputDevice* dev, int style);
// Current colour by palette index (>= 0) or a negative pen code.  On a
// two-colour device index 2 draws dashed and index 7 dotted.
void set_colour(OutputDevice* dev, int colour);
// Selects the pen of a pen code; nothing when the code is the last one
// selected (one value for all devices).
void select_pen(OutputDevice* dev, int32_t code);
// A pen of the five-entry cache (most recently used first), made when no
// entry matches; style -1 deletes the cached pens and gives null.
platform::Pen* get_cached_pen(int style, int width, uint32_t colorref);
void set_xor_mode(OutputDevice* dev, int on);

// PostScript text with (x, y) the top-left of the first character cell.
// The text is 8-bit chart text: 32-127 printable, 224-247 the Greek
// letters, 214-223 superscript digits, 248-253 the superscripts o h m s,
// 128-150 planet glyphs (or accented letters while symbol_glyphs is set).
void ps_show_text(OutputDevice* dev, const char* text, int x, int y, int32_t colour);
// The same turned by angle tenths of a degree about (x, y).
void ps_show_rotated(OutputDevice* dev, const char* text, int x, int y, int32_t colour, int angle);
// PostScript grey and line procedure of a pen code (codes >= 0 only).
void ps_set_pen(OutputDevice* dev, int32_t code);

// ------------------------------------------------------------ PostScript page

// The frame of one PostScript page, in 1/600 inch: the chart's size on the
// page and the offsets of its lower-left corner from the standard place.
struct PsPage {
  int32_t width;
  int32_t height;
  int32_t x_offset;
  int32_t y_offset;
  int32_t landscape;
};

// What begin_ps_page changes in the device and end_ps_page gives back.
struct PsSavedState {
  int32_t font_index;
};

// Starts a page in an open PostScript file: the header line, the page
// values, the prologue text\header.ps (copied as it is; left out when it
// cannot be found), the orientation; then the device writes PostScript to
// `fp`, with font_index 1 and the output kind "printing".
void begin_ps_page(OutputDevice* dev, std::FILE* fp, const PsPage& page, PsSavedState* saved);
// Ends the page ("stroke", "showpage"), gives the device back its font
// index, output kind 0 and no PostScript file.  The caller closes the file.
void end_ps_page(OutputDevice* dev, const PsSavedState& saved);

// Forgets the pen state of the module (pen cache, last pen code, kept pen);
// for engine shutdown and tests.
void reset_pen_state();
