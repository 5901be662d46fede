#include "engine/drawing/chart_marks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/sky_background.h"
#include "engine/drawing/symbols.h"
#include "engine/files/settings.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"

namespace {

// Numbers of the chart border and the CCD frame among the markings
// (found type FOUND_MARKING).
constexpr int32_t kFoundNumberBorder = 10;
constexpr int32_t kFoundNumberCcd = 11;

constexpr int32_t kCcdFollowsCentre = 2;

bool printing(const OutputDevice* dev) { return dev->output_kind == OUTPUT_PRINTER; }

// ---------------------------------------------------------------- CCD frames

struct GuiderChipDefinition {
  double a, b;  // chip centre offset, in frame widths and heights
  double w, h;  // chip size relative to the frame
  int columns, rows;
};

// The largest offset and size of a guider chip, in frame sizes: a chip
// further off, larger, or not a number at all (a damaged setting) is none.
constexpr double kGuiderChipLimit = 1000.0;

bool parse_guider_chip(const char* text, GuiderChipDefinition* chip) {
  if (!text || std::sscanf(text, "%lf,%lf,%lf,%lf,%d,%d", &chip->a, &chip->b, &chip->w, &chip->h, &chip->columns,
                           &chip->rows) != 6)
    return false;
  for (double v : {chip->a, chip->b, chip->w, chip->h}) {
    if (!(std::fabs(v) <= kGuiderChipLimit)) return false;
  }
  return true;
}

// The guider chip of the chart's camera: the GUIDER_CHIP setting, else the
// built-in chip of the camera code.
bool guider_chip_of(const ChartInfo* chart, GuiderChipDefinition* chip) {
  const char* text = get_setting("GUIDER_CHIP");
  if (!text || !*text) {
    switch (chart->ccd2_ints[2]) {
      case 701:
      case 702: text = "0,1.3038,.3823,.5746,192,165"; break;
      case 801:
      case 802: text = "0,.9006,.1912,.2873,192,165"; break;
      case 901: text = "0,.9082,.2581,.2581,192,165"; break;
      default: return false;
    }
  }
  return parse_guider_chip(text, chip);
}

struct FrameOutline {
  double corners[5][2];  // P0..P3, closed back to P0; y downward
  int columns;
  int rows;
};

// One clipped segment; false when it lies wholly outside.
bool clipped(const double a[2], const double b[2], double width, double height, double seg[4]) {
  seg[0] = a[0];
  seg[1] = a[1];
  seg[2] = b[0];
  seg[3] = b[1];
  return clip_segment(seg, width, height) == 0;
}

void draw_clipped_line(OutputDevice* dev, const double a[2], const double b[2]) {
  double seg[4];
  if (!clipped(a, b, dev->width, dev->height, seg)) return;
  move_to(dev, int(std::trunc(seg[0])), int(std::trunc(seg[1])));
  line_to(dev, int(std::trunc(seg[2])), int(std::trunc(seg[3])));
}

// A pixel grid is drawn only while its lines stand a screen pixel apart
// (a denser one would only fill the frame) and are no more than this many
// each way: a frame far larger than the chart needs no more.
constexpr int kMaxGridLines = 16384;

bool grid_lines_apart(int count, const double from[2], const double to[2]) {
  return count <= kMaxGridLines && count <= std::hypot(to[0] - from[0], to[1] - from[1]);
}

void draw_frame(OutputDevice* dev, const FrameOutline& frame, int colour, bool grid) {
  const auto& p = frame.corners;
  if (grid && frame.columns > 1 && frame.rows > 1 && grid_lines_apart(frame.columns, p[0], p[3]) &&
      grid_lines_apart(frame.rows, p[1], p[0])) {
    select_pen(dev, make_pen_code(blend_colour(palette_colour(colour), dev->background_colour, 128), 0, 1));
    for (int i = 1; i < frame.columns; ++i) {
      const double t = double(i) / frame.columns;
      const double a[2] = {p[0][0] + t * (p[3][0] - p[0][0]), p[0][1] + t * (p[3][1] - p[0][1])};
      const double b[2] = {p[1][0] + t * (p[2][0] - p[1][0]), p[1][1] + t * (p[2][1] - p[1][1])};
      draw_clipped_line(dev, a, b);
    }
    for (int j = 1; j < frame.rows; ++j) {
      const double t = double(j) / frame.rows;
      const double a[2] = {p[1][0] + t * (p[0][0] - p[1][0]), p[1][1] + t * (p[0][1] - p[1][1])};
      const double b[2] = {p[2][0] + t * (p[3][0] - p[2][0]), p[2][1] + t * (p[3][1] - p[2][1])};
      draw_clipped_line(dev, a, b);
    }
  }
  set_colour(dev, colour);
  for (int k = 0; k < 4; ++k) draw_clipped_line(dev, p[k], p[k + 1]);
}

}  // namespace

