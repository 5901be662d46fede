// What of a body can be seen: occultations by nearer bodies, the shadows
// of bodies, and Saturn's ring plane with its outline drawing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "ephix/angles.h"
#include "solar/planets/body_drawing.h"
#include "solar/positions/body_positions.h"

namespace {

constexpr int kSaturn = 6;
constexpr double kSunRadiusAu = 695992000.0 * AU_PER_METRE;
// The ring edges drawn in outline, as fractions of the outer edge: A outer,
// B inner, B outer, A inner, C inner.
constexpr double kRingEdges[5] = {1.0, 0.665, 0.8599, 0.8801, 0.5486};
// Squared radii (Saturn radii) of the inner and outer edge of the profile.
constexpr double kProfileInner2 = RING_PROFILE_INNER * RING_PROFILE_INNER;
constexpr double kProfileOuter2 = SATURN_RING_OUTER * SATURN_RING_OUTER;
// Saturn's radius over the outer ring radius: the planet's radius along
// the ring's major axis from the axis of the outer edge.
constexpr double kPlanetOverRing = 1.0 / SATURN_RING_OUTER;

// Building the value byte by byte gives the same result on any host and at any alignment. The
// shifts are done unsigned because a top byte of 128 or more would not fit a signed shift.
int32_t read_i32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

int occultation_state(const BodyRecord* table, int front, int back) {
  const BodyRecord& f = table[front];
  const BodyRecord& b = table[back];
  // The negated comparison also turns away a distance that is not a number. Equal distances pass.
  if (!f.in_view || !b.in_view || !(f.distance <= b.distance)) return 0;
  const double dx = f.disc_x - b.disc_x, dy = f.disc_y - b.disc_y;
  // Contact is judged with the polar radii, the disc radius less the flattening, so two oblate
  // discs must come a little closer before they count as overlapping.
  const double rf = f.disc_radius * (1.0 - body_flattening(front));
  const double rb = b.disc_radius * (1.0 - body_flattening(back));
  const double reach = rf + rb;
  if (std::fabs(dx) > reach || std::fabs(dy) > reach || dx * dx + dy * dy > reach * reach) return 0;
  // To be wholly hidden, Saturn must have its rings covered too: a globe of 10 pixels counts as
  // 22.4 here, while the overlap test above takes the globe alone.
  const double rB = back == kSaturn ? b.disc_radius * SATURN_RING_OUTER : b.disc_radius;
  // The squared difference below loses its sign, so a larger back body must leave here. With radii
  // 5 in front and 10 behind, 3 pixels apart, 9 <= 25 would report it hidden.
  if (rB > f.disc_radius) return 1;
  return dx * dx + dy * dy <= (rf - rB) * (rf - rB) ? 2 : 1;
}

int shadow_test(const double P[3], const BodyRecord* caster, double rc, double rd) {
  const double D = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
  const double rC = caster->r;
  // A point nearer the Sun than the caster cannot lie in its shadow. This also keeps a zero
  // distance out of the division.
  if (!(D >= rC) || rC <= 0.0) return rd >= 0.0 ? 0 : 64;
  // k is how far the point lies behind the caster, in units of the caster's distance from the Sun.
  // The shadow axis is met at k + 1 times the caster's position, and s2 is the squared distance
  // from there.
  const double k = D / rC - 1.0;
  double s2 = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double d = P[i] - (k + 1.0) * caster->position[i];
    s2 += d * d;
  }
  const double Rp = (rc + kSunRadiusAu) * k + rc;
  // The umbra narrows with k and the penumbra widens, both starting from rc. Past the tip of the
  // umbra Ru is negative.
  const double Ru = rc - (kSunRadiusAu - rc) * k;
  if (rd >= 0.0) {
    if (s2 > (Rp + rd) * (Rp + rd)) return 0;
    if (s2 > (Ru + rd) * (Ru + rd)) return 1;
    if (s2 <= (Ru - rd) * (Ru - rd)) return 3;
    return 2;
  }
  if (s2 > Rp * Rp) return 64;
  // Squaring hides the sign of Ru, so it is tested separately; otherwise points beyond the tip
  // would come out black.
  if (s2 < Ru * Ru && Ru > 0.0) return 0;
  // Halfway between the cones 15 x 0.5 truncates to 7, giving 54. Beyond the tip even the axis is
  // partly lit: Ru = -2 and Rp = 6 give 50 there.
  return 47 - static_cast<int>(std::trunc(-15.0 * (std::sqrt(s2) - Ru) / (Rp - Ru)));
}

