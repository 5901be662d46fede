#include "solar/satellites/artificial_satellites.h"

#include <strings.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/selected_objects.h"
#include "engine/drawing/sky_background.h"
#include "engine/drawing/star_discs.h"
#include "engine/drawing/symbols.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection_grid.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/positions/body_services.h"
#include "solar/satellites/sgp4_propagator.h"
#include "solar/satellites/two_line_elements.h"

namespace {

// Earth radii (6378.135 km) per AU of 149597870 km.
constexpr double EARTH_RADII_PER_AU = 149597870.0 / SGP4_KM_PER_EARTH_RADIUS;
// The equatorial over the polar radius: scales z so that the Earth's
// section across the shadow is a unit circle.
constexpr double POLAR_SCALE = 6378.14 / 6356.755;
// The flattening of the ellipsoid the height is measured from (1/298.253).
constexpr double SUBPOINT_FLATTENING = 0.0033528583568250307;
constexpr const char* SATVIX_FILE = "vsop\\satvix.bin";

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

uint32_t read_u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The chart's standard-magnitude table, loaded on its first need; false when
// it cannot be had (tried again next time).
bool load_satvix(ChartInfo* chart) {
  if (chart->satellite_magnitudes) return true;
  copy_from_data_path(SATVIX_FILE);
  uint32_t size = 0;
  char* block = load_whole_file(SATVIX_FILE, &size);
  if (!block) return false;
  // A table whose count does not fit its size, or whose numbers are out of
  // order, is replaced by an empty one: it finds nothing, and says so once.
  const auto* bytes = reinterpret_cast<const unsigned char*>(block);
  bool good = size >= SATVIX_HEADER_BYTES;
  const uint32_t count = good ? read_u32(bytes) : 0;
  good = good && count <= (size - SATVIX_HEADER_BYTES) / SATVIX_RECORD_BYTES;
  for (uint32_t i = 1; good && i < count; ++i)
    good = read_u32(bytes + SATVIX_HEADER_BYTES + (i - 1) * SATVIX_RECORD_BYTES) <
           read_u32(bytes + SATVIX_HEADER_BYTES + i * SATVIX_RECORD_BYTES);
  if (!good) {
    debug_log("%s is damaged (count or order of its records); no standard magnitudes\n", SATVIX_FILE);
    MEM_FREE(block);
    block = static_cast<char*>(MUST_CALLOC(SATVIX_HEADER_BYTES));
    size = SATVIX_HEADER_BYTES;
  }
  chart->satellite_magnitudes = block;
  chart->satellite_magnitudes_size = size;
  return true;
}

}  // namespace

bool find_in_satvix(const char* table, uint32_t size, uint32_t number, int* tenths) {
  if (!table || size < SATVIX_HEADER_BYTES) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(table);
  const uint32_t count = read_u32(bytes);
  if (count > (size - SATVIX_HEADER_BYTES) / SATVIX_RECORD_BYTES) return false;
  const unsigned char* records = bytes + SATVIX_HEADER_BYTES;
  // Binary search over [0, count): the first and last records included.
  uint32_t low = 0, high = count;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    const uint32_t here = read_u32(records + static_cast<size_t>(mid) * SATVIX_RECORD_BYTES);
    if (here == number) {
      *tenths = static_cast<int8_t>(records[static_cast<size_t>(mid) * SATVIX_RECORD_BYTES + 4]);
      return true;
    }
    if (here < number) low = mid + 1;
    else high = mid;
  }
  return false;
}

void get_observer_vector(ChartInfo* chart, double jd, double out[3]) {
  out[0] = out[1] = out[2] = 0.0;
  if (jd == 0.0) return;
  if (chart->home_body == BODY_EARTH) {
    get_satellite_observer_loc(chart, jd, out);
    for (int k = 0; k < 3; ++k) out[k] *= EARTH_RADII_PER_AU;
    return;
  }
  double direction[2];
  get_planet_loc(chart, BODY_EARTH, jd, direction);
  if (!body_table) return;
  for (int k = 0; k < 3; ++k) out[k] = body_table[BODY_EARTH].relative[k] * -EARTH_RADII_PER_AU;
}

