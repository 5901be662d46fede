// The redraw pipeline.
#include "engine/pipeline/redraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/commands/command_families.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/pipeline/legend.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/sky_background.h"
#include "engine/drawing/chart_marks.h"
#include "engine/drawing/selected_objects.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/sky/chart_time.h"
#include "ephix/angles.h"
#include "ephix/epochs.h"
#include "platform/drawing/draw_context.h"
#include "platform/files/paths.h"

namespace {

constexpr double kSecondsToDays = 1.0 / epochs::SECONDS_PER_DAY;

constexpr int32_t kLegendInAnimation = 1;

// Drawing phase while the moving bodies are drawn on a screen.
constexpr int32_t kPhaseMovingBodies = 3;

// The count line of a list pass: five digits, and room behind them so that
// counts of any size fit without running into the first listed line.
constexpr int kCountLineWidth = 10;

constexpr const char* kRemarksFile = "remarks.txt";

bool is_printing(const OutputDevice* dev) { return dev->output_kind == OUTPUT_PRINTER; }

// XOR drawing and the transparent text mode, for bodies that the next
// animation step erases by drawing them again.
void set_erasable_drawing(OutputDevice* dev, int on) {
  set_xor_mode(dev, on);
  set_text_background(dev, on);
}

// A centre this close to the pole that the zenith mode puts up (radians,
// some 20 arcseconds): the direction to the pole is lost in the rounding of
// the conversions and of the mark file's numbers.
constexpr double kPoleNearness = 1e-4;

}  // namespace

// The orientation of the chart: the position angle of the pole of the
// frame that the zenith mode puts up, plus the user's rotation.
double chart_rotation(const ChartInfo* chart) {
  double rotation = 0.0;
  const bool zenith_of_geocentric = chart->zenith_mode == 1 && chart->geocentric;
  if (chart->zenith_mode != 0 && !chart->earth_map_mode && !zenith_of_geocentric) {
    const double up[2] = {0.0, angles::HALF_PI};
    double pole[2];
    if (convert_frame(chart, pole, up, -1 - chart->zenith_mode) == 0) {
      const double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
      double distance = 0.0;
      angles::get_separation(centre, pole, &distance, &rotation);
      // At the pole itself no direction points to it: the chart keeps the
      // celestial north up (a zenith chart at the zenith).
      if (distance < kPoleNearness) rotation = 0.0;
    }
  }
  return rotation + chart->inversion_angle;
}

void orient_to_centre(ChartInfo* chart) {
  ProjectionInfo& proj = chart->projection;
  proj.orientation = std::cos(proj.centre_dec);
  if (chart->inversion & 2) proj.orientation = -proj.orientation;
  proj.rotation = chart_rotation(chart);
}

