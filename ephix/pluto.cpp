// Pluto's heliocentric position, ecliptic and equinox of J2000.0, from the
// series of Meeus, Astronomical Algorithms (2nd ed., 1998), chapter 37,
// valid from 1885 to 2099.  The periodic terms (table 37.A) come from the
// theory buffer (layout in ephix/vsop_files.h); the arguments and the
// constant parts below are those of the chapter.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/series_trig.h"
#include "ephix/vsop_files.h"
#include "platform/files/bytes.h"

namespace ephix {

int pluto_position(const uint8_t* buffer, double out[3], double T, int threshold) {
  out[0] = out[1] = out[2] = 0.0;
  if (!buffer || !std::isfinite(T) || std::memcmp(buffer, VSOP_TRUNCATED_MAGIC, 8) != 0) return -1;
  uint32_t count = get_u16le(buffer + 14);
  uint32_t offset = get_u32le(buffer + 16);
  if (count > PLUTO_MAX_TERMS || offset < VSOP_HEADER_SIZE || offset > VSOP_LOADED_MARK ||
      count * PLUTO_TERM_SIZE > VSOP_LOADED_MARK - offset)
    return -1;
  int64_t limit = threshold > 0 ? threshold : 0;

  // Mean longitudes of Jupiter, Saturn and Pluto, degrees.
  double j = 34.35 + 3034.9057 * T;
  double s = 50.08 + 1222.1138 * T;
  double p = 238.96 + 144.9600 * T;
  double sums[3] = {0.0, 0.0, 0.0};
  const auto angle_of = [&](const uint8_t* t) {
    return (static_cast<int8_t>(t[0]) * j + static_cast<int8_t>(t[1]) * s + static_cast<int8_t>(t[2]) * p) *
           angles::RADIANS_PER_DEGREE;
  };
  // The sines and cosines two terms at a time (series_trig), summed in the
  // table's order.
  for (uint32_t i = 0; i < count; i += 2) {
    const uint8_t* pair[2] = {buffer + offset + i * PLUTO_TERM_SIZE, buffer + offset + (i + 1) * PLUTO_TERM_SIZE};
    const bool second = i + 1 < count;
    series_trig::double2 sine, cosine;
    series_trig::sin_cos(series_trig::double2{angle_of(pair[0]), second ? angle_of(pair[1]) : 0.0}, &sine, &cosine);
    for (int lane = 0; lane < (second ? 2 : 1); ++lane) {
      const uint8_t* t = pair[lane];
      for (int c = 0; c < 3; ++c) {
        int64_t a = get_i32le(t + 3 + 8 * c);
        int64_t b = get_i32le(t + 7 + 8 * c);
        if (limit > 0 && std::llabs(a) < limit && std::llabs(b) < limit) continue;
        sums[c] += static_cast<double>(a) * sine[lane] + static_cast<double>(b) * cosine[lane];
      }
    }
  }
  double l = 238.958116 + 144.96 * T + sums[0] * 1e-6;
  double b = -3.908239 + sums[1] * 1e-6;
  double r = 40.7241346 + sums[2] * 1e-7;
  l = angles::wrap_360(l);
  out[0] = l * angles::RADIANS_PER_DEGREE;
  out[1] = b * angles::RADIANS_PER_DEGREE;
  out[2] = r;
  return 0;
}

}  // namespace ephix
