// Zorva7, the window program: the chart in its main window.
//
// With ZORVA_SCREENSHOT set to a file name, the program saves a screenshot
// of its main window as a PNG file there as soon as the first chart has
// been painted, and ends (used by the tests that run it on a virtual screen
// and by the whole-process timing of tools/side-by-side).  With
// ZORVA_SCREENSHOT_CHART_SIZE the window is sized so that the chart is of
// that size, with or without a screenshot (the key-press timing of
// tools/side-by-side runs the program on with it).
#include <QEvent>
#include <QLayout>
#include <QImage>
#include <QPixmap>
#include <QTimer>


#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "platform/files/png_file.h"
#include "platform/files/working_folder.h"
#include "ui/forms/message_box.h"
#include "ui/commands/view_commands.h"
#include "ui/application.h"
#include "ui/main_frame.h"
#include "ui/termination.h"

namespace {

// ZORVA_SCREENSHOT_CHART_SIZE ("1920x1080"): the size the chart of the
// screenshot is drawn at; the main window is sized round it.
constexpr const char* kScreenshotChartSize = "ZORVA_SCREENSHOT_CHART_SIZE";

std::optional<QSize> wanted_chart_size() {
  const char* text = std::getenv(kScreenshotChartSize);
  int width = 0, height = 0;
  char rest = 0;
  if (!text || std::sscanf(text, "%dx%d%c", &width, &height, &rest) != 2 || width < 1 || height < 1 ||
      width > 16384 || height > 16384)
    return std::nullopt;
  return QSize(width, height);
}

// Watches the view: when it paints a chart it has drawn (with no other
// drawing asked for), the window is saved as soon as that paint has reached
// the screen, and the program ends.
class ScreenshotWhenPainted : public QObject {
 public:
  ScreenshotWhenPainted(CZorva7App& app, QString file) : QObject(&app), app_(app), file_(std::move(file)) {
    app.main_frame()->view()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    CMainFrame* frame = app_.main_frame();
    if (saving_ || !frame || watched != frame->view()) return false;
    if (event->type() == QEvent::Paint) {
      const CZorva7View* view = frame->view();
      if (view->drawn_count() > 0 && !view->redraw_pending()) {
        saving_ = true;
        // After this paint event the window's picture is sent to the
        // screen; the event loop comes back here once that is done.
        QTimer::singleShot(0, this, [this] { save(); });
      }
    }
    return false;
  }

 private:
  void save() {
    CMainFrame* shown = app_.main_frame();
    if (!shown) return;
    // The window's widgets drawn into a picture: what the last paint sent
    // to the screen, without reading it back from the X server.
    // Saved as 24-bit colour by the platform's fast PNG writer: packing the
    // picture then costs less than drawing the chart did.
    QImage shot = shown->grab().toImage();
    if (shot.format() != QImage::Format_RGB32 && shot.format() != QImage::Format_ARGB32 &&
        shot.format() != QImage::Format_ARGB32_Premultiplied)
      shot.convertTo(QImage::Format_RGB32);
    std::string error;
    if (!platform::write_png_file(file_.toStdString(), shot.constBits(), shot.width(), shot.height(),
                                  static_cast<long>(shot.bytesPerLine()), &error))
      std::fprintf(stderr, "Zorva7: cannot write the screenshot %s: %s\n", qPrintable(file_), error.c_str());
    shown->close();
  }

  CZorva7App& app_;
  QString file_;
  bool saving_ = false;
};

// A view of fixed size, and the main window fixed to what its layout needs
// round it: no change of the window (the menu bar that the first drawing
// pass builds) asks for a second drawing.
void fix_chart_size(CMainFrame* frame, const QSize& chart_size) {
  frame->view()->setFixedSize(chart_size);
  if (QLayout* layout = frame->layout()) layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace

int main(int argc, char** argv) {
  CZorva7App app(argc, argv);
  std::string error;
  if (!platform::enter_working_folder(&error)) {
    // Before the working folder the language file is not known: the
    // failure is worded in English.
    std::fprintf(stderr, "Zorva7: %s\n", error.c_str());
    show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString("Zorva7 cannot start: " + error));
    return 1;
  }
  end_on_termination_signals(&app);
  const char* shot = std::getenv("ZORVA_SCREENSHOT");
  // A run that ends by itself cannot wait for an OK: its messages go to
  // standard error.
  if (shot && *shot) {
    set_message_box_hook([](const QString&, const QString& text) {
      std::fprintf(stderr, "Zorva7: %s\n", text.toLocal8Bit().constData());
    });
  }
  app.init_instance();
  // Told to end while start-up showed a box: no event loop is started.
  if (ending()) {
    app.close_document();
    return 0;
  }
  if (!app.main_frame()) return 1;
  if (const std::optional<QSize> size = wanted_chart_size()) fix_chart_size(app.main_frame(), *size);
  if (shot && *shot) new ScreenshotWhenPainted(app, QString::fromLocal8Bit(shot));
  const int result = CZorva7App::exec();
  app.close_document();
  return result;
}
