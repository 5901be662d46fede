// The command executor: dispatch, the view commands and the time commands.
#include "engine/commands/command_executor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/command_families.h"
#include "engine/files/settings.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "engine/sky/chart_time.h"
#include "engine/sky/zoom.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "ephix/epochs.h"

namespace {

constexpr double kTwentyYearsSeconds = 631152000.0;

// Texts shown when a command text does not read as what the command needs.
// texts: 1531-1533
constexpr int kTextBadFieldWidth = 1531;
constexpr int kTextBadTimeStep = 1532;

// The language letters j..z of the letter commands.
constexpr int kFirstLetter = 'j';
// Bodies 50..99 are centred by the second range of ids.
constexpr int kSecondBodyRange = 50;

// The widest field a zoom level can be given: the whole circle.
constexpr double kMaxFieldArcseconds = 1296000.0;

// The decimal value at the start of the text; false (value 0) when the
// text starts with no finite number.
bool read_decimal(const char* text, double* value) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) {
    *value = 0.0;
    return false;
  }
  *value = v;
  return true;
}


void set_centre(ChartInfo* chart, const double radec[2]) {
  chart->projection.centre_ra = radec[0];
  chart->projection.centre_dec = radec[1];
}

// ------------------------------------------------------------ zoom

int zoom_result(int set_zoom_result) { return set_zoom_result == 0 ? 1 : 0; }

// 107: the field width of the current zoom level, typed as an angular size.
int set_level_width(ChartInfo* chart, const char* text) {
  if (is_blank_text(text)) return 0;
  double number = 0.0;
  if (!read_decimal(text, &number)) return kTextBadFieldWidth;
  const double v = parse_angle_size(text);  // arcseconds
  if (!std::isfinite(v) || v > kMaxFieldArcseconds) return kTextBadFieldWidth;
  if (v <= 0.0005) return 0;
  const int i = static_cast<int>(chart->zoom_level + 0.5);
  if (i < 0 || i >= static_cast<int>(chart->zoom_widths.size())) return 0;
  chart->zoom_widths[i] = static_cast<int32_t>(1000.0 * v + 0.5);
  set_zoom(chart, 0.0, 1);
  return 1;
}

// ------------------------------------------------------------ pan and centre

// 2183-2191: the centre moves to a point of a 3 x 3 grid over the chart,
// panning_step of the chart's size away from the middle.  The middle column
// and row keep the centre's own coordinate, so 2187 keeps the centre and
// the straight pans do not drift sideways.
int pan_chart(ChartInfo* chart, int k) {
  const int column = k % 3, row = k / 3;
  if (column == 1 && row == 1) return 1;
  ProjectionInfo& proj = chart->projection;
  const double f = chart->panning_step;
  init_projection(&proj);
  double pixel[2];
  pixel[0] = column == 1 ? proj.centre_x : (chart->width - 1) * (0.5 + (column - 1) * f);
  pixel[1] = row == 1 ? proj.centre_y : (chart->height - 1) * (0.5 + (row - 1) * f);
  double radec[2];
  unproject_point(&proj, radec, pixel);
  set_centre(chart, radec);
  init_projection(&proj);
  return 1;
}

// 2200-2249, 2600-2649: centre on solar-system body b.
int centre_on_body(ChartInfo* chart, int body) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", body);
  ACTION_HANDLERS.find(chart, FIND_SOLAR_SYSTEM_BODY, number, nullptr);
  return 1;
}

// 2017: the point of the sky opposite the Sun.
int centre_opposite_sun(ChartInfo* chart) {
  double sun[2] = {0.0, 0.0};
  MOVING_BODIES.get_planet_loc(chart, BODY_SUN, chart->jd, sun);
  chart->projection.centre_ra = sun[0] + angles::PI;
  chart->projection.centre_dec = -sun[1];
  return 1;
}

