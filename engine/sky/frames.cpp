// The frames of the chart's coordinates: the chart's equinox, the ecliptic
// of a date and the horizon of the observer.
#include "engine/sky/frames.h"

#include "engine/chart/chart.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

namespace {

constexpr double kYearsPerDay = 1.0 / epochs::DAYS_PER_JULIAN_YEAR;
// A Besselian year is a tropical year of 365.2421988 days; B1950.0 fell
// 0.0765 days before J1950.0.
constexpr double kBesselianYearInJulianYears = 365.2421988 / epochs::DAYS_PER_JULIAN_YEAR;
constexpr double kB1950BeforeJ1950 = 0.0765 / epochs::DAYS_PER_JULIAN_YEAR;  // Julian years

}  // namespace

double julian_year_of(double jd) { return 2000.0 + (jd - epochs::J2000_JD) * kYearsPerDay; }

double besselian_to_julian_year(double besselian) {
  return 1950.0 + (besselian - 1950.0) * kBesselianYearInJulianYears - kB1950BeforeJ1950;
}

double chart_epoch(const ChartInfo* chart) {
  switch (chart->default_epoch_kind) {
    case 'B':
    case 'b': return besselian_to_julian_year(chart->default_epoch);
    case 'D':
    case 'd': return julian_year_of(chart->jd);
    default: return chart->default_epoch;
  }
}

void ecliptic_matrix(double m[3][3], double jd) {
  double years = (jd - epochs::J2000_JD) * kYearsPerDay;
  ephix::precession_matrix(2000.0, 2000.0 + years, m);
  // The equator of date turned about the equinox onto the ecliptic.
  ephix::rotate_matrix_rows(m, 1, 2, -ephix::mean_obliquity(years / 100.0));
}

int horizon_matrix(int body, const ChartInfo* chart, double jd, double m[3][3]) {
  if (ephix::body_orientation(body, 0, jd, m) != 0) ephix::identity_matrix(m);
  // Row 0 onto the observer's meridian, then up to the south point with row
  // 2 at the zenith, then row 0 to the north point and row 1 to the east.
  ephix::rotate_matrix_rows(m, 0, 1, chart->site_longitude);
  ephix::rotate_matrix_rows(m, 0, 2, angles::HALF_PI - chart->site_latitude);
  ephix::rotate_matrix_rows(m, 0, 1, angles::PI);
  int result = ephix::transpose_matrix(m);
  // The east column becomes the west one: a rotation of a right-handed
  // (north, west, zenith) frame.
  for (int i = 0; i < 3; i++) m[i][1] = -m[i][1];
  return result;
}
