#include "solar/planets.h"

BODY_RECORD CURRENT_MINOR_BODY = {};

int get_observer_object_loc(CHART_INFO* /*chart*/, double /*jd*/, double* out) {
  // TODO: not yet built
  if (out) out[0] = out[1] = out[2] = 0.0;
  return 0;
}

int get_planet_surface_loc(CHART_INFO* /*chart*/, double /*x*/, double /*y*/, double /*out*/[2]) {
  // TODO: not yet built
  return -1;
}

double get_sun_altitude_sine(CHART_INFO* /*chart*/, double /*jd*/) {
  // TODO: not yet built
  return -1.0;
}

void get_sun_direction(double /*jd*/, double out[3], int /*j2000*/) {
  // TODO: not yet built
  out[0] = out[1] = out[2] = 0.0;
}

double get_sun_mean_longitude(double /*t_centuries*/) {
  // TODO: not yet built
  return 0.0;
}

double hour_angle_at_altitude(const double /*pos*/[2], double /*altitude*/, double /*latitude*/) {
  // TODO: not yet built
  return 0.0;
}

void rotate_radec_about_x(double out[2], const double /*in*/[2], double /*angle*/) {
  // TODO: not yet built
  out[0] = out[1] = 0.0;
}

void vector_to_radec(double out[2], const double /*vector*/[3]) {
  // TODO: not yet built
  out[0] = out[1] = 0.0;
}

int rise_transit_set(CHART_INFO* /*chart*/, double /*times*/[3], double /*alt_az*/[2], double* /*work*/) {
  // TODO: not yet built
  return -2;
}

double rise_set_hour_angle(CHART_INFO* /*chart*/, double /*jd*/, double /*h0*/, int /*which*/) {
  // TODO: not yet built
  return 0.0;
}

std::FILE* open_planet_map(int /*body*/) {
  // TODO: not yet built
  return nullptr;
}

int make_ephemeris(CHART_INFO* /*chart*/, int /*as_text*/, int /*steps*/) {
  // TODO: not yet built
  return -2;
}

void list_moon_events(CHART_INFO* /*chart*/) {
  // TODO: not yet built
}

double list_moon_phases(CHART_INFO* /*chart*/, double /*jd*/, int /*rounds*/) {
  // TODO: not yet built
  return -1.0;
}

void list_moon_perigee_apogee(CHART_INFO* /*chart*/, double /*jd*/, int /*count*/) {
  // TODO: not yet built
}