// 2134: zoom level 1 centred on the zenith.
int centre_on_zenith(ChartInfo* chart) {
  set_zoom(chart, 1.0, 0);
  const double zenith[2] = {0.0, angles::HALF_PI};
  double radec[2];
  if (convert_frame(chart, radec, zenith, -FRAME_HORIZON) == 0) set_centre(chart, radec);
  return 1;
}

// ------------------------------------------------------------ orientation

// 2367, 2368: the chart turned by SPIN_STEP degrees (5 when unset).
int spin_chart(ChartInfo* chart, int sign) {
  double step = text_decimal(get_setting("SPIN_STEP"));
  if (step == 0.0) step = 5.0;
  double angle = angles::wrap_pi(chart->inversion_angle + sign * step * angles::RADIANS_PER_DEGREE);
  if (std::fabs(angle) < 0.0001) angle = 0.0;
  chart->inversion_angle = angle;
  return 1;
}

// ------------------------------------------------------------ moving viewpoint

// 2126: sets or adds to the offset, velocity or acceleration of the
// viewpoint along the view direction, or sets the time origin; 2127: the
// offset is turned onto the view direction at its present distance.
int move_viewpoint(ChartInfo* chart, int id, const char* text) {
  std::array<double, 3>* target = &chart->view_offset;
  double v = 0.0;
  int mode = 0;  // -1 nothing more, 0 set, 1 add
  if (id == CMD_VIEWPOINT_STEP) {
    const auto& o = chart->view_offset;
    v = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
  } else if (*text == '\0') {
    chart->view_offset = {};
    chart->view_velocity = {};
    chart->view_acceleration = {};
    mode = -1;
  } else {
    const char* p = text;
    if (*p == 'v') {
      target = &chart->view_velocity;
      ++p;
    }
    if (*p == 'a') {
      target = &chart->view_acceleration;
      ++p;
    }
    if (*p == 'p') {
      chart->view_time_origin = text_decimal(p + 1);
      mode = -1;
    } else {
      if (*p == '+') {
        mode = 1;
        ++p;
      }
      v = text_decimal(p);
    }
  }
  if (mode != -1) {
    const auto& m0 = chart->view_vectors[0];
    const double w[3] = {-v * m0[0], v * m0[1], -v * m0[2]};
    for (int axis = 0; axis < 3; ++axis) (*target)[axis] = (mode == 1 ? (*target)[axis] : 0.0) + w[axis];
  }
  return 1;
}

// ------------------------------------------------------------ time

// 2037: a date typed in the chart's display time scale.
int set_typed_date(ChartInfo* chart, const char* text) {
  if (is_blank_text(text)) return 0;
  const double t = jd_to_display_time(chart->time_zone, chart->site_longitude, chart->jd);
  double v = 0.0;
  const DateTextFault fault = read_date_text(t, text, &v);
  if (fault != DateTextFault::NONE) return date_text_fault_text(fault);
  const double jd = display_time_to_jd(chart->time_zone, chart->site_longitude, v);
  if (!chart_date_in_range(jd)) return date_text_fault_text(DateTextFault::RANGE);
  chart->jd = jd;
  return 1;
}

// 181: a time step typed as a number and an optional unit letter.
int set_typed_step(ChartInfo* chart, const char* text) {
  if (is_blank_text(text)) return 0;
  double value = 0.0;
  char unit = 0;
  const int read = std::sscanf(text, "%lf %c", &value, &unit);
  if (read < 1 || !std::isfinite(value)) return kTextBadTimeStep;
  switch (std::tolower(static_cast<unsigned char>(unit))) {
    case 'h': value /= 24.0; break;
    case 'm': value /= epochs::MINUTES_PER_DAY; break;
    case 's': value /= epochs::SECONDS_PER_DAY; break;
    case 'y': value *= epochs::DAYS_PER_JULIAN_YEAR; break;
    default: break;
  }
  if (!std::isfinite(value)) return kTextBadTimeStep;
  if (value != 0.0) chart->time_step = value;
  return 0;
}

