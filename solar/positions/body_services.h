// The solar-system bodies: positions for the chart's observer, the bodies
// on the drawn chart, magnitudes and a few vector helpers.  The body records
// are the engine's (engine/services/moving_bodies.h).
//
// Right ascensions exchanged here are the chart's reversed form (2 pi - RA,
// radians); Julian dates are UT.
#pragma once

#include <vector>

#include "engine/services/moving_bodies.h"

struct ChartInfo;
struct ProjectionInfo;

// The current minor-body record: the comet or asteroid get_asteroid_loc
// last computed.
extern BodyRecord CURRENT_MINOR_BODY;

// ---------------------------------------------------------------- bodies and observer

// Brings the body table to the UT date jd for the chart's observer as far as
// the chart can show it: satellites of a planet whose disc is below a pixel
// are left as they were, bodies well outside the view keep their rough
// pass.  Sets the apparent radius (pixels) of every body.  0.
int compute_all_bodies(ChartInfo* chart, double jd);
int get_planet_loc(ChartInfo* chart, int body, double jd, double out[2]);
// Visual magnitude; callers print it only below 98.  jd -1 uses the record as last computed.
double get_planet_magnitude(ChartInfo* chart, double jd, int body);
// The observer relative to the centre of the body it stands on, AU, J2000.
int get_observer_loc(ChartInfo* chart, double jd, double out[3]);
// The same for the artificial satellites: on the Earth the site stands on
// the WGS-84 ellipsoid, the figure their element sets are made for; the
// Sun, the Moon and the planets keep the program's own figure of the Earth.
int get_satellite_observer_loc(ChartInfo* chart, double jd, double out[3]);
// The one body drawn on the chart the square around whose disc reaches
// into it, or -1 when none or several do; when the chart's last identified
// object is a body or a surface feature, that body's number instead.
int find_planet_on_chart(ChartInfo* chart);
// 1 when the (reversed RA, dec) direction lies inside the view bounds of the
// projection widened by margin radians (declination ends included, RA ends
// not, RA tried also one turn up and down), else 0.
int body_in_view(const double position[2], const ProjectionInfo* projection, double margin);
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
class BodyDiscs {
 public:
  BodyDiscs();
  int at(double x, double y, double max_distance) const;

 private:
  struct Disc {
    double x, y, radius, distance;
    int body;
  };
  std::vector<Disc> discs_;
};
void get_sun_direction(double jd, double out[3], int j2000);
double cos_phase_angle(double a, double b, double c);
// Saturn's ring pole (fixed), radians: the IAU pole of Saturn at J2000,
// RA 40.589 and Dec 83.537 degrees (its drift, under 0.04 degree a century,
// is left out).
inline constexpr double SATURN_POLE_RA = 0.7084116900919784;
inline constexpr double SATURN_POLE_DEC = 1.457995697238503;
// The signed sine of the angle between the line of sight and Saturn's ring plane.
double ring_tilt_sine(const BodyRecord* record);
void rotate_radec_about_x(double out[2], const double in[2], double angle);
void vector_to_radec(double out[2], const double vector[3]);
