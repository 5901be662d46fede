// The registration of the layers above the engine: each fills its table
// with its own functions, slot by slot, and registering again changes
// nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "catalogues/chart_layers.h"
#include "catalogues/drawimg.h"
#include "catalogues/find_obj.h"
#include "engine/bodies.h"
#include "engine/layers.h"
#include "engine/remarks.h"
#include "engine/scope_services.h"
#include "solar/drawast.h"
#include "solar/drawcom.h"
#include "solar/drawsat.h"
#include "solar/ovlfuncs.h"
#include "solar/planets.h"
#include "solar/solar_eclipse.h"
#include "solar/solar_system.h"
#include "telescope/scope.h"

namespace {

// Starts from four emptied tables, so a slot found filled in the first round was filled by the
// call under test and not by an earlier test.
class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MOVING_BODIES = EMPTY_MOVING_BODIES;
    SCOPE_SERVICES = EMPTY_SCOPE_SERVICES;
    CATALOGUE_SERVICES = EMPTY_CATALOGUE_SERVICES;
    CHART_LAYERS = EMPTY_CHART_LAYERS;
  }
  void TearDown() override {
    // The tables are global to the process. Registering the three layers again leaves them filled
    // for whatever test runs next.
    register_catalogue_layers();
    register_solar_system();
    register_telescope();
  }
};

TEST_F(RegistrationTest, TheSolarSystemFillsEveryMovingBodySlot) {
  // The first round registers into emptied tables, the second over the filled ones. The same
  // expectations hold after both, so a second registration must neither clear nor swap a slot.
  for (int round = 0; round < 2; ++round) {
    register_solar_system();
    const MOVING_BODY_TABLE& t = MOVING_BODIES;
    EXPECT_EQ(t.compute_all_bodies, &compute_all_bodies);
    EXPECT_EQ(t.get_planet_loc, &get_planet_loc);
    EXPECT_EQ(t.get_observer_loc, &get_observer_loc);
    EXPECT_EQ(t.get_observer_object_loc, &get_observer_object_loc);
    EXPECT_EQ(t.draw_planets, &draw_planets);
    EXPECT_EQ(t.animate_planets, &animate_planets);
    EXPECT_EQ(t.draw_asteroids, &draw_asteroids);
    EXPECT_EQ(t.get_asteroid_loc, &get_asteroid_loc);
    EXPECT_EQ(t.build_asteroid_files, &build_asteroid_files);
    EXPECT_EQ(t.draw_comets, &draw_comets);
    EXPECT_EQ(t.draw_satellites, &draw_satellites);
    EXPECT_EQ(t.get_satellite_loc, &get_satellite_loc);
    EXPECT_EQ(t.draw_eclipse_map, &draw_eclipse_map);
    EXPECT_EQ(t.get_asteroid_name, &get_asteroid_name);
    // These slots belong to INFO_TEXT_SERVICES, a further table that register_solar_system answers
    // for and that SetUp does not empty.
    EXPECT_EQ(INFO_TEXT_SERVICES.get_element_magnitude, &get_element_magnitude);
    EXPECT_EQ(INFO_TEXT_SERVICES.get_eclipse_circumstances, &get_eclipse_circumstances);
    EXPECT_EQ(INFO_TEXT_SERVICES.describe_eclipse_at_point, &describe_eclipse_at_point);
  }
  // The other tables are left alone.
  EXPECT_EQ(std::memcmp(&SCOPE_SERVICES, &EMPTY_SCOPE_SERVICES, sizeof SCOPE_SERVICES), 0);
  // Comparing the bytes of the whole table catches a stray write to any slot without naming the
  // slots here.
  EXPECT_EQ(std::memcmp(&CHART_LAYERS, &EMPTY_CHART_LAYERS, sizeof CHART_LAYERS), 0);
}

TEST_F(RegistrationTest, TheTelescopeFillsEveryServiceSlot) {
  for (int round = 0; round < 2; ++round) {
    register_telescope();
    EXPECT_EQ(SCOPE_SERVICES.write_slew_dat, &write_slew_dat);
    EXPECT_EQ(SCOPE_SERVICES.run_scope_program, &run_scope_program);
    EXPECT_EQ(SCOPE_SERVICES.add_alignment_star, &add_alignment_star);
    EXPECT_EQ(SCOPE_SERVICES.encoders_to_sky, &encoders_to_sky);
    EXPECT_EQ(SCOPE_SERVICES.update_scope_marker, &update_scope_marker);
  }
  // The planets must stay unregistered after this call: the table still equals the empty one that
  // SetUp copied in.
  EXPECT_EQ(std::memcmp(&MOVING_BODIES, &EMPTY_MOVING_BODIES, sizeof MOVING_BODIES), 0);
}

TEST_F(RegistrationTest, TheCataloguesPutTheirLayersAndServicesIn) {
  for (int round = 0; round < 2; ++round) {
    register_catalogue_layers();
    // The chart layers are compared as one block with DEFAULT_CHART_LAYERS, so a layer added to
    // that table is covered here without a new line.
    EXPECT_EQ(std::memcmp(&CHART_LAYERS, &DEFAULT_CHART_LAYERS, sizeof CHART_LAYERS), 0);
    EXPECT_EQ(CATALOGUE_SERVICES.find_object, &find_object);
    EXPECT_EQ(CATALOGUE_SERVICES.touch_image_cache, &touch_image_cache);
  }
  // The engine's own layers keep their places in the catalogue table.
  EXPECT_EQ(DEFAULT_CHART_LAYERS.draw_markings, EMPTY_CHART_LAYERS.draw_markings);
  // Taken with the comparison above, this means that registering the catalogues does not replace
  // these two entries.
  EXPECT_EQ(DEFAULT_CHART_LAYERS.draw_eclipse_map, EMPTY_CHART_LAYERS.draw_eclipse_map);
  EXPECT_EQ(std::memcmp(&MOVING_BODIES, &EMPTY_MOVING_BODIES, sizeof MOVING_BODIES), 0);
}

}  // namespace
