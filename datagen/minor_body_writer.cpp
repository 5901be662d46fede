/*
 * Writes orbital elements of asteroids and comets as fixed-column text lines and as packed
 * little-endian binary records, and computes the sky zone words of an asteroid index. The text
 * functions format each value and put it at a fixed column of a blank line; the binary ones scale
 * values to unsigned integers. asteroid_zone_word follows an orbit over a span of days, collects
 * the range of directions and the brightness seen from the Earth, and packs them into one word. It
 * keeps the Earth's positions for the last span in static storage that successive calls share.
 */
#include "datagen/minor_body_writer.h"

#include <cmath>
#include <cstdio>

#include <algorithm>
#include <array>
#include <vector>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/bytes.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"

namespace datagen {

// Angles are in degrees and the semimajor axis in AU, the units mpcorb_line expects; the epoch is
// 9 August 2022.
MpcorbEntry ceres_2022() {
  MpcorbEntry x;
  x.number = 1;
  x.designation = "00001";
  x.name = "Ceres";
  x.h = 3.33;
  x.g = 0.12;
  x.year = 2022;
  x.month = 8;
  x.day = 9;
  x.m = 334.32717;
  x.peri = 73.53163;
  x.node = 80.26644;
  x.incl = 10.58680;
  x.e = 0.0786358;
  x.a = 2.7666190;
  return x;
}
namespace {

// One character for a month or day: 9 is '9', 10 is 'A', 12 is 'C' and 31 is 'V'.
char date_char(int v) { return static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10); }

const char kBase62[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Writes text into line at column `at` (the line grows with blanks).
void place(std::string& line, size_t at, const std::string& text) {
  // Columns count from 0. The line is lengthened first, so the replacement never shifts what
  // stands after it.
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

std::string format(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

uint32_t angle_units(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0.0) d += 360.0;
  // Units of 1e-7 degree. The remainder is taken after rounding, because an angle just below 360
  // can round up to 3600000000, which has to become 0. -90 degrees becomes 270, or 2700000000,
  // which fits only an unsigned 32-bit value.
  return static_cast<uint32_t>(std::llround(d * 1e7) % 3600000000LL);
}

}  // namespace

std::string packed_epoch(int year, int month, int day) {
  std::string s(5, ' ');
  // The letter stands for the century, 'A' for 10 and 'K' for 20, so 9 August 2022 gives K2289.
  // Years before 1000 have no letter.
  s[0] = static_cast<char>('A' + year / 100 - 10);
  s[1] = static_cast<char>('0' + year / 10 % 10);
  s[2] = static_cast<char>('0' + year % 10);
  s[3] = date_char(month);
  s[4] = date_char(day);
  return s;
}

std::string packed_number(long number) {
  if (number < 0) return "";
  char buf[8];
  if (number < 100000) {
    std::snprintf(buf, sizeof buf, "%05ld", number);
    return buf;
  }
  if (number < 620000) {
    // The first character stands for the ten thousands: 100000 is A0000 and 619999 is z9999.
    std::snprintf(buf, sizeof buf, "%c%04ld", kBase62[number / 10000], number % 10000);
    return buf;
  }
  long v = number - 620000;
  // Four base-62 digits hold 14776336 values, so 15396335 (~zzzz) is the last number with a packed
  // form.
  if (v >= 62L * 62 * 62 * 62) return "";
  std::string s = "~0000";
  // Filled from the last digit backwards, since each remainder gives the lowest digit left: 620061
  // becomes ~000z.
  for (int k = 4; k >= 1; --k, v /= 62) s[k] = kBase62[v % 62];
  return s;
}

std::string mpcorb_header() {
  return "MINOR PLANET CENTER ORBIT DATABASE (MPCORB)\n"
         "\n"
         "Des'n     H     G   Epoch     M        Peri.      Node       Incl.       e            n           a  "
         "      Reference #Obs #Opp    Arc    rms  Perts   Computer\n"
         "-------------------------------------------------------------------------------------------------------"
         "---------------------------------------------------------\n";
}

std::string mpcorb_line(const MpcorbEntry& x) {
  std::string line(202, ' ');
  place(line, 0, x.designation.substr(0, 7));
  place(line, 8, format("%5.2f", x.h));
  place(line, 14, format("%5.2f", x.g));
  place(line, 20, packed_epoch(x.year, x.month, x.day));
  place(line, 26, format("%9.5f", x.m));
  place(line, 37, format("%9.5f", x.peri));
  place(line, 48, format("%9.5f", x.node));
  place(line, 59, format("%9.5f", x.incl));
  place(line, 70, format("%9.7f", x.e));
  // Mean daily motion in degrees, from Kepler's third law with a in AU; a = 2.766619 gives about
  // 0.2142. It is derived here so that it agrees with a.
  const double n = 0.9856076686014251 / std::pow(x.a, 1.5);
  place(line, 80, format("%11.8f", n));
  place(line, 92, format("%11.7f", x.a));
  place(line, 105, "0");
  place(line, 107, "MPO000000");
  place(line, 150, "MPCORB");
  place(line, 161, "0000");
  std::string name = x.name.substr(0, 28);
  if (x.number > 0) {
    const std::string number = "(" + std::to_string(x.number) + ")";
    // The number is aligned to end at column 172, so "(1)" starts at 170. The name follows at 174,
    // cut to 20 characters to stop before the date at 194.
    place(line, 173 - number.size(), number);
    place(line, 174, name.substr(0, 20));
  } else {
    // Without a number the text starts at 166, and its limit of 28 characters ends it before
    // column 194 as well.
    place(line, 166, name);
  }
  place(line, 194, "20221130");
  return line;
}

void jd_to_element_date(double jd, double* day, int* month, long* year) {
  // A Julian date starts at noon, so half a day is added to make whole numbers begin at midnight.
  // 2451545.0 becomes 2451545.5, which gives day 1.5 of January 2000.
  const double noon = jd + 0.5;
  const long n = static_cast<long>(std::floor(noon));
  int d = 0, m = 0;
  long y = 0;
  // Day 2299161 is 15 October 1582, the first day of the Gregorian calendar; earlier days are
  // given in the Julian one.
  ephix::day_number_to_date(n, n < 2299161 ? ephix::CALENDAR_JULIAN : ephix::CALENDAR_GREGORIAN, &d, &m, &y);
  *day = d + (noon - static_cast<double>(n));
  *month = m;
  *year = y;
}

std::string comet_line(const CometEntry& x) {
  std::string line(153, ' ');
  place(line, 0, x.name.substr(0, 42));
  line.resize(153, ' ');
  struct Field {
    size_t end;  // last column
    std::string text;
  };
  char year[16];
  std::snprintf(year, sizeof year, "%4ld", x.year);
  char month[8];
  std::snprintf(month, sizeof month, "%2d", x.month);
  const Field fields[] = {
      {50, format("%8.5f", x.day)},
      {53, month},
      {58, year},
      {66, format("%7.3f", x.m)},
      {82, format("%11.8f", x.q)},
      {94, format("%9.7f", x.e)},
      {104, format("%9.5f", x.incl)},
      {116, format("%9.5f", x.peri)},
      {128, format("%9.5f", x.node)},
      {137, format("%6.1f", x.equinox)},
      {144, format("%4.1f", x.h)},
      {150, format("%4.1f", x.slope)},
  };
  // Widths in the order of the fields above; the two lists have to be changed together.
  const size_t widths[] = {8, 2, 4, 7, 11, 9, 9, 9, 9, 6, 4, 4};
  for (size_t k = 0; k < std::size(fields); ++k) {
    // A value too wide for its column would run into its neighbour, so the whole line is given up:
    // a magnitude of 100.0 needs five characters where four are free.
    if (fields[k].text.size() > widths[k]) return "";
    // The start is found from the last column: the day, 8 characters ending at column 50, starts
    // at 43.
    place(line, fields[k].end + 1 - fields[k].text.size(), fields[k].text);
  }
  line[152] = x.kind;
  return line;
}

std::vector<uint8_t> packed_asteroid_record(double m, double a, double e, double node, double peri, double incl) {
  std::vector<uint8_t> r(ephix::PACKED_ASTEROID_BYTES);
  // The order of the six values is the record's layout. The eccentricity is in units of 1e-8, so
  // 0.0786358 is stored as 7863580.
  const uint32_t v[6] = {angle_units(m),
                         ephix::pack_semimajor_axis(a),
                         static_cast<uint32_t>(std::llround(e * 1e8)),
                         angle_units(node),
                         angle_units(peri),
                         angle_units(incl)};
  for (int k = 0; k < 6; ++k) put_u32le(r.data() + 4 * k, v[k]);
  return r;
}

std::vector<uint8_t> asteroid_element_file(int32_t epoch_day, const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> out(6);
  put_u32le(out.data(), static_cast<uint32_t>(epoch_day));
  // The count has 16 bits, low byte first, so it can state at most 65535 records.
  out[4] = static_cast<uint8_t>(records.size() & 0xFF);
  out[5] = static_cast<uint8_t>((records.size() >> 8) & 0xFF);
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

namespace {

// The Earth's heliocentric position, ecliptic J2000, AU, at the TD date.
void earth_ecliptic(double jd, double out[3]) {
  double sun[3];
  get_sun_direction(jd, sun, 1);
  const double m = (357.52911 + 0.98560028 * (jd - epochs::J2000_JD)) * angles::RADIANS_PER_DEGREE;
  // The Earth's distance from the Sun from its mean anomaly m, in AU; at m = 0, perihelion, it is
  // 0.983293.
  const double r = 1.000140 - 0.016708 * std::cos(m) - 0.000139 * std::cos(2.0 * m);
  // The direction points from the Earth to the Sun, so the minus sign turns it into the Earth's
  // place seen from the Sun. The rotation after it goes from the equator to the ecliptic.
  for (int k = 0; k < 3; ++k) out[k] = -r * sun[k];
  ephix::rotate_vector_about_x(out, -OBLIQUITY_J2000);
}

constexpr double kSampleDays = 4.0;
constexpr double kMargin = 0.25 * angles::RADIANS_PER_DEGREE;
constexpr double kNearEarth = 0.1;

}  // namespace

uint32_t asteroid_zone_word(const OrbitElements& orbit, double first, double last, double h, double g) {
  double lon_min = 0, lon_max = 0, lat_min = 0, lat_max = 0, step_max = 0, brightest = 1e9;
  double previous_lon = 0, previous_lat = 0;
  bool near = false, any = false;
  // Rounded up, with the last sample moved to the end of the span: 10 days give 3 steps, at days
  // 0, 4, 8 and 10.
  const int samples = static_cast<int>(std::ceil((last - first) / kSampleDays));
  // The Earth's places of the last span asked for, kept for the next orbit.
  static std::vector<std::array<double, 3>> earth;
  static double earth_first = 0.0, earth_last = 0.0;
  // The stored places are reused only if both ends of the span match exactly; otherwise they are
  // all computed again.
  if (earth.empty() || earth_first != first || earth_last != last) {
    earth.assign(samples + 1, {});
    for (int s = 0; s <= samples; ++s) earth_ecliptic(std::min(first + s * kSampleDays, last), earth[s].data());
    earth_first = first;
    earth_last = last;
  }
  for (int s = 0; s <= samples; ++s) {
    const double t = std::min(first + s * kSampleDays, last);
    double v[3], d[3];
    const double r = ephix::orbit_position(&orbit, t, v, nullptr);
    // A negative distance means the orbit gave no position; the word is then 0.
    if (r < 0.0) return 0;
    const double* e = earth[s].data();
    for (int k = 0; k < 3; ++k) d[k] = v[k] - e[k];
    const double delta = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // So close to the Earth the direction can turn far between two samples, so the ranges are
    // given up for the whole sky. Leaving here also avoids a division by a zero delta.
    if (delta < kNearEarth) {
      near = true;
      continue;
    }
    double lon = std::atan2(d[1], d[0]);
    const double lat = std::asin(d[2] / delta);
    if (any) {
      // Keeps the longitude continuous with the sample before it: going from 179 to -179 degrees
      // counts as 181, a range of 2 degrees and not 358.
      lon = angles::wrap_near(lon, previous_lon);
      step_max = std::max(step_max, std::hypot((lon - previous_lon) * std::cos(lat), lat - previous_lat));
      // The longitude step is also taken without the cosine, because near the poles a small move
      // on the sky is a large change of longitude.
      step_max = std::max(step_max, std::fabs(lon - previous_lon));
    } else {
      lon_min = lon_max = lon;
      lat_min = lat_max = lat;
    }
    lon_min = std::min(lon_min, lon);
    lon_max = std::max(lon_max, lon);
    lat_min = std::min(lat_min, lat);
    lat_max = std::max(lat_max, lat);
    previous_lon = lon;
    previous_lat = lat;
    any = true;
    // The phase term is left out. It only makes a body fainter, so this is a bright limit for each
    // sample.
    brightest = std::min(brightest, h + 5.0 * std::log10(r * delta));
  }
  (void)g;
  if (near || !any) {
    // Anywhere in the sky, and as bright as at 0.1 AU from the Earth and 1 AU from the Sun.
    const double m = h + 5.0 * std::log10(kNearEarth * 0.9);
    return make_zone_word(0.0, angles::TWO_PI - 1e-9, -angles::HALF_PI, angles::HALF_PI, std::max(0.0, m));
  }
  // The largest step covers the movement between samples: a step of 2 degrees widens each side by
  // 2.25 degrees.
  const double margin = step_max + kMargin;
  lon_min -= margin;
  lon_max += margin;
  // The bin width: a range within a bin of the full circle takes every longitude.
  if (lon_max - lon_min >= angles::TWO_PI - angles::TWO_PI / ZONE_LONGITUDE_BINS) {
    lon_min = 0.0;
    // Kept just below the full circle, because a whole turn is the same longitude as 0.
    lon_max = angles::TWO_PI - 1e-9;
  }
  // Latitude ends at the poles, so the widened range is cut there instead of wrapped.
  lat_min = std::max(lat_min - margin, -angles::HALF_PI);
  lat_max = std::min(lat_max + margin, angles::HALF_PI);
  return make_zone_word(lon_min, lon_max, lat_min, lat_max, std::max(0.0, brightest - 0.1));
}

std::vector<uint8_t> asteroid_index_file(const std::vector<uint32_t>& words) {
  // There is no header or count: word k lies at byte 4 * k, and an empty list gives an empty file.
  std::vector<uint8_t> out(4 * words.size());
  for (size_t k = 0; k < words.size(); ++k) put_u32le(out.data() + 4 * k, words[k]);
  return out;
}

}  // namespace datagen
