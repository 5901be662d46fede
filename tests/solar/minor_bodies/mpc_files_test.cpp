// The Minor Planet Center's files: observations checked against an
// asteroid's elements, and element publications merged into "comets.dat".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogues/chart_layers.h"
#include "catalogues/earth/places.h"
#include "datagen/minor_body_writer.h"
#include "datagen/mpc_publication_writer.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/files/theory_buffer.h"
#include "engine/runtime/heap.h"
#include "engine/chart/layer_tables.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "solar/positions/body_positions.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "engine/services/moving_bodies.h"
#include "solar/minor_bodies/comet_elements.h"
#include "tests/support/temp_dir.h"

namespace {

using datagen::MpcObservationEntry;
using datagen::mpc_observation_line;

// One set of elements feeds the packed element file, the MPCORB line, the short line and the
// circular's block, so the expected values in the tests can be worked out from x.a and x.e instead
// of being typed in again.
datagen::MpcorbEntry ceres() { return datagen::ceres_2022(); }

// Binary mode keeps "\r\n" and arbitrary bytes as given, which the merge test depends on.
// ASSERT_NE returns from this helper alone: after a failed open the calling test runs on, with the
// failure recorded.
void write_text(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// Existence is judged by opening for reading, so a file that cannot be read counts as absent.
bool exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// Takes off one '\r' per line, so files with either line ending compare alike. Empty lines in the
// middle are kept, since tests address lines by index, and a final newline adds no empty entry, so
// back() is the last written line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// ---------------------------------------------------------------- observation lines

TEST(MpcObservationLine, KindsPackedNumbersStationsAndDates) {
  // The number is expected for the non-optical kinds as well, because the parser fills it in even
  // when it turns the line down as a position.
  struct Case {
    const char* what;
    MpcObservationEntry entry;
    int kind;
    long number;
  };
  // Month and day stay at the defaults of the entry, and the expected Julian date further down
  // relies on them. The negative declination also tests that the sign reaches the degrees, minutes
  // and seconds together.
  auto obs = [](const char* number, char note2, int year, const char* station) {
    MpcObservationEntry o;
    o.number = number;
    o.note2 = note2;
    o.year = year;
    o.station = station;
    o.ra_hours = 10.5;
    o.dec_degrees = -12.25;
    return o;
  };
  // In a packed number a leading letter stands for the ten thousands, with A as 10: "A0001" is 10
  // * 10000 + 1 = 100001. The tilde form begins where that scheme ends, at 620000. A blank number
  // field gives 0 and is still usable.
  const Case cases[] = {
      {"CCD", obs("00433", 'C', 2022, "568"), MPC_OBSERVATION_USABLE, 433},
      {"plain number", obs("  433", 'C', 2022, "568"), MPC_OBSERVATION_USABLE, 433},
      {"photographic, 1960", obs("00433", ' ', 1960, "000"), MPC_OBSERVATION_USABLE, 433},
      {"2031", obs("00433", 'C', 2031, "G96"), MPC_OBSERVATION_USABLE, 433},
      {"letter-first packed number", obs("A0001", 'C', 2022, "F51"), MPC_OBSERVATION_USABLE, 100001},
      {"extended packed number", obs("~0000", 'C', 2022, "F51"), MPC_OBSERVATION_USABLE, 620000},
      {"satellite", obs("00433", 'S', 2022, "C51"), MPC_OBSERVATION_NOT_OPTICAL, 433},
      {"satellite, second line", obs("00433", 's', 2022, "C51"), MPC_OBSERVATION_NOT_OPTICAL, 433},
      {"radar", obs("00433", 'R', 2022, "253"), MPC_OBSERVATION_NOT_OPTICAL, 433},
      {"radar, second line", obs("00433", 'r', 2022, "253"), MPC_OBSERVATION_NOT_OPTICAL, 433},
      {"roving observer", obs("00433", 'V', 2022, "247"), MPC_OBSERVATION_NOT_OPTICAL, 433},
      {"roving observer, second line", obs("00433", 'v', 2022, "247"), MPC_OBSERVATION_NOT_OPTICAL, 433},
      {"unnumbered", obs("     ", 'C', 2022, "568"), MPC_OBSERVATION_USABLE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string line = mpc_observation_line(c.entry);
    // The format has fixed columns and a full line has 80 of them; if the writer were off by one,
    // the checks below would blame the parser.
    ASSERT_EQ(line.size(), 80u) << line;
    MpcObservation o;
    EXPECT_EQ(parse_mpc_observation(line.c_str(), &o), c.kind) << line;
    EXPECT_EQ(o.number, c.number);
    // Place, date and station are compared for usable lines alone; for satellite, radar and roving
    // lines the test asks for no more than kind and number.
    if (c.kind == MPC_OBSERVATION_USABLE) {
      EXPECT_EQ(std::string(o.station), c.entry.station);
      // 10.5 h is written as 10 30 00 and -12.25 degrees as -12 15 00, so the text loses nothing
      // in rounding and the tolerance can be as tight as 1e-8 radians.
      EXPECT_NEAR(o.ra, 10.5 * angles::PI / 12.0, 1e-8);
      EXPECT_NEAR(o.dec, -12.25 * angles::RADIANS_PER_DEGREE, 1e-8);
      // A whole day number belongs to noon, so half a day is taken off to reach 0 h of the date:
      // 2459801 - 0.5 = 2459800.5 for 2022 August 9.
      EXPECT_NEAR(o.jd, ephix::date_to_day_number(9, 8, c.entry.year, 0) - 0.5, 1e-6);
    }
  }
  // Cut and damaged lines.
  const std::string good = mpc_observation_line(obs("00433", 'C', 2022, "568"));
  MpcObservation o;
  // One character less than 80 is enough for the line to be called short, before its contents
  // matter.
  EXPECT_EQ(parse_mpc_observation(good.substr(0, 79).c_str(), &o), MPC_OBSERVATION_SHORT);
  std::string bad = good;
  // Index 25 is the decimal point of the day, so this leaves a run of digits where a fraction
  // should begin.
  bad[25] = '5';
  EXPECT_EQ(parse_mpc_observation(bad.c_str(), &o), MPC_OBSERVATION_DAMAGED);
  bad = good;
  // Index 44 holds the sign of the declination. A blank there is refused and not read as a plus.
  bad[44] = ' ';
  EXPECT_EQ(parse_mpc_observation(bad.c_str(), &o), MPC_OBSERVATION_DAMAGED);
  bad = good;
  // Indices 20 and 21 are the month; 13 is well-formed text but out of range, and that too counts
  // as damage.
  bad.replace(20, 2, "13");
  EXPECT_EQ(parse_mpc_observation(bad.c_str(), &o), MPC_OBSERVATION_DAMAGED);
  // 12 + 30/60 + 36/3600 = 12 + 0.5 + 0.01.
  EXPECT_DOUBLE_EQ(parse_sexagesimal("12 30 36.0"), 12.51);
}

// ---------------------------------------------------------------- residuals

int station_lookups = 0;
// Passes the call on to the real lookup, so results do not change and the count is the one side
// effect. It sees the calls that go through CATALOGUE_SERVICES; observation() calls
// find_observatory_line directly and so does not disturb the count.
int counting_station_lookup(const char* code, char* line, size_t size) {
  ++station_lookups;
  return find_observatory_line(code, line, size);
}

// Gives each test a private data folder holding one asteroid, Ceres, and a working folder in which
// "remarks.txt" appears. The code under test works through globals (current_orbit, body_table, the
// service table, the data folder list), so whatever SetUp puts there TearDown has to take back, or
// the next test would start with it.
class AstrometryTest : public ::testing::Test {
 protected:
  // The order matters: the folders and data files exist before the working directory changes, and
  // the data folder list is set before the theory file is loaded and before Ceres is looked up.
  void SetUp() override {
    register_catalogue_layers();
    root_.make_folder("work");
    root_.make_folder("data/vsop");
    root_.make_folder("data/text");
    for (const char* name : {"vsop/big_vsop.bin", "vsop/vsop.bin", "text/stations.txt"})
      root_.write(std::string("data/") + name, testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/" + name));
    cwd_ = std::make_unique<testing_support::ScopedCurrentDir>(root_.file("work"));
    set_data_dir_list(root_.file("data"));
    load_vsop(0);
    allocate_body_table();
    chart_ = std::make_unique<ChartInfo>();
    // The site is an arbitrary one that is neither the geocentre nor a listed station, so a test
    // can tell whether a run has put it back.
    chart_->home_body = BODY_EARTH;
    chart_->geocentric = 0;
    chart_->site_longitude = 0.3;
    chart_->site_latitude = 0.9;
    current_orbit = OrbitElements{};
    // The fixture writes a new element file for every test; an entry still cached from an earlier
    // one would hide it.
    reset_asteroid_file_cache();
    const auto x = ceres();
    const auto rec = datagen::packed_asteroid_record(x.m, x.a, x.e, x.node, x.peri, x.incl);
    const auto file = datagen::asteroid_element_file(2459800, {rec});
    // The folder is named after the leading four digits of the file's day number: 2459 for
    // 2459800.
    root_.make_folder("data/asteroid/asteroid/2459");
    root_.write("data/asteroid/asteroid/2459/2459800.ast", std::string(file.begin(), file.end()));
    // Besides proving that the element file can be read, this call leaves the elements of Ceres in
    // current_orbit, where the later calls with -1 in place of a number find them.
    ASSERT_EQ(get_asteroid_loc(chart_.get(), 1, 2459800.5, nullptr), 0);
    // The counter is global and keeps its value from test to test, so it starts again here.
    station_lookups = 0;
    CATALOGUE_SERVICES.find_observatory_line = counting_station_lookup;
  }
  // The pointer is cleared along with the memory, as body_table outlives the fixture. The working
  // folder lies inside root_, so cwd_ is dropped while that folder still exists.
  void TearDown() override {
    CATALOGUE_SERVICES = EMPTY_CATALOGUE_SERVICES;
    load_vsop(0);
    MEM_FREE(body_table);
    body_table = nullptr;
    set_data_dir_list("");
    cwd_.reset();
    reset_asteroid_file_cache();
    current_orbit = OrbitElements{};
  }

  // An observation of Ceres at jd from a station, at its computed place
  // moved by (d_ra cos dec, d_dec) arcseconds.
  std::string observation(double jd, const char* station, double d_ra, double d_dec, const char* number = "00001") {
    // Works on a copy, so the station's longitude and latitude do not end up in chart_, whose site
    // the tests compare afterwards.
    ChartInfo site = *chart_;
    char entry[128];
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot stand in a
    // function that returns a string.
    EXPECT_EQ(find_observatory_line(station, entry, sizeof entry), 0) << station;
    // Code 500 is the geocentre, which has no longitude or latitude to be read from its line.
    if (std::string(station) == "500") {
      site.geocentric = 1;
    } else {
      site.geocentric = 0;
      // The station line has fixed columns: the code, then the longitude in degrees from column 3,
      // then two parallax values from 13 and 21. atof stops at the end of each number, so the
      // fields need not be cut out.
      site.site_longitude = std::atof(entry + 3) * angles::RADIANS_PER_DEGREE;
      // The two values enter as a ratio, so the station's distance from the Earth's centre cancels
      // and just the latitude is taken over.
      site.site_latitude = std::atan2(std::atof(entry + 21) * 1.0067395930923233 / std::atof(entry + 13), 1.0);
    }
    double place[2];
    // With -1 the place is worked out from whatever current_orbit holds, so the orbit must be in
    // place before an observation is made up.
    EXPECT_EQ(get_asteroid_loc(&site, -1, jd, place), 0);
    const double dec = place[1] + d_dec / angles::ARCSECONDS_PER_RADIAN;
    // place[0] runs against right ascension, hence the subtraction from a full turn. The offset is
    // an arc on the sky, so dividing by cos dec turns it into a difference of RA: at dec 60 an arc
    // of 1.5" needs 3" of RA.
    double ra = angles::TWO_PI - place[0] + d_ra / std::cos(place[1]) / angles::ARCSECONDS_PER_RADIAN;
    // fmod keeps the sign of its argument, so two turns are added first: -0.1 would stay -0.1, but
    // 4 pi - 0.1 comes out as 2 pi - 0.1.
    ra = std::fmod(ra + 2 * angles::TWO_PI, angles::TWO_PI);
    MpcObservationEntry o;
    o.number = number;
    int day = 0, month = 0;
    long year = 0;
    // Julian dates change at noon and calendar days at midnight, so half a day is added before the
    // split. For 2459800.6 the sum is 2459801.1: day number 2459801, which is August 9, and the
    // fraction 0.1, written as day 9.1.
    ephix::day_number_to_date(static_cast<long>(std::floor(jd + 0.5)), 0, &day, &month, &year);
    o.year = static_cast<int>(year);
    o.month = month;
    o.day = day + (jd + 0.5 - std::floor(jd + 0.5));
    o.ra_hours = ra * 12.0 / angles::PI;
    o.dec_degrees = dec * angles::DEGREES_PER_RADIAN;
    o.station = station;
    return mpc_observation_line(o);
  }

  // Read anew at each call, so it shows the state after the latest run; the path is absolute in
  // root_ and does not depend on the working directory.
  std::string remarks() { return testing_support::read_file(root_.file("work/remarks.txt")); }

  // Declared first and so destroyed last, after cwd_, which points into it.
  testing_support::TempDir root_;
  std::unique_ptr<testing_support::ScopedCurrentDir> cwd_;
  std::unique_ptr<ChartInfo> chart_;
};

TEST_F(AstrometryTest, CeresAtItsComputedPlaceHasNoResiduals) {
  const double jd = 2459800.5;  // 2022 August 9.0
  std::string text = observation(jd, "500", 0.0, 0.0) + "\n" + observation(jd + 0.1, "568", 0.0, 0.0) + "\n" +
                     observation(jd + 0.2, "G96", 0.0, 0.0) + "\n";
  root_.write("work/obs.txt", text);
  // Starting values far from zero, so that a run which leaves the offsets untouched cannot pass
  // for one that found none.
  double offsets[2] = {9.0, 9.0};
  // The return value is the number of observations used. The three lines cover the geocentre and
  // two real stations, so a wrong parallax would show as a residual.
  ASSERT_EQ(run_last_minute_astrometry(chart_.get(), "obs.txt", 1, offsets), 3) << remarks();
  // The lines give RA to 0.001 s and dec to 0.01".
  EXPECT_NEAR(offsets[0], 0.0, 0.01);
  // Half a step in the last digit is 0.005" in declination and 0.0075" in RA (0.001 s is 0.015"),
  // both inside the 0.01 allowed.
  EXPECT_NEAR(offsets[1], 0.0, 0.01);
  const std::vector<std::string> lines = lines_of(remarks());
  // A used observation takes two lines of the remarks, itself and its residual: heading at 0,
  // three pairs at 1 to 6, the count at 7, the offsets at 8. Asserted first because those indices
  // are read below.
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "Last-minute astrometry for 1");
  EXPECT_EQ(lines[7], "3 observations used");
  EXPECT_EQ(lines[8].rfind("Resulting offsets: ", 0), 0u) << lines[8];
  // The chart's site is the one it had.
  EXPECT_EQ(chart_->geocentric, 0);
  EXPECT_DOUBLE_EQ(chart_->site_longitude, 0.3);
  EXPECT_DOUBLE_EQ(chart_->site_latitude, 0.9);
}

TEST_F(AstrometryTest, OffsetsAreTheMeansOfTheResidualsWithTheirScatter) {
  const double jd = 2459800.5;
  // Means by hand: (1.5 + 2.5 + 2.0) / 3 = 2.0 in RA and (-0.8 - 1.2 - 1.0) / 3 = -1.0 in
  // declination. The offsets are put on as arcs on the sky, so they must come back as such,
  // without a factor of cos dec.
  const std::string text = observation(jd, "568", 1.5, -0.8) + "\n" + observation(jd + 0.01, "568", 2.5, -1.2) + "\n" +
                           observation(jd + 0.02, "F51", 2.0, -1.0) + "\n";
  root_.write("work/obs.txt", text);
  double offsets[2];
  ASSERT_EQ(run_last_minute_astrometry(chart_.get(), "obs.txt", 1, offsets), 3);
  EXPECT_NEAR(offsets[0], 2.0, 0.02);
  EXPECT_NEAR(offsets[1], -1.0, 0.02);
  // Two lines of one station look it up once.
  EXPECT_EQ(station_lookups, 2);
  // The RA residuals differ from their mean by -0.5, 0.5 and 0. The root of 0.5 / 3 is 0.41, so
  // the scatter divides by the number of observations; dividing by one less would print 0.5.
  EXPECT_NE(remarks().find("+/- 0.4"), std::string::npos) << remarks();
}

TEST_F(AstrometryTest, UnusableLinesAreListedOtherAsteroidsSkipped) {
  const double jd = 2459800.5;
  std::string radar = observation(jd, "568", 0.0, 0.0);
  // Index 14 is the note that tells the kind of observation; the rest of the line remains a good
  // optical one.
  radar[14] = 'R';
  std::string unknown_station = observation(jd, "568", 0.0, 0.0);
  // The last three columns are the station code. Z99 has the right form but is not in the station
  // list.
  unknown_station.replace(77, 3, "Z99");
  // In order: another asteroid, radar, an unknown station, a line cut to 70 characters and a good
  // one. Just the last is used, and it has no offset, so the 0.5" of the cut line must not reach
  // the result.
  const std::string text = observation(jd, "568", 0.0, 0.0, "00002") + "\n" + radar + "\n" + unknown_station + "\n" +
                           observation(jd, "568", 0.5, 0.5).substr(0, 70) + "\n" + observation(jd, "000", 0.0, 0.0) + "\n";
  root_.write("work/obs.txt", text);
  double offsets[2] = {7.0, 7.0};
  ASSERT_EQ(run_last_minute_astrometry(chart_.get(), "obs.txt", 1, offsets), 1);
  const std::string r = remarks();
  // A line for another asteroid leaves no trace, whereas the unusable lines for this one are
  // repeated in the remarks so that the user can see what was left out.
  EXPECT_EQ(r.find("00002"), std::string::npos) << r;
  EXPECT_NE(r.find(radar.substr(0, 40)), std::string::npos);
  EXPECT_NE(r.find("Z99"), std::string::npos);
  EXPECT_EQ(lines_of(r).size(), 1u + 4u + 1u + 1u + 1u) << r;  // heading, 4 lines, 1 residual, count, offsets
}

TEST_F(AstrometryTest, AResidualAcrossRaZeroIsSmall) {
  // A body in a circle of 30 AU at ecliptic longitude 359.5 at the autumn
  // equinox stands at about 23 h 58 m; observed three minutes of time east
  // it is at 0 h 01 m.
  const std::string line = "Far body                                   23.00000  9 2022  0.000000  30.0000000    0.0000000   0.00000     0.00000   359.50000   2000.0";
  // Replaces the elements of Ceres in current_orbit. The run below names asteroid 1, yet its
  // residual is measured against this body.
  ASSERT_EQ(parse_comet_line(line.c_str(), &current_orbit, 0.0), 0);
  double place[2];
  ChartInfo geocentre = *chart_;
  // The place is taken from the geocentre because the observation is given station 500; with the
  // chart's own site the parallax would be mixed into the residual.
  geocentre.geocentric = 1;
  const double jd = 2459845.5;
  ASSERT_EQ(get_asteroid_loc(&geocentre, -1, jd, place), 0);
  const double ra_hours = (angles::TWO_PI - place[0]) * 12.0 / angles::PI;
  // The test means something only if the added 0.05 h crosses 24 h: 23.97 + 0.05 - 24 = 0.02.
  ASSERT_GT(ra_hours, 23.9);
  MpcObservationEntry o;
  o.year = 2022;
  o.month = 9;
  o.day = 23.0;
  o.ra_hours = ra_hours + 0.05 - 24.0;
  o.dec_degrees = place[1] * angles::DEGREES_PER_RADIAN;
  o.station = "500";
  root_.write("work/obs.txt", mpc_observation_line(o) + "\n");
  double offsets[2];
  ASSERT_EQ(run_last_minute_astrometry(chart_.get(), "obs.txt", 1, offsets), 1);
  // Three minutes of time are 0.05 * 15 * 3600 = 2700" along the equator, shortened by cos dec. A
  // plain difference of the two right ascensions would be nearly a full turn the other way.
  EXPECT_NEAR(offsets[0], 0.05 * 15.0 * 3600.0 * std::cos(place[1]), 0.5);
}

// Two kinds of nothing: a file that cannot be opened returns -1 and creates no remarks, while a
// file without observations returns 0 and still reports its count. In the second case the caller's
// offsets keep their old values, as there is no mean to put there.
TEST_F(AstrometryTest, AMissingFileWritesNoRemarks) {
  double offsets[2] = {3.0, 4.0};
  EXPECT_EQ(run_last_minute_astrometry(chart_.get(), "none.txt", 1, offsets), -1);
  EXPECT_FALSE(exists(root_.file("work/remarks.txt")));
  root_.write("work/obs.txt", "\n");
  EXPECT_EQ(run_last_minute_astrometry(chart_.get(), "obs.txt", 1, offsets), 0);
  EXPECT_EQ(offsets[0], 3.0);
  EXPECT_NE(remarks().find("0 observations used"), std::string::npos);
}

// Covers both forms of the lookup, by text and by number, where 0 stands for code 000. A
// well-formed code that is not listed gives -2. A malformed one, a number of more than three
// digits and a missing station file give -1.
TEST_F(AstrometryTest, StationCodesAreThreeCharacters) {
  char line[128];
  EXPECT_EQ(find_observatory_line("G96", line, sizeof line), 0);
  EXPECT_EQ(std::string(line).substr(0, 3), "G96");
  EXPECT_EQ(find_observatory_line(500, line), 0);
  EXPECT_EQ(std::string(line).substr(0, 3), "500");
  EXPECT_EQ(find_observatory_line(0, line), 0);
  EXPECT_NE(std::string(line).find("Greenwich"), std::string::npos);
  EXPECT_EQ(find_observatory_line("Z99", line, sizeof line), -2);
  EXPECT_EQ(find_observatory_line("5 0", line, sizeof line), -1);
  EXPECT_EQ(find_observatory_line(1000, line), -1);
  set_data_dir_list(root_.file("nothing"));
  EXPECT_EQ(find_observatory_line("500", line, sizeof line), -1);
}

// ---------------------------------------------------------------- designations and records

TEST(ElementImport, PackedDesignationsUnpack) {
  struct Case {
    const char* packed;
    const char* want;
  };
  // In "K07Tf8A" the K is 20, so the year is 2007; T and the last A are the two letters; f8 counts
  // the rounds of the alphabet, with f as 41: 41 * 10 + 8 = 418. A count of 00 is not written.
  // Blank or unreadable input gives an empty string.
  const Case cases[] = {
      {"00433  ", "(433)"},       {"A0001  ", "(100001)"}, {"~0000  ", "(620000)"}, {"K07Tf8A", "2007 TA418"},
      {"J95X00A", "1995 XA"},     {"J95X10A", "1995 XA10"}, {"PLS2040", "2040 P-L"}, {"T1S3138", "3138 T-1"},
      {"       ", ""},            {"???????", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(unpack_designation(c.packed), c.want) << c.packed;
}

// A name gets "P/" in front when it ends in a periodic number in brackets and has no mark yet. The
// other three already carry a prefix or a number with P, and must come back unchanged.
TEST(ElementImport, PeriodicNamesGetTheirMark) {
  struct Case {
    std::string name, want;
  };
  const Case cases[] = {
      {"Comet Smith (123P)", "P/Comet Smith (123P)"},
      {"C/2021 A1 (PANSTARRS)", "C/2021 A1 (PANSTARRS)"},
      {"P/2019 LM4 (Palomar)", "P/2019 LM4 (Palomar)"},
      {"1P/Halley", "1P/Halley"},
  };
  for (const Case& c : cases) {
    std::string record = c.name;
    // The name field is 42 characters wide. The two characters of the mark have to come out of its
    // blanks, since a plain insertion would push every number out of its column.
    record.resize(42, ' ');
    record += " 9.45890  2 1986 ";
    const std::string tail = record.substr(42);
    mark_periodic_name(record);
    EXPECT_EQ(record.substr(0, c.want.size()), c.want);
    EXPECT_EQ(record.substr(42), tail) << "the numbers stay in their columns";
  }
}

// Each format of the publications, read and then parsed as an element line.
TEST(ElementImport, EveryFormatGivesAnElementLine) {
  const auto x = ceres();
  struct Case {
    const char* what;
    std::string input;
    const char* name;
    double q, e, incl_degrees, h;
    double tolerance;  // the short layout gives e to five decimals
  };
  // Element lines carry the perihelion distance, while the asteroid formats give the semimajor
  // axis, so the expected value is q = a (1 - e).
  const double ceres_q = (1.0 - x.e) * x.a;
  datagen::CometElementsEntry halley;
  halley.number_and_type = "0001P";
  halley.year = 1986;
  halley.month = 2;
  halley.day = 9.4589;
  halley.q = 0.587104;
  halley.e = 0.967277;
  halley.peri = 111.8657;
  halley.node = 58.8601;
  halley.incl = 162.2422;
  halley.h = 4.0;
  halley.k = 15.0;
  halley.name = "1P/Halley";
  datagen::CometEntry shifted_entry;
  shifted_entry.name = "C/2023 A3 (Tsuchinshan-ATLAS)";
  shifted_entry.day = 27.5;
  shifted_entry.month = 9;
  shifted_entry.year = 2024;
  shifted_entry.q = 0.391;
  shifted_entry.e = 1.0001;
  shifted_entry.incl = 139.1;
  std::string shifted = datagen::comet_line(shifted_entry);
  shifted.insert(55, " ");  // the year one column to the right
  // Takes out one character behind the year, so the length is as before and the columns from there
  // on have not moved.
  shifted.erase(61, 1);
  const Case cases[] = {
      {"MPCORB line", datagen::mpcorb_line(x), "(1) Ceres", ceres_q, x.e, x.incl, 3.33, 1e-6},
      {"short asteroid line", datagen::short_asteroid_element_line("00001", x), "(1)", ceres_q, x.e, x.incl, 3.3, 1e-4},
      {"comet line", datagen::comet_element_line(halley), "1P/Halley", 0.587104, 0.967277, 162.2422, 4.0, 1e-6},
      {"shifted element line", shifted, "C/2023 A3 (Tsuchinshan-ATLAS)", 0.391, 1.0001, 139.1, 0.0, 1e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // read_element_record rewrites its argument into an element line, so it gets a copy and
    // c.input stays available for the failure text.
    std::string line = c.input;
    // These formats fit on one line, so no file is passed from which more lines could be read.
    ASSERT_EQ(read_element_record(line, nullptr), 1) << c.input;
    EXPECT_EQ(line.substr(0, std::string(c.name).size()), c.name) << line;
    OrbitElements orbit{};
    ASSERT_EQ(parse_comet_line(line.c_str(), &orbit, 2459800.5), 0);
    // For the asteroid lines q follows from a (1 - e), so an error in e grows by a factor of a,
    // about 2.77 for Ceres. Three times the tolerance covers it.
    EXPECT_NEAR(orbit.perihelion_distance, c.q, 3 * c.tolerance) << line;
    EXPECT_NEAR(orbit.eccentricity, c.e, c.tolerance) << line;
    EXPECT_NEAR(orbit.inclination * angles::DEGREES_PER_RADIAN, c.incl_degrees, 1e-3) << line;
    EXPECT_NEAR(orbit.abs_magnitude, c.h, 1e-6) << line;
  }
  // Halley's K of 15 is the program's activity 6 (15 / 2.5); a comet's M is 0.
  std::string line = datagen::comet_element_line(halley);
  ASSERT_EQ(read_element_record(line, nullptr), 1);
  OrbitElements orbit{};
  ASSERT_EQ(parse_comet_line(line.c_str(), &orbit, 0.0), 0);
  EXPECT_NEAR(orbit.slope, 6.0, 1e-9);
  EXPECT_EQ(orbit.kind, 0);
  // Text in no known format returns 0, the answer the reading loops use to pass over headings and
  // prose.
  std::string other = "Just a line of text";
  EXPECT_EQ(read_element_record(other, nullptr), 0);
}

// The element blocks of the circulars read their further lines from the file.
TEST(ElementImport, OrbitalElementBlocks) {
  testing_support::TempDir dir;
  const auto x = ceres();
  const double n = 0.9856076686014251 / std::pow(x.a, 1.5);
  const std::string text = datagen::asteroid_element_block("(1) Ceres", x, n) +
                           datagen::comet_element_block("C/2022 E3 (ZTF)", 2023, 1, 12.78, 1.1122, 0.99, 145.8,
                                                        302.6, 109.2, "MPEC 2023-A99 ^//x/bin/sh^");
  const std::string path = dir.path() + "/block.txt";
  write_text(path, text);
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  std::vector<std::string> records;
  char buffer[256];
  // This is how a caller has to drive the reader: it hands over one line together with the open
  // file, and for a block the reader takes the following lines itself. The loop then goes on
  // behind the block, so a block yields one record and not one per line.
  while (std::fgets(buffer, sizeof buffer, fp)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (read_element_record(line, fp)) records.push_back(line);
  }
  std::fclose(fp);
  ASSERT_EQ(records.size(), 2u);
  OrbitElements orbit{};
  ASSERT_EQ(parse_comet_line(records[0].c_str(), &orbit, 0.0), 0) << records[0];
  EXPECT_EQ(records[0].substr(0, 9), "(1) Ceres");
  EXPECT_NEAR(orbit.perihelion_distance, (1.0 - x.e) * x.a, 1e-6) << records[0];
  EXPECT_NEAR(orbit.eccentricity, x.e, 1e-7);
  EXPECT_NEAR(orbit.abs_magnitude, 3.33, 1e-9);
  EXPECT_EQ(orbit.kind, 1);
  // The epoch date and M of the block: 2022 Aug 9.0 and 334.32717.
  EXPECT_NE(records[0].find(" 9.00000  8 2022"), std::string::npos) << records[0];
  EXPECT_NE(records[0].find("334.32717"), std::string::npos) << records[0];

  // The same orbit is used again, so kind, which the asteroid has just set to 1, must be written
  // back to 0 by the parser.
  ASSERT_EQ(parse_comet_line(records[1].c_str(), &orbit, 0.0), 0) << records[1];
  EXPECT_EQ(records[1].substr(0, 15), "C/2022 E3 (ZTF)");
  EXPECT_NEAR(orbit.perihelion_distance, 1.1122, 1e-7);
  EXPECT_EQ(orbit.kind, 0);
  EXPECT_NE(records[1].find("12.78000  1 2023"), std::string::npos) << records[1];
  // The reference is outside text: no link marks, cut to the line.
  EXPECT_EQ(records[1].find('^'), std::string::npos);
  EXPECT_LE(records[1].size(), 216u);
}

TEST(ElementImport, TheSameObjectIsFoundByDesignationAloneOrByName) {
  // Fills the name to its 42 columns and adds the start of a date, so the search has to separate
  // the name from the numbers.
  auto padded = [](std::string name) {
    name.resize(42, ' ');
    return name + " 1.00000  1 2020";
  };
  const std::vector<std::string> lines = {padded("C/2020 F3 (NEOWISE)"), padded("(1) Ceres"),
                                          padded("P/Comet Smith (123P)"), padded("C/2021 A1 (PANSTARRS)")};
  // The designation alone finds the line that also has the discoverer's name. Results are indices
  // from 0, with -1 for no match, and the next check shows that capitals do not matter.
  EXPECT_EQ(find_element_line(padded("C/2020 F3"), lines, 4), 0);
  EXPECT_EQ(find_element_line(padded("(1) ceres"), lines, 4), 1);
  EXPECT_EQ(find_element_line(padded("P/Comet Smith (123P)"), lines, 4), 2);
  // A recognised designation that the file does not have is a new object,
  // whatever its name shares with another line.
  EXPECT_EQ(find_element_line(padded("C/2022 A1 (PANSTARRS)"), lines, 4), -1);
  EXPECT_EQ(find_element_line(padded("C/2021 A1 (PANSTARRS)"), lines, 4), 3);
  // Only the counted lines take part.
  EXPECT_EQ(find_element_line(padded("C/2021 A1 (PANSTARRS)"), lines, 3), -1);
}

// ---------------------------------------------------------------- the merge

// The checksum by which the program sees that "comets.dat" changed.
uint32_t comet_file_checksum(const std::string& bytes) {
  uint32_t h = 0;
  for (char c : bytes) {
    // Bytes are widened with their sign, so 0x80 enters as 0xFFFFFF80. Widening them unsigned
    // would give another checksum for names with accented letters.
    const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    // The two shifts together turn h right by 7 bits before the byte is mixed in. After "A" h is
    // 0x41, and after "AB" it is 0x82000000 ^ 0x42 = 0x82000042.
    h = (h >> 7) ^ (b ^ (h << 25));
  }
  // With the 1 added an empty file gives 1 and not 0.
  return h + 1;
}

TEST(ElementImport, AnImportMergesIntoTheSampleElementFile) {
  testing_support::TempDir dir;
  testing_support::ScopedCurrentDir here(dir.path());
  const std::string sample = testing_support::read_file(std::string(ZORVA_SAMPLE_DATA_DIR) + "/comets.dat");
  ASSERT_FALSE(sample.empty());
  // The first line of the file begins with the number of element lines; whatever follows those
  // lines is the log.
  const int before = std::atoi(sample.c_str());
  ASSERT_GT(before, 10);
  // A line behind the counted elements, to show that the merge keeps the existing log and does not
  // sort it in among the elements.
  write_text(dir.path() + "/comets.dat", sample + "an older log line\r\n");

  const auto x = ceres();
  datagen::CometElementsEntry halley;
  halley.number_and_type = "0001P";
  halley.year = 1986;
  halley.month = 2;
  halley.day = 9.4589;
  halley.q = 0.587104;
  halley.e = 0.967277;
  halley.incl = 162.2422;
  // The source then has no magnitudes for Halley, which lets the test see whether those already in
  // the file survive a replacement.
  halley.magnitudes = false;
  halley.name = "1P/Halley";
  // Three objects in three formats and a line of noise, which must not be counted.
  const std::string source = datagen::mpcorb_line(x) + "\n" + datagen::comet_element_line(halley) + "\n" +
                             datagen::comet_element_block("Comet Smith (9876P)", 2025, 3, 1.5, 1.5, 0.5, 10.0, 20.0,
                                                          5.0, "MPC 1") +
                             "noise line\n";
  write_text(dir.path() + "/new.txt", source);

  // Whether Halley is added or replaced depends on the sample, so the expected counts follow from
  // this.
  const bool halley_known = sample.find("1P/Halley") != std::string::npos;
  ASSERT_EQ(merge_orbital_elements("comets.dat", "new.txt"), 0);
  const std::string first = testing_support::read_file(dir.path() + "/comets.dat");
  std::vector<std::string> lines = lines_of(first);
  const int after = std::atoi(lines[0].c_str());
  EXPECT_EQ(after, before + 2 + (halley_known ? 0 : 1));
  // Sorted by name, a leading "P/" left out.
  for (int i = 2; i <= after; ++i) {
    auto key = [](const std::string& l) { return l.compare(0, 2, "P/") == 0 ? l.substr(2) : l; };
    EXPECT_LE(key(lines[static_cast<size_t>(i - 1)]), key(lines[static_cast<size_t>(i)])) << i;
  }
  EXPECT_EQ(lines[static_cast<size_t>(after) + 1], "an older log line");
  const std::string log = lines.back();
  EXPECT_EQ(log.rfind("Added " + std::to_string(halley_known ? 2 : 3) + ", replaced " + std::to_string(halley_known ? 1 : 0) +
                          " from new.txt: ",
                      0),
            0u)
      << log;
  EXPECT_NE(first.find("P/Comet Smith (9876P)"), std::string::npos);
  EXPECT_NE(comet_file_checksum(first), comet_file_checksum(sample));

  // The elements read back; Halley kept the magnitude parameters the file had.
  for (const std::string& l : lines) {
    if (l.rfind("1P/Halley", 0) != 0 || !halley_known) continue;
    const size_t at = sample.find("1P/Halley");
    const std::string old = sample.substr(at, sample.find('\n', at) - at);
    // Makes sure that the 11 characters from column 140, the magnitude parameters, lie inside the
    // old line before they are compared.
    ASSERT_GT(old.size(), 151u);
    EXPECT_EQ(l.substr(140, 11), old.substr(140, 11));
  }

  // The same file again replaces every object and adds a second log line.
  ASSERT_EQ(merge_orbital_elements("comets.dat", "new.txt"), 0);
  // Merging is repeatable: the count stays the same, and the new log line goes behind the earlier
  // one.
  lines = lines_of(testing_support::read_file(dir.path() + "/comets.dat"));
  EXPECT_EQ(std::atoi(lines[0].c_str()), after);
  EXPECT_EQ(lines.back().rfind("Added 0, replaced 3 from new.txt: ", 0), 0u) << lines.back();
  EXPECT_EQ(lines[lines.size() - 2], log);

  // The two errors are told apart, -1 for the element file and -2 for the source, and a missing
  // element file is not created.
  EXPECT_EQ(merge_orbital_elements("none.dat", "new.txt"), -1);
  EXPECT_EQ(merge_orbital_elements("comets.dat", "none.txt"), -2);
  EXPECT_FALSE(exists(dir.path() + "/none.dat"));

  // A source without one element record (other bytes, an empty file) is
  // said to be so, and the element file is left as it was, without a log
  // line of nothing done.
  const std::string kept = testing_support::read_file(dir.path() + "/comets.dat");
  std::string junk;
  // 7919 is odd, so the low byte runs through all 256 values before it repeats. The junk thus
  // contains NUL bytes and line ends, and is the same in every run.
  for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919 + 13) % 256);
  for (const std::string& bytes : {junk, std::string()}) {
    write_text(dir.path() + "/junk.txt", bytes);
    EXPECT_EQ(merge_orbital_elements("comets.dat", "junk.txt"), MERGE_NO_RECORD);
    EXPECT_EQ(testing_support::read_file(dir.path() + "/comets.dat"), kept);
  }
}

}  // namespace
