// The observer, display and language families of the command executor.
#include "engine/commands/command_families.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/chart/chart.h"
#include "engine/chart/chart_table.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/command_executor.h"
#include "engine/commands/command_table.h"
#include "engine/commands/menu_labels.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/grids/grid_markings.h"
#include "engine/marks/asteroid_numbering.h"
#include "engine/marks/mark_files.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/services/telescope_services.h"
#include "engine/services/ui_services.h"
#include "engine/sky/zoom.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"

namespace {

// texts: 34, 136-138, 825, 1040, 1263, 1267, 2294, 1392, 2801-2806
constexpr int kMarkFileNotWritten = 34;
constexpr int kNoHemisphereLetter = 136;
constexpr int kBadLongitude = 137;
constexpr int kBadLatitude = 138;
constexpr int kNoUserOverlaySelected = 825;
constexpr int kFileDoesNotOpen = 1040;
// What the telescope's time-out and type take.
constexpr int kScopeTimeOutRange = TEXT_SCOPE_TIME_OUT_RANGE;
constexpr int kScopeTypeRange = TEXT_SCOPE_TYPE_RANGE;
constexpr int kNoElementSet = TEXT_NO_ELEMENT_SET;
constexpr int kNoCloseApproach = 1263;
constexpr int kSelectApproachPair = 2294;
constexpr int kNoEclipse = 1267;
constexpr int kEclipseNeedsEarth = TEXT_ECLIPSE_NEEDS_EARTH;
constexpr int kSiteFromEarthMap = TEXT_SITE_FROM_EARTH_MAP;
constexpr int kPlaceNotFound = 1392;
constexpr int kSaveFileNotRead = 2801;  // "%s": the save file
constexpr int kBadHeight = 2802;
constexpr int kBadTemperature = 2803;
constexpr int kBadPressure = 2804;
constexpr int kBadHumidity = 2805;
constexpr int kBadInterval = 2806;
// texts: 3015, 3019, 3112, 3114, 3115
constexpr int kLayerHasNoData = 3015;
constexpr int kHorizonUnderGround = 3019;
constexpr int kNoPaletteFile = 3112;
constexpr int kPlanetDiscTooSmall = 3114;
constexpr int kNoOtherPlanetMap = 3115;
// The brightest level of a planet map's palette.
constexpr int kMapLevels = 255;

constexpr const char* kMessageTitle = "ZORVA";

// format_flags_2: typed heights, temperatures and pressures are in
// imperial units unless they say otherwise.
constexpr int32_t kImperialUnits = 16;
// eclipse_flag: only events seen at the chart centre are taken.
constexpr int32_t kSeenAtCentre = 1;

constexpr double kAbsoluteZeroCelsius = -273.15;
constexpr double kHottestCelsius = 1000.0;
// Below the deepest sea floor no observer stands.
constexpr double kLowestSiteMetres = -12000.0;
constexpr double kBarPerInchOfMercury = 0.03386389018888601;
constexpr double kBarPerMillimetreOfMercury = 0.0013332266751993175;
// The eclipse search from a sky chart looks this long before the date for
// the next solar eclipse.
constexpr double kHalfLunation = 14.75;

// A typed number; 0 when the text holds none.
double typed_value(const char* text) { return text ? text_decimal(text) : 0.0; }
bool is_empty(const char* text) { return !text || !*text; }
bool imperial(const ChartInfo* chart) { return (chart->format_flags_2 & kImperialUnits) != 0; }

// ------------------------------------------------------------ observer

// 101, 102: the site's longitude or latitude with its hemisphere letter.
int set_site_coordinate(ChartInfo* chart, int id, const char* text) {
  if (is_blank_text(text)) return 0;
  const bool latitude = id == CMD_SITE_LATITUDE;
  int status = 0;
  const double a = parse_lat_lon(text, &status, latitude ? 1 : 0);
  if (status == -1) return kNoHemisphereLetter;
  if (status != 0 || !std::isfinite(a)) return latitude ? kBadLatitude : kBadLongitude;
  (latitude ? chart->site_latitude : chart->site_longitude) = a * angles::RADIANS_PER_DEGREE;
  return 1;
}

// 103: the site's height, a number and an optional unit word.
int set_site_height(ChartInfo* chart, const char* text) {
  double value = 0.0;
  char word[16] = "";
  const int read = std::sscanf(text, "%lf%15s", &value, word);
  if (read < 1 || !std::isfinite(value)) return kBadHeight;
  if (read < 2) std::snprintf(word, sizeof word, "%s", imperial(chart) ? "f" : "m");
  double metres = value;
  switch (word[0]) {
    case '\'':
    case 'F':
    case 'f': metres = value * METRES_PER_FOOT; break;
    case 'A': metres = value * METRES_PER_HEIGHT_AU; break;
    case 'K':
    case 'k': metres = value * 1000.0; break;
    case 'm':
      if (word[1] == 'i') metres = value * METRES_PER_MILE;
      break;
    default: break;
  }
  if (!std::isfinite(metres) || metres < kLowestSiteMetres) return kBadHeight;
  chart->site_height = metres;
  return 0;
}

// A number and an optional unit letter, blanks allowed between them.  False
// when no finite number reads.
bool read_value_and_letter(const char* text, double* value, char* letter) {
  *letter = 0;
  return std::sscanf(text, "%lf %c", value, letter) >= 1 && std::isfinite(*value);
}

// 2158: the air temperature, Celsius unless it says F (or the chart takes
// imperial units and it says nothing).
int set_temperature(ChartInfo* chart, const char* text) {
  double t = 0.0;
  char unit = 0;
  if (!read_value_and_letter(text, &t, &unit)) return kBadTemperature;
  if (!unit) unit = imperial(chart) ? 'F' : 'C';
  if (unit == 'F' || unit == 'f') t = (t - 32.0) * 5.0 / 9.0;
  if (!(t > kAbsoluteZeroCelsius && t < kHottestCelsius)) return kBadTemperature;
  chart->temperature = t;
  return 0;
}

// 2159: the air pressure in millimetres ('m') or inches ('"') of mercury,
// stored in bar.
int set_pressure(ChartInfo* chart, const char* text) {
  double p = 0.0;
  char unit = 0;
  if (!read_value_and_letter(text, &p, &unit)) return kBadPressure;
  if (unit != '"' && unit != 'm') unit = imperial(chart) ? '"' : 'm';
  p *= unit == '"' ? kBarPerInchOfMercury : kBarPerMillimetreOfMercury;
  if (!std::isfinite(p) || p < 0.0) return kBadPressure;
  chart->pressure = p;
  return 0;
}

// 2157: the relative humidity, per cent.
int set_humidity(ChartInfo* chart, const char* text) {
  double h = 0.0;
  char rest = 0;
  if (!read_value_and_letter(text, &h, &rest) || h < 0.0 || h > 100.0) return kBadHumidity;
  chart->humidity = h;
  return 0;
}

int set_observer_body(ChartInfo* chart, int body) { return MOVING_BODIES.set_observer_body(chart, body); }

// The kind letter and as much of the name as fits after it.
void set_home_object_name(ChartInfo* chart, char kind, const char* name) {
  constexpr int kRoom = static_cast<int>(sizeof chart->home_object_name) - 2;
  if (kind) std::snprintf(chart->home_object_name, sizeof chart->home_object_name, "%c%.*s", kind, kRoom, name);
  else chart->home_object_name[0] = '\0';
}

// 2377 (and the end of 2375): the observer stands on the found body, or
// rides the found comet, asteroid or artificial satellite.
int observer_on_found_object(ChartInfo* chart, int result) {
  const FoundObject& found = chart->found;
  char name[sizeof found.text + 1];
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof found.text), found.text);
  int body = 0;
  switch (found.type) {
    case FOUND_BODY:
      if (found.number < 0 || found.number >= BODY_COUNT) return result;
      body = found.number;
      set_home_object_name(chart, 0, "");
      break;
    case FOUND_ASTEROID:
      body = BODY_SUN;
      set_home_object_name(chart, 'a', name);
      break;
    case FOUND_COMET:
      body = MOVING_BODIES.current_orbit_body();
      set_home_object_name(chart, 'c', name);
      break;
    case FOUND_ARTIFICIAL_SATELLITE:
      body = BODY_EARTH;
      set_home_object_name(chart, 's', name);
      break;
    default: return result;
  }
  set_observer_body(chart, body);
  return 1;
}

