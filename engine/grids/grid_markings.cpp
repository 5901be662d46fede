// The coordinate grids of the chart's frames: their lines, crosses and
// border marks, the ground below the horizon that the horizon grid fills,
// and the steps of the grids by the language file's spacing table.
#include "engine/grids/grid_markings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/packed_positions.h"
#include "engine/grids/grid_border_labels.h"
#include "engine/grids/landscape.h"
#include "engine/runtime/trace.h"
#include "engine/sky/frames.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

namespace {

// Packed units (1e-5 degree) per radian and per degree.
constexpr double kPackedPerRadian = 1e5 * angles::DEGREES_PER_RADIAN;
constexpr double kRadiansPerPacked = 1.0 / kPackedPerRadian;
constexpr int64_t kPackedPole = 9000000;  // 90 degrees
// A grid line gets a vertex every 2.5 degrees.
constexpr int64_t kSegmentPiece = 250000;
// One second of time and one arcminute in packed units.
constexpr double kPackedPerTimeSecond = 15.0 / 3600.0 * 1e5;
constexpr double kPackedPerArcminute = 1e5 / 60.0;
// The refraction at the horizon, 34 arcminutes.
constexpr double kHorizonRefraction = -0.009890780871051866;

// ---------------------------------------------------------------- spacing table

// One entry of the grid spacing table: an arc step in arcminutes and a
// time step in seconds of time.
struct GridSpacing {
  double arc;
  double time;
};

// The table of a language file that lacks the texts, and the entries that
// stand in for a text whose step cannot be used.
constexpr GridSpacing kDefaultSpacing[GRID_SPACING_COUNT] = {{1, 5},      {2, 10},     {5, 20},     {10, 60},
                                                             {30, 120},   {60, 300},   {120, 600},  {300, 1200},
                                                             {600, 1800}, {900, 3600}, {1800, 7200}};
// No grid needs a step beyond half a turn of arc or a day of time.
constexpr double kLargestArcStep = 180.0 * 60.0;
constexpr double kLargestTimeStep = epochs::SECONDS_PER_DAY;

// The number at a column of a text, 0 when the text is shorter.
long number_at(const char* text, size_t length, size_t column) {
  return column < length ? std::strtol(text + column, nullptr, 10) : 0;
}

// Entry n of the table, from language texts 46 to 56: the arc step is the
// number at column 0 (arcminutes, degrees when column 5 holds 'z'), the
// time step the number at column 6 (seconds, minutes when column 15 holds
// 'm', hours with 'h').  A step that is missing, below one unit or beyond
// a sensible grid falls back to the entry of the default table, so that a
// damaged language file cannot give a step of 0.
GridSpacing spacing_entry(int n) {
  GridSpacing entry = kDefaultSpacing[n];
  const char* text = get_text_ptr(TEXT_GRID_SPACINGS_FIRST + n);
  if (!text || !*text) return entry;
  const size_t length = std::strlen(text);
  double arc = static_cast<double>(number_at(text, length, 0));
  if (length > 5 && text[5] == 'z') arc *= 60.0;
  double time = static_cast<double>(number_at(text, length, 6));
  if (length > 15 && text[15] == 'm') time *= 60.0;
  else if (length > 15 && text[15] == 'h') time *= 3600.0;
  if (arc >= 1.0 && arc <= kLargestArcStep) entry.arc = arc;
  else debug_log("Grid spacing text %d: the arc step is unusable, %g' is used", 46 + n, entry.arc);
  if (time >= 1.0 && time <= kLargestTimeStep) entry.time = time;
  else debug_log("Grid spacing text %d: the time step is unusable, %gs is used", 46 + n, entry.time);
  return entry;
}

// ---------------------------------------------------------------- grid drawing

// The nearest grid piece to the click in the identify pass of one record:
// its squared pixel distance (-1 = none yet) and the nearest point.
struct MarkingHitState {
  int d2 = -1;
  int x = 0;
  int y = 0;
};
MarkingHitState marking_hit_state;

// An integer held within the int range (NaN gives 0).
int32_t clamp_to_int(double value) {
  if (!(value == value)) return 0;
  return static_cast<int32_t>(std::clamp(value, -2147483647.0, 2147483647.0));
}

// The first grid value at or below lo for the step.
int64_t first_grid_value(int64_t lo, int64_t step) {
  return static_cast<int64_t>(std::floor(static_cast<double>(lo) / static_cast<double>(step)) *
                              static_cast<double>(step));
}

// The frame matrix of record k and the view's bounds in that frame; the
// matrix is installed in the projection.
void marking_frame_setup(ChartInfo* chart, int k, double m[3][3], PackedRaDec* lo, PackedRaDec* hi) {
  const MarkingInfo& record = chart->markings[k];
  double year;
  switch (record.epoch_kind) {
    case 'B': year = besselian_to_julian_year(record.epoch); break;
    case 'D': year = julian_year_of(chart->jd); break;
    default: year = record.epoch; break;
  }
  switch (record.frame) {
    case MARKING_FRAME_ECLIPTIC:
      ecliptic_matrix(m, epochs::J2000_JD + (year - 2000.0) * epochs::DAYS_PER_JULIAN_YEAR);
      ephix::transpose_matrix(m);
      break;
    case MARKING_FRAME_HORIZON: horizon_matrix(chart->home_body, chart, chart->jd, m); break;
    case MARKING_FRAME_GALACTIC:
      ephix::galactic_matrix(m);
      ephix::transpose_matrix(m);
      break;
    default: ephix::precession_matrix(year, 2000.0, m); break;
  }
  ProjectionInfo& proj = chart->projection;
  proj.frame_matrix = &m[0][0];
  init_projection(&proj);
  const double low[2] = {proj.ra_min, proj.dec_min};
  const double high[2] = {proj.ra_max, proj.dec_max};
  pack_ra_dec(lo, low);
  pack_ra_dec(hi, high);
  std::swap(lo->ra, hi->ra);
}

// The steps of a record in whole packed units.
struct GridSteps {
  int64_t lon;
  int64_t lat;
};

GridSteps steps_of(const MarkingInfo& record) {
  return {static_cast<int64_t>(record.long_step), static_cast<int64_t>(record.lat_step)};
}

}  // namespace

