/*
 * Turns requests to redraw into drawing passes and shows or prints the result. Resizing, showing,
 * a redraw command and the end of printing all go through Invalidate, which posts an event;
 * event() then starts the pass, which draws into image_ and asks for a paint. Screen drawing,
 * bitmap files and printing share one chart in the engine and differ by the parameters set just
 * before redraw_chart. Whatever a drawing changes for itself must therefore be put back or set
 * anew before the next one.
 */
#include "ui/view/chart_view.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegion>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimerEvent>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/pipeline/handle_interface.h"
#include "engine/runtime/heap.h"
#include "platform/drawing/printer_context.h"
#include "platform/drawing/raster_context.h"
#include "ui/window/posted_commands.h"
#include "ui/view/chart_bitmap_file.h"
#include "ui/window/shell_services.h"
#include "ui/view/chart_document.h"
#include "ui/window/window_state.h"

// Belongs to the view: its constructor allocates the copy and its destructor frees it and sets
// null, after which RestoreStartDirectory does nothing.
char* start_directory = nullptr;

namespace {

constexpr int kScreenColours = 16;
// Both sides must be greater than this: 10 x 10 is skipped, 11 x 11 is drawn.
constexpr int kSmallestDrawnSide = 10;
constexpr int kTimerMilliseconds = 500;
// The number handed to OnTimer. Qt chooses its own id for the running timer, kept in timer_id_, so
// the two must not be compared.
constexpr int kTimerId = 1;
// How long a note stays in the status bar.
constexpr int kNoteMilliseconds = 20000;

// The star-size law values are given for 180 dots per inch.
constexpr int kSizeLawDpi = 180;
// Margins up to half an inch lie within what the printer cannot print anyway.
constexpr int kMarginAllowance = 50;

// Qt keeps override cursors on a stack, so this counts the ones pushed by BeginWaitCursor and not
// yet popped.
int wait_cursors = 0;

}  // namespace

void BeginWaitCursor() {
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  ++wait_cursors;
}

// The static local registers the type once; a new number at a later call would make event() miss
// passes already posted.
QEvent::Type drawing_pass_event_type() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void RestoreStartDirectory() {
  if (start_directory && ::chdir(start_directory) != 0) {
    // The folder is gone: the engine goes on in the current one.
  }
}

// Pops as many cursors as were counted: after two calls of BeginWaitCursor one call here ends
// both, and a further call does nothing.
void SetArrowCursor() {
  for (; wait_cursors > 0; --wait_cursors) QApplication::restoreOverrideCursor();
}

CChartView::CChartView(CZorva7Doc* document, QWidget* parent) : QWidget(parent), document_(document) {
  // The chart covers the whole window: the background is never erased.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  // Moves without a button highlight the chart buttons.
  setMouseTracking(true);
  char folder[PATH_MAX];
  // When getcwd fails, start_directory stays as it was and no folder is recorded.
  if (::getcwd(folder, sizeof folder)) {
    const size_t size = std::strlen(folder) + 1;
    start_directory = static_cast<char*>(MEM_ALLOC(static_cast<uint32_t>(size)));
    if (start_directory) std::memcpy(start_directory, folder, size);
  }
}

CChartView::~CChartView() {
  MEM_FREE(start_directory);
  start_directory = nullptr;
}

int CChartView::chart() const { return document_ ? document_->chart() : -1; }

// Posting instead of drawing at once keeps the engine from being entered from inside the caller.
// Qt's event queue takes ownership of the new event.
void CChartView::Invalidate() {
  if (draw_requested_) return;
  draw_requested_ = true;
  QCoreApplication::postEvent(this, new QEvent(drawing_pass_event_type()));
}

// Keeps the old picture at the top left, so there is something to show until the next drawing:
// growing from 800 x 600 to 1000 x 600 adds a black strip 200 wide. A view without area still gets
// a 1 x 1 image, since a null image cannot be painted on.
void CChartView::fit_image_to_view() {
  const QSize size = this->size().expandedTo(QSize(1, 1));
  if (image_.size() == size) return;
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  if (!image_.isNull()) {
    QPainter painter(&image);
    painter.drawImage(0, 0, image_);
  }
  image_ = std::move(image);
}

