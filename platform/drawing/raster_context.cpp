#include "platform/drawing/raster_context.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/drawing/qt_text.h"

namespace platform {

namespace {

__extension__ typedef __int128 wide_int;

// RGB32 pixels are 0xFFRRGGBB; our colours 0x00BBGGRR.
inline uint32_t to_pixel(Colour c) { return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }
inline Colour from_pixel(uint32_t p) { return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16); }

// The pixels of a run from which on the C library fills it: its fill of
// 4-byte words picks the widest stores of the processor it runs on, and
// its call costs nothing beside a run this long.
constexpr int64_t kLongRun = 256;

// Sets the pixels [p, end) to one value, 8 at a time through 32-byte
// copies, which the compiler makes vector stores (std::fill is left a store
// a pixel): a whole-frame clear is 2 million pixels.  A long run (the rows
// of the ground and of the frame) goes to the C library's fill.
inline void fill_pixels(uint32_t* p, uint32_t* end, uint32_t pixel) {
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  if (end - p >= kLongRun) {
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(pixel), size_t(end - p));
    return;
  }
  uint32_t block[8];
  std::fill(std::begin(block), std::end(block), pixel);
  for (; end - p >= 8; p += 8) std::memcpy(p, block, sizeof block);
  std::fill(p, end, pixel);
}

