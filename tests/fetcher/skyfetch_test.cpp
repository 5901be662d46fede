// The program skyfetch, run as the window program runs it: in the working
// folder, against the loopback server, with the redraw notice caught on a
// local socket of the test's own.
#include <gtest/gtest.h>

#include <QLocalServer>
#include <QLocalSocket>

#include <filesystem>
#include <string>
#include <vector>

#include "fetcher/query_result_converter.h"
#include "tests/fetcher/query_server.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

class SkyfetchTest : public fetch_testing::QueryServerTest {
 protected:
  void SetUp() override {
    QueryServerTest::SetUp();
    if (HasFatalFailure()) return;
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    notify_name_ = work_.file("notify");
    ASSERT_TRUE(listener_.listen(QString::fromStdString(notify_name_)));
    work_.write("skyfetch.dat", "old line\n");
  }
  // Writes the settings with both services answering `kind`.
  void services(const std::string& kind) {
    work_.write("text/zorva.dat", "GSC_QUERY_SERVER=" + server_->server(kind) + "\r\nUSNOA_QUERY_SERVER=" +
                                      server_->server(kind) + "\r\nSKYFETCH_TIMEOUT_MS=2000\r\n");
  }
  std::optional<int> run(const std::vector<std::string>& arguments) {
    std::vector<std::string> line = {SKYFETCH_PROGRAM};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return testing_support::run_program(line, 60, {{"ZORVA_NOTIFY", notify_name_}, {"ZORVA_HOME", work_.path()}},
                                        work_.file("out.txt"), work_.file("err.txt"));
  }
  // The notices received since the last call.
  std::vector<std::string> notices() {
    std::vector<std::string> got;
    while (listener_.waitForNewConnection(200)) {
      QLocalSocket* socket = listener_.nextPendingConnection();
      while (socket->bytesAvailable() < 5 && socket->waitForReadyRead(1000)) {}
      got.push_back(socket->readAll().toStdString());
      delete socket;
    }
    return got;
  }

  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  std::string notify_name_;
  QLocalServer listener_;
};

TEST_F(SkyfetchTest, RegionQueryAddsTheConvertedAnswerAndNotifies) {
  services("good");
  EXPECT_EQ(run({"160", "-15.5", "7.3"}), 0);
  const std::string answer =
      testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/tests/fetcher/answers/good.txt");
  EXPECT_EQ(work_.read("skyfetch.dat"), "old line\n" + convert_query_text(answer));
  EXPECT_EQ(notices(), std::vector<std::string>{"2999\n"});
  EXPECT_FALSE(std::filesystem::exists(work_.file("temp.dat"))) << "the raw answer does not stay";
}

TEST_F(SkyfetchTest, TheQueryArrivesAsEncoded) {
  services("echoline");
  EXPECT_EQ(run({"160", "-15.5", "7.3"}), 0);
  // The HTTP layer sends an encoded '-' (an unreserved character) plain,
  // which means the same to every server; the rest arrives as built.
  const std::string added = work_.read("skyfetch.dat");
  const std::string arrived =
      "/echoline/cgi-bin/skyfetchquery.exe?ra=10%3A40%3A00&dec=-15%3A30%3A00&r1=0&r2=7.3&m1=0.0&m2=19.5&n=5000&"
      "submit2=Submit+Request\n";
  ASSERT_GT(added.size(), arrived.size());
  EXPECT_EQ(added.substr(added.size() - arrived.size()), arrived);
  services("echo");
  // The window program's query text goes to the service unchanged.
  EXPECT_EQ(run({"-g", "!ra=10+40+00&dec=%2D15+30+00&object=&radmax=7.30", "eso_a2.dat"}), 0);
  EXPECT_EQ(work_.read("eso_a2.dat"),
            "/echo/skycat/servers/usnoa_res?catalogue=usnoa&epoch=2000.0&chart=0&ra=10+40+00&dec=-15+30+00&object=&"
            "radmax=7.30&magbright=0&magfaint=100.&format=1&sort=mr&nout=1000\n");
}

TEST_F(SkyfetchTest, FailedRegionQueriesAddNothingAndDoNotNotify) {
  struct Case {
    const char* kind;
    int exit_code;
  };
  // An answer that is not the service's table (bytes of anything, a web
  // page in the way) is no data either.
  for (const Case& c : {Case{"auth", 1}, Case{"missing", 2}, Case{"broken", 2}, Case{"slow", 2}, Case{"junk", 2},
                        Case{"page", 2}, Case{"echo", 2}}) {
    services(c.kind);
    EXPECT_EQ(run({"160", "-15.5", "7.3"}), c.exit_code) << c.kind;
    EXPECT_EQ(work_.read("skyfetch.dat"), "old line\n") << c.kind;
    EXPECT_TRUE(notices().empty()) << c.kind;
    EXPECT_FALSE(std::filesystem::exists(work_.file("temp.dat"))) << c.kind;
  }
  EXPECT_NE(work_.read("err.txt").find("not the service's table"), std::string::npos) << work_.read("err.txt");
}

