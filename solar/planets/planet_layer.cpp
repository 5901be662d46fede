// The planet layer of a chart: the Sun, the Moon, the planets and their
// satellites drawn farthest first, their identify pass, the fast animation
// step that moves them in XOR mode, and the change of the observer's body.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/labels.h"
#include "engine/files/theory_buffer.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/text/object_names.h"
#include "ephix/ephix.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/planets/body_drawing.h"
#include "solar/planets/planet_services.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"

namespace {

// The fixed part of the view margin, radians.
constexpr double kViewMargin = 1.0 / 28.5;
// A body nearer the observer than this many of its radii is the one the
// observer stands on.
constexpr double kOwnBodyRadii = 1.25;

// Projects one record: its screen position (y downward); the visible flag
// is cleared when the point lies behind the projection's limb.
void project_body(ChartInfo* chart, BodyRecord* record) {
  const double place[2] = {record->ra, record->dec};
  double xy[2];
  if (project_point(&chart->projection, xy, place) != 0) record->in_view = 0;
  record->disc_x = xy[0];
  record->disc_y = chart->height - xy[1];
}

// The magnitude test of the identify pass.
int body_passes_mag_limit(ChartInfo* chart, int body) {
  const int limit = class_magnitude_limit(chart, CLASS_PLANETS);
  if (limit == -999) return 0;
  if (limit == 999) return 1;
  return planet_magnitude_tenths(chart, body) <= limit ? 1 : 0;
}

int truncate_pixel(double v) { return static_cast<int>(std::trunc(std::clamp(v, -1.0e9, 1.0e9))); }

// Before any body is drawn, the disc or mark of each planet whose
// satellites are on the chart, with its sign beside a mark, becomes a
// place no label is put: the satellites drawn before their planet (those
// behind it) find room for their labels beside it, not on it.
void keep_labels_off_planets(ChartInfo* chart, const BodyRecord* table) {
  OutputDevice* dev = chart->device;
  bool moons_shown[BODY_COUNT] = {};
  for (int b = BODY_MOON + 1; b < BODY_COUNT; ++b)
    if (table[b].in_view) moons_shown[BODY_PARENT[b]] = true;
  for (int p = BODY_FIRST_PLANET; p < BODY_MOON; ++p) {
    if (!moons_shown[p] || !table[p].in_view) continue;
    const int x = truncate_pixel(table[p].disc_x), y = truncate_pixel(table[p].disc_y);
    const int r = drawn_disc_radius(chart, table, p);
    place_label(dev, nullptr, x - r, y - r, 1, x + r, y + r);
    // The sign written at the mark's lower right.
    const int d = r + 1;
    if (!planet_map_shown(p) && !(chart->planet_flags & (2 | 8)))
      place_label(dev, nullptr, x + d, y + d, 1, x + d + dev->cell_width, y + d + dev->cell_height);
  }
}

}  // namespace

