// Bayer letters, Flamsteed numbers and Durchmusterung numbers on small
// files of their formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/search/object_search.h"
#include "catalogues/search/star_names.h"
#include "catalogues/user/pick_lists.h"
#include "datagen/compressed_text_writer.h"
#include "datagen/star_names_writer.h"
#include "engine/runtime/heap.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "platform/files/bytes.h"
#include "tests/engine/chart_fixture.h"

namespace {

// Checks the lookups that turn a typed star designation or catalogue number into a position or
// record, using tiny binary files built in the test's work folder. The fixture writes the Bayer
// and Flamsteed table before each test, while the Durchmusterung and SAO tests write their own
// files before the lookups that read them. Distinct negative results tell an unreadable
// designation, a missing star and a missing file apart, so the exact codes are part of what is
// checked.
constexpr double kDeg = angles::RADIANS_PER_DEGREE;
// One step of a circle divided into 65536, about 0.0055 degree. It is the tolerance for positions
// from the star table, and fine enough to tell alp1 from alp2 Cap, 0.1 degree apart.
constexpr double kRaUnit = angles::TWO_PI / 65536;

class StarNameTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    cap_ = find_constellation_abbrev("Cap");
    cep_ = find_constellation_abbrev("Cep");
    cyg_ = find_constellation_abbrev("Cyg");
    // alp2 Cap and alp1 Cap, a plain alp Cap, mu Cep, 61 Cyg and the
    // last record of the file, omega Cyg with a Flamsteed number.
    std::vector<datagen::StarNameEntry> stars = {
        {cap_, 1, 2, 6, 304.5, -12.5}, {cap_, 1, 1, 5, 304.4, -12.6}, {cap_, 1, 0, 0, 300.0, -10.0},
        {cep_, 12, 0, 0, 325.9, 58.8}, {cyg_, 0, 0, 61, 316.7, 38.7}, {cyg_, 24, 0, 46, 310.0, 48.0},
    };
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its table.
    ASSERT_TRUE(datagen::write_data_file(work_.file("text/stars.gaz"), datagen::encode_stars_gaz(stars)));
  }
  int cap_ = 0, cep_ = 0, cyg_ = 0;
};

TEST_F(StarNameTest, BayerAndFlamsteedDesignations) {
  struct Case {
    const char* text;
    int result;
    double ra, dec;
  };
  // Case is ignored and a spelled-out letter matches its abbreviation. A letter without a
  // superscript must find the plain record, even though alp2 and alp1 come before it.
  const Case cases[] = {
      {"alp2 Cap", 0, 304.5, -12.5},
      {"ALP1 cap", 0, 304.4, -12.6},
      {"alpha Cap", 0, 300.0, -10.0},
      {"mu Cep", 0, 325.9, 58.8},
      {"61 Cyg", 0, 316.7, 38.7},
      {"ome Cyg", 0, 310.0, 48.0},
      {"46 Cyg", 0, 310.0, 48.0},
      {"bet Cap", -4, 0, 0},
      {"62 Cyg", -4, 0, 0},
      {"xyz Cap", -2, 0, 0},
      {"alp Xyz", -1, 0, 0},
      {"alp", -5, 0, 0},
      {"", -5, 0, 0},
  };
  for (const Case& c : cases) {
    // The 9s are a sentinel: a failed lookup must leave the right ascension as it was.
    double out[2] = {9, 9};
    EXPECT_EQ(find_bayer_star(c.text, out), c.result) << c.text;
    if (c.result != 0) {
      EXPECT_EQ(out[0], 9) << c.text;
      continue;
    }
    // Right ascension comes back reversed, as a full turn minus the angle: 304.5 degrees is
    // returned as 55.5. Declination keeps its sign.
    EXPECT_NEAR(out[0], angles::TWO_PI - c.ra * kDeg, kRaUnit) << c.text;
    EXPECT_NEAR(out[1], c.dec * kDeg, kRaUnit) << c.text;
  }
  // The table and the working-folder copy made of it.
  std::filesystem::remove(work_.file("text/stars.gaz"));
  std::filesystem::remove(work_.file("stars.gaz"));
  double out[2];
  EXPECT_EQ(find_bayer_star("alp Cap", out), -3);
}

TEST_F(StarNameTest, LabelsOfAConstellation) {
  int count = 0;
  // The caller owns the returned array and releases it with MEM_FREE.
  BayerLabel* labels = get_bayer_labels(cap_, &count);
  ASSERT_NE(labels, nullptr);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(labels[0].label, "alp2 (fl. 6)");
  // The blank stands where a superscript digit would go, which is also why "ome  (fl. 46)" below
  // has two spaces.
  EXPECT_STREQ(labels[2].label, "alp ");
  MEM_FREE(labels);
  labels = get_bayer_labels(cyg_, &count);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(labels[0].label, "fl. 61");
  EXPECT_STREQ(labels[1].label, "ome  (fl. 46)");
  EXPECT_NEAR(labels[1].position[1], 48.0 * kDeg, kRaUnit);
  MEM_FREE(labels);
  EXPECT_EQ(get_bayer_labels(88, &count), nullptr);
  // The count left at 2 by the Cygnus call must be reset to 0.
  EXPECT_EQ(count, 0);
}

