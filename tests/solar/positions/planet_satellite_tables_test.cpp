// Tabulated satellite files: the interpolation against the theory that
// wrote the table, dates before, inside and after it, and damaged tables.
#include "solar/positions/planet_satellite_tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "datagen/planet_satellite_table_writer.h"
#include "ephix/ephix.h"
#include "solar/positions/body_positions.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kProspero = 718;  // the one tabulated satellite the theory by id knows

bool theory(double td, double out[3]) {
  if (ephix::satellite_by_id(td, kProspero, out) != 0) return false;
  for (int c = 0; c < 3; ++c) out[c] /= KM_PER_AU;
  return true;
}

double distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

class SatelliteTableTest : public ::testing::Test {
 protected:
  // A table of the theory from first to last (TD), planned so that the
  // whole span is interpolated.
  datagen::SatelliteTable make_table(double first, double last, double step, int points, int bits = 32) {
    datagen::SatelliteTable table;
    table.number = kProspero;
    table.bits = bits;
    datagen::plan_satellite_table(&table, first, last, step, points);
    EXPECT_TRUE(datagen::tabulate_satellite(&table, theory));
    return table;
  }
  void write(const datagen::SatelliteTable& table) const {
    write_bytes(datagen::encode_satellite_table(table), table);
  }
  void write_bytes(const std::vector<uint8_t>& bytes, const datagen::SatelliteTable& table) const {
    dir_.write("jsats/" + datagen::satellite_table_name(table.number, table.bits),
               std::string(bytes.begin(), bytes.end()));
  }
  int read(double jd, double out[3], int bits = 32, int number = kProspero) const {
    return jsat_positions(number, jd, bits, out, folder_.c_str());
  }

  testing_support::TempDir dir_;
  std::string folder_ = dir_.path() + "/jsats/";
};

// Inside its span the table gives the theory that wrote it, to within the
// rounding of its values (1e-10 AU, 15 m) and the interpolation's error.
TEST_F(SatelliteTableTest, InterpolatesTheTheoryThatWroteIt) {
  struct Case {
    double step;
    int points;
    double tolerance_km;
  };
  const double first = 2458849.5, last = 2462502.5;  // 2020 to 2030
  for (const Case& c : {Case{5.0, 8, 0.02}, Case{5.0, 2, 2000.0}, Case{20.0, 16, 0.02}, Case{10.0, 4, 50.0}}) {
    write(make_table(first, last, c.step, c.points));
    double worst = 0.0;
    for (int k = 0; k <= 997; ++k) {
      const double jd = first + (last - first) * k / 997.0;
      double got[3], want[3];
      ASSERT_EQ(read(jd, got), 0) << jd << " " << c.points;
      ASSERT_TRUE(theory(jd, want));
      worst = std::fmax(worst, distance(got, want) * KM_PER_AU);
    }
    EXPECT_LT(worst, c.tolerance_km) << c.points << " points every " << c.step << " days";
    std::printf("%d points every %.0f days: worst %.4f km\n", c.points, c.step, worst);
  }
}

// A date on a record gives the record's values times the scale exactly.
TEST_F(SatelliteTableTest, DateOnARecordGivesItsValues) {
  const datagen::SatelliteTable table = make_table(2458849.5, 2459849.5, 5.0, 8);
  write(table);
  for (long k : {3L, 4L, 100L, table.count - 4}) {
    double out[3];
    ASSERT_EQ(read(table.first_date + k * table.step, out), 0) << k;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out[c], table.records[k][c] * table.scale) << k;
  }
}

// Before the first usable window and after the last the value of the
// nearest window is given, drawn in softly (never further than the
// satellite's orbit reaches), with code 5.
TEST_F(SatelliteTableTest, DatesBeforeInsideAndAfterTheTable) {
  const double first = 2458849.5, last = 2459849.5;
  struct Case {
    int points;
    double jd;
    int code;
  };
  const Case cases[] = {
      {8, first - 3000.0, 5}, {8, first - 1.0, 5}, {8, first, 0},       {8, 2459300.25, 0}, {8, last, 0},
      {8, last + 30.0, 5},    {8, last + 1e6, 5},  {2, first - 2.0, 5}, {2, first, 0},      {2, last + 20.0, 5},
      {16, first - 0.5, 5},   {16, last + 0.5, 0}, {8, -1e300, 5},      {8, 1e300, 5},
  };
  for (const Case& c : cases) {
    write(make_table(first, last, 5.0, c.points));
    double out[3] = {0.0, 0.0, 0.0};
    EXPECT_EQ(read(c.jd, out), c.code) << c.jd << " " << c.points;
    const double r = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]) * KM_PER_AU;
    EXPECT_GT(r, 8.0e6) << c.jd;  // Prospero keeps between about 9 and 24 million km
    EXPECT_LT(r, 3.0e7) << c.jd;
  }
  // Softened: a date far after the table stays near the table's last value.
  write(make_table(first, last, 5.0, 8));
  double at_end[3], far[3];
  ASSERT_EQ(read(last, at_end), 0);
  ASSERT_EQ(read(last + 1e6, far), 5);
  EXPECT_LT(distance(at_end, far) * KM_PER_AU, 2.0e6);
}

