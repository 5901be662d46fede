/*
 * Works out solar eclipses from polynomial elements and turns them into a shaded Earth map, time
 * labels and a text for a clicked place. Evaluating the elements at a time feeds two calculations:
 * where the shadow axis meets the Earth, and an iteration that finds the maximum or a contact for
 * one place. The map runs that iteration at grid nodes, interpolates the results between them and
 * colours each pixel from the interpolated values. The labels follow the axis over the finished
 * map, and the text combines one maximum with up to four contacts. The local results travel in one
 * array of doubles, whose longitude and latitude must be set before the iteration is called.
 */
#include "solar/events/solar_eclipse.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/pipeline/legend.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/pixel_rows.h"
#include "engine/runtime/heap.h"
#include "engine/sky/projection.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "solar/positions/body_services.h"

namespace {

// The Earth's figure: e^2, 1 - f and 1 / (1 - f).
constexpr double kEccentricitySquared = 0.006694385;
constexpr double kPolarRatio = 0.99664719;
constexpr double kInversePolarRatio = 1.00336409;

// Limit on the iteration; when it is reached, the last time is returned without any sign that it
// did not settle.
constexpr int kContactSteps = 16;
constexpr double kContactTolerance = 6.944444444444445e-06;  // days, 0.6 s
constexpr double kOneSecond = 1.0 / epochs::SECONDS_PER_DAY;
constexpr double kMinutesPerDay = epochs::MINUTES_PER_DAY;
// One arcsecond, the precision of the place in the description.
constexpr double kPlacePrecision = 4.848136811e-06;  // not the unit: rounded, as the places were always written

// The elements hold for three hours either side of t0; the time labels
// walk no farther, at least ten seconds apart and at most this many.
constexpr double kElementSpan = 3.0 / 24.0;
constexpr double kShortestLabelStep = 10.0 / epochs::SECONDS_PER_DAY;
constexpr int kMostLabels = 2000;
// Time labels of more than 59 s end at the minutes.
constexpr double kMinuteLabels = 0.0006828703703703704;
constexpr int kLabelColour = 15;

// Map pixels: the partial zone's grey levels, the total and the annular
// phase; the day side (the Sun's altitude sine above this) loses the
// first byte.
constexpr uint32_t kGreyStep = 0x040404;
// Levels run from 3 at the edge of the penumbra to 13 beside the umbra, so the greys are 0x0c0c0c
// to 0x343434. Bytes of map pixels must stay below 64, because draw_map_row multiplies them by 4.
constexpr int kLowestGrey = 3;
constexpr int kGreyLevels = 10;
constexpr uint32_t kTotalPixel = 0x1e1e1e;
constexpr uint32_t kAnnularPixel = 0x1e3e1e;
constexpr double kDaySide = 0.2;

// The band styles of bits 2-3 of the eclipse options.
constexpr int32_t kBandStyleMask = 12;
// The styles differ in which moment of the central phase picks the band: its beginning, its end or
// its middle. Bands with an odd number are darkened.
constexpr int32_t kBandsOddFirst = 4;
constexpr int32_t kBandsOddLast = 8;
constexpr int32_t kBandsOddMiddle = 12;

// The node of the map grid: what the local maximum of its place gives.
struct Node {
  // u and v are the place's offset from the shadow axis, l1 and l2 the penumbra and umbra radii at
  // its height, and zeta its height above the plane through the Earth's centre, negative with the
  // Sun below the horizon. sun is the sine of the Sun's altitude, n2 the squared speed of the
  // shadow per hour, and t the Julian date of the maximum.
  double u, v, l1, l2, zeta, sun, n2, t;
};

Node mix(const Node& a, const Node& b, double f) {
  return {a.u + (b.u - a.u) * f,         a.v + (b.v - a.v) * f,   a.l1 + (b.l1 - a.l1) * f,
          a.l2 + (b.l2 - a.l2) * f,      a.zeta + (b.zeta - a.zeta) * f, a.sun + (b.sun - a.sun) * f,
          a.n2 + (b.n2 - a.n2) * f,      a.t + (b.t - a.t) * f};
}

// Expects a whole number. fmod keeps the sign, so -3 gives -1, and testing against zero rather
// than 1 makes bands before the origin count correctly.
bool odd(double n) { return std::fmod(n, 2.0) != 0.0; }

// Time bands and time labels count from the noon (UT) before t0.
double band_origin(const BesselianElements* e) { return std::floor(e->t0); }

// Both ends of a cell beyond the penumbra on the same side of the axis.
bool beyond_penumbra(double a, double la, double b, double lb) { return (la < a && lb < b) || (la < -a && lb < -b); }

// The 24-bit value of one pixel of the map.
uint32_t pixel_value(const Node& p, double origin, double step, int32_t style, int32_t interval) {
  if (p.zeta < 0.0) return 0;
  const double m2 = p.u * p.u + p.v * p.v;
  // Squares are compared so that the root is taken just for pixels that need it.
  if (m2 > p.l1 * p.l1) return 0;
  uint32_t value;
  // Outside the umbra the eclipse is partial. The share rises from 0 at the penumbra's edge to 1
  // at the umbra's: l1 = 0.54, l2 = -0.01 and a distance of 0.2 give 0.34 / 0.53 = 0.64, level 9
  // and the pixel 0x242424.
  if (p.l2 * p.l2 <= m2) {
    const double depth = p.l1 - std::fabs(p.l2);
    const double share = depth > 0.0 ? (p.l1 - std::sqrt(m2)) / depth : 0.0;
    const double level = std::clamp(std::trunc(kLowestGrey + kGreyLevels * share), double(kLowestGrey),
                                    double(kLowestGrey + kGreyLevels));
    value = static_cast<uint32_t>(level) * kGreyStep;
  } else {
    // A negative umbra radius means that the shadow's tip lies beyond the place, so the phase is
    // total; a positive one makes it annular.
    value = p.l2 <= 0.0 ? kTotalPixel : kAnnularPixel;
    if (step > 0.0) {
      // q is the time of maximum counted in bands from the origin. h is half the length of the
      // central phase in the same unit: the root gives hours, so a half length of 0.05 h with
      // one-minute bands gives 3.
      const double q = (p.t - origin) / step;
      const double h = p.n2 > 0.0 ? std::sqrt((p.l2 * p.l2 - m2) / p.n2) / (24.0 * step) : 0.0;
      const double a = std::floor(q - h), b = std::floor(q + h);
      switch (style) {
        case 0:
          // A mark is drawn where a band boundary falls within the central phase. With q = 10.3
          // and h = 0.5 the phase spans 9.8 to 10.8 and contains mark 10; at a label interval of 5
          // it is halved in brightness, while a mark that is no multiple becomes 0 and is left
          // undrawn. Halving by a shift works on the whole value because each of its bytes is
          // even.
          if (a != b) value = interval != 0 && std::fmod(b, interval) == 0.0 ? value >> 1 : 0;
          break;
        case kBandsOddFirst:
          if (odd(a)) value >>= 1;
          break;
        case kBandsOddLast:
          if (odd(b)) value >>= 1;
          break;
        case kBandsOddMiddle:
          if (odd(std::floor(q))) value >>= 1;
          break;
        default: break;
      }
    }
  }
  // With the Sun up, the first byte fades linearly from full at the horizon to 0 at a sine of 0.2;
  // a sine of 0.1 halves it. The other two bytes stay, so the pixel cannot become 0 and drop out
  // of the row.
  if (value && p.sun > 0.0) {
    uint32_t first = value >> 16;
    first = p.sun > kDaySide ? 0 : static_cast<uint32_t>(first * (kDaySide - p.sun) * 5.0);
    value = (value & 0xFFFF) | (first << 16);
  }
  return value;
}

// Draws the runs of non-zero pixels of a map row.
void draw_map_row(OutputDevice* device, const uint32_t* values, int width, int y, uint8_t* bytes) {
  // Zero pixels are skipped, so whatever the chart already shows there remains. The bytes buffer
  // must hold three bytes for a run as long as the row.
  const bool printing = device->output_kind != OUTPUT_SCREEN;
  for (int x = 0; x < width;) {
    if (!values[x]) {
      ++x;
      continue;
    }
    int end = x;
    while (end < width && values[end]) ++end;
    for (int i = x; i < end; ++i) {
      for (int k = 0; k < 3; ++k) {
        int b = static_cast<int>((values[i] >> (16 - 8 * k)) & 0xFF);
        // Printing lifts the range 0..63 to 47..63, which the multiplication by 4 turns into
        // 188..252, a pale tint instead of a dark one.
        if (printing) b = (b + 191) >> 2;
        bytes[3 * (i - x) + k] = static_cast<uint8_t>(b * 4);
      }
    }
    draw_pixel_row(device, x, y, end - x, bytes);
    x = end;
  }
}

}  // namespace