// ---------------------------------------------------------------- marks

namespace {

// The full size of a cursor mark in pixels.
constexpr double kMarkPixels = 32.0;

// The symbol of a setting (the cross mark when it is empty), drawn in XOR
// in the cursor colour, unless printing.
void draw_mark_symbol(ChartInfo* chart, const char* setting, int x, int y) {
  OutputDevice* dev = chart->device;
  const char* text = get_setting(setting);
  if (!text || !*text) text = CROSS_MARK_SYMBOL;
  int colour = chart->element_colours[ELEMENT_CURSOR];
  const bool xor_drawing = !printing(dev);
  if (xor_drawing) {
    set_xor_mode(dev, 1);
    if (dev->colour_mode & 1) colour = 0;
    // XOR with black changes nothing: a cursor colour of black (the
    // shipped chart's) marks in the foreground colour instead.
    if (palette_colour(colour) == 0) colour = dev->foreground_index;
  }
  set_colour(dev, colour);
  // A mark's units are pixels (its built-in cross reaches 32 from the
  // centre): its size is 32 pixels at the least, also where the chart's
  // line width, from which fixed-size symbols take theirs, is 0.
  const double scale = std::fabs(chart->projection.scale);
  const double size = scale > 0.0 && std::isfinite(scale) ? (kMarkPixels + 0.5) / scale : 0.0;
  draw_symbol(chart, text, x, y, size, size);
  if (xor_drawing) set_xor_mode(dev, 0);
}

}  // namespace

void draw_pick_mark(ChartInfo* chart, int x, int y) {
  if (chart->device) draw_mark_symbol(chart, "PICK_SYMBOL", x, y);
}

void draw_cursor_symbol(ChartInfo* chart, int x, int y) {
  OutputDevice* dev = chart->device;
  if (!dev) return;

  const char* setting = y == -2 ? "PICK_SYMBOL" : "XHAIR_SYMBOL";
  if (x == -1 && y == -1) {
    x = chart->width / 2;
    y = chart->height / 2;
  } else if (x == -1 && y == -2) {
    x = chart->found.found_x;
    y = chart->height - chart->found.found_y;
  }
  draw_mark_symbol(chart, setting, x, y);
}

int clip_segment(double seg[4], double width, double height) {
  // Against x >= 0, x <= width, y >= 0, y <= height in turn; an end beyond
  // the edge moves to where the segment crosses it.
  for (int edge = 0; edge < 4; ++edge) {
    const int axis = edge / 2;  // 0: x, 1: y
    const double limit = edge % 2 == 0 ? 0.0 : (axis == 0 ? width : height);
    const bool low = edge % 2 == 0;
    double* p1 = seg;
    double* p2 = seg + 2;
    const bool out1 = low ? p1[axis] < limit : p1[axis] > limit;
    const bool out2 = low ? p2[axis] < limit : p2[axis] > limit;
    if (out1 && out2) return -1;
    if (!out1 && !out2) continue;
    double* outer = out1 ? p1 : p2;
    const double* inner = out1 ? p2 : p1;
    const double t = (limit - inner[axis]) / (outer[axis] - inner[axis]);
    outer[1 - axis] = inner[1 - axis] + t * (outer[1 - axis] - inner[1 - axis]);
    outer[axis] = limit;
  }
  return 0;
}