int in_earth_shadow(const double position[3], const double sun[3]) {
  const double d = dot(position, sun);
  if (d >= 0.0) return 0;
  double q[3];
  for (int k = 0; k < 3; ++k) q[k] = position[k] - d * sun[k];
  q[2] *= POLAR_SCALE;
  return dot(q, q) < 1.0 ? 1 : 0;
}

void set_current_satellite(const TleElements* e, double range_km, double standard_magnitude) {
  current_orbit.perihelion_jd = e->mean_anomaly;
  current_orbit.perihelion_distance = e->ascending_node;
  current_orbit.eccentricity = e->arg_perigee;
  current_orbit.inclination = e->eccentricity;
  current_orbit.arg_perihelion = e->inclination;
  current_orbit.ascending_node = e->mean_motion;
  current_orbit.epoch = e->ndot2;
  current_orbit.semimajor_axis = e->nddot6;
  current_orbit.days_per_radian = e->bstar;
  current_orbit.abs_magnitude = e->epoch;
  current_orbit.slope = range_km;
  // A field a satellite has no other use for.
  current_orbit.aphelion_distance = standard_magnitude;
}

double current_satellite_standard_magnitude() { return current_orbit.aphelion_distance; }

void current_satellite_elements(TleElements* e) {
  e->mean_anomaly = current_orbit.perihelion_jd;
  e->ascending_node = current_orbit.perihelion_distance;
  e->arg_perigee = current_orbit.eccentricity;
  e->eccentricity = current_orbit.inclination;
  e->inclination = current_orbit.arg_perihelion;
  e->mean_motion = current_orbit.ascending_node;
  e->ndot2 = current_orbit.epoch;
  e->nddot6 = current_orbit.semimajor_axis;
  e->bstar = current_orbit.days_per_radian;
  e->epoch = current_orbit.abs_magnitude;
}

int compute_satellite_state(ChartInfo* chart, double jd, const TleElements* elements, int flags, Sgp4State* state,
                            SatelliteState* out) {
  TleElements current;
  if (!elements) {
    current_satellite_elements(&current);
    elements = &current;
  }
  Sgp4State* temporary = nullptr;
  if (!state) {
    temporary = static_cast<Sgp4State*>(MUST_CALLOC(sizeof(Sgp4State)));
    state = temporary;
  }
  int status = 0;

  if (flags & SAT_OBSERVER) get_observer_vector(chart, jd, out->observer);
  if (flags & SAT_INIT) sgp4_init(state, elements);
  if (flags & SAT_PROPAGATE) {
    double pv[6];
    const int propagated = sgp4_propagate(state, jd, pv);
    if (propagated != SGP4_OK) {
      status = propagated == SGP4_DECAYED ? SATELLITE_STATE_DECAYED : -1;
    } else {
      // The propagator's frame (true equator, mean equinox of date) into
      // the J2000 frame of the observer and the Sun.
      double m[3][3];
      ephix::teme_to_j2000_matrix(jd, m);
      ephix::multiply_matrix_vector(m, pv, out->position);
      ephix::multiply_matrix_vector(m, pv + 3, out->velocity);
    }
  }
  if (status == 0) {
    if (flags & SAT_TOPOCENTRIC) {
      for (int k = 0; k < 3; ++k) out->topocentric[k] = out->position[k] - out->observer[k];
      out->range = std::sqrt(dot(out->topocentric, out->topocentric));
    }
    if (flags & SAT_HORIZON) {
      double h = 0.0;
      for (int k = 0; k < 3; ++k) h += (out->position[k] - out->observer[k]) * out->observer[k];
      out->horizon_value = h;
    }
    if (flags & SAT_DIRECTION) {
      out->ra = angles::wrap_two_pi(-std::atan2(out->topocentric[1], out->topocentric[0]));
      const double sine = out->range > 0.0 ? out->topocentric[2] / out->range : 0.0;
      out->dec = sine >= 1.0 ? angles::HALF_PI : sine <= -1.0 ? -angles::HALF_PI : std::asin(sine);
    }
    if (flags & SAT_SUN) get_sun_direction(jd, out->sun, 1);
    if (flags & SAT_SHADOW) out->shadow = in_earth_shadow(out->position, out->sun) ? 1.0 : 0.0;
    if (flags & SAT_PHASE) {
      const double c = out->range > 0.0 ? dot(out->topocentric, out->sun) / out->range : 1.0;
      out->illuminated = (1.0 - c) * 0.5;
    }
    if (flags & SAT_MAGNITUDE) {
      const double d = out->range * SGP4_KM_PER_EARTH_RADIUS;
      // Nothing lit, or no distance: nothing to be seen.
      out->magnitude_term = (out->illuminated > 0.0 && d > 0.0)
                                ? 1.0857362486075433 * std::log(d * d / out->illuminated) - 15.75
                                : SAT_UNKNOWN_MAGNITUDE;
    }
    if (flags & SAT_SUBPOINT) {
      // The Earth turns under the true equator: back to the propagator's frame.
      double p[3];
      ephix::teme_to_j2000(jd, out->position, p, 1);
      const double r = std::sqrt(dot(p, p));
      const double alpha = std::atan2(p[1], p[0]);
      out->longitude = angles::wrap_near(alpha - ephix::greenwich_mean_sidereal_time(jd), angles::PI);
      out->latitude = r > 0.0 ? std::asin(p[2] / r) : 0.0;
      const double s = std::sin(out->latitude);
      out->height = r - (1.0 - SUBPOINT_FLATTENING * s * s);
    }
  }
  if (temporary) MEM_FREE(temporary);
  return status;
}

