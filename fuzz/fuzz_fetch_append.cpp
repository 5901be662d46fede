// The fetcher's appending fetch: the input is the old contents of the output
// file, fetched into with the answer written after them.  A server of the
// harness's own on 127.0.0.1 gives the same 200 answer to every request; the
// file afterwards must be the input followed by that answer, byte for byte.
#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fetcher/fetch.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/qt_application.h"
#include "tests/support/temp_dir.h"

namespace {

const QByteArray kAnswer = "answer of the service\r\n";
QTcpServer* server = nullptr;
std::string url;
std::string output;

// Each connection: the request read to its blank line, then the answer and
// the end of the connection.
void answer_requests() {
  while (QTcpSocket* socket = server->nextPendingConnection()) {
    auto* request = new QByteArray;
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request] {
      request->append(socket->readAll());
      if (!request->contains("\r\n\r\n")) return;
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(kAnswer.size()) + "\r\n\r\n" + kAnswer);
      socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, request] {
      delete request;
      socket->deleteLater();
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Loopback requests never go through a proxy.
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  fuzzing::start_application<QCoreApplication>("fuzz_fetch_append");
  output = fuzzing::enter_memory_work_folder() + "/fetched.dat";
  server = new QTcpServer;
  if (!server->listen(QHostAddress::LocalHost, 0)) fuzzing::fail("the answering server does not listen");
  QObject::connect(server, &QTcpServer::newConnection, server, answer_requests);
  url = "http://127.0.0.1:" + std::to_string(server->serverPort()) + "/answer";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string old(reinterpret_cast<const char*>(data), size);
  fuzzing::write_file(output, old);
  FetchOptions options;
  options.append = true;
  options.timeout_ms = 5000;
  if (FetchUrl(url, output.c_str(), options) != FETCH_OK) fuzzing::fail("the appending fetch failed");
  if (testing_support::read_file(output) != old + kAnswer.toStdString())
    fuzzing::fail("the appended file is not the old contents followed by the answer");
  return 0;
}
