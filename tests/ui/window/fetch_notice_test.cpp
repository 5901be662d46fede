// The window program's side of the catalogue fetcher: the redraw notice on
// its local socket, and skyfetch started with an argument list.
#include <gtest/gtest.h>

#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include <string>

#include "fetcher/fetch.h"
#include "platform/system/notify_socket.h"
#include "tests/fetcher/query_server.h"
#include "tests/ui/shell_fixture.h"
#include "ui/fetch_link.h"

namespace {

using shell_testing::ShellTest;

class FetchNoticeTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    notify_ = std::make_unique<testing_support::ScopedEnv>("ZORVA_NOTIFY", work_file("notify").c_str());
    ASSERT_TRUE(start());
    ASSERT_TRUE(wait_for_drawing());
  }
  void TearDown() override {
    ShellTest::TearDown();
    notify_.reset();
  }
  // Sends bytes as a foreign program would.
  void send(const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(work_file("notify")));
    ASSERT_TRUE(socket.waitForConnected(2000));
    if (!bytes.isEmpty()) {
      socket.write(bytes);
      ASSERT_TRUE(socket.waitForBytesWritten(2000));
    }
    socket.disconnectFromServer();
  }
  // True when a drawing follows within the time.
  bool drawn_within(int ms) {
    const int before = view()->drawn_count();
    return wait_until([&] { return view()->drawn_count() > before; }, ms);
  }

  std::unique_ptr<testing_support::ScopedEnv> notify_;
};

TEST_F(FetchNoticeTest, TheFetchersNoticeRedrawsTheChart) {
  const int before = view()->drawn_count();
  ASSERT_TRUE(NotifyMainWindow());
  EXPECT_TRUE(wait_until([&] { return view()->drawn_count() > before; }, 10000));
}

TEST_F(FetchNoticeTest, ForeignMessagesAreIgnored) {
  for (const QByteArray& message : {QByteArray("2998\n"), QByteArray("2999"), QByteArray("2999\nmore"),
                                    QByteArray("29999\n"), QByteArray(4096, 'x'), QByteArray()}) {
    send(message);
    EXPECT_FALSE(drawn_within(700)) << message.left(16).toStdString();
  }
  // The listener still takes the real notice afterwards.
  send("2999\n");
  EXPECT_TRUE(drawn_within(10000));
}

TEST_F(FetchNoticeTest, SkyfetchGetsItsArgumentsAsAList) {
  fetch_testing::QueryServer server;
  ASSERT_TRUE(server.running());
  // '&', '!', blanks and quotes reach the program as they are.
  const std::string url = server.url("echo") + "&b=!c&d='e f'";
  const int before = view()->drawn_count();
  ASSERT_TRUE(start_skyfetch({QStringLiteral("-g"), QString::fromStdString(url), QStringLiteral("eso_a2.dat")}));
  ASSERT_TRUE(wait_until([&] { return view()->drawn_count() > before; }, 20000));
  EXPECT_EQ(read_work("eso_a2.dat"), "/echo/cgi-bin/q?x=1&b=!c&d='e%20f'\n");
}

// Two programs on one working folder: the second does not take the
// socket of the first, which still gets the notices after the second has
// gone.  A socket file nobody answers on is taken over.
TEST_F(ShellTest, ASecondListenerNeverReplacesARunningOne) {
  testing_support::TempDir runtime;
  ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);
  testing_support::ScopedEnv folder("XDG_RUNTIME_DIR", runtime.path().c_str());
  testing_support::ScopedEnv notify("ZORVA_NOTIFY", nullptr);
  // The socket of the working folder the test works in.
  const std::string name = platform::notify_socket_name();
  ASSERT_EQ(name.rfind(runtime.path() + "/", 0), 0u) << name;

  int first_told = 0, second_told = 0;
  auto first = std::make_unique<FetchNoticeListener>([&] { ++first_told; });
  ASSERT_TRUE(first->listening());
  {
    FetchNoticeListener second([&] { ++second_told; });
    EXPECT_FALSE(second.listening()) << "the socket is the first's";
  }
  ASSERT_TRUE(NotifyMainWindow()) << "the first still listens once the second has gone";
  EXPECT_TRUE(wait_until([&] { return first_told == 1; }, 5000));
  EXPECT_EQ(second_told, 0);

  // The first ends without cleaning up: its socket file stays, and the
  // next program takes it over.
  first.reset();
  ASSERT_FALSE(NotifyMainWindow());
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  FetchNoticeListener next([&] { ++second_told; });
  EXPECT_TRUE(next.listening());
  ASSERT_TRUE(NotifyMainWindow());
  EXPECT_TRUE(wait_until([&] { return second_told == 1; }, 5000));
}

TEST(SkyfetchArguments, RegionArgumentsAreThreeNumbers) {
  EXPECT_EQ(skyfetch_region_arguments(160, -15.5, 7.3), (QStringList{"160.000", "-15.500", "7.300"}));
}

}  // namespace