namespace {

// Steps of a drawing pass before the layers: star sizes, line widths, the
// real-time date, labels, palette, background.
void prepare_device(ChartInfo* chart) {
  OutputDevice* dev = chart->device;
  build_star_size_table(dev);

  const int32_t base_width = static_cast<int32_t>(chart->galaxy_size_values_2[0]);
  if (dev->ps_file) chart->line_width_unit = base_width * 6;
  else if (is_printing(dev))
    chart->line_width_unit = base_width * (std::max(chart->printer_values[1], chart->printer_values[2]) / 100);
  else chart->line_width_unit = base_width;

  if ((chart->anim_flags & (ANIMATION_ON | ANIMATION_REAL_TIME)) == (ANIMATION_ON | ANIMATION_REAL_TIME))
    chart->jd = get_current_jd();

  place_label(dev, nullptr, 0, 0, 0, 0, 0);
  LegendBox boxes[MAX_LEGEND_BOXES];
  const int box_count = std::min(get_legend_boxes(chart, boxes), MAX_LEGEND_BOXES);
  for (int i = 0; i < box_count; ++i)
    place_label(dev, nullptr, boxes[i].left, boxes[i].top, 1, boxes[i].right, boxes[i].bottom);
  // Beyond the plate carree's poles and its edge meridians there is no sky:
  // labels stay on the map.
  double map[4];
  if (plate_carree_map_edges(&chart->projection, map) == 0) {
    const int w = chart->width, h = chart->height;
    const auto held = [](double v, int lo, int hi) { return int(std::clamp(v, double(lo), double(hi))); };
    const int left = held(std::floor(map[0]), -w, 2 * w), right = held(std::ceil(map[2]), -w, 2 * w);
    const int top = held(h - std::ceil(map[3]), -h, 2 * h), bottom = held(h - std::floor(map[1]), -h, 2 * h);
    if (top > 0) place_label(dev, nullptr, -w, -h, 1, 2 * w, top);
    if (bottom < h) place_label(dev, nullptr, -w, bottom, 1, 2 * w, 2 * h);
    if (left > 0) place_label(dev, nullptr, -w, -h, 1, left, 2 * h);
    if (right < w) place_label(dev, nullptr, right, -h, 1, 2 * w, 2 * h);
  }

  rebuild_palette(chart);
  set_background_colour(chart);

  const int32_t spectral = dev->spectral_colours;
  dev->spectral_colours = chart->colour_by_spectrum;
  set_colour(dev, PEN_DEFAULT);
  dev->spectral_colours = spectral;

  if (!is_printing(dev)) fill_rect(dev, 0, 0, chart->width, chart->height, dev->background_colour);
  if (!dev->ps_file && dev->dc) dev->dc->set_background_colour(dev->background_colour);
}

// Steps of a drawing pass on the projection: what the pass shows, its
// rotation and aspect, and the linear map of the whole Earth.
void orient_projection(ChartInfo* chart) {
  ProjectionInfo& proj = chart->projection;
  chart->drawn_centre = {proj.centre_ra, proj.centre_dec};
  chart->drawn_dates = {chart->jd, chart->jd};

  trace_text("Calc. aspect\n");
  orient_to_centre(chart);
  double rotation = proj.rotation;
  if (!chart->view_value) chart->zoom_step = static_cast<int32_t>(std::trunc(chart->zoom_level + 0.5));

  proj.linear_scale = 0.0;
  if (chart->earth_map_mode && chart->zoom_step == 1 && chart->width > 0 && chart->height > 0) {
    rotation = 0.0;
    if (static_cast<double>(chart->height) / chart->width <= 0.6)
      proj.linear_scale = 1.2 * angles::PI / chart->height;  // 1.2 pi over the height
    else proj.linear_scale = angles::TWO_PI / chart->width;  // 2 pi over the width
  }
  proj.rotation = rotation;
}

// The planets, asteroids, comets and satellites after the layers.
void draw_moving_bodies(ChartInfo* chart) {
  OutputDevice* dev = chart->device;
  const double date = chart->drawn_dates[0];
  const bool erasable = (chart->anim_flags & ANIMATION_ON) && chart->follow_object == 0;
  if (!is_printing(dev)) dev->drawing_phase = kPhaseMovingBodies;

  if (!poll_abort(chart) && class_shown(chart, CLASS_PLANETS)) {
    MOVING_BODIES.draw_planets(chart, date, erasable ? 1 : 0);
    trace_text("Planets drawn\n");
  }
  if (erasable) set_erasable_drawing(dev, 1);
  if (!poll_abort(chart) && class_shown(chart, CLASS_ASTEROIDS)) {
    MOVING_BODIES.draw_asteroids(chart, date, 0);
  }
  if (!poll_abort(chart) && (class_shown(chart, CLASS_COMETS) || class_shown(chart, CLASS_ASTEROIDS))) {
    MOVING_BODIES.draw_comets(chart, date, 0);
  }
  if (!poll_abort(chart) && class_shown(chart, CLASS_SATELLITES)) {
    MOVING_BODIES.draw_satellites(chart, chart->tle_file_name, date, 0.0);
  }
  if (erasable) set_erasable_drawing(dev, 0);
  dev->drawing_phase = 0;
}

void free_star_size_table(OutputDevice* dev) {
  if (dev->star_sizes) MEM_FREE(dev->star_sizes);
  dev->star_sizes = nullptr;
}

}  // namespace

