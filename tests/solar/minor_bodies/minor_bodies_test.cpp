// Comets and asteroids: element lines, Horizons tables, validity windows,
// magnitude laws, MPCORB files and the files built from them, the epoch
// blocks of the asteroid element files and the places of minor bodies.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "datagen/minor_body_writer.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/files/theory_buffer.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kArcsecond = angles::RADIANS_PER_ARCSECOND;
constexpr double kDeg = angles::RADIANS_PER_DEGREE;

struct PositionCase {
  int kind;  // 0 MPCORB line, 1 element line
  const char* line;
  double td;
  double x, y, z;
};

const PositionCase kPositions[] = {
#include "tests/solar/minor_bodies/minor_body_positions.inc"
};

double angle_between(const double a[3], const double b[3]) {
  const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::atan2(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]),
                    a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// An element line with the numbers in the columns the editor writes.
std::string element_line(const std::string& name, double day, int month, long year, double m, double q, double e,
                         double equinox = 2000.0, char kind = ' ', double h = 5.0, double slope = 4.0) {
  datagen::CometEntry c;
  c.name = name;
  c.day = day;
  c.month = month;
  c.year = year;
  c.m = m;
  c.q = q;
  c.e = e;
  c.incl = 10.0;
  c.peri = 20.0;
  c.node = 30.0;
  c.equinox = equinox;
  c.h = h;
  c.slope = slope;
  c.kind = kind;
  return datagen::comet_line(c);
}

datagen::MpcorbEntry ceres() { return datagen::ceres_2022(); }

// ---------------------------------------------------------------- positions from elements

TEST(MinorBodyPositionTest, MatchesAnIndependentTwoBodyPropagation) {
  // Reference: tools/minor-body-reference (python3-skyfield's propagator).
  ASSERT_GT(std::size(kPositions), 40u);
  double worst[2] = {0.0, 0.0};
  for (const PositionCase& c : kPositions) {
    OrbitElements o{};
    if (c.kind == 0) {
      uint32_t packed[6];
      ASSERT_EQ(parse_mpcorb_line(packed, c.line), 0) << c.line;
      uint8_t record[24];
      for (int k = 0; k < 6; ++k) put_u32le(record + 4 * k, packed[k]);
      const int32_t epoch = unpack_mpc_epoch(c.line + MPCORB_EPOCH_COLUMN);
      ASSERT_EQ(ephix::unpack_asteroid_record(record, epoch + 0.5, &o), 0) << c.line;
    } else {
      ASSERT_EQ(parse_comet_line(c.line, &o, c.td), 0);
    }
    double p[3];
    const double r = ephix::orbit_position(&o, c.td, p, nullptr);
    const double expected[3] = {c.x, c.y, c.z};
    const double error = angle_between(p, expected);
    EXPECT_LT(error, 0.1 * kArcsecond) << c.line << " at " << c.td;
    EXPECT_NEAR(r, norm(expected), 1e-7 * norm(expected)) << c.line;
    worst[c.kind] = std::max(worst[c.kind], error / kArcsecond);
  }
  std::printf("Largest difference: asteroids %.6f\", comets %.6f\"\n", worst[0], worst[1]);
}

class ChartFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.make_folder("work");
    root_.make_folder("data/vsop");
    root_.write("data/vsop/big_vsop.bin",
                testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/big_vsop.bin"));
    root_.write("data/vsop/vsop.bin",
                testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/vsop.bin"));
    cwd_ = std::make_unique<testing_support::ScopedCurrentDir>(root_.file("work"));
    set_data_dir_list(root_.file("data"));
    load_vsop(0);
    allocate_body_table();
    chart_ = std::make_unique<ChartInfo>();
    chart_->home_body = BODY_EARTH;
    chart_->geocentric = 1;
    chart_->planet_flags = PLANET_HIGH_PRECISION;
    current_orbit = OrbitElements{};
    reset_asteroid_file_cache();
    asteroid_record_count = 0;
    numbered_asteroid_count = 0;
  }
  void TearDown() override {
    load_vsop(0);
    MEM_FREE(body_table);
    body_table = nullptr;
    set_data_dir_list("");
    cwd_.reset();
    reset_asteroid_file_cache();
    current_orbit = OrbitElements{};
  }
  std::string work(const std::string& name) const { return root_.file("work/" + name); }
  bool exists(const std::string& name) const {
    std::FILE* f = std::fopen(work(name).c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  }

  testing_support::TempDir root_;
  std::unique_ptr<testing_support::ScopedCurrentDir> cwd_;
  std::unique_ptr<ChartInfo> chart_;
};

// The UT date whose dynamical time is td.
double ut_of(double td) {
  double jd = td;
  for (int i = 0; i < 3; ++i) jd = td - ephix::delta_t(jd) / 86400.0;
  return jd;
}

TEST_F(ChartFixture, EnckeAsInMeeusExample33a) {
  // J. Meeus, Astronomical Algorithms (2nd ed.), example 33.a: comet Encke,
  // T = 1990 Oct 28.54502 TD, q = 0.3308858 (a = 2.2091404, e = 0.8502196),
  // i = 11.94524, omega = 186.23352, Omega = 334.75006 (J2000); on 1990
  // Oct 6.0 TD alpha = 10h 34m 14.2s, delta = +19 deg 09' 31".
  const std::string line = element_line("2P/Encke", 28.54502, 10, 1990, 0.0, 2.2091404 * (1 - 0.8502196), 0.8502196);
  std::string edited = line;
  char angles_text[64];
  std::snprintf(angles_text, sizeof angles_text, "%9.5f", 11.94524);
  edited.replace(96, 9, angles_text);
  std::snprintf(angles_text, sizeof angles_text, "%9.5f", 186.23352);
  edited.replace(108, 9, angles_text);
  std::snprintf(angles_text, sizeof angles_text, "%9.5f", 334.75006);
  edited.replace(120, 9, angles_text);
  const double td = 2448170.5;  // 1990 Oct 6.0
  ASSERT_EQ(parse_comet_line(edited.c_str(), &current_orbit, td), 0);
  double place[2];
  ASSERT_EQ(get_asteroid_loc(chart_.get(), -1, ut_of(td), place), 0);
  const double ra_seconds = angles::wrap_two_pi(-place[0]) * angles::HOURS_PER_RADIAN * 3600.0;
  const double dec_arcsec = place[1] / kArcsecond;
  std::printf("Encke 1990 Oct 6.0 TD: alpha %.3f s, delta %.2f\" past the minute\n", ra_seconds - (10 * 3600 + 34 * 60),
              dec_arcsec - (19 * 3600 + 9 * 60));
  // To the printed precision: 0.1 s and 1".
  EXPECT_NEAR(ra_seconds, 10 * 3600 + 34 * 60 + 14.2, 0.05);
  EXPECT_NEAR(dec_arcsec, 19 * 3600 + 9 * 60 + 31.0, 0.5);
  EXPECT_NEAR(CURRENT_MINOR_BODY.r, 0.6526, 1e-4);
}

// ---------------------------------------------------------------- element lines

TEST(CometLineTest, ReadsTheNumbersAndTheKind) {
  const std::string line =
      element_line("C/2020 F3 (NEOWISE)", 3.68, 7, 2020, 0.0, 0.2946, 0.99918, 2000.0, ' ', 6.5, 3.2);
  OrbitElements o{};
  ASSERT_EQ(parse_comet_line(line.c_str(), &o, 0.0), 0);
  EXPECT_DOUBLE_EQ(o.perihelion_jd, static_cast<double>(ephix::date_to_day_number(0, 7, 2020, 0)) + 3.68 - 0.5);
  EXPECT_EQ(o.perihelion_jd, o.epoch);
  EXPECT_DOUBLE_EQ(o.perihelion_distance, 0.2946);
  EXPECT_NEAR(o.inclination, 10.0 * kDeg, 1e-12);
  EXPECT_DOUBLE_EQ(o.abs_magnitude, 6.5);
  EXPECT_DOUBLE_EQ(o.slope, 3.2);
  EXPECT_EQ(o.kind, 0);
  EXPECT_EQ(o.central_body, 0);
  EXPECT_GT(o.gm, 0.0);

  for (const auto& [letter, kind] : {std::pair{'A', 1}, {'P', 2}, {'x', 0}}) {
    const std::string k = element_line("Body", 1.0, 1, 2000, 10.0, 1.0, 0.1, 2000.0, letter);
    ASSERT_EQ(parse_comet_line(k.c_str(), &o, 0.0), 0);
    EXPECT_EQ(o.kind, kind) << letter;
  }
  // A line that ends soon after the name (the sanitizer tree sees a read
  // beyond it) holds no numbers and no kind.
  const std::string stub = std::string(42, ' ').replace(0, 4, "Stub") + " 1.5 2 2000";
  std::unique_ptr<char[]> exact(new char[stub.size() + 1]);
  std::memcpy(exact.get(), stub.c_str(), stub.size() + 1);
  ASSERT_EQ(parse_comet_line(exact.get(), &o, 0.0), 0);
  EXPECT_EQ(o.kind, 0);
  EXPECT_EQ(o.perihelion_distance, 0.0);
  // A line that ends before column 153 is a comet.
  const std::string short_line = element_line("Body", 1.0, 1, 2000, 10.0, 1.0, 0.1, 2000.0, 'A').substr(0, 151);
  parse_comet_line(short_line.c_str(), &o, 0.0);
  EXPECT_EQ(o.kind, 0);
}

TEST(CometLineTest, MeanAnomalyMovesThePerihelionTime) {
  OrbitElements o{};
  const double t0 = static_cast<double>(ephix::date_to_day_number(0, 1, 2010, 0)) + 1.0 - 0.5;
  for (const auto& [m, shift] : {std::pair{200.0, -160.0}, {180.0, 180.0}, {90.0, 90.0}, {0.0, 0.0}}) {
    const std::string line = element_line("(1234) Test", 1.0, 1, 2010, m, 2.0, 0.2, 2000.0, 'A');
    ASSERT_EQ(parse_comet_line(line.c_str(), &o, 0.0), 0);
    EXPECT_NEAR(o.perihelion_jd, t0 - shift * kDeg * o.days_per_radian, 1e-6) << m;
    EXPECT_EQ(o.epoch, t0);
  }
  // 180 degrees: half a period before the epoch.
  const std::string half = element_line("(1234) Test", 1.0, 1, 2010, 180.0, 2.0, 0.2, 2000.0, 'A');
  parse_comet_line(half.c_str(), &o, 0.0);
  EXPECT_NEAR(o.perihelion_jd, t0 - o.period / 2, 1e-6);
}

TEST(CometLineTest, B1950ElementsAreTurnedToJ2000) {
  OrbitElements j{}, b{};
  ASSERT_EQ(parse_comet_line(element_line("X", 1.0, 1, 1980, 0.0, 1.0, 0.5, 2000.0).c_str(), &j, 0.0), 0);
  ASSERT_EQ(parse_comet_line(element_line("X", 1.0, 1, 1980, 0.0, 1.0, 0.5, 1950.0).c_str(), &b, 0.0), 0);
  EXPECT_NEAR(j.ascending_node, 30.0 * kDeg, 1e-12);
  // Meeus, Astronomical Algorithms, example 24.a's size: Omega moves by
  // about 0.7 degree between the equinoxes, i and omega by far less.
  EXPECT_GT(std::fabs(b.ascending_node - j.ascending_node), 0.5 * kDeg);
  EXPECT_LT(std::fabs(b.ascending_node - j.ascending_node), 1.0 * kDeg);
  EXPECT_LT(std::fabs(b.inclination - j.inclination), 0.01 * kDeg);
  OrbitElements edge{};
  parse_comet_line(element_line("X", 1.0, 1, 1980, 0.0, 1.0, 0.5, 1949.9).c_str(), &edge, 0.0);
  EXPECT_NEAR(edge.ascending_node, 30.0 * kDeg, 1e-12);
}

TEST(CometLineTest, CentreAndHorizonsTables) {
  testing_support::TempDir dir;
  testing_support::ScopedCurrentDir cwd(dir.path());
  std::string line = element_line("Probe", 1.0, 1, 2000, 0.0, 1.0, 0.1, 2000.0, 'P');
  line += " Center: 5";
  OrbitElements o{};
  parse_comet_line(line.c_str(), &o, 0.0);
  EXPECT_EQ(o.central_body, 5);
  EXPECT_DOUBLE_EQ(o.gm, ephix::GM_SUN * MASS_TABLE[5]);

  // A Horizons table: records every 1440 minutes, Jupiter the centre.
  std::string table =
      "Center body name: Jupiter (599)       {source: jup365}\n"
      "Step-size       : 1440 minutes\n"
      "$$SOE\n";
  for (int k = 0; k < 3; ++k) {
    char rec[600];
    std::snprintf(rec, sizeof rec,
                  "%.9f = A.D. 2000-Jan-0%d 00:00:00.0000 TDB\n"
                  " EC=% .15E QR=% .15E IN=% .15E\n"
                  " OM=% .15E W =% .15E Tp=% .15E\n"
                  " N =% .15E MA=% .15E TA=% .15E\n"
                  " A =% .15E AD=% .15E PR=% .15E\n",
                  2451544.5 + k, k + 1, 0.1 + 0.01 * k, 0.01, 5.0, 40.0, 50.0, 2451540.0 + k, 1.0, 2.0, 3.0, 0.011,
                  0.012, 360.0);
    table += rec;
  }
  table += "$$EOE\n";
  dir.write("jupiter.txt", table);
  std::FILE* fp = std::fopen(dir.file("jupiter.txt").c_str(), "rb");
  double e[HORIZONS_VALUES];
  EXPECT_EQ(read_horizons_elements(2451545.2, e, fp), 599);
  std::fclose(fp);
  EXPECT_DOUBLE_EQ(e[0], 2451545.5);  // 2451545.5 + 0.5 is the first beyond
  EXPECT_DOUBLE_EQ(e[1], 0.11);
  EXPECT_DOUBLE_EQ(e[6], 2451541.0);

  const std::string at = std::string(42, ' ').replace(0, 5, "Probe") + "@jupiter.txt Center: 5";
  parse_comet_line(at.c_str(), &o, 2451600.0);  // beyond the table: its last record
  EXPECT_DOUBLE_EQ(o.epoch, 2451546.5);
  EXPECT_DOUBLE_EQ(o.eccentricity, 0.12);
  EXPECT_NEAR(o.ascending_node, 40.0 * kDeg, 1e-12);
  EXPECT_NEAR(o.arg_perihelion, 50.0 * kDeg, 1e-12);
  EXPECT_EQ(o.central_body, 5);
  EXPECT_EQ(o.abs_magnitude, 0.0);

  dir.write("nocentre.txt", "Step-size       : 60 minutes\n$$SOE\n2451544.5 = A.D.\n$$EOE\n");
  fp = std::fopen(dir.file("nocentre.txt").c_str(), "rb");
  EXPECT_EQ(read_horizons_elements(2451545.0, e, fp), -1);
  std::fclose(fp);

  const std::string missing = std::string(42, ' ') + "@nowhere.txt";
  parse_comet_line(missing.c_str(), &o, 2451545.0);
  EXPECT_EQ(o.perihelion_distance, 0.0);
  BodyRecord where{};
  where.r = where.distance = 1.0;
  EXPECT_EQ(get_minor_body_magnitude(&o, &where), 99.0);
}

TEST(CometLineTest, ValidityWindow) {
  std::string base = element_line("C/2000 A1", 1.0, 1, 2000, 0.0, 1.0, 0.5);
  const double jd2000 = static_cast<double>(ephix::date_to_day_number(0, 1, 2000, 0)) + 1.0 - 0.5;  // Jan 1.0
  const double jd2001 = jd2000 + 366.0;
  const struct {
    const char* window;
    double jd;
    int valid;
  } cases[] = {
      {"", 0.0, 1},
      {" Range: 2000 1 1.0 2001 1 1.0", jd2000, 0},  // the start is outside
      {" Range: 2000 1 1.0 2001 1 1.0", jd2000 + 1e-6, 1},
      {" Range: 2000 1 1.0 2001 1 1.0", jd2001, 1},  // the end is inside
      {" Range: 2000 1 1.0 2001 1 1.0", jd2001 + 1e-6, 0},
      {" Range: 2000 1 1.0* 2001 1 1.0", -1e9, 1},            // open at the start
      {" Range:  2000  1  1.0   2001 1 1.0*", 1e9, 1},        // open at the end
      {" Range: 1500 1 1.0 1501 1 1.0", 2268923.5 + 100, 1},  // Julian calendar before 1583
  };
  for (const auto& c : cases) {
    const std::string line = base + c.window;
    EXPECT_EQ(comet_line_in_range(line.c_str(), c.jd), c.valid) << c.window << " " << c.jd;
  }
  // The window is looked for only from column 150.
  std::string early = "X Range: 2000 1 1.0 2001 1 1.0";
  EXPECT_EQ(comet_line_in_range(early.c_str(), 0.0), 1);
}

TEST(CometLineTest, HeldLinesReadAsTheStreamReadsThem) {
  // The selection file walked in its held bytes gives every line the
  // stream reader gives: long lines cut and their rest skipped, CR LF and
  // LF ends, a NUL inside a line (the text ends there, and the stream
  // reader then skips the line after it), empty lines, a last line without
  // its end.
  const std::string long_line(300, 'x');
  static const char with_nul[] = "count\nab\0cd\nskipped\nkept\n\0\nend\n";
  const std::string cases[] = {
      "count\nC/2000 A1\r\nP/Halley\n\n\r\nlast",
      "count\n" + long_line + "\nafter the long line\n" + long_line,
      "count\n" + std::string(216, 'y') + "\nz\n" + std::string(215, 'w') + "\r\nv\n",
      std::string(with_nul, sizeof with_nul - 1),
      "count\n",
      "count",
  };
  testing_support::TempDir dir;
  testing_support::ScopedCurrentDir here(dir.path());
  int index = 0;
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(index);
    const std::string name = "held" + std::to_string(index++) + ".dat";
    dir.write(name, bytes);
    // A stamp of an hour ago has settled: the file is held in memory.
    const timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(name).c_str(), times, 0), 0);
    std::FILE* held = platform::open_held_file(name);
    std::FILE* plain = std::fopen(dir.file(name).c_str(), "rb");
    ASSERT_TRUE(held && plain);
    ASSERT_NE(platform::held_stream_bytes(held), nullptr);
    char line[218], want[218];
    ASSERT_EQ(std::fgets(line, sizeof line, held) != nullptr, std::fgets(want, sizeof want, plain) != nullptr);
    ElementLines lines(held);
    for (int n = 0; n < 20; ++n) {
      const long got = lines.next(line, sizeof line);
      const long expected = read_element_line(plain, want, sizeof want);
      ASSERT_EQ(got, expected) << "line " << n;
      if (expected < 0) break;
      EXPECT_EQ(std::string(line, size_t(got)), std::string(want, size_t(expected))) << "line " << n;
    }
    std::fclose(held);
    std::fclose(plain);
  }
}

