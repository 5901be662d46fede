// The raster drawing context: an RGB32 image in memory with our own pixel,
// line, span and polygon code, so that the rules of draw_context.h hold to
// the pixel.  Text goes through the window system's painter on the same
// image.  The screen view keeps its own image and draws on it through one
// of these; bitmap output and tests let the context own its image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/drawing/draw_context.h"

class QFont;
class QImage;
class QPainter;

namespace platform {

class RasterContext final : public ContextState {
 public:
  // A context that owns a width x height image filled with `fill`.
  RasterContext(int width, int height, Colour fill = 0xFFFFFF);
  // A context on the caller's image, which must outlive it; an image of
  // another format is converted to RGB32 first.
  explicit RasterContext(QImage* image);
  ~RasterContext() override;
  RasterContext(const RasterContext&) = delete;
  RasterContext& operator=(const RasterContext&) = delete;

  // The image, its text drawn: what the caller then paints on it or copies
  // is not overwritten by the context's painter.
  QImage* image();
  int width() const { return width_; }
  int height() const { return height_; }

  DeviceFacts facts() const override;
  Pen select_pen(const Pen& pen) override;
  void line_to(int x, int y) override;
  void polygon(const Point* points, int count) override;
  void fill_rect(const Rect& rect, Colour colour) override;
  Colour set_pixel(int x, int y, Colour colour) override;
  Colour get_pixel(int x, int y) const override;
  void blit_mono(int x, int y, int width, int height, const uint8_t* bits, int stride, BlitMode mode) override;
  void blit_bgr24(int x, int y, int width, int height, const uint8_t* bgr, int stride, BlitMode mode) override;
  FontSpec select_font(const FontSpec& font) override;
  FontMetrics font_metrics() override;
  TextExtent text_extent(std::string_view text) override;
  void draw_text(int x, int y, std::string_view text) override;
  void set_clip_rect(const Rect& rect) override;

 private:
  struct Span {
    int64_t lo;
    int64_t hi;
  };
  void attach();
  void refresh();
  void segment(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  void wide_segment(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  void span(int y, int64_t x0, int64_t x1, uint32_t pixel, bool xor_op);
  void plot(int64_t x, int64_t y, uint32_t pixel, bool xor_op);
  bool inside_clip(int64_t x, int64_t y) const {
    return x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom;
  }
  const QFont& text_font();
  void end_text();

  std::unique_ptr<QImage> owned_;
  QImage* image_ = nullptr;
  uint32_t* bits_ = nullptr;
  int64_t stride_ = 0;  // in pixels
  // Whether bits_ are the image's pixels as of its cache key bits_key_.
  bool bits_known_ = false;
  int64_t bits_key_ = 0;
  int width_ = 0;
  int height_ = 0;
  int64_t dash_phase_ = 0;        // pixels of the pen's pattern already used
  std::vector<Span> rows_;  // scratch rows of wide lines
  // Scratch of polygon fills, kept between calls: see raster_context.cpp.
  struct PolygonEdge;
  std::vector<PolygonEdge> polygon_edges_;
  std::vector<PolygonEdge*> polygon_active_;
  std::vector<int64_t> polygon_crossings_;
  // The painter of the texts, kept open from the first text to the end of
  // the context (or until the image is handed out or its pixels move):
  // opening a painter costs more than drawing a short label.
  std::unique_ptr<QPainter> painter_;
  const uint32_t* painted_bits_ = nullptr;  // the pixels painter_ was opened on

  // One font drawn in, shared by every context of the process (the window
  // makes a context for each redraw): see raster_context.cpp.
  struct FontEntry;
  struct InkRun;
  FontEntry& font_entry();
  void draw_ink(int x, int y, int width, int height, const std::vector<InkRun>& ink);
  FontEntry* current_ = nullptr;  // the entry of font_, or null until found
};

}  // namespace platform
