// Bitmap fonts and text output.
//
// Chart texts are 8-bit: 0x20..0x7E printable, 0xE0..0xF7 the Greek letters
// alpha..omega, other bytes of 0x80 and above bitmap glyphs of the chart
// font (planet signs, superscripts, code-page extras).  A well-formed UTF-8
// character of two or more bytes (language texts are held as UTF-8) is
// written in the real font as it stands.
//
// Glyph layout of the bitmap fonts (the small font has 431 glyphs of 8 x 16,
// the big one 256 of 16 x 32):
//   0..127     code page 437; 127 the Sun's sign
//   128..150   planet and Moon signs: body b (1..22) at 127 + b; in the
//              small font bodies 15..22 sit one place higher (143..150)
//   151..213   code page 437 (202 a solid block)
//   214..223   superscript digits 0..9
//   224..247   Greek alpha..omega
//   248..253   superscript o, blank, blank, h, m, s
//   254        code page 437 (a small square); 255 one pixel
//   256..430   (small font only) code-page extras: 257..278 the accented
//              letters of code page 437's 129..150, 280..345 Cyrillic, 346..424
//              Central European letters
#pragma once

#include <cstdint>

#include "engine/services/ui_services.h"

namespace platform {
class DrawContext;
struct FontSpec;
}  // namespace platform

struct OutputDevice;

constexpr int BITFONT_GLYPHS = 431;
constexpr int BITFONT_BYTES = BITFONT_GLYPHS * 16;
constexpr int BIGFONT_GLYPHS = 256;
constexpr int BIGFONT_BYTES = BIGFONT_GLYPHS * 64;

// Special glyphs.
constexpr int GLYPH_SUN_SIGN = 127;
constexpr int GLYPH_LAST_BODY_SIGN = 150;
constexpr int GLYPH_SOLID_BLOCK = 202;
constexpr int GLYPH_PIXEL = 255;
constexpr int GLYPH_SUPERSCRIPT_ZERO = 214;
constexpr int GLYPH_GREEK_ALPHA = 224;

// The colour values of draw_text that are not colours.
constexpr int32_t TEXT_MEASURE_FONT = -2;
constexpr int32_t TEXT_RELEASE = -1;

// Reads the bitmap font "bitfont" or "bigfont" of the "text" folder into a
// checked-heap block ("g" as the third letter means the big font); glyph 202
// of the small font is made a solid block.  Null when the file cannot be
// opened or memory is short.  A short file leaves the glyphs it lacks
// undrawn.
uint8_t* load_bitmap_font(const char* name);

// Draws text at (x, y) (top-left of the first cell, after the device's
// alignment).  colorref is a 0x00BBGGRR colour, or TEXT_MEASURE_FONT
// (measure the chart's real font into char_avg_width and char_text_height),
// or TEXT_RELEASE (free the text resources; the end of every redraw).
// While dev->measuring is set nothing is drawn and the text's box goes to
// label_box (left, top, width, bottom).
void draw_text(OutputDevice* dev, const char* text, int x, int y, int32_t colorref);

// What draw_text does to the context before a text in colorref (a colour,
// not one of the values above), drawn or measured: the text colour, and
// the clear background of transparent text, set when the colour changes.
void take_text_colour(OutputDevice* dev, int32_t colorref);

// draw_text in palette colour `colour` (held to 15 and to the device's
// colours); a negative colour goes to draw_text unchanged.
void draw_text_colour(OutputDevice* dev, const char* text, int x, int y, int colour);

// Text turned by `angle` tenths of a degree (counter-clockwise) about (x, y).
void draw_rotated_text(OutputDevice* dev, const char* text, int x, int y, int32_t colorref, int angle);
void draw_rotated_text_colour(OutputDevice* dev, const char* text, int x, int y, int colour, int angle);

// Stores the device's text mode (bit value 1: XOR text, every character a
// bitmap glyph that inverts what lies below; bit value 2: transparent
// background) and sets the context's background mode: transparent when bit
// value 2 or the device's transparent flag is set, else opaque.
void set_text_background(OutputDevice* dev, int mode);

// The font of a chart font record; with a printer context the height, in
// points, becomes device pixels.  The record is left unchanged.  Nonzero on
// success.
int create_device_font(platform::DrawContext* printer_dc, platform::FontSpec* font, const ChartLogFont& logfont);

// The length of the well-formed UTF-8 character of two or more bytes at p
// (its code point in out), or 0.
int utf8_length(const unsigned char* p, char32_t* out);

// One bitmap glyph with its top-left corner at (x, y); nothing when the cell
// does not fit on the device, or when the font block is missing or lacks the
// glyph.
void draw_glyph(OutputDevice* dev, int ch, int x, int y);
// A body's sign (GLYPH_SUN_SIGN..GLYPH_LAST_BODY_SIGN) from the bitmap
// font, also while the real-font flag is set.
void draw_bitmap_sign(OutputDevice* dev, int c, int x, int y);
// A body's sign (GLYPH_SUN_SIGN..GLYPH_LAST_BODY_SIGN) written like a text
// in palette colour `colour`: on a device with the real font its Unicode
// symbol where there is one, else its bitmap glyph; never the code-page
// letter that shares its byte.
void draw_body_sign_colour(OutputDevice* dev, int c, int x, int y, int colour);
