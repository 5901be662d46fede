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

static_assert(APPROACH_RESULT_SIZE == APPROACH_RESULT_DOUBLES && APPROACH_TIME == APPROACH_OUT_TIME &&
                  APPROACH_RA == APPROACH_OUT_RA && APPROACH_DEC == APPROACH_OUT_DEC,
              "the engine reads the approach answer by these places");
static_assert(POSITION_SENTENCE_SIZE == TRACKING_SENTENCE_SIZE, "the handle interface hands out the whole sentence");

void register_solar_system() {
  register_working_copy_check("comets.dat", comet_file_is_whole);
  info_text_services.body_radius_m = [](int body) {
    return body >= 0 && body < BODY_COUNT ? BODY_RADIUS_M[body] : 0.0;
  };
  moving_bodies = {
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
  menu_label_services.make_ephemeris = make_ephemeris;
  menu_label_services.check_approach_pair = check_approach_pair;
  menu_label_services.get_approach_period = get_approach_period;
  menu_label_services.open_mpcorb = open_mpcorb;
  info_text_services.get_element_magnitude = get_element_magnitude;
  info_text_services.get_planet_magnitude = get_planet_magnitude;
  info_text_services.list_satellite_passes = list_satellite_passes;
  info_text_services.search_satellite_passes = search_satellite_passes;
  info_text_services.satellite_standard_value = current_satellite_standard_magnitude;
  // The next pass of the current satellite: rise, set and shadow change.
  info_text_services.find_satellite_pass = [](ChartInfo* chart, double jd_from, double jd_to, double times[3],
                                              double magnitude) {
    TleElements elements;
    current_satellite_elements(&elements);
    SatellitePass pass;
    const int kind = find_satellite_pass(chart, jd_from, jd_to, &elements, &pass, magnitude);
    if (kind >= 0) {
      times[0] = pass.rise;
      times[1] = pass.set;
      times[2] = pass.shadow_change;
    }
    return kind;
  };
  info_text_services.get_eclipse_circumstances = get_eclipse_circumstances;
  info_text_services.describe_eclipse_at_point = describe_eclipse_at_point;
  info_text_services.get_planet_surface_loc = get_planet_surface_loc;
  info_text_services.rise_transit_set = rise_transit_set;
  info_text_services.show_planet_remarks = [](ChartInfo* chart) { show_planet_remarks(chart); };
  info_text_services.show_asteroid_remarks = show_asteroid_remarks;
  info_text_services.list_jupiter_moon_events = list_jupiter_moon_events;
  info_text_services.get_shadow_axis_point = get_shadow_axis_point;
  info_text_services.list_moon_phases = list_moon_phases;
  info_text_services.list_moon_perigee_apogee = list_moon_perigee_apogee;
  info_text_services.list_moon_eclipses = list_moon_eclipses;
  info_text_services.list_solar_eclipses = list_solar_eclipses;
  info_text_services.hour_angle_at_altitude = parallactic_angle;
  info_text_services.rise_set_hour_angle = rise_set_hour_angle;
  info_text_services.get_sun_mean_longitude = get_sun_mean_longitude;
  info_text_services.get_sun_direction = get_sun_direction;
  info_text_services.body_parent = [](int body) { return body >= 0 && body < BODY_COUNT ? int(BODY_PARENT[body]) : -1; };
}
