// Close approaches, eclipses and occultations of the pair of objects last
// selected on a chart, and the eclipse tables.  The eclipse elements are the
// engine's (engine/services/moving_bodies.h); the solar-eclipse map and the local
// circumstances that read them are in solar/events/solar_eclipse.h.
//
// The pair is entries 0 (the first object) and 1 (the second) of the
// chart's selected kinds, numbers and positions.  Dates are UT Julian dates,
// right ascensions the chart's reversed form.
#pragma once

#include "engine/services/moving_bodies.h"

struct ChartInfo;

// The result of refine_close_approach.
enum ApproachResultFields {
  APPROACH_SEPARATION = 0,       // radians: RA difference times the cosine of the mean dec, with the dec difference
  APPROACH_TIME = 1,             // UT Julian date of the closest approach
  APPROACH_RA = 2,               // the second object's place then
  APPROACH_DEC = 3,              //
  APPROACH_SECOND_DISTANCE = 4,  // AU; 10000 for a fixed object, 0 for an artificial satellite
  APPROACH_FIRST_DISTANCE = 5,   //
  APPROACH_RESULT_SIZE = 6,
};

// Classes of the objects of a pair (get_approach_class).
constexpr int APPROACH_UNUSABLE = -1;
constexpr int APPROACH_FIXED = 0;
constexpr int APPROACH_PLANET = 1;
constexpr int APPROACH_MINOR = 2;

// The distance, AU, given to a fixed object.
constexpr double APPROACH_FIXED_DISTANCE = 10000.0;

// The span of dates (UT JD, years -2000 to 3000) over which the theories of
// the bodies hold; the event stepper gives up when it leaves it.
constexpr double APPROACH_EARLIEST_JD = 990557.5;
constexpr double APPROACH_LATEST_JD = 2816787.5;

// The date the last refinement reached (set by every refine_close_approach,
// also by one that failed to converge); 0 before the first.
extern double LAST_REFINED_APPROACH_JD;

// 1, 0, 2 or -1 (the APPROACH_ classes) of a found-object type code.
int get_approach_class(int type);
// 1 when the chart's pair is usable: both classes known, not both fixed,
// not both minor objects, not the same planet twice; else 0.
int check_approach_pair(ChartInfo* chart);
// The pair's search period in days for an observer on the Earth: the Moon
// and the Sun 29.5, the Moon and anything else 27.3, the Sun and Mercury
// 115.8774771, the Sun and Venus 583.9213611; 0.0 otherwise.
double get_approach_period(ChartInfo* chart);
// The place (position in: the object's stored place) and distance (AU, may
// be null) of an object at jd.  0 for the four moving kinds (planets,
// asteroids, comets, artificial satellites); -1 for any other type (the
// position untouched, the distance 10000); -2 for a moving object whose place
// cannot be computed (its position untouched).
int get_approach_object_loc(ChartInfo* chart, double jd, int type, long number, double position[2],
                            double* distance);
// The radius of an object in AU; 0.0 for a type without one.
double get_approach_body_radius(int type, long number);
// The distance (AU) from the Earth's centre of the nearest point of the
// shadow cone of two objects of radii r1, r2 (AU) at distances d1, d2 (AU)
// separated by sep (radians); outer nonzero for the outer-contact
// (penumbral) cone.  The cone reaches the Earth when this is not above the
// Earth's radius.
double shadow_cone_distance(double r1, double r2, double d1, double d2, double sep, int outer);
// The time of least separation of the pair near jd into out
// (APPROACH_RESULT_SIZE doubles).  0 converged; 1 the step limit ended the
// iteration (out holds the last step); -1 the two objects do not move
// relative to each other, or a moving object's place cannot be computed.
int refine_close_approach(ChartInfo* chart, double jd, double out[APPROACH_RESULT_SIZE]);
// The first least separation of the pair after jd (later than jd by more
// than a minute; a second for an artificial satellite), into out
// (APPROACH_RESULT_SIZE doubles): the pair's separation is followed forward
// in steps short enough for its motion, the least found to a second.  0 found; 1 none within the search's reach (two months with the
// Moon, three days with an artificial satellite, two centuries otherwise);
// -1 an unusable pair, a place that cannot be computed, or the user's abort.
int find_close_approach_after(ChartInfo* chart, double jd, double out[APPROACH_RESULT_SIZE]);
// The cubic through four samples at -3, -1, 1 and 3 hours into out (c0 + c1
// t + c2 t^2 + c3 t^3, t in hours).  0.
int fit_cubic_4(double s0, double s1, double s2, double s3, double out[4]);
// From the linear terms of the elements: bit 0 the penumbra touches the
// Earth, bit 1 the umbra or antumbra does.
int classify_shadow_on_earth(const BesselianElements* elements);
// Builds the chart's eclipse elements for the pair's approach near jd.  0;
// -1 when there is none whose shadow touches the Earth (the chart then holds
// no elements when it had to make them).
int compute_approach_elements(ChartInfo* chart, double jd);
// Steps from the chart's time to the next (backwards: previous) event of
// the pair, more than an hour away, and sets the chart's time to it.  0; -1
// when the pair has no period, holds an artificial satellite, the user
// aborted or the span of the theories was left.
int find_next_approach(ChartInfo* chart, int backwards);
