// The Moon's events: phases, perigee and apogee, the Moon and Sun eclipse
// lists, and the three event files of the data tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "ephix/ephix.h"
#include "platform/files/bytes.h"
#include "solar/events/moon_events.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double MINUTE = 1.0 / 1440.0;
constexpr double SECOND = 1.0 / 86400.0;

struct PhaseReference {
  int quarter;
  double jd;
};
struct DistanceReference {
  int apogee;
  double jd, km, flatness;
};
#include "tests/solar/events/moon_event_reference.inc"

struct EclipseReference {
  int solar;
  double jd;
  int certain;
};
constexpr EclipseReference kEclipseReference[] = {
#include "tests/solar/events/eclipse_reference.inc"
};

std::string source_file(const std::string& name) {
  return testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/" + name);
}

// A working folder, a data folder with the event files the test puts
// there, and the remarks file open.
class MoonEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.make_folder("work");
    root_.make_folder("data/vsop");
    root_.write("data/text/strings.dat",
                testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat"));
    get_text_ptr(-1);
    cwd_ = std::make_unique<testing_support::ScopedCurrentDir>(root_.file("work"));
    set_data_dir_list(root_.file("data"));
    ephix::set_user_delta_t(nullptr);
    chart_ = std::make_unique<ChartInfo>();
    std::snprintf(chart_->zone_name, sizeof chart_->zone_name, "UT");
    open_remarks();
  }
  void TearDown() override {
    if (REMARKS_FILE) std::fclose(REMARKS_FILE);
    REMARKS_FILE = nullptr;
    set_data_dir_list("");
    get_text_ptr(-1);
    cwd_.reset();
  }
  void open_remarks() {
    if (REMARKS_FILE) std::fclose(REMARKS_FILE);
    REMARKS_FILE = std::fopen(root_.file("work/remarks.txt").c_str(), "wb");
  }
  // What has been written since the remarks file was opened.
  std::string remarks() {
    std::fflush(REMARKS_FILE);
    const std::string text = root_.read("work/remarks.txt");
    open_remarks();
    return text;
  }
  void install(const std::string& name, const std::string& bytes) { root_.write("data/vsop/" + name, bytes); }
  void install_shipped(const std::string& name) { install(name, source_file(name)); }

  testing_support::TempDir root_;
  std::unique_ptr<testing_support::ScopedCurrentDir> cwd_;
  std::unique_ptr<ChartInfo> chart_;
};

// The Julian dates of the links in a text, in order.
std::vector<double> link_dates(const std::string& text) {
  std::vector<double> out;
  const std::regex link("//j([0-9.]+);gp10\\^");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it)
    out.push_back(std::atof((*it)[1].str().c_str()));
  return out;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

double nearest(const std::vector<double>& dates, double jd) {
  double best = 1e9;
  for (double d : dates) best = std::fabs(d - jd) < std::fabs(best - jd) ? d : best;
  return best;
}

// Checks the greatest eclipses found in 2015-2030 (UT) against the
// reference eclipses of the kind: each certain one within a minute, none
// missing, none more than the borderline ones.  The worst difference.
double worst_against_reference(const std::vector<double>& found, int solar) {
  double worst = 0.0;
  size_t certain = 0, borderline = 0;
  for (const EclipseReference& r : kEclipseReference) {
    if (r.solar != solar) continue;
    (r.certain ? certain : borderline)++;
    const double d = std::fabs(nearest(found, r.jd) - r.jd);
    if (r.certain) {
      EXPECT_LT(d, MINUTE) << r.jd;
      worst = std::max(worst, d);
    }
  }
  EXPECT_GE(found.size(), certain);
  EXPECT_LE(found.size(), certain + borderline);
  return worst;
}

// ---------------------------------------------------------------- phases

