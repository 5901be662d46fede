// The engine alone: this program links no library above it, so every call
// the engine makes upwards goes through its tables.  With nothing
// registered the tables give what a program without the catalogues, the
// solar system or the telescope gives; a registered table is what the
// engine calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/files/data_files.h"
#include "engine/pipeline/redraw.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/services/telescope_services.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "tests/support/temp_dir.h"

namespace {


// What the recording slots saw, one text per call.
std::vector<std::string> calls;

// std::to_string prints a double with six decimals, so 2451545.25 is recorded as "2451545.250000";
// the expected texts below depend on that form.
void note(const std::string& what, double jd) { calls.push_back(what + " " + std::to_string(jd)); }

// Gives each test one chart with a known centre, scale and time, made inside a temporary working
// folder. The service tables are globals shared by the whole program, so a test may overwrite
// their slots freely only because TearDown copies the empty tables back.
class LayeringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    std::strcpy(DATA_DIR_LIST, "X:\\zorva\\");
    calls.clear();
    handle_ = init_chart();
    // A negative handle would index outside CHART_TABLE. The fatal check ends SetUp here and gtest
    // then skips the test body, though TearDown still runs.
    ASSERT_GE(handle_, 0);
    chart_ = CHART_TABLE[handle_];
    set_chart_pixel_size(handle_, 200, 100);
    chart_->zoom_level = 10.0;
    chart_->projection.centre_ra = 1.0;
    chart_->projection.centre_dec = 0.3;
    chart_->projection.scale = 600.0;
    chart_->abort_callback = nullptr;
    chart_->jd = 2451545.0;
    // An eighth of a day is exact in binary, so one step from 2451545.0 gives exactly 2451545.125
    // and the tests can compare the recorded text.
    chart_->time_step = 0.125;
  }
  void TearDown() override {
    // The tables go back before the charts are freed: free_chart calls the asteroid and comet
    // slots with mode -1, and those calls then land in the empty slots instead of a test's
    // recorders.
    MOVING_BODIES = EMPTY_MOVING_BODIES;
    SCOPE_SERVICES = EMPTY_SCOPE_SERVICES;
    CATALOGUE_SERVICES = EMPTY_CATALOGUE_SERVICES;
    CHART_LAYERS = EMPTY_CHART_LAYERS;
    // A test may have freed its chart already; its entry is then null and is passed over.
    for (int h = 0; h < MAX_CHARTS; ++h)
      if (CHART_TABLE[h]) free_chart(h);
    DATA_DIR_LIST[0] = '\0';
  }

  // Every moving-body class shown, and the catalogue layers on.
  void show_everything() {
    for (int c : {CLASS_PLANETS, CLASS_ASTEROIDS, CLASS_COMETS, CLASS_SATELLITES})
      chart_->class_display.mode_words[c] = 1;
    // The flags are assigned, not added, so whatever init_chart had set is dropped.
    chart_->layer_flags = LAYER_CATALOGUES | LAYER_GSC | LAYER_IMAGES;
    chart_->star_mag_limit = 150;
  }

  // Declared before here_ on purpose: members are destroyed in reverse order, so here_ goes before
  // the folder it was made for.
  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  int handle_ = -1;
  // Borrowed from CHART_TABLE, which keeps the chart; after free_chart(handle_) this pointer must
  // not be used.
  ChartInfo* chart_ = nullptr;
};

// ---------------------------------------------------------------- nothing registered

TEST_F(LayeringTest, TheTablesStartEmpty) {
  // Nothing in this program registers a table.
  EXPECT_EQ(std::memcmp(&MOVING_BODIES, &EMPTY_MOVING_BODIES, sizeof MOVING_BODIES), 0);
  // Comparing the bytes covers each slot without naming it, so a slot added to a table later is
  // checked too. The result does not depend on the order of the tests, since TearDown restores
  // these tables.
  EXPECT_EQ(std::memcmp(&SCOPE_SERVICES, &EMPTY_SCOPE_SERVICES, sizeof SCOPE_SERVICES), 0);
  EXPECT_EQ(std::memcmp(&CATALOGUE_SERVICES, &EMPTY_CATALOGUE_SERVICES, sizeof CATALOGUE_SERVICES), 0);
  EXPECT_EQ(std::memcmp(&CHART_LAYERS, &EMPTY_CHART_LAYERS, sizeof CHART_LAYERS), 0);
  // The engine's own layers stay in the empty layer table.
  EXPECT_EQ(EMPTY_CHART_LAYERS.draw_markings, &draw_markings);
  // This layer belongs to the engine but gets its map through MOVING_BODIES.draw_eclipse_map, so
  // registering that one slot is enough to have the map drawn.
  EXPECT_EQ(EMPTY_CHART_LAYERS.draw_eclipse_map, &eclipse_map_layer);
}