inline wide_int ceil_div(wide_int a, wide_int b) {  // b > 0
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

inline int64_t floor_div(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The pattern of a styled one-pixel pen: `on` pixels drawn out of every
// `period`; period 0 draws every pixel.
struct DashPattern {
  int on = 0;
  int period = 0;
};

DashPattern pattern_of(const Pen& pen) {
  if (pen.width > 1) return {};  // wide pens draw solid whatever their style
  switch (pen.style) {
    case PenStyle::Dash: return {18, 24};
    case PenStyle::Dot: return {3, 6};
    default: return {};
  }
}

Rect normalised(const Rect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

Rect intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Narrows [jlo, jhi) to the steps j at which start + step * j lies in
// [lo, hi) (step is +1 or -1).
void narrow_exact(int64_t start, int64_t step, int64_t lo, int64_t hi, int64_t& jlo, int64_t& jhi) {
  if (step > 0) {
    jlo = std::max(jlo, lo - start);
    jhi = std::min(jhi, hi - start);
  } else {
    jlo = std::max(jlo, start - hi + 1);
    jhi = std::min(jhi, start - lo + 1);
  }
}

// The same for the minor axis of a line, whose offset after j major steps
// is about j * minor / major; the range found is widened by `margin` and
// the caller still tests each pixel.
void narrow_minor(int64_t start, int64_t step, int64_t minor, int64_t major, int64_t lo, int64_t hi, int64_t margin,
                  int64_t& jlo, int64_t& jhi) {
  double klo = step > 0 ? double(lo - start) : double(start - hi + 1);
  double khi = step > 0 ? double(hi - start) : double(start - lo + 1);
  if (minor == 0) {
    if (klo > 0 || khi <= 0) jhi = jlo;  // the line's row or column lies outside
    return;
  }
  double per = double(major) / double(minor);
  double a = std::floor((klo - 1.0) * per) - double(margin);
  double b = std::ceil((khi + 1.0) * per) + double(margin);
  if (a > double(jlo)) jlo = a > 9e18 ? std::numeric_limits<int64_t>::max() : int64_t(a);
  if (b < double(jhi)) jhi = b < -9e18 ? std::numeric_limits<int64_t>::min() : int64_t(b);
}

// The pixels of a line by the midpoint rule: step j along the major axis
// has the minor offset k = ceil((2 minor j - n) / 2n), n the major length.
struct LineWalk {
  int64_t n, minor, major_start, minor_start, major_step, minor_step;
  bool x_major;

  LineWalk(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t dx = x1 >= x0 ? x1 - x0 : x0 - x1;
    const int64_t dy = y1 >= y0 ? y1 - y0 : y0 - y1;
    n = std::max(dx, dy);
    x_major = dx >= dy;
    minor = x_major ? dy : dx;
    major_start = x_major ? x0 : y0;
    minor_start = x_major ? y0 : x0;
    major_step = (x_major ? x1 >= x0 : y1 >= y0) ? 1 : -1;
    minor_step = (x_major ? y1 >= y0 : x1 >= x0) ? 1 : -1;
  }

  // Narrows [jlo, jhi) to the steps that can fall in the clip widened by
  // `margin` pixels (exactly along the major axis, a little wider across).
  void narrow(const Rect& c, int64_t margin, int64_t& jlo, int64_t& jhi) const {
    const int64_t major_lo = x_major ? c.left : c.top, major_hi = x_major ? c.right : c.bottom;
    const int64_t minor_lo = x_major ? c.top : c.left, minor_hi = x_major ? c.bottom : c.right;
    narrow_exact(major_start, major_step, major_lo - margin, major_hi + margin, jlo, jhi);
    if (n > 0)
      narrow_minor(minor_start, minor_step, minor, n, minor_lo - margin, minor_hi + margin, margin + 2, jlo, jhi);
    jlo = std::max<int64_t>(jlo, 0);
  }

  // Sets every pixel of the line, the end pixel left out, when all of them
  // lie on the image: the same pixels as walk, stepping a pointer instead
  // of forming and testing each pixel's coordinates.
  template <bool kXor>
  void fill_solid(uint32_t* bits, int64_t stride, uint32_t pixel) const {
    const int64_t major_stride = x_major ? major_step : major_step * stride;
    const int64_t minor_stride = x_major ? minor_step * stride : minor_step;
    uint32_t* p = bits + (x_major ? minor_start * stride + major_start : major_start * stride + minor_start);
    const uint32_t bits_of_xor = pixel & 0x00FFFFFFu;
    int64_t e = n;
    for (int64_t j = 0; j < n; ++j) {
      if constexpr (kXor) *p ^= bits_of_xor;
      else *p = pixel;
      e -= 2 * minor;
      if (e < 0) {
        p += minor_stride;
        e += 2 * n;
      }
      p += major_stride;
    }
  }

  // Calls f(x, y, j) for the steps jlo .. jhi - 1.
  template <typename F>
  void walk(int64_t jlo, int64_t jhi, F f) const {
    if (jlo >= jhi) return;
    const int64_t nn = std::max<int64_t>(n, 1);
    // From the first pixel k is 0 and e is n, without the wide division.
    int64_t e = nn, kk = 0;
    if (jlo > 0) {
      const wide_int k = ceil_div(wide_int(2) * minor * jlo - nn, wide_int(2) * nn);
      e = int64_t(wide_int(nn) - wide_int(2) * minor * jlo + wide_int(2) * nn * k);
      kk = int64_t(k);
    }
    for (int64_t j = jlo; j < jhi; ++j) {
      const int64_t a = major_start + major_step * j;
      const int64_t b = minor_start + minor_step * kk;
      if (x_major) f(a, b, j);
      else f(b, a, j);
      e -= 2 * minor;
      if (e < 0) {
        ++kk;
        e += 2 * nn;
      }
    }
  }
};

// The part of a width x height block placed at (x, y) that lies in the
// clip: columns [c0, c1) and rows [r0, r1) of the block.
struct BlockClip {
  int64_t c0, c1, r0, r1;
};

BlockClip clip_block(const Rect& clip, int x, int y, int width, int height) {
  return {std::max<int64_t>(0, int64_t(clip.left) - x), std::min<int64_t>(width, int64_t(clip.right) - x),
          std::max<int64_t>(0, int64_t(clip.top) - y), std::min<int64_t>(height, int64_t(clip.bottom) - y)};
}

}  // namespace

// Odd-even fill: row y is sampled along y + 1/2; a pixel is inside when its
// centre lies between an odd and the next even crossing, so a polygon's
// right and bottom edges are left out, as with rectangles.
//
// An edge's crossing of row y is the first pixel whose centre is at or
// right of x0 + (y + 1/2 - y0) dx / dy, ceil(N(y) / D) with
// N(y) = 4 x0 dy + (4 (y - y0) + 2) dx - 2 dy and D = 4 dy.  N grows by
// 4 dx a row, so the crossing is found once in wide arithmetic where the
// edge enters the rows drawn and then stepped with its remainder: the
// ground of a chart is a hundred polygons over a thousand rows.
struct RasterContext::PolygonEdge {
  int64_t top, bottom;  // rows [top, bottom)
  int64_t x0, y0, dx, dy;  // from its upper end, dy > 0
  int64_t cross = 0;       // ceil(N / D) at the current row
  int64_t rest = 0;        // cross * D - N, in [0, D)
  int64_t step = 0, step_rest = 0;  // 4 dx = step * D + step_rest, step_rest in [0, D)
  int64_t d = 0;

  void start_at(int64_t y) {
    const wide_int n = wide_int(4) * x0 * dy + wide_int(4 * (y - y0) + 2) * dx - wide_int(2) * dy;
    d = 4 * dy;
    const wide_int q = ceil_div(n, d);
    cross = int64_t(q);
    rest = int64_t(q * d - n);
    step = floor_div(4 * dx, d);
    step_rest = 4 * dx - step * d;
  }
  void next_row() {
    cross += step;
    rest -= step_rest;
    if (rest < 0) {
      ++cross;
      rest += d;
    }
  }
};

RasterContext::RasterContext(int width, int height, Colour fill)
    : owned_(std::make_unique<QImage>(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32)) {
  image_ = owned_.get();
  if (!image_->isNull()) image_->fill(to_pixel(fill));
  attach();
}

RasterContext::RasterContext(QImage* image) : image_(image) { attach(); }

RasterContext::~RasterContext() { end_text(); }

QImage* RasterContext::image() {
  end_text();
  // Whoever gets the image may copy it, or change it: the next drawing asks
  // the image for its pixels again.
  bits_known_ = false;
  return image_;
}

void RasterContext::end_text() {
  if (painter_) painter_->end();
  painter_.reset();
  painted_bits_ = nullptr;
}

void RasterContext::attach() {
  if (!image_->isNull() && image_->format() != QImage::Format_RGB32)
    *image_ = image_->convertToFormat(QImage::Format_RGB32);
  width_ = image_->isNull() ? 0 : image_->width();
  height_ = image_->isNull() ? 0 : image_->height();
  clip_ = {0, 0, width_, height_};
  refresh();
}

void RasterContext::refresh() {
  // The pixels last asked for stay the image's own while the image holds
  // them alone and its cache key (a new one for new pixels and for every
  // call of bits()) has not moved since: asking again, which tests for a
  // copy to make and counts a new key, cost more than most of the lines
  // and marks of a chart that each drawing call starts with.
  if (bits_known_ && image_->cacheKey() == bits_key_ && image_->isDetached()) return;
  if (width_ == 0 || height_ == 0) {
    bits_ = nullptr;
    return;
  }
  bits_ = reinterpret_cast<uint32_t*>(image_->bits());
  stride_ = image_->bytesPerLine() / 4;
  bits_key_ = image_->cacheKey();
  bits_known_ = true;
}

DeviceFacts RasterContext::facts() const {
  DeviceFacts f;
  f.width = width_;
  f.height = height_;
  f.colour_count = 1L << 24;
  f.true_colour = true;
  f.printing = false;
  f.dpi_x = f.dpi_y = 96;
  return f;
}

Pen RasterContext::select_pen(const Pen& pen) {
  Pen old = ContextState::select_pen(pen);
  if (pen_.width < 1) pen_.width = 1;
  dash_phase_ = 0;
  return old;
}

void RasterContext::line_to(int x, int y) {
  refresh();
  const Point from = position_;
  position_ = {x, y};
  // Most lines of a chart are short solid strokes inside the clip (the
  // marks of asteroids, grid and figure pieces: tens of thousands a
  // redraw): they are stepped here, with none of segment's narrowing,
  // patterns or wide pens to decide.  A row goes to segment's span.
  if (pen_.style == PenStyle::Solid && pen_.width <= 1 && bits_ && from.y != y && inside_clip(from.x, from.y) &&
      inside_clip(x, y)) {
    const LineWalk line(from.x, from.y, x, y);
    const uint32_t pixel = to_pixel(pen_.colour);
    if (op_ == RasterOp::Xor) line.fill_solid<true>(bits_, stride_, pixel);
    else line.fill_solid<false>(bits_, stride_, pixel);
    return;
  }
  segment(from.x, from.y, x, y);
}

inline void RasterContext::plot(int64_t x, int64_t y, uint32_t pixel, bool xor_op) {
  if (!inside_clip(x, y)) return;
  uint32_t* p = bits_ + y * stride_ + x;
  *p = xor_op ? (*p ^ (pixel & 0x00FFFFFFu)) : pixel;
}

void RasterContext::span(int y, int64_t x0, int64_t x1, uint32_t pixel, bool xor_op) {
  if (y < clip_.top || y >= clip_.bottom) return;
  int64_t a = std::max<int64_t>(x0, clip_.left);
  int64_t b = std::min<int64_t>(x1, clip_.right);
  if (a >= b) return;
  uint32_t* p = bits_ + y * stride_ + a;
  uint32_t* end = bits_ + y * stride_ + b;
  if (xor_op) {
    uint32_t x = pixel & 0x00FFFFFFu;
    for (; p < end; ++p) *p ^= x;
  } else {
    fill_pixels(p, end, pixel);
  }
}

// One line from (x0, y0) towards (x1, y1), the end pixel left out.  The
// pixels are those of the midpoint rule, computed from the whole line even
// when only a piece of it lies in the clip.
void RasterContext::segment(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  if (pen_.style == PenStyle::Null || !bits_) return;
  if (pen_.width > 1) {
    wide_segment(x0, y0, x1, y1);
    return;
  }
  const uint32_t pixel = to_pixel(pen_.colour);
  const bool xor_op = op_ == RasterOp::Xor;
  const DashPattern pattern = pattern_of(pen_);
  const LineWalk line(x0, y0, x1, y1);
  if (line.n == 0) return;
  if (y0 == y1 && pattern.period == 0) {
    span(int(y0), x1 > x0 ? x0 : x1 + 1, x1 > x0 ? x1 : x0 + 1, pixel, xor_op);
    return;
  }
  int64_t jlo = 0, jhi = line.n;
  // A line with both ends in the clip lies in it whole (the short marks of
  // a chart mostly): nothing to narrow, and a solid one needs no test of
  // its pixels.
  if (!inside_clip(x0, y0) || !inside_clip(x1, y1)) {
    line.narrow(clip_, 0, jlo, jhi);
  } else if (pattern.period == 0) {
    if (xor_op) line.fill_solid<true>(bits_, stride_, pixel);
    else line.fill_solid<false>(bits_, stride_, pixel);
    return;
  }
  line.walk(jlo, jhi, [&](int64_t x, int64_t y, int64_t j) {
    if (pattern.period == 0 || (dash_phase_ + j) % pattern.period < pattern.on) plot(x, y, pixel, xor_op);
  });
  if (pattern.period) dash_phase_ = (dash_phase_ + line.n) % pattern.period;
}

// A line of a pen wider than one pixel: a round pen tip of the pen's width
// stamped at every pixel of the line, both ends included.  The covered
// pixels are gathered row by row first so that an XOR pen changes each
// pixel once.
void RasterContext::wide_segment(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const int w = pen_.width;
  const int lo_off = -(w / 2), hi_off = (w - 1) / 2;
  const double centre = (w % 2 == 0) ? 0.5 : 0.0;
  const double r2 = (w / 2.0) * (w / 2.0);
  // The tip's extent in each of its rows.
  int tip_lo[64], tip_hi[64];
  const int tip_rows = std::min(hi_off - lo_off + 1, 64);
  for (int i = 0; i < tip_rows; ++i) {
    double dy = lo_off + i + centre;
    tip_lo[i] = 1;
    tip_hi[i] = 0;
    for (int dx = lo_off; dx <= hi_off; ++dx) {
      double fx = dx + centre;
      if (fx * fx + dy * dy <= r2) {
        if (tip_lo[i] > tip_hi[i]) tip_lo[i] = dx;
        tip_hi[i] = dx;
      }
    }
  }
  const int64_t row_min = std::max<int64_t>(clip_.top, std::min(y0, y1) + lo_off);
  const int64_t row_max = std::min<int64_t>(clip_.bottom - 1, std::max(y0, y1) + hi_off);
  if (row_min > row_max) return;
  rows_.assign(size_t(row_max - row_min + 1),
               Span{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()});
  const LineWalk line(x0, y0, x1, y1);
  int64_t jlo = 0, jhi = line.n + 1;  // both ends
  line.narrow(clip_, w + 2, jlo, jhi);
  line.walk(jlo, jhi, [&](int64_t px, int64_t py, int64_t) {
    for (int i = 0; i < tip_rows; ++i) {
      const int64_t row = py + lo_off + i;
      if (row < row_min || row > row_max || tip_lo[i] > tip_hi[i]) continue;
      Span& s = rows_[size_t(row - row_min)];
      s.lo = std::min(s.lo, px + tip_lo[i]);
      s.hi = std::max(s.hi, px + tip_hi[i]);
    }
  });
  const uint32_t pixel = to_pixel(pen_.colour);
  const bool xor_op = op_ == RasterOp::Xor;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].lo <= rows_[i].hi) span(int(row_min + int64_t(i)), rows_[i].lo, rows_[i].hi + 1, pixel, xor_op);
}