int redraw_chart(ChartInfo* chart) {
  OutputDevice* dev = chart->device;
  ProjectionInfo& proj = chart->projection;
  const bool drawing = chart->identify_pass == 0;

  if (trace_flag) debug_trace("Redrawing the sky: %d x %d\n", chart->width, chart->height);
  if (drawing) prepare_device(chart);

  trace_text("Centering the view\n");
  proj.centre_ra = angles::wrap_near(proj.centre_ra, angles::PI);
  if (drawing) orient_projection(chart);

  MOVING_BODIES.compute_all_bodies(chart, chart->drawn_dates[0]);
  // A day or twilight sky, painted from the Sun and the Moon just computed,
  // hides the stars and the deep-sky objects it outshines.
  if (drawing) paint_day_sky(chart);
  std::optional<SkyLimitedStars> sky_limited_stars(std::in_place, chart);

  trace_text("Drawing the chart\n");
  // The ground and the landscape are drawn once, over everything below the
  // horizon at the end.
  const bool cover = drawing && ground_covers_below_horizon(chart);
  if (cover) leave_ground_to_cover(chart);
  draw_chart_layers(chart);
  leave_ground_to_cover(nullptr);
  trace_text("Chart drawn\n");

  // While an animation runs, its steps erase the moving bodies by drawing
  // them again in XOR: they are drawn over the ground then, for a body
  // the ground had hidden would be erased onto the ground as a stray copy.
  const bool bodies_over_ground = drawing && !is_printing(dev) && !dev->ps_file && (chart->anim_flags & ANIMATION_ON) &&
                                  chart->follow_object == 0 && !chart->earth_map_mode;
  if (!chart->earth_map_mode && !bodies_over_ground) draw_moving_bodies(chart);

  // The ground over everything below the horizon, then the labels: those of
  // objects it hides are withdrawn, the others are drawn whole over it (a
  // label is not cut at the horizon); then what stands above the chart.
  if (cover) {
    withdraw_labels_below_horizon(chart);
    cover_below_horizon(chart);
  }
  place_label(dev, nullptr, 0, 0, -1, 0, 0);
  if (bodies_over_ground) {
    draw_moving_bodies(chart);
    place_label(dev, nullptr, 0, 0, -1, 0, 0);
  }
  draw_centre_marks(chart);
  sky_limited_stars.reset();

  trace_text("Drawing legend\n");
  if (drawing && (chart->display_flags & MARKING_LEGEND)) draw_chart_legend(chart, nullptr, -1.0);
  trace_text("Legend drawn\n");
  draw_text_colour(dev, nullptr, 0, 0, -1);

  if (drawing) {
    set_colour(dev, PEN_RESTORE);
    free_star_size_table(dev);
  } else if (!chart->earth_map_mode) {
    const double position[2] = {chart->found.ra, chart->found.dec};
    set_selected_object(chart, chart->found.type, chart->found.number, position);
  }

  build_fastproj_grid(nullptr, nullptr, nullptr);
  // Free memory goes back to the system once a redraw, when every layer's
  // scratch blocks are freed, and only beyond what the next redraw takes
  // again: each trim walks the whole heap, and pages given back are
  // faulted in afresh when the layers' blocks come again.
  compact_heap_beyond_kept_free();
  check_and_report_heap();
  return 0;
}

void build_star_size_table(OutputDevice* dev) {
  free_star_size_table(dev);
  const int n = std::max(dev->star_size_count, 0);
  const size_t bytes = (static_cast<size_t>(n) + 1) * sizeof(int32_t);
  if (bytes > UINT32_MAX) return;
  auto* sizes = static_cast<int32_t*>(MUST_FMALLOC(static_cast<uint32_t>(bytes)));
  if (!sizes) return;

  // Areas in the units of fill_disc: 0.2412 law^2 at the two ends.
  const double law1 = std::max(static_cast<double>(dev->size_law[0]), 1.0);
  const double law2 = std::max(static_cast<double>(dev->size_law[1]), 0.0);
  const double q = n > 0 ? std::pow(law2 / law1, 2.0 / n) : 1.0;
  double v = law1 * law1 * 0.0003141 * 768.0;
  for (int i = 0; i <= n; ++i) {
    const double area = std::min(std::trunc(v), static_cast<double>(INT32_MAX));
    sizes[i] = std::max(static_cast<int32_t>(area), int32_t{1});
    v *= q;
  }
  dev->star_sizes = sizes;
}

int advance_observer_offset(ChartInfo* chart, double jd) {
  if (jd == chart->view_stamp) return 0;
  const double dt = jd - chart->view_stamp;
  for (int axis = 0; axis < 3; ++axis) {
    chart->view_offset[axis] += chart->view_velocity[axis] * dt + 0.5 * chart->view_acceleration[axis] * dt * dt;
    chart->view_velocity[axis] += chart->view_acceleration[axis] * dt;
  }
  chart->view_stamp = jd;
  return 0;
}