TEST_F(LayeringTest, WithoutATelescopeEveryTelescopeEntryFails) {
  const double position[2] = {1.0, 0.5};
  // The sevens are markers: an entry that fails must leave the caller's output as it was, which
  // the last two checks confirm.
  double radec[2] = {7.0, 7.0};
  EXPECT_EQ(run_scope_program(handle_, position, 1, 2, nullptr), -1);
  EXPECT_EQ(add_alignment_star(handle_, 10.0, 20.0), -1);
  EXPECT_EQ(encoders_to_sky(handle_, 10.0, 20.0, radec), -1);
  EXPECT_EQ(write_slew_dat(handle_, position, 0), -1);
  platform::RasterContext dc(200, 100, 0x123456);
  // With no marker to draw this entry answers 0, unlike the -1 of the four calls above.
  EXPECT_EQ(update_scope_marker(handle_, &dc, 1), 0);
  // The context is a local that is gone before TearDown frees the chart, so the device must not
  // keep a pointer to it.
  chart_->device->dc = nullptr;
  EXPECT_EQ(radec[0], 7.0);
  EXPECT_EQ(radec[1], 7.0);
}

TEST_F(LayeringTest, WithoutTheSolarSystemABodyHasNoPlace) {
  double out[3] = {7.0, 7.0, 7.0};
  // The observer's place counts as found: the call returns 0 and overwrites all three sevens with
  // zeros. The asteroid's place below returns -1 and leaves its output alone.
  EXPECT_EQ(MOVING_BODIES.get_observer_loc(chart_, chart_->jd, out), 0);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[1], 0.0);
  EXPECT_EQ(out[2], 0.0);
  double minor[2] = {7.0, 7.0};
  EXPECT_EQ(MOVING_BODIES.get_asteroid_loc(chart_, -1, chart_->jd, minor), -1);
  EXPECT_EQ(minor[0], 7.0);
  long records = 5, numbered = 6;
  EXPECT_EQ(MOVING_BODIES.build_asteroid_files(&records, &numbered), 0.0);
  EXPECT_EQ(records, 5);
  EXPECT_EQ(MOVING_BODIES.animate_planets(chart_, chart_->jd), -1);
  // Mode -1 is the one free_chart passes to drop the remembered lists, so the empty slots must
  // accept it as well as the drawing modes.
  for (int mode : {0, 1, 2, -1}) {
    EXPECT_EQ(MOVING_BODIES.draw_asteroids(chart_, chart_->jd, mode), -1) << mode;
    EXPECT_EQ(MOVING_BODIES.draw_comets(chart_, chart_->jd, mode), -1) << mode;
  }
  EXPECT_EQ(MOVING_BODIES.draw_satellites(chart_, "bright.tle", chart_->jd, 0.0), -1);
  EXPECT_EQ(MOVING_BODIES.draw_eclipse_map(chart_), -1);

  // Following a body or a satellite centres the chart on (0, 0); the minor
  // body, which has no place, leaves the centre where it is.
  const struct {
    int32_t follow;
    double ra, dec;
  } cases[] = {{1, 0.0, 0.0}, {6, 0.0, 0.0}, {999, 0.0, 0.0}, {-1, 1.0, 0.3}};
  for (const auto& c : cases) {
    // The centre is set again for each case; otherwise the (0, 0) left by the case before would
    // hide whether the minor body moved it.
    chart_->projection.centre_ra = 1.0;
    chart_->projection.centre_dec = 0.3;
    chart_->follow_object = c.follow;
    // The step reports 1 even when the followed body has no place, so the result says nothing
    // about whether the chart was centred.
    EXPECT_EQ(step_chart_time(handle_), 1) << c.follow;
    EXPECT_EQ(chart_->projection.centre_ra, c.ra) << c.follow;
    EXPECT_EQ(chart_->projection.centre_dec, c.dec) << c.follow;
  }

  // The point opposite the Sun, whose place is (0, 0).
  EXPECT_EQ(execute_action(handle_, 2017, ""), 1);
  // Opposite (0, 0) means half a turn added to the right ascension and the declination negated:
  // (PI, 0).
  EXPECT_DOUBLE_EQ(chart_->projection.centre_ra, angles::PI);
  EXPECT_EQ(chart_->projection.centre_dec, 0.0);
}

