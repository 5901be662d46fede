/*
 * Connects the solar-system functions to the engine, which reaches them through the tables
 * MOVING_BODIES, MENU_LABEL_SERVICES and INFO_TEXT_SERVICES. The one function here computes no
 * positions itself; the work happens later, when an entry of a table is called. Small lambdas
 * stand where an entry needs an index guarded, a result unpacked or a global read at call time.
 * The tables must be filled before the engine uses these entries. The compile-time checks ahead of
 * it pin sizes and places that two sides declare separately.
 */
#include "solar/solar_system.h"

#include "engine/services/moving_bodies.h"
#include "engine/files/data_files.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/commands/menu_labels.h"
#include "engine/text/remarks.h"
#include "solar/positions/body_positions.h"
#include "solar/remarks/body_remarks.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/satellites/artificial_satellites.h"
#include "solar/remarks/ephemeris.h"
#include "solar/events/close_approaches.h"
#include "solar/events/moon_events.h"
#include "solar/events/rise_transit_set.h"
#include "solar/positions/body_services.h"
#include "solar/satellites/satellite_passes.h"
#include "solar/satellites/sgp4_propagator.h"
#include "solar/events/solar_eclipse.h"
#include "solar/observer_object.h"
#include "solar/planets/planet_services.h"
#include "solar/satellites/sun_altitude.h"
#include "solar/satellites/two_line_elements.h"

// The slots of the approach answer are named once on each side, and only this check ties the two
// sets together. If one side moved its RA slot alone, a reader would take another value for the RA
// without any warning; here the build stops instead.
static_assert(APPROACH_RESULT_SIZE == APPROACH_RESULT_DOUBLES && APPROACH_TIME == APPROACH_OUT_TIME &&
                  APPROACH_RA == APPROACH_OUT_RA && APPROACH_DEC == APPROACH_OUT_DEC,
              "the engine reads the approach answer by these places");
// The two sizes may change only together, or one side would handle a sentence longer or shorter
// than the other made.
static_assert(POSITION_SENTENCE_SIZE == TRACKING_SENTENCE_SIZE, "the handle interface hands out the whole sentence");

