// One body on the chart: a symbol or designation with its label for a small
// body, a disc with its phase (outlines or a lit surface map) for a large
// one, the corona of a hidden Sun; and the phase and ring geometry of a disc.
#include "engine/services/moving_bodies.h"
#include "engine/text/object_names.h"
#include "solar/planets/body_drawing.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/planets/planet_services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/sky_background.h"
#include "engine/drawing/star_discs.h"
#include "engine/files/settings.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"

double saturn_signed_phase_angle = 0.0;

namespace {
// The radius in pixels of the Sun's and the Moon's discs where they are too
// small to draw to scale.
constexpr int kSmallSunRadius = 6;
constexpr int kSmallMoonRadius = 6;
// The Sun's disc on a screen in colour.
constexpr int32_t kSunYellow = 0x0000C8FF;  // RGB(255, 200, 0)
// The palette colours of the Moon's lit and dark sides (white and dark grey
// on a screen; as the colour scheme makes them, by night greys).
constexpr int kMoonLit = 15;
constexpr int kMoonDark = 13;
// The device's colour-mode bit of night vision, whose palette is greys.
constexpr int kNightVision = 2;
}  // namespace

namespace {

constexpr int kSaturn = 6;
// Apparent radii are held to this many pixels before they become integers;
// any disc this large covers every chart.
constexpr double kLargestRadius = 1.0e6;
// Above this radius a disc is blanked row by row within the chart only.
constexpr int kClippedDiscRadius = 4000;

// The fixed ring-plane frame of Saturn: rows x (the ascending node on the
// equator), y and the pole (SATURN_POLE_RA, SATURN_POLE_DEC).
constexpr double kRingFrame[3][3] = {
    {-0.65062843564688, 0.7593962330217959, 0.0},
    {-0.7545700815904116, -0.6464935305479941, 0.11256156949967161},
    {0.0854788318610717, 0.0732357578775289, 0.9936447519469775},
};

// The satellite ids of bodies 47 to 71, whose designations are the
// planet's letter and the id's last two digits.
constexpr int kSatelliteIds[25] = {505, 514, 515, 516, 615, 616, 617, 618, 706, 707, 708, 709, 710,
                                   711, 712, 713, 714, 715, 718, 808, 807, 805, 806, 804, 803};
constexpr const char* kDesignations40[7] = {"S9", "U16", "U17", "N2", "U19", "U20", "U18"};

int truncated(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::trunc(std::fmax(-kLargestRadius * 4.0, std::fmin(v, kLargestRadius * 4.0))));
}

int planet_colour(const ChartInfo* chart) { return chart->class_display.first_colours[CLASS_PLANETS]; }

int min_planet_size() {
  const char* text = get_setting("MIN_PLANET_SIZE");
  if (!text || !*text) return 2;
  const long v = std::strtol(text, nullptr, 10);
  return static_cast<int>(std::fmax(-1.0, std::fmin(static_cast<double>(v), 100000.0)));
}

// Tenths of a magnitude, truncated toward zero and held to a safe range.
int magnitude_tenths(double m) {
  if (!(m == m)) return 999;
  return static_cast<int>(std::trunc(std::fmax(-9999.0, std::fmin(10.0 * m, 9999.0))));
}

// Blanks the disc in the current colour; a disc much larger than the chart
// is drawn only over the rows and columns that lie on it.
void blank_disc(ChartInfo* chart, int x, int y, int r) {
  OutputDevice* dev = chart->device;
  if (r <= kClippedDiscRadius) {
    fill_disc(dev, x, y, static_cast<int32_t>(r) * r);
    return;
  }
  const int64_t r2 = static_cast<int64_t>(r) * r;
  const int top = std::max(y - r, -1), bottom = std::min(y + r, chart->height + 1);
  for (int row = top; row <= bottom; ++row) {
    const int64_t dy = row - y;
    if (dy * dy > r2) continue;
    const int w = static_cast<int>(std::sqrt(static_cast<double>(r2 - dy * dy)));
    const int left = std::max(x - w, -1), right = std::min(x + w + 1, chart->width + 1);
    if (left >= right) continue;
    move_to(dev, left, row);
    line_to(dev, right, row);
  }
}

}  // namespace