// The place named text: its latitude and longitude in degrees, the
// longitude positive to the west.  False when no place has that name.
bool find_place(const ChartInfo* chart, const char* text, double* lat, double* lon) {
  if (is_blank_text(text)) return false;
  if (CATALOGUE_SERVICES.find_place_by_name(text, lat, lon, chart->home_body) <= 0) return false;
  return std::isfinite(*lat) && std::isfinite(*lon) && std::fabs(*lat) <= 90.0;
}

// 2357: the site (or, on the Earth map, the map's centre) at a named place.
int go_to_place(ChartInfo* chart, const char* text) {
  if (!chart->earth_map_mode) return move_site_to_place(chart, text);
  double lat = 0.0, lon = 0.0;
  if (!find_place(chart, text, &lat, &lon)) return kPlaceNotFound;
  chart->projection.centre_ra = -lon * angles::RADIANS_PER_DEGREE;
  chart->projection.centre_dec = lat * angles::RADIANS_PER_DEGREE;
  return 1;
}

// 2363: the interval of the eclipse map's time bands, or with a leading
// 'i' the number of bands between time labels.
int set_eclipse_interval(ChartInfo* chart, const char* text) {
  if (text[0] == 'i') {
    int bands = 0;
    if (std::sscanf(text + 1, "%d", &bands) != 1 || bands <= 0) return kBadInterval;
    chart->eclipse_label_interval = bands;
    return 1;
  }
  double minutes = 0.0;
  char unit = 0;
  if (!read_value_and_letter(text, &minutes, &unit)) return kBadInterval;
  switch (std::tolower(static_cast<unsigned char>(unit))) {
    case 'h': minutes *= 60.0; break;
    case 's': minutes /= 60.0; break;
    default: break;
  }
  if (!std::isfinite(minutes) || minutes <= 0.0) return kBadInterval;
  if (minutes == chart->eclipse_mark_step) return 0;
  chart->eclipse_mark_step = minutes;
  return 1;
}