void RasterContext::polygon(const Point* points, int count) {
  refresh();
  if (!points || count < 2 || !bits_) return;
  if (brush_.solid && count >= 3) {
    std::vector<PolygonEdge>& edges = polygon_edges_;
    edges.clear();
    int64_t ymin = std::numeric_limits<int64_t>::max(), ymax = std::numeric_limits<int64_t>::min();
    for (int i = 0; i < count; ++i) {
      const Point& a = points[i];
      const Point& b = points[(i + 1) % count];
      if (a.y == b.y) continue;
      PolygonEdge e{std::min(a.y, b.y), std::max(a.y, b.y), a.x, a.y, int64_t(b.x) - a.x, int64_t(b.y) - a.y};
      if (e.dy < 0) {
        e.x0 = b.x;
        e.y0 = b.y;
        e.dx = -e.dx;
        e.dy = -e.dy;
      }
      edges.push_back(e);
      ymin = std::min(ymin, e.top);
      ymax = std::max(ymax, e.bottom);
    }
    std::sort(edges.begin(), edges.end(),
              [](const PolygonEdge& a, const PolygonEdge& b) { return a.top < b.top; });
    const int64_t first = std::max<int64_t>(ymin, clip_.top);
    const int64_t last = std::min<int64_t>(ymax, clip_.bottom);  // exclusive
    const uint32_t pixel = to_pixel(brush_.colour);
    const bool xor_op = op_ == RasterOp::Xor;
    std::vector<PolygonEdge*>& active = polygon_active_;
    std::vector<int64_t>& cross = polygon_crossings_;
    active.clear();
    size_t next = 0;
    for (int64_t y = first; y < last; ++y) {
      while (next < edges.size() && edges[next].top <= y) {
        PolygonEdge* e = &edges[next++];
        if (e->bottom <= y) continue;
        e->start_at(y);
        active.push_back(e);
      }
      active.erase(std::remove_if(active.begin(), active.end(), [y](const PolygonEdge* e) { return e->bottom <= y; }),
                   active.end());
      cross.clear();
      for (PolygonEdge* e : active) {
        cross.push_back(e->cross);
        e->next_row();
      }
      // Mostly two crossings: the sort is left for the rows with more.
      if (cross.size() == 2) {
        if (cross[0] > cross[1]) std::swap(cross[0], cross[1]);
      } else {
        std::sort(cross.begin(), cross.end());
      }
      for (size_t i = 0; i + 1 < cross.size(); i += 2) span(int(y), cross[i], cross[i + 1], pixel, xor_op);
    }
  }
  if (pen_.style != PenStyle::Null) {
    for (int i = 0; i < count; ++i) {
      const Point& a = points[i];
      const Point& b = points[(i + 1) % count];
      segment(a.x, a.y, b.x, b.y);
    }
  }
}

