#include "tools/startup_mar/startup_mar.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/legend.h"
#include "engine/files/data_files.h"
#include "engine/marks/mark_files.h"
#include "engine/marks/startup_globals.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/services/telescope_services.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder made current for the life of the scope.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zorva-startup-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return;
    path_ = buffer.data();
    std::error_code error;
    previous_ = fs::current_path(error);
    fs::current_path(path_, error);
    if (error) path_.clear();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!previous_.empty()) fs::current_path(previous_, ignored);
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
  fs::path previous_;
};

// What the program opens on at its first start: the stars of the catalogue
// layers down to magnitude 5.5 on the whole sky above the observer (zoom
// level 1, the zenith up), with discs that grow with brightness, for an
// observer at the Royal Observatory, Greenwich, with the stars' names in
// light grey, the ground and landscape below the horizon, a grid of
// altitude and azimuth that follows the zoom, the deep-sky objects, the
// solar-system bodies in yellow, the legend panel and a sky coloured by the
// Sun's altitude.  Everything else is the new chart's.
void set_first_view(ChartInfo* chart) {
  chart->site_latitude = 51.4778 * angles::RADIANS_PER_DEGREE;
  chart->site_longitude = -0.0014 * angles::RADIANS_PER_DEGREE;
  chart->site_height = 46.0;
  chart->zoom_level = 1.0;
  chart->star_mag_limit = 55;
  chart->zenith_mode = 1;
  chart->layer_flags |= LAYER_CATALOGUES;
  chart->device->star_size_count = 80;
  chart->device->size_law = {20, 1500};
  chart->display_flags |= LABEL_COMMON_NAME;
  chart->element_colours[ELEMENT_STAR_NAME] = 14;
  // The deep-sky objects in light cyan (the classes take their colour from
  // element 3): the Messier objects labelled, the other NGC and IC objects
  // to magnitude 9.0.
  chart->element_colours[3] = 11;
  for (int c : {0, 1, 2, 3, 7, 9, 11, 12, 13}) {
    chart->class_display.first_colours[c] = 11;
    chart->class_display.second_colours[c] = 11;
  }
  chart->class_display.mode_words[CLASS_MESSIER] = 1 | 4;
  chart->class_display.mode_words[CLASS_NGC] = 2;
  chart->class_display.mag_limits[CLASS_NGC] = 90;

  // The constellation figures in dark green, their boundaries in purple,
  // their names in brown and the outline of the Milky Way (and the tracks
  // of objects) in blue: elements 4, 5, 6 and 13 colour the four built-in
  // overlays.
  chart->element_colours[4] = 10;
  chart->element_colours[5] = 9;
  chart->element_colours[6] = 6;
  chart->element_colours[ELEMENT_TRACK] = 8;

  chart->horizon_flags = HORIZON_GROUND | HORIZON_LANDSCAPE;
  chart->ground_colour = 0x1E3A24;
  MarkingInfo& horizon = chart->markings[HORIZON_MARKING];
  horizon.frame = MARKING_FRAME_HORIZON;
  horizon.style = MARKING_STYLE_MAIN_CIRCLE;
  horizon.epoch_kind = 'J';
  horizon.epoch = 2000.0;
  horizon.auto_step = 1;
  horizon.colour = 3;
  set_marking_spacing(&horizon, horizon.frame, 9, 8);
  // Grids 1 to 3 (records 0 to 2) stay off, but are ready to be switched
  // on: right ascension and declination of J2000.0 in orange (crosses,
  // lines) or light grey (border labels), spaced to follow the zoom, with 1
  // hour and 10 degrees until a zoom has set them.  Grid 4 (record 3) is the
  // altitude and azimuth drawn as lines.  A record left as the new chart's
  // would draw in black, of the year 0, every 5 seconds of time and every
  // arcminute.
  constexpr int kGridColours[3] = {2, 2, 14};
  for (int k = 0; k < 3; ++k) {
    MarkingInfo& record = chart->markings[static_cast<size_t>(k)];
    record = horizon;
    record.frame = MARKING_FRAME_EQUATORIAL;
    record.style = MARKING_STYLE_NONE;
    record.colour = kGridColours[k];
  }
  MarkingInfo& grid = chart->markings[3];
  grid = horizon;
  grid.style = MARKING_STYLE_LINES;
  grid.colour = 13;
  // Records 5 and 7 hold the ecliptic and the galactic equator, off until
  // Display > Chart markings shows them as their frames' main circles with
  // ticks (record 6 is the horizon's).
  MarkingInfo& ecliptic = chart->markings[5];
  ecliptic = chart->markings[0];
  ecliptic.frame = MARKING_FRAME_ECLIPTIC;
  ecliptic.colour = 4;
  MarkingInfo& galactic = chart->markings[7];
  galactic = chart->markings[0];
  galactic.frame = MARKING_FRAME_GALACTIC;
  galactic.colour = 5;
  // The Sun, the Moon and the planets, all of them, with their signs, in
  // yellow, as seen from the Earth.
  chart->home_body = BODY_EARTH;
  chart->class_display.mode_words[CLASS_PLANETS] = 1 | 4;
  chart->class_display.first_colours[CLASS_PLANETS] = 14;
  chart->class_display.second_colours[CLASS_PLANETS] = 14;
  // The numbered asteroids and the comets to magnitude 10.0, labelled, in
  // colours 3 and 7; no limits on the asteroids' orbits.
  for (int c : {CLASS_ASTEROIDS, CLASS_COMETS}) {
    chart->class_display.mode_words[c] = 2 | 4;
    chart->class_display.mag_limits[c] = 100;
    const int colour = c == CLASS_ASTEROIDS ? 3 : 7;
    chart->class_display.first_colours[c] = colour;
    chart->class_display.second_colours[c] = colour;
  }
  chart->asteroid_limits = {0, 0x7FFFFFFF};

  // The legend with the date, the field, the centre's position and the
  // site, on a sky whose colour follows the Sun.
  chart->display_flags |= MARKING_LEGEND;
  chart->legend_flags = LEGEND_DATE | LEGEND_FIELD | LEGEND_POSITION | LEGEND_SITE;
  chart->device->colour_mode = 4;
  // Right ascension in hours, minutes and seconds, declination in degrees,
  // minutes and seconds.
  chart->format_flags_1 = (2 << RA_STYLE_SHIFT) | ANGLE_SECONDS;
  // The site (and places on the Earth map) in degrees, minutes and seconds
  // with east/west and north/south letters.
  chart->format_flags_2 = ANGLE_SECONDS << 2;
  // Positions in the legend are of the equinox J2000.0.
  chart->default_epoch_kind = 'J';
  chart->default_epoch = 2000.0;
  // Print margins of half an inch, those of the margins dialog's Defaults:
  // the printed chart then takes the page's printable area (less than that
  // pushes it off the paper).
  chart->print_margins = {50, 50, 50, 50};
  // Grid labels on all four sides of a printed chart, inside it as on the
  // screen: with these margins there is no paper outside the chart for them.
  chart->legend_value_3 = 15;
  // The time steps by an hour (the step commands double and halve it; a step
  // of 0 would stay 0), and the centre cross-hair, drawn by inverting the
  // chart's colours, in white so that it shows.
  chart->time_step = 1.0 / 24.0;
  chart->element_colours[ELEMENT_CURSOR] = 15;
  // Flamsteed numbers, catalogue numbers and magnitudes of stars, the chart
  // border, the eyepiece circles and the CCD frames in colours that show on
  // a black sky and on a day sky alike (colour 0, black, left them unseen on
  // the screen when they were switched on): light grey as the star names,
  // then orange and yellow.
  chart->element_colours[ELEMENT_FLAMSTEED] = 14;
  chart->element_colours[ELEMENT_STAR_NUMBER] = 14;
  chart->element_colours[ELEMENT_BORDER] = 14;
  chart->element_colours[ELEMENT_EYEPIECE] = 2;
  chart->element_colours[ELEMENT_CCD] = 4;
}

}  // namespace

std::optional<std::string> default_startup_mark_file() {
  ScratchFolder scratch;
  if (!scratch.ok()) return std::nullopt;

  reset_program_wide_values();

  // The working folder stands in as the data-folder list while the chart
  // is made, so that no start-up file is looked for; the shipped file
  // leaves the list empty (the program's own data tree).
  set_data_dir_list("@");
  auto* chart = static_cast<ChartInfo*>(MEM_CALLOC(sizeof(ChartInfo)));
  if (!chart) return std::nullopt;
  std::optional<std::string> text;
  if (init_chart_record(chart) == 0) {
    set_data_dir_list("");
    chart->data_drive = 0;
    set_first_view(chart);
    if (write_mar_file(chart, "startup.mar", nullptr) == 0) {
      std::ifstream in("startup.mar", std::ios::binary);
      text = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  set_data_dir_list("");
  free_chart_record(chart);
  MEM_FREE(chart);
  return text;
}