int draw_planets(ChartInfo* chart, double jd, int xor_mode) {
  compute_all_bodies(chart, jd);
  if ((chart->class_display.mode_words[CLASS_PLANETS] & 3) == 0 || !body_table) return 0;
  BodyRecord* table = body_table;
  OutputDevice* dev = chart->device;
  const bool identify = chart->identify_pass != 0;

  // Farthest first, so that nearer bodies cover farther ones; equal
  // distances keep their number order.
  int order[BODY_COUNT];
  for (int i = 0; i < BODY_COUNT; ++i) order[i] = i;
  for (int i = 0; i < BODY_COUNT - 1; ++i) {
    for (int j = i + 1; j < BODY_COUNT; ++j) {
      if (table[order[i]].distance < table[order[j]].distance) std::swap(order[i], order[j]);
    }
  }

  if (!identify) {
    set_xor_mode(dev, xor_mode);
    set_text_background(dev, xor_mode + 2);
  }

  for (int b = 0; b < BODY_COUNT; ++b) {
    BodyRecord* record = &table[b];
    record->in_view = 0;
    const double radius_au = BODY_RADIUS_M[b] * AU_PER_METRE;
    if (!(record->distance > kOwnBodyRadii * radius_au) || record->computed_pass != BODY_PASS_PRECISE) continue;
    const int parent = BODY_PARENT[b];
    if (parent != 0 && table[parent].disc_radius < 1.0) continue;
    const double place[2] = {record->ra, record->dec};
    if (!body_in_view(place, &chart->projection, radius_au / record->distance + kViewMargin)) continue;
    record->in_view = 1;
    project_body(chart, record);
    // Only what is drawn counts as on the chart: a body without a known
    // position or too faint to show is neither drawn nor found.
    if (record->in_view && !body_drawable(chart, table, b)) record->in_view = 0;
  }

  // The body whose drawn disc holds the click (the nearest where discs
  // overlap): the Sun and the Moon of a wide chart are drawn larger than
  // their discs to scale, and the objects they cover are not what the
  // user points at.
  int under_click = -1;
  if (identify) {
    const double cx = chart->found.click_x, cy = chart->height - chart->found.click_y;
    for (int b = 0; b < BODY_COUNT; ++b) {
      const BodyRecord& record = table[b];
      if (!record.in_view) continue;
      const double r = std::max(record.disc_radius, double(drawn_disc_radius(chart, table, b)));
      const double dx = cx - record.disc_x, dy = cy - record.disc_y;
      if (!(dx * dx + dy * dy < r * r)) continue;
      if (under_click < 0 || record.distance < table[under_click].distance) under_click = b;
    }
  }

  if (!identify && !xor_mode) keep_labels_off_planets(chart, table);

  for (int i = 0; i < BODY_COUNT; ++i) {
    const int b = order[i];
    BodyRecord* record = &table[b];
    if (!record->in_view) continue;
    if (!identify) {
      draw_body(chart, table, b);
      continue;
    }
    if (body_passes_mag_limit(chart, b)) {
      const int16_t click_x = chart->found.click_x, click_y = chart->found.click_y;
      const int x = truncate_pixel(record->disc_x), y = truncate_pixel(record->disc_y);
      // A click inside a disc finds that body even when a smaller body's
      // centre lies nearer.
      if (b == under_click) {
        chart->found.click_x = static_cast<int16_t>(std::clamp(x, -32768, 32767));
        chart->found.click_y = static_cast<int16_t>(std::clamp(chart->height - y, -32768, 32767));
      }
      if (hit_test_point(chart, x, y)) {
        chart->found.type = FOUND_BODY;
        chart->found.hit_kind = 4;
        chart->found.ra = record->ra;
        chart->found.dec = record->dec;
        chart->found.number = b;
        const char* name = get_solar_body_name(b);
        std::snprintf(chart->found.text, sizeof chart->found.text, "%s", name ? name : "");
      }
      chart->found.click_x = click_x;
      chart->found.click_y = click_y;
    }
    draw_planet_features(chart, table, b);
  }

  if (!identify) {
    set_xor_mode(dev, 0);
    set_text_background(dev, 0);
  }
  chart->drawn_dates[0] = jd;
  return 0;
}

