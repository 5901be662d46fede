// Mark files: writing and reading every line, the older versions' rules,
// damaged and cut files, and the program-wide lines of the start-up file.
#include "engine/marks/mark_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/marks/startup_globals.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/services/telescope_services.h"
#include "engine/sky/zoom.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "tests/engine/chart_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/startup_mar/startup_mar.h"

namespace {

using testing_support::read_file;

void change_every_field(ChartInfo* c);

// Charts in a working folder of their own, with the program's own data
// tree as the data folder (for the language texts), and the program-wide
// values at their start-up settings.
class MarkFileTest : public ChartTest {
 protected:
  void SetUp() override {
    drop_engine_tables();
    ChartTest::SetUp();
    set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data");
    reset_globals();
  }
  void TearDown() override {
    drop_engine_tables();
    reset_globals();
    ChartTest::TearDown();
  }
  static void drop_engine_tables() {
    get_text_ptr(-1);
    get_setting(nullptr);
    MEM_FREE(body_table);
    body_table = nullptr;
  }
  static void reset_globals() {
    LANGUAGE_LETTER = 'e';
    TEXT_VARIANT = 0;
    OEM_TEXT_FLAG = 1;
    std::strcpy(HEMISPHERE_LETTERS, "NEWS");
    VIDEO_MODE = -1;
    COMET_CHECKSUM = 0x0FFFFFFF;
    USNO_A2_FLAG = 0;
    std::memset(PLANET_MAP_OPTIONS, 0, sizeof PLANET_MAP_OPTIONS);
    scope_globals = {0, DEFAULT_SECOND_BAUD};
  }

  ChartInfo* chart(int h) { return CHART_TABLE[h]; }
  std::string work_file(const std::string& name) { return read_file(work_.file(name)); }

  // A file that does not read whole is refused with what was wrong, and
  // leaves the chart as it was (its text as the writer gives it, without the
  // time of writing).
  void expect_refused(ChartInfo* c, const char* name, MarkFileDamage::Kind kind, long long where = -1,
                      int number = -1) {
    const std::string before = chart_text(c);
    EXPECT_EQ(read_mar_file(c, name), MARK_FILE_DAMAGED);
    const MarkFileDamage damage = mark_file_damage();
    EXPECT_EQ(damage.kind, kind);
    if (where >= 0) {
      EXPECT_EQ(damage.where, where);
    }
    if (number >= 0) {
      EXPECT_EQ(damage.number, number);
    }
    EXPECT_FALSE(mark_file_read_error().empty());
    EXPECT_EQ(chart_text(c), before) << "nothing of the file is taken";
  }
  // The file the writer gives for a chart with every field changed.
  std::string every_field_file() {
    const int h = new_chart();
    change_every_field(chart(h));
    EXPECT_EQ(write_mar_file(chart(h), "full", nullptr), 0);
    return work_file("full.mar");
  }
  static std::string chart_text(ChartInfo* c) {
    const std::string text = mark_file_text(c, nullptr);
    return text.substr(text.find('\n') + 1);
  }
};

char* caption_copy(const char* text) {
  auto* copy = static_cast<char*>(MEM_ALLOC(static_cast<uint32_t>(std::strlen(text) + 1)));
  std::strcpy(copy, text);
  return copy;
}

// Gives every field that a mark file carries a value other than its default.
void change_every_field(ChartInfo* c) {
  OutputDevice* d = c->device;
  c->projection.centre_ra = 123.25 * angles::RADIANS_PER_DEGREE;
  c->projection.centre_dec = -12.5 * angles::RADIANS_PER_DEGREE;
  c->zoom_level = 7.5;
  c->star_mag_limit = 95;
  c->fixed_mag_limits = 1;
  c->display_flags = 0x61c5;
  c->zoomed_in_flags = 0x2a;
  c->site_longitude = -71.125 * angles::RADIANS_PER_DEGREE;
  c->site_latitude = 42.375 * angles::RADIANS_PER_DEGREE;
  c->geocentric = 1;
  c->zenith_mode = 1;
  c->format_flags_1 = 0x25;
  c->format_flags_2 = 3;
  c->default_epoch_kind = 'B';
  c->default_epoch = 1950.0;
  c->time_zone = -5.0;
  c->jd = 2451545.125;
  std::strcpy(c->zone_name, "EST");
  c->julian_flag = 1;
  c->home_body = 5;
  std::strcpy(c->home_object_name, "Halley");
  c->inversion = 2;
  c->inversion_angle = 30.0 * angles::RADIANS_PER_DEGREE;
  c->printer_box = {1, 2};
  std::strcpy(c->printer_name, "laser");
  std::strcpy(c->printer_port, "lpt1");
  c->printer_extra = {3, 4};
  c->layer_flags = 0x50;
  for (int k = 0; k < MARKING_COUNT; ++k) {
    MarkingInfo& m = c->markings[static_cast<size_t>(k)];
    m.long_step = 1000.0 + k;
    m.lat_step = 2000.5 + k;
    m.epoch = 2000.0 + k;
    m.pixel_step = 100.25 + k;
    m.epoch_kind = "DBJ"[k % 3];
    m.frame = k % 4;
    m.style = 1 + k % 5;
    m.auto_step = 1;
    m.colour = k + 1;
  }
  c->aperture_count = 3;
  c->aperture_list[0] = 50.0;
  c->aperture_list[1] = 100.0;
  c->aperture_list[2] = 200.5;
  c->mark2_flags = 0x70;
  c->site_height = 123.45;
  d->star_size_count = 12;
  c->azimuth_convention = 1;
  c->print_margins = {10, 20, 30, 40};
  c->rescale = 1.5;
  for (size_t i = 0; i < c->zoom_widths.size(); ++i) c->zoom_widths[i] = 1000000 + static_cast<int32_t>(i);
  for (size_t i = 0; i < c->element_colours.size(); ++i) c->element_colours[i] = static_cast<int32_t>(i) + 1;
  c->legend_flags = 0x1234;
  c->legend_value_2 = 5;
  c->legend_value_3 = 17;
  c->captions[0] = caption_copy("First caption");
  c->captions[3] = caption_copy("Second caption");
  c->frame_values = {1.5, 2.5, 3.5, 4.5};
  c->frame_value_5 = 5.5;
  c->ccd_frame_flags = 3;
  c->view_offset = {0.1, 0.2, 0.3};
  c->asteroid_limits = {100, 200};
  c->scope_port = 2;
  c->track_frequency = {5, 6};
  c->colour_by_spectrum = 1;
  c->printer_values = {1, 300, 600, 4};
  for (int k = 0; k < CLASS_COUNT; ++k) {
    c->class_display.mode_words[k] = 1 + k % 3;
    c->class_display.mag_limits[k] = 100 + k;
    c->class_display.first_colours[k] = k;
    c->class_display.second_colours[k] = 14 - k;
    c->class_display.low_bounds[k] = static_cast<uint16_t>(10 * k);
    c->class_display.high_bounds[k] = static_cast<uint16_t>(10000 + k);
  }
  c->time_step = 1.0 / 24.0;
  c->anim_interval = 2.5;
  c->eclipse_mark_step = 30.0;
  c->anim_int = 4;
  c->anim_counts = {11, 12};
  d->outline_mode = 1;
  c->outline_value_1 = 2;
  c->outline_value_3 = 40;
  c->outline_value_4 = 200;
  c->outline_value_5 = 50;
  c->scope_timeout = 20;
  c->scope_cmd_delay = 50;
  c->scope_baud = 19200;
  c->scope_type = 3;
  c->cursor_readout = 1;
  d->size_law = {25, 35};
  c->mag_text = 1;
  c->label_value_1 = 1;
  c->label_value_2 = 2;
  c->earth_map_mode = 1;
  c->label_value_4 = 4;
  c->label_option = 3;
  c->gsc_ppm_value = 200;
  c->galaxy_size_values_2 = {2, 3};
  c->galaxy_size_values = {4, 5};
  c->grs_longitude = 45.5;
  c->quick_info_values = {1, 2, 3, 4, 5, 6};
  c->data_drive = 'D';
  c->motion_line_days = 2.5;
  d->colour_mode = 2;
  c->colour_mode_2 = 1;
  c->background_colours = {0x102030, 0x405060, 0x708090};
  c->projection.type = 2;
  c->planet_flags = 7;
  c->eclipse_cell_divisor = 60;
  c->eclipse_label_interval = 3;
  c->planet_values = {25.5, 35.5};
  set_tle_file_name(c, "visual.tle");
  c->encoder_resolution = {4000, 8192};
  c->ephem_columns = 0x3f;
  c->ephem_value_2 = 2;
  c->whole_zoom_levels = 0;
  d->device_flags = 2;
  c->eclipse_elements = static_cast<BesselianElements*>(MUST_CALLOC(sizeof(BesselianElements)));
  for (int k = 0; k < 8; ++k) {
    for (int j = 0; j < 4; ++j) c->eclipse_elements->poly[k][j] = k + j * 0.125 - 3.0;
  }
  c->eclipse_elements->t0 = c->jd;  // reading row 8 sets the chart's time too
  c->eclipse_flag = 1;
  c->temperature = 15.5;
  c->humidity = 60.0;
  c->pressure = 0.95;
  c->image_limits = {1000, 5000};
  c->usno_a_values = {11.5, 12.5};
  c->panning_step = 0.25;
  c->view_velocity = {1.0, 2.0, 3.0};
  c->view_acceleration = {0.5, 0.25, 0.125};
  c->view_time_origin = 2451000.5;
  c->planet_contrast = {10, 200};
  c->planet_contrast_value = 12.5;
  c->planet_map_value = 40;
  c->ccd2_ints = {1, 2, 3};
  c->ccd2_value = 4.5;
  c->display_limits = {{{10.0, 170.0}, {1.0, 15.0}, {2.0, 18.0}}};
  c->selected_kinds = {1, 2};
  c->selected_numbers = {100, 200};
  c->selected_positions = {{{1.5, 0.5}, {2.5, -0.5}}};
  c->planet_map_rgb = {0x1234, 0x5678, 0x9abc};
  c->image_cache_size = 20;
  c->image_invert = 1;
  c->horizon_flags = 3;
  c->ground_colour = 0x204020;
}

// The program-wide values of the file of change_every_field.
void change_every_global() {
  for (int i = 0; i < BODY_COUNT; ++i) PLANET_MAP_OPTIONS[i] = static_cast<uint8_t>(i * 7 + 0x10);
  scope_globals = {3, 4800};
  USNO_A2_FLAG = 1;
}

// The text with the writing time of line 998 left out.
std::string without_writing_time(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("998 created ", 0) == 0) line = "998 created * " + line.substr(line.rfind(' ') + 1);
    out += line + "\n";
  }
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST_F(MarkFileTest, EveryFieldSurvivesAWriteAndARead) {
  const int a = new_chart(), b = new_chart(), fresh = new_chart();
  ChartInfo* written = chart(a);
  ChartInfo* read = chart(b);
  ASSERT_EQ(write_mar_file(chart(fresh), "fresh", nullptr), 0);
  change_every_field(written);
  change_every_global();
  ASSERT_EQ(write_mar_file(written, "full", "Every field changed"), 0);
  const std::string full = work_file("full.mar");

  // Every line of a new chart's file is changed.
  const std::vector<std::string> full_lines = lines_of(full);
  const std::set<std::string> changed(full_lines.begin(), full_lines.end());
  for (const std::string& line : lines_of(work_file("fresh.mar"))) {
    if (line.rfind("998 ", 0) == 0 || line.rfind("18 ", 0) == 0 || line.rfind("51 ", 0) == 0 ||
        line.rfind("57 ", 0) == 0 || line.rfind("65 ", 0) == 0)
      continue;
    EXPECT_EQ(changed.count(line), 0u) << "unchanged: " << line;
  }

  reset_globals();
  read->earth_map_mode = 0;
  ASSERT_EQ(read_mar_file(read, "full"), 0);
  change_every_global();
  ASSERT_EQ(write_mar_file(read, "again.mar", "Every field changed"), 0);
  EXPECT_EQ(without_writing_time(work_file("again.mar")), without_writing_time(full));

  // Angles went through degrees, lines by CR LF.
  EXPECT_NEAR(read->projection.centre_ra, 123.25 * angles::RADIANS_PER_DEGREE, 1e-12);
  EXPECT_NEAR(read->site_longitude, -71.125 * angles::RADIANS_PER_DEGREE, 1e-12);
  EXPECT_NEAR(read->inversion_angle, 30.0 * angles::RADIANS_PER_DEGREE, 1e-12);
  EXPECT_EQ(full.substr(0, full.find('\n') + 1), "999 name    Every field changed\r\n");
  EXPECT_STREQ(read->captions[0], "First caption");
  EXPECT_STREQ(read->captions[1], "Second caption");
  EXPECT_EQ(read->captions[2], nullptr);
  EXPECT_STREQ(read->tle_file_name, "visual.tle");
  ASSERT_NE(read->eclipse_elements, nullptr);
  EXPECT_EQ(std::memcmp(read->eclipse_elements, written->eclipse_elements, sizeof(BesselianElements)), 0);
  EXPECT_EQ(read->jd, 2451545.125);
  EXPECT_EQ(read->default_epoch_kind, 'B');
  EXPECT_EQ(read->markings[0].epoch_kind, 'D');
  EXPECT_EQ(read->data_drive, 'D');
  EXPECT_EQ(read->device->device_flags, 2);
}

