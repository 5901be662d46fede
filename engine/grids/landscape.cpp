// The horizon landscape and the ground below the apparent horizon.
#include "engine/grids/landscape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/drawing/device.h"
#include "engine/files/data_files.h"
#include "engine/grids/grid_markings.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "platform/files/paths.h"

int copy_text_line(char* dest, int max, const char* src) {
  int n = 0;
  int copied = 0;
  while (static_cast<unsigned char>(src[n]) >= 32 && copied < max - 1) dest[copied++] = src[n++];
  if (max > 0) dest[copied] = '\0';
  // The rest of a line cut short by its length or a control character.
  while (src[n] && src[n] != '\r' && src[n] != '\n') ++n;
  while (src[n] == '\r' || src[n] == '\n') ++n;
  return n;
}

namespace {

constexpr double kDeg = angles::RADIANS_PER_DEGREE;
// The band of ground is drawn in cells of at most 18 degrees, and the
// horizon edge of a cell gets a point every 6 degrees.
constexpr double kGroundCell = angles::PI / 10.0;
constexpr double kHorizonStep = angles::PI / 30.0;

// What the interpretation of a text sees of the chart: the view's bounds in
// the horizon frame and, when testing, the direction under test.
struct LandscapeView {
  double lon_lo;
  double lon_hi;
  double lat_lo;
  double lat_hi;
  double centre[2];
  bool test;
};

// The colour of columns 4 onward of a command line: R G B in 0..63.
uint32_t line_colour(const char* line) {
  int rgb[3] = {0, 0, 0};
  if (std::strlen(line) > 4) std::sscanf(line + 4, "%d %d %d", &rgb[0], &rgb[1], &rgb[2]);
  for (int& c : rgb) c = std::clamp(c, 0, 63);
  return uint32_t(4 * rgb[0]) | uint32_t(4 * rgb[1]) << 8 | uint32_t(4 * rgb[2]) << 16;
}

// A palette index from a file, held to the palette.
int palette_index(int index) { return std::clamp(index, 0, 255); }

// Integer pixels of a projected point, y from the top.
struct Pixel {
  int x;
  int y;
  bool ok;
};

void fill_ground_pixels(ChartInfo* chart, uint32_t colorref, bool in_horizon_frame);

Pixel project(const ChartInfo* chart, double az, double alt) {
  const double pos[2] = {az, alt};
  Pixel p;
  p.ok = project_to_pixel(chart, pos, &p.x, &p.y) == 0;
  return p;
}

// On paper the ground and the landscape are a light tint of their colours:
// a quarter of the way from white, so that the chart's ink stays readable
// over them and half a page is not covered in black.  (A PostScript page
// turns every fill into a grey of its own.)
uint32_t paper_tint(const OutputDevice* dev, uint32_t colorref) {
  if (!dev || dev->output_kind != OUTPUT_PRINTER || dev->ps_file) return colorref;
  uint32_t tint = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = colorref >> shift & 0xFF;
    tint |= (0xFF - (0xFF - c) / 4) << shift;
  }
  return tint;
}

// Fills a closed ring of pixels, leaving out points that repeat the one
// before them (a shape seen small becomes a few pixels).
void fill_ring(OutputDevice* dev, uint32_t colorref, std::vector<DevicePoint>& ring) {
  if (ring.empty()) return;
  colorref = paper_tint(dev, colorref);
  ring.push_back(ring.front());
  std::vector<DevicePoint> thin;
  thin.reserve(ring.size());
  for (const DevicePoint& p : ring) {
    if (thin.empty() || thin.back().x != p.x || thin.back().y != p.y) thin.push_back(p);
  }
  if (thin.size() >= 3) draw_polygon(dev, int32_t(colorref), int(thin.size()), thin.data(), 0);
}

// The next line of a text into line; false at its end.
bool next_line(const char*& p, char* line, int size) {
  const int used = copy_text_line(line, size, p);
  if (used == 0) return false;
  p += used;
  return true;
}

// The text after the object line "o<name>" in objects, or null.
const char* find_object(const char* objects, const char* name) {
  if (!objects) return nullptr;
  char line[OBJECT_LINE_SIZE];
  const char* p = objects;
  while (next_line(p, line, sizeof line)) {
    if (line[0] == 'o' && std::strcmp(line + 1, name) == 0) return p;
  }
  return nullptr;
}

int interpret(ChartInfo* chart, const LandscapeView& view, const char* text, const char* objects, double base_az,
              double base_alt, double scale, int depth, int& inserts);