bool grid_steps_valid(double long_step, double lat_step) {
  return long_step >= MIN_GRID_STEP && long_step <= MAX_GRID_STEP && lat_step >= MIN_GRID_STEP &&
         lat_step <= MAX_GRID_STEP;
}

// ---------------------------------------------------------------- grid pieces

namespace {

// The points of a grid segment in turn, projected.  The azimuthal
// projections take each point's trigonometric terms, which advance by a
// fixed rotation from point to point; the other projections (linear, plate
// carree) go through project_point.
class SegmentWalk {
 public:
  SegmentWalk(const ChartInfo* chart, int64_t l1, int64_t b1, int64_t dl, int64_t db) : chart_(chart) {
    const ProjectionInfo& proj = chart->projection;
    const PackedRaDec first{static_cast<int32_t>(l1), static_cast<int32_t>(b1)};
    unpack_ra_dec(pos_, &first);
    // Unpacking turns the packed longitude round (it is the reversed one).
    step_[0] = -static_cast<double>(dl) * kRadiansPerPacked;
    step_[1] = static_cast<double>(db) * kRadiansPerPacked;
    fast_ = proj.linear_scale == 0.0 && proj.type != PROJECTION_PLATE_CARREE;
    if (!fast_) return;
    cos_l_ = std::cos(pos_[0]);
    sin_l_ = std::sin(pos_[0]);
    cos_b_ = std::cos(pos_[1]);
    sin_b_ = std::sin(pos_[1]);
    cos_dl_ = std::cos(step_[0]);
    sin_dl_ = std::sin(step_[0]);
    cos_db_ = std::cos(step_[1]);
    sin_db_ = std::sin(step_[1]);
    cos_c_ = std::cos(proj.centre_ra);
    sin_c_ = std::sin(proj.centre_ra);
  }