void CChartView::run_drawing_pass() {
  // Cleared before drawing, so that a request made during the pass posts another pass instead of
  // being dropped.
  draw_requested_ = false;
  fit_image_to_view();
  {
    platform::RasterContext dc(&image_);
    OnDraw(&dc);
  }
  update();
}

void CChartView::OnDraw(platform::RasterContext* dc) {
  if (first_paint_flag_) {
    RestoreStartDirectory();
    RebuildMenuBar();
    first_paint_flag_ = false;
    // The new menu bar usually changes the client area, which asks for the
    // next pass; ask for it here in case it did not.
    Invalidate();
    return;
  }
  DrawChart(dc, 0, 0, nullptr);
}

int CChartView::DrawChart(platform::RasterContext* dc, int width, int height, const char* file) {
  const int h = chart();
  if (timer_start_flag_) {
    timer_start_flag_ = false;
    timer_id_ = startTimer(kTimerMilliseconds);
  }
  busy_ = 1;
  // One zero side alone is not replaced; such a size fails the test below and nothing is drawn.
  if (width == 0 && height == 0) {
    width = this->width();
    height = this->height();
  }
  set_chart_pixel_size(h, width, height);
  set_chart_param_int(h, PARAM_COLOURS, kScreenColours);
  // 256 colours leave true colour off, 257 turn it on.
  if (static_cast<long>(dc->facts().colour_count) > TRUE_COLOUR_DEPTH) set_chart_param_int(h, PARAM_TRUE_COLOUR, 1);
  RestoreStartDirectory();

  int result = 0;
  if (width > kSmallestDrawnSide && height > kSmallestDrawnSide) {
    BeginWaitCursor();
    if (draw_direct_flag && !file) {
      redraw_chart(h, dc);
    } else {
      // Has the format of the target image, so the copy back needs no conversion.
      QImage bitmap(width, height, dc->image()->format());
      bitmap.fill(Qt::black);
      {
        platform::RasterContext memory(&bitmap);
        redraw_chart(h, &memory);
      }
      if (file) {
        result = WriteBmp(bitmap, file);
      } else {
        QPainter painter(dc->image());
        // Replaces the target's pixels instead of blending with them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, bitmap);
      }
    }
    // A newly drawn chart carries no XOR frame; XORing the old rectangle again would add one
    // instead of removing it.
    highlight_rect_ = QRect();
    if (!file && identify_found_) {
      // What "More about the object" and the information window then tell
      // of is the object found.
      identify_found_ = false;
      get_object_info_at_point(h, found_place_, 1, nullptr, 0);
      note_found_identified();
    }
    // Comes after the off-screen bitmap is copied, which would otherwise cover the mark. A bitmap
    // file is written without it.
    if (!file && found_mark_) draw_pick_mark(h, dc, found_place_);
    SetArrowCursor();
    if (!file) ++drawn_count_;
  }

  // Reset even when the size was too small to draw, so the setting does not carry over to a later
  // drawing on a device with fewer colours.
  set_chart_param_int(h, PARAM_TRUE_COLOUR, 0);
  busy_ = 0;
  update_scope_marker(h, nullptr, 0);
  UpdateScopeMenuItems();
  return result;
}

// Removes the mark by drawing it a second time at the same place, which spares a redraw of the
// chart. This relies on image_ still holding the mark there, and fit_image_to_view keeps it
// through a change of size. An identification still waiting is dropped even when there is no mark.
void CChartView::clear_found_mark() {
  identify_found_ = false;
  if (!found_mark_) return;
  found_mark_ = false;
  fit_image_to_view();
  {
    platform::RasterContext dc(&image_);
    draw_pick_mark(chart(), &dc, found_place_);
  }
  update();
}

bool CChartView::OnPreparePrinting(QPrinter* printer) {
  printer->setFromTo(1, 1);
  QPrintDialog dialog(printer, this);
  dialog.setMinMax(1, 1);
  return dialog.exec() == QDialog::Accepted;
}