// The first eight output slots follow the order of the polynomial rows, so the enum and the rows
// must be kept in step.
void eval_besselian_elements(double out[EVALUATED_ELEMENT_COUNT], const BesselianElements* e, double jd) {
  const double t = (jd - e->t0) * 24.0;
  for (int k = 0; k < 8; ++k) {
    const double* c = e->poly[k];
    out[k] = c[0] + t * (c[1] + t * (c[2] + t * c[3]));
  }
  // Derivatives of the first two rows, x and y, as the contact iteration needs the speed of the
  // shadow.
  for (int k = 0; k < 2; ++k) {
    const double* c = e->poly[k];
    out[BESSEL_X_RATE + k] = c[1] + t * (2.0 * c[2] + 3.0 * t * c[3]);
  }
}

// Stretches y so that the Earth's elliptical outline becomes a unit circle, finds the axis point
// on that sphere and converts its latitude back to the ellipsoid.
int get_shadow_axis_point(const BesselianElements* e, double jd, double* out) {
  double v[EVALUATED_ELEMENT_COUNT];
  eval_besselian_elements(v, e, jd);
  const double x = v[BESSEL_X], d = v[BESSEL_D];
  const double cos_d = std::cos(d);
  const double rho1 = 1.0 / std::sqrt(1.0 - kEccentricitySquared * cos_d * cos_d);
  const double y1 = v[BESSEL_Y] * rho1;
  const double b2 = 1.0 - x * x - y1 * y1;
  // A negative square means the axis passes outside the outline. Written as a negated test, it
  // also rejects a NaN.
  if (!(b2 >= 0.0)) return -1;
  const double b = std::sqrt(b2);
  // Sine and cosine of the declination as changed by the stretching; their squares still add up to
  // 1.
  const double sin_d1 = std::sin(d) * rho1;
  const double cos_d1 = kPolarRatio * cos_d * rho1;
  const double across = b * cos_d1 - y1 * sin_d1;
  const double hour_angle = std::atan2(x, across);
  if (out) {
    // The solver takes the hour angle as mu minus the west longitude, so the longitude is
    // recovered here by the reverse subtraction.
    out[0] = angles::wrap_pi(v[BESSEL_MU] - hour_angle);
    out[1] = std::atan2(kInversePolarRatio * (y1 * cos_d1 + b * sin_d1), std::sqrt(x * x + across * across));
  }
  return 0;
}

