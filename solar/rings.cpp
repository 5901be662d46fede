// What of a body can be seen: occultations by nearer bodies, the shadows
// of bodies, and Saturn's ring plane with its outline drawing.
#include <cmath>

#include "engine/drawscr.h"
#include "ephix/angles.h"
#include "solar/body_positions.h"
#include "solar/drawplanet.h"

namespace {

constexpr int kSaturn = 6;
constexpr double kSunRadiusAu = 695992000.0 * AU_PER_METRE;
// The ring edges drawn in outline, as fractions of the outer edge: A outer,
// B inner, B outer, A inner, C inner.
constexpr double kRingEdges[5] = {1.0, 0.665, 0.8599, 0.8801, 0.5486};

}  // namespace

// Gives 0 for no overlap, 1 for a partial and 2 for a total covering of back by front. A body out
// of view, or a front body farther than the back one, gives 0; contact is tested with radii
// reduced by the flattening.
int occultation_state(const BODY_RECORD* table, int front, int back) {
  const BODY_RECORD& f = table[front];
  const BODY_RECORD& b = table[back];
  if (!f.in_view || !b.in_view || !(f.distance <= b.distance)) return 0;
  const double dx = f.disc_x - b.disc_x, dy = f.disc_y - b.disc_y;
  const double rf = f.disc_radius * (1.0 - body_flattening(front));
  const double rb = b.disc_radius * (1.0 - body_flattening(back));
  const double reach = rf + rb;
  if (std::fabs(dx) > reach || std::fabs(dy) > reach || dx * dx + dy * dy > reach * reach) return 0;
  const double rB = back == kSaturn ? b.disc_radius * SATURN_RING_OUTER : b.disc_radius;
  // The square below loses the sign: front 5, back 20 and centres 10 apart would give 100 <= 225,
  // a total covering.
  if (rB > f.disc_radius) return 1;
  return dx * dx + dy * dy <= (rf - rB) * (rf - rB) ? 2 : 1;
}

// Works from the Sun as origin. With rd >= 0 a disc of that radius gives 0 clear, 1 penumbra, 2
// touching the umbra, 3 wholly inside it; a negative rd asks for a point's light level, from 0 in
// the umbra to 64 in full light.
int shadow_test(const double P[3], const BODY_RECORD* caster, double rc, double rd) {
  const double D = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
  const double rC = caster->r;
  if (!(D >= rC) || rC <= 0.0) return rd >= 0.0 ? 0 : 64;
  const double k = D / rC - 1.0;
  double s2 = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double d = P[i] - (k + 1.0) * caster->position[i];
    s2 += d * d;
  }
  const double Rp = (rc + kSunRadiusAu) * k + rc;
  // Shrinks with distance behind the caster and turns negative past the umbra's tip.
  const double Ru = rc - (kSunRadiusAu - rc) * k;
  if (rd >= 0.0) {
    if (s2 > (Rp + rd) * (Rp + rd)) return 0;
    if (s2 > (Ru + rd) * (Ru + rd)) return 1;
    if (s2 <= (Ru - rd) * (Ru - rd)) return 3;
    return 2;
  }
  if (s2 > Rp * Rp) return 64;
  if (s2 < Ru * Ru && Ru > 0.0) return 0;
  // Runs from 47 at the umbra's edge to 62 at the penumbra's; halfway, trunc(-7.5) = -7 gives 54.
  return 47 - static_cast<int>(std::trunc(-15.0 * (std::sqrt(s2) - Ru) / (Rp - Ru)));
}

double ring_tilt_sine(const BODY_RECORD* record) {
  // The record's right ascension is reversed, so its sign is turned before the pole's is
  // subtracted.
  const double ra = -record->ra, dec = record->dec;
  return std::sin(SATURN_POLE_DEC) * std::sin(dec) +
         std::cos(SATURN_POLE_DEC) * std::cos(dec) * std::cos(ra - SATURN_POLE_RA);
}

void draw_ring_outlines(OUTPUT_DEVICE* device, const BODY_RECORD* record, const PHASE_GEOMETRY g) {
  const int cx = static_cast<int>(std::trunc(record->disc_x)), cy = static_cast<int>(std::trunc(record->disc_y));
  const double sB = g[5] / 256.0;
  // The cap bounds the step count m below.
  const double radius = std::fmin(record->disc_radius, 1.0e6);
  set_colour(device, 15);
  const int edges = radius > 15.0 ? 5 : radius > 10.0 ? 4 : 2;
  const int m = static_cast<int>(std::trunc(radius)) / 2 + 10;
  const double phi = saturn_signed_phase_angle;
  for (int i = 0; i < edges; ++i) {
    if (i == 4) set_colour(device, 13);
    const double f = kRingEdges[i] * SATURN_RING_OUTER;
    const double ax = g[3] * kRingEdges[i], ay = g[4] * kRingEdges[i];
    double t0 = 0.0;
    // Where the edge passes behind the planet's disc, it is left out.
    if (std::fabs(f * sB) < 1.0) {
      // Squared sine of t where the ellipse crosses the planet's unit circle. For f = 2 and sB =
      // 0, q = 1/4 and t0 is 30 degrees, so the sweep runs from 30 to 330.
      const double q = (1.0 - (f * sB) * (f * sB)) / (f * f - (f * sB) * (f * sB));
      t0 = std::asin(std::sqrt(std::fmin(1.0, std::fmax(0.0, q))));
    }
    bool previous_dark = true;
    for (int step = 0; step <= m; ++step) {
      const double t = t0 + (angles::TWO_PI - 2.0 * t0) * step / m;
      const int px = cx + static_cast<int>(std::trunc(std::sin(t) * ax + sB * std::cos(t) * -ay));
      const int py = cy + static_cast<int>(std::trunc(std::sin(t) * ay + sB * std::cos(t) * ax));
      // The planet's shadow is a strip one planet radius to either side of direction phi.
      const bool dark = std::cos(t - phi) > 0.0 && std::fabs(f * std::sin(t - phi)) < 1.0;
      // Lifting the pen when either end is dark keeps segments out of the shadow.
      if (step == 0 || previous_dark || dark) move_to(device, px, py);
      else line_to(device, px, py);
      previous_dark = dark;
    }
  }
}