int get_satellite_loc(ChartInfo* chart, double jd, double out[2]) {
  SatelliteState record = {};
  out[0] = out[1] = 0.0;
  const int status = compute_satellite_state(chart, jd, nullptr, SAT_ALL, nullptr, &record);
  if (status == SATELLITE_STATE_DECAYED) return SATELLITE_LOC_DECAYED;
  if (status != 0) return -1;
  out[0] = angles::wrap_two_pi(record.ra);
  out[1] = record.dec;
  return 0;
}

double get_standard_magnitude(ChartInfo* chart, const TleText* text) {
  if (text->has_name_magnitude) return text->name_magnitude;
  const long number = std::atol(text->line1 + 2);
  if (number < 0 || !load_satvix(chart)) return SAT_UNKNOWN_MAGNITUDE;
  int tenths = 0;
  if (!find_in_satvix(chart->satellite_magnitudes, chart->satellite_magnitudes_size, static_cast<uint32_t>(number),
                      &tenths))
    return SAT_UNKNOWN_MAGNITUDE;
  return tenths * 0.1;
}

int set_found_satellite(ChartInfo* chart, const TleText* text) {
  FoundObject& found = chart->found;
  const double magnitude = get_standard_magnitude(chart, text);
  found.aux[0] = magnitude >= 990.0 ? 9990 : static_cast<int32_t>(10.0 * magnitude + 0.5);
  found.hit_kind = FOUND_SATELLITE_HIT_KIND;
  found.type = FOUND_ARTIFICIAL_SATELLITE;
  std::memset(found.text, 0, sizeof found.text);
  std::memcpy(found.text, text->name, strnlen(text->name, TLE_NAME_LENGTH));
  char* number = found.text + FOUND_SATELLITE_NUMBER_TEXT;
  std::memcpy(number, text->line1 + 2, 6);
  trim_right(number);
  char* designator = found.text + FOUND_SATELLITE_DESIGNATOR_TEXT;
  std::memcpy(designator, text->line1 + 9, 9);
  trim_right(designator);
  return 0;
}