// Each round treats the place and the shadow as moving in a straight line at their present
// relative velocity, computes the time to the wanted event in hours and steps there. Fields 0 and
// 1 of c are input and are left unchanged.
double solve_eclipse_contact(const BesselianElements* e, double* c, double jd, int mode) {
  const double lon = c[ECLIPSE_LONGITUDE], lat = c[ECLIPSE_LATITUDE];
  // The small addend keeps the division finite at the poles, where the cosine vanishes. The
  // reduced latitude then gives the place's distances from the equator plane and from the axis, at
  // sea level.
  const double reduced = std::atan(kPolarRatio * std::sin(lat) / (std::cos(lat) + 1e-07));
  const double rho_sin = kPolarRatio * std::sin(reduced);
  const double rho_cos = std::cos(reduced);
  const double mu_rate = e->poly[BESSEL_ROW_MU][1];
  const double d_rate = e->poly[BESSEL_ROW_D][1];
  double t = jd;
  double v[EVALUATED_ELEMENT_COUNT] = {};
  double zeta = 0.0, n2 = 0.0, u = 0.0, w = 0.0;
  for (int step = 0; step < kContactSteps; ++step) {
    eval_besselian_elements(v, e, t);
    const double h = v[BESSEL_MU] - lon;
    const double sin_d = std::sin(v[BESSEL_D]), cos_d = std::cos(v[BESSEL_D]);
    // xi, eta and zeta are the place's coordinates in the system of the shadow: two in the plane
    // across the axis and one along it.
    const double xi = rho_cos * std::sin(h);
    const double eta = rho_sin * cos_d - rho_cos * sin_d * std::cos(h);
    zeta = rho_sin * sin_d + rho_cos * cos_d * std::cos(h);
    u = v[BESSEL_X] - xi;
    w = v[BESSEL_Y] - eta;
    // Velocity of the shadow minus that of the place, which the Earth's rotation carries along;
    // the change of declination enters through zeta.
    const double a = v[BESSEL_X_RATE] - mu_rate * rho_cos * std::cos(h);
    const double b = v[BESSEL_Y_RATE] - (mu_rate * xi * sin_d - zeta * d_rate);
    n2 = a * a + b * b;
    if (!(n2 > 0.0)) break;
    // Hours until the offset is shortest, by projecting it on the relative velocity.
    double delta = -(u * a + w * b) / n2;
    if (mode == ECLIPSE_PENUMBRAL_CONTACT || mode == ECLIPSE_UMBRAL_CONTACT) {
      const double l = mode == ECLIPSE_PENUMBRAL_CONTACT ? v[BESSEL_L1] - zeta * v[BESSEL_TAN_F1]
                                                         : v[BESSEL_L2] - zeta * v[BESSEL_TAN_F2];
      // The distance equals the shadow radius at delta plus or minus the root, and the root nearer
      // to the present time is taken. With delta = 1 h and a root of 0.9 h the step is 0.1 h,
      // towards the contact before the maximum; with delta = -1 h it is -0.1 h, towards the one
      // after. The start therefore decides which contact is found. If the circle is not reached,
      // the step goes to the closest approach.
      const double disc = delta * delta - (u * u + w * w - l * l) / n2;
      if (disc > 0.0) delta = delta > 0.0 ? delta - std::sqrt(disc) : delta + std::sqrt(disc);
    }
    t += delta / 24.0;
    if (std::fabs(delta / 24.0) <= kContactTolerance) break;
  }
  const double l1 = v[BESSEL_L1] - zeta * v[BESSEL_TAN_F1];
  const double l2 = v[BESSEL_L2] - zeta * v[BESSEL_TAN_F2];
  const double m = std::sqrt(u * u + w * w);
  c[ECLIPSE_AXIS_DISTANCE] = m;
  c[ECLIPSE_PENUMBRA_RADIUS] = l1;
  c[ECLIPSE_UMBRA_RADIUS] = l2;
  // A negative l2 makes the sum smaller than l1, so a total eclipse exceeds 1: 0.54 / 0.53 = 1.019
  // on the axis. When the sum is not positive, -0.1 marks a place outside the penumbra and 1.1 one
  // inside.
  c[ECLIPSE_MAGNITUDE] = l1 + l2 > 0.0 ? (l1 - m) / (l1 + l2) : l1 <= m ? -0.1 : 1.1;
  c[ECLIPSE_ZETA] = zeta;
  c[ECLIPSE_SPEED_SQUARED] = n2;
  c[ECLIPSE_U] = u;
  c[ECLIPSE_V] = w;
  return t;
}

