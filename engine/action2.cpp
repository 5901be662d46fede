#include "engine/action2.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <utility>

#include "engine/action.h"
#include "engine/bodies.h"
#include "engine/chart.h"
#include "engine/commands.h"
#include "engine/datafile.h"
#include "engine/layers.h"
#include "engine/markfile.h"
#include "engine/markings.h"
#include "engine/palette.h"
#include "engine/zoom.h"

int run_observer_command(CHART_INFO* /*chart*/, int /*id*/, char* /*text*/) {
  // TODO: not yet built
  return 0;
}

namespace {

// The overlay, mark-file, data-file and planet-map commands of the display
// family.
int run_overlay_and_file_command(CHART_INFO* /*chart*/, int /*id*/, char* /*text*/) {
  // TODO: not yet built
  return 0;
}

// A typed number; 0 when the text holds none.
double typed_value(const char* text) { return text ? text_decimal(text) : 0.0; }
bool is_empty(const char* text) { return !text || !*text; }

// The three-state cycle of a display flag: off, then shown when zoomed in
// (in both words), then shown always (the zoomed-in bit clear), then off
// (the shown bit clear, the zoomed-in bit set).
int cycle_display_flag(CHART_INFO* chart, uint32_t bit) {
  if (!(chart->display_flags & bit)) {
    chart->display_flags |= bit;
    chart->zoomed_in_flags |= bit;
    return 1;
  }
  chart->zoomed_in_flags ^= bit;
  if (chart->zoomed_in_flags & bit) chart->display_flags &= ~bit;
  return 1;
}

int change_colour_mode(CHART_INFO* chart, int id) {
  int32_t& mode = chart->device->colour_mode;
  switch (id) {
    case CMD_NIGHT_VISION: mode ^= 2; break;
    case CMD_COLOUR_PRINTING: {
      mode ^= 1;
      CLASS_DISPLAY& classes = chart->class_display;
      for (int c = 0; c < CLASS_COUNT; ++c) std::swap(classes.first_colours[c], classes.second_colours[c]);
      break;
    }
    case CMD_COLOUR_MODE_2: mode ^= 8; break;
    case CMD_COLOUR_MODE_3: mode = (mode & 4) ? 0 : 4; break;
    default: return 0;
  }
  rebuild_palette(chart);
  return 1;
}

constexpr int kFileDoesNotOpen = 1040;  // texts: 1040

// 2118: the text names the chart's satellite element file, when it opens.
int use_element_file(CHART_INFO* chart, const char* name) {
  std::FILE* file = is_empty(name) ? nullptr : open_data_file(name, "rb");
  if (!file) return kFileDoesNotOpen;
  std::fclose(file);
  set_tle_file_name(chart, name);
  return 1;
}

}  // namespace

int run_display_command(CHART_INFO* chart, int id, char* text) {
  if (id >= CMD_LAYER_FIRST && id <= CMD_LAYER_LAST) {
    chart->layer_flags ^= 1u << (id - CMD_LAYER_FIRST);
    return 1;
  }
  if (id >= CMD_DISPLAY_OPTION_FIRST && id <= CMD_DISPLAY_OPTION_LAST)
    return cycle_display_flag(chart, 1u << (id - CMD_DISPLAY_OPTION_FIRST));
  if (id >= CMD_GRID_MARKING_FIRST && id <= CMD_GRID_MARKING_LAST) {
    const int r = id - CMD_GRID_MARKING_FIRST + 5;
    MARKING_INFO& record = chart->markings[static_cast<size_t>(r)];
    record.frame = r - 4;
    record.style = 5 - record.style;
    record.auto_step = 1;
    return 1;
  }
  switch (id) {
    case CMD_CHART_BORDER_FLAG: chart->display_flags ^= 4; return 1;
    case CMD_CROSS_HAIR: chart->display_flags ^= 1; return 0;
    case CMD_FINDER_RINGS: chart->mark2_flags ^= 1; return 1;
    case CMD_LABEL_OUTLINES: chart->outline_value_1 ^= 1; return 1;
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
    case CMD_PLANET_MAP_CONTRAST_LOW: chart->planet_contrast_value *= 1.5; return 1;
    case CMD_PLANET_MAP_CONTRAST_HIGH: chart->planet_contrast_value *= 2.0 / 3.0; return 1;
    case CMD_SCOPE_TIMEOUT: chart->scope_timeout = static_cast<int32_t>(typed_value(text)); return 0;
    case CMD_SCOPE_TYPE: chart->scope_type = static_cast<int32_t>(typed_value(text)); return 0;
    case CMD_SATELLITE_ELEMENTS: return use_element_file(chart, text);
    case CMD_NIGHT_VISION:
    case CMD_COLOUR_PRINTING:
    case CMD_COLOUR_MODE_2:
    case CMD_COLOUR_MODE_3: return change_colour_mode(chart, id);
    default: return run_overlay_and_file_command(chart, id, text);
  }
}

int run_language_command(CHART_INFO* /*chart*/, int /*id*/, int /*letter*/) {
  // TODO: not yet built
  return 0;
}

namespace {

// The object, image, user-catalogue, comet and outside-program commands of
// the catalogue family.
int run_other_catalogue_command(CHART_INFO* /*chart*/, int /*id*/, char* /*text*/) {
  // TODO: not yet built
  return 0;
}

constexpr int kSatelliteNotFound = 1198;   // texts: 1198
constexpr int kMinorBodyNotFound = 107;    // texts: 107
constexpr int kNotAVariableName = 836;     // texts: 836-838
constexpr int kUnknownConstellation = 837;
constexpr int kVariableNotListed = 838;

constexpr int kSatelliteNotPlaced = 2521;  // texts: 2521

// 2120: centres the chart on the satellite of that name in the chart's
// element file.
int centre_on_satellite(CHART_INFO* chart, const char* name) {
  if (is_empty(name)) return 0;
  double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
  const int r = MOVING_BODIES.find_satellite_by_name(chart, chart->tle_file_name, name, centre);
  if (r == SATELLITE_CANNOT_BE_PLACED) return kSatelliteNotPlaced;
  if (r != 0) return kSatelliteNotFound;
  chart->projection.centre_ra = centre[0];
  chart->projection.centre_dec = centre[1];
  return 1;
}

}  // namespace

int run_catalogue_command(CHART_INFO* chart, int id, char* text) {
  switch (id) {
    case CMD_FIND_SATELLITE: return centre_on_satellite(chart, text);
    // The searches move the chart's centre to what they find.
    case CMD_FIND_BY_NAME: return CATALOGUE_SERVICES.find_object_by_name(chart, text, nullptr) == 0 ? 1 : 0;
    case CMD_FIND_VARIABLE_STAR: {
      const int r = CATALOGUE_SERVICES.find_object(chart, FIND_VARIABLE_STAR, text, nullptr);
      if (r == 0) return 1;
      if (r == -3) return kUnknownConstellation;
      if (r == -4) return kVariableNotListed;
      return kNotAVariableName;
    }
    case CMD_FIND_ASTEROID_OR_COMET:
      return CATALOGUE_SERVICES.find_object(chart, FIND_MINOR_BODY, text, nullptr) == 0 ? 1 : kMinorBodyNotFound;
    default: return run_other_catalogue_command(chart, id, text);
  }
}

int write_errata_line(CHART_INFO* /*chart*/, const char* /*text*/) {
  // TODO: not yet built
  return 0;
}
