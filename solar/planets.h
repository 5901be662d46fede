// The solar-system bodies: their records, positions for the chart's
// observer, magnitudes, rise and set, drawing, and the Moon's events.
// Right ascensions exchanged here are the chart's reversed form (2 pi - RA,
// radians); Julian dates are UT.
#pragma once

#include <cstdint>
#include <cstdio>

struct CHART_INFO;
struct OUTPUT_DEVICE;

constexpr int BODY_COUNT = 96;
constexpr int BODY_SUN = 0;
constexpr int BODY_EARTH = 3;
constexpr int BODY_MOON = 10;

// One solar-system body as last computed for a chart.  The solar-system
// code keeps further values of its own behind these.
struct BODY_RECORD {
  double ecliptic_lon;  // heliocentric ecliptic longitude, radians
  double ecliptic_lat;  // heliocentric ecliptic latitude, radians
  double r;             // heliocentric distance, AU (0 for the Sun)
  double relative[3];   // position relative to the observer, AU
  double distance;      // distance from the observer, AU
  double position[3];   // heliocentric equatorial J2000 position, AU
  double computed_jd;   // JD of the last computation, 0 = none
  double ra;            // seen by the observer
  double dec;
  double disc_x;  // centre of the disc on the chart, pixels
  double disc_y;
  double disc_radius;     // pixels
  int32_t body;           // the body number
  int32_t computed_pass;  // pass of the last computation, 0 = none
  int32_t in_view;        // 1 when the body was drawn on the chart
  int32_t file_missing;   // 1 when its tabulated file gave no exact value
};

// The current minor-body record: the comet or asteroid get_asteroid_loc
// last computed.
extern BODY_RECORD CURRENT_MINOR_BODY;

// One byte per body: low four bits the surface-map variant shown, bit value
// 16 surface features drawn.
extern uint8_t PLANET_MAP_CHOICES[BODY_COUNT];

// ---------------------------------------------------------------- bodies and observer

int compute_all_bodies(CHART_INFO* chart, double jd);
int get_planet_loc(CHART_INFO* chart, int body, double jd, double out[2]);
// Visual magnitude; callers print it only below 98.  jd -1 uses the record as last computed.
double get_planet_magnitude(CHART_INFO* chart, double jd, int body);
int get_observer_loc(CHART_INFO* chart, double jd, double out[3]);
// With a null chart it frees its cached record of the object the observer rides on.
int get_observer_object_loc(CHART_INFO* chart, double jd, double* out);
void set_observer_body(CHART_INFO* chart, int body);
int find_planet_on_chart(CHART_INFO* chart);
int get_planet_surface_loc(CHART_INFO* chart, double x, double y, double out[2]);
double get_sun_altitude_sine(CHART_INFO* chart, double jd);
void get_sun_direction(double jd, double out[3], int j2000);
double get_sun_mean_longitude(double t_centuries);
double hour_angle_at_altitude(const double pos[2], double altitude, double latitude);
double cos_phase_angle(double a, double b, double c);
void rotate_radec_about_x(double out[2], const double in[2], double angle);
void vector_to_radec(double out[2], const double vector[3]);
// 0 rises and sets, 1 stays up, -1 stays down, -2 does not apply.
int rise_transit_set(CHART_INFO* chart, double times[3], double alt_az[2], double* work);
double rise_set_hour_angle(CHART_INFO* chart, double jd, double h0, int which);

// ---------------------------------------------------------------- drawing

int draw_planets(CHART_INFO* chart, double jd, int xor_mode);
int animate_planets(CHART_INFO* chart, double jd);
void draw_pixel_row(OUTPUT_DEVICE* device, int x, int y, int count, uint8_t* rgb);
std::FILE* open_planet_map(int body);
// 0; -2 when the found object has no ephemeris.
int make_ephemeris(CHART_INFO* chart, int as_text, int steps);

// ---------------------------------------------------------------- Moon events

void list_moon_events(CHART_INFO* chart);
// The Moon's age in days; 30.0 for 0 rounds; -1.0 when the phase data cannot be read.
double list_moon_phases(CHART_INFO* chart, double jd, int rounds);
void list_moon_perigee_apogee(CHART_INFO* chart, double jd, int count);