// Finds the maximum first, since the contacts are estimated from the distance, radii and speed
// there, then refines each contact separately. c must have room for the full record because it is
// copied whole.
int get_eclipse_circumstances(const BesselianElements* e, const double place[2], double* c) {
  c[ECLIPSE_LONGITUDE] = place[0];
  c[ECLIPSE_LATITUDE] = place[1];
  const double t_max = solve_eclipse_contact(e, c, e->t0, ECLIPSE_MAXIMUM);
  const double m = std::sqrt(c[ECLIPSE_U] * c[ECLIPSE_U] + c[ECLIPSE_V] * c[ECLIPSE_V]);
  const double l1 = c[ECLIPSE_PENUMBRA_RADIUS], l2 = c[ECLIPSE_UMBRA_RADIUS];
  const double magnitude = m < l1 && l1 != -l2 ? (l1 - m) / (l1 + l2) : 0.0;
  const double m2 = m * m, l1_2 = l1 * l1, l2_2 = l2 * l2;
  // From here on these three fields hold squares, unlike what the solver leaves in them, and the
  // caller receives them so.
  c[ECLIPSE_AXIS_DISTANCE] = m2;
  c[ECLIPSE_PENUMBRA_RADIUS] = l1_2;
  c[ECLIPSE_UMBRA_RADIUS] = l2_2;
  const double n2 = c[ECLIPSE_SPEED_SQUARED];
  // Half the chord through the shadow divided by its speed, in days. With l2 = -0.01, a central
  // passage and a speed of 0.5 per hour this is 0.02 h, or 72 s. An exact 0 means that the place
  // misses that shadow.
  const double tu = l2_2 > m2 && n2 > 0.0 ? std::sqrt((l2_2 - m2) / n2) / 24.0 : 0.0;
  const double tp = l1_2 > m2 && n2 > 0.0 ? std::sqrt((l1_2 - m2) / n2) / 24.0 : 0.0;
  double times[4] = {t_max - tp, t_max - tu, t_max + tu, t_max + tp};
  for (int k = 0; k < 4; ++k) {
    // A time equal to the maximum stands for no contact. The exact comparison works because a zero
    // half length leaves the time unchanged, and describe_eclipse_at_point relies on the same
    // mark.
    if (times[k] == t_max) continue;
    double copy[ECLIPSE_CIRCUMSTANCE_COUNT];
    // The solver overwrites the result fields, so each contact works on a copy and c keeps the
    // values of the maximum.
    std::memcpy(copy, c, sizeof copy);
    const int mode = k == 0 || k == 3 ? ECLIPSE_PENUMBRAL_CONTACT : ECLIPSE_UMBRAL_CONTACT;
    times[k] = solve_eclipse_contact(e, copy, times[k], mode);
    // A contact with the Sun below the horizon is not seen.
    if (copy[ECLIPSE_ZETA] < 0.0) times[k] = t_max;
  }
  int kind = 4;
  if (std::fabs(l1_2 - l2_2) < 1e-06 || tu == 0.0) {
    kind = 2;
    // Moves the end of the partial phase into the second slot, so that a caller reading as many
    // slots as the returned count gets the beginning and the end.
    times[1] = times[3];
  }
  c[ECLIPSE_GREATEST] = t_max;
  for (int k = 0; k < 4; ++k) c[ECLIPSE_FIRST_CONTACT + k] = times[k];
  c[ECLIPSE_GREATEST_MAGNITUDE] = magnitude;
  return kind;
}

