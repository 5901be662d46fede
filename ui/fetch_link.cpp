#include "ui/fetch_link.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "engine/runtime/trace.h"
#include "platform/files/settings_source.h"
#include "platform/system/notify_socket.h"
#include "platform/system/process.h"
#include "ui/window/posted_commands.h"
#include "ui/commands/view_commands.h"
#include "ui/application.h"
#include "ui/main_frame.h"

namespace {

// A notice is one short line; a sender gets this long to deliver it.
constexpr int kNoticeLimitBytes = 16;
constexpr int kNoticeWaitMs = 5000;

// Cleared when the application starts to quit, so that a fetcher ending
// late posts nothing to a window that is going away.
std::atomic<bool> application_running{true};

void post_redraw() {
  CZorva7App* app = the_app();
  if (app && app->main_frame() && app->main_frame()->view()) {
    post_command(app->main_frame()->view(), ID_REDRAW_REQUEST);
  }
}

}  // namespace

FetchNoticeListener::FetchNoticeListener(std::function<void()> on_redraw, QObject* parent)
    : QObject(parent), on_redraw_(std::move(on_redraw)), server_(new QLocalServer(this)) {
  const QString name = QString::fromStdString(platform::notify_socket_name());
  if (name.isEmpty()) {
    debug_log("No folder of the user's own can take the fetch notice socket: no notices are taken");
    return;
  }
  // The socket is made where it is named, never moved there over another:
  // its folder lets no one else in, and a name that is taken stays taken.
  server_->setSocketOptions(QLocalServer::NoOptions);
  connect(server_, &QLocalServer::newConnection, this, &FetchNoticeListener::take_connection);
  // A program running on the same working folder answers there: the
  // socket is its, and stays so.
  QLocalSocket probe;
  probe.connectToServer(name);
  if (probe.waitForConnected(500)) {
    probe.abort();
    debug_log("The fetch notice socket %s belongs to another running program", name.toLocal8Bit().constData());
    return;
  }
  if (server_->listen(name)) return;
  if (server_->serverError() == QAbstractSocket::AddressInUseError) {
    // A socket file that nobody answers on is left over from a run that
    // ended without cleaning up.
    QLocalServer::removeServer(name);
    if (server_->listen(name)) return;
  }
  debug_log("Cannot listen for fetch notices on %s: %s", name.toLocal8Bit().constData(),
            server_->errorString().toLocal8Bit().constData());
}

FetchNoticeListener::~FetchNoticeListener() { server_->close(); }

bool FetchNoticeListener::listening() const { return server_->isListening(); }

void FetchNoticeListener::take_connection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_notice(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      read_notice(socket);
      socket->deleteLater();
    });
    // A sender that says nothing in time is dropped.
    QTimer::singleShot(kNoticeWaitMs, socket, [socket] {
      debug_log("Dropped a fetch notice connection that sent nothing in time");
      socket->abort();
      socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0) read_notice(socket);
  }
}

void FetchNoticeListener::read_notice(QLocalSocket* socket) {
  if (socket->property("read").toBool()) return;
  const bool ended = socket->state() != QLocalSocket::ConnectedState;
  if (!socket->canReadLine() && socket->bytesAvailable() <= kNoticeLimitBytes && !ended) return;  // more to come
  socket->setProperty("read", true);
  const QByteArray text = socket->read(kNoticeLimitBytes + 1);
  if (text == platform::REDRAW_NOTICE) {
    on_redraw_();
  } else if (!text.isEmpty()) {
    std::string shown;
    for (const char c : text) shown += (c >= ' ' && c <= '~') ? c : '?';
    debug_log("Ignored a fetch notice that is not the redraw request: %s", shown.c_str());
  }
  socket->disconnectFromServer();
  socket->deleteLater();
}

bool start_skyfetch(const QStringList& arguments) {
  const std::string chosen = platform::setting("SKYFETCH_PROGRAM");
  const auto program = platform::find_program(chosen.empty() ? std::string("skyfetch") : chosen);
  if (!program) {
    debug_log("skyfetch cannot be found\n");
    return false;
  }
  static const bool watching_quit = [] {
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QObject::connect(app, &QCoreApplication::aboutToQuit, [] { application_running.store(false); });
    }
    return true;
  }();
  (void)watching_quit;
  std::vector<std::string> args{*program};
  for (const QString& argument : arguments) args.push_back(argument.toStdString());
  platform::ProgramOptions options;
  // The end is seen on a helper thread; the redraw is asked for on the
  // window's thread, while the application still runs.
  options.on_exit = [](const platform::ProgramResult& result) {
    if (result.exit_status != 0 || !application_running.load()) return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(app, [] { post_redraw(); }, Qt::QueuedConnection);
    }
  };
  const platform::ProgramResult started = platform::start_program(args, options);
  if (!started.started) {
    debug_log("skyfetch could not be started: %s\n", std::strerror(started.error));
    return false;
  }
  return true;
}

int start_skyfetch_for_engine(const char* const* arguments, int count) {
  QStringList list;
  for (int i = 0; i < count; ++i) list << QString::fromLocal8Bit(arguments[i]);
  return start_skyfetch(list) ? 1 : 0;
}

QStringList skyfetch_region_arguments(double ra_degrees, double dec_degrees, double radius_arcmin) {
  return {QString::asprintf("%.3f", ra_degrees), QString::asprintf("%.3f", dec_degrees),
          QString::asprintf("%.3f", radius_arcmin)};
}