TEST_F(MarkFileTest, ProgramWideLinesAreLeftToTheStartUpReader) {
  const int h = new_chart();
  LANGUAGE_LETTER = 'f';
  TEXT_VARIANT = 1;
  VIDEO_MODE = 12;
  COMET_CHECKSUM = 0x1234567;
  const std::string folders = DATA_DIR_LIST;
  set_data_dir_list("Y:\\data\\");
  ASSERT_EQ(write_mar_file(chart(h), "globals", nullptr), 0);
  const std::string text = work_file("globals.mar");
  EXPECT_NE(text.find("\r\n51 language f 1\r\n18 drive    Y:\\data\\\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n57 video    12\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n65 cometcrc  1234567\r\n"), std::string::npos);

  reset_globals();
  set_data_dir_list(folders);
  ASSERT_EQ(read_mar_file(chart(h), "globals"), 0);
  EXPECT_EQ(LANGUAGE_LETTER, 'e');
  EXPECT_EQ(TEXT_VARIANT, 0);
  EXPECT_EQ(VIDEO_MODE, -1);
  EXPECT_EQ(COMET_CHECKSUM, 0x0FFFFFFFu);
  EXPECT_EQ(std::string(DATA_DIR_LIST), folders);
}

// A file in the line formats of the writers, as older versions wrote it:
// the zone by number, a NUL byte for a zero epoch kind, sign-extended
// planet-map bytes.
std::string old_mark_file(int version) {
  std::string text;
  if (version) text += "998 created 2450000.500000 " + std::to_string(version) + "\r\n";
  text += "1  ra       90.000000\r\n";
  text += "3  level    5.000000\r\n";
  text += "4  mag0     80 0\r\n";
  text += "5  markings 21c1\r\n";
  text += "6  automark 2040\r\n";
  text += std::string("14 defepoch ") + '\0' + "1950.000000\r\n";
  text += "17 zonename 1\r\n";
  text += std::string("25 marking  2  1 2 0 ") + '\0' + "2000.000000 1000.000000 2000.000000 5 130.00\r\n";
  text += "33 sizes    ";
  for (int i = 0; i <= 20; ++i) text += std::to_string(1296000 >> i) + " ";
  text += "\r\n46 data     ";
  for (int c = 0; c < CLASS_COUNT; ++c) text += std::to_string(c % 3 == 0 ? 2 : 6) + " " + std::to_string(10 + c) + " ";
  text += "\r\n54 starsize 3 4\r\n";
  text += "63 real CD  E\r\n";
  text += "73 temp/hum 5.00 30.000000 0.900000 1500 10000\r\n";
  text += "76 pl maps  ffffff90 10 ";
  for (int i = 2; i < BODY_COUNT; ++i) text += "0 ";
  text += "\r\n";
  return text;
}

TEST_F(MarkFileTest, OlderVersionsAreReadWithTheirRules) {
  for (int version : {0, 601, 602, 603, 604, 605, 701, 702}) {
    SCOPED_TRACE("version " + std::to_string(version));
    const int h = new_chart();
    ChartInfo* c = chart(h);
    const int32_t drive = c->data_drive;
    work_.write("old.mar", old_mark_file(version));
    ASSERT_EQ(read_mar_file(c, "old"), 0);

    EXPECT_NEAR(c->projection.centre_ra, 90.0 * angles::RADIANS_PER_DEGREE, 1e-12);
    EXPECT_EQ(c->display_flags, version == 0 ? 0x1u : 0x21c1u);
    EXPECT_EQ(c->zoomed_in_flags, version == 0 ? 0x0u : 0x2040u);
    EXPECT_EQ(c->default_epoch_kind, 0);
    EXPECT_EQ(c->default_epoch, 1950.0);
    EXPECT_STREQ(c->zone_name, version < 702 ? "CET" : "1");
    const MarkingInfo& m = c->markings[2];
    EXPECT_EQ(m.auto_step, 1);
    EXPECT_EQ(m.style, 2);
    EXPECT_EQ(m.epoch_kind, 0);
    EXPECT_EQ(m.epoch, 2000.0);
    EXPECT_EQ(m.lat_step, 2000.0);
    EXPECT_EQ(m.colour, 5);
    for (int i = 0; i <= 20; ++i) {
      EXPECT_EQ(c->zoom_widths[static_cast<size_t>(i)], (1296000 >> i) * (version < 603 ? 1000 : 1)) << "level " << i;
    }
    for (int k = 0; k < CLASS_COUNT; ++k) {
      const bool relative = version < 701;
      EXPECT_EQ(c->class_display.mag_limits[k], 10 + k + (relative ? 80 : 0)) << "class " << k;
      const int mode = k % 3 == 0 ? 2 : 6;
      EXPECT_EQ(c->class_display.mode_words[k], relative && (mode & 3) == 2 ? mode & ~2 : mode) << "class " << k;
    }
    EXPECT_EQ(c->device->size_law[0], version < 605 ? 30 : 3);
    EXPECT_EQ(c->device->size_law[1], version < 605 ? 40 : 4);
    EXPECT_EQ(c->data_drive, version > 601 ? 'E' : drive);
    EXPECT_EQ(c->temperature, version < 604 ? 20.0 : 5.0);
    EXPECT_EQ(c->humidity, version < 604 ? 20.0 : 30.0);
    EXPECT_EQ(c->pressure, version < 604 ? 1.0 : 0.9);
    EXPECT_EQ(PLANET_MAP_OPTIONS[0], 0x90);
    EXPECT_EQ(PLANET_MAP_OPTIONS[1], 0x10);
    // What the file does not hold gets the defaults of a read.
    EXPECT_EQ(c->scope_timeout, 15);
    EXPECT_EQ(c->gsc_ppm_value, 150);
    free_chart(h);
  }
}