// One interpretation of a landscape text (or of an object inserted into
// one): where it is placed and how large, and the text still to read.
struct Interpretation {
  ChartInfo* chart;
  const LandscapeView& view;
  const char* objects;
  double base_az, base_alt;
  double scale, abs_scale;
  int depth;
  int& inserts;
  const char* p;                    // the next line
  std::vector<double> points = {};  // azimuth, altitude pairs
  std::vector<DevicePoint> pixels = {};
  int covered = 0;
};

// An 'r' line: the range of azimuth and altitude the text draws in (the
// base azimuth is moved by whole turns next to the view); false when the
// range lies outside the view, and the text is read no further.
bool range_in_view(Interpretation& in, const char* line) {
  const LandscapeView& view = in.view;
  double a1 = 0, b1 = 0, a2 = 0, b2 = 0;
  std::sscanf(line + 1, "%lf %lf %lf %lf", &a1, &b1, &a2, &b2);
  a1 *= kDeg * in.scale;
  a2 *= kDeg * in.scale;
  if (a1 > a2) std::swap(a1, a2);
  b1 *= kDeg * in.abs_scale;
  b2 *= kDeg * in.abs_scale;
  const double middle = (view.lon_lo + view.lon_hi) / 2.0;
  in.base_az = angles::wrap_pi(in.base_az - middle) + middle;
  return !(a1 + in.base_az > view.lon_hi || a2 + in.base_az < view.lon_lo || b1 + in.base_alt > view.lat_hi ||
           b2 + in.base_alt < view.lat_lo);
}

// The count point lines of a shape into in.points (the first
// LANDSCAPE_POINT_LIMIT of them), the radius of the last into *radius:
// false when a number is not finite.
bool read_shape_points(Interpretation& in, int count, double* radius) {
  char line[LANDSCAPE_LINE_SIZE];
  in.points.clear();
  bool finite = true;
  for (int n = 0; n < count; ++n) {
    if (!next_line(in.p, line, sizeof line)) break;
    if (n >= LANDSCAPE_POINT_LIMIT) continue;  // the rest of a long shape is passed over
    double a = 0, b = 0, r = 0;
    std::sscanf(line, "%lf %lf %lf", &a, &b, &r);
    in.points.push_back(in.base_az + a * kDeg * in.scale);
    in.points.push_back(in.base_alt + b * kDeg * in.abs_scale);
    *radius = r * kDeg * in.abs_scale;
    finite = finite && std::isfinite(in.points[in.points.size() - 2]) && std::isfinite(in.points.back()) &&
             std::isfinite(*radius);
  }
  return finite;
}

// Whether the filled shape ('f') or the disc ('c') of the n points covers
// the direction the view tests.
bool shape_covers(Interpretation& in, char command, size_t n, double radius) {
  const LandscapeView& view = in.view;
  std::vector<double>& points = in.points;
  // The shape is moved by whole turns next to the direction tested: its
  // first point next to it, every further point next to the one before, so
  // that a shape across the opposite azimuth stays whole.
  points[0] = angles::wrap_near(points[0], view.centre[0]);
  for (size_t k = 1; k < n; ++k) points[2 * k] = angles::wrap_near(points[2 * k], points[2 * k - 2]);
  if (command == 'f') {
    int crossings = 0;
    for (size_t k = 0; k < n; ++k) crossings += crosses_ray(&points[2 * k], &points[2 * ((k + 1) % n)], view.centre);
    return crossings % 2 != 0;
  }
  if (command == 'c') {
    double distance = 0.0;
    angles::get_separation(view.centre, points.data(), &distance, nullptr);
    return std::fabs(view.centre[1] - points[1]) < radius && distance < radius;
  }
  return false;
}

// The line ('l'), filled shape ('f') or disc ('c') of the n points, drawn
// when any of them is on the chart.
void draw_shape(Interpretation& in, char command, size_t n, double radius, int palette, uint32_t colour) {
  ChartInfo* chart = in.chart;
  OutputDevice* dev = chart->device;
  std::vector<DevicePoint>& pixels = in.pixels;
  pixels.clear();
  bool any = false;
  for (size_t k = 0; k < n; ++k) {
    const Pixel px = project(chart, in.points[2 * k], in.points[2 * k + 1]);
    any = any || px.ok;
    pixels.push_back({px.x, px.y});
  }
  if (!any) return;
  if (command == 'l') {
    set_colour(dev, palette);
    move_to(dev, pixels[0].x, pixels[0].y);
    for (size_t k = 1; k < n; ++k) line_to(dev, pixels[k].x, pixels[k].y);
  } else if (command == 'f') {
    fill_ring(dev, colour, pixels);
  } else {
    const double r = chart->projection.scale * radius;
    set_colour(dev, palette);
    fill_disc(dev, pixels[0].x, pixels[0].y, int32_t(std::min(r * r, 2e9)));
  }
}

