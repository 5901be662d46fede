/*
 * Draws the shared drawing interface through a QPainter on a paged device, either a QPrinter or a
 * PDF. The painter is opened in the constructor and lives until finish(); the drawing and
 * measuring calls test active() first, so after a failed start or after finish() they do nothing
 * or give empty results. Pen, brush, colours, font and clip are remembered in ContextState. The
 * pen and clip are passed on to the painter when they change, while brush, colours and font are
 * applied by the call that draws. set_mapping puts a scale and offset under it all, after which
 * coordinates and clip are in mapped units.
 */
#include "platform/drawing/printer_context.h"

#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/drawing/qt_text.h"

namespace platform {

namespace {

// QRect takes a width and a height, so the half-open edges carry over: left 4 and right 10 give
// width 6, columns 4 to 9.
QRect to_qrect(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

Rect normalised(const Rect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

}  // namespace

PrinterContext::PrinterContext(QPagedPaintDevice* device) : device_(device) {
  ensure_gui_application();
  // The cast gives null for a PDF writer and for a null device, so both leave grey_only_ false.
  if (auto* printer = dynamic_cast<QPrinter*>(device)) grey_only_ = printer->colorMode() == QPrinter::GrayScale;
  painter_ = std::make_unique<QPainter>();
  if (!device_ || !painter_->begin(device_)) {
    // With the painter gone active() stays false, which is how open_pdf learns of the failure; the
    // size stays 0 x 0.
    painter_.reset();
    return;
  }
  width_ = device_->width();
  height_ = device_->height();
  dpi_x_ = device_->logicalDpiX();
  dpi_y_ = device_->logicalDpiY();
  clip_ = {0, 0, width_, height_};
  painter_->setRenderHint(QPainter::Antialiasing, false);
  apply_pen();
}

PrinterContext::~PrinterContext() { finish(); }

std::unique_ptr<PrinterContext> PrinterContext::open_pdf(const std::string& path, double width_mm, double height_mm,
                                                         int dpi, std::string* error) {
  ensure_gui_application();
  auto writer = std::make_unique<QPdfWriter>(QString::fromStdString(path));
  writer->setResolution(dpi);
  writer->setPageSize(QPageSize(QSizeF(width_mm, height_mm), QPageSize::Millimeter));
  writer->setPageMargins(QMarginsF(0, 0, 0, 0));
  writer->setCreator(QStringLiteral("Zorva"));
  QPdfWriter* raw = writer.get();
  // Declared after the writer, so on the failure return the context goes first and its device is
  // still alive.
  auto context = std::unique_ptr<PrinterContext>(new PrinterContext(raw));
  if (!context->active()) {
    if (error) *error = "cannot write the PDF file " + path;
    return nullptr;
  }
  context->owned_ = std::move(writer);
  return context;
}

bool PrinterContext::active() const { return painter_ && painter_->isActive(); }

bool PrinterContext::new_page() { return active() && device_->newPage(); }

// The painter must end before the device it paints on is destroyed, hence the order of the two
// resets. A second call, such as the destructor's after an explicit finish, finds no painter and
// returns true.
bool PrinterContext::finish() {
  if (!painter_) return true;
  bool ok = painter_->end();
  painter_.reset();
  owned_.reset();  // writes out a PDF of our own
  return ok;
}

DeviceFacts PrinterContext::facts() const {
  DeviceFacts f;
  f.width = width_;
  f.height = height_;
  f.colour_count = grey_only_ ? 2 : (1L << 24);
  f.true_colour = !grey_only_;
  f.printing = true;
  f.dpi_x = dpi_x_;
  f.dpi_y = dpi_y_;
  return f;
}

void PrinterContext::apply_pen() {
  if (!active()) return;
  if (pen_.style == PenStyle::Null) {
    painter_->setPen(Qt::NoPen);
    return;
  }
  QPen pen(qt::to_qcolor(pen_.colour));
  pen.setWidth(std::max(1, pen_.width));
  // Dashes and dots apply only to pens of width 0 or 1; a Dash pen of width 3 draws solid, as on
  // the raster context.
  if (pen_.width <= 1 && pen_.style == PenStyle::Dash) pen.setStyle(Qt::DashLine);
  if (pen_.width <= 1 && pen_.style == PenStyle::Dot) pen.setStyle(Qt::DotLine);
  pen.setCapStyle(pen_.width > 1 ? Qt::RoundCap : Qt::FlatCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter_->setPen(pen);
}

Pen PrinterContext::select_pen(const Pen& pen) {
  Pen old = ContextState::select_pen(pen);
  apply_pen();
  return old;
}

void PrinterContext::line_to(int x, int y) {
  if (active() && pen_.style != PenStyle::Null && (x != position_.x || y != position_.y))
    painter_->drawLine(QPoint(position_.x, position_.y), QPoint(x, y));
  // The position moves even when nothing was drawn (null pen, zero length, ended painting), so a
  // chain of lines goes on from the right point.
  position_ = {x, y};
}

void PrinterContext::polygon(const Point* points, int count) {
  if (!active() || !points || count < 2) return;
  QPolygon poly;
  poly.reserve(count);
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
  painter_->setBrush(brush_.solid ? QBrush(qt::to_qcolor(brush_.colour)) : QBrush(Qt::NoBrush));
  painter_->drawPolygon(poly, Qt::OddEvenFill);
  painter_->setBrush(Qt::NoBrush);
}

void PrinterContext::fill_rect(const Rect& rect, Colour colour) {
  if (!active()) return;
  painter_->fillRect(to_qrect(normalised(rect)), qt::to_qcolor(colour));
}

Colour PrinterContext::set_pixel(int x, int y, Colour colour) {
  // The painter would clip the pixel itself; the test is here so that the caller gets
  // INVALID_COLOUR for a pixel that cannot show.
  if (!active() || x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom) return INVALID_COLOUR;
  painter_->fillRect(QRect(x, y, 1, 1), qt::to_qcolor(colour));
  return colour & 0x00FFFFFFu;
}

Colour PrinterContext::get_pixel(int, int) const { return INVALID_COLOUR; }

void PrinterContext::blit_mono(int x, int y, int width, int height, const uint8_t* bits, int stride, BlitMode) {
  if (!active() || !bits || width <= 0 || height <= 0) return;
  QImage image(width, height, QImage::Format_RGB32);
  const QRgb colours[2] = {qt::to_qcolor(text_colour_).rgb(), qt::to_qcolor(background_colour_).rgb()};
  for (int r = 0; r < height; ++r) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(r));
    const uint8_t* src = bits + size_t(r) * size_t(stride);
    // Bit c is in byte c / 8, highest bit first: column 10 reads byte 1 shifted right by 5. The
    // bit then picks from colours, 0 text and 1 background.
    for (int c = 0; c < width; ++c) row[c] = colours[(src[c >> 3] >> (7 - (c & 7))) & 1];
  }
  painter_->drawImage(QPoint(x, y), image);
}

void PrinterContext::blit_bgr24(int x, int y, int width, int height, const uint8_t* bgr, int stride, BlitMode) {
  if (!active() || !bgr || width <= 0 || height <= 0) return;
  QImage image(width, height, QImage::Format_RGB32);
  for (int r = 0; r < height; ++r) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(r));
    const uint8_t* src = bgr + size_t(r) * size_t(stride);
    for (int c = 0; c < width; ++c) row[c] = qRgb(src[3 * c + 2], src[3 * c + 1], src[3 * c]);
  }
  painter_->drawImage(QPoint(x, y), image);
}