TEST_F(StarNameTest, DamagedStarTableGivesNothing) {
  // Start indexes past the records of a truncated file.
  std::string bytes = work_.read("text/stars.gaz");
  work_.write("text/stars.gaz", bytes.substr(0, 442 + 8));
  double out[2];
  EXPECT_EQ(find_bayer_star("ome Cyg", out), -3);
  int count = 5;
  EXPECT_EQ(get_bayer_labels(cyg_, &count), nullptr);
  work_.write("text/stars.gaz", bytes.substr(0, 100));
  EXPECT_EQ(find_bayer_star("alp Cap", out), -3);
}

// "dm\dm.dat": 255 star counts, then 5-byte records.
void write_dm(testing_support::TempDir& work, const std::vector<std::pair<int, uint32_t>>& stars) {
  std::string file(510, '\0');
  std::vector<std::vector<uint32_t>> zones(255);
  // Stars keep their list order within a zone, and that order gives their numbers, starting at 1.
  for (const auto& [zone, v] : stars) zones[zone].push_back(v);
  for (int i = 0; i < 255; ++i) put_le(reinterpret_cast<uint8_t*>(file.data()) + 2 * i, zones[i].size(), 2);
  // The record of star m of zone index i is at 5 (101 + stars before + m).
  file.resize(5 * 102, '\0');
  // Records follow in zone order without gaps. With the four stars used below, star 2 of index 253
  // has two stars before it and lies at 5 * (101 + 2 + 2) = 525.
  for (const auto& zone : zones) {
    for (uint32_t v : zone) {
      char r[5] = {};
      put_le(reinterpret_cast<uint8_t*>(r), v, 4);
      file.append(r, 5);
    }
  }
  work.make_folder("dm");
  work.write("dm/dm.dat", file);
}

TEST_F(StarNameTest, DurchmusterungZonesAndNumbers) {
  // BD +0 (index 252) and BD -0 (index 253), CP -18 (index 0).
  write_dm(
      work_,
      {{0, 11 * 100}, {252, 11 * 1000 + 950400 * 20}, {253, 11 * 2000 + 950400 * 30}, {253, 11 * 3000 + 950400 * 40}});
  double out[2];
  ASSERT_EQ(find_dm_star("BD +0 1", out), 0);
  // The packed value holds 11 * seconds of right ascension + 950400 * tenths of an arc-minute,
  // 950400 being 11 * 86400. Here 1000 seconds become 10000 tenths of a second, and the angle is
  // not reversed as it is for Bayer stars.
  EXPECT_NEAR(out[0], 10000 * 7.272205216643039e-06, 1e-12);
  EXPECT_NEAR(out[1], 0.0, 1e-12);
  // +0 and -0 are different zones, so the sign has to survive parsing; as plain integers both
  // would be 0.
  ASSERT_EQ(find_dm_star("bd -0 2", out), 0);
  EXPECT_NEAR(out[0], 30000 * 7.272205216643039e-06, 1e-12);
  // Zone -0 counts up from -1 degree, which is -600 tenths of an arc-minute. The stored 40 less 20
  // adds 20, giving -58 arc-minutes.
  EXPECT_NEAR(out[1], (-600 + 40 - 20) * 2.908882086657216e-05, 1e-12);
  ASSERT_EQ(find_dm_star("CP -18 1", out), 0);
  EXPECT_EQ(find_dm_star("CP -17 1", out), -4);
  EXPECT_EQ(find_dm_star("SD -24 1", out), -4);
  // Index 253 holds two stars and numbering starts at 1, so 3 and 0 both fall outside the zone.
  EXPECT_EQ(find_dm_star("BD -0 3", out), -6);
  EXPECT_EQ(find_dm_star("BD +0 0", out), -6);
  EXPECT_EQ(find_dm_star("XX +0 1", out), -1);
  EXPECT_EQ(find_dm_star("BD +0", out), -2);
  std::filesystem::remove(work_.file("dm/dm.dat"));
  EXPECT_EQ(find_dm_star("BD +0 1", out), -5);
}

TEST_F(StarNameTest, SaoNumbersOutsideTheCatalogue) {
  uint8_t out[36];
  EXPECT_EQ(read_sao_record(0, out), -1);
  EXPECT_EQ(read_sao_record(258998, out), -1);
  // Index and records: SAO 258997 is the last number the index holds.
  std::string index(3 * 258998, '\0');
  // Each number has a 3-byte little-endian entry; the value 1 selects the second record, counting
  // from 0.
  put_le(reinterpret_cast<uint8_t*>(index.data()) + 3 * 258997, 1, 3);
  work_.make_folder("sao");
  work_.write("sao/index.sao", index);
  std::string lmp(16106 + 72, '\0');
  // Records are 36 bytes long and start at 16106, so this marks the first byte of record 1.
  // Reading record 0 by mistake would give 0.
  lmp[16106 + 36] = 7;
  work_.write("sao/sao.lmp", lmp);
  ASSERT_EQ(read_sao_record(258997, out), 0);
  EXPECT_EQ(out[0], 7);
}

}  // namespace
