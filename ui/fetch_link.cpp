#include "ui/fetch_link.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cstring>
#include <string>

#include "engine/trace.h"
#include "platform/notify_socket.h"
#include "platform/settings_source.h"
#include "ui/commands.h"
#include "ui/mainfrm.h"
#include "ui/zorva7.h"
#include "ui/zorva7view.h"

namespace {

// A notice is one short line; a sender gets this long to deliver it.
constexpr int kNoticeLimitBytes = 16;
constexpr int kNoticeWaitMs = 5000;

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
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &FetchNoticeListener::take_connection);
  if (server_->listen(name)) return;
  if (server_->serverError() == QAbstractSocket::AddressInUseError) {
    // Another running program owns the socket: leave it to that one.  A
    // socket file that nobody answers on is left over from a run that
    // ended without cleaning up.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) {
      debug_log("The fetch notice socket %s belongs to another running program", name.toLocal8Bit().constData());
      return;
    }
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
  QString program = QString::fromStdString(platform::setting("SKYFETCH_PROGRAM"));
  if (program.isEmpty()) {
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("skyfetch"));
    program = QFileInfo(beside).isExecutable() ? beside : QStandardPaths::findExecutable(QStringLiteral("skyfetch"));
  }
  if (program.isEmpty() || !QFileInfo(program).isAbsolute()) {
    debug_log("skyfetch cannot be found");
    return false;
  }
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(program);
  process->setArguments(arguments);
  process->setWorkingDirectory(QDir::currentPath());
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, process, [process](int exit_code, QProcess::ExitStatus status) {
    if (status == QProcess::NormalExit && exit_code == 0) post_redraw();
    process->deleteLater();
  });
  process->start();
  if (!process->waitForStarted(5000)) {
    debug_log("skyfetch could not be started: %s", process->errorString().toLocal8Bit().constData());
    delete process;
    return false;
  }
  return true;
}

QStringList skyfetch_region_arguments(double ra_degrees, double dec_degrees, double radius_arcmin) {
  return {QString::asprintf("%.3f", ra_degrees), QString::asprintf("%.3f", dec_degrees),
          QString::asprintf("%.3f", radius_arcmin)};
}
