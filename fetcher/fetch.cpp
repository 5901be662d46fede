/*
 * Fetches one web address into a file and, separately, tells the main window to redraw. FetchUrl
 * opens the output, lets get() stream the body into it, follows at most one redirect, and commits
 * the file only when verdict() accepts the answer. Progress dots go to stdout and errors to
 * stderr. The calls block, get() by running a local event loop, so a QCoreApplication must exist
 * already.
 */
#include "fetcher/fetch.h"

#include <QByteArray>
#include <QEventLoop>
#include <QLocalSocket>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "platform/files/settings_source.h"
#include "platform/system/notify_socket.h"

namespace {

// The most taken in one read, and each block written prints one dot: 3000 bytes waiting together
// give blocks of 1024, 1024 and 952, three dots.
constexpr int kBlockBytes = 1024;

bool is_web_url(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Other 3xx answers, such as 304, are not followed and end in verdict() as failures.
bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The format must hold exactly one %s and no other conversion.
void report(const char* format, const std::string& what) { std::fprintf(stderr, format, what.c_str()); }

// One GET request.  The body of a 200 answer goes to `out` as it arrives;
// any other answer is abandoned as soon as its status is known.
struct Answer {
  int status = 0;              // 0: no HTTP answer
  bool network_error = false;  // the transfer failed or timed out
  bool over_limit = false;
  bool write_failed = false;
  QByteArray location;
  // Counts what was received, including a block that broke the limit or could not be written.
  int64_t bytes = 0;
  std::string error;
};

Answer get(QNetworkAccessManager& manager, const QUrl& url, std::FILE* out, const FetchOptions& options) {
  QNetworkRequest request(url);
  // Redirects must come back as plain answers, so that FetchUrl can check the host before
  // following one.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setRawHeader("Accept", "text/*");
  request.setRawHeader("User-Agent", "skyfetch/7.0");
  // The timer runs while no bytes move, so it does not limit the length of a slow but steady
  // transfer.
  request.setTransferTimeout(options.timeout_ms);
  std::unique_ptr<QNetworkReply> reply(manager.get(request));

  Answer answer;
  bool abandoned = false;
  // Declared after the reply, answer and abandoned, the loop is destroyed before them. As the
  // context of the connections it takes the lambdas away while what they refer to still exists.
  QEventLoop loop;
  // Called from both signals and once after the loop; the first status other than 0 stays, and
  // later calls return at once.
  auto take_status = [&] {
    if (answer.status != 0) return;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (answer.status == 0) return;
    if (answer.status != 200) {
      answer.location = reply->rawHeader("Location");
      abandoned = true;
      // Not from inside the reply's own signal.
      QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
    }
  };
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, take_status);
  QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
    take_status();
    if (abandoned) {
      reply->readAll();
      return;
    }
    char block[kBlockBytes];
    qint64 got = 0;
    while ((got = reply->read(block, sizeof block)) > 0) {
      answer.bytes += got;
      // Tested before the write, so the body in the file never exceeds the limit: with a limit of
      // 2000, a second block of 1024 makes 2048 and is not written.
      if (answer.bytes > options.max_bytes) {
        answer.over_limit = true;
        abandoned = true;
        QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
        return;
      }
      if (std::fwrite(block, 1, static_cast<size_t>(got), out) != static_cast<size_t>(got)) {
        answer.write_failed = true;
        abandoned = true;
        QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
        return;
      }
      std::fputc('.', stdout);
    }
  });
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A reply that has already finished will not signal again, and the loop would then wait forever.
  if (!reply->isFinished()) loop.exec();
  take_status();
  // A refusal for want of credentials is the end of it: nobody is asked.
  if (reply->error() == QNetworkReply::AuthenticationRequiredError) answer.status = 401;
  // An abort leaves an error on the reply as well, so an abandoned answer is not counted as a
  // network failure; a 404 is thus reported by its status.
  if (!abandoned && answer.status != 401 && reply->error() != QNetworkReply::NoError) {
    answer.network_error = true;
    answer.error = reply->errorString().toStdString();
  }
  // Whatever is left of a 200 answer that ended with "finished".
  if (!abandoned && !answer.network_error && answer.status == 200) {
    const QByteArray tail = reply->readAll();
    answer.bytes += tail.size();
    if (answer.bytes > options.max_bytes) {
      answer.over_limit = true;
    } else if (!tail.isEmpty() && std::fwrite(tail.constData(), 1, static_cast<size_t>(tail.size()), out) !=
                                      static_cast<size_t>(tail.size())) {
      answer.write_failed = true;
    }
  }
  return answer;
}

// Copies the old contents of a file into the new one.
bool copy_old_contents(const char* name, std::FILE* out) {
  std::FILE* old = platform::open_file(name, "rb");
  if (!old) return true;
  char block[4096];
  size_t got = 0;
  bool ok = true;
  while (ok && (got = std::fread(block, 1, sizeof block, old)) > 0) ok = std::fwrite(block, 1, got, out) == got;
  // fread returns 0 both at the end and on an error; without this test a partial copy would pass
  // as whole.
  ok = ok && !std::ferror(old);
  std::fclose(old);
  return ok;
}