TEST_F(MoonEventsTest, PhasesOfTheShippedFileMatchMeeusAndTheReference) {
  install_shipped("phases.dat");
  double out[12];
  // Meeus, Astronomical Algorithms (2nd ed.), example 49.a: the new moon of
  // 1977 February 18 at 3h 37m 42s TD (JDE 2443192.65118).
  ASSERT_EQ(read_moon_phases(2443192.65118 + 20.0, out), 0);
  const double new_moon = nearest({out, out + 12}, 2443192.65118);
  EXPECT_NEAR(new_moon + ephix::delta_t(new_moon) * SECOND, 2443192.65118, MINUTE);

  double worst = 0.0;
  for (const PhaseReference& p : kPhaseReference) {
    ASSERT_EQ(read_moon_phases(p.jd + 10.0, out), 0) << p.jd;
    // The three lunations read hold the phase in its quarter's column.
    double best = 1e9;
    for (int j = p.quarter; j < 12; j += 4) best = std::min(best, std::fabs(out[j] - p.jd));
    EXPECT_LT(best, MINUTE) << "quarter " << p.quarter << " at " << p.jd;
    worst = std::max(worst, best);
  }
  std::printf("phases: worst difference from the reference %.1f s\n", worst * 86400.0);
}

TEST_F(MoonEventsTest, PhaseFileEdgesAndDamage) {
  // Lunation k is read for the dates whose k = floor(n - 0.5) (n mean
  // lunations after the epoch): one lunation's date is epoch + (k + 1) S.
  const auto date_of = [](long k) { return PHASES_EPOCH + SYNODIC_MONTH * (k + 1.0); };
  const size_t whole = static_cast<size_t>(PHASES_ORIGIN + PHASE_RECORD_BYTES * (PHASE_LUNATION_END + 2));
  std::string bytes(whole, '\0');
  // The first lunation read (offset 4) is 100 s late at new moon.
  put_le(&bytes[4], 100u, 4);
  install("phases.dat", bytes);
  double out[12];
  ASSERT_EQ(read_moon_phases(date_of(FIRST_PHASE_LUNATION), out), 0);
  const double mean = PHASES_EPOCH + SYNODIC_MONTH * FIRST_PHASE_LUNATION;
  EXPECT_NEAR(out[0], mean + (100.0 - ephix::delta_t(mean)) / 86400.0, 1e-9);
  EXPECT_EQ(read_moon_phases(date_of(FIRST_PHASE_LUNATION - 1), out), -1);
  EXPECT_EQ(read_moon_phases(date_of(PHASE_LUNATION_END - 1), out), 0);
  EXPECT_EQ(read_moon_phases(date_of(PHASE_LUNATION_END), out), -1);
  EXPECT_EQ(read_moon_phases(NAN, out), -1);

  // A file that ends inside the three lunations, or before their offset.
  const double jd = 2451550.0 + 40.0;
  const long k = static_cast<long>(std::floor((jd - PHASES_EPOCH) / SYNODIC_MONTH - 0.5));
  const size_t offset = static_cast<size_t>(PHASES_ORIGIN + PHASE_RECORD_BYTES * k);
  for (size_t size : {offset + 47, offset, offset / 2}) {
    install("phases.dat", bytes.substr(0, size));
    EXPECT_EQ(read_moon_phases(jd, out), -1) << size;
  }
  install("phases.dat", bytes.substr(0, offset + 48));
  EXPECT_EQ(read_moon_phases(jd, out), 0);
  std::remove(root_.file("data/vsop/phases.dat").c_str());
  EXPECT_EQ(read_moon_phases(jd, out), -1);
  EXPECT_EQ(list_moon_phases(chart_.get(), jd, 2), -1.0);
}