void planet_symbol_text(const OutputDevice* device, int body, char text[8]) {
  text[0] = '\0';
  if (body >= 1 && body <= 22) {
    int code = 127 + body;
    if (body >= 15 && device && device->font_index < 2) code = 128 + body;
    text[0] = static_cast<char>(code);
    text[1] = '\0';
  } else if (is_satellite_by_index(body)) {
    text[0] = "AUTOMPDTC"[body - BODY_FIRST_BY_INDEX];
    text[1] = '\0';
  } else if (body >= 32 && body <= 39) {
    std::snprintf(text, 8, "J%d", body - 26);
  } else if (body >= 40 && body <= 46) {
    std::snprintf(text, 8, "%s", kDesignations40[body - 40]);
  } else if (is_satellite_by_id(body)) {
    const int id = kSatelliteIds[body - BODY_FIRST_BY_ID];
    std::snprintf(text, 8, "%c%d", " MVEMJSUNP"[id / 100], id % 100);
  } else if (body == 72) {
    std::snprintf(text, 8, "J17");
  } else if (body >= 73 && body <= 84) {
    std::snprintf(text, 8, "s%d", body - 72);
  } else if (body >= 85 && body < BODY_COUNT) {
    std::snprintf(text, 8, "j%d", body - 84);
  }
}

void compute_phase_geometry(ChartInfo* chart, BodyRecord* table, int body, PhaseGeometry g) {
  for (int i = 0; i < 9; ++i) g[i] = 0;
  const BodyRecord& rec = table[body];
  const double radius = std::fmin(rec.disc_radius, kLargestRadius);
  const double* S = table[BODY_SUN].relative;
  const double* B = rec.relative;
  // Perpendicular to the line of sight and to the Sun's direction: the
  // limb point along it lies on the terminator.
  const double N[3] = {B[1] * S[2] - B[2] * S[1], B[2] * S[0] - B[0] * S[2], B[0] * S[1] - B[1] * S[0]};
  const double n = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
  if (n == 0.0 || rec.distance == 0.0 || !std::isfinite(n)) {
    g[0] = truncated(radius);
    g[1] = 0;
  } else {
    const double k = BODY_RADIUS_M[body] / (n * 149597870000.0);
    const double P[3] = {B[0] + k * N[0], B[1] + k * N[1], B[2] + k * N[2]};
    const double p = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
    const double place[2] = {angles::wrap_two_pi(-std::atan2(P[1], P[0])), ephix::arc_sine(P[2] / p)};
    double xy[2];
    project_point(&chart->projection, xy, place);
    g[0] = truncated(xy[0] - rec.disc_x);
    g[1] = truncated((chart->height - xy[1]) - rec.disc_y);
  }
  if (chart->inversion & 2) {
    g[0] = -g[0];
    g[1] = -g[1];
  }
  double c = 1.0;
  if (rec.distance != 0.0 && rec.r != 0.0)
    c = std::fmax(-1.0, std::fmin(1.0, cos_phase_angle(rec.distance, rec.r, table[BODY_SUN].distance)));
  g[2] = truncated(-256.0 * c);

  if (body != kSaturn) return;
  const double sB = ring_tilt_sine(&rec);
  // The position angle of the ring pole in the atan2 form, which holds also
  // when the pole points at the observer.
  const double ra = -rec.ra, dec = rec.dec;
  double pa = std::atan2(std::cos(SATURN_POLE_DEC) * std::sin(ra - SATURN_POLE_RA),
                         std::sin(SATURN_POLE_DEC) * std::cos(dec) -
                             std::cos(SATURN_POLE_DEC) * std::sin(dec) * std::cos(ra - SATURN_POLE_RA));
  pa += chart->projection.rotation;
  if (chart->inversion & 1) pa += angles::PI;
  if (chart->inversion & 2) pa = -pa;
  // The outer edge of the rings, in pixels.
  const double Rr = radius * SATURN_RING_OUTER;
  g[3] = truncated(Rr * std::cos(pa));
  g[4] = truncated(Rr * std::sin(pa));
  g[5] = truncated(256.0 * sB);

  double phase = ephix::arc_cosine(c);
  if (static_cast<int64_t>(g[0]) * g[4] < static_cast<int64_t>(g[3]) * g[1]) phase = -phase;
  saturn_signed_phase_angle = phase;

  double o[3], s[3];
  ephix::multiply_matrix_vector(kRingFrame, rec.relative, o);
  ephix::multiply_matrix_vector(kRingFrame, rec.position, s);
  for (int i = 0; i < 3; ++i) {
    o[i] = rec.distance > 0.0 ? o[i] / rec.distance : 0.0;
    s[i] = rec.r > 0.0 ? s[i] / rec.r : 0.0;
  }
  const double X = o[0] * s[0] + o[1] * s[1];
  double Y = o[1] * s[0] - o[0] * s[1];
  const double L = std::sqrt(X * X + Y * Y);
  if (chart->inversion & 2) Y = -Y;
  // Sun and observer both on the pole: no direction in the plane; the
  // shadow then falls straight behind the planet.
  g[6] = L > 0.0 ? truncated(16384.0 * X / L) : 16384;
  g[7] = L > 0.0 ? truncated(16384.0 * Y / L) : 0;
  g[8] = truncated(16384.0 * s[2]);
}

