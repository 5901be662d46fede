// The recording drawing context, for tests: it draws nothing and keeps one
// text line per call, with the state a caller can read back (pen, brush,
// raster operation, position, colours, font, clip).  Lines look like
//   "select_pen dash 1 0x0000ff"   "line_to 10 20"   "set_pixel 3 4 0x00ff00"
//   "polygon 3 fill 0x123456 pen null"   "blit_mono 0 0 8 1 invert 80"
//   "text 5 6 hello"
// (colours as 0x00BBGGRR in six hex digits; blit lines end with the bytes
// of the image in hex).
#pragma once

#include <string>
#include <vector>

#include "platform/drawing/draw_context.h"

namespace platform {

class RecordingContext final : public ContextState {
 public:
  explicit RecordingContext(const DeviceFacts& facts = default_facts());
  static DeviceFacts default_facts();  // 640 x 480, true colour, screen

  const std::vector<std::string>& calls() const { return calls_; }
  void clear() { calls_.clear(); }
  // Calls whose text begins with `prefix`.
  int count(std::string_view prefix) const;

  DeviceFacts facts() const override { return facts_; }
  Pen select_pen(const Pen& pen) override;
  Brush select_brush(const Brush& brush) override;
  RasterOp set_raster_op(RasterOp op) override;
  void move_to(int x, int y) override;
  void line_to(int x, int y) override;
  void polygon(const Point* points, int count) override;
  void fill_rect(const Rect& rect, Colour colour) override;
  Colour set_pixel(int x, int y, Colour colour) override;
  Colour get_pixel(int x, int y) const override;
  void blit_mono(int x, int y, int width, int height, const uint8_t* bits, int stride, BlitMode mode) override;
  void blit_bgr24(int x, int y, int width, int height, const uint8_t* bgr, int stride, BlitMode mode) override;
  Colour set_text_colour(Colour colour) override;
  Colour set_background_colour(Colour colour) override;
  BackgroundMode set_background_mode(BackgroundMode mode) override;
  FontSpec select_font(const FontSpec& font) override;
  FontMetrics font_metrics() override;
  TextExtent text_extent(std::string_view text) override;
  void draw_text(int x, int y, std::string_view text) override;
  void set_clip_rect(const Rect& rect) override;

  // The cell size the recording reports for every font: each character
  // `char_width` wide, `char_height` high.
  int char_width = 8;
  int char_height = 16;

 private:
  void record(std::string line) { calls_.push_back(std::move(line)); }

  DeviceFacts facts_;
  std::vector<std::string> calls_;
};

// The names the recording uses for styles and modes.
const char* pen_style_name(PenStyle style);

}  // namespace platform