void RasterContext::fill_rect(const Rect& rect, Colour colour) {
  refresh();
  if (!bits_) return;
  Rect r = intersect(normalised(rect), clip_);
  if (r.left >= r.right || r.top >= r.bottom) return;
  // A long row is filled by the C library, each row anew: that is nearly
  // twice as fast as copying the first row into the others, which counts
  // for the clear of a whole frame.  Short rows are filled once and copied:
  // a copy from a row in the cache beats filling each one 8 pixels at a
  // time.
  const uint32_t pixel = to_pixel(colour);
  if (r.right - r.left >= kLongRun) {
    for (int y = r.top; y < r.bottom; ++y) span(y, r.left, r.right, pixel, false);
    return;
  }
  span(r.top, r.left, r.right, pixel, false);
  const uint32_t* first = bits_ + int64_t(r.top) * stride_ + r.left;
  const size_t bytes = size_t(r.right - r.left) * sizeof(uint32_t);
  for (int y = r.top + 1; y < r.bottom; ++y) std::memcpy(bits_ + int64_t(y) * stride_ + r.left, first, bytes);
}

Colour RasterContext::set_pixel(int x, int y, Colour colour) {
  if (!inside_clip(x, y)) return INVALID_COLOUR;
  refresh();
  bits_[y * stride_ + x] = to_pixel(colour);
  return colour & 0x00FFFFFFu;
}

