#include "solar/solar_system.h"

#include "engine/bodies.h"
#include "engine/menulabel.h"
#include "engine/remarks.h"
#include "solar/drawast.h"
#include "solar/drawcom.h"
#include "solar/drawsat.h"
#include "solar/ovlfuncs.h"
#include "solar/planets.h"

void register_solar_system() {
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
      .draw_satellites = draw_satellites,
      .get_satellite_loc = get_satellite_loc,
      .draw_eclipse_map = draw_eclipse_map,
  };
  MENU_LABEL_SERVICES.make_ephemeris = make_ephemeris;
  MENU_LABEL_SERVICES.check_approach_pair = check_approach_pair;
  MENU_LABEL_SERVICES.get_approach_period = get_approach_period;
  MENU_LABEL_SERVICES.open_mpcorb = open_mpcorb;
  INFO_TEXT_SERVICES.get_planet_magnitude = get_planet_magnitude;
}
