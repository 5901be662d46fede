// Grid markings along the chart's border: ticks and the values of the grid
// lines where they cross it.
#include "engine/grids/grid_border_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/packed_positions.h"
#include "engine/grids/grid_markings.h"
#include "engine/sky/projection.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "platform/drawing/draw_context.h"

namespace {

constexpr double kRadiansPerPacked = angles::RADIANS_PER_DEGREE * 1e-5;
constexpr int64_t kSeamWidth = 9000000;  // 90 degrees
// Seconds of time per radian.
constexpr double kTimeSecondsPerRadian = angles::HOURS_PER_RADIAN * 3600.0;
// Tenths of a degree per radian.
constexpr double kTenthsPerRadian = 10.0 * angles::DEGREES_PER_RADIAN;
// The bit of the side-label word (the chart's third legend value, whose low
// four bits are the margins dialog's side checks) that puts printed labels
// into the page margin.
constexpr int32_t kLabelsInMargin = 16;
// Margin alignment of each edge for labels outside the chart.
constexpr int32_t kMarginAlign[4] = {1, 16, 33, 18};
// How far along its grid line a label is turned, radians.
constexpr double kLabelDirection = 0.01;

// True while labels are written into the margins of a printed page.
bool wide_label_clip = false;

bool is_printing(const OutputDevice* dev) { return dev->output_kind == OUTPUT_PRINTER || dev->ps_file; }

// A whole number of a finite double held well inside the long long range.
long long whole(double value) {
  if (!(value == value)) return 0;
  return static_cast<long long>(std::clamp(value, -1e15, 1e15));
}

int pixel_of(double value) { return static_cast<int>(std::clamp(std::trunc(value), -32767.0, 32767.0)); }

// The length of a label on the device, in pixels: measured where the device
// draws on a context, else counted in the font's average widths.
double text_width(OutputDevice* dev, const char* text) {
  if (dev->ps_file || !dev->dc) return double(std::strlen(text)) * dev->char_avg_width;
  const int32_t saved_measuring = dev->measuring;
  const auto saved_box = dev->label_box;
  dev->measuring = 1;
  draw_text(dev, text, 0, 0, 0);
  const double width = dev->label_box[2];
  dev->measuring = saved_measuring;
  dev->label_box = saved_box;
  return width;
}

// Writes a label at the crossing pos (frame coordinates), turned along the
// grid line towards along.
void write_label(ChartInfo* chart, const char* text, const double pos[2], const double along[2], int edge,
                 int colour) {
  OutputDevice* dev = chart->device;
  double p1[2], p2[2];
  project_point(&chart->projection, p1, pos);
  project_point(&chart->projection, p2, along);
  const int x = pixel_of(p1[0]);
  const int y = chart->height - pixel_of(p1[1]);
  if (wide_label_clip) {
    const int32_t saved = dev->text_align;
    dev->text_align = kMarginAlign[edge];
    draw_text_colour(dev, text, x, y, colour);
    dev->text_align = saved;
    return;
  }
  if (p1[0] == p2[0] && p1[1] == p2[1]) return;
  int angle = static_cast<int>(std::trunc(std::atan2(p2[1] - p1[1], p2[0] - p1[0]) * kTenthsPerRadian));
  // Never upside down: the values of both families read from left to right
  // (or upwards).
  angle %= 3600;
  while (angle > 900) angle -= 1800;
  while (angle < -900) angle += 1800;
  // The label stands inside the chart: where its grid line leaves the chart
  // at this crossing, the text runs along the line towards the border and
  // ends at the crossing instead of starting there.  A label that fits
  // neither way (in a corner) is left out rather than cut.
  const double turn = angle / kTenthsPerRadian;
  const double width = text_width(dev, text);
  const double dx = width * std::cos(turn), dy = width * std::sin(turn);
  const ProjectionInfo& proj = chart->projection;
  auto inside = [&proj](double px, double py) {
    return px >= proj.left - 1.0 && px <= proj.right + 1.0 && py >= proj.bottom - 1.0 && py <= proj.top + 1.0;
  };
  if (inside(p1[0] + dx, p1[1] + dy))
    draw_rotated_text_colour(dev, text, x, y, colour, angle);
  else if (inside(p1[0] - dx, p1[1] - dy))
    draw_rotated_text_colour(dev, text, pixel_of(p1[0] - dx), chart->height - pixel_of(p1[1] - dy), colour, angle);
}

void label_longitude(ChartInfo* chart, const MarkingInfo* record, int64_t l, int64_t b, int edge) {
  const PackedRaDec packed{static_cast<int32_t>(l), static_cast<int32_t>(b)};
  double pos[2];
  unpack_ra_dec(pos, &packed);
  char buf[GRID_LABEL_SIZE];
  if (record->frame == MARKING_FRAME_EQUATORIAL && !chart->earth_map_mode) {
    format_grid_time(buf, pos[0]);
  } else {
    double a = pos[0] + 3.0 * angles::TWO_PI;
    if (record->frame == MARKING_FRAME_HORIZON && chart->azimuth_convention) a += angles::PI;
    if (a > angles::TWO_PI) a -= std::ceil(a / angles::TWO_PI - 1.0) * angles::TWO_PI;
    if (record->frame == MARKING_FRAME_ECLIPTIC || record->frame == MARKING_FRAME_GALACTIC) a = angles::TWO_PI - a;
    format_grid_angle(buf, a);
    if (!chart->earth_map_mode) buf[1] = ' ';
  }
  const double along[2] = {pos[0], pos[1] + kLabelDirection};
  write_label(chart, buf + 1, pos, along, edge, record->colour);
}

void label_latitude(ChartInfo* chart, const MarkingInfo* record, int64_t l, int64_t b, int edge) {
  const PackedRaDec packed{static_cast<int32_t>(l), static_cast<int32_t>(b)};
  double pos[2];
  unpack_ra_dec(pos, &packed);
  char buf[GRID_LABEL_SIZE];
  format_grid_angle(buf, pos[1]);
  if (record->frame == MARKING_FRAME_EQUATORIAL && !chart->earth_map_mode && !(chart->format_flags_1 & 4)) {
    // HEMISPHERE_LETTERS: north, east, west, south.
    if (buf[1] == '+') buf[1] = HEMISPHERE_LETTERS[0];
    else if (buf[1] == '-') buf[1] = HEMISPHERE_LETTERS[3];
  }
  const double along[2] = {pos[0] + kLabelDirection, pos[1]};
  write_label(chart, buf, pos, along, edge, record->colour);
}

}  // namespace