// Solves whole rows of nodes at the cell spacing and fills the pixel rows between two of them by
// interpolation, which spares an iteration for each pixel.
int shade_eclipse_map(ChartInfo* chart, int cell) {
  const BesselianElements* e = chart->eclipse_elements;
  const int width = chart->width, height = chart->height;
  if (!e || width <= 0 || height <= 0 || cell < 1) return 0;
  // Enough nodes for the last one to lie at or beyond the right edge: a width of 800 with cells of
  // 10 gives 81, the last at 800.
  const int count = (width - 1) / cell + 2;
  const size_t node_bytes = sizeof(Node) * static_cast<size_t>(count);
  auto* values = static_cast<uint32_t*>(MUST_CALLOC(static_cast<uint32_t>(sizeof(uint32_t) * size_t(width))));
  auto* bytes = static_cast<uint8_t*>(MUST_CALLOC(static_cast<uint32_t>(3 * size_t(width))));
  auto* previous = static_cast<Node*>(MUST_FMALLOC(static_cast<uint32_t>(node_bytes)));
  auto* current = static_cast<Node*>(MUST_FMALLOC(static_cast<uint32_t>(node_bytes)));
  auto* previous_on = static_cast<uint8_t*>(MUST_FMALLOC(static_cast<uint32_t>(count)));
  auto* current_on = static_cast<uint8_t*>(MUST_FMALLOC(static_cast<uint32_t>(count)));
  if (previous && current && previous_on && current_on) {
    const ProjectionInfo& proj = chart->projection;
    const double step = chart->eclipse_mark_step / kMinutesPerDay;
    const int32_t interval = chart->eclipse_label_interval;
    const int32_t style = chart->eclipse_flag & kBandStyleMask;
    const double origin = band_origin(e);
    const bool whole_map = proj.linear_scale != 0.0;
    bool stopped = false;
    for (int y0 = 0; y0 - cell < height && !stopped; y0 += cell) {
      // The lower edge of the last band becomes the upper edge of this one, so each row of nodes
      // is solved once.
      std::swap(previous, current);
      std::swap(previous_on, current_on);
      // The nodes of this band edge; each solution starts from the linear
      // extrapolation of the two solved before it on the row.
      double t1 = e->t0, t2 = e->t0;
      for (int i = 0; i < count; ++i) {
        // Pixel rows count downwards from the top while the projection's y counts upwards, hence
        // the subtraction.
        const double xy[2] = {double(i) * cell, double(height - y0)};
        double position[2];
        current_on[i] = unproject_point(&proj, position, xy) == 0;
        // A node off the map gets no new values, so its flag must be checked before a cell that
        // uses it is filled.
        if (!current_on[i]) continue;
        position[1] = std::clamp(position[1], -angles::HALF_PI, angles::HALF_PI);
        double c[ECLIPSE_CIRCUMSTANCE_COUNT] = {};
        earth_map_place(position, c);
        const double start = 2.0 * t1 - t2;
        const double t = solve_eclipse_contact(e, c, start, ECLIPSE_MAXIMUM);
        double sun[3];
        get_sun_direction(t, sun, 0);
        // The position's longitude counts eastwards, so adding it gives the local sidereal time;
        // the place in c counts westwards. The next statement is the product of the zenith and Sun
        // directions, the sine of the Sun's altitude.
        const double theta = ephix::greenwich_mean_sidereal_time(t) + position[0];
        const double s = std::sin(position[1]) * sun[2] +
                         std::cos(position[1]) * (std::cos(theta) * sun[0] + std::sin(theta) * sun[1]);
        current[i] = {c[ECLIPSE_U], c[ECLIPSE_V], c[ECLIPSE_PENUMBRA_RADIUS], c[ECLIPSE_UMBRA_RADIUS],
                      c[ECLIPSE_ZETA], s, c[ECLIPSE_SPEED_SQUARED], t};
        t2 = t1;
        t1 = t;
      }
      // The first row of nodes has no row above it to interpolate with.
      if (y0 == 0) continue;
      for (int r = 0; r < cell && !stopped; ++r) {
        const int y = y0 - cell + r;
        if (y >= height) break;
        // On a map of the whole Earth, rows farther from the middle than three tenths of the width
        // are left alone: at 1000 by 800 pixels, those above 100 and below 700.
        const bool left_out = whole_map && std::abs(2 * y - height) > 3 * width / 5;
        if (!left_out) {
          std::memset(values, 0, sizeof(uint32_t) * size_t(width));
          const double f = double(r) / cell;
          Node left = mix(previous[0], current[0], f);
          for (int j = 1; j < count; ++j) {
            const Node right = mix(previous[j], current[j], f);
            const bool on = previous_on[j - 1] && previous_on[j] && current_on[j - 1] && current_on[j];
            const bool dark = !on || (left.zeta < 0.0 && right.zeta < 0.0) ||
                              beyond_penumbra(left.u, left.l1, right.u, right.l1) ||
                              beyond_penumbra(left.v, left.l1, right.v, right.l1);
            if (!dark) {
              // Starts at 1 because the column of the left node belongs to the cell before; the
              // last step lands on the right node.
              for (int k = 1; k <= cell; ++k) {
                const int x = (j - 1) * cell + k;
                if (x >= width) break;
                values[x] = pixel_value(mix(left, right, double(k) / cell), origin, step, style, interval);
              }
            }
            left = right;
          }
          draw_map_row(chart->device, values, width, y, bytes);
        }
        // Polled after each pixel row. A stop ends both loops but still passes through the freeing
        // below.
        stopped = poll_abort(chart) != 0;
      }
    }
  }
  MEM_FREE(values);
  MEM_FREE(bytes);
  if (previous) MEM_FREE(previous);
  if (current) MEM_FREE(current);
  if (previous_on) MEM_FREE(previous_on);
  if (current_on) MEM_FREE(current_on);
  return 0;
}