Colour RasterContext::get_pixel(int x, int y) const {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return INVALID_COLOUR;
  const uint32_t* row = reinterpret_cast<const uint32_t*>(image_->constScanLine(y));
  return from_pixel(row[x]);
}

void RasterContext::blit_mono(int x, int y, int width, int height, const uint8_t* bits, int stride, BlitMode mode) {
  refresh();
  if (!bits || !bits_ || width <= 0 || height <= 0) return;
  const uint32_t colours[2] = {to_pixel(text_colour_), to_pixel(background_colour_)};
  const BlockClip b = clip_block(clip_, x, y, width, height);
  // The mode is settled once for the block, not at each pixel: a glyph
  // cell is blitted for each character of a label.
  const auto rows = [&](auto set) {
    for (int64_t r = b.r0; r < b.r1; ++r) {
      const uint8_t* src = bits + r * stride;
      uint32_t* dst = bits_ + (y + r) * stride_ + x;
      for (int64_t c = b.c0; c < b.c1; ++c) set(dst[c], colours[(src[c >> 3] >> (7 - (c & 7))) & 1]);
    }
  };
  if (mode == BlitMode::Invert)
    rows([](uint32_t& d, uint32_t pixel) { d ^= pixel & 0x00FFFFFFu; });
  else
    rows([](uint32_t& d, uint32_t pixel) { d = pixel; });
}

