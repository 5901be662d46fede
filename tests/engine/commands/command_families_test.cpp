// The executor's command families: observer, events and the Earth map;
// overlays, marks, planet maps and languages; catalogues, images, USNO-A
// fields and the outside programs.  Every command runs through
// execute_action with the tables above the engine replaced by recorders.
#include <gtest/gtest.h>

#include "engine/files/data_files.h"
#include "engine/text/text_ids.h"
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/command_executor.h"
#include "engine/commands/command_families.h"
#include "engine/commands/command_table.h"
#include "engine/commands/menu_labels.h"
#include "engine/marks/mark_files.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/services/ui_services.h"
#include "engine/sky/zoom.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "tests/engine/layer_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::read_file;
using testing_support::read_lines;

// The chart's coordinates are held in radians, so degree values in the tests are multiplied by
// this before they are compared or stored.
constexpr double kDeg = angles::RADIANS_PER_DEGREE;

// ---------------------------------------------------------------- recorders

struct Call {
  // The label a recorder files its call under. Tests look calls up by this string, so it has to
  // match the one given to calls_of() and last_call().
  std::string what;
  // The meaning of both numbers depends on the recorder: a body and a map variant for
  // open_planet_map, a width and a height for the image requests, a list index and a column for
  // the overlay fields.
  double a = 0, b = 0;
  std::string text;
};
// Filled by the recorders in the order of the calls and emptied in SetUp. Some tests empty it
// again halfway, so that a later count covers just the steps after that point.
std::vector<Call> calls;
std::vector<std::string> messages;

// Does the one visible part of the real service, setting home_body, because the tests read the
// observer's body from the chart after the command.
int observer_body_set(ChartInfo* chart, int body) {
  calls.push_back({"set_observer_body", double(body)});
  chart->home_body = body;
  return 0;
}
// What check_approach_pair answers. With 0 the close approach command must stop with message 2294
// before it searches.
int pair_usable = 1;
double approach_period = 27.3;
int refine_result = 0;
// Zero or a negative value imitates a search that comes back at or behind its starting time, which
// the command has to treat as nothing found.
double refine_found_after = 5.0;  // days after the search's start
// The time and place are written even when refine_result reports a failure, so a command that used
// them without looking at the result would move the chart and fail the test.
int refine(ChartInfo*, double jd, double* out) {
  calls.push_back({"refine", jd});
  out[APPROACH_OUT_TIME] = jd + refine_found_after;
  out[APPROACH_OUT_RA] = 1.25;
  out[APPROACH_OUT_DEC] = -0.5;
  return refine_result;
}
// The searches find an event (making its elements) while this is 0.
int search_result = 0;
// Copy of eclipse_flag taken while the search runs. The command changes the flag just for the
// search and puts it back, so the chart no longer shows the difference afterwards.
int32_t flag_seen_by_search = -1;
// Existing elements are kept, so stepping from event to event does not allocate a second block
// over the first. The chart owns the block, and leaving the Earth map is expected to free it.
void make_elements(ChartInfo* chart) {
  if (!chart->eclipse_elements) {
    chart->eclipse_elements = static_cast<BesselianElements*>(MUST_CALLOC(sizeof(BesselianElements)));
  }
}
// Steps 30 days either way, so a test can tell from jd alone that one search was made: from jd the
// next event lies at jd + 30. On failure no elements are made.
int next_approach(ChartInfo* chart, int backwards) {
  calls.push_back({"find_next_approach", double(backwards)});
  flag_seen_by_search = chart->eclipse_flag;
  if (search_result != 0) {
    chart->jd += 100.0;  // a search that gives up may leave its date behind
    return search_result;
  }
  chart->jd += backwards ? -30.0 : 30.0;
  make_elements(chart);
  return 0;
}
// Unlike next_approach this leaves the chart's time alone and records the time it was given, which
// shows where the command begins its search.
int approach_elements(ChartInfo* chart, double jd) {
  calls.push_back({"compute_approach_elements", jd});
  if (search_result != 0) return -1;
  make_elements(chart);
  return 0;
}
// The body whose disc the map commands act on; -1 stands for no planet on the chart.
int planet_on_chart = 5;
bool map_exists = true;
int map_shown = 1;
// Records the low four bits of the body's options as they stand at the moment of the call. This
// shows that the command looks for the map of the new variant, not of the one it is leaving. A
// temporary file stands for an existing map, a null pointer for a missing one.
std::FILE* planet_map(int body) {
  calls.push_back({"open_planet_map", double(body), double(PLANET_MAP_OPTIONS[body] & 15)});
  return map_exists ? std::tmpfile() : nullptr;
}
// Handed back by merge(). Zero is success; the tests also use a plain failure and MERGE_NO_RECORD,
// which lead to different answers.
int merge_result = 0;
int merge(const char* target, const char* source) {
  calls.push_back({"merge", 0, 0, std::string(target) + " " + source});
  return merge_result;
}
// The number of observations used. The recorder writes its offsets even when this is 0, so the
// test can see that the command then clears them instead of keeping what it was given.
int astrometry_used = 3;
int astrometry(ChartInfo*, const char* file, long number, double* out) {
  calls.push_back({"astrometry", double(number), 0, file});
  out[0] = 1.5;
  out[1] = -0.25;
  return astrometry_used;
}

int place_result = 1;
// Gives degrees with west longitude positive, while the chart keeps radians with east positive:
// 0.125 must arrive as -0.125 * kDeg. The values are written for a failed search too, so a command
// that ignores the result is caught by the changed site.
int find_place(const char* text, double* latitude, double* longitude, int body) {
  calls.push_back({"find_place", double(body), 0, text});
  *latitude = 51.5;
  *longitude = 0.125;  // west
  return place_result;
}
int overlay_field(char* text, int index, int column) {
  calls.push_back({"edit_overlay_list_field", double(index), double(column), text});
  return 0;
}
// Nonzero means that the list refused the entry. The file name is filled in all the same, so the
// command has a name in hand whether or not the listing worked.
int list_entry_result = 0;
int list_entry(char* entry, size_t size, const char* list, const char* name) {
  calls.push_back({"add_list_entry", 0, 0, std::string(list) + " " + name});
  std::snprintf(entry, size, "%s", "mysky___.mar");
  return list_entry_result;
}
int tdf_list(const char* list, const char* pattern, int all) {
  calls.push_back({"rebuild_tdf_list", double(all), 0, std::string(list) + " " + pattern});
  return 0;
}
// How many images of the field each list has: the first number answers for images.dat, the second
// for other lists.
int images_in_view[2] = {0, 0};
int cycle_images(ChartInfo*, const char* list) {
  calls.push_back({"cycle_image_list", 0, 0, list});
  return std::strcmp(list, "images.dat") == 0 ? images_in_view[0] : images_in_view[1];
}
// The size is recorded in arcminutes, the options as the exact text passed on, including a leading
// blank.
int dss_request(ChartInfo*, const double* position, const char* options, double width, double height) {
  calls.push_back({"request_dss_image", width, height, options});
  EXPECT_NE(position, nullptr);
  return 0;
}
int purge() {
  calls.push_back({"purge_realsky_cache"});
  return 0;
}
int plate_result = 0;
// The centre is written for a plate that cannot be read as well, so the test can check that the
// chart does not move there after a failure.
int add_plate(const char* name, int, double* centre) {
  calls.push_back({"add_plate", 0, 0, name});
  centre[0] = 1.0;
  centre[1] = 0.5;
  return plate_result;
}
// Width and height arrive in degrees. The drive is put at the front of the text as a number, so
// drive F reads "70 " and no drive reads "0 ". The output file must already be open when the
// extraction starts.
int usno_extract(int drive, const char*, double ra, double dec, double width, double height, std::FILE* out,
                 const char* prompt) {
  calls.push_back({"extract_usno_a", width, height, std::to_string(drive) + " " + prompt});
  EXPECT_NE(out, nullptr);
  (void)ra;
  (void)dec;
  return 0;
}
// One answer shared by the searches by code, by name and for satellites. Zero is found; the
// negative values select the message the command returns.
int find_result = -1;
int find_by_code(ChartInfo*, int32_t code, const char* text, double*) {
  calls.push_back({"find_object", double(code), 0, text});
  return find_result;
}
int find_by_name(ChartInfo*, const char* text, double*) {
  calls.push_back({"find_object_by_name", 0, 0, text});
  return find_result;
}
// A null file name is recorded as an empty one, because building a std::string from a null pointer
// is undefined. The position is written whatever the answer, so a failed search that still moved
// the centre would show.
int find_satellite(ChartInfo*, const char* file, const char* name, double* out) {
  calls.push_back({"find_satellite_by_name", 0, 0, std::string(file ? file : "") + " " + name});
  out[0] = 2.0;
  out[1] = 0.1;
  return find_result;
}

// Takes the place of the message box, so a test can count what the user was told and no window
// waits for an answer.
void record_message(const char* /*title*/, const char* text) { messages.emplace_back(text); }

std::vector<std::string> fetcher_arguments;
// Copies the arguments into strings, so they can be compared after the command has returned and
// its own buffers are gone. The answer 1 means that the fetcher started.
int record_fetcher(const char* const* arguments, int count) {
  fetcher_arguments.assign(arguments, arguments + count);
  return 1;
}

// Counts by adding the comparison itself, which is 1 for a match and 0 otherwise.
int calls_of(const std::string& what) {
  int n = 0;
  for (const Call& c : calls) n += c.what == what;
  return n;
}
// Searches from the newest call back and gives null when there is none. The pointer leads into the
// calls vector, so it must be used before the next command runs: another recorded call may move
// the vector's storage.
const Call* last_call(const std::string& what) {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->what == what) return &*it;
  return nullptr;
}