void format_grid_time(char buf[GRID_LABEL_SIZE], double a) {
  long long s = -whole(std::floor(a * kTimeSecondsPerRadian + 0.5));
  s %= 86400;
  if (s < 0) s += 86400;
  int n = std::snprintf(buf, GRID_LABEL_SIZE, " %02lldh", s / 3600);
  if (s % 3600) n += std::snprintf(buf + n, GRID_LABEL_SIZE - n, "%02lldm", s / 60 % 60);
  if (s % 60) n += std::snprintf(buf + n, GRID_LABEL_SIZE - n, "%02llds", s % 60);
  std::snprintf(buf + n, GRID_LABEL_SIZE - n, " ");
}

void format_grid_angle(char buf[GRID_LABEL_SIZE], double a) {
  long long s = whole(std::floor(a * angles::ARCSECONDS_PER_RADIAN + 0.5));
  if (s >= 1296000) s -= 1296000;
  const char sign = s > 0 ? '+' : s < 0 ? '-' : ' ';
  const long long m = std::llabs(s);
  // Each piece is cut at the end of the buffer.
  auto put = [&](int n, const char* format, long long value) {
    if (n < 0 || n >= GRID_LABEL_SIZE - 1) return GRID_LABEL_SIZE - 1;
    const int wrote = std::snprintf(buf + n, GRID_LABEL_SIZE - n, format, value);
    return std::min(n + std::max(wrote, 0), GRID_LABEL_SIZE - 1);
  };
  buf[0] = ' ';
  buf[1] = sign;
  buf[2] = '\0';
  int n = put(2, "%3lld ", m / 3600);
  if (m % 3600) n = put(n, "%02lld'", m / 60 % 60);
  if (m % 60) n = put(n, "%02lld\"", m % 60);
  if (n < GRID_LABEL_SIZE - 1) {
    buf[n] = ' ';
    buf[n + 1] = '\0';
  }
}