  // The pixel of the current point (rows from the top, truncated and held
  // to the 16-bit range); true when it projects.  Then moves to the next.
  bool next(int* x, int* y) {
    const ProjectionInfo& proj = chart_->projection;
    double xy[2];
    int result;
    if (!fast_) {
      const double at[2] = {pos_[0] + step_[0] * i_, pos_[1] + step_[1] * i_};
      result = project_point(&proj, xy, at);
    } else {
      if (proj.frame_matrix) {
        const double* m = proj.frame_matrix;
        const double v[3] = {cos_b_ * cos_l_, -cos_b_ * sin_l_, sin_b_};
        const double w0 = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
        const double w1 = m[3] * v[0] + m[4] * v[1] + m[5] * v[2];
        const double w2 = m[6] * v[0] + m[7] * v[1] + m[8] * v[2];
        result = project_point_from_terms(&proj, xy, 1.0, w2, -w1 * cos_c_ - w0 * sin_c_, w0 * cos_c_ - w1 * sin_c_);
      } else {
        result = project_point_from_terms(&proj, xy, cos_b_, sin_b_, sin_l_ * cos_c_ - cos_l_ * sin_c_,
                                          cos_l_ * cos_c_ + sin_l_ * sin_c_);
      }
      rotate(cos_l_, sin_l_, cos_dl_, sin_dl_);
      rotate(cos_b_, sin_b_, cos_db_, sin_db_);
    }
    ++i_;
    *x = pixel(xy[0]);
    *y = pixel(chart_->height - xy[1]);
    return result == 0;
  }

 private:
  static void rotate(double& c, double& s, double dc, double ds) {
    const double nc = c * dc - s * ds;
    s = s * dc + c * ds;
    c = nc;
  }
  static int pixel(double v) {
    if (!(v > -32767.0)) return -32767;
    if (v >= 32767.0) return 32767;
    return static_cast<int>(v);
  }

  const ChartInfo* chart_;
  double pos_[2];
  double step_[2];
  bool fast_;
  int64_t i_ = 0;
  double cos_l_ = 0, sin_l_ = 0, cos_b_ = 0, sin_b_ = 0;
  double cos_dl_ = 0, sin_dl_ = 0, cos_db_ = 0, sin_db_ = 0;
  double cos_c_ = 0, sin_c_ = 0;
};

}  // namespace

namespace {

// Pieces of grid lines are cut to the chart and a margin round it: the far
// side of a projection puts points tens of thousands of pixels away, whose
// lines would cost far more than the chart itself.
constexpr double kClipMargin = 4.0;

// The sides of the clip box a point lies beyond: 1 left, 2 right, 4 above,
// 8 below.
int outcode(const ChartInfo* chart, double x, double y) {
  return (x < -kClipMargin ? 1 : 0) | (x > chart->width + kClipMargin ? 2 : 0) | (y < -kClipMargin ? 4 : 0) |
         (y > chart->height + kClipMargin ? 8 : 0);
}

// Draws the piece from (x0, y0) to (x1, y1), cut to the clip box; the pen
// stands at (x0, y0) already when pen_at_start is set.  Whether the pen
// stands at (x1, y1) afterwards.
bool draw_piece(ChartInfo* chart, int x0, int y0, int x1, int y1, bool pen_at_start) {
  double ax = x0, ay = y0, bx = x1, by = y1;
  int ca = outcode(chart, ax, ay), cb = outcode(chart, bx, by);
  const bool start_inside = ca == 0, end_inside = cb == 0;
  while (ca | cb) {
    if (ca & cb) return false;  // wholly beside the chart
    const int c = ca ? ca : cb;
    double x, y;
    const double left = -kClipMargin, right = chart->width + kClipMargin;
    const double top = -kClipMargin, bottom = chart->height + kClipMargin;
    if (c & 1) {
      y = ay + (by - ay) * (left - ax) / (bx - ax);
      x = left;
    } else if (c & 2) {
      y = ay + (by - ay) * (right - ax) / (bx - ax);
      x = right;
    } else if (c & 4) {
      x = ax + (bx - ax) * (top - ay) / (by - ay);
      y = top;
    } else {
      x = ax + (bx - ax) * (bottom - ay) / (by - ay);
      y = bottom;
    }
    if (c == ca) {
      ax = x;
      ay = y;
      ca = outcode(chart, ax, ay);
    } else {
      bx = x;
      by = y;
      cb = outcode(chart, bx, by);
    }
  }
  if (!(start_inside && pen_at_start)) move_to(chart->device, static_cast<int>(ax), static_cast<int>(ay));
  line_to(chart->device, static_cast<int>(bx), static_cast<int>(by));
  return end_inside;
}

}  // namespace