void RasterContext::blit_bgr24(int x, int y, int width, int height, const uint8_t* bgr, int stride, BlitMode mode) {
  refresh();
  if (!bgr || !bits_ || width <= 0 || height <= 0) return;
  const BlockClip b = clip_block(clip_, x, y, width, height);
  for (int64_t r = b.r0; r < b.r1; ++r) {
    const uint8_t* src = bgr + r * stride;
    uint32_t* dst = bits_ + (y + r) * stride_ + x;
    for (int64_t c = b.c0; c < b.c1; ++c) {
      const uint8_t* s = src + 3 * c;
      uint32_t pixel = uint32_t(s[0]) | (uint32_t(s[1]) << 8) | (uint32_t(s[2]) << 16);
      dst[c] = mode == BlitMode::Invert ? dst[c] ^ pixel : (0xFF000000u | pixel);
    }
  }
}

FontSpec RasterContext::select_font(const FontSpec& font) {
  FontSpec old = ContextState::select_font(font);
  current_ = nullptr;
  return old;
}

// A text hash that finds a std::string key by a std::string_view.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A run of text pixels in row `row` of a text's cell, columns [x0, x1).
struct RasterContext::InkRun {
  int row, x0, x1;
};

// One font drawn in: its window-system font, made on first use and kept,
// and the extents of the texts measured in it, for the resolution of the
// images it was made for.  A chart selects a few fonts over and over (a
// label in its class's font, then the font before it again) and measures
// the same labels in them on every redraw, and the window system's shaping
// of a text costs more than the rest of placing its label: the entries are
// kept for the process, whatever context asks, since the window makes a
// context for each redraw.
struct RasterContext::FontEntry {
  FontSpec spec;
  int dpi_x = 0, dpi_y = 0;
  std::unique_ptr<QFont> font;
  std::unordered_map<std::string, TextExtent, TextHash, std::equal_to<>> extents;
  // The texts drawn in it, laid out, and their cells.
  struct Laid {
    QStaticText text;
    int width = 0;
    // The pixels the painter sets for the text, as runs along rows from the
    // cell's top-left corner, when it sets each one wholly to the text colour
    // (unturned text in a font that is not smoothed): then they are set
    // here without a painter, which costs several times the text's pixels.
    std::vector<InkRun> ink;
    bool inked = false;
  };
  std::unordered_map<std::string, Laid, TextHash, std::equal_to<>> laid;
  int height = -1;  // of its cell, once measured
};