FontSpec PrinterContext::select_font(const FontSpec& font) {
  FontSpec old = ContextState::select_font(font);
  // The cached font belongs to the old request; text_font() makes the new one when it is next
  // needed.
  qfont_.reset();
  return old;
}

const QFont& PrinterContext::text_font() {
  if (!qfont_) qfont_ = std::make_unique<QFont>(qt::make_font(font_, device_, true));
  return *qfont_;
}

FontMetrics PrinterContext::font_metrics() {
  if (!active()) return {};
  return qt::metrics_of(text_font(), device_);
}

TextExtent PrinterContext::text_extent(std::string_view text) {
  if (!active()) return {};
  return qt::extent_of(text_font(), device_, qt::to_qstring(text, font_.symbol));
}

void PrinterContext::draw_text(int x, int y, std::string_view text) {
  if (!active() || text.empty()) return;
  qt::paint_text(*painter_, device_, text_font(),
                 {text_colour_, background_colour_, background_mode_, font_.escapement}, clip_, x, y,
                 qt::to_qstring(text, font_.symbol));
}

void PrinterContext::set_mapping(int offset_x, int offset_y, double scale_x, double scale_y) {
  // Written as a negation so that NaN is refused too; the old mapping and clip then stay in force.
  if (!(scale_x > 0.0) || !(scale_y > 0.0)) return;
  offset_x_ = offset_x;
  offset_y_ = offset_y;
  scale_x_ = scale_x;
  scale_y_ = scale_y;
  // The transform goes in before the clip, because the painter reads a clip rectangle in the
  // coordinates in force when it is set.
  if (active()) painter_->setWorldTransform(QTransform(scale_x, 0, 0, scale_y, offset_x, offset_y));
  set_clip_rect(device_bounds());
}

Rect PrinterContext::device_bounds() const {
  // Rounded inward so that no unit reaches past the device: with width 1000, offset 5 and scale 2,
  // left is ceil(-2.5) = -2 and right is floor(497.5) = 497, which land on pixels 1 and 999.
  return {static_cast<int>(std::ceil(-offset_x_ / scale_x_)), static_cast<int>(std::ceil(-offset_y_ / scale_y_)),
          static_cast<int>(std::floor((width_ - offset_x_) / scale_x_)),
          static_cast<int>(std::floor((height_ - offset_y_) / scale_y_))};
}

void PrinterContext::set_clip_rect(const Rect& rect) {
  Rect r = normalised(rect);
  const Rect bounds = device_bounds();
  clip_ = {std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
           std::min(r.bottom, bounds.bottom)};
  // A rectangle wholly outside the bounds comes out inverted, say left 500 and right 497; it is
  // collapsed to zero width so that clip_box() never gives right below left.
  if (clip_.right < clip_.left) clip_.right = clip_.left;
  if (clip_.bottom < clip_.top) clip_.bottom = clip_.top;
  if (active()) painter_->setClipRect(to_qrect(clip_));
}

}  // namespace platform
