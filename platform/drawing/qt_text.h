// Text on a Qt painter with the conventions of the drawing contexts: used
// by the raster and the printer context only (engine code never sees it).
#pragma once

#include <QFont>
#include <QPainter>
#include <QStaticText>
#include <QString>

#include <string_view>

#include "platform/drawing/draw_context.h"

namespace platform::qt {

inline QColor to_qcolor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The UTF-8 text as Qt text; with `symbol` the letters become Greek.
QString to_qstring(std::string_view utf8, bool symbol);

// The font of a request, sized in pixels of `device`.
QFont make_font(const FontSpec& spec, QPaintDevice* device, bool antialias);

FontMetrics metrics_of(const QFont& font, QPaintDevice* device);
TextExtent extent_of(const QFont& font, QPaintDevice* device, const QString& text);

struct TextStyle {
  Colour text = 0;
  Colour background = 0xFFFFFF;
  BackgroundMode mode = BackgroundMode::Opaque;
  int escapement = 0;  // tenths of a degree, counter-clockwise
};

// Draws the text with its cell's top-left corner at (x, y), clipped to
// `clip`, turned about (x, y) by the escapement.
void paint_text(QPainter& painter, QPaintDevice* device, const QFont& font, const TextStyle& style, const Rect& clip,
                int x, int y, const QString& text);

// The same for a text laid out before (see prepare_text), whose cell is
// `width` x `height` pixels.
void paint_text(QPainter& painter, const QFont& font, const TextStyle& style, const Rect& clip, int x, int y,
                const QStaticText& text, int width, int height);

// The text laid out once in the font, to be drawn again and again.
QStaticText prepare_text(const QFont& font, const QString& text);

}  // namespace platform::qt