void draw_corona(OutputDevice* device, int x, int y, int r) {
  if (r < 2) return;
  // The same rays at every redraw.
  std::minstd_rand random(41);
  const int64_t start = x + 3 * static_cast<int64_t>(r) / 2;
  move_to(device, static_cast<int>(start), y);
  for (int i = 1; i <= 59; ++i) {
    const double angle = i * 0.10471975511965977;
    const double rho = r + static_cast<double>(random() % static_cast<unsigned>(r));
    line_to(device, x + truncated(std::cos(angle) * rho), y + truncated(std::sin(angle) * rho));
  }
  line_to(device, static_cast<int>(start), y);
}

void draw_outline_disc(ChartInfo* chart, BodyRecord* table, int body, const PhaseGeometry g) {
  OutputDevice* dev = chart->device;
  const BodyRecord& rec = table[body];
  const int x = truncated(rec.disc_x), y = truncated(rec.disc_y);
  const int r = truncated(std::fmin(rec.disc_radius, kLargestRadius));
  set_colour(dev, 0);
  blank_disc(chart, x, y, r);
  set_colour(dev, 13);
  draw_ellipse(dev, x, y, g[0], g[1], -256);
  set_colour(dev, 15);
  draw_ellipse(dev, x, y, g[0], g[1], 256);
  draw_ellipse(dev, x, y, g[0], g[1], g[2]);
  if (body == kSaturn) draw_ring_outlines(dev, &rec, g);
}

int body_drawable(ChartInfo* chart, const BodyRecord* table, int body) {
  const BodyRecord& rec = table[body];
  const int limit = class_magnitude_limit(chart, CLASS_PLANETS);
  const int x = truncated(rec.disc_x), y = truncated(rec.disc_y);
  const int r = truncated(std::fmin(rec.disc_radius, kLargestRadius));
  // Saturn's rings reach twice its radius.
  const int m = body == kSaturn ? 2 * r : r;
  if (x < -m || y < -m || x > chart->width + m || y > chart->height + m) return 0;
  if (limit == -999 || rec.file_missing) return 0;
  const int tenths = magnitude_tenths(get_planet_magnitude(chart, -1.0, body));
  if (limit < 999 && tenths > limit) return 0;
  // What the day or the twilight sky outshines there is not seen (the Sun
  // and the Moon make that sky).
  const double place[2] = {rec.ra, rec.dec};
  if (body != BODY_SUN && body != BODY_MOON && sky_hides_at(chart, place, tenths)) return 0;
  return 1;
}

int planet_magnitude_tenths(ChartInfo* chart, int body) {
  return magnitude_tenths(get_planet_magnitude(chart, -1.0, body));
}