void draw_ring_outlines(OutputDevice* device, const BodyRecord* record, const PhaseGeometry g) {
  const int cx = static_cast<int>(std::trunc(record->disc_x)), cy = static_cast<int>(std::trunc(record->disc_y));
  const double sB = g[5] / 256.0;
  const double radius = std::fmin(record->disc_radius, 1.0e6);
  set_colour(device, 15);
  // The order of kRingEdges matters, since small discs take only its first entries: a radius of 12
  // draws four edges, one of 10 only two.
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
      // q is the squared sine of t where the projected edge crosses the globe's unit circle, from
      // f² sin² t + (f sB)² cos² t = 1. Seen edge-on, the outer edge has t0 of about 26.5 degrees,
      // and the arc within t0 of t = 0 is skipped.
      const double q = (1.0 - (f * sB) * (f * sB)) / (f * f - (f * sB) * (f * sB));
      t0 = std::asin(std::sqrt(std::fmin(1.0, std::fmax(0.0, q))));
    }
    bool previous_dark = true;
    for (int step = 0; step <= m; ++step) {
      const double t = t0 + (angles::TWO_PI - 2.0 * t0) * step / m;
      const int px = cx + static_cast<int>(std::trunc(std::sin(t) * ax + sB * std::cos(t) * -ay));
      const int py = cy + static_cast<int>(std::trunc(std::sin(t) * ay + sB * std::cos(t) * ax));
      // The shadow is taken as a strip one globe wide on the side phi points to. A segment with
      // either end in it is not drawn.
      const bool dark = std::cos(t - phi) > 0.0 && std::fabs(f * std::sin(t - phi)) < 1.0;
      if (step == 0 || previous_dark || dark) move_to(device, px, py);
      else line_to(device, px, py);
      previous_dark = dark;
    }
  }
}

RingProfile* load_ring_profile() {
  char name[24];
  planet_map_name(kSaturn, 0, name);
  std::FILE* file = open_cached(name, "rb");
  if (!file) return nullptr;
  RingProfile* profile = nullptr;
  unsigned char trailer[RING_PROFILE_TRAILER_BYTES];
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size >= RING_PROFILE_TRAILER_BYTES && std::fseek(file, size - RING_PROFILE_TRAILER_BYTES, SEEK_SET) == 0 &&
      std::fread(trailer, 1, sizeof trailer, file) == sizeof trailer) {
    const int32_t n = read_i32(trailer + 8);
    // The profile lies before the trailer, within the file.
    if (n > 0 && n <= size - RING_PROFILE_TRAILER_BYTES &&
        std::fseek(file, size - RING_PROFILE_TRAILER_BYTES - n, SEEK_SET) == 0) {
      // Header and levels share one allocation, so a single MEM_FREE releases both.
      profile = static_cast<RingProfile*>(MUST_FMALLOC(static_cast<uint32_t>(sizeof(RingProfile) + n)));
      if (profile) {
        for (int i = 0; i < 3; ++i) profile->trailer[i] = read_i32(trailer + 4 * i);
        profile->levels = reinterpret_cast<uint8_t*>(profile + 1);
        if (std::fread(profile->levels, 1, static_cast<size_t>(n), file) != static_cast<size_t>(n)) {
          MEM_FREE(profile);
          profile = nullptr;
        }
      }
    }
  }
  std::fclose(file);
  return profile;
}