TEST_F(MoonEventsTest, PhaseLinesAgeAndDisplayTime) {
  install_shipped("phases.dat");
  double out[12];
  ASSERT_EQ(read_moon_phases(2460340.0, out), 0);
  const double new_moon = out[4];  // a new moon in 2024 February

  // No rounds: nothing written.
  EXPECT_EQ(list_moon_phases(chart_.get(), new_moon, 0), 30.0);
  EXPECT_EQ(remarks(), "");

  // An hour after new moon the Moon is an hour old; at new moon itself
  // that new moon does not count, and the one before gives a lunation.
  EXPECT_NEAR(list_moon_phases(chart_.get(), new_moon + 1.0 / 24.0, 2), 1.0 / 24.0, 1e-9);
  const double at = list_moon_phases(chart_.get(), new_moon, 2);
  EXPECT_GT(at, 29.2);
  EXPECT_LT(at, 29.9);
  // Four lunations read on by two; the age stays that of the date.
  remarks();
  EXPECT_NEAR(list_moon_phases(chart_.get(), new_moon + 3.0, 4), 3.0, 1e-9);
  const std::string two = remarks();
  EXPECT_EQ(count_of(two, "New moon"), 2);
  EXPECT_EQ(link_dates(two).size(), 16u);
  // Three lunations (three months asked for) are three, not four: the
  // last round has its first column only.
  EXPECT_NEAR(list_moon_phases(chart_.get(), new_moon + 3.0, 3), 3.0, 1e-9);
  EXPECT_EQ(link_dates(remarks()).size(), 12u);

  // The text shows the display time (two hours east), the link keeps UT.
  chart_->time_zone = 2.0;
  std::snprintf(chart_->zone_name, sizeof chart_->zone_name, "CEST");
  list_moon_phases(chart_.get(), new_moon + 3.0, 2);
  const std::string text = remarks();
  EXPECT_NE(text.find("(times in CEST)"), std::string::npos) << text;
  // A zone without a name is told by its offset.
  chart_->zone_name[0] = '\0';
  list_moon_phases(chart_.get(), new_moon + 3.0, 2);
  EXPECT_NE(remarks().find("(times in UT+2)"), std::string::npos);
  chart_->time_zone = 0.0;
  list_moon_phases(chart_.get(), new_moon + 3.0, 2);
  EXPECT_NE(remarks().find("(times in UT)"), std::string::npos);
  chart_->time_zone = 2.0;
  std::snprintf(chart_->zone_name, sizeof chart_->zone_name, "CEST");
  const std::vector<double> links = link_dates(text);
  ASSERT_EQ(links.size(), 8u);
  char shown[ephix::DATE_TEXT_SIZE];
  double read[12];
  ASSERT_EQ(read_moon_phases(new_moon + 3.0, read), 0);
  ephix::format_date_time(shown, sizeof shown, read[0] + 2.0 / 24.0 + 30.0 * SECOND, 0x100);
  EXPECT_NE(text.find(std::string("New moon       ^") + shown + "//j"), std::string::npos) << text;
  EXPECT_NEAR(links[0], read[0], 1e-4);
}

// ---------------------------------------------------------------- perigee and apogee

TEST_F(MoonEventsTest, PerigeesAndApogeesMatchTheReference) {
  const double start = kDistanceReference[0].jd + 14.0;
  const int count = 2 * static_cast<int>(sizeof kDistanceReference / sizeof kDistanceReference[0]);
  list_moon_perigee_apogee(chart_.get(), start, count);
  const std::string text = remarks();
  // Lines alternate, perigee first or apogee first.
  const std::regex line("(Perigee|Apogee) +\\^[^^]*//j([0-9.]+);gp10\\^ +([0-9]+) km");
  std::vector<std::tuple<int, double, double>> events;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
    events.emplace_back((*it)[1] == "Apogee", std::atof((*it)[2].str().c_str()), std::atof((*it)[3].str().c_str()));
  ASSERT_EQ(static_cast<int>(events.size()), count) << text;
  for (size_t i = 1; i < events.size(); ++i) EXPECT_NE(std::get<0>(events[i]), std::get<0>(events[i - 1]));
  // The first event lies well before the date asked for.
  EXPECT_LT(std::get<1>(events[0]), start - 6.0);

  double worst_time = 0.0, worst_km = 0.0, worst_sharp = 0.0;
  for (const DistanceReference& r : kDistanceReference) {
    bool found = false;
    for (const auto& [apogee, jd, km] : events) {
      if (apogee != r.apogee || std::fabs(jd - r.jd) > 5.0) continue;
      found = true;
      // Where the distance moves less than half a kilometre in an hour the
      // time is ill-defined: there ELP/MPP02 (fitted to DE405) itself puts
      // the perigee of 2025 January 8 (0.45 km) 17 minutes before ephem.
      const double tolerance = r.flatness < 0.5 ? 25 * MINUTE : 15 * MINUTE;
      EXPECT_NEAR(jd, r.jd, tolerance) << (apogee ? "apogee " : "perigee ") << r.jd;
      EXPECT_NEAR(km, r.km, 20.0) << r.jd;
      worst_time = std::max(worst_time, std::fabs(jd - r.jd));
      if (r.flatness >= 0.5) worst_sharp = std::max(worst_sharp, std::fabs(jd - r.jd));
      worst_km = std::max(worst_km, std::fabs(km - r.km));
    }
    EXPECT_TRUE(found) << r.jd;
  }
  std::printf("perigee and apogee: worst differences %.1f min (%.1f min where not flat), %.1f km\n",
              worst_time * 1440.0, worst_sharp * 1440.0, worst_km);
}