void register_solar_system() {
  register_working_copy_check("comets.dat", comet_file_is_whole);
  // The range is tested before the table is read: -1 or BODY_COUNT gives a radius of 0.0, and only
  // 0 to BODY_COUNT - 1 index BODY_RADIUS_M. A caller that divides by the radius must allow for
  // the zero.
  INFO_TEXT_SERVICES.body_radius_m = [](int body) {
    return body >= 0 && body < BODY_COUNT ? BODY_RADIUS_M[body] : 0.0;
  };
  // The whole table is replaced in one assignment, so an entry not named here falls back to its
  // default even if it had been set before. The entries must keep the order in which the struct
  // declares them. current_orbit_body reads current_orbit at each call, so it follows later
  // changes of the central body.
  MOVING_BODIES = {
      .compute_all_bodies = compute_all_bodies,
      .get_planet_loc = get_planet_loc,
      .get_observer_loc = get_observer_loc,
      .get_observer_object_loc = get_observer_object_loc,
      .draw_planets = draw_planets,
      .animate_planets = animate_planets,
      .draw_asteroids = draw_asteroids,
      .get_asteroid_loc = get_asteroid_loc,
      .build_asteroid_files = build_asteroid_files,
      .draw_comets = draw_comets,
      .list_comets = list_comets,
      .list_element_file_comets = list_element_file_comets,
      .draw_satellites = draw_satellites,
      .get_satellite_loc = get_satellite_loc,
      .draw_eclipse_map = draw_eclipse_map,
      .find_comet = find_comet,
      .find_satellite_by_name = find_satellite_by_name,
      .get_asteroid_name = get_asteroid_name,
      .get_sun_altitude_sine = get_sun_altitude_sine,
      .set_observer_body = set_observer_body,
      .make_position_sentence = make_position_sentence,
      .find_close_approach_after = find_close_approach_after,
      .compute_approach_elements = compute_approach_elements,
      .find_next_approach = find_next_approach,
      .open_planet_map = open_planet_map,
      .merge_orbital_elements = merge_orbital_elements,
      .holds_satellite_set = holds_tle_set,
      .run_last_minute_astrometry = run_last_minute_astrometry,
      .current_orbit_body = [] { return static_cast<int>(current_orbit.central_body); },
      .find_planet_on_chart = find_planet_on_chart,
      .planet_map_shown = planet_map_shown,
  };
  // Entries are set one by one from here on, which leaves the other entries of these tables as
  // they were; assigning a whole table would wipe them.
  MENU_LABEL_SERVICES.make_ephemeris = make_ephemeris;
  MENU_LABEL_SERVICES.check_approach_pair = check_approach_pair;
  MENU_LABEL_SERVICES.get_approach_period = get_approach_period;
  MENU_LABEL_SERVICES.open_mpcorb = open_mpcorb;
  INFO_TEXT_SERVICES.get_element_magnitude = get_element_magnitude;
  INFO_TEXT_SERVICES.get_planet_magnitude = get_planet_magnitude;
  INFO_TEXT_SERVICES.list_satellite_passes = list_satellite_passes;
  INFO_TEXT_SERVICES.search_satellite_passes = search_satellite_passes;
  INFO_TEXT_SERVICES.satellite_standard_value = current_satellite_standard_magnitude;
  // The next pass of the current satellite: rise, set and shadow change.
  INFO_TEXT_SERVICES.find_satellite_pass = [](ChartInfo* chart, double jd_from, double jd_to, double times[3],
                                              double magnitude) {
    // The elements are fetched at each call, so a change of the current satellite needs no new
    // registration.
    TleElements elements;
    current_satellite_elements(&elements);
    SatellitePass pass;
    const int kind = find_satellite_pass(chart, jd_from, jd_to, &elements, &pass, magnitude);
    // With a negative kind the times array keeps what the caller had in it, so the return value
    // must be looked at before the times are read.
    if (kind >= 0) {
      times[0] = pass.rise;
      times[1] = pass.set;
      times[2] = pass.shadow_change;
    }
    return kind;
  };
  INFO_TEXT_SERVICES.get_eclipse_circumstances = get_eclipse_circumstances;
  INFO_TEXT_SERVICES.describe_eclipse_at_point = describe_eclipse_at_point;
  INFO_TEXT_SERVICES.get_planet_surface_loc = get_planet_surface_loc;
  INFO_TEXT_SERVICES.rise_transit_set = rise_transit_set;
  INFO_TEXT_SERVICES.show_planet_remarks = [](ChartInfo* chart) { show_planet_remarks(chart); };
  INFO_TEXT_SERVICES.show_asteroid_remarks = show_asteroid_remarks;
  INFO_TEXT_SERVICES.list_jupiter_moon_events = list_jupiter_moon_events;
  INFO_TEXT_SERVICES.get_shadow_axis_point = get_shadow_axis_point;
  INFO_TEXT_SERVICES.list_moon_phases = list_moon_phases;
  INFO_TEXT_SERVICES.list_moon_perigee_apogee = list_moon_perigee_apogee;
  INFO_TEXT_SERVICES.list_moon_eclipses = list_moon_eclipses;
  INFO_TEXT_SERVICES.list_solar_eclipses = list_solar_eclipses;
  INFO_TEXT_SERVICES.hour_angle_at_altitude = parallactic_angle;
  INFO_TEXT_SERVICES.rise_set_hour_angle = rise_set_hour_angle;
  INFO_TEXT_SERVICES.get_sun_mean_longitude = get_sun_mean_longitude;
  INFO_TEXT_SERVICES.get_sun_direction = get_sun_direction;
  // The answer for a number out of range is -1 and not 0, because 0 is itself a valid body index.
  INFO_TEXT_SERVICES.body_parent = [](int body) { return body >= 0 && body < BODY_COUNT ? int(BODY_PARENT[body]) : -1; };
}
