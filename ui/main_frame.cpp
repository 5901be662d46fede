#include "ui/main_frame.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>

#include <cstdint>
#include <cstring>

#include "engine/chart/chart_table.h"
#include "ui/window/posted_commands.h"
#include "ui/forms/message_box.h"
#include "ui/menus/menu_bar.h"
#include "ui/commands/view_commands.h"
#include "ui/forms/dialog_services.h"
#include "ui/help/help_window.h"
#include "ui/application.h"
#include "ui/window/trace_window.h"
#include "ui/window/window_state.h"

namespace {
// The share of the screen that a new, not maximised main window takes.
constexpr double kScreenShare = 0.8;

// The X protocol's DestroyNotify event: its code in the first byte (the top
// bit marks an event sent by another client), the destroyed window in bytes
// 8 to 11, in the host's byte order as the X library hands it on.
constexpr unsigned kXDestroyNotify = 17;
constexpr size_t kXDestroyedWindowByte = 8;

}  // namespace

// A window manager, a tool (xdotool windowclose) or the X server may destroy
// the main window's native window without the close message its close
// button sends; the window system plugin only forgets the window, and the
// program would run on with nothing to show and save nothing at its end.
// Seen here, the destruction ends the program as File > Exit does (the
// window state and the start-up file are saved); boxes that are open are
// closed first, as a termination signal closes them, so that their loops
// return and nothing waits for an answer no one can give.
class CMainFrame::NativeWindowWatch final : public QAbstractNativeEventFilter {
 public:
  explicit NativeWindowWatch(CMainFrame* frame) : frame_(frame) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~NativeWindowWatch() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
  }
  NativeWindowWatch(const NativeWindowWatch&) = delete;
  NativeWindowWatch& operator=(const NativeWindowWatch&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (gone_ || !message || type != "xcb_generic_event_t") return false;
    const auto* bytes = static_cast<const unsigned char*>(message);
    if ((bytes[0] & 0x7Fu) != kXDestroyNotify) return false;
    uint32_t window = 0;
    std::memcpy(&window, bytes + kXDestroyedWindowByte, sizeof window);
    // The frame's own window, as it is now: one the plugin replaced by a new
    // one is not the frame's any more.
    const WId own = frame_->internalWinId();
    if (window == 0 || own != static_cast<WId>(window)) return false;
    gone_ = true;
    close_boxes_for_the_end();
    post_command(frame_, ID_APP_EXIT);
    return false;
  }

 private:
  CMainFrame* frame_;
  bool gone_ = false;
};

CMainFrame::CMainFrame(CZorva7Doc* document) : view_(new CZorva7View(document, this)) {
  setCentralWidget(view_);
  // Shown by itself while the trace flag is set.
  new CTraceWnd(this);
  // Until the first paint builds the real menu bar from the menu file, the
  // bar holds one separator.
  menuBar()->setNativeMenuBar(false);
  menuBar()->addSeparator();
  // The hint of the button under the mouse shows here (the view's timer);
  // made now, so that the first hint does not resize the chart.
  statusBar()->setSizeGripEnabled(false);
  auto* print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
  QObject::connect(print, &QShortcut::activated, this, [this] { post_command(this, ID_FILE_PRINT); });
  // F1: help on the window or dialog now open.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::ApplicationShortcut);
  QObject::connect(help, &QShortcut::activated, this, [this] { post_command(this, ID_HELP); });
  if (const QScreen* screen = this->screen()) {
    const QSize available = screen->availableSize();
    resize(static_cast<int>(available.width() * kScreenShare), static_cast<int>(available.height() * kScreenShare));
  }
  native_window_watch_ = std::make_unique<NativeWindowWatch>(this);
}

CMainFrame::~CMainFrame() {
  native_window_watch_.reset();
  OnDestroy();
}

void CMainFrame::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  LoadToolbarBitmap(nullptr);
}

bool CMainFrame::SaveWindowState(std::string* error) {
  return write_window_state(WINDOW_STATE_FILE, windowState() & Qt::WindowMaximized, error);
}

bool CMainFrame::route_command(int id) { return view_->OnCmdMsg(id); }

bool CMainFrame::OnCommand(int id, const QString& text) {
  const auto word = static_cast<uint32_t>(id);
  if (word < ID_VIEW_COMMAND_LIMIT || (word >= ID_MARK_FIRST && word <= ID_MARK_LAST)) post_command(view(), id, text);
  route_command(id);
  if (id == ID_HELP && help_topic) {
    int changed = 0;
    ShowHelp(help_topic, FIRST_CHART_HANDLE, &changed);
  } else if (id == ID_HELP) {
    // F1 on the chart itself, with no dialog open: the help's contents.
    post_command(view(), CMD_HELP_CONTENTS);
  }
  return true;
}

bool CMainFrame::event(QEvent* event) {
  if (event->type() == CommandEvent::type_id()) {
    const auto* command = static_cast<CommandEvent*>(event);
    OnCommand(command->id(), command->argument());
    return true;
  }
  return QMainWindow::event(event);
}