void draw_ccd_frames(ChartInfo* chart) {
  OutputDevice* dev = chart->device;
  const ProjectionInfo& proj = chart->projection;
  // 1. Half sizes in pixels and the centre.
  double hw = chart->frame_values[2] * proj.scale * std::numbers::pi / 360.0;
  double hh = chart->frame_values[3] * proj.scale * std::numbers::pi / 360.0;
  if (chart->ccd_frame_flags & kCcdFollowsCentre) {
    chart->frame_values[0] = proj.centre_ra;
    chart->frame_values[1] = proj.centre_dec;
  }
  const double centre_radec[2] = {chart->frame_values[0], chart->frame_values[1]};
  double xy[2];
  if (project_point(&proj, xy, centre_radec) != 0) return;
  double cx = xy[0];
  double cy = chart->height - xy[1];

  // 2. The frame's turn on the chart.
  double phi = proj.rotation - chart->frame_value_5;
  if (chart->inversion & 2) phi = -phi;
  const double C = std::cos(phi), S = std::sin(phi);

  // 3, 4. The CCD itself, then its guider chip.
  FrameOutline frames[2];
  int frame_count = 0;
  GuiderChipDefinition chip{};
  const bool has_chip = guider_chip_of(chart, &chip);
  for (int k = 0; k < (has_chip ? 2 : 1); ++k) {
    int columns = chart->ccd2_ints[0], rows = chart->ccd2_ints[1];
    if (k == 1) {
      cx += 2 * chip.a * hw * C + 2 * chip.b * hh * S;
      cy += 2 * chip.a * hw * S - 2 * chip.b * hh * C;
      hw *= chip.w;
      hh *= chip.h;
      columns = chip.columns;
      rows = chip.rows;
    }
    // 5. Corners, used only when the frame may overlap the chart.
    FrameOutline f{};
    const double d0x = C * hw - S * hh, d0y = C * hh + S * hw;
    const double d1x = C * hw + S * hh, d1y = S * hw - C * hh;
    const double corners[4][2] = {
        {cx + d0x, cy + d0y}, {cx + d1x, cy + d1y}, {cx - d0x, cy - d0y}, {cx - d1x, cy - d1y}};
    for (int i = 0; i < 5; ++i) {
      f.corners[i][0] = corners[i % 4][0];
      f.corners[i][1] = corners[i % 4][1];
    }
    f.columns = columns;
    f.rows = rows;
    if (polygon_outcode(chart, 4, &f.corners[0][0]) == 15) frames[frame_count++] = f;
  }

  if (!chart->identify_pass) {
    // 6. Drawing pass.
    if (!dev || frame_count == 0) return;
    const bool xor_drawing = !printing(dev);
    int colour = chart->element_colours[ELEMENT_CCD];
    if (xor_drawing) {
      set_xor_mode(dev, 1);
      if (dev->colour_mode & 1) colour = 0;
    }
    for (int k = 0; k < frame_count; ++k)
      draw_frame(dev, frames[k], colour, (chart->mark2_flags & MARK2_CCD_GRID) != 0);
    if (xor_drawing) set_xor_mode(dev, 0);
    return;
  }

  // 7. Identify pass: the side nearest to the click.
  const int px = chart->found.click_x;
  const int py = chart->height - chart->found.click_y;
  int best = -1, best_x = 0, best_y = 0;
  for (int k = 0; k < frame_count; ++k) {
    for (int i = 0; i < 4; ++i) {
      double seg[4];
      if (!clipped(frames[k].corners[i], frames[k].corners[i + 1], chart->width, chart->height, seg)) continue;
      int fx, fy;
      const int d2 = point_segment_dist2(px, py, int(std::trunc(seg[0])), int(std::trunc(seg[1])),
                                         int(std::trunc(seg[2])), int(std::trunc(seg[3])), &fx, &fy);
      if (best < 0 || d2 < best) {
        best = d2;
        best_x = fx;
        best_y = fy;
      }
    }
  }
  if (best < 0) return;
  // A click right on a side (distance 0) is a hit like any other.
  const double d = line_hit_score(double(best));
  if (d < chart->best_distance && d > chart->lower_bound) {
    chart->best_distance = d;
    chart->found.number = kFoundNumberCcd;
    chart->found.type = FOUND_MARKING;
    chart->found.hit_kind = -1;
    chart->found.found_x = int16_t(std::clamp(best_x, -32767, 32767));
    chart->found.found_y = int16_t(std::clamp(chart->height - best_y, -32767, 32767));
  }
}