namespace {

bool on_paper(const OutputDevice* dev) { return dev->output_kind == OUTPUT_PRINTER || dev->ps_file; }

// The radius of the Sun's or the Moon's disc where it is too small to draw
// to scale: `pixels` on a screen, and as large beside the chart's text on
// a printer, whose pixels are many times smaller (three eighths of the
// text's height on a screen).
int small_disc_radius(const OutputDevice* dev, int pixels) {
  if (dev->output_kind != OUTPUT_PRINTER || dev->ps_file) return pixels;
  return std::max(pixels, pixels * dev->char_text_height / 16);
}

// The direction on the chart (x right, y down, unit length) from a body's
// disc towards the Sun; false when it cannot be had.
bool sunward_on_chart(const ChartInfo* chart, const BodyRecord* table, int body, double* ux, double* uy) {
  const BodyRecord& rec = table[body];
  const double* B = rec.relative;
  const double* S = table[BODY_SUN].relative;
  const double b = std::sqrt(B[0] * B[0] + B[1] * B[1] + B[2] * B[2]);
  const double sn = std::sqrt(S[0] * S[0] + S[1] * S[1] + S[2] * S[2]);
  if (!(b > 0.0) || !(sn > 0.0)) return false;
  double along = 0.0;
  for (int k = 0; k < 3; ++k) along += B[k] / b * S[k] / sn;
  // A point a hundredth of a radian from the body along the great circle
  // towards the Sun.
  double P[3];
  for (int k = 0; k < 3; ++k) P[k] = B[k] / b + 0.01 * (S[k] / sn - along * B[k] / b);
  const double p = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
  const double place[2] = {angles::wrap_two_pi(-std::atan2(P[1], P[0])), ephix::arc_sine(P[2] / p)};
  double xy[2];
  if (project_point(&chart->projection, xy, place) != 0) return false;
  const double dx = xy[0] - rec.disc_x, dy = (chart->height - xy[1]) - rec.disc_y;
  const double d = std::hypot(dx, dy);
  if (!(d > 0.0)) return false;
  *ux = dx / d;
  *uy = dy / d;
  return true;
}

// A body too small to draw to scale, drawn as a disc of radius R that
// shows its phase: the side towards the Sun lit, the terminator an ellipse
// of the phase, the rest dark (not on paper), in a ring of colour.  Rows of
// pen runs, so that the animation erases it by drawing it again in XOR.
void draw_small_phase_disc(ChartInfo* chart, BodyRecord* table, int body, int x, int y, int R, int ring_colour) {
  OutputDevice* dev = chart->device;
  const BodyRecord& rec = table[body];
  double c = 1.0;
  if (rec.distance != 0.0 && rec.r != 0.0)
    c = std::fmax(-1.0, std::fmin(1.0, cos_phase_angle(rec.distance, rec.r, table[BODY_SUN].distance)));
  double ux = 1.0, uy = 0.0;
  if (!sunward_on_chart(chart, table, body, &ux, &uy)) c = 1.0;  // no direction: the whole disc lit
  const bool paper = on_paper(dev);
  // Lit: light on a screen; ink on paper (which PostScript gives for any
  // colour but black, and a printer for black).  The palette's colours as
  // they are: a pale sky leaves the Moon pale, its ring shows it.
  const int32_t lit = paper && !dev->ps_file ? 0 : int32_t(DISPLAY_PALETTE[kMoonLit] & 0xFFFFFF);
  const int32_t unlit = int32_t(DISPLAY_PALETTE[kMoonDark] & 0xFFFFFF);
  for (int pass = 0; pass < 2; ++pass) {
    const bool want_lit = pass == 1;
    if (!want_lit && paper) continue;
    select_pen(dev, want_lit ? lit : unlit);
    for (int dy = -R; dy <= R; ++dy) {
      int run = INT32_MIN;
      for (int dx = -R; dx <= R + 1; ++dx) {
        bool in = false;
        if (dx <= R && dx * dx + dy * dy <= R * R) {
          const double u = (dx * ux + dy * uy) / R, v = (dy * ux - dx * uy) / R;
          const bool is_lit = u >= -c * std::sqrt(std::fmax(0.0, 1.0 - v * v));
          in = is_lit == want_lit;
        }
        if (in && run == INT32_MIN) run = dx;
        if (!in && run != INT32_MIN) {
          move_to(dev, x + run, y + dy);
          line_to(dev, x + dx, y + dy);
          run = INT32_MIN;
        }
      }
    }
  }
  set_colour(dev, ring_colour);
  draw_circle(dev, x, y, R + 1);
}

}  // namespace