RasterContext::FontEntry& RasterContext::font_entry() {
  if (current_) return *current_;
  // Never freed: contexts keep their addresses, and the window-system fonts
  // are not to be destroyed after the application that made them.
  static std::mutex lock;
  static auto* entries = new std::vector<std::unique_ptr<FontEntry>>();
  const int dpi_x = image_->logicalDpiX(), dpi_y = image_->logicalDpiY();
  const auto same = [&](const FontEntry& e) {
    const FontSpec& s = e.spec;
    return e.dpi_x == dpi_x && e.dpi_y == dpi_y && s.height == font_.height && s.weight == font_.weight &&
           s.italic == font_.italic && s.escapement == font_.escapement && s.symbol == font_.symbol &&
           s.face == font_.face;
  };
  std::lock_guard<std::mutex> hold(lock);
  for (const auto& entry : *entries)
    if (same(*entry)) return *(current_ = entry.get());
  entries->push_back(std::make_unique<FontEntry>());
  FontEntry& made = *entries->back();
  made.spec = font_;
  made.dpi_x = dpi_x;
  made.dpi_y = dpi_y;
  return *(current_ = &made);
}

namespace {
// Guards the fonts and extents of the shared entries.
std::mutex font_entries_lock;
}  // namespace

const QFont& RasterContext::text_font() {
  FontEntry& entry = font_entry();
  std::lock_guard<std::mutex> hold(font_entries_lock);
  if (!entry.font) {
    ensure_gui_application();
    // Not smoothed: every text pixel is the text colour, as on the chart's
    // other drawing.
    entry.font = std::make_unique<QFont>(qt::make_font(font_, image_, false));
  }
  return *entry.font;
}

FontMetrics RasterContext::font_metrics() { return qt::metrics_of(text_font(), image_); }

TextExtent RasterContext::text_extent(std::string_view text) {
  FontEntry& entry = font_entry();
  {
    std::lock_guard<std::mutex> hold(font_entries_lock);
    if (const auto known = entry.extents.find(text); known != entry.extents.end()) return known->second;
  }
  const TextExtent extent = qt::extent_of(text_font(), image_, qt::to_qstring(text, font_.symbol));
  // A bound on what is kept: the labels of a few charts.
  constexpr size_t kKeptExtents = 20000;
  std::lock_guard<std::mutex> hold(font_entries_lock);
  if (entry.extents.size() >= kKeptExtents) entry.extents.clear();
  entry.extents.emplace(std::string(text), extent);
  return extent;
}

