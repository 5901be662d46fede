// Apparent places: precession to the date, nutation and annual aberration,
// shared by the catalogue writers and the solar-system positions.
#pragma once

struct ChartInfo;

// out = the corrections (longitude, latitude; radians) that annual
// aberration makes to the ecliptic position of date pos (longitude,
// latitude; radians) at the JD.
void annual_aberration(double jd, const double pos[2], double out[2]);
// out = the apparent place of date (reversed RA, dec) of the J2000 place in
// (reversed RA, dec) at the UT JD: precession, and for an observer on the
// Earth nutation and annual aberration; mean = the mean place of date when
// it is not null.  in and out may be the same pair.
void apparent_place(ChartInfo* chart, double out[2], double mean[2], const double in[2], double jd);
// The Greenwich apparent sidereal time of the UT JD, radians: the mean one
// and the equation of the equinoxes, the sidereal time that goes with the
// apparent place.
double apparent_sidereal_time(double jd);