// A mark file as users already have it, written by hand once and kept as it
// is: every value below is typed from the file, not taken from the writer,
// so that a change of the line layouts that the writer and the reader would
// share (and that a start-up file written again would hide) shows here.
const std::string LEGACY_CHART = std::string(ZORVA_SOURCE_DIR) + "/tests/engine/marks/legacy_chart.mar";

TEST_F(MarkFileTest, AUsersOldFileReadsAsItsLinesSay) {
  const std::string legacy = read_file(LEGACY_CHART);
  ASSERT_FALSE(legacy.empty()) << LEGACY_CHART;
  const int h = new_chart();
  ChartInfo* c = chart(h);
  work_.write("legacy.mar", legacy);
  ASSERT_EQ(read_mar_file(c, "legacy"), 0) << mark_file_read_error();

  constexpr double kDegree = angles::RADIANS_PER_DEGREE;
  EXPECT_NEAR(c->projection.centre_ra, 83.822083 * kDegree, 1e-15);
  EXPECT_NEAR(c->projection.centre_dec, -5.391111 * kDegree, 1e-15);
  EXPECT_EQ(c->zoom_level, 7.0);
  EXPECT_EQ(c->star_mag_limit, 95);
  EXPECT_EQ(c->fixed_mag_limits, 1);
  EXPECT_EQ(c->display_flags, 0x4005u);
  EXPECT_NEAR(c->site_longitude, -71.0589 * kDegree, 1e-15) << "line 11: longitude first";
  EXPECT_NEAR(c->site_latitude, 42.3601 * kDegree, 1e-15) << "line 11: latitude second";
  EXPECT_EQ(c->geocentric, 0);
  EXPECT_EQ(c->zenith_mode, 0);
  EXPECT_EQ(c->time_zone, -5.0);
  EXPECT_EQ(c->jd, 2461399.604861);
  EXPECT_STREQ(c->zone_name, "EST");
  EXPECT_EQ(c->julian_flag, 1);
  const MarkingInfo& grid = c->markings[3];
  EXPECT_EQ(grid.auto_step, 0);
  EXPECT_EQ(grid.style, 1);
  EXPECT_EQ(grid.frame, 0);
  EXPECT_EQ(grid.epoch_kind, 'B');
  EXPECT_EQ(grid.epoch, 1950.0);
  EXPECT_EQ(grid.long_step, 750000.0);
  EXPECT_EQ(grid.lat_step, 500000.0);
  EXPECT_EQ(grid.colour, 12);
  EXPECT_EQ(grid.pixel_step, 90.5);
  EXPECT_EQ(c->site_height, 141.25);
  EXPECT_STREQ(c->captions[0], "Orion from the harbour");
  EXPECT_EQ(c->captions[1], nullptr);
  EXPECT_EQ(c->projection.type, PROJECTION_ORTHOGRAPHIC);
  EXPECT_STREQ(c->tle_file_name, "visual.tle");
  // Reading a chart leaves the lines of the whole program alone.
  EXPECT_EQ(VIDEO_MODE, -1);
  EXPECT_EQ(COMET_CHECKSUM, 0x0FFFFFFFu);

  // The start-up reader takes those lines.
  const std::string folders = DATA_DIR_LIST;
  std::FILE* file = std::fopen(LEGACY_CHART.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(mark_file_language_letter(file), 'g');
  std::rewind(file);
  read_program_wide_lines(file, "legacy_chart.mar");
  std::fclose(file);
  EXPECT_EQ(TEXT_VARIANT, 2);
  EXPECT_EQ(std::string(DATA_DIR_LIST), "D:\\zorva\\data\\");
  EXPECT_EQ(VIDEO_MODE, 5);
  EXPECT_EQ(COMET_CHECKSUM, 0x2a5f3c1u);
  set_data_dir_list(folders);

  // Saved again, the chart writes the values it was given as the file had
  // them, to the last decimal.
  ASSERT_EQ(write_mar_file(c, "saved", nullptr), 0);
  const std::vector<std::string> saved = lines_of(work_file("saved.mar"));
  const std::set<std::string> saved_lines(saved.begin(), saved.end());
  for (const char* line : {"1  ra       83.822083\r", "2  dec      -5.391111\r", "3  level    7.000000\r",
                           "4  mag0     95 1\r", "11 lat/lon  -71.058900 42.360100 0\r", "15 timezone -5.000\r",
                           "16 currtime 2461399.604861\r", "17 zonename EST\r", "19 julian   1\r",
                           "25 marking  3  0 1 0 B1950.000000 750000.000000 500000.000000 12 90.50\r",
                           "28 altitude 141.25\r", "36 caption  Orion from the harbour\r", "67 projecti 2\r",
                           "69 TLE name visual.tle\r"})
    EXPECT_EQ(saved_lines.count(line), 1u) << "not written: " << line;
  free_chart(h);
}

TEST_F(MarkFileTest, AFileThatEndsAtALineKeepsTheDefaultsOfWhatItLacks) {
  const std::string full = every_field_file();
  const int b = new_chart();
  // The lines up to line 47.
  const size_t cut = full.find("47 anim spd ");
  ASSERT_NE(cut, std::string::npos);
  work_.write("short.mar", full.substr(0, cut));

  ChartInfo* c = chart(b);
  ASSERT_EQ(read_mar_file(c, "short"), 0);
  // Lines before the cut are read...
  EXPECT_EQ(c->mark2_flags, 0x70u);
  EXPECT_EQ(c->class_display.mag_limits[3], 103);
  // ...and what follows keeps its defaults.
  EXPECT_EQ(c->time_step, 0.0);
  EXPECT_EQ(c->anim_counts[0], 10);
  EXPECT_EQ(c->outline_value_3, 31);
  EXPECT_EQ(c->planet_map_rgb[0], 65535u);
  EXPECT_STREQ(c->tle_file_name, "bright.tle");
  EXPECT_EQ(c->scope_timeout, 15);
  EXPECT_EQ(c->temperature, 0.0);
}

// A file cut inside a line (as a full disc or a copy that stopped leaves
// it) is not taken at all, not even the lines before the cut.
TEST_F(MarkFileTest, AFileCutInsideALineIsNotTaken) {
  const std::string full = every_field_file();
  const int b = new_chart();
  const size_t cut = full.find("47 anim spd ");
  ASSERT_NE(cut, std::string::npos);
  for (size_t length : {cut + 40, size_t{1000}, full.size() - 1}) {
    SCOPED_TRACE(length);
    work_.write("cut.mar", full.substr(0, length));
    expect_refused(chart(b), "cut", MarkFileDamage::CUT_SHORT);
  }
  EXPECT_EQ(chart(b)->mark2_flags, 0u);
}

// A version that no program wrote (below 0) would skip every line of a
// later version: the file is damaged at its line 998, and nothing is taken.
TEST_F(MarkFileTest, AFileOfAnImpossibleVersionIsNotTaken) {
  const int h = new_chart();
  ChartInfo* c = chart(h);
  for (const char* version : {"-702", "-1"}) {
    SCOPED_TRACE(version);
    work_.write("versioned.mar", std::string("998 created 2461000.5 ") + version + "\r\n86 cache    33 1\r\n");
    expect_refused(c, "versioned", MarkFileDamage::BAD_LINE, 1, 998);
    EXPECT_EQ(c->image_cache_size, 10) << "none of its lines";
  }
  work_.write("versioned.mar", "998 created 2461000.5 702\r\n86 cache    33 1\r\n");
  ASSERT_EQ(read_mar_file(c, "versioned"), 0);
  EXPECT_EQ(c->image_cache_size, 33);
}

// Every kind of damaged line makes the file one that is not taken, and the
// damage names the line; blank lines and lines of numbers this version
// does not know are no damage.
TEST_F(MarkFileTest, AFileWithADamagedLineIsNotTaken) {
  const std::string before = "998 created 2451545.000000 702\r\n86 cache    33 1\r\n\r\n";
  const std::string after = "200 future   1 2 3\r\n28 altitude 12.00\r\n";
  const struct {
    const char* line;
    MarkFileDamage::Kind kind;
    int number;
  } cases[] = {
      {"4  mag0     77", MarkFileDamage::BAD_LINE, 4},
      {"11 lat/lon  10.000000 x 0", MarkFileDamage::BAD_LINE, 11},
      {"47 anim spd 0.5 1.0 2.0 3 4 z", MarkFileDamage::BAD_LINE, 47},
      {"25 marking  9  1 2 0 J2000.000000 1000.000000 2000.000000 5 130.00", MarkFileDamage::BAD_LINE, 25},
      {"66 color mo 1 1 ffffff zz 000080", MarkFileDamage::BAD_LINE, 66},
      {"83 data low 1 2 3", MarkFileDamage::BAD_LINE, 83},
      {"84 data hi  70000 1 1 1 1 1 1 1 1 1 1 1 1 1 1", MarkFileDamage::BAD_LINE, 84},
      {"57 video    99999", MarkFileDamage::BAD_LINE, 57},
      {"not a line", MarkFileDamage::NOT_A_LINE, -1},
  };
  const int h = new_chart();
  ChartInfo* c = chart(h);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.line);
    work_.write("damaged.mar", before + k.line + "\r\n" + after);
    expect_refused(c, "damaged", k.kind, 4, k.number);
  }
  EXPECT_EQ(c->image_cache_size, 10) << "not even the lines before it";
  work_.write("damaged.mar", before + after);
  ASSERT_EQ(read_mar_file(c, "damaged"), 0);
  EXPECT_EQ(c->image_cache_size, 33);
  EXPECT_EQ(c->site_height, 12.0);
  EXPECT_TRUE(mark_file_read_error().empty());
}