// ---------------------------------------------------------------- magnitudes

TEST_F(ChartFixture, MagnitudeLaws) {
  OrbitElements o{};
  BodyRecord at{};
  at.r = 2.0;
  at.distance = 1.5;
  o.abs_magnitude = 5.0;
  o.slope = 4.0;
  EXPECT_NEAR(get_minor_body_magnitude(&o, &at), 5.0 + 5 * std::log10(1.5) + 10 * std::log10(2.0), 1e-12);

  // H,G law: at opposition (Sun 1 AU from the observer, phase 0) the phase
  // term vanishes.
  o.kind = 1;
  o.slope = 0.15;
  body_table[0].distance = 1.0;
  at.r = 2.5;
  at.distance = 1.5;
  EXPECT_NEAR(get_minor_body_magnitude(&o, &at), 5.0 + 5 * std::log10(2.5 * 1.5), 1e-9);
  // Phase 90 degrees (r^2 + d^2 = R^2): Bowell et al. (1989), t = 1.
  at.r = 0.6;
  at.distance = 0.8;
  const double phi1 = std::exp(-3.33), phi2 = std::exp(-1.87);
  EXPECT_NEAR(get_minor_body_magnitude(&o, &at),
              5.0 + 5 * std::log10(0.48) - 2.5 * std::log10(0.85 * phi1 + 0.15 * phi2), 1e-9);
  // Without the Sun's record (R = 0) the phase functions are 1.
  body_table[0].distance = 0.0;
  EXPECT_NEAR(get_minor_body_magnitude(&o, &at), 5.0 + 5 * std::log10(0.48), 1e-12);

  // No magnitude: H = G = 0, a zero distance, a body behind the Sun at
  // phase 180 degrees, and a slope that leaves no light.
  const struct {
    double h, g, r, d, sun;
    int kind;
  } none[] = {
      {0.0, 0.0, 1.0, 1.0, 1.0, 0},  {5.0, 4.0, 0.0, 1.0, 1.0, 0},  {5.0, 4.0, 1.0, 0.0, 1.0, 0},
      {5.0, 0.15, 0.0, 1.0, 1.0, 1}, {5.0, 0.15, 1.0, 0.0, 1.0, 1}, {5.0, 0.15, 0.5, 0.5, 1.0, 1},
      {5.0, -1.0, 1.0, 1.0, 1.0, 1},
  };
  for (const auto& c : none) {
    o.abs_magnitude = c.h;
    o.slope = c.g;
    o.kind = c.kind;
    at.r = c.r;
    at.distance = c.d;
    body_table[0].distance = c.sun;
    const double m = get_minor_body_magnitude(&o, &at);
    EXPECT_EQ(m, 99.0) << c.h << " " << c.r << " " << c.d;
  }
}