// Shades first so that the labels lie on top of the map.
int draw_eclipse_map(ChartInfo* chart) {
  const BesselianElements* e = chart->eclipse_elements;
  if (!e) return -1;
  const int width = chart->width, height = chart->height;
  const int divisor = std::max(1, chart->eclipse_cell_divisor);
  // The shorter side sets the cell: 800 by 600 pixels with a divisor of 60 gives cells of 10. The
  // lower bound of 1 keeps small charts from getting a cell of 0.
  shade_eclipse_map(chart, std::max(1, std::min(width, height) / divisor));

  const int32_t interval = chart->eclipse_label_interval;
  const double step = chart->eclipse_mark_step;
  if (interval <= 0 || !(step > 0.0)) return 0;
  const double delta = std::max(interval * step / kMinutesPerDay, kShortestLabelStep);
  const double origin = band_origin(e);
  // The last multiple of the label step not after t0, counted from noon, so labels fall on round
  // times. For t0 at 13:07 and a step of 10 minutes it is 13:00.
  const double base = origin + std::floor((e->t0 - origin) / delta) * delta;
  const int flags = chart->julian_flag | ephix::DATE_TEXT_TIME_ONLY | (delta > kMinuteLabels ? ephix::DATE_TEXT_MINUTES : ephix::DATE_TEXT_SECONDS);
  // One walk goes back from base and the other forward from the step after it, so base is not
  // labelled twice.
  for (const double direction : {-1.0, 1.0}) {
    double t = direction < 0.0 ? base : base + delta;
    for (int n = 0; n < kMostLabels && std::fabs(t - e->t0) <= kElementSpan; ++n, t += direction * delta) {
      double place[2];
      // Once the axis has left the Earth this direction is finished, whereas a point outside the
      // picture is merely passed over, as later ones may lie inside.
      if (get_shadow_axis_point(e, t, place) != 0) break;
      double position[2], xy[2];
      earth_map_position(place, position);
      if (project_point(&chart->projection, xy, position) != 0) continue;
      if (!(xy[0] > 0.0 && xy[0] < width && xy[1] > 0.0 && xy[1] < height)) continue;
      char text[ephix::DATE_TEXT_SIZE];
      ephix::format_date_time(text, sizeof text, t + 0.5 * kOneSecond, flags);
      place_label_colour(chart->device, text, static_cast<int>(xy[0]), height - static_cast<int>(xy[1]),
                         kLabelColour, 0, 0);
    }
  }
  return 0;
}