// Lends the screen's chart to the printer: saves the star-size laws, sets printer parameters,
// draws through a scaled mapping, then returns the chart to screen settings. The preview may call
// this repeatedly, so the laws must be restored each time or they would grow with every call.
void CChartView::OnPrint(QPrinter* printer) {
  const int h = chart();
  platform::PrinterContext dc(printer);
  const platform::DeviceFacts facts = dc.facts();
  // Kept at 1 or more because both resolutions are used as divisors.
  const int64_t dpi_x = std::max(1, facts.dpi_x);
  const int64_t dpi_y = std::max(1, facts.dpi_y);
  const int32_t old_law_1 = chart_param_int(h, PARAM_STAR_SIZE_LAW_1);
  const int32_t old_law_2 = chart_param_int(h, PARAM_STAR_SIZE_LAW_2);

  busy_ = 1;
  // The page in square logical units of 1 / d inch.
  const int64_t right = facts.width;
  const int64_t bottom = facts.height;
  // The finer resolution sets the unit for both axes. At 600 x 300 dpi a page of 4800 x 3000 dots
  // gives d = 600 and a height of 600 * 3000 / 300 = 6000, so the page is 4800 x 6000 units and
  // scale_y is 0.5.
  const int64_t d = std::max(dpi_x, dpi_y);
  int64_t page_width = right, page_height = bottom;
  if (dpi_x > dpi_y) {
    page_height = dpi_x * bottom / dpi_y;
  } else {
    page_width = dpi_y * right / dpi_x;
  }

  set_chart_param_int(h, PARAM_PRINTER_DPI_X, static_cast<int32_t>(dpi_x));
  set_chart_param_int(h, PARAM_PRINTER_DPI_Y, static_cast<int32_t>(dpi_y));
  // A law value of 90 at 600 dpi becomes 600 * 90 / 180 + 1 = 301. Adding 1 keeps a small value
  // from being rounded down to zero.
  set_chart_param_int(h, PARAM_STAR_SIZE_LAW_1, static_cast<int32_t>(d * old_law_1 / kSizeLawDpi + 1));
  set_chart_param_int(h, PARAM_STAR_SIZE_LAW_2, static_cast<int32_t>(d * old_law_2 / kSizeLawDpi + 1));
  set_chart_param_int(h, PARAM_OUTPUT_KIND, OUTPUT_PRINTER);

  // Left, top, right and bottom in hundredths of an inch; these defaults give no offset when the
  // chart supplies none. With d = 600 a left margin of 100 moves the chart (100 - 50) * 600 / 100
  // = 300 units, half an inch.
  int32_t margins[4] = {kMarginAllowance, kMarginAllowance, kMarginAllowance, kMarginAllowance};
  if (const void* at = chart_param_ptr(h, PARAM_PRINT_MARGINS)) std::memcpy(margins, at, sizeof margins);
  const int64_t left_offset = (margins[0] - kMarginAllowance) * d / 100;
  const int64_t top_offset = (margins[1] - kMarginAllowance) * d / 100;
  const int64_t chart_width = page_width - (margins[0] + margins[2] - 2 * kMarginAllowance) * d / 100;
  const int64_t chart_height = page_height - (margins[1] + margins[3] - 2 * kMarginAllowance) * d / 100;

  // Logical (x, y) lands on device (x + left offset, y + top offset) scaled
  // by the viewport over the page.
  const double scale_x = page_width > 0 ? static_cast<double>(right) / page_width : 1.0;
  const double scale_y = page_height > 0 ? static_cast<double>(bottom) / page_height : 1.0;
  // The offsets are turned into device dots here: 300 units down at a scale of 0.5 are 150 dots.
  dc.set_mapping(static_cast<int>(left_offset * scale_x), static_cast<int>(top_offset * scale_y), scale_x, scale_y);

  int colours = 2;
  // Colour needs both the low bit of the colour mode and a printer with more than two colours;
  // otherwise the chart is printed in two.
  if ((chart_param_int(h, PARAM_COLOUR_MODE) & 1) && facts.colour_count > 2) {
    set_chart_param_int(h, PARAM_TRUE_COLOUR, 1);
    colours = kScreenColours;
  }
  set_chart_param_int(h, PARAM_COLOURS, colours);

  // Margins that use up the page leave no room for a chart; the drawing is skipped, but the
  // clean-up below still runs.
  if (chart_width > 0 && chart_height > 0) {
    set_chart_pixel_size(h, static_cast<int>(chart_width), static_cast<int>(chart_height));
    dc.set_clip_rect({0, 0, static_cast<int>(chart_width) + 1, static_cast<int>(chart_height) + 1});
    BeginWaitCursor();
    RestoreStartDirectory();
    redraw_chart(h, &dc);
  }
  dc.finish();

  // Pixel size and colour count are not restored here, because DrawChart sets both again in the
  // pass requested below.
  set_chart_param_int(h, PARAM_STAR_SIZE_LAW_1, old_law_1);
  set_chart_param_int(h, PARAM_STAR_SIZE_LAW_2, old_law_2);
  set_chart_param_int(h, PARAM_OUTPUT_KIND, OUTPUT_SCREEN);
  set_chart_param_int(h, PARAM_TRUE_COLOUR, 0);
  SetArrowCursor();
  busy_ = 0;
  Invalidate();
}