class FamilyTest : public layer_testing::LayerChartTest {
 protected:
  // The base fixture has to come first, because it makes the chart and the working folder used
  // here. The service tables are copied before the recorders go in; the other way round TearDown
  // would put the recorders back.
  void SetUp() override {
    LayerChartTest::SetUp();
    saved_bodies_ = MOVING_BODIES;
    saved_catalogues_ = CATALOGUE_SERVICES;
    saved_labels_ = MENU_LABEL_SERVICES;
    calls.clear();
    messages.clear();
    fetcher_arguments.clear();
    // The knobs are globals and keep what the last test set, so they return to their defaults
    // here: a usable pair, a found event, a planet with a map, lists that accept entries.
    pair_usable = 1;
    approach_period = 27.3;
    refine_result = search_result = 0;
    refine_found_after = 5.0;
    planet_on_chart = 5;
    map_exists = true;
    map_shown = 1;
    merge_result = list_entry_result = plate_result = 0;
    place_result = 1;
    astrometry_used = 3;
    images_in_view[0] = images_in_view[1] = 0;
    MOVING_BODIES.set_observer_body = observer_body_set;
    MOVING_BODIES.find_close_approach_after = refine;
    MOVING_BODIES.find_next_approach = next_approach;
    MOVING_BODIES.compute_approach_elements = approach_elements;
    // These lambdas capture nothing, so they convert to plain function pointers. They read the
    // globals when called, so a test can change an answer between two commands.
    MOVING_BODIES.find_planet_on_chart = [](ChartInfo*) { return planet_on_chart; };
    MOVING_BODIES.planet_map_shown = [](int) { return map_shown; };
    MOVING_BODIES.open_planet_map = planet_map;
    MOVING_BODIES.merge_orbital_elements = merge;
    MOVING_BODIES.run_last_minute_astrometry = astrometry;
    // The centre body of a comet's orbit, 5 here, which is the home body expected when the
    // observer is put on a comet.
    MOVING_BODIES.current_orbit_body = [] { return 5; };
    MENU_LABEL_SERVICES.check_approach_pair = [](ChartInfo*) { return pair_usable; };
    MENU_LABEL_SERVICES.get_approach_period = [](ChartInfo*) { return approach_period; };
    CATALOGUE_SERVICES.find_place_by_name = find_place;
    CATALOGUE_SERVICES.edit_overlay_list_field = overlay_field;
    CATALOGUE_SERVICES.add_list_entry = list_entry;
    CATALOGUE_SERVICES.rebuild_tdf_list = tdf_list;
    CATALOGUE_SERVICES.cycle_image_list = cycle_images;
    CATALOGUE_SERVICES.request_dss_image = dss_request;
    CATALOGUE_SERVICES.purge_realsky_cache = purge;
    CATALOGUE_SERVICES.add_plate_to_realsky_index = add_plate;
    CATALOGUE_SERVICES.extract_usno_a_with_disc_prompts = usno_extract;
    CATALOGUE_SERVICES.find_object = find_by_code;
    CATALOGUE_SERVICES.find_object_by_name = find_by_name;
    MOVING_BODIES.find_satellite_by_name = find_satellite;
    find_result = -1;
    register_message_box(record_message);
    register_start_skyfetch(record_fetcher);
    // A known centre, so that objects placed near 1.0, 0.3 fall within the field.
    set_up_field(1.0, 0.3);
    chart_->home_body = BODY_EARTH;
  }
  void TearDown() override {
    // The recorders are taken out before the tables are restored and the base fixture ends, so
    // nothing run later reports into this test's vectors.
    register_message_box(nullptr);
    register_start_skyfetch(nullptr);
    MOVING_BODIES = saved_bodies_;
    CATALOGUE_SERVICES = saved_catalogues_;
    MENU_LABEL_SERVICES = saved_labels_;
    // Settings read from this test's folder must not be found by the next test, which has a folder
    // of its own.
    get_setting(nullptr);
    LayerChartTest::TearDown();
  }

  // Runs a command the way a typed one arrives, through a writable buffer of ACTION_TEXT_SIZE
  // bytes. A longer text is cut to fit. The default is the empty text, which several commands
  // treat as a case of its own.
  int run(int id, const char* text = "") {
    std::snprintf(text_, sizeof text_, "%s", text);
    return execute_action(chart_, id, text_);
  }
  // Settings of the working folder's zorva.dat.
  void settings(const std::string& lines) {
    // The file is written first and the remembered settings dropped after it, so the next lookup
    // reads the new lines.
    work_.write("zorva.dat", lines);
    get_setting(nullptr);
    install_setting_reader();  // the process service reads them too
  }
  // A folder counts as existing too, since stat() does not ask for a plain file.
  bool exists(const std::string& name) const {
    struct stat st;
    return ::stat(work_.file(name).c_str(), &st) == 0;
  }

  char text_[ACTION_TEXT_SIZE] = "";

 private:
  // Whole copies of the tables, not pointers to them, so putting them back undoes each replaced
  // entry, including those a single test changes.
  MovingBodyTable saved_bodies_{};
  CatalogueServiceTable saved_catalogues_{};
  MenuLabelServiceTable saved_labels_{};
};

// ---------------------------------------------------------------- observer

