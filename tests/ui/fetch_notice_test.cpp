// The window program's side of the catalogue fetcher: the redraw notice on
// its local socket, and skyfetch started with an argument list.
#include <gtest/gtest.h>

#include <QLocalSocket>

#include <string>

#include "fetcher/fetch.h"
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

TEST(SkyfetchArguments, RegionArgumentsAreThreeNumbers) {
  EXPECT_EQ(skyfetch_region_arguments(160, -15.5, 7.3), (QStringList{"160.000", "-15.500", "7.300"}));
}

}  // namespace