void draw_centre_marks(ChartInfo* chart) {
  OutputDevice* dev = chart->device;
  const bool identify = chart->identify_pass != 0;
  const int cx = chart->width / 2, cy = chart->height / 2;

  // 1. The chart border.
  if (chart->display_flags & MARKING_BORDER) {
    if (identify) {
      const FoundObject& f = chart->found;
      const double d =
          std::min({int(f.click_x), int(f.click_y), chart->width - f.click_x, chart->height - f.click_y}) + LINE_HIT_RANK;
      if (d < chart->best_distance && d > chart->lower_bound) {
        chart->best_distance = d;
        chart->found.number = kFoundNumberBorder;
        chart->found.found_x = -1;
        chart->found.found_y = -1;
        chart->found.type = FOUND_MARKING;
        chart->found.hit_kind = -1;
      }
    } else if (dev) {
      draw_rect(dev, chart->element_colours[ELEMENT_BORDER], 0, 0, chart->width - 1, chart->height - 1);
    }
  }

  // 2. Finder rings at the centre.
  if ((chart->mark2_flags & MARK2_FINDER) && !identify) draw_finder_rings(chart, cx, cy, 1);

  // 3. Eyepiece circles: the stereographic radius of each field's edge,
  // half the field's diameter away from the centre.
  if (!identify && dev) {
    const int count = std::clamp(chart->aperture_count, 0, int(chart->aperture_list.size()));
    for (int i = 0; i < count; ++i) {
      const double diameter = chart->aperture_list[size_t(i)];
      if (diameter == 0.0) continue;
      if (chart->abort_callback && chart->abort_callback(chart) != 0) continue;
      const double half = diameter * std::numbers::pi / 360.0;
      const double r = 2.0 * std::sin(half) / (std::cos(half) + 1.0) * std::fabs(chart->projection.scale);
      if (!(r < 32767.0)) continue;
      set_colour(dev, chart->element_colours[ELEMENT_EYEPIECE]);
      draw_circle(dev, cx, cy, int(r));
    }
  }

  // 4. CCD frames.
  if ((chart->mark2_flags & MARK2_CCD) && !chart->earth_map_mode) draw_ccd_frames(chart);

  // 5. The cross-hair at the centre.
  if ((chart->display_flags & MARKING_CROSS_HAIR) && !identify) draw_cursor_symbol(chart, -1, -1);
}

int polygon_outcode(const ChartInfo* chart, int n, const double* points) {
  int code = 0;
  for (int i = 0; i < n && code != 15; ++i) {
    const double x = points[2 * i];
    const double y = points[2 * i + 1];
    if (x > 0.0) code |= 1;
    if (y > 0.0) code |= 2;
    if (x < chart->width) code |= 4;
    if (y < chart->height) code |= 8;
  }
  return code;
}
