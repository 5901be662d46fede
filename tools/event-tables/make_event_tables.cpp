// Writes the event tables of the data tree from the program's own library:
//   make_event_tables <theory data folder> <data folder>
// The theory folder holds "vsop/big_vsop.bin" and "vsop/elp82.dat"; the
// tables go to "event/" of the data folder, under the names that
// "event/events.dat" lists:
//   moon     the phases of the Moon, 2025 to 2030
//   jup2026  the phenomena of Jupiter's Galilean satellites in 2026
//   jup2027  the same for 2027
// (Names short enough for "event\<name>.etb" to stay within the 20
// characters before the titles of the pick list.)
// Times are UT (the theories run on dynamical time; delta T is the
// library's), rounded to the minute.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "solar/positions/body_positions.h"

namespace {

constexpr double kSecond = 1.0 / epochs::SECONDS_PER_DAY;
constexpr int kJupiter = 5;

std::string vsop_file;
std::string elp_file;

double centuries(double td) { return (td - epochs::J2000_JD) / (100.0 * epochs::DAYS_PER_JULIAN_YEAR); }

// The general precession in longitude from J2000 (IAU 2006), radians.
double precession_in_longitude(double T) {
  return (5028.796195 * T + 1.1054348 * T * T) * angles::RADIANS_PER_ARCSECOND;
}

// Heliocentric rectangular position (AU) of a planet in the ecliptic and
// equinox of date from the whole VSOP87D series.
bool planet_vector(int body, double td, double out[3]) {
  double lbr[3];
  if (ephix::vsop87_full(vsop_file.c_str(), body, lbr, centuries(td)) != 0) return false;
  ephix::unit_vector(lbr[0], lbr[1], out);
  for (int k = 0; k < 3; ++k) out[k] *= lbr[2];
  return true;
}

// A planet's position tabulated every half day and interpolated by cubics
// through four points, which stays within 1e-9 AU of the series for the
// Earth and Jupiter and spares summing it for every minute of a year.
class PlanetTable {
 public:
  PlanetTable(int body, double from_td, double to_td) : body_(body), first_(from_td - 2 * kSpacing) {
    for (double t = first_; t <= to_td + 3 * kSpacing; t += kSpacing) {
      std::array<double, 3> v;
      ok_ = ok_ && planet_vector(body_, t, v.data());
      points_.push_back(v);
    }
  }
  bool ok() const { return ok_; }
  bool at(double td, double out[3]) const {
    const double x = (td - first_) / kSpacing;
    const long i = static_cast<long>(std::floor(x)) - 1;
    if (!ok_ || i < 0 || i + 3 >= static_cast<long>(points_.size())) return planet_vector(body_, td, out);
    const double u = x - static_cast<double>(i);  // 1..2 between the middle points
    const double w[4] = {-(u - 1) * (u - 2) * (u - 3) / 6, u * (u - 2) * (u - 3) / 2, -u * (u - 1) * (u - 3) / 2,
                         u * (u - 1) * (u - 2) / 6};
    for (int k = 0; k < 3; ++k) {
      out[k] = 0.0;
      for (int j = 0; j < 4; ++j) out[k] += w[j] * points_[static_cast<size_t>(i + j)][static_cast<size_t>(k)];
    }
    return true;
  }