// ---------------------------------------------------------------- Moon eclipses

std::string eclipse_record(double jd, int penumbral, int umbral, int total) {
  std::string r(MOON_ECLIPSE_RECORD_BYTES, '\0');
  put_le(&r[0], std::bit_cast<uint64_t>(jd), 8);
  put_le(&r[8], static_cast<uint16_t>(penumbral), 2);
  put_le(&r[10], static_cast<uint16_t>(umbral), 2);
  put_le(&r[12], static_cast<uint16_t>(total), 2);
  return r;
}

TEST_F(MoonEventsTest, ShippedMoonEclipsesAgreeWithTheReferenceAndTheAlmanacs) {
  install_shipped("luneclip.dat");
  const std::string file = source_file("luneclip.dat");
  ASSERT_EQ(file.size() % MOON_ECLIPSE_RECORD_BYTES, 0u);
  // Greatest eclipse (UT) of every record of 2015-2030.
  std::vector<double> greatest;
  for (size_t i = 0; i + MOON_ECLIPSE_RECORD_BYTES <= file.size(); i += MOON_ECLIPSE_RECORD_BYTES) {
    const double td = get_f64le(file.data() + i);
    const double ut = td - ephix::delta_t(td) * SECOND;
    if (ut > 2457023.5 && ut < 2462867.5) greatest.push_back(ut);
  }
  const double worst = worst_against_reference(greatest, 0);
  // Published greatest eclipses (F. Espenak, NASA eclipse web pages, UT):
  // 2018 July 27 20:21:44 (total), 2025 March 14 06:58:43 (total).
  for (double published : {2458327.0 + (8 + 21 / 60.0 + 44 / 3600.0) / 24.0, 2460748.5 + (6 + 58 / 60.0 + 43 / 3600.0) / 24.0})
    EXPECT_NEAR(nearest(greatest, published), published, MINUTE);
  std::printf("Moon eclipses: %zu in 2015-2030, worst difference of greatest eclipse %.1f s\n", greatest.size(),
              worst * 86400.0);

  // The file reaches as far as its searches do: the year 13000 is found,
  // and a date past its end is not.
  const auto year = [](double y) { return 2451545.0 + (y - 2000.0) * 365.25; };
  EXPECT_EQ(list_moon_eclipses(chart_.get(), year(13000.0), 1.0, 0), 0);
  EXPECT_GT(link_dates(remarks()).size(), 0u);
  EXPECT_EQ(list_moon_eclipses(chart_.get(), year(13700.0), 1.0, 0), -3);
  remarks();

  // The list of 2018 holds the total eclipse of July 27 with its six
  // contacts around greatest eclipse.
  ASSERT_EQ(list_moon_eclipses(chart_.get(), 2458119.5, 1.0, 0), 0);
  const std::string text = remarks();
  EXPECT_EQ(count_of(text, "Eclipses of the Moon"), 1);
  EXPECT_EQ(count_of(text, "Totality begins"), 2) << text;  // January 31 and July 27
  const std::vector<double> links = link_dates(text);
  ASSERT_EQ(links.size(), 12u);
  EXPECT_NEAR((links[6] + links[11]) / 2.0, 2458327.0 + (8 + 21 / 60.0 + 44 / 3600.0) / 24.0, MINUTE);
  for (size_t i = 1; i < links.size(); ++i) EXPECT_LT(links[i - 1], links[i]);
}

