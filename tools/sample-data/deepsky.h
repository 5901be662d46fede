// The sample data set's deep-sky objects, from the OpenNGC catalogue that
// Debian's kstars-data ships as the SQLite file "OpenNGC.kscat" (table cat:
// type, ra, dec in degrees J2000, magnitude, name such as "NGC 7000" or
// "M 42", catalog_identifier such as "NGC1976" or "IC0434A", major_axis and
// minor_axis in arcminutes, position_angle in degrees).
#pragma once

#include <string>
#include <vector>

namespace sample_data {

struct OpenNgcObject {
  int kind = 0;     // the catalogue's type: 3 open cluster, 4 globular, 5 nebula, 6 planetary, 7 remnant, 8 galaxy
  double ra = 0.0;  // degrees
  double dec = 0.0;
  double magnitude = 0.0;  // 0 none
  bool ic = false;
  int number = 0;                   // NGC or IC number, 0 for the Messier objects without one
  char suffix = 0;                  // letter after the number, 0 none
  bool long_suffix = false;         // more than one letter after the number
  int messier = 0;                  // from a name "M n"
  double major = 0.0, minor = 0.0;  // arcminutes, 0 none
  double pa = -1.0;                 // degrees, -1 none
  std::string name;                 // "M 42", "NGC 7000"
  std::string long_name;            // common names and cross-identifications: "Andromeda Galaxy, PGC 2557, UGC 454"
};

// The PGC number that a long name gives ("PGC 2557"), or 0.
long pgc_of_long_name(const std::string& long_name);

// The objects of the catalogue file; false with the reason in *error.
bool read_openngc(const std::string& path, std::vector<OpenNgcObject>* out, std::string* error);

// The symbol digit of a catalogue type (1 open cluster, 2 globular, 3
// nebula, 4 planetary, 5 galaxy), 0 for what the charts do not draw.
int openngc_symbol_digit(int kind);

// Writes the deep-sky files of the sample under root in data edition
// `edition`: variable\variable.lmp (its table into text\gscdata2.idx, which
// is made when missing), variable\sm_var.lmp (the objects to magnitude 11.5
// and the Messier objects), ngc2000\rngc.gaz, ngc2000\ngc2000.dat,
// text\messier.nam, the nebula list nebulae\neb.dat (a line for each NGC
// and IC nebula or remnant with a size) and the cross-catalogue index
// ngc2000\ngc2cats.idx (the PGC number of each galaxy that names one, the
// nebula-list line of each nebula).  False on a write failure; the counts go to *summary.
bool write_sample_deepsky(const std::string& root, const std::vector<OpenNgcObject>& objects, int edition,
                          std::string* summary);

// Writes the Messier objects as a user catalogue, "usercat\\messier.dat"
// under root (text records in increasing RA, in the columns of
// datagen/user_catalogue_writer.h, the kind letter G galaxy, C globular cluster, O open
// cluster, P planetary nebula, N nebula); data\\messier.tdf is its
// definition.  False on a write failure.
bool write_sample_messier_catalogue(const std::string& root, const std::vector<OpenNgcObject>& objects);

}  // namespace sample_data