int label_edge_segment(ChartInfo* chart, const double from[2], const double to[2], int edge,
                       const MarkingInfo* record) {
  const ProjectionInfo& proj = chart->projection;
  double pa[2], pb[2];
  if (unproject_point(&proj, pa, from) != 0 || unproject_point(&proj, pb, to) != 0) return 0;
  PackedRaDec a, b;
  pack_ra_dec(&a, pa);
  pack_ra_dec(&b, pb);
  if (std::llabs(int64_t(a.ra) - b.ra) > kSeamWidth) return 0;
  const int64_t t = chart->tick_size;
  const int64_t sl = static_cast<int64_t>(record->long_step);
  const int64_t sb = static_cast<int64_t>(record->lat_step);
  if (sl < 1 || sb < 1) return 0;
  const bool labels = record->style == MARKING_STYLE_LABELS;
  const bool identify = chart->identify_pass != 0;
  int crossings = 0;

  {
    const PackedRaDec& lo = a.ra <= b.ra ? a : b;
    const PackedRaDec& hi = a.ra <= b.ra ? b : a;
    const int64_t first = static_cast<int64_t>(std::ceil(double(lo.ra) / double(sl)) * double(sl));
    for (int64_t l = first; l < hi.ra; l += sl) {
      if (crossings++ % 10 == 0 && poll_abort(chart)) return 0;
      const int64_t lat = lo.dec + (l - lo.ra) * (int64_t(hi.dec) - lo.dec) / (int64_t(hi.ra) - lo.ra);
      if (!labels) draw_grid_segment(chart, l, lat - t, l, lat + t);
      else if ((edge == 0 || edge == 2) && !identify) label_longitude(chart, record, l, lat, edge);
    }
  }
  {
    const PackedRaDec& lo = a.dec <= b.dec ? a : b;
    const PackedRaDec& hi = a.dec <= b.dec ? b : a;
    const int64_t first = static_cast<int64_t>(std::ceil(double(lo.dec) / double(sb)) * double(sb));
    for (int64_t lat = first; lat < hi.dec; lat += sb) {
      if (crossings++ % 10 == 0 && poll_abort(chart)) return 0;
      const int64_t l = lo.ra + (lat - lo.dec) * (int64_t(hi.ra) - lo.ra) / (int64_t(hi.dec) - lo.dec);
      const double c = std::cos(double(lat) * kRadiansPerPacked) + 1e-5;
      const int64_t w = c == 0.0 ? 0 : whole(std::trunc(double(t) / c));
      if (!labels) draw_grid_segment(chart, l - w, lat, l + w, lat);
      else if ((edge == 1 || edge == 3) && !identify) label_latitude(chart, record, l, lat, edge);
    }
  }
  return 0;
}

int draw_edge_labels(ChartInfo* chart, const MarkingInfo* record) {
  OutputDevice* dev = chart->device;
  const bool printing = is_printing(dev);
  const bool labels = record->style == MARKING_STYLE_LABELS;
  wide_label_clip = printing && !chart->identify_pass && labels && (chart->legend_value_3 & kLabelsInMargin);
  platform::Rect saved_clip{};
  if (wide_label_clip) {
    if (dev->ps_file) {
      std::fputs("gsave initclip\n", dev->ps_file);
    } else if (dev->dc) {
      saved_clip = dev->dc->clip_box();
      dev->dc->set_clip_rect({-9999, -9999, 9999, 9999});
    }
  }
  const int mask = labels && printing ? (chart->legend_value_3 & 15) : 15;
  const ProjectionInfo& proj = chart->projection;
  const double corners[5][2] = {{proj.left, proj.bottom},
                                {proj.right, proj.bottom},
                                {proj.right, proj.top},
                                {proj.left, proj.top},
                                {proj.left, proj.bottom}};
  for (int edge = 0; edge < 4; ++edge) {
    if (!(mask & (1 << edge))) continue;
    const double* start = corners[edge];
    const double* end = corners[edge + 1];
    for (int piece = 0; piece < 10; ++piece) {
      const double from[2] = {start[0] + (end[0] - start[0]) * piece / 10.0,
                              start[1] + (end[1] - start[1]) * piece / 10.0};
      const double to[2] = {start[0] + (end[0] - start[0]) * (piece + 1) / 10.0,
                            start[1] + (end[1] - start[1]) * (piece + 1) / 10.0};
      label_edge_segment(chart, from, to, edge, record);
    }
  }
  if (wide_label_clip) {
    if (dev->ps_file) std::fputs("grestore\n", dev->ps_file);
    else if (dev->dc) dev->dc->set_clip_rect(saved_clip);
  }
  wide_label_clip = false;
  return 0;
}
