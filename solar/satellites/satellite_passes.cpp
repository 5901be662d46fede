#include "solar/satellites/satellite_passes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "engine/sky/chart_time.h"
#include "engine/sky/frames.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "ephix/root_finding.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/satellites/artificial_satellites.h"
#include "solar/satellites/sgp4_propagator.h"
#include "solar/satellites/two_line_elements.h"

namespace {

constexpr double MINUTE = 1.0 / epochs::MINUTES_PER_DAY;
constexpr double SECOND = 1.0 / epochs::SECONDS_PER_DAY;
// The Earth's turn: a sidereal day, and radians a minute.
constexpr double SIDEREAL_DAY = 0.99726957;
constexpr double EARTH_TURN_PER_MINUTE = angles::TWO_PI / (SIDEREAL_DAY * epochs::MINUTES_PER_DAY);
// The coarse search samples the horizon at steps of about 0.7 radians of
// the satellite's fastest motion about the Earth's centre (at its perigee,
// the Earth's turning added), between ten minutes (low orbits) and an hour
// (high ones).
constexpr double COARSE_TURN = 0.7;
constexpr double MIN_COARSE_STEP = 10.0 * MINUTE;
constexpr double MAX_COARSE_STEP = 60.0 * MINUTE;
// After a maximum found below the horizon no pass can begin for this long.
constexpr double NEAR_MISS_SKIP = 1.0 / 24.0;
// A maximum between samples whose parabola through them stays further
// below the horizon than this part of the samples' curvature (and this
// many Earth radii squared) is not looked at more closely.
constexpr double NEAR_MISS_CURVATURE_SHARE = 0.25;
constexpr double NEAR_MISS_FLOOR = 0.02;
// Rise, set and shadow changes are found to this.
constexpr double CROSSING_TOLERANCE = 0.1 * SECOND;
// The highest point is found to this, and the brightest moment to this.
constexpr double CULMINATION_TOLERANCE = 0.5 * SECOND;
constexpr double BRIGHTEST_TOLERANCE = 2.0 * SECOND;
// The most steps of one root or maximum search (each shrinks its bracket).
constexpr int REFINE_STEPS = 100;
// A pass is followed a coarse step at a time for one cycle of the
// satellite's view from the site (its period, at most a sidereal day: the
// Earth's turn).  A satellite still up then may stay up for a long time (a
// drifting geostationary one, a high orbit near its apogee): it is looked
// at a cycle at a time, cycles apart (PassSearch::follow).  One up for
// STAYS_UP_DAYS on end stays up (a geostationary one over the site): it has
// no pass.
constexpr double STAYS_UP_DAYS = 100.0;
// Between the moments at which the shadow and the brightness are looked at
// in a pass, at most this part of the coarse step; when the brightness is
// wanted, at most this part of the pass (but no less than the spacing).
constexpr double SHADOW_SAMPLE_SHARE = 0.25;
constexpr double MAGNITUDE_SAMPLES = 20.0;
constexpr double MIN_SAMPLE_SPACING = 5.0 * SECOND;
// The most moments looked at across one cycle of a pass that stays up, or
// between two moments of a pass.
constexpr double MAX_CYCLE_LOOKS = 100000.0;
constexpr double MAX_PASS_LOOKS = 100.0;
// The most coarse samples one search takes: about nineteen years of ten-minute
// steps, more than any element set can be propagated over.
constexpr long COARSE_LIMIT = 1000000;
// The longest pass search the user can ask for, days.
constexpr double MAX_SEARCH_DAYS = 3660.0;
constexpr double LIST_DAYS = 5.0;
constexpr double LIST_LEAD = 1.0 / 24.0;
constexpr double NEXT_PASS_GAP = 1.0 / 48.0;
constexpr double UNKNOWN_MAGNITUDE = 999.0;
constexpr int HORIZON_FLAGS = SAT_OBSERVER | SAT_PROPAGATE | SAT_HORIZON;
constexpr const char* NO_TIME = "--:--:--";

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The sine of the altitude above the geocentric horizon of the record.
double altitude_of(const SatelliteState& record) {
  double topocentric[3];
  for (int k = 0; k < 3; ++k) topocentric[k] = record.position[k] - record.observer[k];
  const double d = std::sqrt(dot(topocentric, topocentric)) * std::sqrt(dot(record.observer, record.observer));
  return d > 0.0 ? record.horizon_value / d : -1.0;
}

// Azimuth (north through east, 0..2 pi) of the record's satellite seen from
// the chart's observer at jd.
double azimuth_of(ChartInfo* chart, const SatelliteState& record, double jd) {
  double topocentric[3], horizon[3], m[3][3];
  for (int k = 0; k < 3; ++k) topocentric[k] = record.position[k] - record.observer[k];
  horizon_matrix(chart->home_body, chart, jd, m);
  // m carries horizon vectors (north, west, zenith) into J2000: its
  // transpose the other way.
  ephix::multiply_matrix_transpose_vector(m, topocentric, horizon);
  return angles::wrap_two_pi(-std::atan2(horizon[1], horizon[0]));
}

// A continuous measure of the Earth's shadow at the record's place: below
// zero inside the shadow's cylinder, above it in sunlight (the satellite's
// squared distance from the axis, z scaled as in_earth_shadow scales it,
// less one; on the day side the distance from the Earth's centre).
double shadow_margin(const SatelliteState& record) {
  const double d = dot(record.position, record.sun);
  double q[3];
  for (int k = 0; k < 3; ++k) q[k] = record.position[k] - (d < 0.0 ? d * record.sun[k] : 0.0);
  q[2] *= 6378.14 / 6356.755;
  return dot(q, q) - 1.0;
}

// Brent's search for the greatest value of f on [a, b] (golden sections
// and parabolas), to within tolerance.  stop(t, value) ends it early when
// it returns true.  The moment of the greatest value met; *best its value.
template <typename F, typename S>
double find_maximum(F&& f, S&& stop, double a, double b, double tolerance, double* best) {
  constexpr double golden = 0.3819660112501051;
  double x = a + golden * (b - a), w = x, v = x;
  double fx = f(x);
  double fw = fx, fv = fx;
  double d = 0.0, e = 0.0;
  for (int i = 0; i < REFINE_STEPS && !stop(x, fx); ++i) {
    const double m = 0.5 * (a + b);
    const double tol = 0.5 * tolerance;
    if (std::fabs(x - m) <= 2.0 * tol - 0.5 * (b - a)) break;
    bool parabola = false;
    if (std::fabs(e) > tol) {
      double r = (x - w) * (fv - fx);
      double q = (x - v) * (fw - fx);
      double p = (x - v) * q - (x - w) * r;
      q = 2.0 * (q - r);
      if (q > 0.0) p = -p;
      q = std::fabs(q);
      if (std::fabs(p) < std::fabs(0.5 * q * e) && p > q * (a - x) && p < q * (b - x)) {
        e = d;
        d = p / q;
        const double u = x + d;
        if (u - a < 2.0 * tol || b - u < 2.0 * tol) d = x < m ? tol : -tol;
        parabola = true;
      }
    }
    if (!parabola) {
      e = (x < m ? b : a) - x;
      d = golden * e;
    }
    const double u = x + (std::fabs(d) >= tol ? d : (d > 0.0 ? tol : -tol));
    const double fu = f(u);
    if (fu >= fx) {
      if (u < x) b = x;
      else a = x;
      v = w;
      fv = fw;
      w = x;
      fw = fx;
      x = u;
      fx = fu;
    } else {
      if (u < x) a = u;
      else b = u;
      if (fu >= fw || w == x) {
        v = w;
        fv = fw;
        w = u;
        fw = fu;
      } else if (fu >= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  *best = fx;
  return x;
}

// One pass search: the satellite's propagator state and the record of its
// last evaluation.
struct PassSearch {
  ChartInfo* chart;
  const TleElements* elements;
  Sgp4State state;
  SatelliteState record = {};
  // While a pass is refined its moments are kept with their places, so that
  // the shadow and the brightness look at them again without propagating.
  bool remember = false;
  struct Kept {
    double t;
    bool placed;
    SatelliteState record;
  };
  std::vector<Kept> kept;

  // Places the satellite at jd (the record); false when the propagator
  // refuses.
  bool place(double jd) {
    if (remember) {
      for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if (it->t == jd) {
          record = it->record;
          return it->placed;
        }
    }
    const bool placed = compute_satellite_state(chart, jd, elements, HORIZON_FLAGS, &state, &record) == 0;
    if (remember) kept.push_back({jd, placed, record});
    return placed;
  }
  // The horizon value at jd; a refused propagation counts as below.
  double horizon(double jd) { return place(jd) ? record.horizon_value : -1.0; }
  // The sine of the altitude at jd; -2 when the propagator refuses.
  double altitude(double jd) { return place(jd) ? altitude_of(record) : -2.0; }
  // The moment between below (not up) and above (up) where the satellite
  // crosses the horizon; the record holds its place there.
  double crossing(double below, double h_below, double above, double h_above) {
    auto f = [this](double t) { return horizon(t); };
    const double t = ephix::find_root(f, below, above, h_below, h_above, CROSSING_TOLERANCE, REFINE_STEPS);
    horizon(t);
    return t;
  }

  // From t0, where the satellite is up (horizon value h0), in the direction
  // (-1 back, +1 on) to where it crosses the horizon: *edge, the record
  // holding its place there; the samples on the way go to `up` with the
  // sine of their altitude.  False when it stays up for STAYS_UP_DAYS.
  bool follow(double t0, double h0, double direction, double step, double cycle, double* edge,
              std::vector<std::pair<double, double>>* up) {
    // A coarse step at a time for one cycle.
    double inside = t0, h_inside = h0;
    while (std::fabs(inside - t0) < cycle) {
      const double next = inside + direction * step;
      const double h = horizon(next);
      if (!(h > 0.0)) {
        *edge = crossing(next, h, inside, h_inside);
        return true;
      }
      up->emplace_back(next, altitude_of(record));
      inside = next;
      h_inside = h;
    }
    // Still up: it climbs and sinks with each cycle, and may stay up for
    // long.  A check looks at one cycle from a start, n moments a cycle/n
    // apart, so that the checks of different cycles meet the same phases;
    // it gives the first moment down, or -1.
    // (Bounded, so that no set can make the count overflow.)
    const int n = static_cast<int>(std::clamp(std::ceil(cycle / step), 1.0, MAX_CYCLE_LOOKS));
    const double spacing = cycle / n;
    double last_t = inside, last_h = h_inside;  // the last moment looked at, up
    auto check = [&](double start, std::vector<double>& h) {
      h.assign(static_cast<size_t>(n), 0.0);
      for (int i = 0; i < n; ++i) {
        const double t = start + direction * i * spacing;
        h[static_cast<size_t>(i)] = horizon(t);
        if (!(h[static_cast<size_t>(i)] > 0.0)) return i;
        up->emplace_back(t, altitude_of(record));
        last_t = t;
        last_h = h[static_cast<size_t>(i)];
      }
      return -1;
    };
    // The crossing before the first moment down of the check at start.
    auto down_in = [&](double start, int i, const std::vector<double>& h) {
      const double below = start + direction * i * spacing;
      if (i > 0) {
        last_t = start + direction * (i - 1) * spacing;
        last_h = h[static_cast<size_t>(i - 1)];
      }
      *edge = crossing(below, h[static_cast<size_t>(i)], last_t, last_h);
      return true;
    };
    // Two checks in a row give how fast each phase sinks from one cycle to
    // the next; the following check comes as many cycles on as that leaves
    // half of the lowest phase's height to lose, and between a check that
    // is up and one that finds a moment down the first check down is found
    // by halving the cycles between them.
    double start = inside + direction * spacing;
    std::vector<double> previous, current, probe;
    int down = check(start, previous);
    if (down >= 0) return down_in(start, down, previous);
    start += direction * cycle;
    down = check(start, current);
    if (down >= 0) return down_in(start, down, current);
    int cycles = 1;
    for (;;) {
      double sink = 0.0, lowest = current[0];
      for (int i = 0; i < n; ++i) {
        sink = std::max(sink, (previous[static_cast<size_t>(i)] - current[static_cast<size_t>(i)]) / cycles);
        lowest = std::min(lowest, current[static_cast<size_t>(i)]);
      }
      const double room = (STAYS_UP_DAYS - std::fabs(start - t0)) / cycle;
      cycles = static_cast<int>(std::clamp(sink > 0.0 ? std::floor(0.5 * lowest / sink) : room, 1.0, std::max(room, 1.0)));
      const double next = start + direction * cycles * cycle;
      if (std::fabs(next - t0) > STAYS_UP_DAYS) return false;
      down = check(next, probe);
      if (down < 0) {
        previous.swap(current);
        current.swap(probe);
        start = next;
        continue;
      }
      // Up at the check of `start`, down at that of `next`.
      double up_start = start, down_start = next;
      int span = cycles;
      while (span > 1) {
        const int half = span / 2;
        const double middle = up_start + direction * half * cycle;
        const int at = check(middle, current);
        if (at < 0) {
          up_start = middle;
          span -= half;
        } else {
          down_start = middle;
          down = at;
          probe = current;
          span = half;
        }
      }
      // The moments before the first one down in the check of down_start
      // are up, and so is the last of the check of up_start, just before.
      last_t = down_start - direction * spacing;
      last_h = horizon(last_t);
      return down_in(down_start, down, probe);
    }
  }
};

// The coarse step for an orbit: about COARSE_TURN radians of its fastest
// motion about the Earth's centre, at perigee, with the Earth's turning.
double coarse_step(const Sgp4State& state) {
  const double e = std::clamp(state.eo, 0.0, 0.999);
  const double perigee_rate = state.xnodp * std::sqrt((1.0 + e) / ((1.0 - e) * (1.0 - e) * (1.0 - e)));
  const double rate = perigee_rate + EARTH_TURN_PER_MINUTE;
  if (!(rate > 0.0)) return MIN_COARSE_STEP;
  return std::clamp(COARSE_TURN / rate * MINUTE, MIN_COARSE_STEP, MAX_COARSE_STEP);
}

int whole_degrees(double radians) { return static_cast<int>(0.5 + radians * angles::DEGREES_PER_RADIAN); }

// The date text of a moment in the chart's display time.
void pass_date_text(ChartInfo* chart, double jd, char* out, size_t size) {
  std::memset(out, ' ', size - 1);
  out[size - 1] = '\0';
  char date[ephix::DATE_TEXT_SIZE] = "";
  ephix::format_date_time(date, sizeof date, jd_to_display_time(chart->time_zone, chart->site_longitude, jd),
                          chart->julian_flag & 1);
  std::memcpy(out, date, std::min(std::strlen(date), size - 1));
}

// Writes text into the line at column `at`, at most width characters.
void put_field(char* line, int at, int width, const char* text) {
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(width));
  std::memcpy(line + at, text, n);
}

void put_time(char* line, int at, ChartInfo* chart, double jd) {
  char date[ephix::DATE_TEXT_SIZE];
  pass_date_text(chart, jd, date, sizeof date);
  std::memcpy(line + at, date + 12, 8);
}

// The coarse search up to jd_to: samples a step apart from `start` (one
// step before the start of the window, so that a maximum just after that
// is bracketed too) until one is above the horizon.  A maximum between
// three samples below it is looked at more closely when it may reach
// above.  Samples go on until two lie past jd_to, so that a pass that
// rises just before jd_to is bracketed.  The moment found above the
// horizon, or false.
bool coarse_search(PassSearch& search, double start, double jd_to, double step, double* found) {
  double samples[3], times[3];
  int kept = 0;
  double t = start;
  for (long evaluations = 0; evaluations < COARSE_LIMIT; ++evaluations) {
    if (kept == 3 && samples[1] > samples[0] && samples[1] > samples[2]) {
      // A maximum below the horizon between times[0] and times[2].  The
      // parabola through the samples tells how high it may reach; one that
      // may come near the horizon is searched for its top.
      const double x = (samples[0] - samples[2]) / (2.0 * (samples[0] - 2.0 * samples[1] + samples[2]));
      const double vertex = samples[1] - 0.25 * (samples[0] - samples[2]) * x;
      const double curvature = samples[1] - 0.5 * (samples[0] + samples[2]);
      if (vertex > -std::max(NEAR_MISS_CURVATURE_SHARE * curvature, NEAR_MISS_FLOOR)) {
        double best = -1.0;
        auto f = [&search](double u) { return search.horizon(u); };
        auto up = [](double, double h) { return h > 0.0; };
        const double top = find_maximum(f, up, times[0], times[2], CULMINATION_TOLERANCE, &best);
        if (best > 0.0) {
          *found = top;
          return true;
        }
      }
      // No pass near this maximum, nor for a while after it.
      t = times[1] + NEAR_MISS_SKIP;
      kept = 0;
    } else {
      if (kept == 3) {
        samples[0] = samples[1];
        samples[1] = samples[2];
        times[0] = times[1];
        times[1] = times[2];
        kept = 2;
      }
      if (kept > 0) t += step;
    }
    if (!(t < jd_to + 2.0 * step)) return false;
    const double h = search.horizon(t);
    if (h > 0.0) {
      *found = t;
      return true;
    }
    samples[kept] = h;
    times[kept++] = t;
  }
  return false;
}

// A pass found: a moment t0 above the horizon, the rise back from it and
// the set on from it with their azimuths, and the samples on the way with
// the sine of their altitude (sorted by time).
struct PassFound {
  double t0 = 0.0, rise = 0.0, set = 0.0;
  double azimuth[2] = {0.0, 0.0};
  std::vector<std::pair<double, double>> up;
};

// The first pass between jd_from and jd_to: false when there is none (or
// one that stays up, with no rise or no set to find).
bool find_pass_window(PassSearch& search, double jd_from, double jd_to, double step, double cycle, PassFound* pass) {
  double from = jd_from - step;
  for (;;) {
    search.remember = false;
    if (!(jd_from < jd_to) || !coarse_search(search, from, jd_to, step, &pass->t0)) return false;
    search.remember = true;
    search.kept.clear();
    pass->up.clear();
    const double h0 = search.horizon(pass->t0);
    pass->up.emplace_back(pass->t0, altitude_of(search.record));
    for (int side = 0; side < 2; ++side) {
      double& edge = side == 0 ? pass->rise : pass->set;
      // Up for as long as STAYS_UP_DAYS: no rise or no set to find.
      if (!search.follow(pass->t0, h0, side == 0 ? -1.0 : 1.0, step, cycle, &edge, &pass->up)) return false;
      pass->azimuth[side] = azimuth_of(search.chart, search.record, edge);
    }
    // A pass that rises at or after jd_to is not one of the window.
    if (!(pass->rise < jd_to)) return false;
    // One that had set by jd_from (found through the sample before it) is
    // not one either: the search goes on from its set.
    if (pass->set > jd_from) break;
    from = std::max(pass->set, from) + SECOND;
  }
  std::sort(pass->up.begin(), pass->up.end());
  return true;
}

// A pass longer than two cycles climbs and sinks with each cycle: the cycle
// with the highest top is found by golden sections over the pass, each
// looking at one cycle a coarse step at a time, and its samples are added.
void add_highest_cycle(PassSearch& search, PassFound& pass, double step, double cycle) {
  auto highest_of_cycle = [&](double middle, bool keep) {
    double best = -2.0;
    for (double u = std::max(pass.rise, middle - 0.5 * cycle); u < std::min(pass.set, middle + 0.5 * cycle);
         u += step) {
      const double sine = search.altitude(u);
      best = std::max(best, sine);
      if (keep) pass.up.emplace_back(u, sine);
    }
    return best;
  };
  auto never = [](double, double) { return false; };
  double value = -2.0;
  const double middle = find_maximum([&](double u) { return highest_of_cycle(u, false); }, never,
                                     pass.rise + 0.5 * cycle, pass.set - 0.5 * cycle, cycle, &value);
  highest_of_cycle(middle, true);
  std::sort(pass.up.begin(), pass.up.end());
}

// The highest point: around the highest sample, between its neighbours
// (or the rise and the set).
double pass_culmination(PassSearch& search, const PassFound& pass) {
  const auto& up = pass.up;
  size_t top = 0;
  for (size_t i = 1; i < up.size(); ++i)
    if (up[i].second > up[top].second) top = i;
  double tc = up[top].first, best_sine = up[top].second;
  const double lo = top > 0 ? up[top - 1].first : pass.rise;
  const double hi = top + 1 < up.size() ? up[top + 1].first : pass.set;
  auto altitude = [&search](double u) { return search.altitude(u); };
  auto never = [](double, double) { return false; };
  double sine = -2.0;
  const double at = lo < hi ? find_maximum(altitude, never, lo, hi, CULMINATION_TOLERANCE, &sine) : tc;
  if (sine > best_sine) {
    tc = at;
    best_sine = sine;
  }
  return tc;
}

// The moments at which the shadow and the brightness are looked at: the
// rise, the set, the highest point tc and the samples, and between them no
// further apart than a part of the step.
std::vector<double> pass_looks(const PassFound& pass, double tc, double step, bool known) {
  const double rise = pass.rise, set = pass.set;
  std::vector<double> moments;
  moments.reserve(pass.up.size() + 8);
  moments.push_back(rise);
  for (const auto& sample : pass.up) moments.push_back(sample.first);
  moments.push_back(tc);
  moments.push_back(set);
  std::sort(moments.begin(), moments.end());
  // The brightness changes with the phase as well as the range, with more
  // than one brightest moment at times: when it is wanted, a pass is looked
  // at MAGNITUDE_SAMPLES times at least.  A pass of days is looked at no
  // more than MAX_PASS_LOOKS times.
  const double spacing =
      std::max(std::min(SHADOW_SAMPLE_SHARE * step,
                        known ? std::max((set - rise) / MAGNITUDE_SAMPLES, MIN_SAMPLE_SPACING) : step),
               (set - rise) / MAX_PASS_LOOKS);
  std::vector<double> looked;
  looked.reserve(moments.size() * 2);
  for (size_t i = 0; i < moments.size(); ++i) {
    if (i > 0) {
      const double gap = moments[i] - moments[i - 1];
      if (!(gap > 0.0)) continue;
      const int pieces = static_cast<int>(std::clamp(std::ceil(gap / spacing), 1.0, MAX_CYCLE_LOOKS));
      for (int k = 1; k < pieces; ++k) looked.push_back(moments[i - 1] + gap * k / pieces);
    }
    looked.push_back(moments[i]);
  }
  return looked;
}

// The magnitude at u when the satellite is sunlit and up there (the rise
// and the set lie on the horizon), else UNKNOWN_MAGNITUDE; the search's
// record holds its shadow.
struct MagnitudeProbe {
  PassSearch& search;
  double rise, set;
  double standard_magnitude;
  bool known;
  int q;
  double operator()(double u) const {
    if (!search.place(u)) return UNKNOWN_MAGNITUDE;
    const double h = search.record.horizon_value;
    compute_satellite_state(search.chart, u, search.elements, q, &search.state, &search.record);
    const bool seen = search.record.shadow == 0.0 && (h > 0.0 || u == rise || u == set);
    return known && seen ? search.record.magnitude_term + standard_magnitude : UNKNOWN_MAGNITUDE;
  }
};

// The pass's light: the brightest magnitude, the kind (PASS_...) and the
// moment of the first change of the shadow (t0 when it has none).
struct PassLight {
  double magnitude;
  int kind;
  double change;
};

// The moment between two looks, before and after, at which the satellite
// enters or leaves the shadow.  It is sought only inside them: a root
// finder started from two ends on one side of the shadow (a propagation
// refused at one of them) would run off to another orbit's change, hours
// from the pass; then the middle of the two looks stands for it.
double shadow_change_between(PassSearch& search, double before, double after) {
  auto margin = [&search](double u) {
    if (compute_satellite_state(search.chart, u, search.elements, SAT_PROPAGATE | SAT_SUN, &search.state,
                                &search.record) != 0)
      return 1.0;
    return shadow_margin(search.record);
  };
  const double at_before = margin(before), at_after = margin(after);
  if ((at_before > 0.0) == (at_after > 0.0)) return 0.5 * (before + after);
  const double t = ephix::find_root(margin, before, after, at_before, at_after, CROSSING_TOLERANCE, REFINE_STEPS);
  return std::clamp(t, std::min(before, after), std::max(before, after));
}

// The first change of the shadow between two of the looked moments is the
// pass's shadow change; the brightest moment is refined between the
// neighbours of the brightest look.
PassLight pass_light(PassSearch& search, const MagnitudeProbe& magnitude_at, const std::vector<double>& looked,
                     double t0) {
  double best = UNKNOWN_MAGNITUDE;
  size_t best_index = 0;
  int kind = -1, state_at_t0 = 0, previous_state = -1;
  double change = t0;
  for (size_t i = 0; i < looked.size(); ++i) {
    const double m = looked[i];
    const double magnitude = magnitude_at(m);
    const int shadow = search.record.shadow > 0.0 ? 1 : 0;
    if (m == t0) state_at_t0 = shadow;
    if (magnitude < best) {
      best = magnitude;
      best_index = i;
    }
    if (kind < 0 && previous_state >= 0 && shadow != previous_state) {
      // Sunlit first and then in the shadow: it enters it; else it leaves.
      kind = previous_state == 0 ? PASS_ENTERS_SHADOW : PASS_LEAVES_SHADOW;
      change = shadow_change_between(search, looked[i - 1], m);
      // Its brightest may come just before it enters the shadow or just
      // after it leaves it: the sunlit side of the change is looked at too.
      const double lit = change + (kind == PASS_ENTERS_SHADOW ? -CROSSING_TOLERANCE : CROSSING_TOLERANCE);
      const double at_lit = magnitude_at.known ? magnitude_at(lit) : UNKNOWN_MAGNITUDE;
      if (at_lit < best) {
        best = at_lit;
        best_index = kind == PASS_ENTERS_SHADOW ? i - 1 : i;
      }
    }
    previous_state = shadow;
  }
  // The brightest moment between the neighbours of the brightest sample.
  if (best < UNKNOWN_MAGNITUDE) {
    const double lo = best_index > 0 ? looked[best_index - 1] : looked[best_index];
    const double hi = best_index + 1 < looked.size() ? looked[best_index + 1] : looked[best_index];
    auto brightness = [&magnitude_at](double u) { return -magnitude_at(u); };
    auto never = [](double, double) { return false; };
    double value = -UNKNOWN_MAGNITUDE;
    if (lo < hi) find_maximum(brightness, never, lo, hi, BRIGHTEST_TOLERANCE, &value);
    if (-value < best) best = -value;
  }
  if (kind < 0) kind = state_at_t0 ? PASS_IN_SHADOW : PASS_SUNLIT;
  return {best, kind, change};
}

// The highest point's time and altitude and the Sun's altitude then; 0
// for each when the satellite cannot be placed there.
void set_culmination(PassSearch& search, double tc, SatellitePass* out) {
  out->culmination = 0.0;
  out->culmination_altitude = 0.0;
  out->sun_altitude = 0.0;
  if (!search.place(tc) ||
      compute_satellite_state(search.chart, tc, search.elements, SAT_SUN, &search.state, &search.record) != 0)
    return;
  const SatelliteState& record = search.record;
  out->culmination = tc;
  const double r = std::sqrt(dot(record.observer, record.observer));
  if (r > 0.0) {
    out->culmination_altitude = std::asin(std::clamp(altitude_of(record), -1.0, 1.0));
    out->sun_altitude = std::asin(std::clamp(dot(record.sun, record.observer) / r, -1.0, 1.0));
  }
}

}  // namespace

int find_satellite_pass(ChartInfo* chart, double jd_from, double jd_to, const TleElements* elements,
                        SatellitePass* out, double standard_magnitude) {
  if (chart->home_body != BODY_EARTH) return -1;
  PassSearch search{chart, elements, {}, {}};
  sgp4_init(&search.state, elements);
  const double step = coarse_step(search.state);
  const double period = search.state.xnodp > 0.0 ? angles::TWO_PI / search.state.xnodp * MINUTE : SIDEREAL_DAY;
  const double cycle = std::min(period, SIDEREAL_DAY);

  PassFound pass;
  if (!find_pass_window(search, jd_from, jd_to, step, cycle, &pass)) return -1;
  // A long pass may have more than one top.  A pass is followed a coarse
  // step at a time for a cycle either side of t0.
  if (pass.set - pass.rise > 2.0 * cycle) add_highest_cycle(search, pass, step, cycle);
  const double tc = pass_culmination(search, pass);

  const bool known = standard_magnitude < 990.0;
  const int q = SAT_SUN | SAT_SHADOW | (known ? SAT_TOPOCENTRIC | SAT_PHASE | SAT_MAGNITUDE : 0);
  const std::vector<double> looked = pass_looks(pass, tc, step, known);
  const MagnitudeProbe magnitude_at{search, pass.rise, pass.set, standard_magnitude, known, q};
  const PassLight light = pass_light(search, magnitude_at, looked, pass.t0);

  out->rise = pass.rise;
  out->set = pass.set;
  out->shadow_change = light.change;
  out->magnitude = light.magnitude;
  out->rise_azimuth = pass.azimuth[0];
  out->set_azimuth = pass.azimuth[1];
  set_culmination(search, tc, out);
  return light.kind;
}

// ---------------------------------------------------------------- pass lines

void format_pass_line(char* line, ChartInfo* chart, const char* name, const SatellitePass* pass, int kind) {
  std::memset(line, 0, 80);
  char date[ephix::DATE_TEXT_SIZE];
  pass_date_text(chart, pass->rise, date, sizeof date);
  std::memcpy(line, date, 6);
  char plain[TLE_NAME_LENGTH + 1];
  satellite_plain_name(name, plain, sizeof plain);
  put_field(line, 7, TLE_NAME_LENGTH, plain);
  char field[32];
  if (pass->magnitude > -9.0 && pass->magnitude < 20.0) {
    std::snprintf(field, sizeof field, "%4.1lf", pass->magnitude);
    put_field(line, 21, 4, field);
  } else {
    put_field(line, 21, 4, "    ");
  }
  std::snprintf(field, sizeof field, "%2d", whole_degrees(pass->culmination_altitude));
  put_field(line, 27, 2, field);
  std::memcpy(line + 30, date + 12, 8);
  put_time(line, 57, chart, pass->set);
  if (kind == PASS_ENTERS_SHADOW) {
    put_time(line, 48, chart, pass->shadow_change);
    put_field(line, 39, 8, NO_TIME);
  } else if (kind == PASS_LEAVES_SHADOW) {
    put_time(line, 39, chart, pass->shadow_change);
    put_field(line, 48, 8, NO_TIME);
  } else {
    const char* text = get_text_ptr(kind == PASS_SUNLIT ? 1396 : 1397);
    if (text) put_field(line, 39, 17, text);
  }
  std::snprintf(field, sizeof field, "%3d", whole_degrees(pass->sun_altitude));
  put_field(line, 66, 3, field);
  std::snprintf(field, sizeof field, " %3d", whole_degrees(pass->rise_azimuth));
  put_field(line, 71, 4, field);
  std::snprintf(field, sizeof field, " %3d", whole_degrees(pass->set_azimuth));
  put_field(line, 75, 4, field);
  for (int i = 0; i < 79; ++i)
    if (line[i] == '\0') line[i] = ' ';
  line[79] = '\0';
}

void insert_time_link(char* field, int width, const char* name, double jd) {
  char plain[TLE_NAME_LENGTH + 1];
  satellite_plain_name(name, plain, sizeof plain);
  char tail[64];
  const int length = std::snprintf(tail, sizeof tail, "//j%.5lf;gs%s^", jd, plain);
  const size_t tail_length = std::min(static_cast<size_t>(std::max(length, 0)), sizeof tail - 1);
  char* rest = field + width;
  std::memmove(rest + tail_length + 1, rest, std::strlen(rest) + 1);
  std::memcpy(rest + 1, tail, tail_length);
  std::memmove(field + 1, field, static_cast<size_t>(width));
  field[0] = '^';
}

void add_pass_links(char* line, const char* name, const SatellitePass* pass, int kind) {
  // Right to left, so that the columns still to be linked stay in place.
  insert_time_link(line + 57, 8, name, pass->set);
  if (kind == PASS_ENTERS_SHADOW) insert_time_link(line + 48, 8, name, pass->shadow_change);
  if (kind == PASS_LEAVES_SHADOW) insert_time_link(line + 39, 8, name, pass->shadow_change);
  insert_time_link(line + 30, 8, name, pass->rise);
  insert_time_link(line + 27, 2, name, (pass->rise + pass->set) / 2.0);
}

// ---------------------------------------------------------------- lists

namespace {

void linked_pass_line(char* line, ChartInfo* chart, const char* name, const SatellitePass* pass, int kind) {
  format_pass_line(line, chart, name, pass, kind);
  add_pass_links(line, name, pass, kind);
}

void print_format(int number, const std::optional<std::string>& text) {
  if (text) remarks_printf("%s", text->c_str());
  else debug_log("Text %d is missing or has the wrong format\n", number);
}

}  // namespace

int list_satellite_passes(ChartInfo* chart) {
  char name[TLE_NAME_LENGTH + 1];
  satellite_plain_name(chart->found.text, name, sizeof name);
  const double start = chart->jd - LIST_LEAD;
  const double end = chart->jd + LIST_DAYS;
  remarks_print_outside(name);
  remarks_printf("\n");

  TleElements elements;
  current_satellite_elements(&elements);
  Sgp4State state;
  sgp4_init(&state, &elements);
  const double e = elements.eccentricity;
  char epoch_text[ephix::DATE_TEXT_SIZE] = "";
  ephix::format_date_time(epoch_text, sizeof epoch_text, elements.epoch, 0);
  print_format(319, format_text(319, "%lf", e));
  print_format(320, format_text(320, "%lf", elements.inclination * angles::DEGREES_PER_RADIAN));
  print_format(1192,
               format_text(1192, "%lf", elements.mean_motion > 0.0 ? angles::TWO_PI / elements.mean_motion : 0.0));
  print_format(324, format_text(324, "%lf %s", elements.epoch, epoch_text));
  print_format(1194, format_text(1194, "%lf", ((1.0 - e) * state.aodp - 1.0) * SGP4_KM_PER_EARTH_RADIUS));
  print_format(1193, format_text(1193, "%lf", ((1.0 + e) * state.aodp - 1.0) * SGP4_KM_PER_EARTH_RADIUS));

  const double standard = chart->found.aux[0] * 0.1;
  SatellitePass pass;
  int written = 0;
  char line[PASS_LINE_SIZE];
  // Each pass moves the search on by at least half an hour, and it ends at
  // the end of the five days.
  for (int kind = find_satellite_pass(chart, start, end, &elements, &pass, standard); kind >= 0;
       kind = find_satellite_pass(chart, pass.set + NEXT_PASS_GAP, end, &elements, &pass, standard)) {
    if (!(pass.set > chart->jd)) continue;
    if (written++ == 0) {
      remarks_printf("%s", get_text_ptr(1394) ? get_text_ptr(1394) : "");
      remarks_printf("!\n%s\n", get_text_ptr(1395) ? get_text_ptr(1395) : "");
    }
    linked_pass_line(line, chart, name, &pass, kind);
    remarks_printf("%s\n", line);
  }
  if (written > 0) remarks_printf("\n!\n");
  else remarks_printf("%s\n", get_text_ptr(1915) ? get_text_ptr(1915) : "");
  show_notes("satell", name);
  return 0;
}

// An element set further than this from the searched days predicts no pass
// a user could watch: the orbit has drifted by many minutes, or decayed.
constexpr double kMostElementAgeDays = 30.0;

int search_satellite_passes(ChartInfo* chart, const char* pattern, double days, double min_altitude,
                            double max_sun_altitude, double max_magnitude, int sunlit_only) {
  if (chart->home_body != BODY_EARTH || chart->geocentric) return -1;
  std::FILE* fp = open_element_file(chart->tle_file_name);
  if (!fp) return -1;
  if (!pattern) pattern = "*";
  if (!(days > 0.0)) days = 0.0;
  days = std::min(days, MAX_SEARCH_DAYS);
  const double from = chart->jd - LIST_LEAD;
  const double to = chart->jd + days;

  std::vector<std::pair<double, std::string>> kept;
  std::string left_out;  // the sets too far from the date, by name
  int left_count = 0;
  TleText text = {};
  TleElements elements;
  char line[PASS_LINE_SIZE];
  while (read_tle_set(fp, &text, &elements) == 0) {
    char name[TLE_NAME_LENGTH + 1];
    satellite_plain_name(text.name, name, sizeof name);
    if (wildcard_match(name, pattern) != 0) continue;
    if (elements.epoch < from - kMostElementAgeDays || elements.epoch > to + kMostElementAgeDays) {
      // Named once each, a few of them: the list says how many more.
      if (++left_count <= 8) left_out += std::string(left_out.empty() ? "" : ", ") + name;
      continue;
    }
    const double standard = get_standard_magnitude(chart, &text);
    SatellitePass pass;
    for (int kind = find_satellite_pass(chart, from, to, &elements, &pass, standard); kind >= 0;
         kind = find_satellite_pass(chart, pass.set + NEXT_PASS_GAP, to, &elements, &pass, standard)) {
      if (sunlit_only && kind == PASS_IN_SHADOW) continue;
      if (!(pass.sun_altitude * angles::DEGREES_PER_RADIAN < max_sun_altitude)) continue;
      if (standard < 990.0 && !(pass.magnitude < max_magnitude)) continue;
      if (!(pass.culmination_altitude * angles::DEGREES_PER_RADIAN >= min_altitude)) continue;
      if (pass.set < chart->jd) continue;
      linked_pass_line(line, chart, name, &pass, kind);
      kept.emplace_back(pass.rise, line);
    }
  }
  std::fclose(fp);
  if (kept.empty() && left_count == 0) return 1;
  if (left_count > 8) left_out += ", ...";
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::FILE* out = std::fopen("remarks.txt", "wb");
  if (!out) {
    debug_log("remarks.txt cannot be written\n");
    return -1;
  }
  const char* heading = get_text_ptr(1394);
  std::fprintf(out, "%s", heading ? heading : "");
  const char* titles = get_text_ptr(1395);
  std::fprintf(out, "!\n%s\n", titles ? titles : "");
  for (const auto& entry : kept) std::fprintf(out, "%s\n", entry.second.c_str());
  if (left_count > 0) {
    const auto word = format_text(count_text(left_count == 1, TEXT_ELEMENT_SET_LEFT_OUT, TEXT_ELEMENT_SETS_LEFT_OUT),
                                  "%d %d %s", left_count, static_cast<int>(kMostElementAgeDays), left_out.c_str());
    std::fprintf(out, "!\n%s", word ? word->c_str() : "");
  }
  std::fclose(out);
  // The remarks file no longer holds the text of the last object.
  LAST_REMARKS_OBJECT.found.type = -1;
  return 0;
}
