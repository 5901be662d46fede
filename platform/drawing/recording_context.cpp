/*
 * Turns drawing calls into lines of text that a test can compare, without drawing anything. A call
 * that draws or changes state is formatted by the small helpers at the top and appended to one
 * list in call order. The setters then pass their argument on to ContextState, whose result they
 * return, so the saved state follows the recording. Queries for pixels, font metrics and text
 * extents leave no line, so measuring text does not disturb an expected sequence.
 */
#include "platform/drawing/recording_context.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// The mask drops the high byte, so there are six digits at most: 0xFF00FF00 gives "0x00ff00".
std::string hex_colour(Colour c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06x", unsigned(c & 0xFFFFFFu));
  return buf;
}

// Rows are joined without a separator, and the bytes between width_bytes and stride are skipped.
// With width_bytes 2, stride 4 and height 2, the bytes at 0, 1, 4 and 5 are written, so row
// padding cannot affect a comparison.
std::string hex_bytes(const uint8_t* bytes, int width_bytes, int height, int stride) {
  std::string out;
  char buf[4];
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width_bytes; ++c) {
      std::snprintf(buf, sizeof buf, "%02x", bytes[size_t(r) * size_t(stride) + size_t(c)]);
      out += buf;
    }
  return out;
}

// Each value brings its own leading space, so callers append the result straight to a word:
// "line_to" with 10 and 20 gives "line_to 10 20".
std::string ints(std::initializer_list<long> values) {
  std::string out;
  for (long v : values) out += " " + std::to_string(v);
  return out;
}

}  // namespace

const char* pen_style_name(PenStyle style) {
  switch (style) {
    case PenStyle::Solid: return "solid";
    case PenStyle::Dash: return "dash";
    case PenStyle::Dot: return "dot";
    case PenStyle::Null: return "null";
  }
  return "?";
}

DeviceFacts RecordingContext::default_facts() {
  DeviceFacts f;
  f.width = 640;
  f.height = 480;
  f.colour_count = 1L << 24;
  f.true_colour = true;
  return f;
}

RecordingContext::RecordingContext(const DeviceFacts& facts) : facts_(facts) {
  // Until set_clip_rect is called, the clip is the whole device.
  clip_ = {0, 0, facts.width, facts.height};
}

// The match is on plain text, not whole words: "text" also counts "text_colour" lines, while "text
// " with the space counts only drawn texts. An empty prefix counts every line.
int RecordingContext::count(std::string_view prefix) const {
  return int(std::count_if(calls_.begin(), calls_.end(), [&](const std::string& c) {
    return std::string_view(c).substr(0, prefix.size()) == prefix;
  }));
}

Pen RecordingContext::select_pen(const Pen& pen) {
  record(std::string("select_pen ") + pen_style_name(pen.style) + ints({pen.width}) + " " + hex_colour(pen.colour));
  return ContextState::select_pen(pen);
}

Brush RecordingContext::select_brush(const Brush& brush) {
  record(brush.solid ? "select_brush " + hex_colour(brush.colour) : std::string("select_brush null"));
  return ContextState::select_brush(brush);
}

RasterOp RecordingContext::set_raster_op(RasterOp op) {
  record(op == RasterOp::Xor ? "raster_op xor" : "raster_op copy");
  return ContextState::set_raster_op(op);
}

void RecordingContext::move_to(int x, int y) {
  record("move_to" + ints({x, y}));
  ContextState::move_to(x, y);
}

void RecordingContext::line_to(int x, int y) {
  record("line_to" + ints({x, y}));
  // The position is stored directly because calling move_to here would add a second line to the
  // recording.
  position_ = {x, y};
}

// The brush and pen in force are written into the line, so a test sees what the polygon would be
// drawn with even after clear() has removed the select calls.
void RecordingContext::polygon(const Point* points, int count) {
  std::string line = "polygon" + ints({count});
  line += brush_.solid ? " fill " + hex_colour(brush_.colour) : std::string(" fill null");
  line += pen_.style == PenStyle::Null ? std::string(" pen null") : " pen " + hex_colour(pen_.colour);
  // With null points the count is still recorded, but no coordinates follow.
  for (int i = 0; points && i < count; ++i) line += ints({points[i].x, points[i].y});
  record(line);
}

void RecordingContext::fill_rect(const Rect& r, Colour colour) {
  record("fill_rect" + ints({r.left, r.top, r.right, r.bottom}) + " " + hex_colour(colour));
}

Colour RecordingContext::set_pixel(int x, int y, Colour colour) {
  record("set_pixel" + ints({x, y}) + " " + hex_colour(colour));
  // The right and bottom edges lie outside: with a clip of 0 to 640, x = 639 returns the colour
  // and x = 640 returns INVALID_COLOUR. The call is recorded either way.
  if (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom) return INVALID_COLOUR;
  return colour & 0xFFFFFFu;
}

Colour RecordingContext::get_pixel(int, int) const { return INVALID_COLOUR; }

void RecordingContext::blit_mono(int x, int y, int width, int height, const uint8_t* bits, int stride, BlitMode mode) {
  // A row of pixels is rounded up to whole bytes, so a width of 10 records 2 bytes per row. Null
  // bits leave the line ending after the mode.
  record("blit_mono" + ints({x, y, width, height}) + (mode == BlitMode::Invert ? " invert " : " copy ") +
         (bits ? hex_bytes(bits, (width + 7) / 8, height, stride) : std::string()));
}

void RecordingContext::blit_bgr24(int x, int y, int width, int height, const uint8_t* bgr, int stride, BlitMode mode) {
  record("blit_bgr24" + ints({x, y, width, height}) + (mode == BlitMode::Invert ? " invert " : " copy ") +
         (bgr ? hex_bytes(bgr, 3 * width, height, stride) : std::string()));
}

Colour RecordingContext::set_text_colour(Colour colour) {
  record("text_colour " + hex_colour(colour));
  return ContextState::set_text_colour(colour);
}

Colour RecordingContext::set_background_colour(Colour colour) {
  record("background_colour " + hex_colour(colour));
  return ContextState::set_background_colour(colour);
}

BackgroundMode RecordingContext::set_background_mode(BackgroundMode mode) {
  record(mode == BackgroundMode::Opaque ? "background_mode opaque" : "background_mode transparent");
  return ContextState::set_background_mode(mode);
}

FontSpec RecordingContext::select_font(const FontSpec& font) {
  record("select_font " + font.face + ints({font.height, font.weight, font.escapement}) +
         (font.symbol ? " symbol" : ""));
  return ContextState::select_font(font);
}

FontMetrics RecordingContext::font_metrics() {
  FontMetrics m;
  m.height = char_height;
  m.ascent = char_height * 3 / 4;
  // Taking the descent as the remainder keeps ascent plus descent equal to the height despite
  // rounding: 16 gives 12 and 4, 15 gives 11 and 4.
  m.descent = char_height - m.ascent;
  m.average_width = char_width;
  m.max_width = char_width;
  return m;
}

// The width counts bytes, so a two-byte UTF-8 character measures two cells.
TextExtent RecordingContext::text_extent(std::string_view text) { return {int(text.size()) * char_width, char_height}; }

void RecordingContext::draw_text(int x, int y, std::string_view text) {
  record("text" + ints({x, y}) + " " + std::string(text));
}

void RecordingContext::set_clip_rect(const Rect& r) {
  record("clip" + ints({r.left, r.top, r.right, r.bottom}));
  // The new rectangle replaces the old clip and is not intersected with it or with the device
  // size.
  clip_ = r;
}

}  // namespace platform