void draw_grid_segment(ChartInfo* chart, int64_t l1, int64_t b1, int64_t l2, int64_t b2) {
  const int64_t n = (std::llabs(l1 - l2) + std::llabs(b1 - b2)) / kSegmentPiece + 1;
  const int64_t dl = (l2 - l1) / n;
  const int64_t db = (b2 - b1) / n;
  const bool identify = chart->identify_pass != 0;
  const int click_x = chart->found.click_x;
  const int click_y = chart->height - chart->found.click_y;
  SegmentWalk walk(chart, l1, b1, dl, db);
  int px = 0, py = 0;
  bool have_previous = false;
  bool pen_at_previous = false;
  for (int64_t i = 0; i <= n; ++i) {
    int x, y;
    const bool visible = walk.next(&x, &y);
    // A point that does not project breaks the line: the piece after it
    // starts afresh at the next point that does.
    if (identify) {
      if (visible && have_previous) {
        int fx, fy;
        const int d2 = point_segment_dist2(click_x, click_y, px, py, x, y, &fx, &fy);
        if (marking_hit_state.d2 < 0 || d2 < marking_hit_state.d2) marking_hit_state = {d2, fx, fy};
      }
    } else if (visible && have_previous) {
      pen_at_previous = draw_piece(chart, px, py, x, y, pen_at_previous);
    } else {
      pen_at_previous = false;
    }
    have_previous = visible;
    px = x;
    py = y;
  }
}

namespace {

// How near the poles a line of longitude l runs.  Towards a pole the lines
// of longitude crowd together; from where those of one rank (the power of
// two by which l / step divides) would stand closer than an eighth of the
// latitude step, they stop, so that the ones left are spaced twice as
// wide: a few meet at the pole, not all of them.  Within 60 degrees of the
// equator every line runs.
int64_t meridian_reach(int64_t l, const GridSteps& s) {
  const int64_t index = l / s.lon;
  int64_t rank = 1;
  while (rank < (int64_t(1) << 40) && index % (2 * rank) == 0) rank *= 2;
  const double c = static_cast<double>(s.lat) / (8.0 * static_cast<double>(s.lon) * static_cast<double>(rank));
  constexpr double kAlwaysDrawn = 60.0 * angles::RADIANS_PER_DEGREE;
  return static_cast<int64_t>(std::max(std::acos(std::min(c, 1.0)), kAlwaysDrawn) * kPackedPerRadian);
}

}  // namespace