// The commands of this module, by id.
int run_view_command(ChartInfo* chart, int id, char* text) {
  switch (id) {
    case CMD_ZOOM_LEVEL_WIDTH:
      if (text[0] == 'm') return ACTION_HANDLERS.errata(chart, text);
      return set_level_width(chart, text);
    case CMD_TIME_STEP: return set_typed_step(chart, text);
    case CMD_STEP_REVERSE: chart->time_step = -chart->time_step; return 0;
    case CMD_STEP_FASTER: chart->time_step = step_time_faster(chart->time_step, 1); return 0;
    case CMD_STEP_SLOWER: chart->time_step = step_time_faster(chart->time_step, 0); return 0;
    case CMD_TIME_NOW: chart->jd = get_current_jd(); return 1;
    case CMD_TIME_NEAREST_0H: chart->jd = std::floor(chart->jd) + 0.5; return 1;
    case CMD_TYPED_DATE: return set_typed_date(chart, text);
    case CMD_CENTRE_OPPOSITE_SUN: return centre_opposite_sun(chart);
    case CMD_ZENITH_MODE_TOGGLE: chart->zenith_mode ^= 1; return 1;
    case CMD_ZOOM_IN: return zoom_result(set_zoom(chart, 1.0, 1));
    case CMD_ZOOM_OUT: return zoom_result(set_zoom(chart, -1.0, 1));
    case CMD_WHOLE_ZOOM_LEVELS: chart->whole_zoom_levels ^= 1; return 1;
    case CMD_FIXED_MAG_LIMITS: chart->fixed_mag_limits ^= 1; return 0;
    case CMD_ROTATE_CHART: chart->inversion_angle = text_decimal(text) * angles::RADIANS_PER_DEGREE; return 1;
    case CMD_SPIN_PLUS: return spin_chart(chart, 1);
    case CMD_SPIN_MINUS: return spin_chart(chart, -1);
    case CMD_RESCALE_FACTOR: chart->rescale = text_decimal(text); return 0;
    case CMD_MOVING_VIEWPOINT:
    case CMD_VIEWPOINT_STEP: return move_viewpoint(chart, id, text);
    case CMD_CENTRE_ZENITH: return centre_on_zenith(chart);
    default: break;
  }
  if (id >= CMD_PROJECTION_FIRST && id <= CMD_PROJECTION_LAST) {
    chart->projection.type = id - CMD_PROJECTION_FIRST + 1;
    return 1;
  }
  if (id >= CMD_INVERSION_FIRST && id <= CMD_INVERSION_LAST) {
    chart->inversion = id - CMD_INVERSION_FIRST;
    set_zoom(chart, 0.0, 1);
    return 1;
  }
  if (id >= CMD_ZENITH_MODE_FIRST && id <= CMD_ZENITH_MODE_LAST) {
    chart->zenith_mode = id - CMD_ZENITH_MODE_FIRST;
    return 1;
  }
  if (id >= CMD_PAN_FIRST && id <= CMD_PAN_LAST) return pan_chart(chart, id - CMD_PAN_FIRST);
  if (id >= CMD_CENTRE_BODY_FIRST && id <= CMD_CENTRE_BODY_LAST) {
    return centre_on_body(chart, id - CMD_CENTRE_BODY_FIRST);
  }
  if (id >= CMD_CENTRE_BODY_2_FIRST && id <= CMD_CENTRE_BODY_2_LAST) {
    return centre_on_body(chart, kSecondBodyRange + id - CMD_CENTRE_BODY_2_FIRST);
  }
  return 0;
}

int hand_on(ChartInfo* chart, ActionFamily family, int id, char* text) {
  switch (family) {
    case ACTION_VIEW: return run_view_command(chart, id, text);
    case ACTION_OBSERVER: return ACTION_HANDLERS.observer(chart, id, text);
    case ACTION_DISPLAY: return ACTION_HANDLERS.display(chart, id, text);
    case ACTION_LANGUAGE: return ACTION_HANDLERS.language(chart, id, 0);
    case ACTION_CATALOGUE: return ACTION_HANDLERS.catalogue(chart, id, text);
    case ACTION_UNKNOWN: break;
  }
  return 0;
}

}  // namespace