namespace {

// Satellites drawn in the Earth's shadow take this palette index.
constexpr int SHADOW_COLOUR = 2;
// Planet options: satellites drawn as star dots sized by their magnitude.
constexpr int32_t PLANET_SATELLITES_AS_STARS = 8;
// Class mode bits of the satellites: only those of known magnitude up to the
// class limit; labels.
constexpr int32_t SATELLITE_MAGNITUDE_LIMITED = 2;
constexpr int32_t SATELLITE_LABELS = 4;
// Farther than this (Earth radii, squared) a satellite is not drawn.
constexpr double MAX_DRAWN_DISTANCE2 = 4900.0;
constexpr double AU_PER_EARTH_RADIUS = 1.0 / EARTH_RADII_PER_AU;
constexpr const char* DEFAULT_SATELLITE_SYMBOL = "f3;-15,-7;15,-7;0,15;";
// The full size of the satellite symbol (32 symbol units), pixels.
constexpr double SATELLITE_SYMBOL_PIXELS = 16.0;

// Palette index 0 is the background, the colour that erases: a class
// left without a colour of its own (as a new chart's is) draws its
// satellites in yellow, so that every satellite placed is seen.
constexpr int UNSET_CLASS_COLOUR = 0;
constexpr int DEFAULT_SATELLITE_COLOUR = 4;

int satellite_colour(const ChartInfo* chart) {
  const int colour = chart->class_display.first_colours[CLASS_SATELLITES];
  return colour == UNSET_CLASS_COLOUR ? DEFAULT_SATELLITE_COLOUR : colour;
}

// The label of the chart's label choice: the name, the catalogue number with
// its classification, or the international designator; trailing blanks
// removed.
void satellite_label(const ChartInfo* chart, const TleText* text, char* out, size_t size) {
  out[0] = '\0';
  switch (chart->label_value_4) {
    case 0: satellite_plain_name(text->name, out, size); break;
    case 1:
      if (std::strlen(text->line1) >= 9) std::snprintf(out, size, "%.7s", text->line1 + 2);
      break;
    case 2:
      if (std::strlen(text->line1) >= 18) std::snprintf(out, size, "%.9s", text->line1 + 9);
      break;
    default: break;
  }
  trim_right(out);
}

// The name field of a set as the by-name search compares it: without the
// characters the link mark-up reserves.
bool name_equals(const TleText* text, const char* name) {
  char plain[TLE_NAME_LENGTH + 1];
  satellite_plain_name(text->name, plain, sizeof plain);
  return strcasecmp(plain, name) == 0;
}

bool name_begins_with(const TleText* text, const char* name) {
  char plain[TLE_NAME_LENGTH + 1];
  satellite_plain_name(text->name, plain, sizeof plain);
  return strncasecmp(plain, name, std::strlen(name)) == 0;
}

}  // namespace

void satellite_plain_name(const char* name, char* out, size_t size) {
  if (size == 0) return;
  size_t n = 0;
  for (const char* p = name; *p && n + 1 < size; ++p)
    if (*p != '^' && *p != ';') out[n++] = *p;
  out[n] = '\0';
}

int draw_satellite_symbol(ChartInfo* chart, const TleText* text, int x, int y, int in_shadow, double magnitude) {
  OutputDevice* device = chart->device;
  const int colour = in_shadow ? SHADOW_COLOUR : satellite_colour(chart);
  int offset = 6;
  if (chart->planet_flags & PLANET_SATELLITES_AS_STARS) {
    offset = draw_star(device, x, y, chart->star_mag_limit - static_cast<int>(10.0 * magnitude + 0.5), STAR_WHITE);
    set_colour(device, colour);
  } else {
    const char* symbol = get_setting("SATELLITE_SYM");
    if (!symbol || !*symbol) symbol = DEFAULT_SATELLITE_SYMBOL;
    set_colour(device, colour);
    // A fixed size in pixels: at the smallest size the symbol language
    // allows on a screen the triangle would shrink to a point.
    const double scale = std::fabs(chart->projection.scale);
    draw_symbol(chart, symbol, x, y, scale > 0.0 ? SATELLITE_SYMBOL_PIXELS / scale : 0.0, 0.0);
  }
  if (chart->class_display.mode_words[CLASS_SATELLITES] & SATELLITE_LABELS) {
    char label[TLE_NAME_LENGTH + 1];
    satellite_label(chart, text, label, sizeof label);
    place_label_colour(device, label, x, y, colour, offset, 0);
  }
  return 0;
}