void draw_grid_lines(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, const MarkingInfo* steps) {
  const GridSteps s = steps_of(*steps);
  if (s.lon < 1 || s.lat < 1) return;
  int segments = 0;
  auto stopped = [&] { return segments++ % 10 == 0 && poll_abort(chart); };
  for (int64_t b = first_grid_value(lo->dec, s.lat); b < hi->dec; b += s.lat) {
    if (b <= -kPackedPole || b >= kPackedPole) continue;
    if (stopped()) return;
    draw_grid_segment(chart, lo->ra, b, hi->ra, b);
  }
  if (lo->dec == 0 && hi->dec == 1) return;  // the main circle alone
  for (int64_t l = first_grid_value(lo->ra, s.lon); l < hi->ra; l += s.lon) {
    if (stopped()) return;
    const int64_t reach = meridian_reach(l, s);
    const int64_t b1 = std::max<int64_t>(lo->dec, -reach), b2 = std::min<int64_t>(hi->dec, reach);
    if (b1 < b2) draw_grid_segment(chart, l, b1, l, b2);
  }
}

void draw_grid_crosses(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, const MarkingInfo* steps) {
  const GridSteps s = steps_of(*steps);
  if (s.lon < 1 || s.lat < 1) return;
  const bool main_circle = lo->dec == 0 && hi->dec == 1;
  const int64_t h = chart->tick_size / 2;
  int segments = 0;
  auto stopped = [&] { return segments++ % 10 == 0 && poll_abort(chart); };
  for (int64_t b = first_grid_value(lo->dec, s.lat); b < hi->dec + h; b += s.lat) {
    if (b < kPackedPole - s.lat / 2 && b > s.lat / 2 - kPackedPole) {
      const int64_t w = clamp_to_int(static_cast<double>(h) / (std::cos(b * kRadiansPerPacked) + 1e-6));
      for (int64_t l = first_grid_value(lo->ra, s.lon); l < hi->ra; l += s.lon) {
        if (stopped()) return;
        if (!main_circle) draw_grid_segment(chart, l - w, b, l + w, b);
        draw_grid_segment(chart, l, b - h, l, b + h);
      }
    } else if (b <= kPackedPole + s.lat / 2 && b >= -kPackedPole - s.lat / 2) {
      // A cross at the pole.
      draw_grid_segment(chart, 0, b - h, 0, b + h);
      draw_grid_segment(chart, kPackedPole, b - h, kPackedPole, b + h);
    }
  }
}

// ---------------------------------------------------------------- the markings

namespace {

// The ground below the horizon and the landscape on it, on a projection
// already turned into the horizon frame (the ground left out when it is
// filled pixel by pixel before).
void draw_ground_and_landscape(ChartInfo* chart, const MarkingInfo& record, bool ground = true) {
  if (ground && (chart->horizon_flags & HORIZON_GROUND)) fill_ground(chart, chart->ground_colour);
  if (chart->horizon_flags & HORIZON_LANDSCAPE) {
    const HorizonFiles* files = cached_horizon_files(chart->home_body);
    if (files && files->has_landscape)
      draw_landscape(chart, files->landscape.c_str(), files->objects.c_str(), 0.0, horizon_altitude(chart), 1.0);
    set_colour(chart->device, record.colour);
  }
}

// The chart whose redraw fills the ground over everything at its end (set
// by leave_ground_to_cover), or null.
const ChartInfo* ground_left_to_cover = nullptr;

// Whether a drawing of the chart fills its ground over what lies below the
// horizon, whatever pass it is in.
bool ground_drawn_over_sky(const ChartInfo* chart) {
  if (chart->earth_map_mode || chart->geocentric) return false;
  const MarkingInfo& record = chart->markings[HORIZON_MARKING];
  if (record.frame != MARKING_FRAME_HORIZON || !(chart->horizon_flags & HORIZON_GROUND)) return false;
  return record.style == MARKING_STYLE_NONE || record.style == MARKING_STYLE_MAIN_CIRCLE;
}

}  // namespace

bool ground_covers_below_horizon(const ChartInfo* chart) {
  return !chart->identify_pass && ground_drawn_over_sky(chart);
}

bool hidden_by_ground(const ChartInfo* chart, const double radec[2]) {
  if (!ground_drawn_over_sky(chart)) return false;
  double altaz[2];
  return convert_frame(chart, altaz, radec, FRAME_HORIZON) == 0 && altaz[1] < horizon_altitude(chart);
}