// ---------------------------------------------------------------- MPCORB

TEST(MpcorbTest, FieldsOfTheRealLayout) {
  datagen::MpcorbEntry x = ceres();
  x.m = 359.99999;
  x.e = 0.1234567;
  const std::string line = datagen::mpcorb_line(x);
  ASSERT_EQ(line[172], ')');
  ASSERT_EQ(line.substr(170, 9), "(1) Ceres");
  uint32_t p[6];
  ASSERT_EQ(parse_mpcorb_line(p, line.c_str()), 0);
  EXPECT_EQ(p[0], 3599999900u);
  EXPECT_EQ(p[2], 12345670u);
  EXPECT_EQ(p[3], 802664400u);
  EXPECT_EQ(p[4], 735316300u);
  EXPECT_EQ(p[5], 105868000u);
  EXPECT_NEAR(ephix::unpack_semimajor_axis(p[1]), 2.766619, 1e-7);
  EXPECT_EQ(mpcorb_line_number(line.c_str()), 1);
  x.number = 123456;
  EXPECT_EQ(mpcorb_line_number(datagen::mpcorb_line(x).c_str()), 123456);
  x.number = 0;
  x.name = "2022 OU15";
  EXPECT_EQ(mpcorb_line_number(datagen::mpcorb_line(x).c_str()), 0);

  // A cut line and damaged fields give no record.
  EXPECT_EQ(parse_mpcorb_line(p, line.substr(0, 95).c_str()), -1);
  EXPECT_EQ(p[0], 0u);
  std::string bad = line;
  bad[30] = 'x';
  EXPECT_EQ(parse_mpcorb_line(p, bad.c_str()), -1);
  std::string huge = line;
  huge.replace(26, 9, "999.99999");  // 99999999 x 100 does not fit 32 bits
  EXPECT_EQ(parse_mpcorb_line(p, huge.c_str()), -1);
  std::string no_axis = line;
  no_axis.replace(92, 11, "  -1.000000");
  EXPECT_EQ(parse_mpcorb_line(p, no_axis.c_str()), -1);
}