// A 'c' (disc), 'l' (line) or 'f' (filled shape) line and its points:
// drawn, or tested against the view's direction.
void landscape_shape(Interpretation& in, char command, const char* line, uint32_t colour) {
  int count = 1, palette = 0;
  if (command == 'c') palette = std::atoi(line + 1);
  else std::sscanf(line + 1, "%d %d", &count, &palette);
  palette = palette_index(palette);
  count = std::max(count, 0);
  if (count > LANDSCAPE_POINT_LIMIT)
    debug_log("Horizon file: a shape of %d points, the first %d are used", count, LANDSCAPE_POINT_LIMIT);
  double radius = 0.0;
  const bool finite = read_shape_points(in, count, &radius);
  const size_t n = in.points.size() / 2;
  if (n == 0) return;
  if (!finite) {
    // An infinite or undefined number has no place on the chart: the
    // whole shape is left out.
    debug_log("Horizon file: a shape with a number that is not finite is left out");
    return;
  }
  if (in.view.test) {
    if (shape_covers(in, command, n, radius)) in.covered = 1;
    return;
  }
  draw_shape(in, command, n, radius, palette, colour);
}

// An 'h' line and the profile after it, to "hend": the ground up to each
// azimuth's altitude, filled between one point and the next.
void horizon_profile(Interpretation& in, uint32_t colour) {
  ChartInfo* chart = in.chart;
  char line[LANDSCAPE_LINE_SIZE];
  bool have_previous = false;
  double prev_az = 0.0, prev_alt = 0.0;
  while (next_line(in.p, line, sizeof line)) {
    if (std::strncmp(line, "hend", 4) == 0) break;
    double a = 0, b = 0;
    std::sscanf(line, "%lf %lf", &a, &b);
    const double az = a * kDeg, alt = in.base_alt + b * kDeg;
    if (!std::isfinite(az) || !std::isfinite(alt)) continue;  // a damaged point of the profile
    if (have_previous && !in.view.test) {
      const Pixel quad[4] = {project(chart, az, in.base_alt), project(chart, az, alt),
                             project(chart, prev_az, prev_alt), project(chart, prev_az, in.base_alt)};
      if (quad[0].ok && quad[1].ok && quad[2].ok && quad[3].ok) {
        in.pixels.clear();
        for (const Pixel& q : quad) in.pixels.push_back({q.x, q.y});
        fill_ring(chart->device, colour, in.pixels);
      }
    }
    have_previous = true;
    prev_az = az;
    prev_alt = alt;
  }
}

// An 'i' line: the object it names, interpreted at its place and scale.
void insert_object(Interpretation& in, const char* line) {
  char name[LANDSCAPE_LINE_SIZE];
  size_t len = 0;
  while (static_cast<unsigned char>(line[1 + len]) > ' ') {
    name[len] = line[1 + len];
    ++len;
  }
  name[len] = '\0';
  if (len == 0) return;
  double da = 0, db = 0, s = 0;
  std::sscanf(line + 1 + len, "%lf %lf %lf", &da, &db, &s);
  // Every insertion asked for counts, the refused ones too, so that a file
  // that inserts objects into themselves ends soon and is reported once.
  if (in.inserts <= 0) return;
  if (--in.inserts == 0)
    debug_log("Horizon file: more than %d objects inserted, the rest are left out", LANDSCAPE_INSERT_LIMIT);
  if (in.depth >= LANDSCAPE_INSERT_DEPTH) {
    // Objects that insert each other without end: none is inserted any
    // more.
    debug_log("Horizon file: object %s lies more than %d insertions deep", name, LANDSCAPE_INSERT_DEPTH);
    in.inserts = 0;
    return;
  }
  const double object_az = in.base_az + da * kDeg * in.scale, object_alt = in.base_alt + db * kDeg * in.scale;
  const double object_scale = in.scale * s;
  if (!std::isfinite(object_az) || !std::isfinite(object_alt) || !std::isfinite(object_scale) ||
      std::fabs(object_scale) > LANDSCAPE_SCALE_LIMIT) {
    // An object that inserts itself at a large scale would grow without
    // bound.
    debug_log("Horizon file: object %s is not inserted at scale %g", name, object_scale);
    return;
  }
  const char* object = find_object(in.objects, name);
  if (object &&
      interpret(in.chart, in.view, object, in.objects, object_az, object_alt, object_scale, in.depth + 1, in.inserts))
    in.covered = 1;
}

