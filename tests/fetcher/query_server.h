// The loopback HTTP server of query_server.py, run for the life of the
// object, and the one QCoreApplication that fetches need.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <string>

namespace fetch_testing {

inline void ensure_application() {
  // Loopback requests never go through a proxy.
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "fetcher_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

class QueryServer {
 public:
  QueryServer() {
    ensure_application();
    server_.setProgram(QStringLiteral("python3"));
    server_.setArguments({QStringLiteral(ZORVA_SOURCE_DIR "/tests/fetcher/query_server.py")});
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start();
    if (!server_.waitForStarted(10000)) return;
    while (server_.bytesAvailable() == 0 || !server_.canReadLine()) {
      if (!server_.waitForReadyRead(10000)) return;
    }
    port_ = std::atoi(server_.readLine().constData());
  }
  ~QueryServer() {
    server_.closeWriteChannel();
    if (!server_.waitForFinished(5000)) {
      server_.kill();
      server_.waitForFinished(5000);
    }
  }
  QueryServer(const QueryServer&) = delete;
  QueryServer& operator=(const QueryServer&) = delete;

  bool running() const { return port_ > 0; }
  // "127.0.0.1:PORT/kind": the server setting of a service that answers kind.
  std::string server(const std::string& kind) const { return "127.0.0.1:" + std::to_string(port_) + "/" + kind; }
  // A URL whose answer is kind.
  std::string url(const std::string& kind) const { return "http://" + server(kind) + "/cgi-bin/q?x=1"; }

 private:
  QProcess server_;
  int port_ = 0;
};

// Tests that share one server for their whole suite.
class QueryServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new QueryServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(server_->running()); }

  static inline QueryServer* server_ = nullptr;
};

}  // namespace fetch_testing