// 2406-2409: the two-bit option of the eclipse map.
int set_eclipse_map_option(ChartInfo* chart, int option) {
  const int32_t bits = option << ECLIPSE_MAP_OPTION_SHIFT;
  if ((chart->eclipse_flag & ECLIPSE_MAP_OPTION_MASK) == bits) return 0;
  chart->eclipse_flag = (chart->eclipse_flag & ~ECLIPSE_MAP_OPTION_MASK) | bits;
  return 1;
}

// 2139: the next close approach of the selected pair.
// 2139: the chart goes forward from its time to the next close approach
// of the selected pair, centred on it; the chart standing at one goes on to
// the one after.
int next_close_approach(ChartInfo* chart) {
  if (!MENU_LABEL_SERVICES.check_approach_pair(chart)) return kSelectApproachPair;
  double r[APPROACH_RESULT_DOUBLES] = {};
  if (MOVING_BODIES.find_close_approach_after(chart, chart->jd, r) != 0 || !std::isfinite(r[APPROACH_OUT_TIME]) ||
      !(r[APPROACH_OUT_TIME] > chart->jd)) {
    return kNoCloseApproach;
  }
  chart->last_approach_jd = chart->jd = r[APPROACH_OUT_TIME];
  chart->projection.centre_ra = r[APPROACH_OUT_RA];
  chart->projection.centre_dec = r[APPROACH_OUT_DEC];
  return 1;
}

// ------------------------------------------------------------ Earth map

void free_eclipse_elements(ChartInfo* chart) {
  if (!chart->eclipse_elements) return;
  MEM_FREE(chart->eclipse_elements);
  chart->eclipse_elements = nullptr;
}

// The state of the chart before an eclipse command, put back when the
// command cannot go on.
struct BeforeEclipseCommand {
  double jd;
  double last_approach_jd;
  std::array<int32_t, 2> kinds;
  std::array<int32_t, 2> numbers;
  bool had_elements;

  explicit BeforeEclipseCommand(const ChartInfo* chart)
      : jd(chart->jd),
        last_approach_jd(chart->last_approach_jd),
        kinds(chart->selected_kinds),
        numbers(chart->selected_numbers),
        had_elements(chart->eclipse_elements != nullptr) {}

  void restore(ChartInfo* chart) const {
    chart->jd = jd;
    chart->last_approach_jd = last_approach_jd;
    chart->selected_kinds = kinds;
    chart->selected_numbers = numbers;
    if (!had_elements) free_eclipse_elements(chart);
  }
};

// Leaves the Earth map: the chart comes back from its save file, with the
// site, the time and the place-name level chosen on the map.
void leave_earth_map(ChartInfo* chart) {
  const double lon = chart->site_longitude, lat = chart->site_latitude, jd = chart->jd;
  const int32_t label_option = chart->label_option;
  const std::string save = earth_map_save_file(chart);
  const int read = read_mar_file(chart, save.c_str());
  // The eclipse belongs to the map; a save file that does not read must
  // not leave the chart in map mode either.
  free_eclipse_elements(chart);
  chart->earth_map_mode = 0;
  chart->site_longitude = lon;
  chart->site_latitude = lat;
  chart->jd = jd;
  chart->label_option = label_option;
  if (read != 0) {
    debug_log("The chart saved before the Earth map (%s) does not read", save.c_str());
    const auto message = format_text(kSaveFileNotRead, "%s", save.c_str());
    ShowMessageBox(kMessageTitle, message ? message->c_str() : save.c_str());
  }
}

