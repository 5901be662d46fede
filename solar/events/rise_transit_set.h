// The rise, transit and set of the chart's found object, the hour angle of
// an altitude and the parallactic angle.
//
// Right ascensions are the chart's reversed form (2 pi - RA, radians);
// Julian dates are UT.
#pragma once

struct ChartInfo;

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
int rise_transit_set(ChartInfo* chart, double times[3], double horizon[2], double of_date[2]);
// The hour-angle error (degrees, -180..180) of the found object's apparent
// place at jd for the event which (1 rise, 0 set, anything else transit)
// at the altitude h0 (radians); divided by the rate of the hour angle it is
// the time still to go, in days.
double rise_set_hour_angle(ChartInfo* chart, double jd, double h0, int which);
// The cosine of the hour angle at which an object of declination dec
// stands at the altitude h0 seen from latitude (not guarded against a
// latitude or declination of 90 degrees).
double cos_rise_hour_angle(double h0, double latitude, double dec);
// With p = (azimuth from the south, altitude) of an object, a the
// observer's latitude and b the object's declination of date: the
// parallactic angle (radians, -pi..pi), positive west of the meridian; 0 at
// the zenith.
double parallactic_angle(const double p[2], double a, double b);