TEST_F(LayeringTest, WithNothingRegisteredAWholeChartIsDrawnAndFreed) {
  show_everything();
  platform::RasterContext dc(200, 100, 0x123456);
  chart_->device->dc = &dc;
  EXPECT_EQ(redraw_chart(chart_), 0);
  // The Earth map with eclipse elements, whose map is not drawn.
  chart_->earth_map_mode = 1;
  // The elements come from the engine's heap and are handed to the chart; the test does not free
  // them itself.
  chart_->eclipse_elements = static_cast<BesselianElements*>(MEM_CALLOC(sizeof(BesselianElements)));
  EXPECT_EQ(redraw_chart(chart_), 0);
  chart_->device->dc = nullptr;
  // No object is found: the centre stays.
  EXPECT_EQ(execute_action(handle_, 2205, ""), 1);
  // The action returned 1 although the search found nothing; only the unchanged centre shows the
  // failure.
  EXPECT_EQ(chart_->projection.centre_ra, 1.0);
  EXPECT_EQ(free_chart(handle_), 0);
  // The cleared entry is what lets TearDown skip this handle instead of freeing the chart twice.
  EXPECT_EQ(CHART_TABLE[handle_], nullptr);
}

// ---------------------------------------------------------------- registered tables

int record_bodies(ChartInfo*, double jd) {
  note("bodies", jd);
  return 0;
}
int record_planets(ChartInfo*, double jd, int xor_mode) {
  note("planets " + std::to_string(xor_mode), jd);
  return 0;
}
int record_asteroids(ChartInfo*, double jd, int mode) {
  note("asteroids " + std::to_string(mode), jd);
  return 0;
}
int record_comets(ChartInfo*, double jd, int mode) {
  note("comets " + std::to_string(mode), jd);
  return 0;
}
int record_satellites(ChartInfo*, const char* element_file, double jd, double) {
  // A std::string must not be built from a null pointer, so a missing file name is recorded as
  // "-".
  note(std::string("satellites ") + (element_file ? element_file : "-"), jd);
  return 0;
}
int record_planet_loc(ChartInfo*, int body, double jd, double out[2]) {
  note("planet loc " + std::to_string(body), jd);
  // The place depends on the body number, so the chart's centre tells which body was asked for:
  // body 4 gives 0.25 * 4 = 1.0, exact in binary.
  out[0] = 0.25 * body;
  out[1] = -0.125;
  return 0;
}
int record_eclipse_map(ChartInfo* chart) {
  // This slot is given no time of its own, so the chart's is recorded.
  note("eclipse map", chart->jd);
  return 0;
}

TEST_F(LayeringTest, ARegisteredMovingBodyTableDrawsTheBodies) {
  MOVING_BODIES.compute_all_bodies = record_bodies;
  MOVING_BODIES.draw_planets = record_planets;
  MOVING_BODIES.draw_asteroids = record_asteroids;
  MOVING_BODIES.draw_comets = record_comets;
  MOVING_BODIES.draw_satellites = record_satellites;
  show_everything();
  // Differs from the fixture's time, so the records show that the slots are given the chart's
  // current time.
  chart_->jd = 2451545.25;
  EXPECT_EQ(redraw_chart(chart_), 0);
  const std::vector<std::string> want = {
      "bodies 2451545.250000",
      "planets 0 2451545.250000",
      "asteroids 0 2451545.250000",
      "comets 0 2451545.250000",
      "satellites bright.tle 2451545.250000",
  };
  // Comparing the whole list also checks the order and that nothing was called twice: the bodies
  // are computed before any of them is drawn.
  EXPECT_EQ(calls, want);

  // Freeing the chart frees the remembered asteroid and comet lists.
  calls.clear();
  // The recorders are still registered at this point, so the calls made while freeing are seen;
  // planets and satellites get none.
  EXPECT_EQ(free_chart(handle_), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"asteroids -1 2451545.250000", "comets -1 2451545.250000"}));
}