TEST_F(SkyfetchTest, RawModeAppendsTheUsnoaAnswer) {
  services("good");
  work_.write("eso_a2.dat", "before\n");
  const std::string query = "ra=10+40+00&dec=%2D15+30+00&object=&radmax=7.30";
  EXPECT_EQ(run({"-ga", "!" + query, "eso_a2.dat"}), 0);
  EXPECT_EQ(work_.read("eso_a2.dat"),
            "before\n" + testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/tests/fetcher/answers/good.txt"));
  EXPECT_EQ(notices().size(), 1u);
  services("broken");
  EXPECT_EQ(run({"-g", "!" + query, "eso_a2.dat"}), 2);
  EXPECT_EQ(work_.read("eso_a2.dat").substr(0, 7), "before\n");
  EXPECT_TRUE(notices().empty());
}

TEST_F(SkyfetchTest, ABadCommandLineExitsOneWithTheUsageOnStderr) {
  services("good");
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"-x"},
      {"-g"},
      {"-g", "http://127.0.0.1/x"},
      {"-gx", "!query", "out.dat"},
      {"160", "-15.5"},
      {"160", "-15.5", "7.3", "8"},
      {"abc", "def", "ghi"},
      {"160", "-15.5", "ghi"},
      {"160", "-15.5", "0"},
      {"0x10", "-15.5", "7.3"},  // numbers are decimal only
      {"160", "-0x1p4", "7.3"},
      {"160", "-15.5", "inf"},
      {"160", "-15.5", "-7.3"},
      {"160x", "-15.5", "7.3"},
      // Places that are not in the sky, and circles larger than it.
      {"1e308", "-15.5", "7.3"},
      {"360.5", "-15.5", "7.3"},
      {"-0.5", "-15.5", "7.3"},
      {"160", "90.01", "7.3"},
      {"160", "-1e308", "7.3"},
      {"160", "-15.5", "1e308"},
      {"160", "-15.5", "10800.1"},
  };
  for (const auto& line : lines) {
    std::string shown;
    for (const std::string& a : line) shown += a + " ";
    EXPECT_EQ(run(line), 1) << shown;
    const std::string err = work_.read("err.txt");
    EXPECT_NE(err.find("usage: skyfetch ra dec radius"), std::string::npos) << shown;
    EXPECT_NE(err.find("-g[a] url outfile"), std::string::npos) << shown;
    EXPECT_NE(err.find("skyfetch.dat"), std::string::npos) << shown;
    EXPECT_EQ(work_.read("out.txt"), "") << shown;
  }
  EXPECT_EQ(work_.read("skyfetch.dat"), "old line\n");
  EXPECT_FALSE(std::filesystem::exists(work_.file("temp.dat"))) << "nothing was asked of the service";
  EXPECT_TRUE(notices().empty());
  // Asked for, the usage goes to stdout and is no failure.
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_NE(work_.read("out.txt").find("usage: skyfetch"), std::string::npos);
}

TEST_F(SkyfetchTest, TheSettingsAndCatalogueAreThoseOfTheWorkingFolder) {
  services("good");
  // Started in another folder, with its own settings naming no server.
  testing_support::TempDir elsewhere;
  elsewhere.write("text/zorva.dat", "SKYFETCH_TIMEOUT_MS=2000\r\n");
  testing_support::ScopedCurrentDir there(elsewhere.path());
  EXPECT_EQ(run({"160", "-15.5", "7.3"}), 0);
  EXPECT_NE(work_.read("skyfetch.dat"), "old line\n");
  EXPECT_FALSE(std::filesystem::exists(elsewhere.file("skyfetch.dat")));
  // The window program's own copy of its settings, in the working folder
  // itself, comes first.
  work_.write("zorva.dat", "SKYFETCH_TIMEOUT_MS=2000\r\n");
  EXPECT_EQ(run({"160", "-15.5", "7.3"}), 1) << "that copy names no server";
  std::filesystem::remove(work_.file("zorva.dat"));
  // A raw query's output file is where the caller named it.
  EXPECT_EQ(run({"-g", "!ra=10+40+00", "answer.dat"}), 0);
  EXPECT_TRUE(std::filesystem::exists(elsewhere.file("answer.dat")));
  EXPECT_FALSE(std::filesystem::exists(work_.file("answer.dat")));
}

// A settings file of a gigabyte (sparse here) is not read at each look-up:
// it is refused unread, the file and its limit named, and reads as one
// without the setting (the file below "text" does not take its place).
TEST_F(SkyfetchTest, ASettingsFileOverItsLimitIsRefusedWithAMessage) {
  services("good");
  work_.write("zorva.dat", "");
  std::filesystem::resize_file(work_.file("zorva.dat"), 1L << 30);
  EXPECT_EQ(run({"160", "-15.5", "7.3"}), 1);
  const std::string err = work_.read("err.txt");
  EXPECT_NE(err.find("the settings file zorva.dat is not read: 1073741824 bytes are more than the 1048576 it may hold"),
            std::string::npos)
      << err;
  EXPECT_EQ(work_.read("skyfetch.dat"), "old line\n");
  std::filesystem::remove(work_.file("zorva.dat"));
}

TEST_F(SkyfetchTest, UsageAndMissingSettings) {
  EXPECT_EQ(run({"160", "-15.5", "7.3"}), 1);  // no server is set
  services("good");
  EXPECT_EQ(run({"0", "1e300", "7.3"}), 1);  // not a place in the sky
  EXPECT_EQ(work_.read("skyfetch.dat"), "old line\n");
  EXPECT_TRUE(notices().empty());
}

}  // namespace