// The files that are no mark file at all.
TEST_F(MarkFileTest, WhatIsNoMarkFileIsNotTaken) {
  const int h = new_chart();
  ChartInfo* c = chart(h);
  work_.write("empty.mar", "");
  expect_refused(c, "empty", MarkFileDamage::EMPTY);
  work_.make_folder("folder.mar");
  expect_refused(c, "folder", MarkFileDamage::FOLDER);
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>((i * 7919 + 13) % 256);
  work_.write("random.mar", bytes + "\n");
  expect_refused(c, "random", MarkFileDamage::NOT_A_LINE, 1);
  work_.write("numbers.mar", "300 a\r\n998 created 2451545.000000 702\r\n999 name    only a name\r\n");
  expect_refused(c, "numbers", MarkFileDamage::NO_KNOWN_LINE);
  // Larger than any mark file: refused before it is read.
  {
    std::FILE* big = std::fopen(work_.file("big.mar").c_str(), "wb");
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(std::fseek(big, MARK_FILE_SIZE_LIMIT, SEEK_SET), 0);
    std::fputs("1  ra       10.000000\r\n", big);
    std::fclose(big);
  }
  expect_refused(c, "big", MarkFileDamage::TOO_LARGE, MARK_FILE_SIZE_LIMIT + 23);
  // One of the right size with its last line whole is taken.
  work_.write("last.mar", std::string(MARK_FILE_SIZE_LIMIT - 23, '\n') + "1  ra       10.000000\r\n");
  EXPECT_EQ(read_mar_file(c, "last"), 0);
  EXPECT_NEAR(c->projection.centre_ra, 10.0 * angles::RADIANS_PER_DEGREE, 1e-12);
}

TEST_F(MarkFileTest, AnOldZoomWidthTooLargeForThousandthsIsADamagedLine) {
  const int h = new_chart();
  ChartInfo* c = chart(h);
  const auto widths = c->zoom_widths;
  // Without line 998 the file is version 0, whose widths are scaled by 1000.
  // 18446744073709552 thousandths are 2^64 + 384 units.
  for (const char* first : {"18446744073709552", "-99999999999999999", "2147484", "-2147484"}) {
    SCOPED_TRACE(first);
    std::string line = std::string("33 sizes    ") + first;
    for (int i = 1; i <= 20; ++i) line += " 1";
    work_.write("sizes.mar", line + "\r\n86 cache    33 1\r\n");
    expect_refused(c, "sizes", MarkFileDamage::BAD_LINE, 1, 33);
    EXPECT_EQ(c->zoom_widths, widths);
  }
  // The largest width that fits is read.
  std::string line = "33 sizes    2147483";
  for (int i = 1; i <= 20; ++i) line += " 1";
  work_.write("sizes.mar", line + "\r\n");
  ASSERT_EQ(read_mar_file(c, "sizes"), 0);
  EXPECT_EQ(c->zoom_widths[0], 2147483000);
  EXPECT_EQ(c->zoom_widths[20], 1000);
}

TEST_F(MarkFileTest, AZoneNameCutToItsFieldReadsBackAsWritten) {
  const int a = new_chart(), b = new_chart();
  // The field holds nine characters: the cut ends in blanks, which a line
  // read back would not keep.
  work_.write("zone.mar", "998 created 2451545.000000 702\r\n17 zonename Central  Europe\r\n");
  ASSERT_EQ(read_mar_file(chart(a), "zone"), 0);
  EXPECT_STREQ(chart(a)->zone_name, "Central");
  ASSERT_EQ(write_mar_file(chart(a), "first", nullptr), 0);
  ASSERT_EQ(read_mar_file(chart(b), "first"), 0);
  EXPECT_STREQ(chart(b)->zone_name, "Central");
  EXPECT_NE(work_file("first.mar").find("\r\n17 zonename Central\r\n"), std::string::npos);
}

TEST_F(MarkFileTest, DisplayLimitsStopAtTheFirstValueThatIsNotADigit) {
  const int h = new_chart();
  ChartInfo* c = chart(h);
  work_.write("limits.mar", "81 disp lim 5.00 -1.00 7.00 8.00 9.00 10.00\r\n");
  ASSERT_EQ(read_mar_file(c, "limits"), 0);
  EXPECT_EQ(c->display_limits[0][0], 5.0);
  EXPECT_EQ(c->display_limits[0][1], 181.0);
  EXPECT_EQ(c->display_limits[1][0], 0.0);
  EXPECT_EQ(c->display_limits[2][1], 20.0);
}

TEST_F(MarkFileTest, EclipseElementsAreReadOnlyForAnEarthMap) {
  const std::string rows =
      "72 ecl elem 0    1.00000000   2.00000000   3.00000000   4.00000000\r\n"
      "72 ecl elem 8  2451545.500000   1\r\n"
      "82 ecl obj  1 7 42 1.500000 -0.250000\r\n";
  const int h = new_chart();
  ChartInfo* c = chart(h);
  work_.write("map.mar", "16 currtime 2451000.000000\r\n" + rows);
  ASSERT_EQ(read_mar_file(c, "map"), 0);
  EXPECT_EQ(c->eclipse_elements, nullptr);
  EXPECT_EQ(c->jd, 2451000.0);
  EXPECT_EQ(c->selected_numbers[1], 0);

  work_.write("map.mar", "56 ast labe 0 0 1 0 7\r\n" + rows);
  ASSERT_EQ(read_mar_file(c, "map"), 0);
  ASSERT_NE(c->eclipse_elements, nullptr);
  EXPECT_EQ(c->eclipse_elements->poly[0][3], 4.0);
  EXPECT_EQ(c->eclipse_elements->t0, 2451545.5);
  EXPECT_EQ(c->jd, 2451545.5);
  EXPECT_EQ(c->eclipse_flag, 1);
  EXPECT_EQ(c->selected_kinds[1], 7);
  EXPECT_EQ(c->selected_numbers[1], 42);
  EXPECT_EQ(c->selected_positions[1][1], -0.25);
}

TEST_F(MarkFileTest, NamesAndMissingFiles) {
  const int h = new_chart();
  ChartInfo* c = chart(h);
  c->captions[0] = caption_copy("kept");
  EXPECT_EQ(read_mar_file(c, "nowhere"), -1);
  EXPECT_STREQ(c->captions[0], "kept");

  EXPECT_EQ(write_mar_file(c, "plain", nullptr), 0);
  EXPECT_FALSE(work_file("plain.mar").empty());
  EXPECT_EQ(write_mar_file(c, "other.txt", nullptr), 0);
  EXPECT_FALSE(work_file("other.txt").empty());
  EXPECT_EQ(write_mar_file(c, "no_such_folder\\x", nullptr), 1);
  const std::string long_name(MARK_FILE_NAME_LIMIT + 1, 'a');
  EXPECT_EQ(write_mar_file(c, long_name.c_str(), nullptr), 1);
  EXPECT_EQ(read_mar_file(c, long_name.c_str()), -1);

  // A file without lines of a chart is no mark file: the captions stay.
  work_.write("empty.mar", "");
  EXPECT_EQ(read_mar_file(c, "empty"), MARK_FILE_DAMAGED);
  EXPECT_STREQ(c->captions[0], "kept");
  // One that reads drops them.
  work_.write("plain.mar", "28 altitude 12.00\r\n");
  EXPECT_EQ(read_mar_file(c, "plain"), 0);
  EXPECT_EQ(c->captions[0], nullptr);
}

// A version line and the zoom widths of a new chart as line 33 writes them,
// which makes the reader apply the level again.
std::string default_widths_line() {
  std::string text = "998 created 2451545.000000 702\r\n33 sizes    ";
  for (int32_t width : ZOOM_WIDTHS) text += std::to_string(width) + " ";
  return text + "\r\n";
}