namespace {

// The planets' own colours (red, green, blue), Mercury to the Moon; the
// satellites and the small bodies take the planet colour of the chart.
constexpr uint32_t kBodyColours[11] = {
    0,                   // the Sun has its own disc
    0x00B4BEC8,          // Mercury RGB(200, 190, 180)
    0x00E1FAFF,          // Venus RGB(255, 250, 225)
    0x00FFB496,          // the Earth RGB(150, 180, 255)
    0x005A8CFF,          // Mars RGB(255, 140, 90)
    0x00C8EBFF,          // Jupiter RGB(255, 235, 200)
    0x00A0DCF0,          // Saturn RGB(240, 220, 160)
    0x00EBE6AA,          // Uranus RGB(170, 230, 235)
    0x00FF9678,          // Neptune RGB(120, 150, 255)
    0x00AABED2,          // Pluto RGB(210, 190, 170)
    0x00E1EBEB,          // the Moon RGB(235, 235, 225)
};
// The least radius of a body's mark, pixels: a body is seen however faint.
constexpr int32_t kLeastMarkSquareRadius = 4;

// A body too small for its disc: a disc as large as a star of its size
// class, in the body's own colour (made to read on a day sky); on
// PostScript the star disc of the prologue.  The label offset.
int draw_planet_mark(ChartInfo* chart, int body, int x, int y, int size_class, bool in_shadow) {
  OutputDevice* dev = chart->device;
  if (dev->ps_file) return draw_star(dev, x, y, size_class, STAR_WHITE);
  const int32_t r2 = std::max(star_disc_square_radius(dev, size_class), kLeastMarkSquareRadius);
  const bool own = body > 0 && body < int(std::size(kBodyColours)) && !in_shadow && !on_paper(dev) &&
                   !(dev->colour_mode & kNightVision);
  if (own) select_pen(dev, make_pen_code(colour_on_sky(dev, kBodyColours[body]), 0, 1));
  else set_colour(dev, in_shadow ? 2 : planet_colour(chart));
  fill_disc(dev, x, y, r2);
  return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(r2)))) + 1;
}

// A satellite of a planet (the bodies after the Moon).
bool planet_satellite(int body) { return body > BODY_MOON; }

// The largest squared radius of a satellite's point: it is no larger than
// the smallest disc drawn to scale, so that a moon never looks bigger than
// it is beside its planet.
int32_t largest_point_square_radius() {
  const int point = std::max(min_planet_size(), 1);
  return int32_t(point) * point;
}

// The size class of the star disc that a satellite's point takes: its own,
// or the largest whose disc fits the point.
int point_size_class(const OutputDevice* dev, int size_class) {
  const int32_t most = largest_point_square_radius();
  size_class = std::min(size_class, std::max(dev->star_size_count, 0));
  while (size_class > 0 && star_disc_square_radius(dev, size_class) > most) --size_class;
  return size_class;
}

// A satellite of a planet too small for its disc: a star-like point of its
// magnitude (the star disc of its size class, held to the point's size), in
// the planet colour (the shadow's in its planet's shadow).  The label
// offset.
int draw_satellite_point(ChartInfo* chart, int x, int y, int size_class, bool in_shadow, bool star_disc) {
  OutputDevice* dev = chart->device;
  if (star_disc || dev->ps_file) return draw_star(dev, x, y, point_size_class(dev, size_class), STAR_WHITE);
  const int32_t r2 = std::clamp(star_disc_square_radius(dev, size_class), int32_t{1}, largest_point_square_radius());
  set_colour(dev, in_shadow ? 2 : planet_colour(chart));
  fill_disc(dev, x, y, r2);
  return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(r2)))) + 1;
}

// Whether the box (left, top, right, bottom) meets the disc of radius r
// about the body's place.
bool box_meets_disc(const BodyRecord* table, int body, int r, int left, int top, int right, int bottom) {
  const double cx = table[body].disc_x, cy = table[body].disc_y;
  const double nx = std::clamp(cx, double(left), double(right)), ny = std::clamp(cy, double(top), double(bottom));
  return std::hypot(nx - cx, ny - cy) < r;
}

// The size class of a small body's mark: its magnitude against the chart's
// star limit.
int mark_size_class(ChartInfo* chart, int body) {
  return chart->star_mag_limit - magnitude_tenths(get_planet_magnitude(chart, -1.0, body));
}

