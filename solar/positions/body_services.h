// The solar-system bodies: positions for the chart's observer, magnitudes,
// rise and set, drawing, and the Moon's events.  The body records are the
// engine's (engine/services/moving_bodies.h).
//
// Right ascensions exchanged here are the chart's reversed form (2 pi - RA,
// radians); Julian dates are UT.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/drawing/pixel_rows.h"
#include "engine/services/moving_bodies.h"

struct CHART_INFO;
struct OUTPUT_DEVICE;
struct PROJECTION_INFO;

// The current minor-body record: the comet or asteroid get_asteroid_loc
// last computed.
extern BODY_RECORD CURRENT_MINOR_BODY;

// ---------------------------------------------------------------- bodies and observer

// Brings the body table to the UT date jd for the chart's observer as far as
// the chart can show it: satellites of a planet whose disc is below a pixel
// are left as they were, bodies well outside the view keep their rough
// pass.  Sets the apparent radius (pixels) of every body.  0.
int compute_all_bodies(CHART_INFO* chart, double jd);
int get_planet_loc(CHART_INFO* chart, int body, double jd, double out[2]);
// Visual magnitude; callers print it only below 98.  jd -1 uses the record as last computed.
double get_planet_magnitude(CHART_INFO* chart, double jd, int body);
// The observer relative to the centre of the body it stands on, AU, J2000.
int get_observer_loc(CHART_INFO* chart, double jd, double out[3]);
// The same for the artificial satellites: on the Earth the site stands on
// the WGS-84 ellipsoid, the figure their element sets are made for; the
// Sun, the Moon and the planets keep the program's own figure of the Earth.
int get_satellite_observer_loc(CHART_INFO* chart, double jd, double out[3]);
// With a null chart it frees its cached record of the object the observer rides on.
int get_observer_object_loc(CHART_INFO* chart, double jd, double* out);
// The observer moves to another body (3 = Earth): every record is computed
// anew at the next drawing.  0.
int set_observer_body(CHART_INFO* chart, int body);
// The one body drawn on the chart the square around whose disc reaches
// into it, or -1 when none or several do; when the chart's last identified
// object is a body or a surface feature, that body's number instead.
int find_planet_on_chart(CHART_INFO* chart);
// 1 when the body's disc was last drawn larger than the smallest planet
// size (MIN_PLANET_SIZE), so that its map and features show; else 0.
int planet_map_shown(int body);
// 1 when the (reversed RA, dec) direction lies inside the view bounds of the
// projection widened by margin radians (declination ends included, RA ends
// not, RA tried also one turn up and down), else 0.
int body_in_view(const double position[2], const PROJECTION_INFO* projection, double margin);
// Of the bodies drawn on the chart that are nearer the observer than
// max_distance (AU) and whose disc holds the pixel (x, y) strictly inside,
// the nearest (of equally near ones the lowest-numbered), or -1.  Callers
// pass the distance of an object to learn whether a nearer disc hides it,
// or 1e20 for any disc.
int find_body_disc_at(double x, double y, double max_distance);
// The discs of the bodies drawn on the chart as they are when it is made,
// gathered once for a pass that asks find_body_disc_at of many points (one
// for each asteroid or comet): at() gives what find_body_disc_at gives
// while the body table stays as it was.
class BODY_DISCS {
 public:
  BODY_DISCS();
  int at(double x, double y, double max_distance) const;

 private:
  struct DISC {
    double x, y, radius, distance;
    int body;
  };
  std::vector<DISC> discs_;
};
// The body whose drawn disc holds the pixel (x, y; y counted from the
// bottom, as projections give it) with the planetographic east longitude
// (-pi..pi) and latitude there, radians; -1 when no disc holds it or the
// body has no orientation.
int get_planet_surface_loc(CHART_INFO* chart, double x, double y, double out[2]);
double get_sun_altitude_sine(CHART_INFO* chart, double jd);
void get_sun_direction(double jd, double out[3], int j2000);
// The Sun's mean longitude for T Julian centuries from J2000, radians.
double get_sun_mean_longitude(double t_centuries);
double cos_phase_angle(double a, double b, double c);
// Saturn's ring pole (fixed), radians: the IAU pole of Saturn at J2000,
// RA 40.589 and Dec 83.537 degrees (its drift, under 0.04 degree a century,
// is left out).
inline constexpr double SATURN_POLE_RA = 0.7084116900919784;
inline constexpr double SATURN_POLE_DEC = 1.457995697238503;
// The signed sine of the angle between the line of sight and Saturn's ring plane.
double ring_tilt_sine(const BODY_RECORD* record);
void rotate_radec_about_x(double out[2], const double in[2], double angle);
void vector_to_radec(double out[2], const double vector[3]);

// ---------------------------------------------------------------- rise, transit and set

// Rise, set and upper transit (UT Julian dates, times[0..2]) of the chart's
// found object for the observer on the Earth, around the drawn time: the
// rise before and the set after the transit nearest it, between the lower
// transits either side.  A moving body's events are refined to a second on
// its apparent place, and it gets no rise or set where it does not cross
// the altitude in that passage.  horizon = its
// azimuth (from the north when the chart's azimuth convention is 0, else
// from the south; 0..2 pi) and geometric altitude at the drawn time,
// of_date = its (reversed RA, dec) of the date.  For the Sun it fills the
// chart's twilight table.  The result is a RiseSetResult: RISES_AND_SETS;
// STAYS_UP (transit only); STAYS_DOWN (transit = the drawn time); RISES_ONLY
// (rise and transit: it rises and stays up), SETS_ONLY (transit and set: it
// sets and stays down); RISE_SET_NOT_APPLICABLE (observer not on the
// Earth's surface, an overlay element), nothing written.  An artificial
// satellite gets RISES_AND_SETS with its horizon place and of_date only.
int rise_transit_set(CHART_INFO* chart, double times[3], double horizon[2], double of_date[2]);
// The hour-angle error (degrees, -180..180) of the found object's apparent
// place at jd for the event which (1 rise, 0 set, anything else transit)
// at the altitude h0 (radians); divided by the rate of the hour angle it is
// the time still to go, in days.
double rise_set_hour_angle(CHART_INFO* chart, double jd, double h0, int which);
// The cosine of the hour angle at which an object of declination dec
// stands at the altitude h0 seen from latitude (not guarded against a
// latitude or declination of 90 degrees).
double cos_rise_hour_angle(double h0, double latitude, double dec);
// With p = (azimuth from the south, altitude) of an object, a the
// observer's latitude and b the object's declination of date: the
// parallactic angle (radians, -pi..pi), positive west of the meridian; 0 at
// the zenith.
double parallactic_angle(const double p[2], double a, double b);

// ---------------------------------------------------------------- drawing

int draw_planets(CHART_INFO* chart, double jd, int xor_mode);
int animate_planets(CHART_INFO* chart, double jd);
// The body's surface-map file for its current variant, open "rb": the bare
// name in the working folder, then through the cache folder and the data
// folders; null when neither opens.
std::FILE* open_planet_map(int body);
// The ephemeris of the found object (solar/remarks/ephemeris.h) over |steps| + 1
// times from the chart's time by its time step (backwards for steps < 0):
// as_text writes a table into "remarks.txt", else the track is appended to
// "tracks.uov".  0; -2 when the found object has no ephemeris (nothing
// written); -1 for a step count of 0 or beyond 7999 in size, no memory, or
// a track that could not be written (reported).
int make_ephemeris(CHART_INFO* chart, int as_text, int steps);
