// The surface features and the planetographic grid of a drawn disc, their
// identify and list passes, and the planetographic place under a point of
// a disc.
//
// A feature file "planets\planetNN.gaz" (NN the body number) is text, at
// most 150 characters a line (longer lines are skipped whole), trailing
// blanks removed.  Longitudes are counted west, then latitudes, degrees;
// the first character says what a line is:
//   '#', empty    a comment
//   'c' n         the colour of lines and areas: palette entry n (0..92),
//                 or "cc" and a hexadecimal 0x00BBGGRR value
//   's' symbol    the symbol of point features (default "e0,0,10;")
//   'C' size lon lat name   a crater of that diameter (km)
//   'm', 'l' lon lat        move to, line to
//   'a', 'f' lon lat        an area corner; 'f' adds the last and fills
//                           (at most 15 corners; more are left out)
//   anything else: lon lat name, a point feature.
// Names follow the blanks after the latitude; a crater named with a
// trailing blank and one character is labelled with that character.  A
// line whose latitude lies outside -90..90, whose longitude lies outside
// -360..360 or whose size is not a number is no feature and is skipped.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/symbols.h"
#include "engine/files/data_files.h"
#include "engine/grids/grid_markings.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection_grid.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "solar/planets/body_drawing.h"
#include "solar/planets/planet_services.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"

namespace {

// The largest pixel radius a feature circle is drawn with.
constexpr double kMaxFeatureReach = 1.0e6;

constexpr int kJupiter = 5, kSaturn = 6;
// Discs smaller than this (pixels) show neither grid nor features.
constexpr double kFeatureMinRadius = 15.0;
// Grid lines are sampled at least this often (degrees); spacings below the
// minimum are raised to it, so that a grid is at most some 130000 points.
constexpr double kGridSampleStep = 5.0;
constexpr double kGridMinSpacing = 1.0;
constexpr size_t kFeatureLineLimit = 150;
constexpr int kAreaCorners = 15;
constexpr int kListedFeatures = 30000;
constexpr const char* kPointSymbol = "e0,0,10;";
// Radians to 1e-4 degree and to 0.01 degree.
constexpr double kTenThousandthsPerRadian = 572957.7951308233;
constexpr double kHundredthsPerRadian = 5729.5779513082325;
// The positions a feature line may give (degrees): a longitude west or
// east of 0 by a whole turn at most, a latitude from pole to pole.
constexpr double kFeatureLongitudeLimit = 360.0;
constexpr double kFeatureLatitudeLimit = 90.0;

// The body's orientation at the time its light left it (System II for
// Jupiter and Saturn); the identity when it has none.
bool body_frame(const BodyRecord& rec, int body, double O[3][3]) {
  if (ephix::body_orientation(body, 2, rec.computed_jd - rec.distance * LIGHT_DAYS_PER_AU, O) == 0) return true;
  ephix::identity_matrix(O);
  return false;
}

uint32_t rgb_of(uint32_t colour) { return colour & 0xFFFFFFu; }

struct GridSampler {
  ChartInfo* chart;
  const double (*O)[3];
  int body;
  double threshold;
  uint32_t lit_colour, dim_colour;
  int previous = 0;  // the state of the previous sample: 0 hidden, 1 lit, 2 night
  int pen = -1;