TEST_F(MoonEventsTest, MoonEclipseContactsAndTheStartSearch) {
  // Three eclipses of 2020 in a file of five records: the estimate of the
  // start record lies far past the file's end and is brought back into it.
  const double base = 2458849.5;  // 2020 January 1
  std::string file = eclipse_record(base - 400.0, 5000, 0, 0) + eclipse_record(base - 100.0, 5000, 0, 0) +
                     eclipse_record(base + 30.0, 6000, 3000, 0) +   // partial: four contacts
                     eclipse_record(base + 200.0, 7000, 0, 0) +     // penumbral: two
                     eclipse_record(base + 370.0, 9000, 6000, 2000);  // total: six
  install("luneclip.dat", file);
  ASSERT_EQ(list_moon_eclipses(nullptr, base, 2.0, 0), 0);
  const std::string text = remarks();
  EXPECT_EQ(count_of(text, "Eclipses of the Moon (times in UT)"), 1);
  EXPECT_EQ(count_of(text, "First penumbral contact"), 3);
  EXPECT_EQ(count_of(text, "First umbral contact"), 2);
  EXPECT_EQ(count_of(text, "Totality begins"), 1);
  const std::vector<double> links = link_dates(text);
  ASSERT_EQ(links.size(), 12u);
  const double greatest = base + 30.0 - ephix::delta_t(base + 30.0) * SECOND;
  EXPECT_NEAR(links[0], greatest - 6000 * SECOND, 1e-4);
  EXPECT_NEAR(links[1], greatest - 3000 * SECOND, 1e-4);
  EXPECT_NEAR(links[3], greatest + 6000 * SECOND, 1e-4);
  // The search stops a record before the one near half a year before the
  // date; records before the date are read and give empty lines.
  EXPECT_EQ(text.substr(0, 2), "\n\n") << text;

  // Nothing after the date within the years: no heading.
  ASSERT_EQ(list_moon_eclipses(nullptr, base + 371.0, 0.5, 0), 0);
  EXPECT_EQ(count_of(remarks(), "Eclipses"), 0);
}

TEST_F(MoonEventsTest, MoonEclipseFileFailures) {
  const double base = 2458849.5;
  std::string good = eclipse_record(base - 200.0, 5000, 0, 0) + eclipse_record(base + 30.0, 6000, 3000, 0) +
                     eclipse_record(base + 200.0, 7000, 0, 0);
  struct Case {
    const char* what;
    std::string file;
    double jd;
    int expected;
  } const cases[] = {
      {"missing file", "", base, -1},
      {"before -2450", good, 2451545.0 - 4451.0 * 365.25, -2},
      {"a date that is no number", good + eclipse_record(NAN, 1, 0, 0), base, -3},
      {"records out of order", eclipse_record(base + 900, 1, 0, 0) + eclipse_record(base - 900, 1, 0, 0), base, -3},
      {"a gap of over a year",
       eclipse_record(base - 2000, 1, 0, 0) + eclipse_record(base - 800, 1, 0, 0) + eclipse_record(base + 800, 1, 0, 0) +
           eclipse_record(base + 2000, 1, 0, 0),
       base, -3},
      {"a date past the file's end", good, base + 20 * 365.25, -3},
      {"a file shorter than a record", good.substr(0, 10), base, -3},
      {"a record cut short", good.substr(0, 2 * MOON_ECLIPSE_RECORD_BYTES + 9), base, -4},
  };
  for (const Case& c : cases) {
    if (c.file.empty()) std::remove(root_.file("data/vsop/luneclip.dat").c_str());
    else install("luneclip.dat", c.file);
    EXPECT_EQ(list_moon_eclipses(nullptr, c.jd, 1.0, 0), c.expected) << c.what;
  }
  // A cut record keeps the lines written before it.
  install("luneclip.dat", good.substr(0, 2 * MOON_ECLIPSE_RECORD_BYTES + 9));
  remarks();
  EXPECT_EQ(list_moon_eclipses(nullptr, base, 1.0, 0), -4);
  EXPECT_EQ(count_of(remarks(), "First umbral contact"), 1);
}

// ---------------------------------------------------------------- solar eclipses

std::string se_line(int year, int month, int day, int hour, int minute, const std::string& text) {
  char line[128];
  std::snprintf(line, sizeof line, "%5d%3d%3d  %02d:%02d %s", year, month, day, hour, minute, text.c_str());
  std::string s(line);
  s.resize(SOLAR_ECLIPSE_LINE_BYTES - 2, ' ');
  return s + "\r\n";
}

