/*
 * Keeps the drawing state of a context and turns font and text requests into Qt fonts,
 * measurements and painted text. Strings go through to_qstring, fonts through make_font, and both
 * paint_text overloads end in paint_cell, which clips, places, turns and fills the text cell. Cell
 * heights are ascent plus descent throughout, so measured extents agree with the painted
 * background. Pens made on the heap are counted in two atomic counters shared by create_pen and
 * delete_pen. ensure_gui_application supplies the application object when the process has none.
 */
#include "platform/drawing/draw_context.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/drawing/qt_text.h"

namespace platform {

namespace {

std::atomic<long> pens_alive{0};
// Goes up with each create_pen and is not lowered by delete_pen, unlike pens_alive.
std::atomic<long> pens_made{0};

}  // namespace

Pen* create_pen(PenStyle style, int width, Colour colour) {
  ++pens_alive;
  ++pens_made;
  return new Pen{style, width, colour};
}

// The pen must come from create_pen, or the live count drifts. Null returns before the count is
// touched.
void delete_pen(Pen* pen) {
  if (!pen) return;
  --pens_alive;
  delete pen;
}

long live_pen_count() { return pens_alive; }
long created_pen_count() { return pens_made; }

DrawContext::~DrawContext() = default;

// Each setter here hands back the value it replaces, so a caller can put the old state back
// afterwards.
Pen ContextState::select_pen(const Pen& pen) { return std::exchange(pen_, pen); }
Brush ContextState::select_brush(const Brush& brush) { return std::exchange(brush_, brush); }
RasterOp ContextState::set_raster_op(RasterOp op) { return std::exchange(op_, op); }
// The mask keeps the low 24 bits, so 0xFF102030 is stored as 0x102030, and a later call returns
// that masked value.
Colour ContextState::set_text_colour(Colour colour) { return std::exchange(text_colour_, colour & 0xFFFFFFu); }
Colour ContextState::set_background_colour(Colour colour) {
  return std::exchange(background_colour_, colour & 0xFFFFFFu);
}
BackgroundMode ContextState::set_background_mode(BackgroundMode mode) { return std::exchange(background_mode_, mode); }
FontSpec ContextState::select_font(const FontSpec& font) { return std::exchange(font_, font); }

// The tables are indexed by distance from the first letter: 'c' gives index 2, chi. Digits,
// punctuation and everything else outside the two ranges pass unchanged.
char32_t symbol_font_char(char32_t c) {
  // The Greek letter a symbol font places on each Latin letter, a to z.
  static const char32_t lower[26] = {U'α', U'β', U'χ', U'δ', U'ε', U'φ', U'γ', U'η', U'ι', U'ϕ', U'κ', U'λ', U'μ',
                                     U'ν', U'ο', U'π', U'θ', U'ρ', U'σ', U'τ', U'υ', U'ϖ', U'ω', U'ξ', U'ψ', U'ζ'};
  static const char32_t upper[26] = {U'Α', U'Β', U'Χ', U'Δ', U'Ε', U'Φ', U'Γ', U'Η', U'Ι', U'ϑ', U'Κ', U'Λ', U'Μ',
                                     U'Ν', U'Ο', U'Π', U'Θ', U'Ρ', U'Σ', U'Τ', U'Υ', U'ς', U'Ω', U'Ξ', U'Ψ', U'Ζ'};
  if (c >= U'a' && c <= U'z') return lower[c - U'a'];
  if (c >= U'A' && c <= U'Z') return upper[c - U'A'];
  return c;
}

void ensure_gui_application() {
  if (QCoreApplication::instance()) return;
  // Without a display of our own (a tool, a test), draw without a screen.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt keeps references to argc and argv for the life of the application object, so these must be
  // static too.
  static int argc = 1;
  static char name[] = "zorva";
  static char* argv[] = {name, nullptr};
  // Lives to the end of the process, like the application of the program.
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

namespace qt {

QString to_qstring(std::string_view utf8, bool symbol) {
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  if (!symbol) return text;
  QString out;
  // Walks whole code points, so a character outside the 16-bit range is not split into surrogates.
  for (char32_t c : text.toUcs4()) {
    char32_t g = symbol_font_char(c);
    out += QString::fromUcs4(&g, 1);
  }
  return out;
}

QFont make_font(const FontSpec& spec, QPaintDevice* device, bool antialias) {
  QFont font(spec.face.empty() ? QStringLiteral("DejaVu Sans") : QString::fromStdString(spec.face));
  font.setStyleHint(QFont::SansSerif);
  // Zero or a negative weight means normal, 400; others are held to 100 to 900, so 950 becomes
  // 900.
  int weight = spec.weight <= 0 ? 400 : std::clamp(spec.weight, 100, 900);
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(spec.italic);
  font.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
  // The sign picks the meaning: negative is the em size itself, positive the full cell height,
  // zero a default of 16 pixels.
  if (spec.height < 0) {
    font.setPixelSize(-spec.height);
  } else if (spec.height > 0) {
    // A cell height: scale the em size until ascent + descent matches.
    font.setPixelSize(spec.height);
    QFontMetrics m(font, device);
    int cell = m.ascent() + m.descent();
    // With height 20 and a measured cell of 24, the size becomes 20 * 20 / 24, rounded to 17. The
    // floor of 1 is needed because Qt rejects a pixel size of zero.
    if (cell > 0 && cell != spec.height)
      font.setPixelSize(std::max(1, static_cast<int>(std::lround(double(spec.height) * spec.height / cell))));
  } else {
    font.setPixelSize(16);
  }
  return font;
}

FontMetrics metrics_of(const QFont& font, QPaintDevice* device) {
  QFontMetrics m(font, device);
  FontMetrics out;
  out.ascent = m.ascent();
  out.descent = m.descent();
  out.height = out.ascent + out.descent;
  // The part of the cell beyond the em size, held at zero for fonts whose cell is smaller than it.
  out.internal_leading = std::max(0, out.height - font.pixelSize());
  out.average_width = m.averageCharWidth();
  out.max_width = m.maxWidth();
  return out;
}

TextExtent extent_of(const QFont& font, QPaintDevice* device, const QString& text) {
  QFontMetrics m(font, device);
  return {m.horizontalAdvance(text), m.ascent() + m.descent()};
}

namespace {

// The text cell of `width` x `height` at (x, y), turned by the escapement,
// its background filled when opaque; `draw` then draws the text at the
// cell's top-left corner.
template <typename Draw>
void paint_cell(QPainter& painter, const QFont& font, const TextStyle& style, const Rect& clip, int x, int y,
                int width, int height, Draw draw) {
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  painter.save();
  // Set before the translation and rotation, so the clip stays upright in the caller's coordinates
  // while the text turns.
  painter.setClipRect(QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
  painter.translate(x, y);
  // The escapement is in tenths of a degree, counter-clockwise, while Qt turns clockwise; 900
  // becomes rotate(-90). Whole turns are skipped.
  if (style.escapement % 3600 != 0) painter.rotate(-style.escapement / 10.0);
  if (style.mode == BackgroundMode::Opaque) painter.fillRect(QRect(0, 0, width, height), to_qcolor(style.background));
  painter.setFont(font);
  painter.setPen(to_qcolor(style.text));
  draw();
  painter.restore();
}

}  // namespace

void paint_text(QPainter& painter, QPaintDevice* device, const QFont& font, const TextStyle& style, const Rect& clip,
                int x, int y, const QString& text) {
  if (text.isEmpty()) return;
  QFontMetrics m(font, device);
  // drawText places the baseline, so the ascent moves it down to put the cell's top at y.
  paint_cell(painter, font, style, clip, x, y, m.horizontalAdvance(text), m.ascent() + m.descent(),
             [&] { painter.drawText(QPoint(0, m.ascent()), text); });
}

// Static text is placed by its top-left corner, so no ascent is added. The width and height passed
// in size only the opaque background.
void paint_text(QPainter& painter, const QFont& font, const TextStyle& style, const Rect& clip, int x, int y,
                const QStaticText& text, int width, int height) {
  if (text.text().isEmpty()) return;
  paint_cell(painter, font, style, clip, x, y, width, height, [&] { painter.drawStaticText(QPointF(0, 0), text); });
}

QStaticText prepare_text(const QFont& font, const QString& text) {
  QStaticText prepared(text);
  prepared.setTextFormat(Qt::PlainText);
  prepared.setPerformanceHint(QStaticText::AggressiveCaching);
  // Lays the text out ahead for this font and no transform; painting with another font or a
  // rotation makes Qt lay it out again.
  prepared.prepare(QTransform(), font);
  return prepared;
}

}  // namespace qt

}  // namespace platform

#if defined(__SANITIZE_ADDRESS__)
// The font configuration library keeps a few blocks to the end of the
// process without a pointer the leak checker can see; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
