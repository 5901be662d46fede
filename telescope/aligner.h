// Encoder telescopes and the outside telescope program.
//
// An encoder telescope (scope types 2 and 4) is tied to the sky through
// alignment stars kept in "align.dat": each Align press adds the encoder
// readings with the identified star's place in the mount's frame, and the
// aligner (an outside program, the setting ALIGNER_PROGRAM) fits a pointing
// model into "align.out" from them.  Until that file exists encoder values
// are mapped through the nearest alignment star.
//
// Scope type 3 drives the telescope through the outside "scope" program
// (the setting SCOPE_PROGRAM): the chart writes the target file "slew.dat"
// (the setting SLEW_DAT), starts the program and reads its answer from
// "slew_out.dat" (the setting SLEW_OUT_DAT).
//
// The mount's frame: sky a is the latitude-like angle (dec or altitude),
// sky b the longitude-like one (Greenwich hour angle, azimuth from the
// south, or the chart's reversed RA); encoder 1 goes with sky b and
// encoder 2 with sky a.  Positions are (reversed RA, dec) in radians, J2000.
#pragma once

#include <vector>

#include "telescope/pointing.h"

struct ChartInfo;

enum MountType : int {
  MOUNT_NONE = -1,          // no "align.dat"
  MOUNT_EQUATORIAL_HA = 0,  // equatorial, reading the hour angle
  MOUNT_ALT_AZ = 1,
  MOUNT_ALT_AZ_PLATFORM = 2,
  MOUNT_EQUATORIAL_RA = 3,  // equatorial, reading the RA
};

struct AlignData {
  int count = 0;        // stars held
  int file_count = 0;   // the count of the header (-1 asks for readings without stars)
  int mount_type = MOUNT_NONE;
  double resolution_1 = 0.0;  // encoder counts per turn
  double resolution_2 = 0.0;
  double site_latitude = 0.0;  // radians
  double site_longitude = 0.0;
  // One slot per star and a spare one for a star to be added.
  std::vector<double> encoder_1, encoder_2, sky_a, sky_b;
};

constexpr const char* ALIGN_DAT = "align.dat";
constexpr const char* ALIGN_OUT = "align.out";
constexpr const char* DEFAULT_SLEW_DAT = "slew.dat";
constexpr const char* DEFAULT_SLEW_OUT_DAT = "slew_out.dat";

// "align.dat": count 0 and mount type -1 without the file or with a header
// that cannot be read.  The count never exceeds the star lines read.
AlignData read_align_dat();

// Rewrites "align.dat" with the header and the stars.  0, or -1 (in the
// debug log) when it could not be written; the old file is then whole.
int write_align_dat(const AlignData& data);

// The pointing model of "align.out" and its site (longitude, latitude;
// radians).  0; -1 without the file; -2 for a damaged or unusable model
// (noted in the debug log).
int read_align_out(PointingModel* model, double site[2]);

// Adds the chart's found object with the two encoder readings as an
// alignment star and runs the aligner.  0; -1 when there is no mount type
// yet or "align.dat" could not be written.
int add_alignment_star(ChartInfo* chart, double encoder_1, double encoder_2);

// The position of two encoder readings (ra_dec null: into the chart
// centre).  0, or -1 without a usable alignment.
int encoders_to_sky(ChartInfo* chart, double encoder_1, double encoder_2, double* ra_dec);

// The horizon pair (azimuth from the south, altitude) of a J2000 position
// seen from the site (longitude east, latitude) at the UT JD; the field
// rotation (parallactic angle) into *rotation when it is given.
void radec_to_alt_az(double horizon[2], const double position[2], const double site[2], double* rotation, double jd);

// c0..c3 of the cubic through the values at t = 0, 1, 2, 3.
void fit_cubic(const double values[4], double c[4]);

// The first line of the scope program's answer file: a leading letter
// ('A' or above; its code into *letter) and then RA and dec in degrees, or
// without one (*letter = 0) the mount's two encoder readings.  False when
// the line holds no two numbers.
bool parse_scope_answer(const char* line, char* letter, double values[2]);

// The first line of the answer file `name` read as parse_scope_answer reads
// it; false also when the file does not open or is empty.
bool read_scope_answer(const char* name, char* letter, double values[2]);

// Writes the target file for the J2000 target.  0, or -1 when it could not
// be written.
int write_slew_dat(ChartInfo* chart, const double* target, int keep_going);
// Writes the target file's stop form (its t, s and k lines).  0 or -1.
int write_stop_slew_dat(ChartInfo* chart, int keep_going);

// Writes the target file (its stop form without a target), starts the
// outside scope program and, with an out position, waits (the chart's
// telescope time-out) for its new answer.  0 (with the J2000 position when
// one is asked for); -1 when the target file could not be written, the
// program did not start, or no usable answer came.
int run_scope_program(ChartInfo* chart, const double* target, int unused_1, int unused_2, double* out);