int track_satellite(ChartInfo* chart, const TleText* text, const TleElements* elements, const double* times,
                    const double observers[][3]) {
  const bool limited = (chart->class_display.mode_words[CLASS_SATELLITES] & SATELLITE_MAGNITUDE_LIMITED) != 0;
  const bool identify = chart->identify_pass != 0;
  // A day or twilight sky hides the satellites it outshines.
  const bool lit_sky = chart->device && chart->device->sky_dimming > 0;
  const bool need_magnitude = limited || identify || lit_sky || (chart->planet_flags & PLANET_SATELLITES_AS_STARS);
  int later = SAT_SUN | SAT_SHADOW;
  double standard = SAT_UNKNOWN_MAGNITUDE;
  if (need_magnitude) {
    later |= SAT_PHASE | SAT_MAGNITUDE;
    standard = get_standard_magnitude(chart, text);
  }
  if (limited && standard > 990.0) return 0;

  Sgp4State state;
  sgp4_init(&state, elements);
  int result = 0;
  for (int i = 0; times[i] != 0.0; ++i) {
    const double t = times[i];
    SatelliteState record = {};
    for (int k = 0; k < 3; ++k) record.observer[k] = observers[i][k];
    double magnitude = 0.0;
    if (compute_satellite_state(chart, t, elements, SAT_PROPAGATE, &state, &record) != 0) continue;
    compute_satellite_state(chart, t, elements, SAT_TOPOCENTRIC | SAT_DIRECTION, &state, &record);
    if (dot(record.position, record.position) > MAX_DRAWN_DISTANCE2) continue;
    const double direction[2] = {record.ra, record.dec};
    int x = 0, y = 0;
    if (project_to_pixel(chart, direction, &x, &y) != 0) continue;
    if (x <= 0 || y <= 0 || x >= chart->width || y >= chart->height) continue;
    compute_satellite_state(chart, t, elements, later, &state, &record);
    if (standard < 990.0) magnitude = record.magnitude_term + standard;
    if (limited && (magnitude == 0.0 || !(magnitude < 1e6) ||
                    static_cast<int>(10.0 * magnitude) > chart->class_display.mag_limits[CLASS_SATELLITES]))
      continue;
    if (find_body_disc_at(x, y, record.range * AU_PER_EARTH_RADIUS) >= 0) continue;
    // Of unknown brightness: as faint as any.
    const bool known = magnitude != 0.0 && magnitude < 1e6 && magnitude > -1e6;
    if (lit_sky && sky_hides_at(chart, direction, known ? static_cast<int>(10.0 * magnitude) : 9990)) continue;
    if (identify) {
      result = hit_test_point(chart, x, y);
      if (result) {
        set_found_satellite(chart, text);
        chart->found.ra = record.ra;
        chart->found.dec = record.dec;
        chart->found.magnitude =
            magnitude < 1e6 && magnitude > -1e6 ? static_cast<int32_t>(10.0 * magnitude + 0.5) : 9990;
        set_current_satellite(elements, record.range * SGP4_KM_PER_EARTH_RADIUS, standard);
      }
    } else {
      draw_satellite_symbol(chart, text, x, y, record.shadow > 0.0, magnitude);
    }
  }
  return result;
}

std::FILE* open_element_file(const char* element_file) {
  if (!element_file || !*element_file) return nullptr;
  return open_data_file(element_file, "rb");
}

