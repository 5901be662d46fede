// Writers of the Minor Planet Center's publication formats the program
// reads: observation lines of the 80-column format, the older short
// one-line asteroid elements, the one-line comet elements and the
// "Orbital elements:" blocks of the circulars.  (MPCORB lines are in
// minor_body_writer.h.)
#pragma once

#include <string>

#include "datagen/minor_body_writer.h"

namespace datagen {

// One observation: the designation columns as given (five characters of
// packed number, seven of provisional designation), the date (day with
// fraction, UT), the true RA (hours) and dec (degrees) of J2000 and the
// station code; note2 is the observation type of column 14 ('C' CCD, 'S'
// satellite, 'R' radar, 'V' roving observer, ...).  80 characters.
struct MpcObservationEntry {
  std::string number = "00001";
  std::string provisional;
  char discovery = ' ';
  char note2 = 'C';
  int year = 2022, month = 8;
  double day = 9.0;
  double ra_hours = 0.0, dec_degrees = 0.0;
  double magnitude = 8.0;
  std::string station = "500";
};
std::string mpc_observation_line(const MpcObservationEntry& o);

// The older short one-line asteroid elements: packed designation 0-6, H
// 8-11, G 14-17, packed epoch 19-23, M 25-31, peri 33-39, node 41-47, i
// 49-55, e 57-63, a from 65 (a readable name after it).  Longer than 80
// characters.
std::string short_asteroid_element_line(const std::string& packed, const MpcorbEntry& x);

// The one-line comet elements: number and orbit type in 0-4, the packed
// provisional designation 5-11, perihelion date 14-28, q 30, e 41, peri 51,
// node 61, i 71, epoch 81-88, H 91, K 96, the designation and name from
// 102.
struct CometElementsEntry {
  std::string number_and_type = "    C";
  std::string packed;
  int year = 2000, month = 1;
  double day = 1.0;
  double q = 1.0, e = 0.9, peri = 0.0, node = 0.0, incl = 0.0;
  int epoch_year = 2022, epoch_month = 1, epoch_day = 1;
  double h = 10.0, k = 10.0;
  bool magnitudes = true;
  std::string name;
};
std::string comet_element_line(const CometElementsEntry& c);

// An "Orbital elements:" block, the lines separated by "\n".  An asteroid
// block gives its epoch date, M, a by n and H and G; a comet block its
// perihelion date T and q, without magnitudes.
std::string asteroid_element_block(const std::string& name, const MpcorbEntry& x, double n_degrees_per_day);
std::string comet_element_block(const std::string& name, int year, int month, double day, double q, double e,
                                double peri, double node, double incl, const std::string& reference);

}  // namespace datagen