void leave_ground_to_cover(const ChartInfo* chart) { ground_left_to_cover = chart; }

int withdraw_labels_below_horizon(ChartInfo* chart) {
  if (!ground_covers_below_horizon(chart)) return 0;
  const double h = horizon_altitude(chart);
  const HorizonFrame horizon(chart);
  const ProjectionInfo& proj = chart->projection;
  // A pixel is below the horizon when its sky position, turned into the
  // horizon frame, has an altitude below h.  Most pixels of a label lie
  // far from the horizon, and the sine of their altitude, taken from their
  // direction without the angles on the way, decides them: only one within
  // a whisker of sin h is decided by the altitude itself.
  constexpr double kUndecided = 1e-9;
  const bool by_sine = std::fabs(h) < 1.5;  // the sine grows with the altitude there
  const double sin_h = std::sin(h);
  const double sin_ra0 = std::sin(proj.centre_ra), cos_ra0 = std::cos(proj.centre_ra);
  drop_labels_where([&](int x, int y) {
    const double xy[2] = {double(x), double(chart->height - y)};
    if (by_sine) {
      double v[3];
      const int result = unproject_to_vector(&proj, v, xy, sin_ra0, cos_ra0);
      if (result == -1) return false;  // off the sky's disc
      if (result == 0) {
        const double s = horizon.altitude_sine(v);
        if (s < sin_h - kUndecided) return true;
        if (s > sin_h + kUndecided) return false;
      }
    }
    double radec[2], altaz[2];
    if (unproject_point(&proj, radec, xy) != 0) return false;
    horizon.convert(altaz, radec);
    return altaz[1] < h;
  });
  return 1;
}

int cover_below_horizon(ChartInfo* chart) {
  if (!ground_covers_below_horizon(chart)) return 0;
  ProjectionInfo& proj = chart->projection;
  init_projection(&proj);
  // Where the ground is found pixel by pixel, it is filled before the
  // horizon frame is set up.
  const bool by_pixels = ground_by_pixels(proj);
  if (by_pixels && (chart->horizon_flags & HORIZON_GROUND)) fill_ground_by_pixels(chart, chart->ground_colour);
  PackedRaDec lo, hi;
  pack_field_bounds(&proj, &lo, &hi);
  double matrix[3][3];
  marking_frame_setup(chart, HORIZON_MARKING, matrix, &lo, &hi);
  draw_ground_and_landscape(chart, chart->markings[HORIZON_MARKING], !by_pixels);
  proj.frame_matrix = nullptr;
  init_projection(&proj);
  return 1;
}

