// The window program's side of the catalogue fetcher: starting skyfetch,
// and the local socket on which a skyfetch started by hand asks for a
// redraw.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;

// Listens on the notice socket of the working folder
// (platform/system/notify_socket.h) while it lives, unless a running program
// answers there already: a live socket is never replaced.  A connection that
// sends exactly the redraw notice calls on_redraw; anything else is logged
// and ignored.
class FetchNoticeListener final : public QObject {
 public:
  explicit FetchNoticeListener(std::function<void()> on_redraw, QObject* parent = nullptr);
  ~FetchNoticeListener() override;
  FetchNoticeListener(const FetchNoticeListener&) = delete;
  FetchNoticeListener& operator=(const FetchNoticeListener&) = delete;

  bool listening() const;

 private:
  void take_connection();
  void read_notice(QLocalSocket* socket);

  std::function<void()> on_redraw_;
  QLocalServer* server_;
};

// Starts skyfetch in the working folder with its arguments as a list (no
// shell sees them), without waiting.  The process is kept; when it ends
// with exit code 0 the view is asked to redraw (command 2999).  False when
// it could not be started.  The program is the setting SKYFETCH_PROGRAM,
// else skyfetch beside the running program, else skyfetch on PATH.
bool start_skyfetch(const QStringList& arguments);

// start_skyfetch for the engine's StartSkyfetch (engine/services/ui_services.h):
// nonzero when it started.
int start_skyfetch_for_engine(const char* const* arguments, int count);

// The arguments of a region query (RA and Dec in degrees, radius in
// arcminutes): "%.3f" of each.
QStringList skyfetch_region_arguments(double ra_degrees, double dec_degrees, double radius_arcmin);
