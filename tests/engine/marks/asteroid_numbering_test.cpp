#include "engine/marks/asteroid_numbering.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "engine/chart/chart.h"
#include "tests/engine/chart_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

class AsteroidNumberingTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    asteroid_record_count = 1000;
    numbered_asteroid_count = 8000;
    data_edition = 6;
  }
  // Counts read from an "astnum" file with this text.
  int from_astnum(const std::string& text) {
    dir_.write("astnum", text);
    std::FILE* f = std::fopen(dir_.file("astnum").c_str(), "rb");
    const int r = read_asteroid_counts(f, nullptr);
    std::fclose(f);
    return r;
  }
  // Counts taken from an "astorb" file of this size (holes, no disc space).
  int from_astorb(long size) {
    const std::string path = dir_.file("astorb");
    std::FILE* f = std::fopen(path.c_str(), "wb+");
    EXPECT_EQ(ftruncate(fileno(f), size), 0);
    const int r = read_asteroid_counts(nullptr, f);
    std::fclose(f);
    return r;
  }
  TempDir dir_;
};

TEST_F(AsteroidNumberingTest, CountFileGivesCountsAndEdition) {
  struct Case {
    const char* text;
    long records, numbered;
    int edition;
  };
  const Case cases[] = {
      {"20000 5000 0 0", 20000, 5000, 6},
      // a known data set: its numbered count wins
      {"31351 7000 1 2", 31351, 7212, 6},
      // capped record count; looked up before the cap
      {"42267 1 0 0", 32760, 9259, 7},
      {"50000 9141 0 0", 32760, 9141, 6},
      {"50000 9142 0 0", 32760, 9142, 7},
      {"50000 12655", 32760, 12655, 7},
      {"50000 12656 3 4\r\n", 32760, 12656, 8},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(from_astnum(k.text), 0) << k.text;
    EXPECT_EQ(asteroid_record_count, k.records) << k.text;
    EXPECT_EQ(numbered_asteroid_count, k.numbered) << k.text;
    EXPECT_EQ(data_edition, k.edition) << k.text;
  }
}

TEST_F(AsteroidNumberingTest, DamagedCountFileChangesNothing) {
  for (const char* text : {"", "abc", "12345", "-5 100", "100 -1"}) {
    EXPECT_EQ(from_astnum(text), -1) << text;
    EXPECT_EQ(asteroid_record_count, 1000);
    EXPECT_EQ(numbered_asteroid_count, 8000);
    EXPECT_EQ(data_edition, 6);
  }
}

TEST_F(AsteroidNumberingTest, ElementFileSizeGivesTheRecordCount) {
  // 9 310 815 bytes of 265-byte records: 35135, not a known data set, so
  // the numbered count stays.
  ASSERT_EQ(from_astorb(9310815), 0);
  EXPECT_EQ(asteroid_record_count, 32760);
  EXPECT_EQ(numbered_asteroid_count, 8000);
  EXPECT_EQ(data_edition, 6);

  ASSERT_EQ(from_astorb(41552L * 265 + 264), 0);
  EXPECT_EQ(numbered_asteroid_count, 9142);
  EXPECT_EQ(data_edition, 7);

  ASSERT_EQ(from_astorb(31351L * 265), 0);
  EXPECT_EQ(asteroid_record_count, 31351);
  EXPECT_EQ(numbered_asteroid_count, 7212);
}

TEST_F(AsteroidNumberingTest, KnownDataSets) {
  const long pairs[][2] = {{31351, 7212}, {32561, 7367}, {34927, 7805}, {35679, 7974}, {37080, 8240}, {37617, 8319},
                           {37979, 8443}, {39659, 8777}, {40824, 8980}, {41552, 9142}, {42239, 9259}, {42267, 9259}};
  for (const auto& p : pairs) EXPECT_EQ(known_numbered_count(p[0]), p[1]) << p[0];
  EXPECT_EQ(known_numbered_count(35135), -1);
  EXPECT_EQ(known_numbered_count(0), -1);
}

TEST_F(AsteroidNumberingTest, NoAsteroidDataLeavesTheCounts) {
  const int h = new_chart();
  ChartInfo* c = CHART_TABLE[h];
  EXPECT_EQ(setup_asteroid_numbering(c), -1);
  EXPECT_EQ(asteroid_record_count, 1000);
  EXPECT_EQ(numbered_asteroid_count, 8000);
  // Elements that cannot be rebuilt from an MPCORB file fall back to the
  // fixed data set.
  c->asteroid_epoch = 2451545;
  EXPECT_EQ(setup_asteroid_numbering(c), -1);
  EXPECT_EQ(c->asteroid_epoch, 0);
  EXPECT_EQ(numbered_asteroid_count, 8000);
}

}  // namespace