// inserts counts down the objects an interpretation may still insert.
int interpret(ChartInfo* chart, const LandscapeView& view, const char* text, const char* objects, double base_az,
              double base_alt, double scale, int depth, int& inserts) {
  Interpretation in = {
      .chart = chart,
      .view = view,
      .objects = objects,
      .base_az = base_az,
      .base_alt = base_alt,
      .scale = scale,
      .abs_scale = std::fabs(scale),
      .depth = depth,
      .inserts = inserts,
      .p = text,
  };
  char line[LANDSCAPE_LINE_SIZE];
  while (next_line(in.p, line, sizeof line)) {
    const char command = line[0];
    if (!command) continue;
    const uint32_t colour = line_colour(line);
    switch (command) {
      case 'r':
        if (!range_in_view(in, line)) return in.covered;
        break;
      case 'c':
      case 'l':
      case 'f': landscape_shape(in, command, line, colour); break;
      case 'g':
        if (!view.test) fill_ground(chart, colour);
        break;
      case 'h': horizon_profile(in, colour); break;
      case 'i': insert_object(in, line); break;
      case 'e': return in.covered;
      default: break;
    }
  }
  return in.covered;
}

using platform::FileStamp;

// The first line (from 1) of a horizon file that holds control characters
// (other than tabs): 0 when none does.  Lines the reader does not know are
// remarks, but random bytes or a binary file show at once.
long first_line_not_horizon(const std::string& text) {
  long index = 1;
  for (size_t at = 0; at < text.size(); ++index) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty()) continue;
    for (const char c : line)
      if ((static_cast<unsigned char>(c) < ' ' && c != '\t') || c == '\x7f') return index;
  }
  return 0;
}

// Brings text up to date with the file name: it is read again only when
// its stamp differs from stamp.  False when the file is not there.
bool refresh_file(const std::string& name, std::string& text, FileStamp& stamp) {
  // A working copy unchanged since it was read is known by its stamp alone,
  // without opening it: every redraw comes here.
  if (stamp.present && platform::stamp_settled(stamp) && platform::file_stamp(bare_name(name)) == stamp) return true;
  std::FILE* file = open_local_copy(name, "rb");
  if (file && refuse_over_size(file, bare_name(name), HORIZON_FILE_SIZE_LIMIT)) {
    std::fclose(file);
    file = nullptr;
  }
  if (!file) {
    stamp = FileStamp{};
    text.clear();
    return false;
  }
  FileStamp now = platform::file_stamp(file);
  // A stamp of the last moments may hide a rewrite of the same moment.
  if (now.present && now == stamp && platform::stamp_settled(stamp)) {
    std::fclose(file);
    return true;
  }
  text.clear();
  if (!read_rest_of_file(file, text)) {
    debug_log("Horizon file %s cannot be read", name.c_str());
    text.clear();
    now = FileStamp{};
  } else if (const long junk = first_line_not_horizon(text); junk > 0) {
    // Not drawn, and the user told once which file and line.
    report_refused_file(bare_name(name),
                        format_text(2570, "%ld", junk).value_or("line " + std::to_string(junk) + " is no horizon line"));
    text.clear();
    now = FileStamp{};
  }
  std::fclose(file);
  stamp = now;
  return now.present;
}

struct HorizonCache {
  HorizonFiles files;
  std::string landscape_name;
  FileStamp landscape_stamp;
  FileStamp objects_stamp;
  // The chart and time of the last landscape test.
  const ChartInfo* tested_chart = nullptr;
  double tested_jd = 0.0;
};
HorizonCache horizon_cache;

std::string body_file(const char* pattern, int body) {
  char name[40];
  std::snprintf(name, sizeof name, pattern, body);
  return name;
}

}  // namespace

bool ground_by_pixels(const ProjectionInfo& proj) {
  // On the plate carree the cells of the horizon frame do not lie whole on
  // the chart; on the azimuthal equidistant plane the cells reaching down to
  // the nadir meet at its rim, which is no single point; on the orthographic
  // disc the cells that cross its limb fold back over the sky: the ground is
  // found pixel by pixel there.
  return proj.linear_scale == 0.0 &&
         (proj.type == PROJECTION_PLATE_CARREE || proj.type == PROJECTION_AZIMUTHAL_EQUIDISTANT ||
          proj.type == PROJECTION_ORTHOGRAPHIC);
}