TEST_F(MarkFileTest, ZoomLevelsOutsideTheRangeAreRefused) {
  const struct {
    const char* level;
    double read;         // the level after the read; 5 where the file is refused
    int32_t star_limit;  // 60: applying the level read leaves the limits alone
  } cases[] = {
      {"1000000000.000000", 5.0, 60}, {"-1000000000.000000", 5.0, 60}, {"20.500000", 5.0, 60},
      {"-0.500000", 5.0, 60},         {"0.000000", 1.0, 60},  // a new chart's level: applied as level 1
      {"20.000000", 20.0, 60},        {"7.500000", 7.5, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    const int h = new_chart();
    ChartInfo* chart = this->chart(h);
    chart->whole_zoom_levels = 0;
    chart->zoom_level = 5.0;
    chart->star_mag_limit = 60;
    work_.write("zoom.mar", std::string("3  level    ") + c.level + "\r\n" + default_widths_line());
    if (c.read == 5.0) {
      expect_refused(chart, "zoom", MarkFileDamage::BAD_LINE, 1, 3);
    } else {
      ASSERT_EQ(read_mar_file(chart, "zoom"), 0);
    }
    EXPECT_EQ(chart->zoom_level, c.read);
    EXPECT_EQ(chart->star_mag_limit, c.star_limit);
    free_chart(h);
  }
}

TEST_F(MarkFileTest, MagnitudeLimitsThatZoomingWouldOverflowAreNotTaken) {
  const int h = new_chart();
  ChartInfo* c = chart(h);
  std::string classes = "46 data     ";
  for (int k = 0; k < CLASS_COUNT; ++k) classes += k == 3 ? "0 2147483647 " : k == 4 ? "0 -2147483648 " : "0 50 ";
  // A star limit that zooming would overflow is a damaged line.
  work_.write("limits.mar", "4  mag0     2147483647 0\r\n" + classes + "\r\n" + default_widths_line());
  expect_refused(c, "limits", MarkFileDamage::BAD_LINE, 1, 4);
  EXPECT_EQ(c->star_mag_limit, 0);
  // Class limits beyond the bound are held at it.
  work_.write("limits.mar", "4  mag0     0 0\r\n" + classes + "\r\n" + default_widths_line());
  ASSERT_EQ(read_mar_file(c, "limits"), 0);
  // The new chart's level 0 becomes 1, and the limits stay as read.
  EXPECT_EQ(c->star_mag_limit, 0);
  EXPECT_EQ(c->class_display.mag_limits[3], 100000);
  EXPECT_EQ(c->class_display.mag_limits[4], -100000);
  EXPECT_EQ(c->class_display.mag_limits[5], 50);
}

// The text with its line that starts with the head replaced.
std::string replace_line(const std::string& text, const std::string& head, const std::string& line) {
  const size_t at = text.find("\n" + head);
  EXPECT_NE(at, std::string::npos) << head;
  if (at == std::string::npos) return text;
  const size_t end = text.find('\r', at + 1);
  return text.substr(0, at + 1) + line + text.substr(end);
}

// A file whose level is moved when it is applied (0 to 1, or a fraction
// under whole levels) keeps every magnitude limit of lines 4 and 46, and a
// write of what was read gives the same limits again.
TEST_F(MarkFileTest, ApplyingTheLevelKeepsTheMagnitudeLimitsOfTheFile) {
  const std::string shipped = read_file(std::string(ZORVA_SOURCE_DIR) + "/data/startup.mar");
  const struct {
    const char* level;
    const char* whole_levels;
    double applied;
  } cases[] = {{"0.000000", "0", 1.0}, {"1.500000", "1", 2.0}, {"4.500000", "1", 5.0}, {"2.500000", "0", 2.5}};
  work_.write("shipped.mar", shipped);
  const int base = new_chart();
  ASSERT_EQ(read_mar_file(chart(base), "shipped"), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    std::string text = replace_line(shipped, "3  level    ", std::string("3  level    ") + c.level);
    text = replace_line(text, "71 ephemer  ", std::string("71 ephemer  1f 0 ") + c.whole_levels + " 0");
    work_.write("level.mar", text);
    const int h = new_chart();
    ChartInfo* chart = this->chart(h);
    ASSERT_EQ(read_mar_file(chart, "level"), 0);
    EXPECT_EQ(chart->zoom_level, c.applied);
    EXPECT_EQ(chart->star_mag_limit, this->chart(base)->star_mag_limit);
    const ClassDisplay& want = this->chart(base)->class_display;
    for (int k = 0; k < CLASS_COUNT; ++k) EXPECT_EQ(chart->class_display.mag_limits[k], want.mag_limits[k]) << k;
    EXPECT_EQ(chart->fixed_mag_limits, 0) << "the file's own switch is kept";
    free_chart(h);
  }
  free_chart(base);
}

TEST_F(MarkFileTest, OldZoomWidthsThatOverflowAreRefused) {
  for (const char* width : {"9223372036854775807", "2147484"}) {
    SCOPED_TRACE(width);
    const int h = new_chart();
    ChartInfo* c = chart(h);
    // A version-0 file keeps the widths in arcseconds.
    std::string line = std::string("33 sizes    ") + width + " ";
    for (int i = 1; i <= 20; ++i) line += "1 ";
    work_.write("old.mar", line + "\r\n");
    expect_refused(c, "old", MarkFileDamage::BAD_LINE, 1, 33);
    EXPECT_EQ(c->zoom_widths, ZOOM_WIDTHS);
    free_chart(h);
  }
}

// A file without zoom widths still has its level applied under its own
// whole-levels switch, so that saving and reading it again changes nothing.
TEST_F(MarkFileTest, AFractionalLevelUnderWholeLevelsIsRoundedWhenTheFileIsRead) {
  const int h = new_chart();
  ChartInfo* c = chart(h);
  work_.write("whole.mar", "998 created 2451545.000000 702\r\n3  level    3.500000\r\n71 ephemer  0 0 1 0\r\n");
  ASSERT_EQ(read_mar_file(c, "whole"), 0);
  EXPECT_EQ(c->zoom_level, 4.0);
  ASSERT_EQ(write_mar_file(c, "first", nullptr), 0);
  const int again = new_chart();
  ASSERT_EQ(read_mar_file(chart(again), "first"), 0);
  EXPECT_EQ(chart(again)->zoom_level, 4.0);
  EXPECT_EQ(chart(again)->star_mag_limit, c->star_mag_limit);
  free_chart(again);
  free_chart(h);
}

// A number too large to be written back in fixed-point form is a damaged
// value: the line is not taken, and the chart keeps what it had.
TEST_F(MarkFileTest, NumbersTooLargeToWriteBackAreRefused) {
  const int h = new_chart();
  ChartInfo* c = chart(h);
  c->jd = 2451545.0;
  c->earth_map_mode = 1;
  const std::string huge(70, '8');
  const std::string fits = "72 ecl elem 1     1.0   2.0   3.0   999999999999999.0\r\n67 projecti 4\r\n";
  work_.write("huge.mar", "16 currtime 1e20\r\n" + fits);
  expect_refused(c, "huge", MarkFileDamage::BAD_LINE, 1, 16);
  work_.write("huge.mar", "72 ecl elem 0     1.0   2.0   3.0 " + huge + ".0\r\n" + fits);
  expect_refused(c, "huge", MarkFileDamage::BAD_LINE, 1, 72);
  EXPECT_EQ(c->jd, 2451545.0);
  EXPECT_EQ(c->eclipse_elements, nullptr) << "no elements were made";
  work_.write("huge.mar", fits);
  ASSERT_EQ(read_mar_file(c, "huge"), 0);
  ASSERT_NE(c->eclipse_elements, nullptr);
  EXPECT_TRUE(c->eclipse_elements->unknown_rows & 1u);
  EXPECT_FALSE(c->eclipse_elements->unknown_rows & 2u);
  EXPECT_EQ(c->eclipse_elements->poly[1][3], 999999999999999.0);
  free_chart(h);
}

TEST_F(MarkFileTest, TheHomeObjectFollowsABodyNumberOfAnyWidth) {
  const struct {
    const char* line;
    int32_t body;
    const char* name;
  } cases[] = {
      {"20 home       5 CHalley", 5, "CHalley"},
      {"20 home     1234 CHalley", 1234, "CHalley"},
      {"20 home     -12 AVesta", -12, "AVesta"},
      {"20 home       3", 3, ""},
  };
  const int h = new_chart();
  ChartInfo* c = chart(h);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.line);
    std::strcpy(c->home_object_name, "old");
    work_.write("home.mar", std::string(test.line) + "\r\n");
    ASSERT_EQ(read_mar_file(c, "home"), 0);
    EXPECT_EQ(c->home_body, test.body);
    EXPECT_STREQ(c->home_object_name, test.name);
  }

  // Saved and read again, the name stays what it was.
  c->home_body = 1234;
  std::strcpy(c->home_object_name, "CHalley");
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(write_mar_file(c, "home", nullptr), 0);
    ASSERT_EQ(read_mar_file(c, "home"), 0);
  }
  EXPECT_STREQ(c->home_object_name, "CHalley");
  EXPECT_NE(work_file("home.mar").find("\r\n20 home     1234 CHalley\r\n"), std::string::npos);
}