// The radius of the mark draw_body draws for a body too small for its disc.
int mark_radius(ChartInfo* chart, int body) {
  const OutputDevice* dev = chart->device;
  const int size_class = mark_size_class(chart, body);
  int32_t r2 = star_disc_square_radius(dev, size_class);
  if (planet_satellite(body)) {
    r2 = (chart->planet_flags & 8) || dev->ps_file
             ? star_disc_square_radius(dev, point_size_class(dev, size_class))
             : std::clamp(r2, int32_t{1}, largest_point_square_radius());
  } else if (!(chart->planet_flags & 8) && !dev->ps_file) {
    r2 = std::max(r2, kLeastMarkSquareRadius);
  }
  return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(std::max(r2, int32_t{0})))));
}

// The magnitude of Venus at its brightest, tenths.
constexpr int kBrightestPlanetTenths = -49;

// The radius of the Sun's disc where it is too small to draw to scale: as
// large as the mark of the brightest planet can be, and no smaller than
// its own small disc.
int small_sun_radius(ChartInfo* chart) {
  const OutputDevice* dev = chart->device;
  const int radius = small_disc_radius(dev, kSmallSunRadius);
  if (dev->ps_file) return radius;
  const int32_t r2 =
      std::max(star_disc_square_radius(dev, chart->star_mag_limit - kBrightestPlanetTenths), kLeastMarkSquareRadius);
  return std::max(radius, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(r2)))));
}

}  // namespace

int planet_map_shown(int body) {
  if (!body_table || body < 0 || body >= BODY_COUNT) return 0;
  const BodyRecord& record = body_table[body];
  return record.in_view && truncated(std::fmin(record.disc_radius, kLargestRadius)) > min_planet_size() ? 1 : 0;
}

int drawn_disc_radius(ChartInfo* chart, const BodyRecord* table, int body) {
  const OutputDevice* dev = chart->device;
  const int r = truncated(std::fmin(table[body].disc_radius, kLargestRadius));
  if (!dev) return r;
  // The Sun's small disc with the circle round it.
  if (body == BODY_SUN && r <= min_planet_size()) return small_sun_radius(chart) + 1;
  const int moon_radius = small_disc_radius(dev, kSmallMoonRadius);
  if (body == BODY_MOON && r < moon_radius && !(chart->planet_flags & 8)) return moon_radius;
  if (body != BODY_SUN && body != BODY_MOON && r <= min_planet_size()) return std::max(r, mark_radius(chart, body));
  return r;
}