// Enters the Earth map after saving the whole chart; false when the save
// failed (nothing changed then).
bool enter_earth_map(ChartInfo* chart) {
  const std::string save = earth_map_save_file(chart);
  if (write_mar_file(chart, save.c_str(), "unused") != 0) {
    debug_log("The chart cannot be saved before the Earth map (%s): %s", save.c_str(),
              mark_file_write_error().c_str());
    return false;
  }
  chart->earth_map_mode = 1;
  chart->inversion = 0;
  set_zoom(chart, 1.0, 0);
  chart->device->colour_mode = 0;
  return true;
}

// 2140 eclipse map, 2141 Earth map, 2142 / 2143 previous / next eclipse,
// 2400 next solar eclipse.
int run_eclipse_command(ChartInfo* chart, int id) {
  const BeforeEclipseCommand before(chart);
  const int32_t c0 = chart->device->colour_mode;
  int e = chart->earth_map_mode ? 1 : 0;
  if (id == CMD_ECLIPSE_MAP) {
    chart->selected_kinds = {FOUND_BODY, FOUND_BODY};
    chart->selected_numbers = {BODY_SUN, BODY_MOON};
    if (before.kinds != chart->selected_kinds || before.numbers != chart->selected_numbers) {
      chart->last_approach_jd = 0.0;
    }
    chart->jd -= kHalfLunation;
    id = CMD_ECLIPSE;
  }
  // The search sees the pair from the observer's place, and the map shows
  // the shadow on the Earth: an observer elsewhere is told so, not shown
  // the shadow of a pair seen from there (or of a pair holding his own body).
  const bool searches = id == CMD_APPROACH_PREVIOUS || id == CMD_APPROACH_NEXT ||
                        (id == CMD_ECLIPSE && !chart->eclipse_elements);
  if (searches && (chart->home_body != BODY_EARTH || chart->home_object_name[0])) {
    before.restore(chart);
    return kEclipseNeedsEarth;
  }
  int result = 1;
  switch (id) {
    case CMD_EARTH_MAP: e = !e; break;
    case CMD_ECLIPSE:
      if (chart->eclipse_elements) {
        free_eclipse_elements(chart);
        e = 0;
      } else {
        // A sky chart's centre is no place on the Earth: the search takes
        // every event, and the user's option is kept for the map.
        const int32_t flag = chart->eclipse_flag;
        const double from = chart->jd;
        chart->eclipse_flag &= ~kSeenAtCentre;
        if (MOVING_BODIES.find_next_approach(chart, 0) == 0) {
          e = 1;
        } else {
          // An event in progress at the chart's own time.
          chart->jd = from;
          if (MOVING_BODIES.compute_approach_elements(chart, from) == 0) e = 1;
          else result = kNoEclipse;
        }
        chart->eclipse_flag = flag;
      }
      break;
    case CMD_APPROACH_PREVIOUS:
    case CMD_APPROACH_NEXT:
      if (MOVING_BODIES.find_next_approach(chart, id == CMD_APPROACH_PREVIOUS ? 1 : 0) == 0) e = 1;
      else result = kNoEclipse;
      break;
    default: return 0;
  }
  if (result == kNoEclipse) {
    before.restore(chart);
    return result;
  }
  if (!e && chart->earth_map_mode) {
    leave_earth_map(chart);
  } else if (e && !chart->earth_map_mode && !enter_earth_map(chart)) {
    before.restore(chart);
    return kMarkFileNotWritten;
  }
  if (chart->device->colour_mode != c0) rebuild_palette(chart);
  return result;
}

}  // namespace

int move_site_to_place(ChartInfo* chart, const char* text) {
  double lat = 0.0, lon = 0.0;
  if (!find_place(chart, text, &lat, &lon)) return kPlaceNotFound;
  // Places lie on the Earth: an observer elsewhere, or riding an object,
  // is put down on it; one already on the Earth stays as he is.
  if (chart->home_body != BODY_EARTH || chart->home_object_name[0]) {
    set_home_object_name(chart, 0, "");
    set_observer_body(chart, BODY_EARTH);
  }
  chart->geocentric = 0;
  chart->site_longitude = -lon * angles::RADIANS_PER_DEGREE;
  chart->site_latitude = lat * angles::RADIANS_PER_DEGREE;
  return 1;
}

std::string earth_map_save_file(const ChartInfo* chart) {
  for (int h = 1; h < MAX_CHARTS; ++h) {
    if (CHART_TABLE[h] == chart) return "geoback" + std::to_string(h) + ".tmk";
  }
  return "geoback.tmk";
}