TEST_F(MarkFileTest, OnlyTheEclipseRowsAFileHeldAreWrittenBack) {
  const int a = new_chart(), b = new_chart();
  work_.write("rows.mar",
              "16 currtime 2451000.500000\r\n"
              "56 ast labe 0 0 1 0 7\r\n"
              "72 ecl elem 2    1.00000000   2.00000000   3.00000000   4.00000000\r\n");
  ASSERT_EQ(read_mar_file(chart(a), "rows"), 0);
  ASSERT_NE(chart(a)->eclipse_elements, nullptr);
  EXPECT_EQ(chart(a)->jd, 2451000.5);

  ASSERT_EQ(write_mar_file(chart(a), "again", nullptr), 0);
  const std::string again = work_file("again.mar");
  EXPECT_NE(again.find("\r\n72 ecl elem 2     1.00000000   2.00000000"), std::string::npos);
  EXPECT_EQ(again.find("72 ecl elem 0"), std::string::npos);
  EXPECT_EQ(again.find("72 ecl elem 8"), std::string::npos) << "a reference time the file did not hold";

  // Read again, the chart keeps its time.
  ASSERT_EQ(read_mar_file(chart(b), "again"), 0);
  EXPECT_EQ(chart(b)->jd, 2451000.5);
  EXPECT_EQ(chart(b)->eclipse_elements->poly[2][3], 4.0);
}

TEST_F(MarkFileTest, EclipseLinesFollowTheEarthMapSwitchWhereverItStands) {
  // The shipped start-up file leaves the Earth map off; the lines added
  // after it decide.
  const std::string shipped = read_file(std::string(ZORVA_SOURCE_DIR) + "/data/startup.mar");
  const std::string map_on = "56 ast labe 0 0 1 0 7\r\n";
  const std::string map_off = "56 ast labe 0 0 0 0 7\r\n";
  const std::string rows =
      "82 ecl obj  1 7 42 1.500000 -0.250000\r\n"
      "72 ecl elem 0    1.00000000   2.00000000   3.00000000   4.00000000\r\n"
      "72 ecl elem 8  2451545.500000   1\r\n";
  const struct {
    const char* name;
    std::string text;
    bool elements;
  } cases[] = {
      {"switched on before", map_on + rows, true},
      {"switched on after", rows + map_on, true},
      {"switched off after", map_on + rows + map_off, false},
      {"never switched on", rows, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int h = new_chart();
    ChartInfo* chart = this->chart(h);
    work_.write("map.mar", shipped + c.text);
    ASSERT_EQ(read_mar_file(chart, "map"), 0);
    ASSERT_EQ(chart->eclipse_elements != nullptr, c.elements);
    if (c.elements) {
      EXPECT_EQ(chart->eclipse_elements->poly[0][3], 4.0);
      EXPECT_EQ(chart->jd, 2451545.5);
      EXPECT_EQ(chart->selected_numbers[1], 42);
    }
    // What the chart holds is what its file gives back.
    ASSERT_EQ(write_mar_file(chart, "one", nullptr), 0);
    const int again = new_chart();
    ASSERT_EQ(read_mar_file(this->chart(again), "one"), 0);
    EXPECT_EQ(this->chart(again)->eclipse_elements != nullptr, c.elements);
    ASSERT_EQ(write_mar_file(this->chart(again), "two", nullptr), 0);
    EXPECT_EQ(without_writing_time(work_file("two.mar")), without_writing_time(work_file("one.mar")));
    free_chart(again);
    free_chart(h);
  }
}

TEST_F(MarkFileTest, TextsLongerThanTheirFieldsAreCut) {
  const int h = new_chart();
  ChartInfo* c = chart(h);
  work_.write("long.mar",
              "998 created 2451545.000000 702\r\n"
              "17 zonename ABCDEFGHIJKLMNOP\r\n"
              "20 home       5 C" +
                  std::string(60, 'x') + "\r\n22 printer  0 0 " + std::string(25, 'p') + " " + std::string(40, 'q') +
                  " 0 0\r\n");
  ASSERT_EQ(read_mar_file(c, "long"), 0);
  EXPECT_EQ(std::string(c->zone_name), "ABCDEFGHI");
  EXPECT_EQ(std::string(c->home_object_name), "C" + std::string(48, 'x'));
  EXPECT_EQ(std::string(c->printer_name), std::string(19, 'p'));
  EXPECT_EQ(std::string(c->printer_port), std::string(29, 'q'));

  // A printer name or port that the cut leaves as "!" (the placeholder of an
  // empty one, followed by control characters) is empty at the first read,
  // as it is after writing and reading again.
  for (const std::string& tail : {std::string(30, '\x01'), std::string(40, '\x1f')}) {
    work_.write("long.mar", "998 created 2451545.000000 702\r\n22 printer  0 0 !" + tail + " !" + tail + " 0 0\r\n");
    ASSERT_EQ(read_mar_file(c, "long"), 0);
    EXPECT_STREQ(c->printer_name, "");
    EXPECT_STREQ(c->printer_port, "");
  }
  // Shorter than the field, the same characters are a name of their own.
  work_.write("long.mar", "998 created 2451545.000000 702\r\n22 printer  0 0 !\x01 ! 0 0\r\n");
  ASSERT_EQ(read_mar_file(c, "long"), 0);
  EXPECT_STREQ(c->printer_name, "!\x01");
  EXPECT_STREQ(c->printer_port, "");

  // Never inside a character of more than one byte.
  work_.write("long.mar", "998 created 2451545.000000 702\r\n17 zonename ABCDEFGH\xC3\xA9\r\n");
  ASSERT_EQ(read_mar_file(c, "long"), 0);
  EXPECT_STREQ(c->zone_name, "ABCDEFGH");
}

// Values at the edges of what the fields hold.
void change_to_edge_values(ChartInfo* c) {
  c->home_body = 1234;
  std::memset(c->home_object_name, 0, sizeof c->home_object_name);
  std::memset(c->home_object_name, 'h', sizeof c->home_object_name - 1);
  std::strcpy(c->zone_name, "ABCDEFGHI");
  c->printer_name[0] = '\0';
  c->printer_port[0] = '\0';
  c->site_latitude = -89.5 * angles::RADIANS_PER_DEGREE;
  c->site_longitude = 179.999 * angles::RADIANS_PER_DEGREE;
  c->projection.centre_ra = 359.999999 * angles::RADIANS_PER_DEGREE;
  c->projection.centre_dec = -90.0 * angles::RADIANS_PER_DEGREE;
  c->inversion_angle = -45.0 * angles::RADIANS_PER_DEGREE;
  c->time_zone = -12.75;
  c->display_flags = 0xFFFFFFFFu;
  c->layer_flags = 0x80000000u;
  c->aperture_count = 10;
  for (int i = 0; i < 10; ++i) c->aperture_list[static_cast<size_t>(i)] = 10.5 * (i + 1);
  for (size_t i = 0; i < c->captions.size(); ++i) {
    c->captions[i] = caption_copy(("Caption " + std::to_string(i)).c_str());
  }
  c->zoom_level = 20.0;
  c->star_mag_limit = -15;
  c->default_epoch_kind = 0;
  for (MarkingInfo& m : c->markings) m.epoch_kind = 0;
  c->data_drive = 0;
  c->background_colours = {0xFFFFFF, 0, 0xABCDEF};
  for (uint8_t& choice : PLANET_MAP_OPTIONS) choice = 0xFF;
  scope_globals = {-1, 115200};
}

// An Earth map that holds only the first row of eclipse elements.
void change_to_partial_eclipse(ChartInfo* c) {
  c->earth_map_mode = 1;
  c->eclipse_elements = static_cast<BesselianElements*>(MUST_CALLOC(sizeof(BesselianElements)));
  c->eclipse_elements->poly[0][1] = 0.5;
  c->eclipse_elements->unknown_rows = 0x1FE;
  c->selected_kinds = {3, 10};
  c->selected_numbers = {0, 1};
}

// Eclipse values wider than their column, which must still stand apart.
void change_to_wide_eclipse_values(ChartInfo* c) {
  change_to_partial_eclipse(c);
  c->eclipse_elements->unknown_rows = 0;
  c->eclipse_elements->poly[0][2] = 3.0;
  c->eclipse_elements->poly[0][3] = 45000.0;
  c->eclipse_elements->poly[1][0] = 1234.5;
  c->eclipse_elements->poly[1][1] = -123.25;
  c->eclipse_elements->t0 = c->jd = 2451545.5;  // reading row 8 sets the chart's time too
}

TEST_F(MarkFileTest, ChartsWrittenReadAndWrittenAgainGiveTheSameFile) {
  const std::string shipped = read_file(std::string(ZORVA_SOURCE_DIR) + "/data/startup.mar");
  const struct {
    const char* name;
    void (*change)(ChartInfo*);
  } cases[] = {
      {"the start-up chart", [](ChartInfo*) {}},
      {"every field changed",
       [](ChartInfo* c) {
         change_every_field(c);
         change_every_global();
       }},
      {"values at the edges", change_to_edge_values},
      {"part of the eclipse elements", change_to_partial_eclipse},
      {"eclipse values wider than their column", change_to_wide_eclipse_values},
  };
  work_.write("shipped.mar", shipped);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const int a = new_chart(), b = new_chart();
    ASSERT_EQ(read_mar_file(chart(a), "shipped"), 0);
    test.change(chart(a));
    ASSERT_EQ(write_mar_file(chart(a), "one", "A chart"), 0);
    ASSERT_EQ(read_mar_file(chart(b), "one"), 0);
    ASSERT_EQ(write_mar_file(chart(b), "two", "A chart"), 0);
    EXPECT_EQ(without_writing_time(work_file("two.mar")), without_writing_time(work_file("one.mar")));
    EXPECT_EQ(mark_file_difference(*chart(a), *chart(b)), "");
    free_chart(a);
    free_chart(b);
    reset_globals();
  }
}

