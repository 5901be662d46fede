/*
 * Runs FetchUrl against a loopback HTTP server and checks two things together: the result code and
 * what out.dat holds afterwards. The kind in the URL picks the server's answer, good or faulty.
 * The server is shared by the suite, while the folder belongs to one test, and out.dat starts
 * there with known old contents. A failed or refused fetch must leave those contents as they were.
 */
#include "fetcher/fetch.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <string>

#include "tests/fetcher/query_server.h"
#include "tests/support/temp_dir.h"

namespace {

class FetchTest : public fetch_testing::QueryServerTest {
 protected:
  void SetUp() override {
    QueryServerTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be asked for here.
    if (HasFatalFailure()) return;
    dir_.write("out.dat", "old contents\n");
  }
  int fetch(const std::string& kind, const FetchOptions& options = {}) {
    return FetchUrl(server_->url(kind), dir_.file("out.dat").c_str(), options);
  }
  std::string out() const { return dir_.read("out.dat"); }
  static std::string answer(const std::string& name) {
    return testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/tests/fetcher/answers/" + name);
  }

  testing_support::TempDir dir_;
};

TEST_F(FetchTest, GoodAnswerReplacesOrExtendsTheFile) {
  ASSERT_EQ(fetch("good"), FETCH_OK);
  EXPECT_EQ(out(), answer("good.txt"));
  FetchOptions append;
  append.append = true;
  ASSERT_EQ(fetch("empty", append), FETCH_OK);
  EXPECT_EQ(out(), answer("good.txt") + answer("empty.txt"));
}

TEST_F(FetchTest, FailedAnswersWriteNothing) {
  struct Case {
    const char* kind;
    int result;
  };
  const Case cases[] = {
      {"auth", FETCH_REFUSED},      // never a prompt for credentials
      {"missing", FETCH_FAILED},    // the body of a 404 is not data
      {"broken", FETCH_FAILED},     // nor that of a 500
      {"moved2", FETCH_FAILED},     // one redirect only
      {"away", FETCH_FAILED},       // a redirect that leaves the web
      {"elsewhere", FETCH_FAILED},  // a redirect to another host
      {"otherport", FETCH_FAILED},  // to another port of the same host, which would answer
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fetch(c.kind), c.result) << c.kind;
    // The file is not rewritten between cases, so a stray write would also show in the later ones.
    EXPECT_EQ(out(), "old contents\n") << c.kind;
  }
}

TEST_F(FetchTest, FollowsARelativeRedirectWithBlanksAndLowerCaseName) {
  ASSERT_EQ(fetch("moved"), FETCH_OK);
  EXPECT_EQ(out(), answer("good.txt"));
}

TEST_F(FetchTest, FollowsARedirectToTheSameHostWrittenOutWhole) {
  ASSERT_EQ(fetch("here"), FETCH_OK);
  EXPECT_EQ(out(), answer("good.txt"));
}

TEST_F(FetchTest, RefusesUrlsThatAreNotWebUrls) {
  for (const char* url : {"ftp://127.0.0.1/good", "file:///etc/passwd", "no url at all", "http://"}) {
    EXPECT_EQ(FetchUrl(url, dir_.file("out.dat").c_str(), {}), FETCH_REFUSED) << url;
  }
  EXPECT_EQ(out(), "old contents\n");
}

TEST_F(FetchTest, SlowServerHitsTheTimeOut) {
  FetchOptions options;
  options.timeout_ms = 500;
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(fetch("slow", options), FETCH_FAILED);
  // The bound is far above the 500 ms asked for, leaving room for a busy machine.
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_EQ(out(), "old contents\n");
}

TEST_F(FetchTest, EndlessBodyHitsTheCap) {
  FetchOptions options;
  options.max_bytes = 1 << 20;
  EXPECT_EQ(fetch("endless", options), FETCH_FAILED);
  EXPECT_EQ(out(), "old contents\n");
  // A body that fits the cap exactly is whole.
  options.max_bytes = static_cast<int64_t>(answer("good.txt").size());
  EXPECT_EQ(fetch("good", options), FETCH_OK);
  // One byte below the size of good.txt: the shorter empty.txt still fits and replaces the file,
  // so the last check can tell that the failed fetch of good.txt wrote nothing.
  options.max_bytes -= 1;
  EXPECT_EQ(fetch("empty", options), FETCH_OK);
  EXPECT_EQ(fetch("good", options), FETCH_FAILED);
  EXPECT_EQ(out(), answer("empty.txt"));
}

TEST_F(FetchTest, UnreachableServiceFails) {
  // A port that nobody listens on: the server's own, after it has gone.
  fetch_testing::QueryServer* gone = new fetch_testing::QueryServer;
  // The port is known only while the object lives, so the URL is built before the delete, whose
  // destructor waits for the server process to end.
  const std::string url = gone->url("good");
  delete gone;
  EXPECT_EQ(FetchUrl(url, dir_.file("out.dat").c_str(), {}), FETCH_FAILED);
  EXPECT_EQ(out(), "old contents\n");
}

}  // namespace