// The verdict on one answer: FETCH_OK only for a complete 200 answer.
int verdict(const Answer& answer, const QUrl& url) {
  const std::string where = url.toString().toStdString();
  // These two flags come first because such an answer still has status 200 and would otherwise
  // reach FETCH_OK.
  if (answer.over_limit) {
    report("skyfetch: the answer of %s is larger than the limit\n", where);
    return FETCH_FAILED;
  }
  if (answer.write_failed) {
    report("skyfetch: cannot write the answer of %s\n", where);
    return FETCH_FAILED;
  }
  if (answer.network_error || answer.status == 0) {
    std::fprintf(stderr, "skyfetch: %s: %s\n", where.c_str(), answer.error.c_str());
    return FETCH_FAILED;
  }
  if (answer.status == 401) {
    report("skyfetch: %s asks for credentials\n", where);
    return FETCH_REFUSED;
  }
  if (answer.status != 200) {
    std::fprintf(stderr, "skyfetch: %s answered %d\n", where.c_str(), answer.status);
    return FETCH_FAILED;
  }
  return FETCH_OK;
}

}  // namespace

int fetch_timeout_ms() {
  const std::string text = platform::setting("SKYFETCH_TIMEOUT_MS");
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Text that is not a number reads as 0 and takes the default, as does anything above a day. A
  // day is 86,400,000 ms, so the cast to int loses nothing.
  if (text.empty() || value <= 0 || value > 24L * 3600 * 1000) return FETCH_DEFAULT_TIMEOUT_MS;
  return static_cast<int>(value);
}

int FetchUrl(const std::string& url_text, const char* output, const FetchOptions& options) {
  const QUrl url(QString::fromStdString(url_text), QUrl::TolerantMode);
  if (!is_web_url(url)) {
    report("skyfetch: not an http or https URL: %s\n", url_text);
    return FETCH_REFUSED;
  }
  platform::AtomicFile out(output);
  if (!out.ok()) {
    std::fprintf(stderr, "skyfetch: cannot write %s: %s\n", output, out.error().c_str());
    return FETCH_FAILED;
  }
  // The old file is read by name while the new one is open, so it must stay in place until
  // commit().
  if (options.append && !copy_old_contents(output, out.file())) {
    std::fprintf(stderr, "skyfetch: cannot copy the old contents of %s\n", output);
    return FETCH_FAILED;
  }

  QNetworkAccessManager manager;
  Answer answer = get(manager, url, out.file(), options);
  QUrl answered = url;
  if (is_redirect(answer.status)) {
    const QByteArray location = answer.location.trimmed();
    const QUrl target = url.resolved(QUrl(QString::fromLatin1(location), QUrl::TolerantMode));
    if (location.isEmpty() || !is_web_url(target)) {
      report("skyfetch: %s redirects to no usable place\n", url_text);
      return FETCH_FAILED;
    }
    // Only to the same host (and port): the service's answer is not
    // followed to a place of another's choosing.
    const int default_port = url.scheme() == QLatin1String("https") ? 443 : 80;
    const int target_default = target.scheme() == QLatin1String("https") ? 443 : 80;
    if (target.host().compare(url.host(), Qt::CaseInsensitive) != 0 ||
        target.port(target_default) != url.port(default_port)) {
      report("skyfetch: %s redirects to another host, which is not followed\n", url_text);
      return FETCH_FAILED;
    }
    answered = target;
    // The same output can be used again, since get() writes no body for a redirect.
    answer = get(manager, target, out.file(), options);
    if (is_redirect(answer.status)) {
      report("skyfetch: %s redirects more than once\n", url_text);
      return FETCH_FAILED;
    }
  }
  // Judged with the address that gave the final answer, so that messages name the redirect's
  // target when one was followed.
  const int result = verdict(answer, answered);
  // Ends the line of dots.
  if (answer.bytes > 0) std::fputc('\n', stdout);
  if (result != FETCH_OK) return result;
  if (!out.commit()) {
    std::fprintf(stderr, "skyfetch: cannot write %s: %s\n", output, out.error().c_str());
    return FETCH_FAILED;
  }
  return FETCH_OK;
}

bool NotifyMainWindow() {
  const std::string name = platform::notify_socket_name();
  if (name.empty()) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(name));
  if (!socket.waitForConnected(2000)) return false;
  const qint64 length = static_cast<qint64>(std::char_traits<char>::length(platform::REDRAW_NOTICE));
  // write() only queues the bytes; with no event loop running here, the wait is what sends them. A
  // short write counts as failure.
  if (socket.write(platform::REDRAW_NOTICE, length) != length || !socket.waitForBytesWritten(2000)) return false;
  socket.disconnectFromServer();
  // The socket may already be closed, which leaves nothing to wait for. The notice has been sent
  // by now, so a slow close does not change the result.
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(2000);
  return true;
}