TEST(MpcorbTest, DigitsAndEpochs) {
  const struct {
    const char* text;
    int32_t value;
  } digits[] = {
      {"123.45678 ", 12345678},
      {"  1.5", 15},
      {"     ", 0},
      {"", 0},
      {"12a4", -1},
      {"-1.0", -1},
      {"9999999999", -1},
      {"2147483647", 2147483647},
      {"0.0786358\r\n", 786358},
  };
  for (const auto& c : digits) EXPECT_EQ(parse_digits_field(c.text), c.value) << c.text;

  EXPECT_EQ(unpack_mpc_epoch("K01AA"), ephix::date_to_day_number(10, 10, 2001, 0) - 1);
  EXPECT_EQ(unpack_mpc_epoch("J9611"), ephix::date_to_day_number(1, 1, 1996, 0) - 1);
  EXPECT_EQ(unpack_mpc_epoch("K2289"), 2459800);  // 0 h TT = JD 2459800.5
  EXPECT_EQ(unpack_mpc_epoch("K22C V"), 0);
  EXPECT_EQ(unpack_mpc_epoch("K22D1"), 0);
  EXPECT_EQ(unpack_mpc_epoch("K2"), 0);
}

class AsteroidFilesTest : public ChartFixture {
 protected:
  std::string mpcorb(const std::vector<datagen::MpcorbEntry>& list, const std::string& extra = "") {
    std::string text = extra + datagen::mpcorb_header();
    for (const auto& x : list) text += datagen::mpcorb_line(x) + "\r\n";
    return text;
  }
  std::vector<datagen::MpcorbEntry> three() {
    auto a = ceres(), b = ceres(), c = ceres();
    b.number = 2;
    b.name = "Pall\xE1s";
    b.m = 100.0;
    c.number = 4;  // out of order: the numbered count stops at 2
    c.name = "Vesta";
    c.day = 9 + 0;
    c.month = 8;
    // 200 days before the first line's epoch (2022 Jan 21).
    c.month = 1;
    c.day = 21;
    c.m = 50.0;
    return {a, b, c};
  }
};

