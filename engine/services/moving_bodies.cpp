// The moving-body table and the body values the engine keeps.
#include "engine/services/moving_bodies.h"

#include "engine/chart/chart.h"
#include "engine/runtime/heap.h"

// Holds the body records and the table of function pointers through which the engine calls the
// solar-system code. The table starts out filled with small default functions that report nothing
// computed, drawn or found, so callers can call a slot without testing it for null. Outputs are
// zeroed by some defaults and left untouched by others, so a caller must look at the result before
// reading them. body_table stays null until allocate_body_table has run.
BodyRecord* body_table = nullptr;
// Zero selects map variant 0 for each body, with the feature symbol, feature name and grid bits
// clear.
uint8_t PLANET_MAP_OPTIONS[BODY_COUNT] = {};
uint32_t COMET_CHECKSUM = 0x0FFFFFFF;

namespace {

int no_bodies(ChartInfo* /*chart*/, double /*jd*/) { return 0; }

// The result is 0, so a caller cannot tell this from a computed place; the zeros at least give it
// defined values.
int no_planet_loc(ChartInfo* /*chart*/, int /*body*/, double /*jd*/, double out[2]) {
  out[0] = out[1] = 0.0;
  return 0;
}

int no_observer_loc(ChartInfo* /*chart*/, double /*jd*/, double out[3]) {
  out[0] = out[1] = out[2] = 0.0;
  return 0;
}

// Leaves out unwritten. The call with a null chart, which asks for a cached record to be freed,
// has nothing to do here.
int no_observer_object_loc(ChartInfo* /*chart*/, double /*jd*/, double* /*out*/) { return 0; }

int no_planets_drawn(ChartInfo* /*chart*/, double /*jd*/, int /*xor_mode*/) { return 0; }

int no_animation(ChartInfo* /*chart*/, double /*jd*/) { return -1; }

// Serves both draw_asteroids and draw_comets, and gives -1 in every mode, including the one that
// frees a remembered list.
int no_minor_bodies(ChartInfo* /*chart*/, double /*jd*/, int /*mode*/) { return -1; }

int no_asteroid_loc(ChartInfo* /*chart*/, long /*number*/, double /*jd*/, double* /*out*/) { return -1; }

// 0.0 lies below the 2400000 that marks success; neither count is written.
double no_asteroid_files(long* /*record_count*/, long* /*numbered_count*/) { return 0.0; }

int no_satellites(ChartInfo* /*chart*/, const char* /*element_file*/, double /*jd*/, double /*previous_jd*/) {
  return -1;
}

// -1 means the satellite cannot be propagated, as distinct from SATELLITE_LOC_DECAYED, which is
// -2.
int no_satellite_loc(ChartInfo* /*chart*/, double /*jd*/, double out[2]) {
  out[0] = out[1] = 0.0;
  return -1;
}

int no_eclipse_map(ChartInfo* /*chart*/) { return -1; }

int no_comet(ChartInfo* /*chart*/, const char* /*designation*/, double /*jd*/, double* /*out*/) { return -1; }

int no_satellite(ChartInfo* /*chart*/, const char* /*element_file*/, const char* /*name*/, double* /*out*/) {
  return -1;
}

int no_asteroid_name(ChartInfo* /*chart*/, long /*number*/, char* /*buffer*/) { return -1; }
int no_comet_list(ChartInfo* /*chart*/, int /*mag_limit*/, int /*comets_only*/) { return 0; }
// The slot returns a sine, so -1.0 puts the Sun straight below the observer, at -90 degrees.
double no_sun_altitude(ChartInfo* /*chart*/, double /*jd*/) { return -1.0; }

// The one default that changes the chart, which must therefore not be null.
int only_store_observer_body(ChartInfo* chart, int body) {
  chart->home_body = body;
  return 0;
}
int no_position_sentence(ChartInfo* /*chart*/, char* out, double /*seconds*/) {
  // Ends the string even on failure, so a caller that prints out without testing the result shows
  // nothing.
  out[0] = '\0';
  return -1;
}
int no_approach(ChartInfo* /*chart*/, double /*jd*/, double* /*out*/) { return -1; }
int no_approach_elements(ChartInfo* /*chart*/, double /*jd*/) { return -1; }
int no_next_approach(ChartInfo* /*chart*/, int /*backwards*/) { return -1; }
std::FILE* no_planet_map(int /*body*/) { return nullptr; }
// -1 and not MERGE_NO_RECORD, since the source was never read and may well hold records.
int no_element_merge(const char* /*target*/, const char* /*source*/) { return -1; }
int no_satellite_set(std::FILE* /*file*/) { return -1; }
int no_astrometry(ChartInfo* /*chart*/, const char* /*file*/, long /*number*/, double* /*out*/) { return -1; }
int orbit_about_the_sun() { return BODY_SUN; }
int no_planet_on_chart(ChartInfo* /*chart*/) { return -1; }

}  // namespace

// Give each new slot of MovingBodyTable an entry here, in the order of declaration; one left out
// would be a null pointer and calling it would crash.
const MovingBodyTable EMPTY_MOVING_BODIES = {
    .compute_all_bodies = no_bodies,
    .get_planet_loc = no_planet_loc,
    .get_observer_loc = no_observer_loc,
    .get_observer_object_loc = no_observer_object_loc,
    .draw_planets = no_planets_drawn,
    .animate_planets = no_animation,
    .draw_asteroids = no_minor_bodies,
    .get_asteroid_loc = no_asteroid_loc,
    .build_asteroid_files = no_asteroid_files,
    .draw_comets = no_minor_bodies,
    .list_comets = no_comet_list,
    .list_element_file_comets = [](ChartInfo*) { return 0; },
    .draw_satellites = no_satellites,
    .get_satellite_loc = no_satellite_loc,
    .draw_eclipse_map = no_eclipse_map,
    .find_comet = no_comet,
    .find_satellite_by_name = no_satellite,
    .get_asteroid_name = no_asteroid_name,
    .get_sun_altitude_sine = no_sun_altitude,
    .set_observer_body = only_store_observer_body,
    .make_position_sentence = no_position_sentence,
    .find_close_approach_after = no_approach,
    .compute_approach_elements = no_approach_elements,
    .find_next_approach = no_next_approach,
    .open_planet_map = no_planet_map,
    .merge_orbital_elements = no_element_merge,
    .holds_satellite_set = no_satellite_set,
    .run_last_minute_astrometry = no_astrometry,
    .current_orbit_body = orbit_about_the_sun,
    .find_planet_on_chart = no_planet_on_chart,
    .planet_map_shown = [](int) { return 0; },
};

// A copy, so filling its slots leaves EMPTY_MOVING_BODIES as it was. Keep it below that
// definition, which has to be initialised first.
MovingBodyTable MOVING_BODIES = EMPTY_MOVING_BODIES;

// Reads the slot at each call, so a layer list holding this function follows whatever is
// registered later.
int eclipse_map_layer(ChartInfo* chart) { return MOVING_BODIES.draw_eclipse_map(chart); }

int allocate_body_table() {
  // A repeated call keeps the existing records. In a new table computed_jd and computed_pass are
  // 0, which marks each body as not yet computed.
  if (!body_table) body_table = static_cast<BodyRecord*>(MUST_CALLOC(BODY_COUNT * sizeof(BodyRecord)));
  return 0;
}
