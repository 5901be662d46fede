// The frames of the chart's coordinates: the equinox of the chart, the
// ecliptic of a date and the horizon of the chart's observer.
#pragma once

struct ChartInfo;

// The Julian year of the date jd (J2000.0 is 2000.0).
double julian_year_of(double jd);
// The equinox of the chart's coordinates as a Julian year, by the chart's
// equinox letter: 'B' a Besselian default epoch, 'D' the equinox of the
// chart's date, 'J' (and any other letter) the default epoch itself.
double chart_epoch(const ChartInfo* chart);
// A Besselian year as a Julian year.
double besselian_to_julian_year(double besselian);
// m := the rotation from J2000 equatorial coordinates to the mean ecliptic
// and equinox of the date jd (applied as m v).
void ecliptic_matrix(double m[3][3], double jd);
// m := the rotation between the equatorial frame and the horizon frame of
// the chart's observer standing on body at the UT date jd.  m v turns a
// horizon vector (north, west, zenith components) into J2000 coordinates,
// its transpose the other way.  When the body's orientation is unknown its
// axes are taken as the equatorial ones.  0.
int horizon_matrix(int body, const ChartInfo* chart, double jd, double m[3][3]);
