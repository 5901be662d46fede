// Writers of the minor-body element formats: MPCORB element lines in the
// Minor Planet Center's column layout, the element lines of comets, probes
// and element-given asteroids (name in columns 0-41, numbers in fixed
// columns after it), and the packed asteroid element files of one epoch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ephix/orbits.h"

namespace datagen {

// One asteroid's osculating elements (degrees, AU) for an MPCORB line.
struct MpcorbEntry {
  long number = 0;          // 0: unnumbered
  std::string designation;  // packed, columns 0-6 (the packed number when numbered)
  std::string name;         // readable name or provisional designation
  double h = 0.0, g = 0.15;
  int year = 2000, month = 1, day = 1;  // epoch, 0 h TT
  double m = 0.0, peri = 0.0, node = 0.0, incl = 0.0, e = 0.0, a = 1.0;
};

// (1) Ceres with the Minor Planet Center's osculating elements of epoch
// 2022 August 9.0 TT (H 3.33, G 0.12): the sample asteroid of the tests.
MpcorbEntry ceres_2022();

// The packed five-character epoch ("K2289" for 2022 August 9).
std::string packed_epoch(int year, int month, int day);
// The packed five-character number ("00433", "A0001", "~0000"); empty
// beyond the packed forms.
std::string packed_number(long number);
// One MPCORB element line without its line end: H at column 8, G 14, the
// packed epoch 20, M 26, omega 37, Omega 48, i 59, e 70, n 80, a 92, the
// readable designation with the number's ')' at column 172 and the name
// from column 174.
std::string mpcorb_line(const MpcorbEntry& entry);
// The header an MPCORB file opens with, ending in its line of dashes.
std::string mpcorb_header();

// One comet, probe or asteroid for an element line.
struct CometEntry {
  std::string name;  // at most 42 characters
  double day = 1.0;  // with fraction: the perihelion date, or the epoch of M
  int month = 1;
  long year = 2000;
  double m = 0.0, q = 1.0, e = 0.0, incl = 0.0, peri = 0.0, node = 0.0;
  double equinox = 2000.0;
  double h = 0.0, slope = 0.0;  // H and the comet's n (or G)
  char kind = ' ';              // 'A' asteroid law, 'P' probe, else comet
};

// The element line without its line end; empty when a number does not fit
// its columns.
std::string comet_line(const CometEntry& entry);
// The calendar date (day with fraction) of a JD (0 h = .0): Gregorian from
// 1582 October 15, Julian before, as the element lines take them.
void jd_to_element_date(double jd, double* day, int* month, long* year);

// The packed element file of one epoch day: the 6-byte header (epoch day,
// low 16 bits of the count) and the 24-byte records.
std::vector<uint8_t> asteroid_element_file(int32_t epoch_day, const std::vector<std::vector<uint8_t>>& records);
// The 24-byte record of elements at the file's epoch (degrees, AU).
std::vector<uint8_t> packed_asteroid_record(double m, double a, double e, double node, double peri, double incl);

// The zone index word (ASTEROID_INDEX_WORD, solar/minor_bodies/asteroid_elements.h) of an orbit
// for the days first..last (TD) as the asteroid layer reads it: the
// geocentric ecliptic longitude and latitude ranges sampled every four days
// and widened by the largest step between samples and a quarter degree,
// every longitude and latitude for a body that comes within 0.1 AU, and the
// brightest H, G magnitude (phase dimming left out, so never too faint).
// The Earth is the low-precision one of get_sun_direction at 1 AU scaled
// by its orbit's eccentricity; the margins cover its error.
uint32_t asteroid_zone_word(const OrbitElements& orbit, double first, double last, double h, double g);
// The ".lim" zone index of an epoch block: the words, little-endian, in
// record order (the working copy puts the block day in front of them).
std::vector<uint8_t> asteroid_index_file(const std::vector<uint32_t>& words);

}  // namespace datagen