  void start() { previous = 0; }
  void sample(double lat_deg, double lon_deg) {
    double radec[2], sun = 0.0;
    const double view = feature_to_sky(radec, &sun, O, lat_deg * angles::RADIANS_PER_DEGREE,
                                       lon_deg * angles::RADIANS_PER_DEGREE, body);
    const int state = view <= threshold ? 0 : sun < 0.0 ? 2 : 1;
    int x = 0, y = 0;
    if (state == 0 || project_to_pixel(chart, radec, &x, &y) != 0) {
      previous = 0;
      return;
    }
    if (state != pen) {
      select_pen(chart->device, static_cast<int32_t>(state == 1 ? lit_colour : dim_colour));
      pen = state;
    }
    if (previous != 0) line_to(chart->device, x, y);
    else move_to(chart->device, x, y);
    previous = state;
  }
};

void draw_grid(ChartInfo* chart, int body, const double O[3][3], double threshold, uint32_t colour, uint32_t dim) {
  const double dlon = std::max(chart->planet_values[0], kGridMinSpacing);
  const double dlat = std::max(chart->planet_values[1], kGridMinSpacing);
  GridSampler grid{chart, O, body, threshold, colour, dim};
  select_pen(chart->device, static_cast<int32_t>(colour));
  const double lon_step = std::min(dlon, kGridSampleStep), lat_step = std::min(dlat, kGridSampleStep);
  for (int i = 0; -90.0 + i * dlat < 90.001; ++i) {
    grid.start();
    for (int k = 0; k * lon_step < 360.001; ++k) grid.sample(-90.0 + i * dlat, k * lon_step);
  }
  for (int i = 0; i * dlon < 360.001; ++i) {
    grid.start();
    for (int k = 0; -90.0 + k * lat_step < 90.001; ++k) grid.sample(-90.0 + k * lat_step, i * dlon);
  }
}

// Reads "number number" (and a further number for 'C') from text; the name
// is what follows the blanks after the last number.  False when the
// numbers are not there or do not give a place on the body (a longitude or
// latitude out of range would overflow the found object's fixed-point
// position).
bool parse_coordinates(const char* text, int count, double* values, const char** name) {
  int used = 0;
  int n = 0;
  if (count == 3) n = std::sscanf(text, "%lf %lf %lf%n", &values[0], &values[1], &values[2], &used);
  else n = std::sscanf(text, "%lf %lf%n", &values[0], &values[1], &used);
  if (n != count) return false;
  const double lon = values[count - 2], lat = values[count - 1];
  if (!(std::fabs(lon) <= kFeatureLongitudeLimit) || !(std::fabs(lat) <= kFeatureLatitudeLimit)) return false;
  if (count == 3 && !std::isfinite(values[0])) return false;
  const char* rest = text + used;
  while (*rest == ' ' || *rest == '\t') ++rest;
  *name = rest;
  return true;
}

// What the lines of one body's feature file share while they are drawn,
// listed or searched.
struct FeaturePass {
  ChartInfo* chart;
  OutputDevice* dev;
  const BodyRecord& rec;
  int body;
  bool identify;
  std::FILE* list;
  uint8_t options;
  // The sine of the body's angular radius: a point faces the observer
  // when its view cosine exceeds it.
  double threshold;
  double k;  // pixels per kilometre of a feature's size, halved
  int map_value;
  uint32_t feature[3], dim[3];
  double O[3][3];
  // The colour of the lines and areas that follow, lit and on the night side.
  uint32_t current = 0, current_dim = 0;
  std::string symbol = kPointSymbol;
  bool line_drawn = false;  // the previous line point was drawn
  DevicePoint corners[kAreaCorners] = {};
  int corner_count = 0;
  bool spoilt = false;
  long shown = 0;
};

// One point feature or circle where it falls on the chart.
struct FeaturePoint {
  bool circle;
  double size, lon, lat;
  double radec[2];
  double sun;
  int x, y;
};

// A 'c' line: the colour of what follows, a palette number or "c" and a
// hexadecimal RGB.
void set_feature_colour(FeaturePass& f, const char* rest) {
  uint32_t value = 0;
  if (*rest == 'c') {
    unsigned long v = 0;
    if (std::sscanf(rest + 1, "%lx", &v) != 1) return;
    value = static_cast<uint32_t>(v) & 0xFFFFFFu;
  } else {
    int n = -1;
    if (std::sscanf(rest, "%d", &n) != 1 || n < 0 || n >= PALETTE_SIZE) return;
    value = DISPLAY_PALETTE[n] & 0xFFFFFFu;
  }
  f.current = value;
  f.current_dim = blend_colour(f.dev->background_colour, f.current, 255 * f.map_value / 100);
}

// A point of a line: 'm' moves, 'l' draws from the point before.
void feature_path_point(FeaturePass& f, char kind, bool shows, int x, int y, uint32_t colour) {
  if (!shows) {
    f.line_drawn = false;
    return;
  }
  if (kind == 'l' && f.line_drawn) {
    select_pen(f.dev, static_cast<int32_t>(colour));
    line_to(f.dev, x, y);
  } else {
    move_to(f.dev, x, y);
  }
  f.line_drawn = true;
}

// A corner of an area: 'a' adds one, 'f' adds the last and fills the area
// when every corner is lit and in view.
void feature_area_corner(FeaturePass& f, char kind, bool shows, double sun, int x, int y) {
  if (!shows || !(sun > 0.0)) f.spoilt = true;
  else if (f.corner_count < kAreaCorners) f.corners[f.corner_count++] = DevicePoint{x, y};
  if (kind == 'f') {
    if (!f.spoilt && f.corner_count >= 3)
      draw_polygon(f.dev, static_cast<int32_t>(f.current), f.corner_count, f.corners, 0);
    f.corner_count = 0;
    f.spoilt = false;
  }
}

// The feature's line of the list file.
void list_feature(FeaturePass& f, const FeaturePoint& p, const std::string& text) {
  ChartInfo* chart = f.chart;
  if (hidden_by_ground(chart, p.radec)) return;
  if (chart->list_mag_limit == -1) {
    char size_text[16] = "        ";
    if (p.size != 0.0) std::snprintf(size_text, sizeof size_text, "%8.2lf", p.size);
    std::fprintf(f.list, "%8.3lf %7.3lf %s %s\n", p.lon, p.lat, size_text, text.c_str());
  } else if (chart->list_mag_limit == -2) {
    std::fprintf(f.list, "%11.6lf %10.6lf %s\n", p.radec[0] * angles::DEGREES_PER_RADIAN,
                 p.radec[1] * angles::DEGREES_PER_RADIAN, text.c_str());
  }
  ++chart->list_pass_count;
}

void identify_feature(FeaturePass& f, const FeaturePoint& p, const std::string& text) {
  ChartInfo* chart = f.chart;
  if (!hit_test_point(chart, p.x, p.y)) return;
  FoundObject& found = chart->found;
  found.type = FOUND_SURFACE_FEATURE;
  found.hit_kind = 4;
  found.ra = p.radec[0];
  found.dec = p.radec[1];
  found.number = f.body;
  found.ids[0] = static_cast<int32_t>(std::trunc(p.lon * angles::RADIANS_PER_DEGREE * kTenThousandthsPerRadian));
  found.ids[1] = static_cast<int32_t>(std::trunc(std::clamp(p.size * 100.0, -2.0e9, 2.0e9)));
  found.ids[2] = static_cast<int32_t>(std::trunc(p.lat * angles::RADIANS_PER_DEGREE * kTenThousandthsPerRadian));
  found.aux[0] = static_cast<int32_t>(std::trunc(ephix::arc_sine(std::clamp(p.sun, -1.0, 1.0)) * kHundredthsPerRadian));
  std::snprintf(found.text, sizeof found.text, "%s", text.c_str());
}

// A circle feature: the ellipse the body's curvature makes of it.
void draw_feature_circle(const FeaturePass& f, const FeaturePoint& p) {
  OutputDevice* dev = f.dev;
  const int x = p.x, y = p.y;
  const double dx = x - f.rec.disc_x, dy = y - f.rec.disc_y;
  const double rho = std::hypot(dx, dy);
  const double q = rho / f.rec.disc_radius;
  const double reach = p.size * f.k;
  // A circle wider than any chart (a size read from a damaged file) is
  // not drawn: its pixel radius would not fit an int.
  if (!(std::fabs(reach) < kMaxFeatureReach)) {
  } else if (rho > 0.0 && q < 1.0) {
    const int a = -static_cast<int>(std::trunc(dy * reach / rho)), b = static_cast<int>(std::trunc(dx * reach / rho));
    const int ratio = static_cast<int>(std::trunc(256.0 * std::sqrt(1.0 - q * q)));
    draw_ellipse(dev, x, y, a, b, ratio);
    draw_ellipse(dev, x, y, a, b, -ratio);
  } else if (rho == 0.0) {
    // Straight at the observer: a full circle.
    const int a = static_cast<int>(std::trunc(reach));
    draw_ellipse(dev, x, y, a, 0, 256);
    draw_ellipse(dev, x, y, a, 0, -256);
  }
}

// The feature's name and its symbol or circle, as the body's options ask;
// no symbol where the name asked for found no place.
void draw_feature_mark(FeaturePass& f, const FeaturePoint& p, const std::string& text) {
  OutputDevice* dev = f.dev;
  const bool named = (f.options & PLANET_MAP_FEATURE_NAMES) != 0;
  bool placed = false;
  if (named)
    placed = place_label(dev, text.c_str(), p.x, p.y, static_cast<int32_t>(p.sun > 0.0 ? f.feature[1] : f.dim[1]), 2,
                         2) != 0;
  if (!(f.options & PLANET_MAP_FEATURE_SYMBOLS) || (named && !placed)) return;
  const int32_t phase = dev->drawing_phase;
  dev->drawing_phase = 0;
  select_pen(dev, static_cast<int32_t>(p.sun > 0.0 ? f.feature[0] : f.dim[0]));
  if (!p.circle) draw_symbol(f.chart, f.symbol.c_str(), p.x, p.y, 0.0, 0.0);
  else draw_feature_circle(f, p);
  dev->drawing_phase = phase;
}

// One line of the feature file (trailing blanks gone, not a comment).
void feature_line(FeaturePass& f, const std::string& line) {
  ChartInfo* chart = f.chart;
  const char kind = line[0];
  const char* rest = line.c_str() + 1;
  if (kind == 'c') {
    set_feature_colour(f, rest);
    return;
  }
  if (kind == 's') {
    while (*rest == ' ') ++rest;
    f.symbol = rest;
    return;
  }
  const bool circle = kind == 'C';
  const bool path = kind == 'm' || kind == 'l';
  const bool fill = kind == 'a' || kind == 'f';
  const bool point = !path && !fill;
  double values[3] = {0.0, 0.0, 0.0};
  const char* label = "";
  const char* numbers = point && !circle ? line.c_str() : rest;
  if (!parse_coordinates(numbers, circle ? 3 : 2, values, &label)) return;
  FeaturePoint p = {.circle = circle,
                    .size = circle ? values[0] : 0.0,
                    .lon = circle ? values[1] : values[0],
                    .lat = circle ? values[2] : values[1]};
  p.sun = 0.0;
  const double view = feature_to_sky(p.radec, &p.sun, f.O, p.lat * angles::RADIANS_PER_DEGREE,
                                     p.lon * angles::RADIANS_PER_DEGREE, f.body);
  const bool visible = view > f.threshold;
  const uint32_t colour = p.sun > 0.0 ? f.current : f.current_dim;
  p.x = p.y = 0;
  const bool projects = project_to_pixel(chart, p.radec, &p.x, &p.y) == 0;

  if (path || fill) {
    if (f.identify) return;
    if (path) feature_path_point(f, kind, projects && visible, p.x, p.y, colour);
    else feature_area_corner(f, kind, projects && visible, p.sun, p.x, p.y);
    return;
  }

  // A point feature.
  if (!projects || !visible) return;
  ++f.shown;
  if (!(p.x > 0 && p.x < chart->width && p.y > 0 && p.y < chart->height)) return;
  std::string text = label;
  // A circle named with a trailing blank and one character is labelled
  // with that character only.
  if (circle && text.size() >= 2 && text[text.size() - 2] == ' ') text = text.substr(text.size() - 1);
  if (f.list) list_feature(f, p, text);
  else if (f.identify) identify_feature(f, p, text);
  else draw_feature_mark(f, p, text);
}

// How many point features the chart shows: as many as the disc's share of
// the chart and the feature density ask, or the listed number for a list.
long feature_limit(const ChartInfo* chart, const BodyRecord& rec, bool listing) {
  if (listing) return kListedFeatures;
  const double area = static_cast<double>(chart->width) * chart->height;
  const double wanted =
      area > 0.0 ? angles::PI * rec.disc_radius * rec.disc_radius * chart->planet_contrast_value / area : 0.0;
  return wanted >= 1.0 ? static_cast<long>(std::min(wanted, static_cast<double>(kListedFeatures))) : 0;
}

}  // namespace