int draw_satellites(ChartInfo* chart, const char* element_file, double jd, double previous_jd) {
  // Every redraw reads the whole file: from memory while it is unchanged.
  std::FILE* fp = element_file && *element_file ? open_held_data_file(element_file) : nullptr;
  if (!fp) return -1;
  const double times[3] = {jd, previous_jd, 0.0};
  double observers[2][3];
  get_observer_vector(chart, jd, observers[0]);
  get_observer_vector(chart, previous_jd, observers[1]);
  if (chart->device) set_colour(chart->device, satellite_colour(chart));
  TleText text = {};
  TleElements elements;
  long sets = 0;
  while (read_tle_set(fp, &text, &elements) == 0) {
    ++sets;
    // A set the propagator cannot use is left out without a word here:
    // the reader has said what was wrong with it.
    if (track_satellite(chart, &text, &elements, times, observers) && chart->identify_pass) {
      set_found_satellite(chart, &text);
      set_current_satellite(&elements, current_orbit.slope, current_satellite_standard_magnitude());
    }
  }
  std::fclose(fp);
  // The chart's file no longer holds a set (replaced by something else
  // since it was chosen): the user hears it once, not an empty sky.
  if (sets == 0) {
    report_refused_file(element_file, get_text(2573).value_or("it holds no valid satellite element set"));
  } else if (text.skipped > 0) {
    // Sets left out of a file that draws are said once a run for each file.
    static std::set<std::string> told;
    if (told.insert(element_file).second) {
      const std::string said =
          format_text(TEXT_SKIPPED_ELEMENT_SETS, "%s %ld %s", element_file, text.skipped, text.first_skipped)
              .value_or(std::string("Element sets of ") + element_file + " that could not be read and are not shown: " +
                        std::to_string(text.skipped) + " (the first: " + text.first_skipped + ").");
      ShowMessageBox("ZORVA", said.c_str());
    }
  }
  return 0;
}

int wildcard_match(const char* name, const char* pattern) {
  while (*name &&
         std::toupper(static_cast<unsigned char>(*name)) == std::toupper(static_cast<unsigned char>(*pattern))) {
    ++name;
    ++pattern;
  }
  if ((*name == '\0' && *pattern == '\0') || *pattern == '*') return 0;
  return -1;
}

int find_satellite_by_name(ChartInfo* chart, const char* element_file, const char* name, double* out) {
  std::FILE* fp = open_element_file(element_file);
  if (!fp) return -1;
  if (!name) name = "";
  TleText text = {};
  TleElements elements;
  bool found = false;
  // A whole name first, then the first name that begins with the query,
  // then (for a query of digits) the catalogue number of line 1.
  const bool number = *name && std::strspn(name, "0123456789") == std::strlen(name);
  for (int pass = 0; pass < (number ? 3 : 2) && !found; ++pass) {
    std::rewind(fp);
    text = TleText{};
    while (!found && read_tle_set(fp, &text, &elements) == 0) {
      if (pass == 0) found = name_equals(&text, name);
      else if (pass == 1) found = name_begins_with(&text, name);
      else found = std::atol(text.line1 + 2) == std::atol(name);
    }
  }
  std::fclose(fp);
  if (!found) return 1;
  set_current_satellite(&elements, 0.0, get_standard_magnitude(chart, &text));
  if (out) {
    double place[2];
    const int placed = get_satellite_loc(chart, chart->jd, place);
    if (placed != 0) {
      // Its elements cannot give a place now (decayed, or too far from
      // their epoch): nothing to centre on.
      debug_log("Satellite %.15s cannot be placed at JD %.5f\n", text.name, chart->jd);
      return placed == SATELLITE_LOC_DECAYED ? SATELLITE_DECAYED : SATELLITE_CANNOT_BE_PLACED;
    }
    out[0] = place[0];
    out[1] = place[1];
    set_found_satellite(chart, &text);
    set_selected_object(chart, FOUND_ARTIFICIAL_SATELLITE, 0, out);
    chart->found.ra = out[0];
    chart->found.dec = out[1];
  }
  return 0;
}
