// The drawing context: the one surface every chart primitive draws on.
//
// Three kinds exist: a raster on an image in memory (screen view, bitmap
// files), a printer or PDF page, and a recording of the calls for tests.
// The engine sees only this interface; no window-system type appears here.
//
// Conventions, the same on every kind:
// - Coordinates are integer device pixels, x to the right and y downward.
// - Colours are 0x00BBGGRR values (red in the low byte).
// - Rectangles are half-open: left and top inside, right and bottom outside.
// - line_to draws from the current position up to, but not including, the
//   end point, which becomes the new current position.
// - Polygons are filled by the odd-even rule; with the null pen selected
//   they get no outline.
// - The XOR raster operation applies to pen and brush drawing (lines,
//   polygons, spans) only; single pixels, rectangle fills, blits and text
//   always replace what lies below (blits can invert instead, by their own
//   mode).
// - One-bit blits give 0 bits the text colour and 1 bits the background
//   colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using Colour = uint32_t;  // 0x00BBGGRR

// The value a pixel query gives outside the device or the clip.
constexpr Colour INVALID_COLOUR = 0xFFFFFFFFu;

enum class PenStyle { Solid, Dash, Dot, Null };

// A pen as a value; contexts copy it when it is selected, so a pen object
// may be deleted while a context still draws with its copy.
struct Pen {
  PenStyle style = PenStyle::Solid;
  int width = 1;  // pixels; 0 counts as 1
  Colour colour = 0;
};

// Pen objects with an identity, for callers that keep pens (the engine's
// pen cache).  The counters let tests see how many pens were made.
Pen* create_pen(PenStyle style, int width, Colour colour);
void delete_pen(Pen* pen);  // null does nothing
long live_pen_count();
long created_pen_count();

struct Brush {
  bool solid = true;  // false: the null brush (no fill)
  Colour colour = 0xFFFFFF;
};

enum class RasterOp { Copy, Xor };
enum class BlitMode { Copy, Invert };  // invert: source XOR destination
enum class BackgroundMode { Opaque, Transparent };

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// A font request.  height < 0: the character (em) height in pixels;
// height > 0: the cell height (ascent + descent); 0: a default of 16 pixels.
// weight 100..900 (0 = 400, normal; 700 bold).  escapement: the angle of
// the text line in tenths of a degree, counter-clockwise.  symbol: the
// letters a..z and A..Z stand for the Greek letters of a symbol font
// (a alpha, b beta, g gamma, q theta ...).
struct FontSpec {
  std::string face;  // empty: the default sans-serif face
  int height = 0;
  int weight = 0;
  bool italic = false;
  int escapement = 0;
  bool symbol = false;
};

struct FontMetrics {
  int height = 0;  // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int average_width = 0;
  int max_width = 0;
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

struct DeviceFacts {
  int width = 0;  // pixels
  int height = 0;
  long colour_count = 0;  // 2 for a black-and-white device
  bool true_colour = false;
  bool printing = false;
  int dpi_x = 96;
  int dpi_y = 96;
};

class DrawContext {
 public:
  virtual ~DrawContext();

  virtual DeviceFacts facts() const = 0;

  // Drawing state; each setter returns what it replaced.
  virtual Pen select_pen(const Pen& pen) = 0;
  virtual Pen current_pen() const = 0;
  virtual Brush select_brush(const Brush& brush) = 0;
  virtual RasterOp set_raster_op(RasterOp op) = 0;

  // Lines in the selected pen and raster operation.
  virtual void move_to(int x, int y) = 0;
  virtual void line_to(int x, int y) = 0;
  virtual Point current_position() const = 0;

  // A closed polygon: filled with the brush (odd-even), outlined with the
  // pen.  The current position is not used or changed.
  virtual void polygon(const Point* points, int count) = 0;

  // Fills the half-open rectangle with a colour, whatever the raster
  // operation.  The corners may come in any order.
  virtual void fill_rect(const Rect& rect, Colour colour) = 0;

  // Sets one pixel; returns the colour the device set, or INVALID_COLOUR
  // outside the device or the clip.
  virtual Colour set_pixel(int x, int y, Colour colour) = 0;
  // The colour of a pixel, or INVALID_COLOUR where the device cannot say.
  virtual Colour get_pixel(int x, int y) const = 0;

  // Blits a one-bit image (rows of `stride` bytes, most significant bit
  // leftmost): 0 bits in the text colour, 1 bits in the background colour.
  virtual void blit_mono(int x, int y, int width, int height, const uint8_t* bits, int stride, BlitMode mode) = 0;
  // Blits a 24-bit image, three bytes blue, green, red a pixel, rows of
  // `stride` bytes from the top.
  virtual void blit_bgr24(int x, int y, int width, int height, const uint8_t* bgr, int stride, BlitMode mode) = 0;

  // Text.  Strings are UTF-8; (x, y) is the top-left corner of the text's
  // cell (for rotated fonts, the corner the text turns about).  An opaque
  // background fills the text's cell box with the background colour.
  virtual Colour set_text_colour(Colour colour) = 0;
  virtual Colour set_background_colour(Colour colour) = 0;
  virtual BackgroundMode set_background_mode(BackgroundMode mode) = 0;
  virtual FontSpec select_font(const FontSpec& font) = 0;
  virtual FontSpec current_font() const = 0;
  virtual FontMetrics font_metrics() = 0;
  virtual TextExtent text_extent(std::string_view text) = 0;
  virtual void draw_text(int x, int y, std::string_view text) = 0;

  // The clip rectangle (in device pixels), which limits every drawing
  // call.  clip_box gives the one in force; set_clip_rect replaces it (the
  // device's own bounds still apply), so a saved box can be set back.
  virtual Rect clip_box() const = 0;
  virtual void set_clip_rect(const Rect& rect) = 0;
};

// The drawing state that every context keeps alike (pen, brush, raster
// operation, position, text colours, font, clip); the contexts derive from
// it and add what they do when a part of it changes.
class ContextState : public DrawContext {
 public:
  Pen select_pen(const Pen& pen) override;
  Pen current_pen() const override { return pen_; }
  Brush select_brush(const Brush& brush) override;
  RasterOp set_raster_op(RasterOp op) override;
  void move_to(int x, int y) override { position_ = {x, y}; }
  Point current_position() const override { return position_; }
  Colour set_text_colour(Colour colour) override;
  Colour set_background_colour(Colour colour) override;
  BackgroundMode set_background_mode(BackgroundMode mode) override;
  FontSpec select_font(const FontSpec& font) override;
  FontSpec current_font() const override { return font_; }
  Rect clip_box() const override { return clip_; }

  RasterOp raster_op() const { return op_; }
  Brush brush() const { return brush_; }
  Colour text_colour() const { return text_colour_; }
  Colour background_colour() const { return background_colour_; }
  BackgroundMode background_mode() const { return background_mode_; }

 protected:
  Pen pen_;
  Brush brush_;
  RasterOp op_ = RasterOp::Copy;
  Point position_;
  Colour text_colour_ = 0;
  Colour background_colour_ = 0xFFFFFF;
  BackgroundMode background_mode_ = BackgroundMode::Opaque;
  FontSpec font_;
  Rect clip_;
};

// The Greek letter that a symbol font shows for a Latin letter (a -> alpha,
// q -> theta, ...); other code points stand for themselves.
char32_t symbol_font_char(char32_t c);

// Makes sure the process has the graphical application object that fonts
// and printing need; without one (tools and tests), one is created on the
// screenless "offscreen" platform unless QT_QPA_PLATFORM names another.
void ensure_gui_application();

}  // namespace platform
