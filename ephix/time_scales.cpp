// Delta T, the user's own delta T, sidereal time, obliquity and nutation.
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

#include <erfa.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace ephix {
namespace {

bool user_delta_t_set = false;
double user_delta_t_seconds = 0.0;
unsigned delta_t_change_count = 0;

double parabola(double year) {
  double u = (year - 1820.0) / 100.0;
  return -20.0 + 32.0 * u * u;
}

// Observed delta T (TD - UT, seconds) at the start of each listed year.
// 1620-1972, every second year: Meeus, Astronomical Algorithms (2nd ed.,
// 1998), table 10.A, from the values the Astronomical Almanac publishes.
// 1973-2026, every year: the US Naval Observatory's yearly values of delta T
// (file deltat.data, maia.usno.navy.mil), from the IERS measurements of
// UT1 - UTC; 2025 and 2026 from IERS Bulletin A, to 0.1 s.
struct ObservedDeltaT {
  double year;
  double seconds;
};

constexpr ObservedDeltaT OBSERVED[] = {
    {1620, 121},     {1622, 112},     {1624, 103},     {1626, 95},      {1628, 88},      {1630, 82},
    {1632, 77},      {1634, 72},      {1636, 68},      {1638, 63},      {1640, 60},      {1642, 56},
    {1644, 53},      {1646, 51},      {1648, 48},      {1650, 46},      {1652, 44},      {1654, 42},
    {1656, 40},      {1658, 38},      {1660, 35},      {1662, 33},      {1664, 31},      {1666, 29},
    {1668, 26},      {1670, 24},      {1672, 22},      {1674, 20},      {1676, 18},      {1678, 16},
    {1680, 14},      {1682, 12},      {1684, 11},      {1686, 10},      {1688, 9},       {1690, 8},
    {1692, 7},       {1694, 7},       {1696, 7},       {1698, 7},       {1700, 7},       {1702, 7},
    {1704, 8},       {1706, 8},       {1708, 9},       {1710, 9},       {1712, 9},       {1714, 9},
    {1716, 9},       {1718, 10},      {1720, 10},      {1722, 10},      {1724, 10},      {1726, 10},
    {1728, 10},      {1730, 10},      {1732, 10},      {1734, 11},      {1736, 11},      {1738, 11},
    {1740, 11},      {1742, 11},      {1744, 12},      {1746, 12},      {1748, 12},      {1750, 12},
    {1752, 13},      {1754, 13},      {1756, 13},      {1758, 14},      {1760, 14},      {1762, 14},
    {1764, 14},      {1766, 15},      {1768, 15},      {1770, 15},      {1772, 15},      {1774, 15},
    {1776, 16},      {1778, 16},      {1780, 16},      {1782, 16},      {1784, 16},      {1786, 16},
    {1788, 16},      {1790, 16},      {1792, 15},      {1794, 15},      {1796, 14},      {1798, 13},
    {1800, 13.1},    {1802, 12.5},    {1804, 12.2},    {1806, 12.0},    {1808, 12.0},    {1810, 12.0},
    {1812, 12.0},    {1814, 12.0},    {1816, 12.0},    {1818, 11.9},    {1820, 11.6},    {1822, 11.0},
    {1824, 10.2},    {1826, 9.2},     {1828, 8.2},     {1830, 7.1},     {1832, 6.2},     {1834, 5.6},
    {1836, 5.4},     {1838, 5.3},     {1840, 5.4},     {1842, 5.6},     {1844, 5.9},     {1846, 6.2},
    {1848, 6.5},     {1850, 6.8},     {1852, 7.1},     {1854, 7.3},     {1856, 7.5},     {1858, 7.6},
    {1860, 7.7},     {1862, 7.3},     {1864, 6.2},     {1866, 5.2},     {1868, 2.7},     {1870, 1.4},
    {1872, -1.2},    {1874, -2.8},    {1876, -3.8},    {1878, -4.8},    {1880, -5.5},    {1882, -5.3},
    {1884, -5.6},    {1886, -5.7},    {1888, -5.9},    {1890, -6.0},    {1892, -6.3},    {1894, -6.5},
    {1896, -6.2},    {1898, -4.7},    {1900, -2.8},    {1902, -0.1},    {1904, 2.6},     {1906, 5.3},
    {1908, 7.7},     {1910, 10.4},    {1912, 13.3},    {1914, 16.0},    {1916, 18.2},    {1918, 20.2},
    {1920, 21.1},    {1922, 22.4},    {1924, 23.5},    {1926, 23.8},    {1928, 24.3},    {1930, 24.0},
    {1932, 23.9},    {1934, 23.9},    {1936, 23.7},    {1938, 24.0},    {1940, 24.3},    {1942, 25.3},
    {1944, 26.2},    {1946, 27.3},    {1948, 28.2},    {1950, 29.1},    {1952, 30.0},    {1954, 30.7},
    {1956, 31.4},    {1958, 32.2},    {1960, 33.1},    {1962, 34.0},    {1964, 35.0},    {1966, 36.5},
    {1968, 38.3},    {1970, 40.2},    {1972, 42.2},    {1973, 43.4724}, {1974, 44.4841}, {1975, 45.4761},
    {1976, 46.4567}, {1977, 47.5214}, {1978, 48.5344}, {1979, 49.5862}, {1980, 50.5387}, {1981, 51.3808},
    {1982, 52.1668}, {1983, 52.9565}, {1984, 53.7882}, {1985, 54.3427}, {1986, 54.8713}, {1987, 55.3222},
    {1988, 55.8197}, {1989, 56.3000}, {1990, 56.8553}, {1991, 57.5653}, {1992, 58.3092}, {1993, 59.1218},
    {1994, 59.9845}, {1995, 60.7853}, {1996, 61.6287}, {1997, 62.2950}, {1998, 62.9659}, {1999, 63.4673},
    {2000, 63.8285}, {2001, 64.0908}, {2002, 64.2998}, {2003, 64.4734}, {2004, 64.5736}, {2005, 64.6876},
    {2006, 64.8452}, {2007, 65.1464}, {2008, 65.4574}, {2009, 65.7768}, {2010, 66.0699}, {2011, 66.3246},
    {2012, 66.6030}, {2013, 66.9069}, {2014, 67.2810}, {2015, 67.6439}, {2016, 68.1024}, {2017, 68.5927},
    {2018, 68.9677}, {2019, 69.2202}, {2020, 69.3612}, {2021, 69.3593}, {2022, 69.2945}, {2023, 69.2041},
    {2024, 69.1752}, {2025, 69.14},   {2026, 68.9},
};
constexpr int OBSERVED_COUNT = static_cast<int>(sizeof OBSERVED / sizeof OBSERVED[0]);

// After the table a cubic carries the last value and the trend of the last
// three years smoothly into the polynomials, which it meets in value and
// slope at this year.
constexpr double FORECAST_JOIN_YEAR = 2100.0;
// Before the table the polynomials take over, shifted to meet the table's
// first value; the shift fades out over this many years.
constexpr double HINDCAST_FADE_YEARS = 100.0;

// Slope of the table at entry i (seconds a year): the centred difference
// inside, the one-sided one at the start, and at the end the trend of the
// last three years, which the forecast carries on.
double observed_slope(int i) {
  if (i == OBSERVED_COUNT - 1) {
    const ObservedDeltaT& back = OBSERVED[OBSERVED_COUNT - 4];
    return (OBSERVED[i].seconds - back.seconds) / (OBSERVED[i].year - back.year);
  }
  int lo = i > 0 ? i - 1 : i;
  int hi = i < OBSERVED_COUNT - 1 ? i + 1 : i;
  return (OBSERVED[hi].seconds - OBSERVED[lo].seconds) / (OBSERVED[hi].year - OBSERVED[lo].year);
}

// Cubic Hermite curve through (x0, y0) with slope d0 and (x1, y1) with d1.
double hermite(double x, double x0, double y0, double d0, double x1, double y1, double d1) {
  double h = x1 - x0;
  double s = (x - x0) / h;
  double s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * y0 + (s3 - 2 * s2 + s) * h * d0 + (-2 * s3 + 3 * s2) * y1 + (s3 - s2) * h * d1;
}

}  // namespace