namespace {

// The pixels the painter sets for a laid text whose cell is width x height,
// drawn white on black into a scratch image with room around the cell for
// strokes that reach out of it.  False when a pixel is set only in part (a
// smoothed glyph), whose colour would depend on the pixel beneath, or when
// the ink reaches the scratch image's edge and so may have been cut.
template <typename Run>
bool take_ink(const QFont& font, const QImage& like, const QStaticText& text, int width, int height,
              std::vector<Run>& ink) {
  const int pad = 2 * std::max(height, 8);
  const int w = width + 2 * pad, h = height + 2 * pad;
  QImage scratch(w, h, QImage::Format_RGB32);
  if (scratch.isNull()) return false;
  scratch.setDotsPerMeterX(like.dotsPerMeterX());
  scratch.setDotsPerMeterY(like.dotsPerMeterY());
  constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
  scratch.fill(kBlack);
  {
    QPainter painter(&scratch);
    qt::paint_text(painter, font, {0xFFFFFF, 0, BackgroundMode::Transparent, 0}, {0, 0, w, h}, pad, pad, text, width,
                   height);
  }
  ink.clear();
  for (int r = 0; r < h; ++r) {
    const auto* row = reinterpret_cast<const uint32_t*>(scratch.constScanLine(r));
    for (int c = 0; c < w;) {
      if (row[c] == kBlack) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < w && row[c] == kWhite) ++c;
      if (c == start) return false;  // neither unset nor wholly set
      if (r == 0 || r == h - 1 || start == 0 || c == w) return false;
      ink.push_back({r - pad, start - pad, c - pad});
    }
  }
  return true;
}

}  // namespace

void RasterContext::draw_ink(int x, int y, int width, int height, const std::vector<InkRun>& ink) {
  if (background_mode_ == BackgroundMode::Opaque) fill_rect({x, y, x + width, y + height}, background_colour_);
  const uint32_t pixel = to_pixel(text_colour_);
  for (const InkRun& run : ink) {
    const int64_t row = int64_t(y) + run.row;
    if (row < clip_.top || row >= clip_.bottom) continue;
    const int64_t x0 = std::max<int64_t>(int64_t(x) + run.x0, clip_.left);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + run.x1, clip_.right);
    if (x0 < x1) std::fill(bits_ + row * stride_ + x0, bits_ + row * stride_ + x1, pixel);
  }
}

void RasterContext::draw_text(int x, int y, std::string_view text) {
  if (!bits_ || text.empty()) return;
  const QFont& font = text_font();
  refresh();
  FontEntry& entry = font_entry();
  const FontEntry::Laid* laid = nullptr;
  {
    std::lock_guard<std::mutex> hold(font_entries_lock);
    if (const auto known = entry.laid.find(text); known != entry.laid.end()) laid = &known->second;
  }
  if (!laid) {
    const QString shown = qt::to_qstring(text, font_.symbol);
    FontEntry::Laid made{qt::prepare_text(font, shown), qt::extent_of(font, image_, shown).width, {}, false};
    if (entry.height < 0) entry.height = qt::metrics_of(font, image_).height;
    if (font_.escapement % 3600 == 0) made.inked = take_ink(font, *image_, made.text, made.width, entry.height, made.ink);
    constexpr size_t kKeptTexts = 20000;  // a bound, as for the extents
    std::lock_guard<std::mutex> hold(font_entries_lock);
    if (entry.laid.size() >= kKeptTexts) entry.laid.clear();
    laid = &entry.laid.emplace(std::string(text), std::move(made)).first->second;
  }
  if (laid->inked) {
    draw_ink(x, y, laid->width, entry.height, laid->ink);
    return;
  }
  // A painter draws into the pixels it was opened on: when the image has
  // been copied since and so given new pixels, it is opened anew.
  if (painter_ && painted_bits_ != bits_) end_text();
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(image_);
    painted_bits_ = bits_;
  }
  qt::paint_text(*painter_, font, {text_colour_, background_colour_, background_mode_, font_.escapement}, clip_, x, y,
                 laid->text, laid->width, entry.height);
}

void RasterContext::set_clip_rect(const Rect& rect) { clip_ = intersect(normalised(rect), {0, 0, width_, height_}); }

}  // namespace platform