int draw_markings(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi) {
  ProjectionInfo& proj = chart->projection;
  const bool identify = chart->identify_pass != 0;
  const bool printing = chart->device->output_kind == OUTPUT_PRINTER || chart->device->ps_file;
  const int records = chart->earth_map_mode ? 4 : MARKING_COUNT;
  for (int k = 0; k < records; ++k) {
    if (poll_abort(chart)) break;
    MarkingInfo& record = chart->markings[k];
    const bool horizon_record = k == HORIZON_MARKING;
    if (record.style == MARKING_STYLE_NONE && !(horizon_record && !chart->geocentric)) continue;

    const bool direct = record.frame == MARKING_FRAME_EQUATORIAL && record.epoch_kind == 'J' && record.epoch == 2000.0;
    double matrix[3][3];
    PackedRaDec view_lo = *lo, view_hi = *hi;
    if (!direct) marking_frame_setup(chart, k, matrix, &view_lo, &view_hi);

    if (record.auto_step && chart->view_value == 0 && !printing) {
      int i, j;
      auto_grid_spacing(chart, k, &i, &j);
      set_marking_spacing(&record, record.frame, i, j);
    } else {
      auto_grid_spacing(chart, k, nullptr, nullptr);
    }
    if (identify) marking_hit_state = MarkingHitState{};
    else set_colour(chart->device, record.colour);

    const bool skipped = (record.frame != MARKING_FRAME_EQUATORIAL && chart->earth_map_mode) ||
                         (record.frame == MARKING_FRAME_HORIZON && chart->geocentric);
    if (!skipped && !grid_steps_valid(record.long_step, record.lat_step)) {
      debug_log("Marking %d: its steps %g and %g cannot be drawn", k, record.long_step, record.lat_step);
    } else if (!skipped) {
      switch (record.style) {
        case MARKING_STYLE_NONE:
        case MARKING_STYLE_MAIN_CIRCLE: {
          bool circle = record.style == MARKING_STYLE_MAIN_CIRCLE;
          if (horizon_record && record.frame == MARKING_FRAME_HORIZON && !identify) {
            if (chart->horizon_flags & HORIZON_GROUND) circle = false;
            // A redraw that covers what lies below the horizon at its end
            // draws the ground and the landscape there, once.
            if (ground_left_to_cover != chart) draw_ground_and_landscape(chart, record);
          }
          if (circle && view_lo.dec < 1 && view_hi.dec >= 0) {
            MarkingInfo swapped = record;
            std::swap(swapped.long_step, swapped.lat_step);
            const PackedRaDec circle_lo{view_lo.ra, 0}, circle_hi{view_hi.ra, 1};
            draw_grid_lines(chart, &circle_lo, &circle_hi, &swapped);
            draw_grid_crosses(chart, &circle_lo, &circle_hi, &swapped);
          }
          break;
        }
        case MARKING_STYLE_CROSSES: draw_grid_crosses(chart, &view_lo, &view_hi, &record); break;
        case MARKING_STYLE_LINES: draw_grid_lines(chart, &view_lo, &view_hi, &record); break;
        case MARKING_STYLE_LABELS: {
          MarkingInfo ticks = record;
          ticks.style = MARKING_STYLE_TICKS;
          draw_edge_labels(chart, &ticks);
          draw_edge_labels(chart, &record);
          break;
        }
        case MARKING_STYLE_TICKS: draw_edge_labels(chart, &record); break;
        default: break;
      }
    }

    proj.frame_matrix = nullptr;
    if (!direct) init_projection(&proj);

    if (identify) {
      hit_test_epsilon += HIT_TEST_EPSILON_STEP;
      if (marking_hit_state.d2 >= 1) {
        const double distance = line_hit_score(marking_hit_state.d2) + hit_test_epsilon;
        if (distance < chart->best_distance && distance > chart->lower_bound) {
          chart->best_distance = distance;
          chart->found.type = FOUND_MARKING;
          chart->found.hit_kind = -1;
          chart->found.found_x = static_cast<int16_t>(marking_hit_state.x);
          chart->found.found_y = static_cast<int16_t>(chart->height - marking_hit_state.y);
          chart->found.number = k < 5 ? k : k - 1;
        }
      }
    }
  }
  return 0;
}

// ---------------------------------------------------------------- grid spacing

void set_marking_spacing(MarkingInfo* record, int /*frame*/, int i, int j) {
  if (i >= 0 && i < GRID_SPACING_COUNT) record->long_step = spacing_entry(i).time * kPackedPerTimeSecond;
  if (j >= 0 && j < GRID_SPACING_COUNT) record->lat_step = spacing_entry(j).arc * kPackedPerArcminute;
}

void nearest_grid_spacing(const MarkingInfo* steps, int /*frame*/, int* i, int* j) {
  const double time = std::round(steps->long_step * 0.0024);
  const double arc = std::round(steps->lat_step * 0.0006);
  *i = 0;
  *j = 0;
  double best_time = HUGE_VAL, best_arc = HUGE_VAL;
  for (int n = 0; n < GRID_SPACING_COUNT; ++n) {
    const GridSpacing entry = spacing_entry(n);
    if (std::fabs(entry.time - time) < best_time) {
      best_time = std::fabs(entry.time - time);
      *i = n;
    }
    if (std::fabs(entry.arc - arc) < best_arc) {
      best_arc = std::fabs(entry.arc - arc);
      *j = n;
    }
  }
}