// Each typed value, a good and a bad text: the result and the field after.
TEST_F(FamilyTest, SiteAndAtmosphereTexts) {
  struct Case {
    int id;
    const char* text;
    bool imperial;
    int result;
    double after;  // the field read back; NAN: unchanged
  };
  // A value none of the cases produces. If a refused text leaves it in the field, the command
  // wrote nothing.
  const double kOld = 12345.0;
  // Examples: "E 10 30" is 10 + 30/60 = 10.5 degrees, and west and south come out negative. "68F"
  // is (68 - 32) * 5/9 = 20 C, while a bare "20" under imperial units is read as Fahrenheit and
  // gives -6.67 C. A unit in the text wins over the chart's setting. Accepted coordinates answer
  // 1, the other accepted values 0.
  const Case cases[] = {
      {101, "E 10 30", false, 1, 10.5 * kDeg},
      {101, "W 71", false, 1, -71.0 * kDeg},
      {101, "10 30", false, 136, NAN},  // no hemisphere letter
      {101, "E x", false, 137, NAN},
      {101, "", false, 0, NAN},
      {102, "S 33 52", false, 1, -(33.0 + 52.0 / 60.0) * kDeg},
      {102, "N 95", false, 138, NAN},
      // Heights: the foot is 0.3048 m, the mile 1609.344 m.
      {103, "100", true, 0, 30.48},
      {103, "100 ft", false, 0, 30.48},
      {103, "100'", false, 0, 30.48},
      {103, "2km", false, 0, 2000.0},
      {103, "1mi", false, 0, 1609.344},
      {103, "1A", false, 0, 149597870000.0},
      {103, "5m", false, 0, 5.0},
      {103, "5", false, 0, 5.0},
      {103, "high", false, 2802, NAN},
      {103, "-20000", false, 2802, NAN},
      {103, "", false, 2802, NAN},
      // Humidity in per cent.
      {2157, "65", false, 0, 65.0},
      {2157, "150", false, 2805, NAN},
      {2157, "damp", false, 2805, NAN},
      // Temperatures in Celsius.
      {2158, "68F", false, 0, 20.0},
      {2158, "68 F", false, 0, 20.0},
      {2158, "20", true, 0, -6.666666666666667},
      {2158, "20 C", true, 0, 20.0},
      {2158, "-300", false, 2803, NAN},
      {2158, "warm", false, 2803, NAN},
      // Pressures in bar.
      {2159, "760", false, 0, 1.0132522731514813},
      {2159, "29.92\"", false, 0, 1.0132075944514696},
      {2159, "29.92", true, 0, 1.0132075944514696},
      {2159, "760 m", true, 0, 1.0132522731514813},
      {2159, "-5", false, 2804, NAN},
      {2159, "x", false, 2804, NAN},
  };
  // The command's number picks the chart field to watch. The default branch serves the pressure,
  // the one command left.
  for (const Case& c : cases) {
    double* field = nullptr;
    switch (c.id) {
      case 101: field = &chart_->site_longitude; break;
      case 102: field = &chart_->site_latitude; break;
      case 103: field = &chart_->site_height; break;
      case 2157: field = &chart_->humidity; break;
      case 2158: field = &chart_->temperature; break;
      default: field = &chart_->pressure; break;
    }
    *field = kOld;
    // Bit 16 makes a number without a unit count as feet, Fahrenheit or inches of mercury.
    chart_->format_flags_2 = c.imperial ? 16 : 0;
    EXPECT_EQ(run(c.id, c.text), c.result) << c.id << " '" << c.text << "'";
    const double expected = std::isnan(c.after) ? kOld : c.after;
    // The tolerance grows with the value: 1e-9 is enough for an angle, but the height of one
    // astronomical unit, about 1.5e11 m, is allowed about 150 m.
    EXPECT_NEAR(*field, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << c.id << " '" << c.text << "'";
  }
}

// The two shadow commands each switch one bit of eclipse_flag, giving 1 | 2 = 3, and answer 0. The
// commands from 2406 on set a two-bit field above them and must leave those bits alone.
TEST_F(FamilyTest, FlagsAndTheEclipseMapSettings) {
  chart_->geocentric = 0;
  EXPECT_EQ(run(CMD_GEOCENTRIC), 1);
  EXPECT_EQ(chart_->geocentric, 1);
  chart_->eclipse_flag = 0;
  EXPECT_EQ(run(CMD_ECLIPSE_PENUMBRA), 0);
  EXPECT_EQ(run(CMD_ECLIPSE_UMBRA), 0);
  EXPECT_EQ(chart_->eclipse_flag, 3);
  // The two-bit option beside them.
  EXPECT_EQ(run(2406), 0) << "already 0";
  // The field holds the command's distance from 2406 in bits 4 and 8: 2408 gives 2 * 4 = 8 and
  // 2409 gives 3 * 4 = 12. The answer is 1 when the field changed and 0 when it already had the
  // value.
  EXPECT_EQ(run(2408), 1);
  EXPECT_EQ(chart_->eclipse_flag, 3 | 8);
  EXPECT_EQ(run(2409), 1);
  EXPECT_EQ(chart_->eclipse_flag, 3 | 12);
  EXPECT_EQ(run(2406), 1);
  EXPECT_EQ(chart_->eclipse_flag, 3);

  // The interval of the time bands and the label step.
  const struct {
    const char* text;
    int result;
    // The step expected after the row, which for a refused text is the one left by the row before.
    double minutes;
    int32_t labels;
  } intervals[] = {
      {"30", 1, 30.0, 0}, {"30", 0, 30.0, 0},     {"2 h", 1, 120.0, 0}, {"90s", 1, 1.5, 0},   {"0", 2806, 1.5, 0},
      {"-4", 2806, 1.5, 0}, {"soon", 2806, 1.5, 0}, {"i3", 1, 1.5, 3},   {"i0", 2806, 1.5, 3}, {"i", 2806, 1.5, 3},
  };
  // Both values start at zero, because the first row must count as a change. The rows then build
  // on each other: the second "30" answers 0 just because the first has set it.
  chart_->eclipse_mark_step = 0.0;
  chart_->eclipse_label_interval = 0;
  // A bare number is minutes, so "2 h" gives 120 and "90s" gives 1.5. A leading "i" sends the
  // number to the label interval and leaves the step alone. Zero, negative and unreadable values
  // answer 2806 and change neither.
  for (const auto& c : intervals) {
    EXPECT_EQ(run(CMD_ECLIPSE_MAP_INTERVAL, c.text), c.result) << c.text;
    EXPECT_DOUBLE_EQ(chart_->eclipse_mark_step, c.minutes) << c.text;
    EXPECT_EQ(chart_->eclipse_label_interval, c.labels) << c.text;
  }
}

// A planet becomes the home body itself with an empty object name. A minor body is kept by name
// behind a letter for its kind, a, c or s, with the body it orbits as the home body.
TEST_F(FamilyTest, TheObserverStandsOnTheFoundObject) {
  struct Case {
    int32_t type;
    int32_t number;
    const char* name;
    int result;
    int body;
    const char* home;
  };
  // The comet's 5 comes from the current_orbit_body recorder. For the asteroid and the satellite
  // the expected bodies are the Sun and the Earth.
  const Case cases[] = {
      {FOUND_BODY, 4, "Mars", 1, 4, ""},
      {FOUND_ASTEROID, 433, "(433) Eros", 1, BODY_SUN, "a(433) Eros"},
      {FOUND_COMET, 0, "1P/Halley", 1, 5, "c1P/Halley"},  // the orbit record's centre body
      {FOUND_ARTIFICIAL_SATELLITE, 0, "ISS", 1, BODY_EARTH, "sISS"},
      {FOUND_GSC_STAR, 12, "star", 0, 7, "old"},  // nothing changes
  };
  for (const Case& c : cases) {
    // Every row starts from the same strange body and name, so the star's row can show that
    // neither was touched.
    chart_->home_body = 7;
    std::strcpy(chart_->home_object_name, "old");
    chart_->found.type = c.type;
    chart_->found.number = c.number;
    std::snprintf(chart_->found.text, sizeof chart_->found.text, "%s", c.name);
    EXPECT_EQ(run(CMD_OBSERVER_ON_MINOR_BODY), c.result) << c.name;
    EXPECT_EQ(chart_->home_body, c.body) << c.name;
    EXPECT_STREQ(chart_->home_object_name, c.home) << c.name;
  }
  // A name too long for the field keeps its letter and is cut.
  chart_->found.type = FOUND_COMET;
  // Eighty characters are more than the name field takes. The result is the letter and 48
  // characters, 49 in all, so the letter uses up one place of the name.
  std::memset(chart_->found.text, 'x', 80);
  chart_->found.text[80] = '\0';
  EXPECT_EQ(run(CMD_OBSERVER_ON_MINOR_BODY), 1);
  EXPECT_EQ(std::string(chart_->home_object_name), "c" + std::string(48, 'x'));

  // 2375: the body typed, then the found object as 2377; a found object
  // that does not apply leaves the typed body.
  chart_->found.type = FOUND_GSC_STAR;
  // The typed body also clears the object name left by the comet, otherwise the chart would still
  // count as riding it.
  EXPECT_EQ(run(CMD_OBSERVER_OBJECT, "4"), 1);
  EXPECT_EQ(chart_->home_body, 4);
  EXPECT_STREQ(chart_->home_object_name, "");
  chart_->found.type = FOUND_ARTIFICIAL_SATELLITE;
  std::strcpy(chart_->found.text, "ISS");
  // The found satellite overrides the typed 4: the home body ends as the Earth, which the
  // satellite orbits.
  EXPECT_EQ(run(CMD_OBSERVER_OBJECT, "4"), 1);
  EXPECT_EQ(chart_->home_body, BODY_EARTH);
  EXPECT_STREQ(chart_->home_object_name, "sISS");
  EXPECT_EQ(run(CMD_OBSERVER_OBJECT, "200"), 0) << "no such body";
  EXPECT_EQ(chart_->home_body, BODY_EARTH);
}

// The command's effect depends on where the observer is. On a sky chart it moves the site, and on
// the Earth map just the centre of the projection.
TEST_F(FamilyTest, APlaceByName) {
  // On the Earth already: the observer stays as he is, on the place.
  chart_->geocentric = 1;
  EXPECT_EQ(run(CMD_PLACE_NAME, "Greenwich"), 1);
  EXPECT_EQ(calls_of("set_observer_body"), 0);
  EXPECT_DOUBLE_EQ(chart_->site_latitude, 51.5 * kDeg);
  EXPECT_DOUBLE_EQ(chart_->site_longitude, -0.125 * kDeg);
  EXPECT_EQ(chart_->geocentric, 0);
  EXPECT_EQ(last_call("find_place")->text, "Greenwich");
  EXPECT_EQ(last_call("find_place")->a, BODY_EARTH);
  // From another body, or riding a satellite: put down on the Earth.
  chart_->home_body = 4;
  // The chart stands on body 4 here, so the site would mean nothing until the home body is set
  // back to the Earth.
  EXPECT_EQ(run(CMD_PLACE_NAME, "Greenwich"), 1);
  EXPECT_EQ(chart_->home_body, BODY_EARTH);
  std::strcpy(chart_->home_object_name, "sISS");
  EXPECT_EQ(run(CMD_PLACE_NAME, "Greenwich"), 1);
  EXPECT_STREQ(chart_->home_object_name, "");
  // On the Earth map the map centres on it and the site stays.
  chart_->earth_map_mode = 1;
  // A value the place does not have, so the check below can tell that the map command left the
  // site alone. It serves the failed searches further down as well.
  chart_->site_latitude = 0.0;
  EXPECT_EQ(run(CMD_PLACE_NAME, "Greenwich"), 1);
  EXPECT_DOUBLE_EQ(chart_->projection.centre_ra, -0.125 * kDeg);
  EXPECT_DOUBLE_EQ(chart_->projection.centre_dec, 51.5 * kDeg);
  EXPECT_EQ(chart_->site_latitude, 0.0);
  chart_->earth_map_mode = 0;
  // Not found, or no place list yet: nothing changes.
  place_result = -1;
  EXPECT_EQ(run(CMD_PLACE_NAME, "Atlantis"), 1392);
  EXPECT_EQ(chart_->site_latitude, 0.0);
  // The empty table's entry stands for an engine without a place list. The user gets the same
  // answer as for an unknown name.
  CATALOGUE_SERVICES.find_place_by_name = EMPTY_CATALOGUE_SERVICES.find_place_by_name;
  EXPECT_EQ(run(CMD_PLACE_NAME, "Greenwich"), 1392);
}

TEST_F(FamilyTest, TheSiteFromTheEarthMap) {
  // Outside the Earth map the centre is a point of the sky, so the command must refuse to take it
  // as a site.
  EXPECT_EQ(run(CMD_EARTH_MAP_PLACES), 0);
  chart_->earth_map_mode = 1;
  chart_->projection.centre_ra = 1.5 * angles::PI;  // 270 degrees east: 90 west
  chart_->projection.centre_dec = 0.5;
  chart_->site_height = 46.0;  // the height of the site before
  // The answer is the number of the message, used below to find its text in the language file.
  const int message = run(CMD_EARTH_MAP_PLACES);
  // The centre is folded into the range of signed longitudes: 1.5 pi less a full turn is -0.5 pi.
  EXPECT_NEAR(chart_->site_longitude, -0.5 * angles::PI, 1e-12);
  EXPECT_EQ(chart_->site_latitude, 0.5);
  // A point of the map is at sea level, and the message says so.
  EXPECT_EQ(chart_->site_height, 0.0);
  // The English text of the message, as the shipped language file has it.
  std::string said;
  {
    std::FILE* shipped = std::fopen(ZORVA_SOURCE_DIR "/data/text/strings.dat", "rb");
    ASSERT_NE(shipped, nullptr);
    char line[200] = "";
    // Lines count from 1: the loop reads as many lines as the message number says, and the last
    // one read stays in the buffer. Each line has to fit the 200 bytes, or it would count as more
    // than one.
    for (int n = 0; n < message && std::fgets(line, sizeof line, shipped); ++n) {}
    std::fclose(shipped);
    said = line;
  }
  EXPECT_NE(said.find("centre of the Earth map"), std::string::npos) << said;
  EXPECT_NE(said.find("height of 0 m"), std::string::npos) << said;
}

// The recorder puts each event five days after the start, so the dates show where every search
// began: 2460000 leads to 2460005, and the next one from there to 2460010.
TEST_F(FamilyTest, CloseApproachesGoForwardFromTheChartsTime) {
  chart_->jd = 2460000.0;
  chart_->drawn_dates[0] = 2450000.0;  // an older drawing does not count
  EXPECT_EQ(run(CMD_CLOSE_APPROACH), 1);
  EXPECT_EQ(last_call("refine")->a, 2460000.0);
  EXPECT_EQ(chart_->jd, 2460005.0);
  EXPECT_EQ(chart_->last_approach_jd, 2460005.0);
  EXPECT_EQ(chart_->projection.centre_ra, 1.25);
  EXPECT_EQ(chart_->projection.centre_dec, -0.5);
  // Again: on from the event the chart stands at.
  EXPECT_EQ(run(CMD_CLOSE_APPROACH), 1);
  EXPECT_EQ(last_call("refine")->a, 2460005.0);
  EXPECT_EQ(chart_->jd, 2460010.0);
  EXPECT_EQ(chart_->earth_map_mode, 0);

  // Nothing found, or a search that came back behind the chart's time:
  // the chart stays where it was and says so.
  for (const auto& [result, after] : {std::pair{1, 5.0}, std::pair{0, -3000.0}, std::pair{0, 0.0}}) {
    refine_result = result;
    refine_found_after = after;
    const double jd = chart_->jd;
    EXPECT_EQ(run(CMD_CLOSE_APPROACH), 1263) << result << " " << after;
    EXPECT_EQ(chart_->jd, jd);
  }
  // Without two objects to search for the user is told to select them.
  pair_usable = 0;
  // Emptied so that the count below covers just the refused command and not the searches made
  // above.
  calls.clear();
  EXPECT_EQ(run(CMD_CLOSE_APPROACH), 2294);
  EXPECT_EQ(calls_of("refine"), 0);
}

// ---------------------------------------------------------------- Earth map

TEST_F(FamilyTest, TheEarthMapRoundTripKeepsTheMapsTimeSiteAndLabels) {
  // Settings the map has to change or the save file has to bring back. They differ from the map's
  // own values, so a restore that did nothing would show.
  set_zoom(chart_, 8.0, 0);
  chart_->inversion = 1;
  chart_->device->colour_mode = 2;
  chart_->star_mag_limit = 73;
  chart_->jd = 2460100.0;
  EXPECT_EQ(run(CMD_EARTH_MAP), 1);
  // The chart is saved as it was before the switch; the view is then reset for the map.
  EXPECT_TRUE(exists("geoback.tmk"));
  EXPECT_EQ(chart_->earth_map_mode, 1);
  EXPECT_EQ(chart_->inversion, 0);
  EXPECT_EQ(chart_->zoom_level, 1.0);
  EXPECT_EQ(chart_->device->colour_mode, 0);

  // Time, site and place-name level chosen on the map; other changes go.
  chart_->jd = 2460200.0;
  // Time, site and label option are carried from the map back to the sky chart, while the
  // magnitude limit of 20 set below must give way to the saved 73.
  chart_->site_longitude = 0.25;
  chart_->site_latitude = -0.75;
  chart_->label_option = 6;
  chart_->star_mag_limit = 20;
  // Stands in for an eclipse search made while on the map, so that leaving has something to free.
  make_elements(chart_);
  EXPECT_EQ(run(CMD_EARTH_MAP), 1);
  EXPECT_EQ(chart_->earth_map_mode, 0);
  EXPECT_EQ(chart_->eclipse_elements, nullptr) << "leaving the map frees the eclipse";
  EXPECT_EQ(chart_->jd, 2460200.0);
  EXPECT_EQ(chart_->site_longitude, 0.25);
  EXPECT_EQ(chart_->site_latitude, -0.75);
  EXPECT_EQ(chart_->label_option, 6);
  EXPECT_EQ(chart_->star_mag_limit, 73);
  EXPECT_EQ(chart_->inversion, 1);
  EXPECT_EQ(chart_->device->colour_mode, 2);
  EXPECT_NEAR(chart_->zoom_level, 8.0, 1e-9);
  // A round trip without trouble has nothing to tell the user.
  EXPECT_TRUE(messages.empty());
}

TEST_F(FamilyTest, AnUnreadableSaveFileStillLeavesTheMap) {
  EXPECT_EQ(run(CMD_EARTH_MAP), 1);
  ASSERT_EQ(chart_->earth_map_mode, 1);
  // Asserted, because with the file still there the restore would succeed and the test would prove
  // nothing.
  ASSERT_EQ(std::remove(work_.file("geoback.tmk").c_str()), 0);
  chart_->jd = 2460300.0;
  EXPECT_EQ(run(CMD_EARTH_MAP), 1);
  EXPECT_EQ(chart_->earth_map_mode, 0);
  EXPECT_EQ(chart_->jd, 2460300.0);
  // Without its save file the chart keeps its present values, but it must not be caught in map
  // mode. The one message names the file that could not be read.
  ASSERT_EQ(messages.size(), 1u) << "the user is told once";
  EXPECT_NE(messages[0].find("geoback.tmk"), std::string::npos) << messages[0];
}

TEST_F(FamilyTest, ASaveThatFailsDoesNotEnterTheMap) {
  // The eclipse command makes its elements before it switches to the map, so a failed save must
  // undo those as well. Afterwards the chart has no elements and the old time and mode.
  work_.make_folder("geoback.tmk");  // a folder: the file cannot be written
  const double jd = chart_->jd;
  search_result = 0;
  EXPECT_EQ(run(CMD_ECLIPSE_MAP), 34);
  EXPECT_EQ(chart_->earth_map_mode, 0);
  EXPECT_EQ(chart_->eclipse_elements, nullptr);
  EXPECT_EQ(chart_->jd, jd);
  EXPECT_EQ(run(CMD_EARTH_MAP), 34);
  EXPECT_EQ(chart_->earth_map_mode, 0);
}

// Two charts can be on the Earth map at once. With one shared file the second save would overwrite
// the first chart's way back, so charts other than handle 0 put their handle in the name.
TEST_F(FamilyTest, EachChartHasItsOwnSaveFile) {
  const int second = new_chart();
  ASSERT_GT(second, 0);
  EXPECT_EQ(earth_map_save_file(CHART_TABLE[handle_]), handle_ == 0 ? "geoback.tmk" : "geoback" + std::to_string(handle_) + ".tmk");
  EXPECT_EQ(earth_map_save_file(CHART_TABLE[second]), "geoback" + std::to_string(second) + ".tmk");
  // Called directly because run() works on the fixture's own chart.
  EXPECT_EQ(execute_action(CHART_TABLE[second], CMD_EARTH_MAP, text_), 1);
  EXPECT_TRUE(exists("geoback" + std::to_string(second) + ".tmk"));
  EXPECT_EQ(execute_action(CHART_TABLE[second], CMD_EARTH_MAP, text_), 1);
}

TEST_F(FamilyTest, TheEclipseCommands) {
  // 2140 from a sky chart: the search takes every event and the user's
  // options stay.
  chart_->eclipse_flag = 1 | 2 | 8;
  const double jd = chart_->jd;
  EXPECT_EQ(run(CMD_ECLIPSE), 1);
  EXPECT_EQ(flag_seen_by_search, 2 | 8);
  EXPECT_EQ(chart_->eclipse_flag, 1 | 2 | 8);
  EXPECT_EQ(chart_->earth_map_mode, 1);
  EXPECT_EQ(chart_->jd, jd + 30.0);
  ASSERT_NE(chart_->eclipse_elements, nullptr);
  // In map mode faster and slower step to the previous and next events.
  EXPECT_EQ(run(CMD_STEP_FASTER), 1);
  EXPECT_EQ(last_call("find_next_approach")->a, 1.0);
  EXPECT_EQ(run(CMD_STEP_SLOWER), 1);
  EXPECT_EQ(last_call("find_next_approach")->a, 0.0);
  // A search that finds nothing leaves the chart where it was.
  search_result = -1;
  const double at = chart_->jd;
  // The failing recorder has moved the time on by 100 days, so an unchanged jd proves that the
  // command put it back.
  EXPECT_EQ(run(CMD_APPROACH_NEXT), 1267);
  EXPECT_EQ(chart_->jd, at);
  EXPECT_EQ(chart_->earth_map_mode, 1);
  // 2140 with elements leaves the map and frees them.
  EXPECT_EQ(run(CMD_ECLIPSE), 1);
  EXPECT_EQ(chart_->eclipse_elements, nullptr);
  EXPECT_EQ(chart_->earth_map_mode, 0);
}

// The command sets the Sun and the Moon as the pair for its search. If nothing is found, the
// user's own pair, time and last approach have to come back.
TEST_F(FamilyTest, ASolarEclipseSearchThatFindsNothingRestoresTheTimeAndPair) {
  chart_->selected_kinds = {FOUND_BODY, FOUND_ASTEROID};
  chart_->selected_numbers = {4, 433};
  chart_->last_approach_jd = 2459000.0;
  chart_->jd = 2460000.0;
  search_result = -1;
  EXPECT_EQ(run(CMD_ECLIPSE_MAP), 1267);
  // The search begins 14.75 days, about half the time from one new Moon to the next, before the
  // chart's time, so an eclipse close to that time is not passed over.
  EXPECT_EQ(last_call("compute_approach_elements")->a, 2460000.0 - 14.75);
  EXPECT_EQ(chart_->jd, 2460000.0);
  EXPECT_EQ(chart_->selected_kinds, (std::array<int32_t, 2>{FOUND_BODY, FOUND_ASTEROID}));
  EXPECT_EQ(chart_->selected_numbers, (std::array<int32_t, 2>{4, 433}));
  EXPECT_EQ(chart_->last_approach_jd, 2459000.0);
  EXPECT_EQ(chart_->earth_map_mode, 0);
  // Found: the Sun and the Moon are the pair.
  search_result = 0;
  EXPECT_EQ(run(CMD_ECLIPSE_MAP), 1);
  EXPECT_EQ(chart_->selected_numbers, (std::array<int32_t, 2>{BODY_SUN, BODY_MOON}));
  EXPECT_EQ(chart_->earth_map_mode, 1);
  // A new pair has no earlier approach to go on from, so the date kept after the failure above is
  // cleared here.
  EXPECT_EQ(chart_->last_approach_jd, 0.0);
}

// ---------------------------------------------------------------- overlays and marks

TEST_F(FamilyTest, OverlayFieldsAndDrawingModes) {
  chart_->overlay_selected = 5;
  // The largest field is the list's column 45, the smallest its column 49.
  EXPECT_EQ(run(CMD_OVERLAY_LARGEST_FIELD, "30"), 1);
  // The column tells the two commands apart, and the index is the selected overlay as it stands on
  // the chart.
  EXPECT_EQ(last_call("edit_overlay_list_field")->b, 45);
  EXPECT_EQ(last_call("edit_overlay_list_field")->a, 5);
  EXPECT_EQ(run(CMD_OVERLAY_SMALLEST_FIELD, "2"), 1);
  EXPECT_EQ(last_call("edit_overlay_list_field")->b, 49);
  EXPECT_EQ(last_call("edit_overlay_list_field")->text, "2");
  // An empty text must not reach the list, where it would blank the column; the count below stays
  // at 2.
  EXPECT_EQ(run(CMD_OVERLAY_SMALLEST_FIELD, ""), 0);
  EXPECT_EQ(calls_of("edit_overlay_list_field"), 2);

  // The four built-in overlays are no user overlay.
  chart_->overlay_mode = 0;
  for (const int selected : {0, 1, 3}) {
    chart_->overlay_selected = selected;
    EXPECT_EQ(run(CMD_OVERLAY_DRAW_LINES), 825) << selected;
    EXPECT_EQ(chart_->overlay_mode, 0);
  }
  chart_->overlay_selected = FIRST_USER_OVERLAY;
  // The same drawing command given twice switches the mode on and off again: 0 to 8 and back to 0.
  EXPECT_EQ(run(CMD_OVERLAY_DRAW_TEXT), 0);
  EXPECT_EQ(chart_->overlay_mode, 8);
  EXPECT_EQ(run(CMD_OVERLAY_DRAW_TEXT), 0);
  EXPECT_EQ(chart_->overlay_mode, 0);
  EXPECT_EQ(run(CMD_OVERLAY_DRAW_CIRCLES), 0);
  EXPECT_EQ(chart_->overlay_mode, 9);
}

TEST_F(FamilyTest, ANewUserOverlayIsWrittenListedAndSelected) {
  // The list with its four built-in overlays.
  std::string list = "0004" + std::string(48, ' ') + "\n";  // as long as a record
  for (const char* name : {"constlin.ove", "constbnd.ove", "milkyway.ove", "tracks.uov"}) {
    char record[64];
    // Fixed columns: 12 for the file name, 3 for the mark, 30 for the title, so "180" starts at
    // column 45 and "0.0" at column 49. These are the columns the field commands edit. The line is
    // 52 characters long, the same as the count line above.
    std::snprintf(record, sizeof record, "%-12s * %-30s180 0.0\n", name, name);
    list += record;
  }
  work_.write("overlays.nam", list);
  EXPECT_EQ(run(CMD_OVERLAY_NEW, "My Comets"), 0);
  ASSERT_TRUE(exists("MyComets.uov"));
  // The blank is dropped from the file name but kept in the title, which is the first line of the
  // new file.
  EXPECT_EQ(read_file(work_.file("MyComets.uov")), "n My Comets\n");
  const std::vector<std::string> lines = read_lines(work_.file("overlays.nam"));
  ASSERT_GE(lines.size(), 6u);
  ASSERT_GE(chart_->overlay_selected, FIRST_USER_OVERLAY);
  EXPECT_EQ(lines[static_cast<size_t>(chart_->overlay_selected) + 1].substr(0, 12), "MyComets.uov");
  // A second one of the same name gets a name of its own.
  EXPECT_EQ(run(CMD_OVERLAY_NEW, "My Comets"), 0);
  // The name part keeps its eight characters: the last one gives way to a digit, so MyComets
  // becomes MyComet1 and the first file is not overwritten.
  EXPECT_TRUE(exists("MyComet1.uov"));
  EXPECT_EQ(run(CMD_OVERLAY_NEW, ""), 0);

  // The tracks are a built-in overlay with a file of their own, which its command removes.
  work_.write("tracks.uov", "n tracks\n");
  EXPECT_EQ(run(CMD_TRACKS_DELETE), 1);
  EXPECT_FALSE(exists("tracks.uov"));
}

// The mark is written under the temporary name savemark.tmp and gets its listed name afterwards.
// The test breaks each step in turn and checks that neither an entry without a file nor a file
// without an entry is left.
TEST_F(FamilyTest, AMarkFileIsListedOnlyOnceItIsWritten) {
  chart_->star_mag_limit = 61;
  EXPECT_EQ(run(CMD_SAVE_MARK_FILE, "My sky"), 0);
  EXPECT_EQ(last_call("add_list_entry")->text, "marks.nam My sky");
  ASSERT_TRUE(exists("mysky___.mar"));
  EXPECT_FALSE(exists("savemark.tmp"));
  // Read into another chart, so the limit of 61 can have come just from the file.
  ChartInfo* other = CHART_TABLE[new_chart()];
  ASSERT_EQ(read_mar_file(other, "mysky___.mar"), 0);
  EXPECT_EQ(other->star_mag_limit, 61);

  // The list cannot take it: the save failed, and no file is left.
  list_entry_result = -1;
  // The good file of the first save goes first, otherwise the check below could not tell a
  // leftover from a new one.
  std::remove(work_.file("mysky___.mar").c_str());
  EXPECT_EQ(run(CMD_SAVE_MARK_FILE, "My sky"), 34);
  EXPECT_FALSE(exists("mysky___.mar"));
  EXPECT_FALSE(exists("savemark.tmp"));

  // The file cannot be written: nothing is listed.
  list_entry_result = 0;
  calls.clear();
  // A folder of that name keeps the temporary file from being opened, which is the first step to
  // fail.
  work_.make_folder("savemark.tmp");
  EXPECT_EQ(run(CMD_SAVE_MARK_FILE, "My sky"), 34);
  EXPECT_EQ(calls_of("add_list_entry"), 0);
}

// The low four bits of a planet's options number the map variant, the bits above them are flags.
// Stepping on must wrap within the four bits: from 15 it goes to 0 and the flags stay as they
// were.
TEST_F(FamilyTest, PlanetMapVariantsAndFeatures) {
  struct Case {
    uint8_t before;
    bool map;
    uint8_t after;
    int result;
  } cases[] = {
      {2, true, 3, 1},
      {2, false, 0, 1},                                                        // no map of the new variant: back to 0
      {15 | PLANET_MAP_FEATURE_SYMBOLS, true, PLANET_MAP_FEATURE_SYMBOLS, 1},  // the feature bit stays
      {14 | PLANET_MAP_GRID, true, 15 | PLANET_MAP_GRID, 1},
      // Only the first map: nothing changes, and the message says why.
      {0, false, 0, 3115},
  };
  for (const Case& c : cases) {
    PLANET_MAP_OPTIONS[5] = c.before;
    map_exists = c.map;
    EXPECT_EQ(run(CMD_PLANET_MAP_VARIANT), c.result) << int(c.before);
    EXPECT_EQ(PLANET_MAP_OPTIONS[5], c.after) << int(c.before);
    // Worked for the third row: the flag lies above the low bits, so (15 + 1) & 15 leaves 0 and
    // the first map is looked for.
    EXPECT_EQ(last_call("open_planet_map")->b, (c.before + 1) & 15) << "the map looked for is the new variant's";
  }
  PLANET_MAP_OPTIONS[5] = 3;
  EXPECT_EQ(run(CMD_SURFACE_FEATURES), 1);
  EXPECT_EQ(PLANET_MAP_OPTIONS[5], 3 | PLANET_MAP_FEATURE_SYMBOLS);
  // A disc drawn as its sign shows no map: the items say so and change
  // nothing, the surface-feature names too.
  map_shown = 0;
  // Kept so that the contrast command can be shown to change nothing while the disc is drawn as
  // its sign.
  const double density = chart_->planet_contrast_value;
  for (int id : {CMD_PLANET_MAP_VARIANT, CMD_SURFACE_FEATURES, CMD_PLANET_MAP_CONTRAST_LOW}) {
    EXPECT_EQ(run(id), 3114) << id;
  }
  EXPECT_EQ(PLANET_MAP_OPTIONS[5], 3 | PLANET_MAP_FEATURE_SYMBOLS);
  EXPECT_EQ(chart_->planet_contrast_value, density);
  map_shown = 1;
  // No planet on the chart is not worth a message, so the commands answer 0 and leave the options
  // alone.
  planet_on_chart = -1;
  EXPECT_EQ(run(CMD_PLANET_MAP_VARIANT), 0);
  EXPECT_EQ(run(CMD_SURFACE_FEATURES), 0);
  EXPECT_EQ(PLANET_MAP_OPTIONS[5], 3 | PLANET_MAP_FEATURE_SYMBOLS);
  // The options are a global table which TearDown does not restore, so the entry is cleared here
  // for later tests.
  PLANET_MAP_OPTIONS[5] = 0;
}

TEST_F(FamilyTest, MpcorbDataOnAndOff) {
  // MPCORB data needs its source file, so without one the command must keep the fixed elements.
  MENU_LABEL_SERVICES.open_mpcorb = [] { return static_cast<std::FILE*>(nullptr); };
  chart_->asteroid_epoch = 0;
  EXPECT_EQ(run(CMD_MPCORB_DATA), 0) << "no MPCORB file";
  EXPECT_EQ(chart_->asteroid_epoch, 0);
  MENU_LABEL_SERVICES.open_mpcorb = [] { return std::tmpfile(); };
  MOVING_BODIES.build_asteroid_files = [](long* records, long* numbered) {
    *records = 100;
    *numbered = 90;
    return 2460600.5;
  };
  EXPECT_EQ(run(CMD_MPCORB_DATA), 1);
  // The date of the elements is kept as a whole number, so 2460600.5 becomes 2460600. A nonzero
  // value also means that MPCORB data is in use, which is why the next call switches it off.
  EXPECT_EQ(chart_->asteroid_epoch, 2460600);
  EXPECT_EQ(numbered_asteroid_count, 90);
  EXPECT_EQ(run(CMD_MPCORB_DATA), 1);
  EXPECT_EQ(chart_->asteroid_epoch, 0);
  // Elements that cannot be built leave the fixed data.
  MOVING_BODIES.build_asteroid_files = [](long*, long*) { return 0.0; };
  EXPECT_EQ(run(CMD_MPCORB_DATA), 0);
  EXPECT_EQ(chart_->asteroid_epoch, 0);
}

// ---------------------------------------------------------------- language

TEST_F(FamilyTest, ChoosingTheLanguageInForceGoesBackToEnglish) {
  // Letter and variant belong to the whole process. The checks below are EXPECTs, which do not end
  // the test, so the lines that put both back are reached even after a failure.
  const int saved_letter = LANGUAGE_LETTER;
  const int saved_variant = TEXT_VARIANT;
  // Language files of their own for two letters.
  work_.write("strings.esp", "Hola\n");
  work_.write("strings.daj", "Hej\n");
  LANGUAGE_LETTER = 'e';
  EXPECT_EQ(run(CMD_LANGUAGE_4), 1);
  EXPECT_EQ(LANGUAGE_LETTER, 's');
  EXPECT_EQ(run(CMD_LANGUAGE_4), 1);
  EXPECT_EQ(LANGUAGE_LETTER, 'e');
  EXPECT_EQ(run(CMD_LANGUAGE_5), 1);
  EXPECT_EQ(LANGUAGE_LETTER, 'e') << "English stays English";
  EXPECT_EQ(run(CMD_LANGUAGE_LETTER_FIRST), 1);  // 2162: 'j'
  EXPECT_EQ(LANGUAGE_LETTER, 'j');
  // A letter without its language file ends in English.
  EXPECT_EQ(run(CMD_LANGUAGE_LETTER_LAST), 1);  // 'z'
  EXPECT_EQ(LANGUAGE_LETTER, 'e');

  // The variant is a switch independent of the language letter.
  TEXT_VARIANT = 0;
  EXPECT_EQ(run(CMD_TEXT_VARIANT), 0);
  EXPECT_EQ(TEXT_VARIANT, 1);
  LANGUAGE_LETTER = saved_letter;
  TEXT_VARIANT = saved_variant;
  // The restored letter alone does not change the texts in use; they have to be set up again from
  // it.
  apply_language();
}

// ---------------------------------------------------------------- object lists and errata

TEST_F(FamilyTest, ObjectListsOfTheFieldAndOfTheMap) {
  layer_testing::objects = {{1, 1.0, 0.3, "first"}, {2, 1.001, 0.301, "second"}};
  EXPECT_EQ(run(CMD_OBJECT_LIST, "9.5"), 0);
  // The limit is kept in tenths of a magnitude: "9.5" becomes 95.
  EXPECT_EQ(chart_->list_mag_limit, 95);
  EXPECT_EQ(read_lines(work_.file("remarks.txt")).size(), 2u);
  EXPECT_EQ(run(CMD_OBJECT_LIST, "-3"), 0);
  EXPECT_EQ(chart_->list_mag_limit, 0) << "a negative limit lists from 0";
  EXPECT_EQ(run(CMD_OBJECTS_ON_CHART), 0);
  // A special value instead of a limit: objects are listed whatever their magnitude, and this form
  // of the file starts with a count.
  EXPECT_EQ(chart_->list_mag_limit, -2);
  EXPECT_EQ(read_lines(work_.file("remarks.txt"))[0].substr(0, 5), "00002") << "the count line first";
  // The map's lists are not the sky chart's, nor the other way round.
  std::remove(work_.file("remarks.txt").c_str());
  // Each kind of list belongs to one mode. In the wrong mode the answer is -1 and no file is
  // started, which is why the old one was removed first.
  EXPECT_EQ(run(CMD_OBJECTS_IN_FIELD), -1);
  chart_->earth_map_mode = 1;
  EXPECT_EQ(run(CMD_OBJECT_LIST, "9.5"), -1);
  EXPECT_FALSE(exists("remarks.txt"));
  chart_->earth_map_mode = 0;
  // Nothing in the field.
  layer_testing::objects.clear();
  // The two commands report an empty field differently: this one with a message for the user, the
  // typed list with -1.
  EXPECT_EQ(run(CMD_OBJECTS_BY_MAGNITUDE), 1347);
  EXPECT_EQ(run(CMD_OBJECT_LIST, "9"), -1);
}

TEST_F(FamilyTest, ErrataLines) {
  FoundObject& found = chart_->found;
  // The right ascension is stored as a full turn less its value, so this stands for 10 degrees,
  // which is 40 minutes of time, and the line has to say 00h40m.
  found.ra = angles::TWO_PI - 10.0 * kDeg;
  found.dec = -(5.0 + 30.0 / 60.0) * kDeg;
  found.type = FOUND_GSC_STAR;
  found.aux[0] = 1234;
  found.number = 567;
  // A text beginning with "m" does not set a zoom here but adds a line about the found object to
  // errata.dat. The rest of the text is the user's remark and ends the line.
  EXPECT_EQ(run(CMD_ZOOM_LEVEL_WIDTH, "m bright"), 1);
  found.type = FOUND_NGC2000_OBJECT;
  found.number = 224;
  found.suffix = 0;
  EXPECT_EQ(run(CMD_ZOOM_LEVEL_WIDTH, "m two"), 1);
  found.type = FOUND_TYCHO_STAR;
  // A Tycho star takes its number from here. The 224 left in found.number must not appear in its
  // line.
  found.aux[1] = 89;
  EXPECT_EQ(run(CMD_ZOOM_LEVEL_WIDTH, "m"), 1);
  found.type = FOUND_COMET;
  // An object of a kind without a catalogue number is refused, and the file keeps its three lines.
  EXPECT_EQ(run(CMD_ZOOM_LEVEL_WIDTH, "m comet"), 0);
  const std::vector<std::string> lines = read_lines(work_.file("errata.dat"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 16), "GSC 1234  567   ");
  EXPECT_NE(lines[0].find("00h40m00"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("-05"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].substr(lines[0].size() - 9), " m bright");
  EXPECT_EQ(lines[1].substr(0, 15), "NGC  224       ") << "no suffix: a blank, never a NUL";
  EXPECT_EQ(lines[2].substr(0, 16), "GSC 1234   89   ");
}

TEST_F(FamilyTest, SearchesByNameAndTheirAnswers) {
  struct Case {
    int id;
    const char* text;
    int found;  // what the search answers
    int result;
    bool centred;  // the satellite search moves the centre itself
  } cases[] = {
      {CMD_FIND_BY_NAME, "M 31", 0, 1, false},        {CMD_FIND_BY_NAME, "nothing", -1, 0, false},
      {CMD_FIND_VARIABLE_STAR, "R And", 0, 1, false}, {CMD_FIND_VARIABLE_STAR, "Q", -1, 836, false},
      {CMD_FIND_VARIABLE_STAR, "R Xyz", -3, 837, false}, {CMD_FIND_VARIABLE_STAR, "ZZ And", -4, 838, false},
      {CMD_FIND_ASTEROID_OR_COMET, "Eros", 0, 1, false}, {CMD_FIND_ASTEROID_OR_COMET, "Nix", -1, 107, false},
      {CMD_FIND_SATELLITE, "ISS", 0, 1, true},        {CMD_FIND_SATELLITE, "Nope", -1, 1198, false},
      {CMD_FIND_SATELLITE, "Old", SATELLITE_CANNOT_BE_PLACED, 2521, false},
      {CMD_FIND_SATELLITE, "Fallen", SATELLITE_DECAYED, TEXT_SATELLITE_DECAYED, false},
      {CMD_FIND_SATELLITE, "", 0, 0, false},
  };
  for (const Case& c : cases) {
    find_result = c.found;
    // The centre is reset for each row. The satellite recorder offers 2.0, so a found satellite
    // shows as 2.0 and anything else must leave 1.0.
    chart_->projection.centre_ra = 1.0;
    EXPECT_EQ(run(c.id, c.text), c.result) << c.id << " " << c.text;
    EXPECT_EQ(chart_->projection.centre_ra, c.centred ? 2.0 : 1.0) << c.id << " " << c.text;
  }
  // The minor body search came last through this service. The satellite rows after it use another
  // one and do not disturb the record.
  EXPECT_EQ(last_call("find_object")->a, FIND_MINOR_BODY);
  EXPECT_EQ(last_call("find_object_by_name")->text, "nothing");

  // The chart as a PostScript page into a file the user named.
  EXPECT_EQ(run(CMD_POSTSCRIPT_FILE, "page.ps"), 0);
  EXPECT_TRUE(exists("page.ps"));
  // A name that starts with a blank is not taken as a file name, so nothing is written; a folder
  // that does not exist gives message 31 instead.
  EXPECT_EQ(run(CMD_POSTSCRIPT_FILE, " x.ps"), 0);
  EXPECT_FALSE(exists(" x.ps"));
  EXPECT_EQ(run(CMD_POSTSCRIPT_FILE, "nofolder/page.ps"), 31);
}

// ---------------------------------------------------------------- images

TEST_F(FamilyTest, DisplayRangeSteps) {
  const struct {
    // With a width of 10000, 2401 and 2402 shift the range down or up by a quarter, 2500. 2403
    // takes a seventh, 1428, off each end and 2404 adds a fifth, 2000, to each, so the two nearly
    // undo each other. Results are held within 0 to 65535 with high above low: 1000 - 2500 becomes
    // 0, and an empty range at 0 becomes 0..1.
    int id;
    int32_t low, high, new_low, new_high;
  } cases[] = {
      {2401, 1000, 11000, 0, 8500},    {2402, 1000, 11000, 3500, 13500}, {2403, 1000, 11000, 2428, 9572},
      {2404, 1000, 11000, 0, 13000},   {2402, 0, 0, 0, 1},               {2401, 70000, 70000, 65534, 65535},
      {2404, 60000, 65000, 59000, 65535},
  };
  for (const auto& c : cases) {
    int32_t low = c.low, high = c.high;
    EXPECT_EQ(adjust_display_range(&low, &high, c.id), 1);
    EXPECT_EQ(low, c.new_low) << c.id << " " << c.low << ".." << c.high;
    EXPECT_EQ(high, c.new_high) << c.id << " " << c.low << ".." << c.high;
  }
  // An id outside the four steps answers 0 and must not touch the range.
  int32_t low = 5, high = 9;
  EXPECT_EQ(adjust_display_range(&low, &high, 2053), 0);
  EXPECT_EQ(low, 5);
  // Without a found image the steps change the planet maps' range.
  chart_->found.type = FOUND_GSC_STAR;
  chart_->planet_contrast = {1000, 11000};
  EXPECT_EQ(run(2403), 1);
  EXPECT_EQ(chart_->planet_contrast, (std::array<int32_t, 2>{2428, 9572}));
  // List commands need a found image. A drive letter is taken without one and sets the chart's
  // data drive.
  EXPECT_EQ(run(CMD_IMAGE_LIST_ENTRY, "top"), 0);
  EXPECT_EQ(run(CMD_IMAGE_LIST_ENTRY, "D:"), 0);
  EXPECT_EQ(chart_->data_drive, 'D');
}

class ImageListTest : public FamilyTest {
 protected:
  // Three listed images with files of their own, so a test can see whether a command changed the
  // list, the file or both.
  void SetUp() override {
    FamilyTest::SetUp();
    std::string list;
    for (const char* name : {"one.fit", "two.fit", "three.fit"}) {
      list += image_line(1000, 11000, name) + "\n";
      work_.write(name, "pixels");
    }
    work_.write("images.dat", list);
  }
  // Builds a whole list line, so tests can compare lines exactly and notice damage to the columns
  // they did not mean to change. The 76 blanks stand for the part before the display range.
  static std::string image_line(unsigned low, unsigned high, const char* name) {
    char tail[128];
    std::snprintf(tail, sizeof tail, "%5u %5u  %5d %5d %9ld 1 %s", low, high, 100, 80, 2880L, name);
    return std::string(76, ' ') + tail;
  }
  // Imitates a click on an image. The text field holds two strings one after the other, the image
  // and its list file, each with its own terminator, so it is cleared first. The line counts from
  // 0.
  void find(const char* name, int line) {
    chart_->found.type = FOUND_IMAGE;
    std::memset(chart_->found.text, 0, sizeof chart_->found.text);
    std::strcpy(chart_->found.text, name);
    std::strcpy(chart_->found.text + std::strlen(name) + 1, "images.dat");
    chart_->found.aux[2] = line;
  }
  std::vector<std::string> list() const { return read_lines(work_.file("images.dat")); }
};

TEST_F(ImageListTest, TopDeleteAndNewRanges) {
  find("three.fit", 2);
  EXPECT_EQ(run(CMD_IMAGE_LIST_ENTRY, "top"), 1);
  EXPECT_EQ(list(), (std::vector<std::string>{image_line(1000, 11000, "three.fit"), image_line(1000, 11000, "one.fit"),
                                              image_line(1000, 11000, "two.fit")}));
  // The found object has to follow its line to the top, or the next command would act on the image
  // that has taken the old place.
  EXPECT_EQ(chart_->found.aux[2], 0);

  find("one.fit", 1);
  EXPECT_EQ(run(CMD_IMAGE_LIST_ENTRY, "con 100,200"), 1);
  EXPECT_EQ(list()[1], image_line(100, 200, "one.fit"));
  EXPECT_EQ(run(2401), 1);
  // A quarter of the width of 100 is 25, so 100..200 steps down to 75..175.
  EXPECT_EQ(list()[1], image_line(75, 175, "one.fit"));

  find("two.fit", 2);
  // The word is taken in capitals too. The image file goes along with its line, and the found
  // object is cleared because it no longer exists.
  EXPECT_EQ(run(CMD_IMAGE_LIST_ENTRY, "DEL"), 1);
  EXPECT_EQ(list().size(), 2u);
  EXPECT_FALSE(exists("two.fit"));
  EXPECT_EQ(chart_->found.type, 0);
  EXPECT_TRUE(exists("one.fit"));
}

TEST_F(ImageListTest, RenamingTakesOnlyANewNameInTheSameFolder) {
  find("two.fit", 1);
  // Refused are names that lead out of the image's folder, name a drive, or already belong to
  // another file, which a rename could overwrite.
  for (const char* refused : {"../two.fit", "sub/two.fit", "..", "one.fit", "C:two.fit"}) {
    EXPECT_EQ(run(CMD_IMAGE_LIST_ENTRY, refused), 2808) << refused;
  }
  EXPECT_EQ(list()[1], image_line(1000, 11000, "two.fit"));
  EXPECT_TRUE(exists("two.fit"));
  // The file and its list line change together; if just one did, the list would name a file that
  // is not there.
  EXPECT_EQ(run(CMD_IMAGE_LIST_ENTRY, "deux.fit"), 0);
  EXPECT_EQ(list()[1], image_line(1000, 11000, "deux.fit"));
  EXPECT_TRUE(exists("deux.fit"));
  EXPECT_FALSE(exists("two.fit"));
}

TEST_F(ImageListTest, ALineThatNoLongerNamesTheImageIsLeftAlone) {
  // Line number and name disagree, as after a change to the list since the click. Acting on the
  // number alone would delete or rename one.fit.
  find("two.fit", 0);  // line 0 names one.fit
  EXPECT_EQ(run(CMD_IMAGE_LIST_ENTRY, "del"), 2809);
  EXPECT_EQ(run(CMD_IMAGE_LIST_ENTRY, "zwei.fit"), 2809);
  EXPECT_EQ(list().size(), 3u);
  EXPECT_TRUE(exists("one.fit"));
  EXPECT_TRUE(exists("two.fit"));
  EXPECT_EQ(chart_->found.type, FOUND_IMAGE);
  find("two.fit", 7);  // past the list
  EXPECT_EQ(run(CMD_IMAGE_LIST_ENTRY, "del"), 0);
  EXPECT_EQ(list().size(), 3u);
  // A list with a line too long to keep whole is not rewritten.
  const std::string damaged = read_file(work_.file("images.dat")) + std::string(1100, 'x') + "\n";
  work_.write("images.dat", damaged);
  find("two.fit", 1);
  EXPECT_EQ(run(CMD_IMAGE_LIST_ENTRY, "top"), 0);
  EXPECT_EQ(read_file(work_.file("images.dat")), damaged);
  // The messages were not cleared in this test, so the count also shows that the refusals above
  // raised no message box.
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ImageListTest, AStepLeavesALineWithoutValuesAndAMissingListIsSaid) {
  work_.write("images.dat", "one.fit\n" + image_line(1000, 11000, "two.fit") + "\n");
  find("one.fit", 0);
  // The first line is a bare name without columns for the range, so there is nothing to step and
  // the answer is 0.
  EXPECT_EQ(run(CMD_DISPLAY_RANGE_FIRST + 1), 0);
  EXPECT_EQ(list(), (std::vector<std::string>{"one.fit", image_line(1000, 11000, "two.fit")}));
  std::remove(work_.file("images.dat").c_str());
  EXPECT_EQ(run(CMD_DISPLAY_RANGE_FIRST + 1), 1040);
  EXPECT_EQ(run(CMD_IMAGE_LIST_ENTRY, "top"), 1040);
}

TEST_F(FamilyTest, SurveyImageRequests) {
  struct Case {
    int id;
    const char* text;
    int result;
    double width, height;
    // A null pointer here marks the rows in which no request may be made.
    const char* options;
  } cases[] = {
      {2035, "30", 1, 30, 30, ""},
      {2035, "2x1d", 1, 120, 60, ""},
      {2035, "90x60\"", 1, 1.5, 1, ""},
      {2035, "30x20 -x", 1, 30, 20, " -x"},
      {2035, "abc", 0, 0, 0, nullptr},
      {2035, "0", 0, 0, 0, nullptr},
      {2161, "", 1, 0, 0, ""},  // the default size
      {2410, "", 1, 15, 15, " -1"},
  };
  // One number is a square and "AxB" is width by height. A unit at the end applies to both sides:
  // "2x1d" is 120 by 60 arcminutes, and 90x60 seconds is 1.5 by 1. What follows the size is passed
  // on as options.
  for (const Case& c : cases) {
    calls.clear();
    EXPECT_EQ(run(c.id, c.text), c.result) << c.id << " " << c.text;
    const Call* request = last_call("request_dss_image");
    if (!c.options) {
      EXPECT_EQ(request, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(request, nullptr) << c.text;
    EXPECT_NEAR(request->a, c.width, 1e-9) << c.text;
    EXPECT_NEAR(request->b, c.height, 1e-9) << c.text;
    EXPECT_EQ(request->text, c.options) << c.text;
  }
  // A smaller limit for downloads, and a field smaller than it.
  settings("MAX_DSS_DOWNLOAD=10\n");
  EXPECT_EQ(run(2410), 1);
  EXPECT_NEAR(last_call("request_dss_image")->a, 10.0, 1e-9);
  // The scale is in pixels per radian. At 120000 the chart's 200 pixels cover about 5.7
  // arcminutes, less than the limit of 10, so now the field decides.
  chart_->projection.scale = 600.0 * 200.0;
  double w = 0, h = 0;
  get_field_size_arcmin(chart_, &w, &h);
  EXPECT_NEAR(w, 200 * 3437.746770784939 / 120000.0, 1e-9);
  EXPECT_EQ(run(2410), 1);
  EXPECT_NEAR(last_call("request_dss_image")->a, w, 1e-4);
  EXPECT_NEAR(last_call("request_dss_image")->b, h, 1e-4);
}

TEST_F(FamilyTest, ImageListsPlatesAndTheCache) {
  // The first list has one image, so bringing another to the top makes no sense there, and the
  // command goes on to realsky.dat with its two.
  images_in_view[0] = 1;
  images_in_view[1] = 2;
  EXPECT_EQ(run(CMD_SURVEY_REQUEST), 1);
  EXPECT_EQ(last_call("cycle_image_list")->text, "realsky.dat");
  // Fewer than two images in the field: nothing to bring to the top, and
  // the message says so.
  images_in_view[1] = 1;
  EXPECT_EQ(run(CMD_SURVEY_REQUEST), 3022);
  images_in_view[0] = 3;
  calls.clear();
  EXPECT_EQ(run(CMD_SURVEY_REQUEST), 1);
  // With enough images in the first list the second is not asked, otherwise both would be
  // reordered at once.
  EXPECT_EQ(calls_of("cycle_image_list"), 1);

  EXPECT_EQ(run(CMD_SURVEY_PLATE), 1);
  EXPECT_EQ(calls_of("purge_realsky_cache"), 1);

  // An empty settings file to start from, so the DSS_PATH read below can have come just from the
  // command.
  work_.write("zorva.dat", "");
  get_setting(nullptr);
  EXPECT_EQ(run(CMD_SURVEY_IMAGE_FILE, "plate.fit"), 1);
  EXPECT_EQ(last_call("add_plate")->text, "plate.fit");
  // The plate's right ascension of 1.0 is turned into the chart's reversed direction.
  EXPECT_DOUBLE_EQ(chart_->projection.centre_ra, angles::TWO_PI - 1.0);
  EXPECT_DOUBLE_EQ(chart_->projection.centre_dec, 0.5);
  EXPECT_STREQ(get_setting("DSS_PATH"), "plate.fit");
  plate_result = -1;
  chart_->projection.centre_ra = 2.0;
  // A plate that cannot be added must neither move the chart nor pass unnoticed.
  EXPECT_EQ(run(CMD_SURVEY_IMAGE_FILE, "bad.fit"), 1197);
  EXPECT_EQ(chart_->projection.centre_ra, 2.0);
  // Until the image lists are built the commands find nothing to do.
  CATALOGUE_SERVICES = EMPTY_CATALOGUE_SERVICES;
  EXPECT_EQ(run(CMD_SURVEY_REQUEST), 3022);
  EXPECT_EQ(run(CMD_SURVEY_IMAGE_FILE, "plate.fit"), 1197);
}

// ---------------------------------------------------------------- USNO-A, catalogues, elements

TEST_F(FamilyTest, UsnoAFields) {
  // The discs' drive is a folder of the machine.
  work_.make_folder("disc");
  // Maps drive letter F to a folder, so no real disc is needed.
  settings("DRIVE_F=" + work_.file("disc") + "\r\n");
  chart_->projection.centre_dec = 60.0 * kDeg;
  chart_->data_drive = 'F';
  USNO_A2_FLAG = 1;
  EXPECT_EQ(run(CMD_CATALOGUE_EXTRACTION, "30"), 1);
  const Call* extraction = last_call("extract_usno_a");
  ASSERT_NE(extraction, nullptr);
  // The box is widened by the cosine of the declination: half a degree divided by cos 60, which is
  // 0.5, gives one degree of right ascension. The height is not changed.
  EXPECT_NEAR(extraction->a, 1.0, 1e-12) << "30' at 60 degrees is a degree of RA";
  EXPECT_NEAR(extraction->b, 0.5, 1e-12);
  EXPECT_EQ(extraction->text.substr(0, 3), "70 ") << "the chart's data drive";
  EXPECT_TRUE(exists("a10.dat"));
  // At the pole the box is the whole circle, never infinite.
  chart_->projection.centre_dec = angles::HALF_PI;
  EXPECT_EQ(run(CMD_CATALOGUE_EXTRACTION, "30x10"), 1);
  // The cosine is practically zero at the pole, so the width has to be capped at the full circle.
  EXPECT_EQ(last_call("extract_usno_a")->a, 360.0);
  EXPECT_NEAR(last_call("extract_usno_a")->b, 10.0 / 60.0, 1e-12);
  calls.clear();
  // A size of zero takes the extracted stars away: the file goes and no catalogue is read.
  EXPECT_EQ(run(CMD_CATALOGUE_EXTRACTION, "0"), 1);
  EXPECT_EQ(calls_of("extract_usno_a"), 0);
  EXPECT_FALSE(exists("a10.dat"));
  EXPECT_EQ(run(CMD_CATALOGUE_EXTRACTION, "none"), 0);

  // The chart's field, at most MAX_Ax0_EXTRACT (150') a side.
  chart_->projection.centre_dec = 0.0;
  chart_->projection.scale = 3000.0;  // 229' x 115'
  EXPECT_EQ(run(CMD_USNO_A2_EXTRACTION), 1);
  EXPECT_EQ(USNO_A2_FLAG, 0);
  // The field is 229 by 115 arcminutes. The width is cut to 150, or 2.5 degrees, and the height is
  // under the limit and stays whole. At declination 0 no widening comes in.
  EXPECT_NEAR(last_call("extract_usno_a")->a, 2.5, 1e-12);
  EXPECT_NEAR(last_call("extract_usno_a")->b, 100 * 3437.746770784939 / 3000.0 / 60.0, 1e-9);
  EXPECT_EQ(run(CMD_USNO_A2_FIELD_EXTRACTION), 1);
  // The two commands differ in the catalogue they leave selected: this one sets the flag, the one
  // before clears it.
  EXPECT_EQ(USNO_A2_FLAG, 1);
  // Both kinds of star file, fetched and extracted, are laid out so the command can be seen to
  // remove the two together.
  work_.write("eso_a2.dat", "x");
  work_.write("a10.dat", "x");
  EXPECT_EQ(run(CMD_SHOW_FETCHED_STARS), 1);
  EXPECT_FALSE(exists("eso_a2.dat"));
  EXPECT_FALSE(exists("a10.dat"));

  // With neither zone folders nor a drive set there is no catalogue to read:
  // the message says how to install it, nothing is asked for and no
  // extraction file is begun.
  settings("");
  // The chart's own drive is taken away as well, otherwise it would still count as a source.
  chart_->data_drive = 0;
  calls.clear();
  for (int id : {CMD_USNO_A2_EXTRACTION, CMD_USNO_A2_FIELD_EXTRACTION}) EXPECT_EQ(run(id), 3020) << id;
  EXPECT_EQ(run(CMD_CATALOGUE_EXTRACTION, "30"), 3020);
  EXPECT_EQ(calls_of("extract_usno_a"), 0);
  EXPECT_FALSE(exists("a10.dat"));
  // Zone folders alone: the stars come from them, and no disc is asked for.
  settings("A1_PATH=" + work_.file("disc") + "\r\n");
  USNO_A2_FLAG = 0;
  EXPECT_EQ(run(CMD_CATALOGUE_EXTRACTION, "30"), 1);
  ASSERT_NE(last_call("extract_usno_a"), nullptr);
  EXPECT_EQ(last_call("extract_usno_a")->text.substr(0, 2), "0 ") << "no drive";
  // The flag is global and is left at 0 for the tests that follow.
  USNO_A2_FLAG = 0;
}

TEST_F(FamilyTest, CatalogueListsElementsAndAstrometry) {
  EXPECT_EQ(run(CMD_USER_CATALOGUE_LIST, "tdf_list.dat"), 0);
  EXPECT_EQ(last_call("rebuild_tdf_list")->text, "tdf_list.dat *.tdf");
  EXPECT_EQ(last_call("rebuild_tdf_list")->a, 1);

  work_.write("zorva.dat", "");
  get_setting(nullptr);
  // The missing file is noticed before the merge starts, so the user's element file is not
  // touched.
  EXPECT_EQ(run(CMD_IMPORT_ELEMENTS, "missing.txt"), 1040);
  EXPECT_EQ(calls_of("merge"), 0);
  work_.write("soft00cmt.txt", "elements\n");
  EXPECT_EQ(run(CMD_IMPORT_ELEMENTS, "soft00cmt.txt"), 1);
  EXPECT_EQ(last_call("merge")->text, "comets.dat soft00cmt.txt");
  // The place of a successful import is remembered as a setting; the file without records below
  // must not replace it.
  EXPECT_STREQ(get_setting("MPC_PATH"), "soft00cmt.txt");
  merge_result = -3;
  EXPECT_EQ(run(CMD_IMPORT_ELEMENTS, "soft00cmt.txt"), 2811);
  // A file without one element record: said once, naming it, and it is
  // not kept as the place of the publications.
  merge_result = MERGE_NO_RECORD;
  messages.clear();
  work_.write("junk.txt", "no elements here\n");
  EXPECT_EQ(run(CMD_IMPORT_ELEMENTS, "junk.txt"), 0);
  ASSERT_EQ(messages.size(), 1u);
  // The command answers 0 here, since the box has already said what is wrong and a second message
  // would repeat it.
  EXPECT_NE(messages[0].find("junk.txt"), std::string::npos) << messages[0];
  EXPECT_STREQ(get_setting("MPC_PATH"), "soft00cmt.txt");

  chart_->found.number = 433;
  EXPECT_EQ(run(CMD_ASTROMETRY, "obs.txt"), 0);
  EXPECT_EQ(last_call("astrometry")->a, 433);
  EXPECT_EQ(chart_->astrometry_offsets, (std::array<double, 2>{1.5, -0.25}));
  astrometry_used = 0;
  EXPECT_EQ(run(CMD_ASTROMETRY, "obs.txt"), 0);
  // Offsets from an earlier fit would shift the object wrongly once no observation is used, so
  // they return to zero.
  EXPECT_EQ(chart_->astrometry_offsets, (std::array<double, 2>{0.0, 0.0}));
}

// ---------------------------------------------------------------- outside programs

// The recorder stand-in in the place of every outside program; what it was
// started with, once it has written it.
class OutsideProgramTest : public FamilyTest {
 protected:
  // The variable tells the recording program where to write. It has to be set before a command
  // starts the program, which inherits it.
  void SetUp() override {
    FamilyTest::SetUp();
    recorded_ = work_.file("recorded.txt");
    env_ = std::make_unique<testing_support::ScopedEnv>("ZORVA_RECORDED_ARGS", recorded_.c_str());
    const std::string program = ZORVA_RECORD_ARGS;
    // All three outside programs are the same recorder, so a test sees the arguments just as the
    // started program received them, after any splitting or quoting.
    settings("MPG_PROGRAM=" + program + "\nTOLVAN_PROGRAM=" + program + "\nGS_PROGRAM=" + program + "\n");
  }
  void TearDown() override {
    // The variable names a file in the working folder, so it is dropped before the base fixture
    // takes that folder down.
    env_.reset();
    FamilyTest::TearDown();
  }
  // The program runs on its own and may still be starting when the command returns, so this waits
  // up to ten seconds for its file. The file is removed after reading, so the next call waits for
  // a new one instead of returning the old arguments.
  std::vector<std::string> recorded() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!exists("recorded.txt") && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> lines = read_lines(recorded_);
    std::remove(recorded_.c_str());
    return lines;
  }

  std::string recorded_;
  std::unique_ptr<testing_support::ScopedEnv> env_;
};

TEST_F(OutsideProgramTest, TheAsteroidProgram) {
  chart_->found.type = FOUND_ASTEROID;
  chart_->found.number = 433;
  chart_->jd = 2460000.5;
  chart_->time_step = 1.0;
  EXPECT_EQ(run(CMD_ASTEROID_PROGRAM), 1);
  // The asteroid's number, the chart's time and its time step are passed on, the last two with
  // five decimals.
  EXPECT_EQ(recorded(), (std::vector<std::string>{"-a433", "-j2460000.50000", "-s1.00000"}));
  chart_->found.type = FOUND_COMET;
  EXPECT_EQ(run(CMD_ASTEROID_PROGRAM), 0);
}

TEST_F(OutsideProgramTest, TheCompanionProgram) {
  chart_->found.type = FOUND_COMET;
  std::strcpy(chart_->found.text, "C/1995 O1 (Hale-Bopp)");
  EXPECT_EQ(run(CMD_IMAGE_TO_COMPANION, "my image.fit"), 1);
  // Blanks in the file name and in the comet's name stay within one argument each. The "c" after
  // "-o" marks a comet.
  EXPECT_EQ(recorded(), (std::vector<std::string>{"my image.fit", "-zorva", "-ocC/1995 O1 (Hale-Bopp)"}));

  // An unnumbered asteroid by name, from MPCORB elements; the second frame's
  // scale.
  numbered_asteroid_count = 1000;
  chart_->found.type = FOUND_ASTEROID;
  // Above the count of 1000 numbered asteroids, so the number means nothing to the other program
  // and the name is sent with an "A" before it.
  chart_->found.number = 5000;
  std::strcpy(chart_->found.text, "2004 MN4");
  chart_->asteroid_epoch = 2460600;
  chart_->ccd2_ints = {1000, 500, 0};
  chart_->ccd2_value = 2.0;
  chart_->frame_values = {0, 0, 9.0, 4.5};
  EXPECT_EQ(run(CMD_IMAGE_TO_COMPANION, "a.fit"), 1);
  // Size per pixel times the focal value times a constant. The height gives the same figure, since
  // 4.5 / 500 equals 9.0 / 1000, so x is printed twice.
  const double x = 9.0 / 1000 * 2.0 * 443.31363000655966;
  char scale[64];
  std::snprintf(scale, sizeof scale, "-y%lf,%lf", x, x);
  EXPECT_EQ(recorded(), (std::vector<std::string>{"a.fit", "-zorva", scale, "-f2.000000", "-oA2004 MN4"}));

  // Anything else: the chart centre.
  chart_->found.type = FOUND_GSC_STAR;
  chart_->ccd2_value = 0.0;
  // Stored reversed, so the program must be told 90 degrees. With the focal value at 0 the scale
  // arguments are left out.
  chart_->projection.centre_ra = angles::TWO_PI - 90.0 * kDeg;
  chart_->projection.centre_dec = -30.0 * kDeg;
  EXPECT_EQ(run(CMD_IMAGE_TO_COMPANION, "b.fit"), 1);
  EXPECT_EQ(recorded(), (std::vector<std::string>{"b.fit", "-zorva", "-p90.000000,-30.000000", "-o"}));
}

TEST_F(OutsideProgramTest, PrintingThroughThePostScriptInterpreter) {
  work_.write("gsdevice.nam",
              "device   description                    options\r\n"
              "pdfwrite PDF document\r\n"
              "png16m   PNG picture                    -r150 -dNOSAFER -sOutputFile=/tmp/x\r\n");
  chart_->printer_extra = {0, -1};
  // The second number of printer_extra picks the device from the list; -1 means none is chosen and
  // nothing is started.
  EXPECT_EQ(run(CMD_PRINT_POSTSCRIPT), 0);
  chart_->printer_extra = {0, 0};
  std::strcpy(chart_->printer_port, "/dev/lp0");
  EXPECT_EQ(run(CMD_PRINT_POSTSCRIPT, "chart.pdf"), 1);
  // The heading of the list is not a device, so index 0 is pdfwrite. The name typed by the user
  // becomes the output file.
  EXPECT_EQ(recorded(), (std::vector<std::string>{"-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                                  "-sOutputFile=chart.pdf", "crzy.ps"}));
  EXPECT_TRUE(exists("crzy.ps"));
  // The safe mode and the output file are the program's own.
  chart_->printer_extra = {0, 1};
  EXPECT_EQ(run(CMD_PRINT_POSTSCRIPT), 1);
  // Of the options in the list just -r150 is passed on. The entries that would switch the safe
  // mode off or redirect the output are dropped, and without a typed name the output is crzy.prn.
  EXPECT_EQ(recorded(), (std::vector<std::string>{"-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r150",
                                                  "-sOutputFile=crzy.prn", "crzy.ps"}));
  chart_->printer_extra = {0, 2};
  EXPECT_EQ(run(CMD_PRINT_POSTSCRIPT), 2807) << "past the end of the list";
  chart_->printer_extra = {0, 0};
  // An output name must not be read as something else: an option, a pipe to a command, or a page
  // number pattern.
  for (const char* refused : {"-dNOSAFER", "|lpr", "page%d.png"}) {
    EXPECT_EQ(run(CMD_PRINT_POSTSCRIPT, refused), 2812) << refused;
  }
}

TEST_F(FamilyTest, TheCatalogueFetcherGetsItsArgumentsAsAList) {
  // RA 5h 34m 31.94s, Dec +22 0' 52.2".
  chart_->projection.centre_ra = angles::TWO_PI - (5.0 + 34.0 / 60.0 + 31.94 / 3600.0) * 15.0 * kDeg;
  chart_->projection.centre_dec = (22.0 + 52.2 / 3600.0) * kDeg;
  // Field size in arcminutes, formatted below in the two precisions the two commands use.
  const double field = zoom_field_size(chart_, chart_->zoom_level) * 60.0;
  char radius[32];
  std::snprintf(radius, sizeof radius, "%.2lf", field);
  // skyfetch has no server of its own: without the settings it is not
  // started, and the message names the setting.
  settings("");
  EXPECT_EQ(run(CMD_FETCH_FIELD), 3017);
  EXPECT_EQ(run(CMD_FETCH_REGION), 3016);
  EXPECT_TRUE(fetcher_arguments.empty());
  settings("GSC_QUERY_SERVER=127.0.0.1:8080\r\nUSNOA_QUERY_SERVER=127.0.0.1:8081\r\n");
  EXPECT_EQ(run(CMD_FETCH_FIELD), 0);
  // The query is encoded for a URL: blanks become "+", so the sign of the declination has to be
  // sent as %2B or %2D. Seconds of right ascension have one decimal, those of declination two.
  EXPECT_EQ(fetcher_arguments,
            (std::vector<std::string>{"-ga", std::string("!ra=05+34+31.9&dec=%2B22+00+52.20&object=&radmax=") + radius,
                                      "eso_a2.dat"}));
  chart_->projection.centre_dec = -(22.0 + 52.2 / 3600.0) * kDeg;
  EXPECT_EQ(run(CMD_FETCH_FIELD), 0);
  EXPECT_EQ(fetcher_arguments.at(1).substr(0, 34), "!ra=05+34+31.9&dec=%2D22+00+52.20&");

  EXPECT_EQ(run(CMD_FETCH_REGION), 0);
  std::snprintf(radius, sizeof radius, "%.3lf", field);
  // This command sends plain degrees: 5h 34m 31.94s times 15 is 83.633, and the declination
  // carries an ordinary minus sign.
  EXPECT_EQ(fetcher_arguments, (std::vector<std::string>{"83.633", "-22.015", radius}));
  // A fetcher that does not start is said, not only logged.
  register_start_skyfetch([](const char* const*, int) { return 0; });
  EXPECT_EQ(run(CMD_FETCH_REGION), 3018);
}

}  // namespace
