#include "ui/window/main_frame.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>

#include "ui/commands/posted_commands.h"
#include "ui/menus/menu_bar.h"
#include "ui/view/chart_view.h"
#include "ui/window/application.h"
#include "ui/window/trace_window.h"
#include "ui/window/window_state.h"

namespace {
// The share of the screen that a new, not maximised main window takes.
constexpr double kScreenShare = 0.8;
}  // namespace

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
}

CMainFrame::~CMainFrame() { OnDestroy(); }

void CMainFrame::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  LoadToolbarBitmap(nullptr);
}

bool CMainFrame::SaveWindowState(std::string* error) {
  return write_window_state(WINDOW_STATE_FILE, windowState() & Qt::WindowMaximized, error);
}

bool CMainFrame::route_command(int id) { return view_->OnCmdMsg(id); }

bool CMainFrame::event(QEvent* event) {
  if (event->type() == CommandEvent::type_id()) {
    const auto* command = static_cast<CommandEvent*>(event);
    OnCommand(command->id(), command->argument());
    return true;
  }
  return QMainWindow::event(event);
}