TEST_F(AsteroidFilesTest, BuildsElementAndNameFilesOnce) {
  long count = 0, numbered = 0;
  EXPECT_EQ(build_asteroid_files(&count, &numbered), -1);  // no MPCORB file
  EXPECT_FALSE(exists("astnames.dat"));

  root_.write("work/mpcorb.dat", mpcorb(three()));
  root_.write("work/mpcorb.lim", "old zones");
  const double epoch = build_asteroid_files(&count, &numbered);
  EXPECT_EQ(epoch, 2459800.0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(numbered, 2);
  EXPECT_FALSE(exists("mpcorb.lim"));

  const std::string ast = root_.read("work/2459800.ast");
  ASSERT_EQ(ast.size(), 6u + 3 * 24);
  EXPECT_EQ(get_i32le(ast.data()), 2459800);
  EXPECT_EQ(get_u16le(ast.data() + 4), 3);
  const auto* rec = reinterpret_cast<const uint8_t*>(ast.data()) + 6;
  EXPECT_EQ(get_u32le(rec), 3343271700u);
  EXPECT_EQ(get_u32le(rec + 24), 1000000000u);
  // Vesta's M, 200 days earlier, is carried to the file's epoch.
  const double moved = 50.0 + 200.0 * 360.0 / (std::pow(2.766619, 1.5) * 365.256897);
  EXPECT_NEAR(get_u32le(rec + 48) * 1e-7, moved, 1e-6);

  const std::string names = root_.read("work/astnames.dat");
  ASSERT_EQ(names.size(), 3u * 32 + 16);
  EXPECT_EQ(names.substr(0, 32), " 3.33  0.12 Ceres             \r\n");
  EXPECT_EQ(names.substr(32, 32), " 3.33  0.12 Pall              \r\n");  // cut at the byte above 0x7F
  EXPECT_EQ(get_i32le(names.data() + 96 + 4), 3);
  EXPECT_EQ(get_i32le(names.data() + 96 + 8), 2);
  EXPECT_EQ(get_i32le(names.data() + 96 + 12), 2459800);

  // The same file again: nothing is rebuilt (the zone index stays).
  root_.write("work/mpcorb.lim", "zones");
  EXPECT_EQ(build_asteroid_files(&count, &numbered), 2459800.0);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(exists("mpcorb.lim"));
  // A changed header rebuilds.
  root_.write("work/mpcorb.dat", mpcorb(three(), "A new header line\n"));
  EXPECT_EQ(build_asteroid_files(&count, &numbered), 2459800.0);
  EXPECT_FALSE(exists("mpcorb.lim"));
}

// The zone index of MPCORB elements: the day, then per record the bins
// that hold the asteroid's geocentric place over the day and its
// magnitude byte; made once a day.
TEST_F(AsteroidFilesTest, MpcorbZoneIndex) {
  auto list = three();
  list[1].h = 24.0;  // faint: magnitude beyond 25.5 gives the byte 255
  list[2].e = 0.99;  // no index word for an eccentricity of 0.98 or more
  root_.write("work/mpcorb.dat", mpcorb(list));
  long count = 0, numbered = 0;
  const double epoch = build_asteroid_files(&count, &numbered);
  ASSERT_GT(epoch, 0.0);
  chart_->asteroid_epoch = static_cast<int32_t>(epoch);
  const int32_t day = 2460000;
  std::FILE* f = build_mpcorb_index(chart_.get(), day);
  ASSERT_NE(f, nullptr);
  uint8_t bytes[16] = {};
  ASSERT_EQ(std::fread(bytes, 1, sizeof bytes, f), sizeof bytes);
  std::fclose(f);
  EXPECT_EQ(get_i32le(bytes), day);
  const uint32_t ceres_word = get_u32le(bytes + 4), faint = get_u32le(bytes + 8), open = get_u32le(bytes + 12);
  EXPECT_EQ(open, 0u);
  EXPECT_EQ(faint >> 24, 255u);

  // Ceres's place on that day, in ecliptic longitude and latitude.
  double place[2];
  ASSERT_EQ(get_asteroid_loc(chart_.get(), 1, day, place), 0);
  const double* g = CURRENT_MINOR_BODY.relative;
  double ecl[3] = {g[0], g[1], g[2]};
  ephix::rotate_vector_about_x(ecl, -OBLIQUITY_J2000);
  const double lon = std::atan2(ecl[1], ecl[0]), lat = std::asin(ecl[2] / CURRENT_MINOR_BODY.distance);
  EXPECT_EQ(static_cast<int>((ceres_word >> 12) & 63), longitude_bin(lon));
  EXPECT_EQ(static_cast<int>((ceres_word >> 18) & 63), longitude_bin(lon));
  EXPECT_EQ(static_cast<int>(ceres_word & 63), latitude_band(lat));
  current_orbit.abs_magnitude = 3.33;
  current_orbit.slope = 0.12;
  const double m = get_element_magnitude();
  EXPECT_NEAR(static_cast<double>(ceres_word >> 24), std::trunc(0.5 + 10.0 * m), 1.0);

  // The same day again: the file is kept as it is.
  std::string kept = root_.read("work/mpcorb.lim");
  kept[5] = static_cast<char>(kept[5] ^ 1);
  root_.write("work/mpcorb.lim", kept);
  std::fclose(build_mpcorb_index(chart_.get(), day));
  EXPECT_EQ(root_.read("work/mpcorb.lim"), kept);
  std::fclose(build_mpcorb_index(chart_.get(), day + 1));
  EXPECT_NE(root_.read("work/mpcorb.lim"), kept);
}

// Each record of the zone index takes its magnitude from its own line of
// the name file, also after a line that begins with a NUL (which has no
// visible end to look at) or that is longer than a line is read.
TEST_F(AsteroidFilesTest, MpcorbZoneIndexKeepsEachRecordWithItsNameLine) {
  auto list = three();
  list[1].h = 24.0;  // faint: the byte 255
  root_.write("work/mpcorb.dat", mpcorb(list));
  long count = 0, numbered = 0;
  const double epoch = build_asteroid_files(&count, &numbered);
  ASSERT_GT(epoch, 0.0);
  chart_->asteroid_epoch = static_cast<int32_t>(epoch);
  const std::string names = root_.read("work/astnames.dat");
  ASSERT_GE(names.size(), 3u * 32);
  const std::string first_lines[] = {std::string(1, '\0') + names.substr(1, 31),
                                     std::string(1, '\0') + std::string(120, 'x') + "\r\n",
                                     names.substr(0, 30) + std::string(100, ' ') + "\r\n"};
  for (const std::string& first : first_lines) {
    root_.write("work/astnames.dat", first + names.substr(32));
    std::remove(root_.file("work/mpcorb.lim").c_str());
    std::FILE* f = build_mpcorb_index(chart_.get(), 2460000);
    ASSERT_NE(f, nullptr);
    uint8_t bytes[16] = {};
    ASSERT_EQ(std::fread(bytes, 1, sizeof bytes, f), sizeof bytes);
    std::fclose(f);
    EXPECT_EQ(get_u32le(bytes + 8) >> 24, 255u) << "the faint second record, after " << first.size() << " bytes";
    EXPECT_LT(get_u32le(bytes + 4) >> 24, 255u);
  }
}

// Longitude bins of 5.625 degrees and the latitude bands.
TEST(ZoneIndexTest, BinsAndBands) {
  struct Case {
    double degrees;
    int bin, band;
  };
  const Case cases[] = {{0.0, 0, 0},    {5.7, 1, 10},    {10.9, 1, 20},   {11.0, 1, 22},   {15.9, 2, 26},
                        {17.5, 3, 27},  {20.5, 3, 28},   {25.0, 4, 29},   {30.9, 5, 30},   {31.0, 5, 31},
                        {89.0, 15, 31}, {-10.5, 62, 43}, {-31.0, 58, 32}, {359.99, 63, 31}};
  for (const Case& c : cases) {
    EXPECT_EQ(longitude_bin(c.degrees * kDeg), c.bin) << c.degrees;
    if (std::fabs(c.degrees) <= 90.0) {
      EXPECT_EQ(latitude_band(c.degrees * kDeg), c.band) << c.degrees;
    }
  }
  // The key (band XOR 31) grows from north to south.
  int key = -1;
  for (double d = 90.0; d >= -90.0; d -= 0.5) {
    const int k = latitude_band(d * kDeg) ^ 31;
    EXPECT_GE(k, key) << d;
    key = k;
  }
}

TEST_F(AsteroidFilesTest, FileWithoutHeaderOrElementLines) {
  std::string plain;
  for (const auto& x : three()) plain += datagen::mpcorb_line(x) + "\n";
  root_.write("work/mpcorbcr.dat", plain);
  long count = 0, numbered = 0;
  EXPECT_EQ(build_asteroid_files(&count, &numbered), 2459800.0);
  EXPECT_EQ(count, 3);
  std::FILE* f = open_mpcorb();
  ASSERT_NE(f, nullptr);
  skip_mpcorb_header(f);
  EXPECT_EQ(std::ftell(f), 0);  // read from the first line
  std::fclose(f);

  root_.write("work/mpcorb.dat", datagen::mpcorb_header() + "short\n");
  std::remove(work("astnames.dat").c_str());
  EXPECT_EQ(build_asteroid_files(&count, &numbered), -1);
}

TEST_F(AsteroidFilesTest, NamesAndMagnitudeParameters) {
  char buf[64];
  numbered_asteroid_count = 1;
  EXPECT_EQ(get_asteroid_name(chart_.get(), 1, buf), -1);
  EXPECT_STREQ(buf, " 0.00  0.15 ");
  EXPECT_EQ(current_orbit.slope, 0.15);

  root_.write("work/mpcorb.dat", mpcorb(three()));
  long count, numbered;
  build_asteroid_files(&count, &numbered);
  chart_->asteroid_epoch = 2459800;
  ASSERT_EQ(get_asteroid_name(chart_.get(), 1, buf), 0);
  EXPECT_STREQ(buf, " 3.33  0.12 Ceres");
  EXPECT_STREQ(chart_->found.text, "(1) Ceres");
  EXPECT_DOUBLE_EQ(current_orbit.abs_magnitude, 3.33);
  EXPECT_DOUBLE_EQ(current_orbit.slope, 0.12);
  ASSERT_EQ(get_asteroid_name(chart_.get(), 3, buf), 0);
  EXPECT_STREQ(chart_->found.text, "Vesta");

  // The data set's own file, with longer records, in its asteroid folder.
  chart_->asteroid_epoch = 0;
  root_.make_folder("data/asteroid");
  root_.write("data/asteroid/astnames.dat",
              " 7.00  0.15 First                   x\r\n 8.50  0.20 Second                  y\r\n");
  ASSERT_EQ(get_asteroid_name(chart_.get(), 2, buf), 0);
  EXPECT_STREQ(buf, " 8.50  0.20 Second");
  EXPECT_DOUBLE_EQ(current_orbit.abs_magnitude, 8.5);
}

TEST(EpochBlockTest, NearestAndHoldingBlocks) {
  const struct {
    double jd;
    int32_t nearest, holding;
  } cases[] = {
      {2451010.0, 2451000, 2451000}, {2451030.0, 2451050, 2451000}, {2448990.0, 2449000, 2448800},
      {2449000.7, 2449000, 2449000}, {2452000.0, 2452000, 2452000}, {2452120.0, 2452200, 2452000},
      {2459800.5, 2459800, 2459800}, {2459900.0, 2460000, 2459800}, {-250.0, 0, -200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(epoch_block(c.jd, 0), c.nearest) << c.jd;
    EXPECT_EQ(epoch_block(c.jd, 1), c.holding) << c.jd;
  }
  EXPECT_EQ(epoch_block(NAN, 0), 0);
  EXPECT_EQ(epoch_block(1e300, 0), 0);
}

TEST_F(AsteroidFilesTest, ElementFilesOfTheDataSet) {
  // Block 2451000: two asteroids.
  std::vector<std::vector<uint8_t>> records = {datagen::packed_asteroid_record(10.0, 2.5, 0.1, 80.0, 70.0, 5.0),
                                               datagen::packed_asteroid_record(200.0, 3.0, 0.2, 10.0, 20.0, 30.0)};
  const auto file = datagen::asteroid_element_file(2451000, records);
  root_.make_folder("data/asteroid/asteroid/2451");
  root_.write("data/asteroid/asteroid/2451/2451000.ast", std::string(file.begin(), file.end()));

  EXPECT_EQ(open_ast_file(2451100.0, 0, 0), nullptr);  // block 2451100: none
  std::FILE* f = open_ast_file(2451010.0, 0, 0);
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(asteroid_record_count, 2);
  const std::string copy = root_.read("work/astdata.ast");
  EXPECT_EQ(copy.size(), file.size());
  EXPECT_EQ(get_i32le(copy.data()), 2451000);
  EXPECT_EQ(copy.substr(6), std::string(file.begin() + 6, file.end()));

  ASSERT_EQ(get_asteroid_loc(chart_.get(), 2, 2451010.0, nullptr), 0);
  EXPECT_NEAR(current_orbit.perihelion_distance, 2.4, 1e-8);
  EXPECT_EQ(current_orbit.kind, 1);
  EXPECT_EQ(current_orbit.epoch, 2451000.5);

  // The same asteroid in the same block is not read again; a later run
  // knows the copy by its block day.
  std::remove(root_.file("data/asteroid/asteroid/2451/2451000.ast").c_str());
  root_.write("work/astdata.ast", std::string(4, '\0') + "damaged");
  EXPECT_EQ(get_asteroid_loc(chart_.get(), 2, 2451020.0, nullptr), 0);
  EXPECT_NEAR(current_orbit.perihelion_distance, 2.4, 1e-8);
  // After a comet is loaded asteroid 2 is read again (and now fails).
  parse_comet_line(element_line("C/2000 A1", 1.0, 1, 2000, 0.0, 1.0, 0.5).c_str(), &current_orbit, 0.0);
  EXPECT_EQ(get_asteroid_loc(chart_.get(), 2, 2451020.0, nullptr), -1);
}

TEST_F(AsteroidFilesTest, PlaceOfAnAsteroidWithLightTime) {
  const auto x = ceres();
  const auto rec = datagen::packed_asteroid_record(x.m, x.a, x.e, x.node, x.peri, x.incl);
  const auto file = datagen::asteroid_element_file(2459800, {rec});
  root_.make_folder("data/asteroid/asteroid/2459");
  root_.write("data/asteroid/asteroid/2459/2459800.ast", std::string(file.begin(), file.end()));
  double place[2];
  const double jd = 2459830.0;
  ASSERT_EQ(get_asteroid_loc(chart_.get(), 1, jd, place), 0);
  // The place is the direction from the Earth to where Ceres was one light
  // time earlier.
  const double td = jd + ephix::delta_t(jd) / 86400.0;
  double earth[2];
  get_planet_loc(chart_.get(), BODY_EARTH, jd, earth);
  const double delta = CURRENT_MINOR_BODY.distance;
  double p[3];
  ephix::orbit_position(&current_orbit, td - delta * LIGHT_DAYS_PER_AU, p, nullptr);
  ephix::rotate_vector_about_x(p, OBLIQUITY_J2000);
  double rel[3];
  for (int k = 0; k < 3; ++k) rel[k] = p[k] - body_table[BODY_EARTH].position[k];
  EXPECT_NEAR(norm(rel), delta, 1e-9);
  double unit[3];
  ephix::unit_vector(-place[0], place[1], unit);
  EXPECT_LT(angle_between(unit, rel), 0.001 * kArcsecond);
  EXPECT_GT(delta, 1.5);
  EXPECT_LT(delta, 3.5);
  current_orbit.abs_magnitude = 3.33;
  current_orbit.slope = 0.12;
  EXPECT_LT(get_element_magnitude(), 10.0);
  EXPECT_GT(get_element_magnitude(), 6.0);
}

// ---------------------------------------------------------------- directions and class limits

TEST(MinorBodyDirectionsTest, DirectionsAndClassLimits) {
  double out[2];
  const double up[3] = {0.0, 0.0, 1.0};
  vector_to_radec(out, up);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_DOUBLE_EQ(out[1], angles::HALF_PI);
  const double v[3] = {0.0, 1.0, 0.0};
  vector_to_radec(out, v);
  EXPECT_DOUBLE_EQ(out[0], -angles::HALF_PI);

  // Equatorial to ecliptic and back (+obliquity in the chart's reversed
  // RA): the north ecliptic pole.
  const double pole[2] = {-angles::HALF_PI * 3, angles::HALF_PI - OBLIQUITY_J2000};
  double ecl[2], back[2];
  rotate_radec_about_x(ecl, pole, OBLIQUITY_J2000);
  EXPECT_NEAR(ecl[1], angles::HALF_PI, 1e-7);
  rotate_radec_about_x(back, ecl, -OBLIQUITY_J2000);
  EXPECT_NEAR(back[1], pole[1], 1e-12);

  EXPECT_EQ(cos_phase_angle(0.0, 1.0, 1.0), -2.0);
  EXPECT_DOUBLE_EQ(cos_phase_angle(3.0, 4.0, 5.0), 0.0);

  ChartInfo chart{};
  chart.class_display.mode_words[CLASS_ASTEROIDS] = 1;
  chart.class_display.mode_words[CLASS_COMETS] = 4;  // label bit only: off
  chart.class_display.mode_words[CLASS_NGC] = 2;
  chart.class_display.mag_limits[CLASS_NGC] = 125;
  chart.class_display.mode_words[CLASS_MESSIER] = 7;
  chart.class_display.mag_limits[CLASS_MESSIER] = -15;
  EXPECT_EQ(class_magnitude_limit(&chart, CLASS_ASTEROIDS), 999);
  EXPECT_EQ(class_magnitude_limit(&chart, CLASS_COMETS), -999);
  EXPECT_EQ(class_magnitude_limit(&chart, CLASS_NGC), 125);
  EXPECT_EQ(class_magnitude_limit(&chart, CLASS_MESSIER), -15);
}

}  // namespace