int run_observer_command(ChartInfo* chart, int id, char* text) {
  if (id >= CMD_ECLIPSE_OPTION_FIRST && id <= CMD_ECLIPSE_OPTION_LAST) {
    return set_eclipse_map_option(chart, id - CMD_ECLIPSE_OPTION_FIRST);
  }
  switch (id) {
    case CMD_SITE_LONGITUDE:
    case CMD_SITE_LATITUDE: return set_site_coordinate(chart, id, text);
    case CMD_SITE_HEIGHT: return set_site_height(chart, text);
    case CMD_PLACE_NAME: return go_to_place(chart, text);
    case CMD_EARTH_MAP_PLACES:
      if (!chart->earth_map_mode) return 0;
      chart->site_longitude = angles::wrap_pi(chart->projection.centre_ra);
      chart->site_latitude = chart->projection.centre_dec;
      // A point of the map has no height of its own: the observer stands at
      // sea level there, not at the height of the site he came from.
      chart->site_height = 0.0;
      return kSiteFromEarthMap;
    case CMD_GEOCENTRIC: chart->geocentric ^= 1; return 1;
    case CMD_OBSERVER_OBJECT: {
      const double body = typed_value(text);
      if (!(body >= 0.0 && body < BODY_COUNT)) return 0;
      set_home_object_name(chart, 0, "");
      set_observer_body(chart, static_cast<int>(body));
      return observer_on_found_object(chart, 1);
    }
    case CMD_OBSERVER_ON_MINOR_BODY: return observer_on_found_object(chart, 0);
    case CMD_ATMOSPHERE_FIRST: return set_humidity(chart, text);
    case CMD_ATMOSPHERE_FIRST + 1: return set_temperature(chart, text);
    case CMD_ATMOSPHERE_LAST: return set_pressure(chart, text);
    case CMD_CLOSE_APPROACH: return next_close_approach(chart);
    case CMD_ECLIPSE:
    case CMD_EARTH_MAP:
    case CMD_APPROACH_PREVIOUS:
    case CMD_APPROACH_NEXT:
    case CMD_ECLIPSE_MAP: return run_eclipse_command(chart, id);
    case CMD_ECLIPSE_PENUMBRA: chart->eclipse_flag ^= 1; return 0;
    case CMD_ECLIPSE_UMBRA: chart->eclipse_flag ^= 2; return 0;
    case CMD_ECLIPSE_MAP_INTERVAL: return set_eclipse_interval(chart, text);
    default: return 0;
  }
}