// Espenak and Meeus, "Polynomial expressions for Delta T", NASA Eclipse web
// site (Five Millennium Canon of Solar Eclipses, 2006).
double delta_t_model(double y) {
  if (y < -500.0) return parabola(y);
  if (y < 500.0) {
    double u = y / 100.0;
    return 10583.6 +
           u * (-1014.41 + u * (33.78311 + u * (-5.952053 + u * (-0.1798452 + u * (0.022174192 + u * 0.0090316521)))));
  }
  if (y < 1600.0) {
    double u = (y - 1000.0) / 100.0;
    return 1574.2 +
           u * (-556.01 + u * (71.23472 + u * (0.319781 + u * (-0.8503463 + u * (-0.005050998 + u * 0.0083572073)))));
  }
  if (y < 1700.0) {
    double t = y - 1600.0;
    return 120.0 + t * (-0.9808 + t * (-0.01532 + t / 7129.0));
  }
  if (y < 1800.0) {
    double t = y - 1700.0;
    return 8.83 + t * (0.1603 + t * (-0.0059285 + t * (0.00013336 - t / 1174000.0)));
  }
  if (y < 1860.0) {
    double t = y - 1800.0;
    return 13.72 +
           t * (-0.332447 +
                t * (0.0068612 + t * (0.0041116 + t * (-0.00037436 + t * (0.0000121272 +
                                                                          t * (-0.0000001699 + t * 0.000000000875))))));
  }
  if (y < 1900.0) {
    double t = y - 1860.0;
    return 7.62 + t * (0.5737 + t * (-0.251754 + t * (0.01680668 + t * (-0.0004473624 + t / 233174.0))));
  }
  if (y < 1920.0) {
    double t = y - 1900.0;
    return -2.79 + t * (1.494119 + t * (-0.0598939 + t * (0.0061966 - t * 0.000197)));
  }
  if (y < 1941.0) {
    double t = y - 1920.0;
    return 21.20 + t * (0.84493 + t * (-0.076100 + t * 0.0020936));
  }
  if (y < 1961.0) {
    double t = y - 1950.0;
    return 29.07 + t * (0.407 + t * (-1.0 / 233.0 + t / 2547.0));
  }
  if (y < 1986.0) {
    double t = y - 1975.0;
    return 45.45 + t * (1.067 + t * (-1.0 / 260.0 - t / 718.0));
  }
  if (y < 2005.0) {
    double t = y - 2000.0;
    return 63.86 + t * (0.3345 + t * (-0.060374 + t * (0.0017275 + t * (0.000651814 + t * 0.00002373599))));
  }
  if (y < 2050.0) {
    double t = y - 2000.0;
    return 62.92 + t * (0.32217 + t * 0.005589);
  }
  if (y < 2150.0) return parabola(y) - 0.5628 * (2150.0 - y);
  return parabola(y);
}

