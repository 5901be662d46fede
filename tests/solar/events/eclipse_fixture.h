// A chart on the Earth over the full planetary and lunar series of the
// source tree's data, with the pair of objects of a close-approach search.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "solar/positions/body_positions.h"
#include "tests/solar/body_table_fixture.h"

namespace solar_testing {

class EclipseTest : public BodyTableTest {
 protected:
  void SetUp() override {
    BodyTableTest::SetUp();
    for (const char* name : {"big_vsop.bin", "elp82.dat"}) {
      root_.write(std::string("data/vsop/") + name,
                  testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/" + name));
    }
    chart_->planet_flags = PLANET_HIGH_PRECISION;
    chart_->observer.geocentric = 0;
  }
  void TearDown() override {
    free_elements();
    BodyTableTest::TearDown();
  }
  void free_elements() {
    if (chart_->eclipse.elements) MEM_FREE(chart_->eclipse.elements);
    chart_->eclipse.elements = nullptr;
  }
  void select(int kind0, int number0, int kind1, int number1) {
    chart_->selected_kinds = {kind0, kind1};
    chart_->selected_numbers = {number0, number1};
  }
  void select_sun_and_moon() { select(FOUND_BODY, BODY_SUN, FOUND_BODY, BODY_MOON); }

  // The UT date of a Gregorian calendar date and time.
  static double ut(int year, int month, int day, int hour = 0, int minute = 0, double second = 0.0) {
    return double(ephix::date_to_day_number(day, month, year, 0)) + (hour + (minute + second / 60.0) / 60.0) / 24.0 - 0.5;
  }
  // The UT date of a dynamical time.
  static double ut_of_td(double td) {
    double jd = td;
    for (int i = 0; i < 3; ++i) jd = td - ephix::delta_t(jd) / epochs::SECONDS_PER_DAY;
    return jd;
  }
};

}  // namespace solar_testing