namespace {

// ------------------------------------------------------------ display

// The three-state cycle of a display flag: off, then shown when zoomed in
// (in both words), then shown always (the zoomed-in bit clear), then off
// (the shown bit clear, the zoomed-in bit set).
int cycle_display_flag(ChartInfo* chart, uint32_t bit) {
  if (!(chart->display_flags & bit)) {
    chart->display_flags |= bit;
    chart->zoomed_in_flags |= bit;
    return 1;
  }
  chart->zoomed_in_flags ^= bit;
  if (chart->zoomed_in_flags & bit) chart->display_flags &= ~bit;
  return 1;
}

int change_colour_mode(ChartInfo* chart, int id) {
  int32_t& mode = chart->device->colour_mode;
  switch (id) {
    case CMD_NIGHT_VISION: mode ^= 2; break;
    case CMD_COLOUR_PRINTING: {
      mode ^= 1;
      // Black on white inverts the palette (black stars): a sky that follows
      // the Sun would leave them black on the black night, so choosing it
      // ends the sky colouring, as choosing the sky colouring ends it.
      if (mode & 1) mode &= ~4;
      ClassDisplay& classes = chart->class_display;
      for (int c = 0; c < CLASS_COUNT; ++c) std::swap(classes.first_colours[c], classes.second_colours[c]);
      break;
    }
    case CMD_COLOUR_MODE_2:
      // The greys come from the working folder's palette file.
      if (!(mode & PALETTE_FILE_GREYS) && !platform::path_exists(PALETTE_FILE)) return kNoPaletteFile;
      mode ^= PALETTE_FILE_GREYS;
      break;
    case CMD_COLOUR_MODE_3: mode = (mode & 4) ? 0 : 4; break;
    default: return 0;
  }
  rebuild_palette(chart);
  return 1;
}

// 2118: the text names the chart's satellite element file, when it opens.
int use_element_file(ChartInfo* chart, const char* name) {
  std::FILE* file = is_empty(name) ? nullptr : open_data_file(name, "rb");
  // A folder, a FIFO or a device of that name does not open, and is said as
  // a file without an element set.
  const bool not_plain = !file && !is_empty(name) && platform::path_exists(name) && !platform::is_plain_file(name);
  if (!file && !not_plain) return kFileDoesNotOpen;
  // A file without one element set (another kind of file, a folder) is not
  // taken: the chart keeps the file it draws from.
  const int holds = file ? MOVING_BODIES.holds_satellite_set(file) : 0;
  if (file) std::fclose(file);
  if (holds == 0) {
    const char* kept = chart->tle_file_name ? chart->tle_file_name : "";
    const auto text = format_text(kNoElementSet, "%s %s", name, kept);
    const std::string said = text && !text->empty() ? *text
                                                    : std::string(name) + " holds no valid satellite element set; the "
                                                                          "chart keeps its element file " + kept;
    ShowMessageBox(kMessageTitle, said.c_str());
    return 0;
  }
  set_tle_file_name(chart, name);
  return 1;
}

// 2039, 2314: the telescope's time-out (seconds) or type, a whole number
// within its range; anything else leaves it and says what it takes.
int set_scope_value(int32_t& value, const char* text, int low, int high, int range_text) {
  char* end = nullptr;
  errno = 0;
  const long typed = text ? std::strtol(text, &end, 10) : 0;
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (!text || end == text || errno == ERANGE || *end || typed < low || typed > high) return range_text;
  value = static_cast<int32_t>(typed);
  return 0;
}

// 5: a new user overlay file named after the text, listed and selected.
int new_user_overlay(ChartInfo* chart, const char* text) {
  if (is_blank_text(text)) return 0;
  char name[32] = ".uov";
  if (make_unique_file_name(text, name, sizeof name) == 0) return 0;
  std::string first_line = "n ";
  first_line += text;
  first_line.erase(std::remove_if(first_line.begin(), first_line.end(),
                                  [](char c) { return c == '\r' || c == '\n'; }),
                   first_line.end());
  std::string error;
  if (!platform::write_whole_file(name, first_line + "\n", &error)) {
    debug_log("The user overlay %s cannot be written: %s", name, error.c_str());
    return 0;
  }
  update_list_index(LIST_INDEX_OVERLAYS);
  std::FILE* list = open_data_file(OVERLAY_LIST_FILE, "rb");
  if (!list) return 0;
  std::string line;
  const size_t length = std::strlen(name);
  for (int index = 0; read_line_capped(list, line, 80); ++index) {
    if (line.size() >= length && strncasecmp(line.c_str(), name, length) == 0 &&
        (line.size() == length || line[length] == ' ')) {
      chart->overlay_selected = index - 1;
      break;
    }
  }
  std::fclose(list);
  return 0;
}

// A layer just switched on: redrawn, or the message that its data is not
// installed (nothing would show).
int shown_unless_missing(int layer) {
  return CATALOGUE_SERVICES.layer_data_installed(layer) ? 1 : kLayerHasNoData;
}

// 2117: saves the chart as the mark file that marks.nam lists under the
// text.  The file is written first and listed only when it is whole.
int save_mark_file(ChartInfo* chart, const char* text) {
  // A mark is listed by its description: without one nothing is saved.
  if (is_empty(text)) return 0;
  constexpr const char* kPending = "savemark.tmp";
  if (write_mar_file(chart, kPending, text) != 0) return kMarkFileNotWritten;
  char name[32] = "mark0000.mar";
  std::string file;
  if (CATALOGUE_SERVICES.add_list_entry(name, sizeof name, MARK_LIST_FILE, text) == 0) file = name;
  const auto from = platform::map_path(kPending);
  const auto to = is_bare_file_name(file) ? platform::map_path(file) : std::nullopt;
  if (!from || !to || std::rename(from->c_str(), to->c_str()) != 0) {
    debug_log("The mark file '%s' for '%s' cannot be saved", file.c_str(), text);
    platform::remove_file(kPending);
    return kMarkFileNotWritten;
  }
  return 0;
}

// 2309, 2315, 2364, 2365: the planet whose map they change, or -1 with the
// message why there is none to see in *message.
int planet_with_map(ChartInfo* chart, int* message) {
  *message = 0;
  const int i = MOVING_BODIES.find_planet_on_chart(chart);
  if (i < 0 || i >= BODY_COUNT) return -1;
  // A disc drawn as a sign shows no map.
  if (!MOVING_BODIES.planet_map_shown(i)) {
    *message = kPlanetDiscTooSmall;
    return -1;
  }
  return i;
}

// 2309, 2315: the map byte of the one planet on the chart.
int change_planet_map(ChartInfo* chart, int id) {
  int message = 0;
  const int i = planet_with_map(chart, &message);
  if (i < 0) return message;
  uint8_t& byte = PLANET_MAP_OPTIONS[i];
  if (id == CMD_SURFACE_FEATURES) {
    byte ^= PLANET_MAP_FEATURE_SYMBOLS;
    return 1;
  }
  // The next variant; the bits above the variant stay.
  const uint8_t before = byte;
  byte = static_cast<uint8_t>((byte & ~PLANET_MAP_VARIANT_MASK) | ((byte + 1) & PLANET_MAP_VARIANT_MASK));
  if (std::FILE* map = MOVING_BODIES.open_planet_map(i)) std::fclose(map);
  else byte &= static_cast<uint8_t>(~PLANET_MAP_VARIANT_MASK);
  return byte == before ? kNoOtherPlanetMap : 1;
}

// 2182: the asteroids from MPCORB elements, or back to the fixed files.
int switch_mpcorb_data(ChartInfo* chart) {
  if (chart->asteroid_epoch != 0) {
    chart->asteroid_epoch = 0;
    setup_asteroid_numbering(chart);
    return 1;
  }
  std::FILE* mpcorb = MENU_LABEL_SERVICES.open_mpcorb();
  if (!mpcorb) return 0;
  std::fclose(mpcorb);
  chart->asteroid_epoch = 1;
  if (setup_asteroid_numbering(chart) == 0) return 1;
  chart->asteroid_epoch = 0;
  return 0;
}

// The overlay, mark-file, data-file and planet-map commands.
int run_overlay_and_file_command(ChartInfo* chart, int id, char* text) {
  switch (id) {
    case CMD_OVERLAY_LARGEST_FIELD:
    case CMD_OVERLAY_SMALLEST_FIELD:
      if (is_blank_text(text)) return 0;
      CATALOGUE_SERVICES.edit_overlay_list_field(
          text, chart->overlay_selected,
          id == CMD_OVERLAY_LARGEST_FIELD ? OVERLAY_LARGEST_FIELD_COLUMN : OVERLAY_SMALLEST_FIELD_COLUMN);
      return 1;
    case CMD_OVERLAY_NEW: return new_user_overlay(chart, text);
    case CMD_OVERLAY_DRAW_LINES:
    case CMD_OVERLAY_DRAW_TEXT:
    case CMD_OVERLAY_DRAW_CIRCLES: {
      if (chart->overlay_selected < FIRST_USER_OVERLAY) return kNoUserOverlaySelected;
      const int mode = id - 1;
      chart->overlay_mode = chart->overlay_mode == mode ? 0 : mode;
      return 0;
    }
    case CMD_TRACKS_DELETE: platform::remove_file(TRACK_OVERLAY_FILE); return 1;
    case CMD_SAVE_MARK_FILE: return save_mark_file(chart, text);
    case CMD_MPCORB_DATA: return switch_mpcorb_data(chart);
    case CMD_PLANET_MAP_VARIANT:
    case CMD_SURFACE_FEATURES: return change_planet_map(chart, id);
    case CMD_TEXT_VARIANT: TEXT_VARIANT ^= 1; return 0;
    default: return 0;
  }
}

}  // namespace