TEST_F(LayeringTest, ARegisteredTableGivesTheBodyPlacesAndTheEclipseMap) {
  MOVING_BODIES.get_planet_loc = record_planet_loc;
  MOVING_BODIES.draw_eclipse_map = record_eclipse_map;
  chart_->follow_object = 5;  // body 4
  EXPECT_EQ(step_chart_time(handle_), 1);
  EXPECT_EQ(chart_->projection.centre_ra, 1.0);
  // The declination goes from 0.3 to -0.125, which shows that the centre moved; the right
  // ascension of body 4 equals the starting value.
  EXPECT_EQ(chart_->projection.centre_dec, -0.125);
  // Following takes place after the time step: the place is asked for at 2451545.0 + 0.125, and
  // for body follow_object - 1.
  EXPECT_EQ(calls, std::vector<std::string>{"planet loc 4 2451545.125000"});

  // The empty layer table's eclipse-map layer is the registered one.
  calls.clear();
  chart_->earth_map_mode = 1;
  // With the flags cleared, the eclipse map is the only recorded call expected from the layers.
  chart_->layer_flags = 0;
  chart_->eclipse_elements = static_cast<BesselianElements*>(MEM_CALLOC(sizeof(BesselianElements)));
  EXPECT_EQ(draw_chart_layers(chart_), 0);
  EXPECT_EQ(calls, std::vector<std::string>{"eclipse map 2451545.125000"});
}

// A slot is a plain function pointer and cannot capture, so the recorder leaves what it saw in
// these globals.
int slew_a = 0, slew_b = 0;
double* slew_out = nullptr;
double slew_position[2] = {0.0, 0.0};
int record_slew(ChartInfo*, const double* position, int a, int b, double* out) {
  slew_position[0] = position[0];
  slew_position[1] = position[1];
  slew_a = a, slew_b = b, slew_out = out;
  // Neither 0 nor -1, so the caller can tell this answer from the empty table's and from a refused
  // handle.
  return 4;
}
int record_marker(ChartInfo*, int on) { return on ? -1 : 0; }

TEST_F(LayeringTest, ARegisteredTelescopeTableTakesTheTelescopeEntries) {
  SCOPE_SERVICES.run_scope_program = record_slew;
  SCOPE_SERVICES.update_scope_marker = record_marker;
  const double position[2] = {1.5, -0.5};
  double answer[2] = {0.0, 0.0};
  EXPECT_EQ(run_scope_program(handle_, position, 1, 2, answer), 4);
  EXPECT_EQ(slew_position[0], 1.5);
  EXPECT_EQ(slew_position[1], -0.5);
  // Checks values and order at once: 1 and 2 give 12, while swapped arguments would give 21.
  EXPECT_EQ(slew_a * 10 + slew_b, 12);
  // The address itself is compared: the caller's array is passed on, not a buffer in between.
  EXPECT_EQ(slew_out, answer);
  platform::RasterContext dc(200, 100, 0x123456);
  EXPECT_EQ(update_scope_marker(handle_, &dc, 1), -1);
  chart_->device->dc = nullptr;
  // A handle without a chart does not reach the table.
  EXPECT_EQ(run_scope_program(MAX_CHARTS - 1, position, 1, 2, nullptr), -1);
}

int32_t found_code = 0;
std::string found_text;
int record_find(ChartInfo* chart, int32_t code, const char* text, double* out) {
  found_code = code;
  found_text = text;
  if (!out) {
    chart->projection.centre_ra = 2.0;
    chart->projection.centre_dec = 0.5;
  }
  return 0;
}

TEST_F(LayeringTest, ARegisteredObjectSearchCentresOnABody) {
  CATALOGUE_SERVICES.find_object = record_find;
  EXPECT_EQ(execute_action(handle_, 2205, ""), 1);
  EXPECT_EQ(found_code, FIND_SOLAR_SYSTEM_BODY);
  // The body number travels as text, in the same argument that would carry a name.
  EXPECT_EQ(found_text, "5");
  EXPECT_EQ(chart_->projection.centre_ra, 2.0);
  EXPECT_EQ(chart_->projection.centre_dec, 0.5);
}

