// Writes the Chinese-calendar table from the program's own library:
//   make_chinese_calendar <theory data folder> <table file>
// The theory folder holds "vsop/big_vsop.bin" (the Sun, from the whole
// VSOP87D series of the Earth) and "vsop/elp82.dat" (the Moon).  The table
// (layout in ephix/ephix.h) holds the Chinese years whose new year falls in
// the Gregorian years 1899 to 2100: the first of them holds the days of
// 1900 before its new year, so that the table answers from 1900 January 1.
//
// The rules are those of the calendar as reckoned since 1929, applied to the
// whole span: days are counted at UTC+8; a month begins on the day of a new
// moon; the month that holds the winter solstice is month 11; when 13 months
// begin between two months 11, the first of them in which no principal
// solar term (a multiple of 30 degrees of the Sun's apparent longitude)
// falls is the leap month, and takes the number of the month before it.
// The years of the table count on from year 1 of cycle 1 in 2637 BC, so
// that the year's stem and branch are (year - 1) mod 10 and mod 12.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

namespace {

constexpr double kSecond = 1.0 / epochs::SECONDS_PER_DAY;
constexpr double kSynodicMonth = 29.530588861;
constexpr double kTropicalYear = 365.24219;
constexpr int kEarth = 3;
constexpr long kFirstYear = 1899, kLastYear = 2100;
// The running year of the year whose new year falls in Gregorian year g.
constexpr long kRunningYearOffset = 2637;

std::string vsop_file;
std::string elp_file;
bool theory_failed = false;

double centuries(double td) { return (td - epochs::J2000_JD) / (100.0 * epochs::DAYS_PER_JULIAN_YEAR); }

// The Sun's apparent longitude (ecliptic and equinox of date), radians.
double sun_longitude(double td) {
  const double T = centuries(td);
  double lbr[3];
  if (ephix::vsop87_full(vsop_file.c_str(), kEarth, lbr, T) != 0) {
    theory_failed = true;
    return 0.0;
  }
  // The Earth's longitude turned by pi, in the FK5 frame, with the
  // nutation and less the aberration.
  return lbr[0] + angles::PI +
         (-0.09033 + ephix::nutation(T, nullptr) - 20.4898 / lbr[2]) * angles::RADIANS_PER_ARCSECOND;
}

// The Moon's apparent longitude of date, radians: the series' J2000
// ecliptic vector carried to the ecliptic of date through the equator.
double moon_longitude(double td) {
  const double T = centuries(td);
  double v[3];
  if (ephix::elp82_moon(elp_file.c_str(), T, 0, 0, v) != 0) {
    theory_failed = true;
    return 0.0;
  }
  ephix::rotate_vector_about_x(v, ephix::mean_obliquity(0.0));
  double p[3][3];
  ephix::precession_matrix(2000.0, epochs::jd_to_epoch(td), p);
  ephix::multiply_matrix_vector(p, v, v);
  ephix::rotate_vector_about_x(v, -ephix::mean_obliquity(T));
  return std::atan2(v[1], v[0]) + ephix::nutation(T, nullptr) * angles::RADIANS_PER_ARCSECOND;
}

// The TD at which f(t) (an angle growing at about `rate` radians a day)
// reaches target, from a first guess; to a second.
template <typename F>
double solve(F f, double target, double guess, double rate) {
  double t = guess;
  for (int round = 0; round < 50; ++round) {
    const double step = angles::wrap_pi(target - f(t)) / rate;
    t += step;
    if (std::fabs(step) < kSecond) break;
  }
  return t;
}

// The day number (UTC+8) of a TD moment.
long beijing_day(double td) {
  const double ut = td - ephix::delta_t(td) * kSecond;
  return static_cast<long>(std::floor(ut + 8.0 / 24.0 + 0.5));
}

struct Month {
  long first_day;
  int number;  // 1..12
  bool leap;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_chinese_calendar <theory data folder> <table file>\n");
    return 2;
  }
  vsop_file = std::string(argv[1]) + "/vsop/big_vsop.bin";
  elp_file = std::string(argv[1]) + "/vsop/elp82.dat";

