// The pointing model of an encoder telescope: the map from its two encoder
// values to the two angles of the mount's frame and back.  The latitude-like
// angle is the dec or the altitude, the longitude-like angle the hour angle,
// the azimuth or the RA.  Its 17 coefficients come from "align.out", which
// the aligner fits to the alignment stars.
#pragma once

#include <array>

constexpr int POINTING_TERMS = 17;

// m0..m16, in the order of their lines in "align.out":
//  m0, m1      scale and offset of the latitude-like axis (of encoder 2)
//  m2, m3      scale and offset of the longitude-like axis (of encoder 1)
//  m4, m5      rotations of the result about the second, then the first axis
//  m6          tilt between the two axes (0 = none)
//  m7, m10, m11, m12   cos u, sin u, cos 2u, sin 2u terms of the latitude-like axis
//  m15, m16    cos 2v, sin 2v terms of the latitude-like axis
//  m8, m9, m13, m14    cos v, sin v, cos 2v, sin 2v terms of the longitude-like axis
struct PointingModel {
  std::array<double, POINTING_TERMS> m{};
};

// A model that both maps can use: finite terms, non-zero scales m0 and m2
// (the inverse divides by them) and a tilt of less than a quarter turn.
bool pointing_model_usable(const PointingModel& model);

// The mount angles (radians) of two encoder values.  0, or -1 (outputs
// untouched) for a model that is not usable or angles that overflow.
int apply_pointing_model(const PointingModel& model, double encoder_1, double encoder_2, double* latitude_like,
                         double* longitude_like);

// The encoder values of two mount angles (radians): one first-order step,
// not iterated.  0, or -1 (outputs untouched) for a model that is not usable
// or values that overflow.
int invert_pointing_model(const PointingModel& model, double latitude_like, double longitude_like, double* encoder_1,
                          double* encoder_2);

// The unit vector (cos l cos b, sin l cos b, sin b).
void spherical_to_unit_vector(double out[3], double longitude, double latitude);