// ---------------------------------------------------------------- the code

// No library includes a header of a library above it or beside it, so none
// can call one.
TEST(LayeringCode, NoLibraryIncludesAHeaderAboveOrBesideIt) {
  const struct {
    const char* folder;
    std::vector<std::string> forbidden;
  } libraries[] = {
      {"platform", {"ephix/", "engine/", "catalogues/", "solar/", "telescope/", "ui/"}},
      {"ephix", {"engine/", "catalogues/", "solar/", "telescope/", "ui/"}},
      {"engine", {"catalogues/", "solar/", "telescope/", "ui/"}},
      {"catalogues", {"solar/", "telescope/", "ui/"}},
      {"solar", {"catalogues/", "telescope/", "ui/"}},
      {"telescope", {"catalogues/", "solar/", "ui/"}},
  };
  int files = 0;
  for (const auto& library : libraries) {
    const std::filesystem::path folder = std::filesystem::path(ZORVA_SOURCE_DIR) / library.folder;
    // The iterator throws when the folder does not exist, so a renamed library fails the test
    // instead of being passed over.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".h") continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        // rfind with position 0 is a starts-with test: only quoted includes at the very start of a
        // line count, and angle-bracket ones are ignored.
        if (line.rfind("#include \"", 0) != 0) continue;
        // The ten characters of the directive and its opening quote are cut off, leaving for
        // example engine/chart/chart.h with the closing quote, which does not disturb a prefix
        // comparison.
        const std::string header = line.substr(10);
        for (const std::string& prefix : library.forbidden)
          EXPECT_NE(header.rfind(prefix, 0), 0u) << entry.path().string() << ":" << number << ": " << line;
      }
    }
  }
  // Guards against a scan that found next to nothing and so had nothing to object to.
  EXPECT_GT(files, 50);
}

// The layout table of the README names every library folder and each of
// its subfolders, and nothing that is not there; each subfolder opens with
// a README.md of what it holds, and the tests' folders mirror the source
// folders.
TEST(LayeringCode, TheReadmesLayoutTableMatchesTheTree) {
  namespace fs = std::filesystem;
  const fs::path root(ZORVA_SOURCE_DIR);
  std::set<std::string> rows;
  std::ifstream readme(root / "README.md");
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    const std::size_t end = line.find("/` |");
    // For a row starting "| `engine/chart/` |" the marker is found at 15, so 12 characters from
    // position 3 give engine/chart, without the closing slash.
    if (end != std::string::npos) rows.insert(line.substr(3, end - 3));
  }
  // One direction of the match: each row must be a folder. The loop below checks the other, that
  // each folder has its row.
  for (const std::string& row : rows) EXPECT_TRUE(fs::is_directory(root / row)) << row;
  for (const char* library : {"platform", "ephix", "engine", "catalogues", "solar", "telescope", "ui", "fetcher",
                              "datagen"}) {
    EXPECT_EQ(rows.count(library), 1u) << library;
    for (const auto& entry : fs::directory_iterator(root / library)) {
      if (!entry.is_directory()) continue;
      const std::string sub = std::string(library) + "/" + entry.path().filename().string();
      EXPECT_EQ(rows.count(sub), 1u) << sub;
      EXPECT_TRUE(fs::exists(entry.path() / "README.md")) << sub;
    }
    // A library need not have a folder of tests.
    if (!fs::is_directory(root / "tests" / library)) continue;
    for (const auto& entry : fs::directory_iterator(root / "tests" / library)) {
      if (!entry.is_directory()) continue;
      // Only a test folder with a .cpp file somewhere below it must have a source folder of the
      // same name; one holding just data is excused.
      bool has_tests = false;
      for (const auto& file : fs::recursive_directory_iterator(entry.path()))
        has_tests = has_tests || file.path().extension() == ".cpp";
      if (has_tests) {
        EXPECT_TRUE(fs::is_directory(root / library / entry.path().filename())) << entry.path().string();
      }
    }
  }
}

}  // namespace
