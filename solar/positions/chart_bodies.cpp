// All bodies of a chart: the table brought to the chart's moment only as
// far as the chart can show it, the view test with its margin, and the
// tests for the body that fills the chart and the disc under a point.
#include <cmath>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/theory_buffer.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"

namespace {

// The fixed part of the view margin: about 2 degrees.
constexpr double kFixedMargin = 1.0 / 28.5;
// A body whose margin is wider than this (a near planet with a large
// system) counts as in view wherever it lies.
constexpr double kAlwaysInViewMargin = 0.5;

}  // namespace

int body_in_view(const double position[2], const ProjectionInfo* projection, double margin) {
  const double ra = position[0], dec = position[1];
  if (!(dec >= projection->dec_min - margin && dec <= projection->dec_max + margin)) return 0;
  for (int k : {-1, 0, 1}) {
    const double turned = ra + angles::TWO_PI * k;
    if (projection->ra_min - margin < turned && turned < projection->ra_max + margin) return 1;
  }
  return 0;
}

int compute_all_bodies(ChartInfo* chart, double jd) {
  if (!body_table) return 0;
  const int o = chart->home_body >= 0 && chart->home_body < BODY_COUNT ? chart->home_body : BODY_EARTH;
  const int p = BODY_PARENT[o];
  if (!EPHIX_DATA_HANDLE) load_vsop(1);

  // The observer's body and its parent, without light time.
  for (int b : {p, o}) {
    compute_body_position(chart, b, jd, BODY_PASS_ROUGH);
    body_table[b].distance = 0.0;
    compute_body_position(chart, b, jd, BODY_PASS_PRECISE);
  }
  double offset[3];
  get_observer_loc(chart, jd, offset);
  const double home[3] = {body_table[o].position[0], body_table[o].position[1], body_table[o].position[2]};
  make_observer_relative(&body_table[o], home, offset);
  make_observer_relative(&body_table[p], home, offset);

  for (int b = 0; b < BODY_COUNT; ++b) body_table[b].disc_radius = 0.0;
  // Their satellites are always worth computing.
  body_table[o].disc_radius = 1.0;
  body_table[p].disc_radius = 1.0;

  const double scale = std::fabs(chart->projection.scale);
  // Every parent has a smaller number than its satellites, so a planet's
  // disc is known before its satellites come.
  for (int b = 0; b < BODY_COUNT; ++b) {
    BodyRecord* record = &body_table[b];
    const int parent = BODY_PARENT[b];
    if (parent != 0 && body_table[parent].disc_radius < 1.0) continue;
    if (b != o) compute_body_position(chart, b, jd, BODY_PASS_ROUGH);
    make_observer_relative(record, home, offset);
    if (record->distance == 0.0) continue;
    // The angular size of the body's satellite system, plus the fixed part.
    const double margin = BODY_SYSTEM_EXTENT[b] / (record->distance * KM_PER_AU) + kFixedMargin;
    const double place[2] = {record->ra, record->dec};
    if (body_in_view(place, &chart->projection, margin) || margin > kAlwaysInViewMargin) {
      if (b != o) {
        compute_body_position(chart, b, jd, BODY_PASS_PRECISE);
        make_observer_relative(record, home, offset);
      }
      // Above 1 (the observer's own body seen from its surface) the arc
      // sine gives pi/2, which keeps that body's satellites computed.
      record->disc_radius = ephix::arc_sine(BODY_RADIUS_M[b] / (record->distance * METRES_PER_AU)) * scale;
    }
  }
  return 0;
}

int find_planet_on_chart(ChartInfo* chart) {
  int candidate = -1;
  if (body_table) {
    for (int b = 0; b < BODY_COUNT; ++b) {
      const BodyRecord& record = body_table[b];
      if (!record.in_view) continue;
      const double x = record.disc_x, y = record.disc_y, r = record.disc_radius;
      if (!(x - r < chart->width && 0.0 < x + r && y - r < chart->height && 0.0 < y + r)) continue;
      if (candidate >= 0) {
        // More than one: none of them fills the chart.
        candidate = -1;
        break;
      }
      candidate = b;
    }
  }
  if (chart->found.type == FOUND_BODY || chart->found.type == FOUND_SURFACE_FEATURE) candidate = chart->found.number;
  return candidate;
}

int find_body_disc_at(double x, double y, double max_distance) {
  if (!body_table) return -1;
  // Where discs overlap the nearest one is drawn over the others: it is the
  // one under the point (the lower number when two are equally near).
  int front = -1;
  for (int b = 0; b < BODY_COUNT; ++b) {
    const BodyRecord& record = body_table[b];
    if (!record.in_view || !(record.distance < max_distance)) continue;
    const double dx = x - record.disc_x, dy = y - record.disc_y;
    if (!(dx * dx + dy * dy < record.disc_radius * record.disc_radius)) continue;
    if (front < 0 || record.distance < body_table[front].distance) front = b;
  }
  return front;
}

BodyDiscs::BodyDiscs() {
  if (!body_table) return;
  for (int b = 0; b < BODY_COUNT; ++b) {
    const BodyRecord& record = body_table[b];
    if (record.in_view) discs_.push_back({record.disc_x, record.disc_y, record.disc_radius, record.distance, b});
  }
}

int BodyDiscs::at(double x, double y, double max_distance) const {
  // As find_body_disc_at, over the gathered discs in the same order.
  const Disc* front = nullptr;
  for (const Disc& d : discs_) {
    if (!(d.distance < max_distance)) continue;
    const double dx = x - d.x, dy = y - d.y;
    if (!(dx * dx + dy * dy < d.radius * d.radius)) continue;
    if (!front || d.distance < front->distance) front = &d;
  }
  return front ? front->body : -1;
}