void draw_planet_features(ChartInfo* chart, BodyRecord* table, int body) {
  if (!table || body < 0 || body >= BODY_COUNT) return;
  const BodyRecord& rec = table[body];
  if (!(rec.disc_radius >= kFeatureMinRadius) || !(rec.distance > 0.0)) return;
  OutputDevice* dev = chart->device;
  uint8_t& options = PLANET_MAP_OPTIONS[body];

  const double dkm = rec.distance * KM_PER_AU;
  const double R_m = BODY_RADIUS_M[body];
  FeaturePass f = {
      .chart = chart,
      .dev = dev,
      .rec = rec,
      .body = body,
      .identify = chart->identify_pass != 0,
      .list = chart->list_file,
      .options = options,
      .threshold = std::min(R_m / (dkm * 1000.0), 1.0),
      .k = 0.5 * std::fabs(chart->projection.scale) / dkm,
      .map_value = std::clamp(chart->planet_map_value, 0, 100),
  };
  for (int i = 0; i < 3; ++i) {
    f.feature[i] = rgb_of(chart->planet_map_rgb[i]);
    f.dim[i] = blend_colour(dev->background_colour, f.feature[i], 255 * f.map_value / 100);
  }

  bool have_frame = false;
  if ((options & PLANET_MAP_GRID) && !f.identify) {
    body_frame(rec, body, f.O);
    have_frame = true;
    if (chart->planet_values[0] > 0.0 && chart->planet_values[1] > 0.0)
      draw_grid(chart, body, f.O, f.threshold, f.feature[2], f.dim[2]);
  }

  if (!f.list && !(options & (PLANET_MAP_FEATURE_SYMBOLS | PLANET_MAP_FEATURE_NAMES))) return;
  char name[24];
  std::snprintf(name, sizeof name, "planets\\planet%02d.gaz", body);
  std::FILE* file = open_local_copy(name, "rb");
  if (!file) {
    options = static_cast<uint8_t>(options & ~(PLANET_MAP_FEATURE_SYMBOLS | PLANET_MAP_FEATURE_NAMES));
    return;
  }
  if (!have_frame) body_frame(rec, body, f.O);
  const long limit = feature_limit(chart, rec, f.list != nullptr);
  f.current_dim = blend_colour(dev->background_colour, 0, 255 * f.map_value / 100);
  std::string line;
  bool too_long = false;
  while (f.shown < limit && read_line_capped(file, line, kFeatureLineLimit, &too_long)) {
    // A longer line is no feature at all: its end would be read as one.
    if (too_long) continue;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    feature_line(f, line);
  }
  std::fclose(file);
}