TEST_F(MoonEventsTest, ShippedSolarEclipsesAgreeWithTheReferenceAndTheAlmanacs) {
  install_shipped("se.dat");
  ASSERT_EQ(list_solar_eclipses(2457023.5, 16.0), 0);
  const std::string text = remarks();
  EXPECT_EQ(count_of(text, "Eclipses of the Sun"), 1);
  const std::vector<double> links = link_dates(text);
  const double worst = worst_against_reference(links, 1);
  // Published greatest eclipses (F. Espenak, NASA eclipse web pages, UT):
  // 2017 August 21 18:25:32 (total), 2024 April 8 18:17:16 (total).
  for (double published : {2457986.5 + (18 + 25 / 60.0 + 32 / 3600.0) / 24.0, 2460408.5 + (18 + 17 / 60.0 + 16 / 3600.0) / 24.0})
    EXPECT_NEAR(nearest(links, published), published, MINUTE);
  EXPECT_NE(text.find("^ 2017  8 21  18:26//j2457987.2681;gp10^  Total     0.4367  1.0306\n"), std::string::npos)
      << text;
  // Far on, the search of the file still lands on its year.
  ASSERT_EQ(list_solar_eclipses(2451545.0 + 11000.0 * 365.25, 1.0), 0);
  const std::vector<double> far = link_dates(remarks());
  ASSERT_GT(far.size(), 0u);
  // The lines' years are calendar years, the date's are Julian years of
  // 365.25 days: by then they part by some 80 days.
  EXPECT_GT(far.front(), 2451545.0 + 11000.0 * 365.25 - 100.0);
  EXPECT_LT(far.back(), 2451545.0 + 11001.0 * 365.25 + 100.0);
  std::printf("Sun eclipses: %zu in 2015-2030, worst difference of greatest eclipse %.1f s\n", links.size(),
              worst * 86400.0);
}

TEST_F(MoonEventsTest, SolarEclipseLinesCalendarAndDamage) {
  // The line's own date: the Julian calendar up to 1582 October 4, the
  // Gregorian from October 15, the day after.
  std::string garbage(SOLAR_ECLIPSE_LINE_BYTES - 2, 'x');
  garbage.replace(0, 7, "garbage");
  std::string file = se_line(1581, 1, 30, 0, 0, "  Partial   zeroth") + se_line(1581, 6, 10, 0, 0, "  Partial   half") +
                     se_line(1582, 6, 20, 12, 0, "  Partial   first") + se_line(1582, 10, 4, 6, 0, "  Total ^x^ second") +
                     garbage + "\r\n" + se_line(1582, 10, 15, 18, 0, "  Annular   third") +
                     se_line(1583, 5, 1, 0, 0, "  Partial   fourth");
  ASSERT_EQ(file.size() % SOLAR_ECLIPSE_LINE_BYTES, 0u);
  install("se.dat", file);
  const double jd0 = 2299000.0;  // 1582 May
  ASSERT_EQ(list_solar_eclipses(jd0, 0.5), 0);
  const std::string text = remarks();
  EXPECT_EQ(count_of(text, "Eclipses of the Sun"), 1) << text;
  const std::vector<double> links = link_dates(text);
  ASSERT_EQ(links.size(), 3u) << text;
  EXPECT_DOUBLE_EQ(links[1], 2299159.5 + 0.25);  // 1582 October 4 (Julian), 6h
  EXPECT_DOUBLE_EQ(links[2], 2299160.5 + 0.75);  // 1582 October 15 (Gregorian), 18h
  // Outside text cannot make a link: the carets of the file are gone.
  EXPECT_NE(text.find("Total x second"), std::string::npos) << text;
  EXPECT_EQ(text.find("garbage"), std::string::npos);
  EXPECT_EQ(text.find("fourth"), std::string::npos);

  // Nothing listed: no heading.
  ASSERT_EQ(list_solar_eclipses(jd0, 0.01), 0);
  EXPECT_EQ(remarks(), "");
  // A search that leaves the file, and a missing file.
  EXPECT_EQ(list_solar_eclipses(jd0 + 365.25 * 50, 1.0), -1);
  std::remove(root_.file("data/vsop/se.dat").c_str());
  EXPECT_EQ(list_solar_eclipses(jd0, 1.0), -1);
}

// ---------------------------------------------------------------- the Moon section

TEST_F(MoonEventsTest, MoonSectionHoldsAgePhasesPerigeesAndEclipses) {
  install_shipped("phases.dat");
  install_shipped("luneclip.dat");
  chart_->drawn_dates = {2458327.0, 2458327.0};  // 2018 July 27, 12h UT
  list_moon_events(chart_.get());
  const std::string text = remarks();
  for (const char* part : {"Phases of the Moon", "New moon", "Full moon", "Age of the Moon 14.4 days", "Perigee", "Apogee",
                           "Eclipses of the Moon", "Totality begins"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

}  // namespace
