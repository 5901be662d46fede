// Charts whose star layer is a test layer of known objects.  The layer
// keeps the layer protocol: in a drawing pass it draws each object of the
// field box as a disc, in an identify pass it competes for the found object
// by the pick rule (distance from the click plus the tie-break epsilon,
// accepted strictly between the chart's lower bound and its best
// distance), in a list pass it writes one line per object and counts it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogues/chart_layers.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/packed_positions.h"
#include "engine/files/data_files.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/sky/zoom.h"
#include "tests/engine/chart_fixture.h"

namespace layer_testing {

struct TestObject {
  int id;
  double ra;  // the chart's reversed RA, radians
  double dec;
  const char* name;
};

// What the test layer saw: the objects it drew, tested or listed, with the
// pass they were handled in.
struct LayerEvent {
  int id;
  int wrap_pass;
  int x;  // screen pixel, y downward
  int y;
};

inline std::vector<TestObject> objects;
inline std::vector<LayerEvent> events;
inline std::vector<PackedRaDec> boxes;    // lo, hi of each call
inline int disc_r2 = 1;                   // squared radius of the drawn discs

inline bool in_box(const TestObject& object, const PackedRaDec* lo, const PackedRaDec* hi) {
  PackedRaDec p;
  const double radec[2] = {object.ra, object.dec};
  pack_ra_dec(&p, radec);
  return lo->ra <= p.ra && p.ra <= hi->ra && lo->dec <= p.dec && p.dec <= hi->dec;
}

// Screen pixel of a sky position, truncated, y downward.
inline bool screen_pixel(const ChartInfo* chart, double ra, double dec, int* x, int* y) {
  double xy[2];
  const double radec[2] = {ra, dec};
  const bool visible = project_point(&chart->projection, xy, radec) == 0;
  *x = static_cast<int>(std::trunc(xy[0]));
  *y = static_cast<int>(std::trunc(chart->height - xy[1]));
  return visible;
}

inline int test_star_layer(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, int /*level*/) {
  boxes.push_back(*lo);
  boxes.push_back(*hi);
  OutputDevice* dev = chart->device;
  for (const TestObject& object : objects) {
    if (!in_box(object, lo, hi)) continue;
    int x = 0, y = 0;
    if (!screen_pixel(chart, object.ra, object.dec, &x, &y)) continue;
    if (x < 0 || x >= chart->width || y < 0 || y >= chart->height) continue;
    events.push_back({object.id, chart->wrap_pass, x, y});
    if (chart->list_file) {
      char name[40];
      std::fprintf(chart->list_file, "%4d %s\n", object.id, copy_list_text(name, sizeof name, object.name));
      count_list_line(chart);
    } else if (chart->identify_pass) {
      if (hit_test_point(chart, x, y)) {
        chart->found.type = FOUND_TYCHO_STAR;
        chart->found.number = object.id;
        chart->found.ra = object.ra;
        chart->found.dec = object.dec;
        copy_list_text(chart->found.text, sizeof chart->found.text, object.name);
      }
    } else {
      set_colour(dev, 15);
      fill_disc(dev, x, y, disc_r2);
    }
  }
  return 0;
}

// A chart of the table whose Tycho/Hipparcos level 4 is the test layer.
class LayerChartTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    objects.clear();
    events.clear();
    boxes.clear();
    disc_r2 = 1;
    CHART_LAYERS = DEFAULT_CHART_LAYERS;
    CHART_LAYERS.draw_tycho_level = test_star_layer;
    reset_pen_state();
    handle_ = new_chart();
    chart_ = CHART_TABLE[handle_];
    ASSERT_NE(chart_, nullptr);
  }
  void TearDown() override {
    CHART_LAYERS = DEFAULT_CHART_LAYERS;
    reset_pen_state();
    ChartTest::TearDown();
  }

  // A 200 x 100 stereographic chart at zoom level 10 centred on (ra, dec)
  // with the catalogue layers on and a bright limit (Tycho level 4 only).
  // The scale is set here: 600 pixels per unit of the projection plane.
  void set_up_field(double ra, double dec, int width = 200, int height = 100) {
    set_chart_pixel_size(handle_, width, height);
    chart_->zoom_level = 10.0;
    chart_->projection.centre_ra = ra;
    chart_->projection.centre_dec = dec;
    chart_->projection.scale = 600.0;
    chart_->layer_flags = LAYER_CATALOGUES;
    chart_->star_mag_limit = 40;
    chart_->abort_callback = nullptr;
  }

  std::vector<int> ids_seen() const {
    std::vector<int> out;
    for (const LayerEvent& e : events) out.push_back(e.id);
    return out;
  }

  int handle_ = -1;
  ChartInfo* chart_ = nullptr;
};

}  // namespace layer_testing