void auto_grid_spacing(ChartInfo* chart, int k, int* i, int* j) {
  const MarkingInfo& record = chart->markings[k];
  const double scale = chart->projection.scale;
  if (i && j) {
    static constexpr int kFrameCodes[4] = {FRAME_EQUATORIAL, FRAME_ECLIPTIC, FRAME_HORIZON, FRAME_GALACTIC};
    const int code = record.frame >= 0 && record.frame < 4 ? kFrameCodes[record.frame] : FRAME_EQUATORIAL;
    const double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
    double pos[2] = {0.0, 0.0};
    convert_frame(chart, pos, centre, code);
    MarkingInfo steps = record;
    steps.lat_step = std::fabs(record.pixel_step / scale) * 5729577.951308233;
    steps.long_step = steps.lat_step / (std::cos(pos[1]) + 1e-5);
    if (!(steps.long_step < 1.8e8) || steps.long_step < 0.0) steps.long_step = 1.8e8;
    nearest_grid_spacing(&steps, record.frame, i, j);
  }
  if (!chart->identify_pass)
    chart->tick_size = clamp_to_int(std::fabs(chart->device->cell_height * 8594366.92696235 / scale));
}

MarkingInfo* marking_pixel_spacing(ChartInfo* chart, int k) {
  MarkingInfo& record = chart->markings[k];
  record.pixel_step = std::fabs(chart->projection.scale * record.lat_step * 1.7453292519943294e-07);
  return &record;
}

int get_marking_state(ChartInfo* chart, int item, int32_t** colour_field) {
  if (item >= 0 && item <= 6) {
    MarkingInfo& record = chart->markings[item >= 4 ? item + 1 : item];
    *colour_field = &record.colour;
    return record.style != MARKING_STYLE_NONE;
  }
  switch (item) {
    case 7: *colour_field = &chart->element_colours[17]; return (chart->mark2_flags & MARK2_FINDER) != 0;
    case 8: *colour_field = &chart->element_colours[ELEMENT_EYEPIECE]; return chart->aperture_list[0] > 0.0;
    case 9:
      *colour_field = &chart->element_colours[ELEMENT_CURSOR];
      return (chart->display_flags & MARKING_CROSS_HAIR) != 0;
    case 10:
      *colour_field = &chart->element_colours[ELEMENT_BORDER];
      return (chart->display_flags & MARKING_BORDER) != 0;
    case 11: *colour_field = &chart->element_colours[ELEMENT_CCD]; return (chart->mark2_flags & MARK2_CCD) != 0;
    default: return -1;
  }
}

// ---------------------------------------------------------------- the apparent horizon

double horizon_refraction(const ChartInfo* chart) { return chart->home_body == 3 ? -kHorizonRefraction : 0.0; }

double horizon_dip(const ChartInfo* chart) {
  const double h = chart->site_height;
  if (!(h > 0.0)) return 0.0;
  // The radius table holds whole metres; a body of unknown size has no dip.
  const double radius = std::trunc(INFO_TEXT_SERVICES.body_radius_m(chart->home_body));
  if (!(radius > 0.0)) return 0.0;
  return std::atan(std::sqrt((h + 2.0 * radius) * h) / radius);
}

double horizon_altitude(const ChartInfo* chart) {
  const double refraction = -horizon_refraction(chart);
  const double dip = horizon_dip(chart);
  if (!(dip > 0.0)) return refraction;
  // From higher than the body's radius the horizon is seen without refraction.
  const double radius = std::trunc(INFO_TEXT_SERVICES.body_radius_m(chart->home_body));
  return (radius >= chart->site_height ? refraction : 0.0) - dip;
}