int run_display_command(ChartInfo* chart, int id, char* text) {
  if (id >= CMD_LAYER_FIRST && id <= CMD_LAYER_LAST) {
    const uint32_t bit = 1u << (id - CMD_LAYER_FIRST);
    chart->layer_flags ^= bit;
    return bit == LAYER_GSC && (chart->layer_flags & bit) ? shown_unless_missing(LAYER_DATA_GSC) : 1;
  }
  if (id >= CMD_DISPLAY_OPTION_FIRST && id <= CMD_DISPLAY_OPTION_LAST)
    return cycle_display_flag(chart, 1u << (id - CMD_DISPLAY_OPTION_FIRST));
  if (id >= CMD_GRID_MARKING_FIRST && id <= CMD_GRID_MARKING_LAST) {
    const int r = id - CMD_GRID_MARKING_FIRST + 5;
    MarkingInfo& record = chart->markings[static_cast<size_t>(r)];
    // The record becomes its frame's main circle, or nothing again; a grid
    // of another style that it held is replaced by the circle.
    record.frame = r - 4;
    record.style = record.style == MARKING_STYLE_MAIN_CIRCLE ? MARKING_STYLE_NONE : MARKING_STYLE_MAIN_CIRCLE;
    record.auto_step = 1;
    // The ground filled at the horizon stands for its circle.
    if (r == HORIZON_MARKING && (chart->horizon_flags & HORIZON_GROUND) && !chart->geocentric) return kHorizonUnderGround;
    return 1;
  }
  switch (id) {
    case CMD_CHART_BORDER_FLAG: chart->display_flags ^= 4; return 1;
    case CMD_CROSS_HAIR: chart->display_flags ^= 1; return 0;
    case CMD_GSC_NON_STELLAR:
      chart->mark2_flags ^= MARK2_NON_STELLAR;
      return chart->mark2_flags & MARK2_NON_STELLAR ? shown_unless_missing(LAYER_DATA_GSC) : 1;
    case CMD_NEBULA_OUTLINES:
      chart->outline_value_1 ^= 1;
      return chart->outline_value_1 & 1 ? shown_unless_missing(LAYER_DATA_NEBULA_OUTLINES) : 1;
    case CMD_FREEZE_ZOOM_STEP: chart->view_value ^= 1; return 0;
    case CMD_CURSOR_READOUT: chart->cursor_readout ^= 1; return 0;
    case CMD_MAG_LABELS_TO:
      if (is_empty(text)) return 0;
      chart->mag_text = static_cast<int32_t>(10.0 * typed_value(text) + 0.5);
      return 1;
    case CMD_MAG_LIMITS_DOWN:
    case CMD_MAG_LIMITS_UP: {
      const int step = id == CMD_MAG_LIMITS_DOWN ? -1 : 1;
      if (chart->earth_map_mode) {
        const int32_t option = std::clamp(chart->label_option + step, 0, 8);
        if (option == chart->label_option) return 0;
        chart->label_option = option;
        return 1;
      }
      shift_magnitude_limits(chart, 5 * step);
      return 1;
    }
    case CMD_MOTION_LINE_DAYS: chart->motion_line_days = typed_value(text); return 1;
    case CMD_GRS_LONGITUDE: {
      const double x = typed_value(text);
      if (x == 0.0) return 0;
      chart->grs_longitude = x;
      return 1;
    }
    // The typed map levels (0 to 255) that become black and white, and the
    // density of the surface features named on a disc.
    case CMD_PLANET_CONTRAST_LOW:
    case CMD_PLANET_CONTRAST_HIGH: {
      if (is_empty(text)) return 0;
      const int level = std::clamp(static_cast<int>(typed_value(text)), 0, kMapLevels);
      chart->planet_contrast[id == CMD_PLANET_CONTRAST_LOW ? 0 : 1] = level;
      return 1;
    }
    case CMD_PLANET_CONTRAST_VALUE: {
      const double value = typed_value(text);
      if (!(value > 0.0)) return 0;
      chart->planet_contrast_value = value;
      return 1;
    }
    case CMD_PLANET_MAP_CONTRAST_LOW:
    case CMD_PLANET_MAP_CONTRAST_HIGH: {
      // More or fewer names of the surface features on the planet's disc.
      int message = 0;
      if (planet_with_map(chart, &message) < 0) return message;
      chart->planet_contrast_value *= id == CMD_PLANET_MAP_CONTRAST_LOW ? 1.5 : 2.0 / 3.0;
      return 1;
    }
    case CMD_SCOPE_TIMEOUT:
      return set_scope_value(chart->scope_timeout, text, 1, LONGEST_SCOPE_TIMEOUT_S, kScopeTimeOutRange);
    case CMD_SCOPE_TYPE: return set_scope_value(chart->scope_type, text, 0, LAST_SCOPE_TYPE, kScopeTypeRange);
    case CMD_SATELLITE_ELEMENTS: return use_element_file(chart, text);
    case CMD_NIGHT_VISION:
    case CMD_COLOUR_PRINTING:
    case CMD_COLOUR_MODE_2:
    case CMD_COLOUR_MODE_3: return change_colour_mode(chart, id);
    default: return run_overlay_and_file_command(chart, id, text);
  }
}

int run_language_command(ChartInfo* /*chart*/, int id, int letter) {
  int chosen = 0;
  if (id == CMD_LANGUAGE_LETTER_FIRST) {
    chosen = letter;
  } else if (const CommandRow* row = command_row(id); row && row->executor == ACTION_LANGUAGE) {
    // The language commands' rows carry their letters (their menu items
    // show whether that language is installed).
    chosen = row->label.arg + (id - row->first);
  }
  if (chosen < 'a' || chosen > 'z') return 0;
  // Choosing the language in force goes back to English.
  LANGUAGE_LETTER = LANGUAGE_LETTER == chosen ? 'e' : chosen;
  apply_language();
  return 1;
}