void draw_body(ChartInfo* chart, BodyRecord* table, int body) {
  if (!table || body < 0 || body >= BODY_COUNT) return;
  OutputDevice* dev = chart->device;
  const BodyRecord& rec = table[body];
  const int min_size = min_planet_size();

  const int x = truncated(rec.disc_x), y = truncated(rec.disc_y);
  const int r = truncated(std::fmin(rec.disc_radius, kLargestRadius));
  if (!body_drawable(chart, table, body)) return;
  const bool star_disc = (chart->planet_flags & 8) != 0;

  bool hidden = false, in_shadow = false;
  for (int j = 0; j < BODY_COUNT; ++j) {
    if (j == body || !table[j].in_view) continue;
    if (occultation_state(table, j, body) == 2) hidden = true;
    if (j != BODY_SUN && table[j].r < rec.r && j == BODY_PARENT[body] &&
        shadow_test(rec.position, &table[j], BODY_RADIUS_M[j] * AU_PER_METRE, 0.0) > 1)
      in_shadow = true;
  }
  const int variant = PLANET_MAP_OPTIONS[body] & PLANET_MAP_VARIANT_MASK;

  if (body == BODY_SUN) {
    set_colour(dev, planet_colour(chart));
    if (r <= min_size) {
      // Too small to be drawn to scale: a yellow disc in its circle, so
      // that the Sun stands out on a wide chart and on a day sky (on paper
      // and in night vision the disc is in the planet colour).
      if (!on_paper(dev) && !(dev->colour_mode & kNightVision)) select_pen(dev, kSunYellow);
      const int radius = small_sun_radius(chart);
      drop_labels_over(dev, x, y, radius + 2);
      fill_disc(dev, x, y, radius * radius);
      set_colour(dev, planet_colour(chart));
      draw_circle(dev, x, y, radius + 1);
    } else if (hidden) {
      draw_corona(dev, x, y, r);
    } else {
      if (variant == PLANET_MAP_OUTLINE) draw_circle(dev, x, y, r);
      else draw_body_texture(chart, table, BODY_SUN, nullptr);
      draw_planet_features(chart, table, BODY_SUN);
    }
    return;
  }
  if (hidden) return;
  const int moon_radius = small_disc_radius(dev, kSmallMoonRadius);
  if (body == BODY_MOON && r < moon_radius && !star_disc) {
    // The Moon of a wide chart: a small disc with its phase, not a mark.
    drop_labels_over(dev, x, y, moon_radius + 2);
    draw_small_phase_disc(chart, table, body, x, y, moon_radius, in_shadow ? 2 : planet_colour(chart));
    // Labelled as the planets are: its name, or its sign.
    if (chart->class_display.mode_words[CLASS_PLANETS] & 4) {
      const int gap = moon_radius + 2;
      if (chart->planet_flags & 2) {
        if (const char* name = get_solar_body_name(body)) place_label_colour(dev, name, x, y, planet_colour(chart), gap, gap);
      } else {
        char sign[8];
        planet_symbol_text(dev, body, sign);
        draw_body_sign_colour(dev, static_cast<unsigned char>(sign[0]), x + gap, y + gap, planet_colour(chart));
      }
    }
    return;
  }

  if (r > min_size) {
    // No label of the layers drawn before stands on the disc, and none
    // offered after it is put there.
    drop_labels_over(dev, x, y, r);
    PhaseGeometry g;
    compute_phase_geometry(chart, table, body, g);
    if (variant == PLANET_MAP_OUTLINE) draw_outline_disc(chart, table, body, g);
    else draw_body_texture(chart, table, body, g);
    draw_planet_features(chart, table, body);
    return;
  }

  // The mark covers what labels of the layers before stood on it.
  drop_labels_over(dev, x, y, std::max(r, mark_radius(chart, body)));
  const int colour = in_shadow ? 2 : planet_colour(chart);
  char text[8];
  planet_symbol_text(dev, body, text);
  const int size_class = mark_size_class(chart, body);
  if (!(chart->class_display.mode_words[CLASS_PLANETS] & 4)) text[0] = '\0';
  if (planet_satellite(body)) {
    const int d = draw_satellite_point(chart, x, y, size_class, in_shadow, star_disc);
    const int c = static_cast<unsigned char>(text[0]);
    if (!(chart->planet_flags & 2) && text[1] == '\0' && c >= GLYPH_SUN_SIGN && c <= GLYPH_LAST_BODY_SIGN) {
      // A sign at the point's lower right, unless that is on its planet.
      if (!star_disc && !box_meets_disc(table, BODY_PARENT[body], drawn_disc_radius(chart, table, BODY_PARENT[body]), x + d,
                                        y + d, x + d + dev->cell_width, y + d + dev->cell_height))
        draw_body_sign_colour(dev, c, x + d, y + d, colour);
      return;
    }
    // Its designation or name where the labels find room: off its planet's
    // disc, which keeps the labels from it, and off the other labels.
    const char* label = (chart->planet_flags & 2) ? get_solar_body_name(body) : star_disc ? nullptr : text;
    if (text[0] && label && *label) place_label_colour(dev, label, x, y, colour, d, d);
    return;
  }
  const int d = star_disc ? draw_star(dev, x, y, size_class, STAR_WHITE)
                          : draw_planet_mark(chart, body, x, y, size_class, in_shadow);
  set_colour(dev, colour);
  if (!(chart->planet_flags & 2) && !star_disc && text[0]) {
    const int c = static_cast<unsigned char>(text[0]);
    if (text[1] == '\0' && c >= GLYPH_SUN_SIGN && c <= GLYPH_LAST_BODY_SIGN) draw_body_sign_colour(dev, c, x + d, y + d, colour);
    else draw_text_colour(dev, text, x + d, y + d, colour);
  }
  if ((chart->planet_flags & 2) && text[0]) {
    const char* name = get_solar_body_name(body);
    if (name) place_label_colour(dev, name, x, y, colour, d, d);
  }
}