double delta_t_of_year(double y) {
  if (std::isnan(y)) return y;
  const ObservedDeltaT& first = OBSERVED[0];
  const ObservedDeltaT& last = OBSERVED[OBSERVED_COUNT - 1];
  if (y < first.year) {
    double fade = 1.0 - (first.year - y) / HINDCAST_FADE_YEARS;
    double shift = first.seconds - delta_t_model(first.year);
    return delta_t_model(y) + (fade > 0.0 ? fade * shift : 0.0);
  }
  if (y >= last.year) {
    if (y >= FORECAST_JOIN_YEAR) return delta_t_model(y);
    double trend = observed_slope(OBSERVED_COUNT - 1);
    double step = 1e-3;
    double join = delta_t_model(FORECAST_JOIN_YEAR);
    double join_slope = (join - delta_t_model(FORECAST_JOIN_YEAR - step)) / step;
    return hermite(y, last.year, last.seconds, trend, FORECAST_JOIN_YEAR, join, join_slope);
  }
  // The entry at or before y: a bisection over the table.
  int lo = 0, hi = OBSERVED_COUNT - 1;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (OBSERVED[mid].year <= y) lo = mid;
    else hi = mid;
  }
  return hermite(y, OBSERVED[lo].year, OBSERVED[lo].seconds, observed_slope(lo), OBSERVED[hi].year,
                 OBSERVED[hi].seconds, observed_slope(hi));
}

double delta_t(double jd) {
  if (user_delta_t_set) return user_delta_t_seconds;
  return delta_t_of_year(epochs::jd_to_epoch(jd));
}

unsigned delta_t_changes() { return delta_t_change_count; }

int set_user_delta_t(const char* text) {
  // Every call may change what delta_t gives, whatever its outcome.
  ++delta_t_change_count;
  user_delta_t_set = false;
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  if (*p == '\0' || *p == '\r' || *p == '\n') return 0;
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(p, &end);
  if (end == p || errno == ERANGE || !std::isfinite(value)) return -1;
  // The text may run on past its line in the settings file: the line end
  // ends it.
  while (*end == ' ' || *end == '\t') end++;
  if (*end != '\0' && *end != '\r' && *end != '\n') return -1;
  if (std::fabs(value) > USER_DELTA_T_LIMIT) return -1;
  user_delta_t_seconds = value;
  user_delta_t_set = true;
  return 0;
}

double greenwich_mean_sidereal_time(double jd) { return eraGmst82(jd, 0.0); }

double mean_obliquity(double T) { return eraObl80(epochs::J2000_JD, T * epochs::DAYS_PER_JULIAN_CENTURY); }

double nutation(double T, double* obliquity) {
  double dpsi = 0.0, deps = 0.0;
  eraNut80(epochs::J2000_JD, T * epochs::DAYS_PER_JULIAN_CENTURY, &dpsi, &deps);
  if (obliquity) *obliquity = deps * angles::ARCSECONDS_PER_RADIAN;
  return dpsi * angles::ARCSECONDS_PER_RADIAN;
}

}  // namespace ephix