// A 16-bit table keeps the sign of its values.
TEST_F(SatelliteTableTest, SixteenBitValuesAreSigned) {
  datagen::SatelliteTable table = make_table(2458849.5, 2459849.5, 5.0, 8, 16);
  write(table);
  double got[3], want[3];
  const double jd = 2459111.3;
  ASSERT_EQ(read(jd, got, 16), 0);
  ASSERT_TRUE(theory(jd, want));
  EXPECT_LT(distance(got, want), 2.0 * table.scale);
  bool negative = false;
  for (const auto& r : table.records)
    for (int32_t v : r) negative = negative || v < 0;
  EXPECT_TRUE(negative);
  // A 16-bit file asked for as 32-bit is another file name; renamed, it is
  // refused by its header.
  dir_.write("jsats/718.b32", dir_.read("jsats/718.b16"));
  EXPECT_EQ(read(jd, got, 32), 8);
}

// Damaged tables are refused with their code and leave out untouched.
TEST_F(SatelliteTableTest, DamagedTablesAreRefused) {
  const double first = 2458849.5, last = 2459849.5;
  const datagen::SatelliteTable good = make_table(first, last, 5.0, 8);
  const size_t record_bytes = 12;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::function<void(datagen::SatelliteTable&)> change;
    long keep_bytes;  // the file cut to this length; -1 whole
    int code;
  };
  const Case cases[] = {
      {"whole", [](auto&) {}, -1, 0},
      {"cut in the header", [](auto&) {}, 100, 4},
      {"header alone", [](auto&) {}, 128, 4},
      {"last record missing", [](auto&) {}, static_cast<long>(128 + good.count * record_bytes), 4},
      {"last record cut", [](auto&) {}, static_cast<long>(128 + (good.count + 1) * record_bytes - 1), 4},
      {"step 0", [](auto& t) { t.step = 0.0; }, -1, 7},
      {"step negative", [](auto& t) { t.step = -5.0; }, -1, 7},
      {"step not a number", [nan](auto& t) { t.step = nan; }, -1, 7},
      {"step infinite", [inf](auto& t) { t.step = inf; }, -1, 7},
      {"first date infinite", [inf](auto& t) { t.first_date = inf; }, -1, 7},
      {"scale infinite", [inf](auto& t) { t.scale = inf; }, -1, 7},
      {"huge count", [](auto& t) { t.count = 1000000000000000L; }, -1, 4},
      {"largest count", [](auto& t) { t.count = LONG_MAX; }, -1, 4},
      {"negative count", [](auto& t) { t.count = -5; }, -1, 7},
      {"fewer records than points", [](auto& t) { t.count = 6; }, -1, 7},
      {"0 points", [](auto& t) { t.points = 0; }, -1, 9},
      {"1 point", [](auto& t) { t.points = 1; }, -1, 9},
      {"negative points", [](auto& t) { t.points = -4; }, -1, 9},
      {"17 points", [](auto& t) { t.points = 17; }, -1, 9},
      {"odd points", [](auto& t) { t.points = 7; }, -1, 6},
      {"header size 127", [](auto& t) { t.header_size = 127; }, -1, 7},
      {"another satellite", [](auto& t) { t.number = 719; }, -1, 10},
      {"other bits", [](auto& t) { t.bits = 16; }, -1, 8},
  };
  for (const Case& c : cases) {
    datagen::SatelliteTable table = good;
    c.change(table);
    std::vector<uint8_t> bytes = datagen::encode_satellite_table(table);
    if (table.bits != good.bits) {
      // Keep the 32-bit records and name; only the header says 16.
      datagen::SatelliteTable records = good;
      std::vector<uint8_t> whole = datagen::encode_satellite_table(records);
      const std::string header = datagen::satellite_table_header(table);
      std::memcpy(whole.data(), header.data(), 128);
      bytes = whole;
    }
    if (c.keep_bytes >= 0) bytes.resize(static_cast<size_t>(c.keep_bytes));
    write_bytes(bytes, good);
    double out[3] = {7.0, 7.0, 7.0};
    EXPECT_EQ(read(2459300.0, out), c.code) << c.what;
    if (c.code != 0) {
      for (double v : out) EXPECT_EQ(v, 7.0) << c.what;
    }
  }

  // Fewer than eight numbers, and a header that is not numbers.
  for (const std::string& header : {std::string("128 718 2458849.5 5 300 8 1e-10"), std::string(128, 'x')}) {
    std::vector<uint8_t> bytes = datagen::encode_satellite_table(good);
    std::memset(bytes.data(), ' ', 128);
    std::memcpy(bytes.data(), header.data(), header.size());
    write_bytes(bytes, good);
    double out[3];
    EXPECT_EQ(read(2459300.0, out), 7) << header;
  }

  // The header ends at byte 128: a number that runs up to it does not run
  // on into the records (here the bits, the eighth and last number, with a
  // digit as the first record byte).
  {
    std::vector<uint8_t> bytes = datagen::encode_satellite_table(good);
    char text[129];
    std::snprintf(text, sizeof(text), "128 718 %.17g %.17g %ld 8 %.17g", good.first_date, good.step, good.count,
                  good.scale);
    std::memset(bytes.data(), ' ', 128);
    std::memcpy(bytes.data(), text, std::strlen(text));
    bytes[126] = '3';
    bytes[127] = '2';
    bytes[128] = '5';
    write_bytes(bytes, good);
    double out[3];
    EXPECT_EQ(read(2459300.0, out), 0);
  }

  // No such file, a width neither 16 nor 32, the date not a number.
  write(good);
  double out[3];
  EXPECT_EQ(read(2459300.0, out, 32, 719), 2);
  EXPECT_EQ(read(2459300.0, out, 24), 1);
  EXPECT_EQ(read(nan, out), 6);
  EXPECT_EQ(jsat_positions(kProspero, 2459300.0, 32, out, "/no/such/folder/"), 2);
}

