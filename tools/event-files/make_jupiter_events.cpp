// Writes "ejevent.dat", the events of Jupiter's four large satellites as
// seen from the Earth (layout in solar/remarks/body_remarks.h): the beginnings and
// ends of their eclipses in Jupiter's shadow, their occultations behind its
// disc, their transits across it and the transits of their shadows.
//
//   make_jupiter_events <theory folder> <output folder> [first year] [last year]
//
// The theory folder holds "big_vsop.bin" (data/vsop).  The satellites come
// from the library's galilean_satellites (Meeus' higher-accuracy method after Lieske's
// E5), the Earth and Jupiter from the whole VSOP87D series.  An event is the
// moment the satellite's centre (for a shadow transit: its shadow's axis)
// crosses the limb of Jupiter's disc, flattened by 0.06487 along its pole,
// seen from the Earth (occultation, transit) or from the Sun (eclipse,
// shadow transit; the shadow taken as a cylinder), at the time the light
// reaches the Earth.  Times are found on a two-minute grid and refined by
// bisection, then rounded to the minute.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "datagen/asteroid_info_writer.h"

namespace {

constexpr double LIGHT_DAYS_PER_AU = 0.005775518342942237;
constexpr double POLAR_RATIO = 1.0 - 0.06487;
constexpr double STEP_DAYS = 2.0 / epochs::MINUTES_PER_DAY;

std::string vsop_file;

struct Vec {
  double x, y, z;
};
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec scale(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double norm(Vec a) { return std::sqrt(dot(a, a)); }

// Heliocentric ecliptic position of date (AU) of a planet at TD jd.
Vec planet(int body, double jd) {
  double lbr[3];
  if (ephix::vsop87_full(vsop_file.c_str(), body, lbr, (jd - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY) != 0)
    return {NAN, NAN, NAN};
  const double cb = std::cos(lbr[1]);
  return {lbr[2] * cb * std::cos(lbr[0]), lbr[2] * cb * std::sin(lbr[0]), lbr[2] * std::sin(lbr[1])};
}

// Jupiter's north pole in ecliptic coordinates of J2000 (close enough to
// those of date for the flattening).
Vec jupiter_pole() {
  double m[3][3];
  ephix::body_orientation(5, 0, epochs::J2000_JD, m);
  const double eps = ephix::mean_obliquity(0.0);
  const Vec p{m[2][0], m[2][1], m[2][2]};
  return {p.x, p.y * std::cos(eps) + p.z * std::sin(eps), -p.y * std::sin(eps) + p.z * std::cos(eps)};
}

// The planets' places change slowly: they are taken once a day and
// interpolated.
struct Geometry {
  double first;
  std::vector<Vec> earth, jupiter;
  Vec at(const std::vector<Vec>& v, double jd) const {
    const double x = jd - first;
    const size_t i = std::min(static_cast<size_t>(std::max(0.0, std::floor(x))), v.size() - 2);
    const double f = x - static_cast<double>(i);
    return {v[i].x + (v[i + 1].x - v[i].x) * f, v[i].y + (v[i + 1].y - v[i].y) * f, v[i].z + (v[i + 1].z - v[i].z) * f};
  }
};

// For the observed TD t: per satellite the state of the four events, bit k
// set while event kind k is under way (0 eclipse, 1 occultation, 2 transit,
// 3 shadow transit).
struct State {
  int bits[4];
};

// How far inside the flattened disc a point is (below 1: inside), seen
// along the unit direction `view`, the point in Jupiter radii.
double disc_measure(Vec p, Vec view, Vec pole) {
  const Vec across = sub(p, scale(view, dot(p, view)));
  // The pole's part across the line of sight is what the flattening shrinks.
  Vec q = sub(pole, scale(view, dot(pole, view)));
  const double qn = norm(q);
  if (qn == 0.0) return dot(across, across);
  q = scale(q, 1.0 / qn);
  const double along_pole = dot(across, q);
  const double other2 = dot(across, across) - along_pole * along_pole;
  // The disc's apparent polar radius.
  const double b = std::sqrt(POLAR_RATIO * POLAR_RATIO * qn * qn + (1.0 - qn * qn));
  return other2 + (along_pole / b) * (along_pole / b);
}

State state_at(const Geometry& g, double t, Vec pole) {
  const Vec earth = g.at(g.earth, t);
  Vec jupiter = g.at(g.jupiter, t);
  const double tau = norm(sub(jupiter, earth)) * LIGHT_DAYS_PER_AU;
  const double emitted = t - tau;
  jupiter = g.at(g.jupiter, emitted);
  const Vec to_earth = scale(sub(earth, jupiter), 1.0 / norm(sub(earth, jupiter)));
  const Vec to_sun = scale(jupiter, -1.0 / norm(jupiter));
  double sat[4][3];
  ephix::galilean_satellites(emitted, sat, 15, 0);
  State s{};
  for (int k = 0; k < 4; ++k) {
    const Vec p{sat[k][0], sat[k][1], sat[k][2]};
    const double towards_earth = dot(p, to_earth), towards_sun = dot(p, to_sun);
    const bool in_earth_disc = disc_measure(p, to_earth, pole) < 1.0;
    const bool in_sun_disc = disc_measure(p, to_sun, pole) < 1.0;
    int bits = 0;
    if (in_sun_disc && towards_sun < 0.0) bits |= 1;
    if (in_earth_disc && towards_earth < 0.0) bits |= 2;
    if (in_earth_disc && towards_earth > 0.0) bits |= 4;
    if (towards_sun > 0.0) {
      // The shadow falls on Jupiter where the line from the Sun through the
      // satellite first meets the globe, on its sunlit side; it is seen from
      // the Earth when that point lies on the Earth-facing side.
      if (in_sun_disc) {
        const double across2 = dot(p, p) - towards_sun * towards_sun;
        const Vec hit = sub(p, scale(to_sun, towards_sun - std::sqrt(std::max(0.0, 1.0 - across2))));
        if (dot(hit, to_earth) > 0.0) bits |= 8;
      }
    }
    s.bits[k] = bits;
  }
  return s;
}

struct Event {
  double td;
  int code;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_jupiter_events <theory folder> <output folder> [first year] [last year]\n");
    return 2;
  }
  vsop_file = std::string(argv[1]) + "/big_vsop.bin";
  const int first_year = argc > 3 ? std::atoi(argv[3]) : 2017;
  const int last_year = argc > 4 ? std::atoi(argv[4]) : 2031;
  const double start = ephix::date_to_day_number(1, 1, first_year, 0) - 0.5;
  const double end = ephix::date_to_day_number(1, 1, last_year + 1, 0) - 0.5;

  Geometry g{start - 2.0, {}, {}};
  for (double jd = g.first; jd <= end + 3.0; jd += 1.0) {
    g.earth.push_back(planet(3, jd));
    g.jupiter.push_back(planet(5, jd));
    if (!std::isfinite(g.earth.back().x) || !std::isfinite(g.jupiter.back().x)) {
      std::fprintf(stderr, "make_jupiter_events: the planetary series %s does not read\n", vsop_file.c_str());
      return 1;
    }
  }
  const Vec pole = jupiter_pole();
  std::vector<Event> events;
  State before = state_at(g, start, pole);
  for (double t = start + STEP_DAYS; t <= end; t += STEP_DAYS) {
    const State now = state_at(g, t, pole);
    for (int k = 0; k < 4; ++k) {
      const int changed = before.bits[k] ^ now.bits[k];
      for (int kind = 0; kind < 4; ++kind) {
        if (!(changed & (1 << kind))) continue;
        // Bisection to a hundredth of a minute.
        double lo = t - STEP_DAYS, hi = t;
        const bool was = before.bits[k] & (1 << kind);
        for (int i = 0; i < 16; ++i) {
          const double mid = (lo + hi) / 2.0;
          const bool on = state_at(g, mid, pole).bits[k] & (1 << kind);
          (on == was ? lo : hi) = mid;
        }
        events.push_back({(lo + hi) / 2.0, ((k + 1) << 3) | (was ? 0 : 4) | kind});
      }
    }
    before = now;
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.td < b.td; });

  const std::string path = std::string(argv[2]) + "/ejevent.dat";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "make_jupiter_events: cannot write %s\n", path.c_str());
    return 1;
  }
  for (const Event& e : events) {
    const auto record = datagen::jupiter_event_record(e.td, e.code >> 3, e.code & 3, (e.code & 4) != 0);
    std::fwrite(record.data(), 1, record.size(), out);
  }
  if (std::fclose(out) != 0) {
    std::fprintf(stderr, "make_jupiter_events: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("make_jupiter_events: %zu events %d-%d\n", events.size(), first_year, last_year);
  return 0;
}