// Builds the whole text first and cuts it to the buffer at the end. A size of 1 yields an empty
// string.
int describe_eclipse_at_point(ChartInfo* chart, char* out, size_t size) {
  if (!out || size == 0) return 0;
  const double click[2] = {double(chart->found.click_x), double(chart->found.click_y)};
  double position[2];
  unproject_point(&chart->projection, position, click);
  char buffer[128];
  format_lon_lat(buffer, sizeof buffer, position, chart->format_flags_2, kPlacePrecision);
  std::string text = buffer;
  const BesselianElements* e = chart->eclipse_elements;
  if (e) {
    double place[2];
    earth_map_place(position, place);
    double c[ECLIPSE_CIRCUMSTANCE_COUNT] = {};
    const int kind = get_eclipse_circumstances(e, place, c);
    char when[ephix::DATE_TEXT_SIZE];
    ephix::format_date_time(when, sizeof when, c[ECLIPSE_GREATEST], chart->julian_flag);
    text += '\n';
    text += when;
    text += '\n';
    // With the Sun below the horizon at the maximum a fixed text replaces the magnitude; contacts
    // that were found are still listed after it.
    if (c[ECLIPSE_ZETA] < 0.0) {
      text += get_text(2161).value_or("");
      text += '\n';
    } else if (c[ECLIPSE_GREATEST_MAGNITUDE] > 0.0) {
      char magnitude[32];
      std::snprintf(magnitude, sizeof magnitude, "%.3lf\n", c[ECLIPSE_GREATEST_MAGNITUDE]);
      text += get_text(1390).value_or("");
      text += magnitude;
    }
    for (int k = 0; k < kind; ++k) {
      const double t = c[ECLIPSE_FIRST_CONTACT + k];
      // Skips the slots that get_eclipse_circumstances left at the time of maximum, meaning no
      // visible contact.
      if (t == c[ECLIPSE_GREATEST]) continue;
      ephix::format_date_time(when, sizeof when, t, chart->julian_flag | ephix::DATE_TEXT_TIME_ONLY | ephix::DATE_TEXT_SECONDS);
      // Without a central phase the second slot holds the last contact.
      const int number = kind == 2 && k == 1 ? TEXT_ECLIPSE_CONTACTS_LAST : TEXT_ECLIPSE_CONTACTS_FIRST + k;
      text += format_text(number, "%s", when).value_or("");
    }
  }
  size_t n = std::min(text.size(), size - 1);
  // Never cut inside a character.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  // The length now ends before a whole UTF-8 character: if a two-byte one occupies bytes 9 and 10
  // and the limit is 10, 9 bytes are copied.
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return 0;
}