int animation_step(ChartInfo* chart) {
  if (!(chart->anim_flags & ANIMATION_ON)) return 0;
  OutputDevice* dev = chart->device;
  const bool real_time = (chart->anim_flags & ANIMATION_REAL_TIME) != 0;
  const double old_date = chart->jd;
  const double new_date = real_time ? get_current_jd() : old_date + chart->time_step;
  if (real_time && std::fabs(new_date - old_date) < chart->anim_interval * kSecondsToDays) return 0;

  chart->jd = new_date;
  if (dev->dc) dev->dc->set_background_colour(dev->background_colour);
  // The bodies are erased and drawn as the redraw drew them, under its sky.
  std::optional<SkyLimitedStars> sky_limited_stars(std::in_place, chart);
  if (!is_printing(dev)) dev->drawing_phase = kPhaseMovingBodies;

  if (class_shown(chart, CLASS_PLANETS) && MOVING_BODIES.animate_planets(chart, new_date) != 0) chart->jd = old_date;
  if (class_shown(chart, CLASS_ASTEROIDS)) MOVING_BODIES.draw_asteroids(chart, chart->jd, 1);
  if (class_shown(chart, CLASS_COMETS) || class_shown(chart, CLASS_ASTEROIDS)) {
    MOVING_BODIES.draw_comets(chart, old_date, 1);
    MOVING_BODIES.draw_comets(chart, chart->jd, 1);
  }
  if (class_shown(chart, CLASS_SATELLITES)) {
    set_erasable_drawing(dev, 1);
    MOVING_BODIES.draw_satellites(chart, chart->tle_file_name, chart->jd, old_date);
  }

  place_label(dev, nullptr, 0, 0, -1, 0, 0);
  dev->drawing_phase = 0;
  set_erasable_drawing(dev, 0);
  sky_limited_stars.reset();

  if ((chart->display_flags & MARKING_LEGEND) && (chart->legend_flags & kLegendInAnimation)) {
    const double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
    draw_chart_legend(chart, centre, -1.0);
  }
  return 0;
}

int list_chart_objects(ChartInfo* chart, int mag_limit, int with_count) {
  std::FILE* file = platform::open_file(kRemarksFile, "wb");
  if (!file) return -1;
  chart->list_file = file;
  if (with_count) std::fprintf(file, "%-*s\n", kCountLineWidth, "00000");

  chart->list_pass_count = 0;
  chart->list_mag_limit = mag_limit;
  // The list pass writes lines and draws nothing: no context of an earlier
  // drawing is drawn into or measured on.
  platform::DrawContext* const dc = chart->device->dc;
  chart->device->dc = nullptr;
  chart->identify_pass = 1;
  redraw_chart(chart);
  chart->identify_pass = 0;
  chart->device->dc = dc;

  if (with_count) {
    char count[32];
    std::snprintf(count, sizeof count, "%05d", chart->list_pass_count);
    std::fseek(file, 0, SEEK_SET);
    std::fprintf(file, "%-*s", kCountLineWidth, count);
  }
  const bool failed = std::ferror(file) != 0;
  chart->list_file = nullptr;
  return (std::fclose(file) != 0 || failed) ? -1 : 0;
}

int write_postscript_page(ChartInfo* chart, const char* path, int landscape) {
  std::FILE* file = platform::open_file(path, "w");
  if (!file) return -1;
  OutputDevice* dev = chart->device;
  const auto& margins = chart->print_margins;  // left, top, right, bottom, 1/100 inch

  // 1/600 inch on the page.
  PsPage page{};
  page.width = 6 * (900 - margins[0] - margins[2]);
  page.height = 6 * (1150 - margins[1] - margins[3]);
  if (landscape) {
    page.width += 1500;
    page.height -= 1500;
  }
  page.x_offset = 6 * (margins[0] - 50);
  page.y_offset = 6 * (margins[3] - 50);
  page.landscape = landscape ? 1 : 0;

  const int width = chart->width, height = chart->height;
  const int32_t cell_width = dev->cell_width, cell_height = dev->cell_height;
  const int32_t char_width = dev->char_avg_width, char_height = dev->char_text_height;
  dev->cell_width = dev->char_avg_width = 60;
  dev->cell_height = dev->char_text_height = 100;
  set_chart_pixel_size(chart, page.width, page.height);

  PsSavedState saved{};
  begin_ps_page(dev, file, page, &saved);
  redraw_chart(chart);
  end_ps_page(dev, saved);
  const bool failed = std::ferror(file) != 0;
  const bool closed = std::fclose(file) == 0;

  set_chart_pixel_size(chart, width, height);
  set_background_colour(chart);
  dev->cell_width = cell_width;
  dev->cell_height = cell_height;
  dev->char_avg_width = char_width;
  dev->char_text_height = char_height;
  return (closed && !failed) ? 0 : -1;
}

void register_chart_passes() {
  CHART_PASSES.list_chart_objects = list_chart_objects;
  CHART_PASSES.write_postscript_page = write_postscript_page;
}