int get_planet_surface_loc(ChartInfo* chart, double x, double y, double out[2]) {
  if (!body_table || !chart) return -1;
  // Callers count y from the bottom, as projections give it.
  const double sy = chart->height - y;
  const int body = find_body_disc_at(x, sy, 1e20);
  if (body < 0) return -1;
  const BodyRecord& rec = body_table[body];
  double u = (x - rec.disc_x) / rec.disc_radius, v = (sy - rec.disc_y) / rec.disc_radius;
  if (u * u + v * v > 1.0) return -1;
  double O[3][3];
  if (ephix::body_orientation(body, 2, rec.computed_jd - rec.distance * LIGHT_DAYS_PER_AU, O) != 0) return -1;
  double C[3][3], Q[3][3];
  get_chart_rotation(chart, C);
  mat3_mul(Q, O, C);
  if (chart->inversion & 1) {
    u = -u;
    v = -v;
  }
  // The same squeeze of an oblate disc as the drawing's.
  if (body == kJupiter || body == kSaturn) {
    const double A = body_flattening(body) * (1.0 - Q[2][2] * Q[2][2]);
    const double p = std::hypot(Q[2][0], Q[2][1]);
    if (p > 0.0 && A > 0.0) {
      const double wx = std::sqrt(A) * Q[2][0] / p, wy = std::sqrt(A) * Q[2][1] / p;
      const double d = u * wx + v * wy;
      u += d * wx;
      v += d * wy;
    }
  }
  const double z2 = 1.0 - u * u - v * v;
  if (z2 < 0.0) return -1;
  const double V[3] = {u, v, std::sqrt(z2)};
  double B[3];
  ephix::multiply_matrix_vector(Q, V, B);
  out[0] = std::atan2(-B[1], B[0]);
  out[1] = ephix::arc_sine(std::clamp(B[2], -1.0, 1.0));
  return body;
}
