// The printer drawing context: the window system's painter on a printer or
// a PDF page, in device pixels of that page.  Lines, fills, pixels, blits
// and text look as on the raster context; there is no XOR on paper (the
// raster operation is remembered and otherwise ignored, and inverting
// blits copy).
#pragma once

#include <memory>
#include <string>

#include "platform/drawing/draw_context.h"

class QFont;
class QPagedPaintDevice;
class QPainter;
class QPdfWriter;

namespace platform {

class PrinterContext final : public ContextState {
 public:
  // Draws on a printer or PDF writer the caller has set up; the painting
  // ends (and the page is finished) when the context goes or finish() runs.
  explicit PrinterContext(QPagedPaintDevice* device);
  ~PrinterContext() override;
  PrinterContext(const PrinterContext&) = delete;
  PrinterContext& operator=(const PrinterContext&) = delete;

  // A context on a new PDF file of one page of width x height millimetres
  // at `dpi` dots per inch; null (with *error set) when it cannot be made.
  static std::unique_ptr<PrinterContext> open_pdf(const std::string& path, double width_mm, double height_mm, int dpi,
                                                  std::string* error);

  // From now on the drawing calls' (x, y) land on device pixel (offset_x +
  // x * scale_x, offset_y + y * scale_y), scales above 0, and clip
  // rectangles are given in the same units; the clip becomes the whole
  // device.  Until it is called the mapping is the identity.
  void set_mapping(int offset_x, int offset_y, double scale_x, double scale_y);

  // Starts the next page.  false when the device refuses.
  bool new_page();
  // Ends the painting and writes out the document; drawing afterwards
  // does nothing.  false when the device reported a failure.
  bool finish();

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
  bool active() const;
  // The device's own bounds in the units of the mapping.
  Rect device_bounds() const;
  void apply_pen();
  const QFont& text_font();

  std::unique_ptr<QPdfWriter> owned_;
  QPagedPaintDevice* device_ = nullptr;
  std::unique_ptr<QPainter> painter_;
  bool grey_only_ = false;
  int width_ = 0;
  int height_ = 0;
  int dpi_x_ = 0;
  int dpi_y_ = 0;
  int offset_x_ = 0;
  int offset_y_ = 0;
  double scale_x_ = 1.0;
  double scale_y_ = 1.0;
  std::unique_ptr<QFont> qfont_;
};

}  // namespace platform