  // New moons from late 1898 to early 2102.
  const double first_td = ephix::date_to_day_number(1, 10, kFirstYear - 2, 0);
  const double last_td = ephix::date_to_day_number(1, 4, kLastYear + 2, 0);
  auto elongation = [](double t) { return moon_longitude(t) - sun_longitude(t); };
  std::vector<long> new_moons;
  // 2000 January 6, 18:14 UT was a new moon.
  for (long k = std::lround((first_td - 2451550.26) / kSynodicMonth);; ++k) {
    const double guess = 2451550.26 + k * kSynodicMonth;
    if (guess > last_td) break;
    new_moons.push_back(beijing_day(solve(elongation, 0.0, guess, angles::TWO_PI / kSynodicMonth)));
  }
  // The principal terms, and the winter solstice of every year.
  std::vector<long> principal_terms;
  std::vector<long> solstices;  // of the years kFirstYear - 2 ...
  for (long year = kFirstYear - 2; year <= kLastYear + 1; ++year) {
    for (int j = 0; j < 12; ++j) {
      // Longitude 30 j degrees falls about 21 March + 30.4 j days.
      const double guess = ephix::date_to_day_number(21, 3, year, 0) + j * kTropicalYear / 12.0;
      const long day = beijing_day(solve(sun_longitude, j * angles::PI / 6.0, guess,
                                         angles::TWO_PI / kTropicalYear));
      principal_terms.push_back(day);
      if (j == 9) solstices.push_back(day);
    }
  }
  if (theory_failed) {
    std::fprintf(stderr, "make_chinese_calendar: the theory files in %s cannot be read\n", argv[1]);
    return 1;
  }
  std::sort(principal_terms.begin(), principal_terms.end());

  // The month that holds a day: the last new moon on or before it.
  auto month_of = [&](long day) {
    return static_cast<size_t>(std::upper_bound(new_moons.begin(), new_moons.end(), day) - new_moons.begin()) - 1;
  };
  std::vector<Month> months;
  for (size_t s = 0; s + 1 < solstices.size(); ++s) {
    const size_t a = month_of(solstices[s]), b = month_of(solstices[s + 1]);
    const bool leap_year = b - a == 13;
    bool leap_found = false;
    int number = 11;
    for (size_t i = a; i < b; ++i) {
      bool leap = false;
      if (leap_year && !leap_found && i > a) {
        auto z = std::lower_bound(principal_terms.begin(), principal_terms.end(), new_moons[i]);
        leap = z == principal_terms.end() || *z >= new_moons[i + 1];
      }
      if (leap) leap_found = true;
      else if (i > a) number = number % 12 + 1;
      months.push_back({new_moons[i], number, leap});
    }
  }
  months.push_back({new_moons[month_of(solstices.back())], 11, false});  // the end of the last

  // The years: from each month 1 to the next.
  std::vector<ephix::ChineseYear> years;
  for (size_t i = 0; i < months.size(); ++i) {
    if (months[i].number != 1 || months[i].leap) continue;
    size_t j = i + 1;
    while (j < months.size() && (months[j].number != 1 || months[j].leap)) ++j;
    if (j == months.size()) break;
    int day = 0, month = 0;
    long gregorian = 0;
    ephix::day_number_to_date(months[i].first_day, ephix::CALENDAR_GREGORIAN, &day, &month, &gregorian);
    if (gregorian < kFirstYear || gregorian > kLastYear) continue;
    ephix::ChineseYear y{};
    // Two new years 12 or 13 months apart: anything else (a Sun or a Moon
    // gone wrong) has no place in the table.
    if (j - i < 12 || j - i > std::size(y.lengths)) {
      std::fprintf(stderr, "make_chinese_calendar: the year from day %ld has %zu months: the theory in %s is wrong\n",
                   months[i].first_day, j - i, argv[1]);
      return 1;
    }
    y.running_year = gregorian + kRunningYearOffset;
    y.first_day = months[i].first_day;
    y.month_count = static_cast<int>(j - i);
    for (size_t k = i; k < j; ++k) {
      y.lengths[k - i] = static_cast<int>(months[k + 1].first_day - months[k].first_day);
      if (months[k].leap) y.leap_place = static_cast<int>(k - i) + 1;
    }
    years.push_back(y);
  }
  const std::string text = ephix::chinese_table_text(years.data(), years.size());
  if (ephix::load_chinese_calendar(text.c_str()) != 0) {
    std::fprintf(stderr, "make_chinese_calendar: the table made does not read back\n");
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "make_chinese_calendar: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