int animate_planets(ChartInfo* chart, double jd) {
  if (!body_table) return -1;
  BodyRecord* table = body_table;
  OutputDevice* dev = chart->device;
  constexpr size_t kTableBytes = BODY_COUNT * sizeof(BodyRecord);
  auto* saved = static_cast<BodyRecord*>(MUST_FMALLOC(static_cast<uint32_t>((BODY_COUNT + 1) * sizeof(BodyRecord))));
  if (!saved) return -1;
  std::memcpy(saved, table, kTableBytes);
  const auto abort_step = [&] {
    std::memcpy(table, saved, kTableBytes);
    MEM_FREE(saved);
    return -1;
  };

  const int o = chart->home_body >= 0 && chart->home_body < BODY_COUNT ? chart->home_body : BODY_EARTH;
  const int p = BODY_PARENT[o];
  if (!EPHIX_DATA_HANDLE) load_vsop(1);

  // The observer's parent and body, without light time.
  int a = poll_abort(chart);
  compute_body_position(chart, p, jd, BODY_PASS_ROUGH);
  if (a == 0) a = poll_abort(chart);
  table[p].distance = 0.0;
  compute_body_position(chart, p, jd, BODY_PASS_PRECISE);
  // The next full computation redoes it with its light time.
  if (p != 0) table[p].computed_pass = BODY_PASS_ROUGH;
  if (a == 0) {
    a = poll_abort(chart);
    if (a == 0) {
      compute_body_position(chart, o, jd, BODY_PASS_ROUGH);
      const int b = poll_abort(chart);
      table[o].distance = 0.0;
      compute_body_position(chart, o, jd, BODY_PASS_PRECISE);
      if (b != 0) return abort_step();
      a = poll_abort(chart);
    }
  }
  if (a != 0) return abort_step();
  double offset[3];
  get_observer_loc(chart, jd, offset);
  const double home[3] = {table[o].position[0], table[o].position[1], table[o].position[2]};
  make_observer_relative(&table[o], home, offset);
  a = poll_abort(chart);

  // What was on the chart, the planets it belongs to, and the Sun for the phases.
  bool wanted[BODY_COUNT] = {};
  wanted[BODY_SUN] = true;
  for (int b = 0; b < BODY_COUNT; ++b) {
    if (saved[b].in_view) wanted[b] = wanted[BODY_PARENT[b]] = true;
  }

  const double scale = chart->projection.scale;
  for (int b = 0; b < BODY_COUNT; ++b) {
    if (a != 0) return abort_step();
    if (!wanted[b]) continue;
    BodyRecord* record = &table[b];
    compute_body_position(chart, b, jd, BODY_PASS_ROUGH);
    a = poll_abort(chart);
    if (a == 0) {
      make_observer_relative(record, home, offset);
      compute_body_position(chart, b, jd, BODY_PASS_PRECISE);
      make_observer_relative(record, home, offset);
      a = poll_abort(chart);
    }
    const double R = BODY_RADIUS_M[b] * AU_PER_METRE, d = record->distance;
    if (2.0 * R < d) {
      record->disc_radius = std::fabs(scale * ephix::arc_sine(R / d));
      const double place[2] = {record->ra, record->dec};
      record->in_view = body_in_view(place, &chart->projection, kViewMargin);
      if (a == 0) a = poll_abort(chart);
      if (record->in_view) {
        project_body(chart, record);
        if (record->in_view && !body_drawable(chart, table, b)) record->in_view = 0;
      }
    } else {
      record->in_view = 0;
    }
  }
  if (a != 0) return abort_step();

  set_text_background(dev, 1);
  for (int b = 0; b < BODY_COUNT; ++b) {
    const bool now = table[b].in_view != 0, before = saved[b].in_view != 0;
    if (!now && !before) continue;
    set_xor_mode(dev, 1);
    if (before) {
      // The body as it was drawn: drawing it again in XOR erases it.
      std::swap_ranges(reinterpret_cast<unsigned char*>(table), reinterpret_cast<unsigned char*>(table) + kTableBytes,
                       reinterpret_cast<unsigned char*>(saved));
      draw_body(chart, table, b);
      std::swap_ranges(reinterpret_cast<unsigned char*>(table), reinterpret_cast<unsigned char*>(table) + kTableBytes,
                       reinterpret_cast<unsigned char*>(saved));
    }
    if (now) draw_body(chart, table, b);
  }
  MEM_FREE(saved);
  set_text_background(dev, 0);
  set_xor_mode(dev, 0);
  chart->drawn_dates[0] = jd;
  return 0;
}

int set_observer_body(ChartInfo* chart, int body) {
  chart->home_body = body;
  if (body_table) {
    for (int b = 0; b < BODY_COUNT; ++b) {
      body_table[b].computed_pass = 0;
      body_table[b].computed_jd = 0.0;
    }
  }
  // Forgets the cached record of the object the observer rode on, through
  // the moving-body table that the library's root fills.
  MOVING_BODIES.get_observer_object_loc(nullptr, 0.0, nullptr);
  return 0;
}
