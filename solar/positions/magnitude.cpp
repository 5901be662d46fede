// Visual magnitudes of the solar-system bodies, the phase angle of the
// Sun-body-observer triangle and the tilt of Saturn's rings that its
// magnitude and its drawing take.
#include <cmath>
#include <cstdint>

#include "engine/chart/chart.h"
#include "engine/services/moving_bodies.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"

namespace {

// The magnitude of each body at unit distances and zero phase angle, in
// hundredths of a magnitude.
constexpr int16_t kBaseMagnitude[BODY_COUNT] = {
    -2670, -42,  -440, -386, -152, -940, -888, -719, -687, -81,  21,   -168,  // 0-11
    -141,  -209, -105, 330,  210,  60,   80,   10,   -128, 463,  150,  145,   // 12-23
    210,   102,  123,  360,  1180, 1289, -124, 90,   814,  1007, 1033, 1160,  // 24-35
    1170,  1130, 1220, 1350, 689,  940,  780,  400,  1020, 1090, 1010, 740,   // 36-47
    900,   1240, 1080, 840,  640,  640,  1000, 1140, 1110, 1030, 950,  980,   // 48-59
    880,   830,  980,  940,  750,  1140, 560,  730,  790,  760,  910,  1000,  // 60-71
    1330,  1220, 1170, 1050, 1280, 1270, 1310, 1430, 1410, 1440, 1360, 1120,  // 72-83
    1430,  1330, 1510, 1520, 1590, 1550, 1580, 1460, 1480, 1520, 1560, 1600,  // 84-95
};

constexpr int kMercury = 1, kVenus = 2, kMars = 4, kJupiter = 5, kSaturn = 6, kPluto = 9, kIapetus = 22;

// A distance term that stays finite when a distance is 0 (the observer's
// own body): the body then counts as very bright rather than infinitely so.
double distance_term(double product) { return product > 0.0 ? 5.0 * std::log10(product) : -99.0; }

}  // namespace

double cos_phase_angle(double r, double d, double R) {
  if (r == 0.0 || d == 0.0) return -2.0;
  return (r * r + d * d - R * R) / (2.0 * r * d);
}

double ring_tilt_sine(const BodyRecord* record) {
  const double ra = -record->ra, dec = record->dec;
  return std::sin(SATURN_POLE_DEC) * std::sin(dec) +
         std::cos(SATURN_POLE_DEC) * std::cos(dec) * std::cos(ra - SATURN_POLE_RA);
}

double get_planet_magnitude(ChartInfo* chart, double jd, int body) {
  if (!body_table || body < 0 || body >= BODY_COUNT) return 99.0;
  if (jd != -1.0) {
    double place[2];
    get_planet_loc(chart, body, jd, place);
  }
  const BodyRecord& record = body_table[body];
  const double d = record.distance, r = record.r, R = body_table[BODY_SUN].distance;
  // The clamping arc cosine keeps a rounded-off cosine just beyond 1 from
  // giving a NaN.
  const double a = body != BODY_SUN && d != 0.0 && r != 0.0 ? ephix::arc_cosine(cos_phase_angle(d, r, R)) : 0.0;
  const double A = a * angles::DEGREES_PER_RADIAN;
  const bool from_earth = chart->home_body == BODY_EARTH;

  double m = kBaseMagnitude[body] * 0.01;
  if (from_earth) {
    switch (body) {
      case kMercury: m += 0.038 * A - 0.000273 * A * A + 0.000002 * A * A * A; break;
      case kVenus: m += 0.0009 * A + 0.000239 * A * A - 0.00000065 * A * A * A; break;
      case kMars: m += 0.016 * A; break;
      case kJupiter: m += 0.005 * A; break;
      case kSaturn: {
        const double sB = ring_tilt_sine(&body_table[kSaturn]);
        m = m - 2.6 * std::fabs(sB) + 1.25 * sB * sB + 0.044 * A;
        break;
      }
      default: break;
    }
  }
  m += body == BODY_SUN ? distance_term(R) : distance_term(r * d);

  if (from_earth && body == BODY_MOON) {
    // The Moon's own phase law: its rough surface darkens faster than a
    // Lambert sphere as the phase wanes.
    m += 0.026 * A + 4e-9 * A * A * A * A;
  } else if (!from_earth || body > kPluto) {
    // A Lambert sphere.  Its illuminated share is 0 at a = pi (a wholly dark
    // face), which would give an infinite magnitude: it is held to the
    // smallest positive share.
    const double lit = ((angles::PI - a) * std::cos(a) + std::sin(a)) / angles::PI;
    if (a != 0.0) m -= 2.5 * std::log10(std::fmax(lit, 1e-12));
  }

  if (body == kIapetus && d > 0.0) {
    // The leading hemisphere (towards the orientation's +y) is dark, the
    // trailing one bright.  Without the orientation the term is left out.
    double o[3][3];
    if (ephix::body_orientation(kIapetus, 0, record.computed_jd, o) == 0) {
      const double q =
          -(record.relative[0] * o[1][0] + record.relative[1] * o[1][1] + record.relative[2] * o[1][2]) / d;
      m -= 0.8 + 2.5 * std::log10(0.571 - 0.429 * q);
    }
  }
  return m;
}