void CChartView::OnFilePrint() {
  QPrinter* printer = shell_services.printer();
  if (!printer) return;
  if (!OnPreparePrinting(printer)) return;
  OnBeginPrinting();
  OnPrint(printer);
  OnEndPrinting();
}

void CChartView::OnFilePrintPreview() {
  QPrinter* printer = shell_services.printer();
  if (!printer) return;
  printer->setFromTo(1, 1);
  QPrintPreviewDialog preview(printer, this);
  // The dialog emits this whenever it needs the page drawn, and hands over the printer to draw on.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { OnPrint(target); });
  preview.exec();
}

bool CChartView::OnCmdMsg(int id) {
  switch (id) {
    case ID_FILE_PRINT: OnFilePrint(); return true;
    case ID_FILE_PRINT_PREVIEW: OnFilePrintPreview(); return true;
    default: break;
  }
  return shell_services.application_command(id);
}

void CChartView::ShowNote(const QString& text) {
  auto* frame = qobject_cast<QMainWindow*>(window());
  // Without a QMainWindow as top-level window the note is dropped.
  if (frame) frame->statusBar()->showMessage(text, kNoteMilliseconds);
}

void CChartView::OnCommand(int id, const QString&) { OnCmdMsg(id); }

bool CChartView::takes_before_shortcuts(const QKeyEvent*) const { return false; }

void CChartView::OnTimer(int) {}

int CChartView::RebuildMenuBar() { return 0; }

int CChartView::UpdateScopeMenuItems() { return 0; }

void CChartView::note_found_identified() {}

// The view's own event types are numbers registered at run time, so they are compared one by one
// before QWidget sees the event.
bool CChartView::event(QEvent* event) {
  if (event->type() == drawing_pass_event_type()) {
    run_drawing_pass();
    return true;
  }
  if (event->type() == QEvent::ShortcutOverride && takes_before_shortcuts(static_cast<QKeyEvent*>(event))) {
    // The key comes to keyPressEvent instead of opening a menu.
    event->accept();
    return true;
  }
  if (event->type() == CommandEvent::type_id()) {
    const auto* command = static_cast<CommandEvent*>(event);
    // Another program has written new data for the chart.
    if (command->id() == ID_REDRAW_REQUEST) {
      Invalidate();
      return true;
    }
    OnCommand(command->id(), command->argument());
    return true;
  }
  return QWidget::event(event);
}

void CChartView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  // The image lies unscaled at the widget's origin, so the same rectangle serves as source and
  // target. With the background never erased, this copy and the black fill must together cover the
  // whole area.
  painter.drawImage(area.topLeft(), image_, area);
  // Parts of a grown window that the image does not cover yet.
  const QRegion outside = QRegion(area) - QRegion(image_.rect());
  for (const QRect& part : outside) painter.fillRect(part, Qt::black);
}

void CChartView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The image is not resized here but in the pass, so a run of resize events before it costs one
  // drawing.
  Invalidate();
}

void CChartView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Keys go to the chart unless a dialog or a menu has them.
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
  Invalidate();
}

void CChartView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_id_) {
    OnTimer(kTimerId);
    return;
  }
  QWidget::timerEvent(event);
}
