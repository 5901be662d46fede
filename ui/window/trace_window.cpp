/*
 * A repeating timer drives the window: each tick checks the engine's trace flag, shows or hides
 * the window to match, and asks for a repaint when the change counter differs from the one last
 * painted. Painting draws the whole cell grid and then the cursor.
 */
#include "ui/window/trace_window.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "platform/files/codepage.h"

namespace {
constexpr int kLookMs = 200;
constexpr int kTraceOnValue = 9;
}  // namespace

void toggle_trace_flag() { trace_flag = trace_flag ? 0 : kTraceOnValue; }

CTraceWnd::CTraceWnd(QWidget* owner) : QWidget(owner, Qt::Tool), timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("trace"));
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  const QFontMetrics metrics(font());
  cell_ = QSize(metrics.horizontalAdvance(QLatin1Char('M')), metrics.height());
  setFixedSize(cell_.width() * TRACE_COLUMNS, cell_.height() * TRACE_ROWS);
  setWindowTitle(QString::fromStdString(get_text(2281).value_or("Trace")));
  connect(timer_, &QTimer::timeout, this, &CTraceWnd::refresh);
  // The timer keeps running while the window is hidden, since only a tick notices that the flag
  // has been set.
  timer_->start(kLookMs);
}

void CTraceWnd::refresh() {
  if (!trace_flag) {
    if (isVisible()) hide();
    return;
  }
  if (!isVisible()) show();
  if (trace_screen_changes() != shown_changes_) update();
}

void CTraceWnd::paintEvent(QPaintEvent*) {
  // Recorded before the cells are read, so a change made after this point still differs at the
  // next tick.
  shown_changes_ = trace_screen_changes();
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.setPen(Qt::white);
  const QFontMetrics metrics(font());
  const TraceCell* cells = trace_screen();
  for (int row = 0; row < TRACE_ROWS; ++row) {
    QString text;
    for (int column = 0; column < TRACE_COLUMNS; ++column) {
      const auto byte = static_cast<unsigned char>(cells[row * TRACE_COLUMNS + column].character);
      // A text screen shows its bytes in code page 437; control characters
      // show as blanks.
      const char32_t shown = byte < 32 ? U' ' : platform::byte_to_unicode(platform::CodePage::Oem437, byte);
      text += QString::fromUcs4(&shown, 1);
    }
    painter.drawText(0, row * cell_.height() + metrics.ascent(), text);
  }
  // The cursor: a bar under its cell.
  const int cursor = trace_cursor();
  // With 80 columns, cursor 165 is column 5 of row 2; the bar fills the bottom two pixels of that
  // cell.
  painter.fillRect((cursor % TRACE_COLUMNS) * cell_.width(), (cursor / TRACE_COLUMNS + 1) * cell_.height() - 2,
                   cell_.width(), 2, Qt::white);
}