// The sample data's table of satellite 718 covers 2010 to 2040 and gives
// its theory there.
TEST(SampleSatelliteTables, CoverTheYearsAroundNow) {
  const std::string folder = std::string(ZORVA_SAMPLE_DATA_DIR) + "/jsats/";
  struct Case {
    double jd;
    int code;
  };
  for (const Case& c :
       {Case{2455197.5, 0}, Case{2461041.5, 0}, Case{2466154.5, 0}, Case{2455190.5, 5}, Case{2466170.5, 5}}) {
    double got[3], want[3];
    ASSERT_EQ(jsat_positions(kProspero, c.jd, 32, got, folder.c_str()), c.code) << c.jd;
    ASSERT_TRUE(theory(c.jd, want));
    if (c.code == 0) {
      EXPECT_LT(distance(got, want) * KM_PER_AU, 0.02) << c.jd;
    }
  }
}

// The polynomial through n points reproduces any polynomial of degree
// n - 1, whatever n and x came before.
TEST(LagrangeInterpolation, ReproducesPolynomialsOfItsDegree) {
  for (int n : {2, 4, 8, 16, 4, 16, 2}) {
    const int h = n / 2;
    // Values of p(k) = sum c_j k^j at abscissae -(h - 1)..h, two columns.
    std::vector<double> column(2 * n);
    auto p = [n](double x, int col) {
      double sum = 0.0, power = 1.0;
      for (int j = 0; j < n; ++j, power *= x / 8.0) sum += (col ? -0.5 : 1.0) * (j + 1) * power / (j + 2.0);
      return sum;
    };
    for (int k = -(h - 1); k <= h; ++k)
      for (int col = 0; col < 2; ++col) column[(k + h - 1) * 2 + col] = p(k, col);
    const double* zero = column.data() + (h - 1) * 2;
    for (double x : {0.37, -0.8, 1.6, 0.37}) {
      for (int col = 0; col < 2; ++col) {
        int error = -1;
        EXPECT_NEAR(lagrange_interpolate(x, zero + col, n, 2, &error), p(x, col), 1e-9 * std::fabs(p(x, col)) + 1e-12)
            << n << " " << x;
        EXPECT_EQ(error, 0);
      }
    }
    int error = -1;
    EXPECT_EQ(lagrange_interpolate(1.0, zero, n, 2, &error), p(1.0, 0)) << n;
    EXPECT_EQ(error, 0);
  }
  const double values[4] = {1.0, 2.0, 3.0, 4.0};
  for (int n : {0, 1, 3, 17, -2}) {
    int error = 0;
    EXPECT_EQ(lagrange_interpolate(0.5, values + 1, n, 1, &error), 2.0) << n;
    EXPECT_EQ(error, 1) << n;
  }
  int error = 0;
  lagrange_interpolate(std::numeric_limits<double>::quiet_NaN(), values + 1, 4, 1, &error);
  EXPECT_EQ(error, 1);
}

}  // namespace