double text_decimal(const char* text) {
  double value = 0.0;
  read_decimal(text, &value);
  return value;
}

bool is_blank_text(const char* text) {
  if (!text) return true;
  while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
  return *text == '\0';
}

// ---------------------------------------------------------------- families

ActionFamily action_family(int id) {
  const CommandRow* row = command_row(id);
  return row ? row->executor : ACTION_UNKNOWN;
}

namespace {

// The object search of the registered catalogue library.
int search_catalogues(ChartInfo* chart, int32_t code, const char* text, double* out) {
  return CATALOGUE_SERVICES.find_object(chart, code, text, out);
}

}  // namespace

const ActionHandlerTable DEFAULT_ACTION_HANDLERS = {
    run_observer_command,  run_display_command, run_language_command,
    run_catalogue_command, write_errata_line,   search_catalogues,
};
ActionHandlerTable ACTION_HANDLERS = DEFAULT_ACTION_HANDLERS;

// ---------------------------------------------------------------- time steps

double step_time_faster(double time_step, int faster) {
  const double sign = time_step < 0.0 ? -1.0 : 1.0;
  const double d = std::fabs(time_step) * epochs::SECONDS_PER_DAY;
  double seconds;
  if (d == 0.0) {
    // No step yet: halving finds no power of two below it, and doubling 0
    // would leave the step at 0; faster starts at the shortest step.
    seconds = faster ? static_cast<double>(STEP_TABLE[0]) : 0.0;
  } else if (d > kTwentyYearsSeconds) {
    seconds = faster ? 2.0 * d : d / 2.0;
  } else if (d < 1.1) {
    double f = 1.0;
    while (f > 0.0 && 1.4 * d < f) f /= 2.0;
    seconds = faster ? 2.0 * f : f / 2.0;
  } else {
    const auto s = static_cast<int64_t>(d + 0.5);
    size_t nearest = 0;
    for (size_t i = 1; i < STEP_TABLE.size(); ++i) {
      if (std::abs(STEP_TABLE[i] - s) < std::abs(STEP_TABLE[nearest] - s)) nearest = i;
    }
    if (faster) nearest = std::min(nearest + 1, STEP_TABLE.size() - 1);
    else if (nearest > 0) --nearest;
    seconds = STEP_TABLE[nearest];
  }
  return sign * seconds / epochs::SECONDS_PER_DAY;
}

// ---------------------------------------------------------------- executor

int execute_action(ChartInfo* chart, int id, char* text) {
  char no_text[80] = "";
  if (!text) text = no_text;

  // The language letters j..z carry their letter in the id.
  if (id >= CMD_LANGUAGE_LETTER_FIRST && id <= CMD_LANGUAGE_LETTER_LAST) {
    return ACTION_HANDLERS.language(chart, CMD_LANGUAGE_LETTER_FIRST, id - CMD_LANGUAGE_LETTER_FIRST + kFirstLetter);
  }

  if (id >= CMD_ZOOM_BY_FIRST && id <= CMD_ZOOM_BY_LAST) return zoom_result(set_zoom(chart, id - CMD_ZOOM_BY_NONE, 1));
  if (id >= CMD_ZOOM_TO_FIRST && id <= CMD_ZOOM_TO_LAST) {
    return zoom_result(set_zoom(chart, id - CMD_ZOOM_TO_FIRST + 1, 0));
  }

  // On the Earth map faster and slower step through the eclipses.
  if (chart->earth_map_mode) {
    if (id == CMD_STEP_FASTER) id = CMD_APPROACH_PREVIOUS;
    else if (id == CMD_STEP_SLOWER) id = CMD_APPROACH_NEXT;
  }
  return hand_on(chart, action_family(id), id, text);
}