void draw_textured_rings(OutputDevice* device, const BodyRecord* record, const PhaseGeometry g, uint8_t* buffer,
                         const RingProfile* profile) {
  if (!device || device->ps_file || g[5] == 0 || !profile || !buffer) return;
  const int n = profile->trailer[2];
  if (n <= 0) return;
  const double radius = std::fmin(record->disc_radius, 1.0e6);
  const int rp = static_cast<int>(std::trunc(radius));
  // Two and a half radii exceed the outer ring's 2.244, so the box holds the rings at any
  // rotation: 100 pixels against 89.8 for a radius of 40.
  const int e = 5 * rp / 2;
  const int cx = static_cast<int>(std::trunc(record->disc_x)), cy = static_cast<int>(std::trunc(record->disc_y));
  const int x0 = std::max(cx - e, 0), x1 = std::min(cx + e, device->width);
  const int y0 = std::max(cy - e, 0), y1 = std::min(cy + e, device->height);
  if (x0 >= x1) return;

  // The ring plane's axes on the screen, one planet radius long.
  const double ax = g[3] * kPlanetOverRing, ay = g[4] * kPlanetOverRing;
  const double tilt = g[5] / 256.0;
  // The minor axis is the major one turned a quarter and shortened by the tilt. Dividing by the
  // squared lengths makes U and V ring-plane coordinates in Saturn radii.
  const double bx = tilt * ay, by = -tilt * ax;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  if (!(a2 > 0.0) || !(b2 > 0.0)) return;
  const double su = g[6] / 16384.0, sv = g[7] / 16384.0, sw = g[8] / 16384.0;
  const double rp2 = static_cast<double>(rp) * rp;
  const bool two_colour = device->colour_count <= 2;

  for (int y = y0; y < y1; ++y) {
    const double py = y - record->disc_y;
    double px = x0 - record->disc_x;
    double U = (px * ax + py * ay) / a2, V = (px * bx + py * by) / b2;
    const double dU = ax / a2, dV = bx / b2;
    int run = 0, run_start = x0;
    for (int x = x0; x < x1; ++x, px += 1.0, U += dU, V += dV) {
      int level = 0;
      const double rho2 = U * U + V * V;
      const bool inside_planet = px * px + py * py <= rp2;
      // Positive V is the near half, which crosses in front of the globe; the far half shows only
      // outside it.
      if (rho2 > kProfileInner2 && rho2 < kProfileOuter2 && (V > 0.0 || !inside_planet)) {
        const double at = (std::sqrt(rho2) - RING_PROFILE_INNER) * RING_PROFILE_SCALE * n;
        const int index = std::clamp(static_cast<int>(std::trunc(at)), 0, n - 1);
        level = std::max(190 - profile->levels[index], 0);
        const double P = V * su - U * sv, Q = U * su + V * sv;
        // P is negative on the side away from the Sun. With sw = 0.5 the shadow ends at P = -2 on
        // its axis, so the ring beyond that is lit again.
        if (P < 0.0 && Q > -1.0 && Q < 1.0 && Q * Q + (P * sw) * (P * sw) < 1.0) {
          // Shadowed ring gets 1 rather than 0, because 0 leaves the pixel untouched and the
          // background would show through.
          level = level > 20 ? 1 : 0;
        } else if (inside_planet && level < 20) {
          // The planet shows through the faint parts.
          level = 0;
        }
      }
      const bool last = x == x1 - 1;
      if (level != 0 && !last) {
        if (run == 0) run_start = x;
        buffer[run++] = static_cast<uint8_t>(level);
      }
      if ((level == 0 || last) && run > 0) {
        if (two_colour) {
          draw_grey_row(device, run_start, y, run, buffer);
        } else {
          // The levels are widened in place from one byte to three, so the loop runs backwards:
          // going forwards, pixel 0 would overwrite levels 1 and 2 before they were read.
          for (int i = run - 1; i >= 0; --i) buffer[3 * i] = buffer[3 * i + 1] = buffer[3 * i + 2] = buffer[i];
          draw_pixel_row(device, run_start, y, run, buffer);
        }
        run = 0;
      }
    }
  }
}