int crosses_ray(const double a[2], const double b[2], const double p[2]) {
  const bool a_above = a[1] > p[1];
  const bool b_above = b[1] > p[1];
  if (a_above == b_above) return 0;
  const double az = a[0] + (p[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
  return az < p[0] ? 1 : 0;
}

int draw_landscape(ChartInfo* chart, const char* text, const char* objects, double base_az, double base_alt,
                   double scale) {
  if (!text) return 0;
  const ProjectionInfo& proj = chart->projection;
  LandscapeView view{proj.ra_min,
                     proj.ra_max,
                     proj.dec_min,
                     proj.dec_max,
                     {proj.centre_ra, proj.centre_dec},
                     chart->identify_pass != 0};
  int inserts = LANDSCAPE_INSERT_LIMIT;
  return interpret(chart, view, text, objects, base_az, base_alt, scale, 0, inserts);
}

void fill_ground(ChartInfo* chart, uint32_t colorref) {
  if (chart->identify_pass) return;
  const ProjectionInfo& proj = chart->projection;
  if (ground_by_pixels(proj)) {
    fill_ground_pixels(chart, colorref, proj.frame_matrix != nullptr);
    return;
  }
  const double h = horizon_altitude(chart);
  const double lon_lo = proj.ra_min;
  const double w = proj.ra_max - proj.ra_min;
  double top = std::min(proj.dec_max, h);
  if (proj.dec_min > h || !(w > 0.0)) return;
  // The cells' edges are straight on the chart: their lowest row reaches a
  // horizon step past the view's lowest latitude, so that its chords do not
  // leave sky in the chart's corners.
  const double bottom = std::max(proj.dec_min - kHorizonStep, -angles::HALF_PI);
  double band = top - bottom;
  if (band > angles::PI / 6.0) {
    top = h;
    band = h + angles::HALF_PI;
  }
  const double cell_w = w > kGroundCell ? w / std::ceil(w / kGroundCell) : w;
  const double cell_h = band > kGroundCell ? band / std::ceil(band / kGroundCell) : band;
  if (!(cell_h > 0.0)) return;
  const double band_bottom = top - band;
  std::vector<DevicePoint> ring;
  for (double row = top; row - cell_h / 2.0 > band_bottom; row -= cell_h) {
    const double low = std::max(row - cell_h, -angles::HALF_PI);
    for (double l = lon_lo; l + cell_w / 2.0 < proj.ra_max; l += cell_w) {
      const Pixel corners[4] = {project(chart, l + cell_w, row), project(chart, l + cell_w, low),
                                project(chart, l, low), project(chart, l, row)};
      if (!corners[0].ok && !corners[1].ok && !corners[2].ok && !corners[3].ok) continue;
      ring.clear();
      for (const Pixel& c : corners) ring.push_back({c.x, c.y});
      if (row == h && cell_w > kHorizonStep) {
        // The horizon edge bends: points along it from l toward l + w.
        const int steps = static_cast<int>(std::ceil(cell_w / kHorizonStep));
        for (int i = 1; i < steps; ++i) {
          const Pixel px = project(chart, l + cell_w * i / steps, row);
          ring.push_back({px.x, px.y});
        }
      }
      fill_ring(chart->device, colorref, ring);
    }
  }
}

namespace {

// The ground pixel by pixel; in_horizon_frame when the projection carries
// the horizon frame's matrix, so that its inverse gives altitudes.
void fill_ground_pixels(ChartInfo* chart, uint32_t colorref, bool in_horizon_frame) {
  if (chart->identify_pass || !chart->device || chart->width <= 0 || chart->height <= 0) return;
  constexpr int kStep = 8;
  const int width = chart->width, height = chart->height;
  const int columns = width / kStep + 2, rows = height / kStep + 2;
  const double h = horizon_altitude(chart);
  // The altitude under a pixel (x, y from the top); false outside the
  // projection, where nothing is filled.
  const HorizonFrame horizon(chart);
  auto altitude_at = [&](double x, double y, double* alt) {
    const double xy[2] = {x, double(height) - y};
    double radec[2], altaz[2] = {0.0, angles::HALF_PI};
    if (unproject_point(&chart->projection, radec, xy) != 0) return false;
    if (!in_horizon_frame) horizon.convert(altaz, radec);
    else altaz[1] = radec[1];
    *alt = altaz[1];
    return true;
  };
  std::vector<double> altitude(size_t(columns) * size_t(rows), angles::HALF_PI);
  std::vector<char> inside(altitude.size(), 0);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const size_t at = size_t(j) * columns + i;
      inside[at] = altitude_at(double(i * kStep), double(j * kStep), &altitude[at]);
    }
  const uint32_t colour = paper_tint(chart->device, colorref);
  for (int y = 0; y < height; ++y) {
    const int j = y / kStep;
    const double fy = double(y % kStep) / kStep;
    int run = -1;
    for (int x = 0; x <= width; ++x) {
      bool below = false;
      if (x < width) {
        const int i = x / kStep;
        const double fx = double(x % kStep) / kStep;
        const size_t at = size_t(j) * columns + i;
        const int corners_inside = inside[at] + inside[at + 1] + inside[at + columns] + inside[at + columns + 1];
        if (corners_inside == 4) {
          const double* a = &altitude[at];
          const double* b = a + columns;
          const double top = a[0] + (a[1] - a[0]) * fx, bottom = b[0] + (b[1] - b[0]) * fx;
          below = top + (bottom - top) * fy < h;
        } else if (corners_inside > 0) {
          // A cell across the rim of the projection: each pixel by itself.
          double alt = 0.0;
          below = altitude_at(double(x), double(y), &alt) && alt < h;
        }
      }
      if (below && run < 0) run = x;
      if (!below && run >= 0) {
        fill_rect(chart->device, run, y, x, y + 1, colour);
        run = -1;
      }
    }
  }
}

}  // namespace

void fill_ground_by_pixels(ChartInfo* chart, uint32_t colorref) { fill_ground_pixels(chart, colorref, false); }

void load_horizon_files(int body, char** landscape, char** objects) {
  *landscape = nullptr;
  *objects = nullptr;
  if (body != 3) {
    *landscape = load_whole_file(body_file("text\\horizo%02d.dat", body));
    if (*landscape) {
      *objects = load_whole_file(body_file("text\\object%02d.dat", body));
      return;
    }
  }
  *landscape = load_whole_file("text\\horizon.dat");
  if (*landscape) *objects = load_whole_file("text\\objects.dat");
}

const HorizonFiles* cached_horizon_files(int body) {
  HorizonCache& cache = horizon_cache;
  if (cache.files.body != body) {
    cache = HorizonCache{};
    cache.files.body = body;
  }
  std::string landscape_name = "text\\horizon.dat", objects_name = "text\\objects.dat";
  if (body != 3) {
    std::string own = body_file("text\\horizo%02d.dat", body);
    std::FILE* probe = open_local_copy(own, "rb");
    if (probe) {
      std::fclose(probe);
      landscape_name = own;
      objects_name = body_file("text\\object%02d.dat", body);
    }
  }
  if (landscape_name != cache.landscape_name) {
    cache.landscape_name = landscape_name;
    cache.landscape_stamp = FileStamp{};
    cache.objects_stamp = FileStamp{};
  }
  cache.files.has_landscape = refresh_file(landscape_name, cache.files.landscape, cache.landscape_stamp);
  if (cache.files.has_landscape) refresh_file(objects_name, cache.files.objects, cache.objects_stamp);
  else cache.files.objects.clear();
  return cache.files.has_landscape ? &cache.files : nullptr;
}

void forget_horizon_files() { horizon_cache = HorizonCache{}; }

int is_behind_landscape(ChartInfo* chart, const double altaz[2]) {
  // The read-out asks for every position under the mouse: while the chart,
  // its time and its observer stay, the files are not looked at again.
  HorizonCache& cache = horizon_cache;
  const bool same = cache.tested_chart == chart && cache.tested_jd == chart->jd && cache.files.body == chart->home_body;
  const HorizonFiles* files =
      same ? (cache.files.has_landscape ? &cache.files : nullptr) : cached_horizon_files(chart->home_body);
  cache.tested_chart = chart;
  cache.tested_jd = chart->jd;
  if (!files) return 0;
  const LandscapeView view{altaz[0], altaz[0], altaz[1], altaz[1], {altaz[0], altaz[1]}, true};
  int inserts = LANDSCAPE_INSERT_LIMIT;
  return interpret(chart, view, files->landscape.c_str(), files->objects.c_str(), 0.0, horizon_altitude(chart), 1.0, 0,
                   inserts);
}