// A value the chart holds is written whole, so that the file reads back as
// the chart was: numbers whatever their width, captions whatever their
// length (with the line end behind them), and a feature density too small
// for its two decimals, which would read back as 0 and so as the default.
// A value outside its field's range refuses the file, and the reason names
// the line and the field with its range; the values at the ends are taken.
TEST_F(MarkFileTest, ValuesOutsideTheirRangesAreRefusedByName) {
  const struct {
    const char* line;
    int number;
    const char* field;  // part of the reason
  } refused[] = {
      {"2  dec      -9999.000000", 2, "declination"},
      {"2  dec      90.000001", 2, "declination"},
      {"1  ra       400.000000", 1, "right ascension"},
      {"11 lat/lon  -71.058900 91.000000 0", 11, "latitude"},
      {"11 lat/lon  500.000000 42.360100 0", 11, "longitude"},
      {"15 timezone 25.000", 15, "time zone"},
      {"16 currtime 400000000000000.000000", 16, "1000000000"},
      {"3  level    21.000000", 3, "zoom level"},
  };
  const int h = new_chart();
  ChartInfo* c = chart(h);
  for (const auto& k : refused) {
    SCOPED_TRACE(k.line);
    work_.write("range.mar", std::string("998 created 2451545.000000 702\r\n") + k.line + "\r\n");
    expect_refused(c, "range", MarkFileDamage::BAD_LINE, 2, k.number);
    EXPECT_NE(mark_file_read_error().find(k.field), std::string::npos) << mark_file_read_error();
  }
  work_.write("range.mar",
              "1  ra       -360.000000\r\n2  dec      -90.000000\r\n11 lat/lon  360.000000 90.000000 0\r\n"
              "15 timezone -24.000\r\n16 currtime 1538438.500000\r\n");
  ASSERT_EQ(read_mar_file(c, "range"), 0) << mark_file_read_error();
  EXPECT_EQ(c->jd, 1538438.5);
  EXPECT_EQ(c->projection.centre_dec, -90.0 * angles::RADIANS_PER_DEGREE);
  free_chart(h);
}

// A chart holding a value that would not read back (not a number, or out
// of its range) is not written: the file there stays, and the reason says
// which line.
TEST_F(MarkFileTest, AChartThatWouldNotReadBackIsNotWritten) {
  const struct {
    const char* name;
    void (*change)(ChartInfo*);
    const char* reason;
  } cases[] = {
      {"a time that is not a number", [](ChartInfo* c) { c->jd = std::nan(""); }, "(number 16)"},
      {"a time of 1e300", [](ChartInfo* c) { c->jd = 1e300; }, "(number 16)"},
      {"a centre at -nan", [](ChartInfo* c) { c->projection.centre_dec = -std::nan(""); }, "(number 2)"},
      {"a centre beyond the pole", [](ChartInfo* c) { c->projection.centre_dec = 3.0; }, "declination"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const int h = new_chart();
    ASSERT_EQ(write_mar_file(chart(h), "kept", nullptr), 0);
    const std::string before = work_file("kept.mar");
    test.change(chart(h));
    EXPECT_EQ(write_mar_file(chart(h), "kept", nullptr), 1);
    EXPECT_NE(mark_file_write_error().find(test.reason), std::string::npos) << mark_file_write_error();
    EXPECT_NE(mark_file_write_error().find("kept.mar"), std::string::npos) << mark_file_write_error();
    EXPECT_EQ(work_file("kept.mar"), before);
    free_chart(h);
    reset_globals();
  }
}

TEST_F(MarkFileTest, WrittenValuesReadBackAsTheChartHeldThem) {
  const struct {
    const char* name;
    void (*change)(ChartInfo*);
    bool (*same)(const ChartInfo* written, const ChartInfo* read);
  } cases[] = {
      {"a display limit of 1e300", [](ChartInfo* c) { c->display_limits[0][0] = 1e300; },
       [](const ChartInfo* w, const ChartInfo* r) { return r->display_limits[0][0] == w->display_limits[0][0]; }},
      {"a caption of 600 characters and one after it",
       [](ChartInfo* c) {
         c->captions[0] = caption_copy(std::string(600, 'c').c_str());
         c->captions[1] = caption_copy("After");
       },
       [](const ChartInfo*, const ChartInfo* r) {
         return r->captions[0] && std::string(r->captions[0]) == std::string(600, 'c') && r->captions[1] &&
                std::string(r->captions[1]) == "After";
       }},
      {"a feature density of 0.003", [](ChartInfo* c) { c->planet_contrast_value = 0.003; },
       [](const ChartInfo* w, const ChartInfo* r) { return r->planet_contrast_value == w->planet_contrast_value; }},
      {"a feature density of -1e-300", [](ChartInfo* c) { c->planet_contrast_value = -1e-300; },
       [](const ChartInfo* w, const ChartInfo* r) { return r->planet_contrast_value == w->planet_contrast_value; }},
      {"a feature density of 12.5", [](ChartInfo* c) { c->planet_contrast_value = 12.5; },
       [](const ChartInfo*, const ChartInfo* r) { return r->planet_contrast_value == 12.5; }},
  };
  work_.write("shipped.mar", read_file(std::string(ZORVA_SOURCE_DIR) + "/data/startup.mar"));
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const int a = new_chart(), b = new_chart();
    ASSERT_EQ(read_mar_file(chart(a), "shipped"), 0);
    test.change(chart(a));
    ASSERT_EQ(write_mar_file(chart(a), "one", nullptr), 0);
    ASSERT_EQ(read_mar_file(chart(b), "one"), 0);
    EXPECT_TRUE(test.same(chart(a), chart(b))) << work_file("one.mar");
    EXPECT_EQ(mark_file_difference(*chart(a), *chart(b)), "");
    free_chart(a);
    free_chart(b);
    reset_globals();
  }
  // The density keeps the two decimals it is written with when they hold it.
  const int h = new_chart();
  chart(h)->planet_contrast = {0, 0};
  chart(h)->planet_contrast_value = 12.5;
  EXPECT_NE(mark_file_text(chart(h), nullptr).find("\r\n79 pl contr 0 0 12.50 "), std::string::npos);
  free_chart(h);
}

// The values two charts differ in, to the precision the file writes them.
TEST_F(MarkFileTest, TheDifferenceOfTwoChartsIsWhatTheFileWouldShow) {
  const int a = new_chart(), b = new_chart();
  ChartInfo* x = chart(a);
  ChartInfo* y = chart(b);
  EXPECT_EQ(mark_file_difference(*x, *y), "");
  y->display_limits[1][0] = x->display_limits[1][0] + 0.004;  // written with two decimals
  EXPECT_EQ(mark_file_difference(*x, *y), "");
  y->display_limits[1][0] = x->display_limits[1][0] + 0.006;
  EXPECT_EQ(mark_file_difference(*x, *y).rfind("line 81 value 2: ", 0), 0u) << mark_file_difference(*x, *y);
  y->display_limits = x->display_limits;
  y->markings[3].colour = x->markings[3].colour + 1;
  EXPECT_EQ(mark_file_difference(*x, *y), "line 25 value 7: " + std::to_string(x->markings[3].colour) + " and " +
                                              std::to_string(y->markings[3].colour) + " of record 3");
  y->markings = x->markings;
  y->captions[0] = caption_copy("Only here");
  EXPECT_EQ(mark_file_difference(*x, *y), "line 36");
  free_chart(a);
  free_chart(b);
}

// The lines with readers of their own tell where two charts differ in
// them too: a value such a line loses on its way through the file must not
// pass the comparison unseen.
TEST_F(MarkFileTest, TheLinesOfTheirOwnTellTheirDifference) {
  struct Case {
    void (*change)(ChartInfo& c);
    const char* difference;
  };
  const Case cases[] = {
      {[](ChartInfo& c) { c.printer_extra[1] += 1; }, "line 22"},
      {[](ChartInfo& c) { std::snprintf(c.printer_port, sizeof c.printer_port, "%s", "LPT9"); }, "line 22"},
      {[](ChartInfo& c) { c.aperture_count = std::clamp(c.aperture_count, 0, 9) + 1; }, "line 26: "},
      {[](ChartInfo& c) {
         c.aperture_count = std::max(c.aperture_count, 1);
         c.aperture_list[0] += 0.01;
       },
       "line 26"},
      {[](ChartInfo& c) { c.captions[2] = caption_copy("Only here"); }, "line 36"},
      {[](ChartInfo& c) { set_tle_file_name(&c, "other.tle"); }, "line 69"},
      {[](ChartInfo& c) {
         c.eclipse_elements = static_cast<BesselianElements*>(MUST_CALLOC(sizeof(BesselianElements)));
       },
       "line 72: elements on one side only"},
  };
  for (const Case& c : cases) {
    const int a = new_chart(), b = new_chart();
    c.change(*chart(b));
    const std::string difference = mark_file_difference(*chart(a), *chart(b));
    EXPECT_EQ(difference.rfind(c.difference, 0), 0u) << difference << " for " << c.difference;
    free_chart(a);
    free_chart(b);
  }
}

// ---------------------------------------------------------------- start-up globals