 private:
  static constexpr double kSpacing = 0.5;
  int body_;
  double first_;
  bool ok_ = true;
  std::vector<std::array<double, 3>> points_;
};

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// ---------------------------------------------------------------- the Moon's phases

// The Moon's apparent elongation in longitude from the Sun, radians 0..2 pi.
double moon_phase_angle(double td) {
  const double T = centuries(td);
  double lbr[3];
  if (ephix::vsop87_full(vsop_file.c_str(), BODY_EARTH, lbr, T) != 0) return NAN;
  // The Sun: the Earth's longitude turned by pi, in the FK5 frame, less the
  // aberration.
  const double sun = lbr[0] + angles::PI - 0.09033 * angles::RADIANS_PER_ARCSECOND -
                     20.4898 / lbr[2] * angles::RADIANS_PER_ARCSECOND;
  double moon[3];
  if (ephix::elp82_moon(elp_file.c_str(), T, 0, 0, moon) != 0) return NAN;
  const double lambda = std::atan2(moon[1], moon[0]) + precession_in_longitude(T);
  return angles::wrap_two_pi(lambda - sun);
}

struct Event {
  double ut;
  std::string text;
};

// The time within [a, b] at which f changes from false to true (f(a) false,
// f(b) true), to a second.
template <typename F>
double refine(double a, double b, F f) {
  while (b - a > kSecond) {
    const double m = 0.5 * (a + b);
    (f(m) ? b : a) = m;
  }
  return 0.5 * (a + b);
}

double to_ut(double td) { return td - ephix::delta_t(td) * kSecond; }

std::vector<Event> moon_phases(double from_td, double to_td) {
  static const char* const kNames[4] = {"New Moon", "First Quarter", "Full Moon", "Last Quarter"};
  std::vector<Event> events;
  constexpr double kStep = 0.25;  // days: the elongation grows by about 3 degrees
  double before = moon_phase_angle(from_td);
  for (double t = from_td; t < to_td; t += kStep) {
    const double after = moon_phase_angle(t + kStep);
    for (int phase = 0; phase < 4; ++phase) {
      const double target = phase * angles::HALF_PI;
      const double a = angles::wrap_pi(before - target), b = angles::wrap_pi(after - target);
      if (!(a < 0.0 && b >= 0.0 && b - a < 1.0)) continue;
      auto past = [&](double x) { return angles::wrap_pi(moon_phase_angle(x) - target) >= 0.0; };
      events.push_back({to_ut(refine(t, t + kStep, past)), kNames[phase]});
    }
    before = after;
  }
  return events;
}

// ---------------------------------------------------------------- Jupiter's satellites

const char* const kSatellites[4] = {"Io", "Europa", "Ganymede", "Callisto"};

// Jupiter's north pole in the ecliptic and equinox of date.
void jupiter_pole(double td, double pole[3]) {
  double m[3][3];
  ephix::body_orientation(kJupiter, 0, td, m);
  for (int k = 0; k < 3; ++k) pole[k] = m[2][k];
  ephix::rotate_vector_about_x(pole, -OBLIQUITY_J2000);
  const double lon = std::atan2(pole[1], pole[0]) + precession_in_longitude(centuries(td));
  const double lat = ephix::arc_sine(pole[2]);
  ephix::unit_vector(lon, lat, pole);
}

// Where each satellite stands as seen from the Earth and from the Sun at the
// dynamical time td (the time the light reaches the Earth).
struct SatelliteStates {
  bool occulted[4], in_transit[4], eclipsed[4], shadow_on_disc[4];
};

// True when the satellite at s (Jupiter radii from its centre) is inside
// the flattened disc seen along the unit vector u; *behind says on which
// side.
bool on_disc(const double s[3], const double u[3], const double pole[3], bool* behind) {
  const double along = dot(s, u);
  *behind = along > 0.0;
  double p[3], n[3];
  const double pu = dot(pole, u);
  for (int k = 0; k < 3; ++k) {
    p[k] = s[k] - along * u[k];
    n[k] = pole[k] - pu * u[k];
  }
  const double nn = std::sqrt(dot(n, n));
  const double q = nn > 0.0 ? dot(p, n) / nn : 0.0;
  const double w2 = dot(p, p) - q * q;
  const double polar = q / (1.0 - body_flattening(kJupiter));
  return w2 + polar * polar < 1.0;
}

bool satellite_states(const PlanetTable& earth_table, const PlanetTable& jupiter_table, double td,
                      SatelliteStates* out) {
  double earth[3], jupiter[3];
  if (!earth_table.at(td, earth) || !jupiter_table.at(td, jupiter)) return false;
  double view[3];
  for (int k = 0; k < 3; ++k) view[k] = jupiter[k] - earth[k];
  const double tau = std::sqrt(dot(view, view)) * LIGHT_DAYS_PER_AU;
  const double emitted = td - tau;
  if (!jupiter_table.at(emitted, jupiter)) return false;
  for (int k = 0; k < 3; ++k) view[k] = jupiter[k] - earth[k];
  double from_earth[3], from_sun[3];
  const double d = std::sqrt(dot(view, view)), r = std::sqrt(dot(jupiter, jupiter));
  for (int k = 0; k < 3; ++k) {
    from_earth[k] = view[k] / d;
    from_sun[k] = jupiter[k] / r;
  }
  double pole[3];
  jupiter_pole(emitted, pole);
  double satellites[4][3];
  if (ephix::galilean_satellites(emitted, satellites, 15, 0) != 0) return false;
  for (int i = 0; i < 4; ++i) {
    bool behind = false;
    const bool seen = on_disc(satellites[i], from_earth, pole, &behind);
    out->occulted[i] = seen && behind;
    out->in_transit[i] = seen && !behind;
    const bool lit = on_disc(satellites[i], from_sun, pole, &behind);
    out->eclipsed[i] = lit && behind;
    out->shadow_on_disc[i] = lit && !behind;
  }
  return true;
}

std::vector<Event> satellite_phenomena(double from_td, double to_td) {
  struct Kind {
    bool (SatelliteStates::*state)[4];
    const char* starts;
    const char* ends;
  };
  const Kind kinds[4] = {
      {&SatelliteStates::occulted, "Occultation begins", "Occultation ends"},
      {&SatelliteStates::in_transit, "Transit begins", "Transit ends"},
      {&SatelliteStates::eclipsed, "Eclipse begins", "Eclipse ends"},
      {&SatelliteStates::shadow_on_disc, "Shadow transit begins", "Shadow transit ends"},
  };
  std::vector<Event> events;
  const PlanetTable earth(BODY_EARTH, from_td, to_td), jupiter(kJupiter, from_td - 0.1, to_td);
  if (!earth.ok() || !jupiter.ok()) return events;
  auto states = [&](double x, SatelliteStates* s) { return satellite_states(earth, jupiter, x, s); };
  constexpr double kStep = 3.0 / epochs::MINUTES_PER_DAY;
  SatelliteStates before;
  if (!states(from_td, &before)) return events;
  for (double t = from_td; t < to_td; t += kStep) {
    SatelliteStates after;
    if (!states(t + kStep, &after)) break;
    for (int i = 0; i < 4; ++i) {
      for (const Kind& kind : kinds) {
        const bool was = (before.*kind.state)[i];
        const bool is = (after.*kind.state)[i];
        if (was == is) continue;
        auto changed = [&](double x) {
          SatelliteStates s;
          return states(x, &s) && (s.*kind.state)[i] == is;
        };
        const double at = refine(t, t + kStep, changed);
        SatelliteStates there;
        states(at, &there);
        // What happens behind the disc or in the shadow cannot be seen.
        if (kind.state == &SatelliteStates::eclipsed && there.occulted[i]) continue;
        if (kind.state == &SatelliteStates::occulted && there.eclipsed[i]) continue;
        char text[64];
        std::snprintf(text, sizeof text, "%-9s %s", kSatellites[i], is ? kind.starts : kind.ends);
        events.push_back({to_ut(at), text});
      }
    }
    before = after;
  }
  return events;
}

// ---------------------------------------------------------------- the tables

double td_of_year(int year) { return static_cast<double>(ephix::date_to_day_number(1, 1, year, 0)) - 0.5; }

bool write_table(const std::filesystem::path& path, const std::vector<std::string>& head,
                 std::vector<Event> events) {
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.ut < b.ut; });
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  for (const std::string& line : head) std::fprintf(out, "%s\n", line.c_str());
  for (const Event& e : events) {
    char date[ephix::DATE_TEXT_SIZE];
    // The text cuts the seconds: half a minute more rounds it.
    ephix::format_date_time(date, sizeof date, e.ut + 30.0 * kSecond, ephix::DATE_TEXT_MINUTES);
    std::fprintf(out, "%s  %s\n", date, e.text.c_str());
  }
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_event_tables <theory data folder> <data folder>\n");
    return 2;
  }
  const std::filesystem::path theory(argv[1]);
  vsop_file = (theory / "vsop" / "big_vsop.bin").string();
  elp_file = (theory / "vsop" / "elp82.dat").string();
  const std::filesystem::path folder = std::filesystem::path(argv[2]) / "event";
  std::error_code error;
  std::filesystem::create_directories(folder, error);

  const std::vector<Event> phases = moon_phases(td_of_year(2025) - 1.0, td_of_year(2031) + 1.0);
  std::vector<Event> kept;
  for (const Event& e : phases)
    if (e.ut >= td_of_year(2025) && e.ut < td_of_year(2031)) kept.push_back(e);
  if (kept.size() < 290) {
    std::fprintf(stderr, "make_event_tables: the Moon's phases cannot be computed from %s and %s\n",
                 vsop_file.c_str(), elp_file.c_str());
    return 1;
  }
  bool ok = write_table(folder / "moon.etb",
                        {";e Phases of the Moon 2025-2030",
                         "; Written by tools/event-tables from the program's VSOP87D and ELP/MPP02 series.",
                         "Phases of the Moon 2025-2030, UT", "", "Date        UT     Phase"},
                        kept);
  for (int year : {2026, 2027}) {
    std::vector<Event> events;
    for (const Event& e : satellite_phenomena(td_of_year(year) - 0.1, td_of_year(year + 1) + 0.1))
      if (e.ut >= td_of_year(year) && e.ut < td_of_year(year + 1)) events.push_back(e);
    if (events.size() < 1000) ok = false;
    const std::string title = "Jupiter's Galilean satellites " + std::to_string(year);
    ok = ok && write_table(folder / ("jup" + std::to_string(year) + ".etb"),
                           {";e " + title,
                            "; Written by tools/event-tables from the program's Galilean satellite theory and",
                            "; VSOP87D series; the disc is Jupiter's flattened outline, the shadow a cylinder.",
                            title + ": eclipses, occultations, transits and shadow transits, UT", "",
                            "Date        UT     Satellite Event"},
                           events);
  }
  if (!ok) {
    std::fprintf(stderr, "make_event_tables: cannot write the tables under %s\n", folder.c_str());
    return 1;
  }
  std::printf("Event tables: written under %s\n", folder.c_str());
  return 0;
}