class StartupGlobalsTest : public MarkFileTest {
 protected:
  void SetUp() override {
    MarkFileTest::SetUp();
    data_.make_folder("vsop");
    data_.write("vsop/vsop.bin", "theory");
    set_data_dir_list(data_.path());
    LANGUAGE_LETTER = 0;  // not set yet: the start-up file gives it
  }
  void write_startup(const std::string& lines) { work_.write("startup.mar", lines); }
  std::string data_line() const { return "18 drive    " + data_.path() + "\r\n"; }

  testing_support::TempDir data_;
};

TEST_F(StartupGlobalsTest, ReadsTheProgramWideLines) {
  write_startup("51 language f 1\r\n" + data_line() + "57 video    3\r\n65 cometcrc  1234abc\r\n");
  const int h = new_chart();
  ASSERT_EQ(read_startup_globals(), 0);
  EXPECT_EQ(LANGUAGE_LETTER, 'f');
  EXPECT_EQ(OEM_TEXT_FLAG, 1);
  EXPECT_EQ(TEXT_VARIANT, 1);
  EXPECT_EQ(std::string(DATA_DIR_LIST), data_.path() + "\\");
  EXPECT_EQ(chart(h)->data_drive, '/');
  EXPECT_EQ(VIDEO_MODE, 3);
  EXPECT_EQ(COMET_CHECKSUM, 0x1234abcu);
  EXPECT_NE(body_table, nullptr);

  // The language is taken once, the video mode only while it is unset.
  write_startup("51 language a 0\r\n" + data_line() + "57 video    5\r\n");
  ASSERT_EQ(read_startup_globals(), 0);
  EXPECT_EQ(LANGUAGE_LETTER, 'f');
  EXPECT_EQ(TEXT_VARIANT, 0);
  EXPECT_EQ(VIDEO_MODE, 3);
  LANGUAGE_LETTER = 0;
  ASSERT_EQ(read_startup_globals(), 0);
  EXPECT_EQ(LANGUAGE_LETTER, 'a');
  EXPECT_EQ(OEM_TEXT_FLAG, 0);
}

TEST_F(StartupGlobalsTest, WithoutALanguageLineTheLetterIsE) {
  write_startup(data_line());
  ASSERT_EQ(read_startup_globals(), 0);
  EXPECT_EQ(LANGUAGE_LETTER, 'e');
}

TEST_F(StartupGlobalsTest, DataFolderLists) {
  const struct {
    const char* line;
    const char* list;
  } cases[] = {
      {"18 drive    D", "D:\\"},
      {"18 drive    @;C:\\zorva", "@;C:\\zorva\\"},
      {"18 drive    E:\\", "E:\\"},
      // An empty list keeps the program's own data tree.
      {"18 drive", ""},
  };
  for (const auto& c : cases) {
    set_data_dir_list(data_.path());
    write_startup(std::string(c.line) + "\r\n");
    read_startup_globals();
    EXPECT_EQ(std::string(DATA_DIR_LIST), c.list) << c.line;
  }
}

TEST_F(StartupGlobalsTest, FirstStartTakesTheFileOfTheDataFolders) {
  data_.write("startup.mar", data_line() + "57 video    7\r\n");
  ASSERT_EQ(read_startup_globals(), 0);
  EXPECT_EQ(VIDEO_MODE, 7);
  EXPECT_EQ(work_file("startup.mar"), data_line() + "57 video    7\r\n");
}

TEST_F(StartupGlobalsTest, AWorkingFolderThatTakesNoCopyReadsTheDataFoldersFile) {
  data_.write("startup.mar", data_line() + "3  level    4.000000\r\n57 video    7\r\n");
  // A working folder gone from under the program: no one, root neither,
  // can make a file in it.
  std::filesystem::remove_all(work_.path());
  ASSERT_EQ(read_startup_globals(), 0);
  EXPECT_EQ(VIDEO_MODE, 7);
  EXPECT_FALSE(startup_file_source().empty());
  const int h = new_chart();
  ASSERT_EQ(read_mar_file(chart(h), "startup"), 0) << "the chart reads the data folders' file too";
  EXPECT_EQ(chart(h)->zoom_level, 4.0);
  EXPECT_EQ(read_mar_file(chart(h), "other"), -1) << "only the start-up file is read from there";
  free_chart(h);
  std::filesystem::create_directories(work_.path());
  std::filesystem::current_path(work_.path());
  // Once the copy can be made, it is read.
  ASSERT_EQ(read_startup_globals(), 0);
  EXPECT_TRUE(startup_file_source().empty());
  EXPECT_EQ(work_file("startup.mar"), data_line() + "3  level    4.000000\r\n57 video    7\r\n");
}

TEST_F(StartupGlobalsTest, MissingFilesFail) {
  EXPECT_EQ(read_startup_globals(), -1);
  write_startup("18 drive    " + work_.path() + "\r\n");
  EXPECT_EQ(read_startup_globals(), -2);
}

TEST_F(StartupGlobalsTest, RefreshesTheLanguagesLetters) {
  std::string texts;
  for (int n = 1; n <= 877; ++n) texts += n == 877 ? "NOWS\r\n" : n == 1 ? "English\r\n" : "\r\n";
  data_.write("text/strings.dat", texts);
  write_startup(data_line());
  ASSERT_EQ(read_startup_globals(), 0);
  EXPECT_STREQ(HEMISPHERE_LETTERS, "NOWS");
}

TEST_F(StartupGlobalsTest, TheFirstChartReadsTheStartUpFile) {
  write_startup("18 drive    " + work_.path() + "\r\n");
  DATA_DIR_LIST[0] = '\0';
  EXPECT_EQ(init_chart(), -1) << "no planetary theory file";

  write_startup(data_line());
  DATA_DIR_LIST[0] = '\0';
  const int h = init_chart();
  ASSERT_GE(h, 0);
  EXPECT_EQ(std::string(DATA_DIR_LIST), data_.path() + "\\");
  EXPECT_EQ(chart(h)->data_drive, '/');
}

// ---------------------------------------------------------------- the shipped file

TEST_F(MarkFileTest, TheShippedStartUpFileIsWhatTheCodeWrites) {
  const std::string shipped = read_file(std::string(ZORVA_SOURCE_DIR) + "/data/startup.mar");
  ASSERT_FALSE(shipped.empty());
  const std::string folders = DATA_DIR_LIST;
  const auto written = default_startup_mark_file();
  set_data_dir_list(folders);
  ASSERT_TRUE(written);
  EXPECT_EQ(without_writing_time(*written), without_writing_time(shipped))
      << "data/startup.mar is out of step with the code: run `make startup-mar`";

  // A new chart reads it.
  const int h = new_chart();
  ASSERT_GE(h, 0);
  work_.write("shipped.mar", shipped);
  ASSERT_EQ(read_mar_file(chart(h), "shipped"), 0);
  EXPECT_EQ(chart(h)->projection.type, PROJECTION_STEREOGRAPHIC);
  EXPECT_EQ(chart(h)->zoom_widths[20], 1235);
  EXPECT_STREQ(chart(h)->tle_file_name, "bright.tle");

  // A new user's printed chart stays on the paper: margins of half an inch
  // make it the page's printable area.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(chart(h)->print_margins[static_cast<size_t>(k)], 50) << "margin " << k;
  // With no paper outside the chart its grid labels stand inside, on all sides.
  EXPECT_EQ(chart(h)->legend_value_3, 15);

  // The grids that start off draw sensibly when switched on: of J2000.0, in
  // a colour that shows on the night sky and on paper, spaced by the zoom
  // and with steps a printed page can use.
  // Records 5 to 7 are the ecliptic, horizon and galactic frames whose main
  // circles Display > Chart markings turns on and off.
  EXPECT_EQ(chart(h)->markings[5].frame, MARKING_FRAME_ECLIPTIC);
  EXPECT_EQ(chart(h)->markings[6].frame, MARKING_FRAME_HORIZON);
  EXPECT_EQ(chart(h)->markings[7].frame, MARKING_FRAME_GALACTIC);
  for (int k : {0, 1, 2, 5, 7}) {
    const MarkingInfo& grid = chart(h)->markings[static_cast<size_t>(k)];
    EXPECT_EQ(grid.style, MARKING_STYLE_NONE) << "record " << k;
    EXPECT_EQ(grid.epoch_kind, 'J') << "record " << k;
    EXPECT_EQ(grid.epoch, 2000.0) << "record " << k;
    EXPECT_NE(grid.auto_step, 0) << "record " << k;
    EXPECT_NE(grid.colour, 0) << "record " << k;
    EXPECT_GE(grid.lat_step, 60 * 1666.6666666666667) << "record " << k << ": at least a degree";
    EXPECT_GE(grid.long_step, 4 * 60 * 416.6666666666667) << "record " << k << ": at least 4 minutes of time";
  }
  // The labels and marks a user switches on are not black (palette colour
  // 0) on the night sky.
  for (int element : {ELEMENT_STAR_NAME, ELEMENT_FLAMSTEED, ELEMENT_STAR_NUMBER, ELEMENT_BORDER, ELEMENT_EYEPIECE,
                      ELEMENT_TRACK, ELEMENT_CCD, ELEMENT_CURSOR, ELEMENT_FINDER_RINGS})
    EXPECT_NE(chart(h)->element_colours[static_cast<size_t>(element)] & 15, 0) << "element colour " << element;
}

}  // namespace
