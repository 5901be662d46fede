// Readers of the public star tables of Debian's stellarium-data package
// (/usr/share/stellarium/stars/default).  Each is a text file of lines that
// start with the Hipparcos (HIP) number; lines starting with '#' are
// comments.  The layouts, as the files show them:
//
//   cross-id.dat      HIP, component letter, SAO, HD, HR: five fields
//                     separated by tabs, any of the last four empty.
//   hip_pm.dat        HIP, proper motion in RA (times cos dec) and in dec,
//                     mas/yr, separated by tabs.
//   gcvs_hip_part.dat the General Catalogue of Variable Stars for the HIP
//                     stars: HIP, designation (a Greek letter in UTF-8, a
//                     Latin letter or letters, or V and a number, a blank
//                     and the constellation's abbreviation), type, maximum
//                     magnitude, a flag of the minimum (0 a magnitude, 1 an
//                     amplitude, 2 an upper limit), minimum, secondary
//                     minimum, photometric system, epoch (JD - 2400000),
//                     period (days), rise or eclipse duration (% of the
//                     period), spectral type: twelve fields by tabs.
//   wds_hip_part.dat  the Washington Double Star catalogue for the HIP
//                     stars: HIP, WDS designation, the year of the last
//                     observation, the position angle (degrees) and the
//                     separation (arcseconds) then, by tabs; -1 stands
//                     for a value not known.
//   name.fab          "HIP|designation": a Bayer designation (a Greek letter
//                     in UTF-8, an optional superscript digit, '_' and the
//                     constellation, as "β1_Cyg"), a Flamsteed number ("58_Ori",
//                     with a component as "6_Cyg_A") or a Latin letter
//                     ("g_UMa"); a star has one line per designation.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sample_data {

// A line of cross-id.dat.  A HIP number with several components has a line
// for each.
struct StellariumCrossId {
  uint32_t hip = 0;
  char component = ' ';
  uint32_t sao = 0, hd = 0, hr = 0;
};
bool parse_cross_id_line(const std::string& line, StellariumCrossId* out);

// A line of gcvs_hip_part.dat.  The fields stay texts, as the catalogue
// writes them.
struct StellariumVariable {
  uint32_t hip = 0;
  std::string designation;  // as written ("α Ori", "R And", "V335 Sgr")
  std::string type, max, min, min2, system, epoch, period, duration, spectral;
  int min_flag = 0;  // 0 magnitude, 1 amplitude, 2 fainter than
};
bool parse_variable_line(const std::string& line, StellariumVariable* out);

// A line of wds_hip_part.dat.
struct StellariumDouble {
  uint32_t hip = 0;
  std::string designation;  // hhmmm+ddmm
  int year = 0;             // 0: not known
  int position_angle = 0;   // degrees; -1: not known
  double separation = 0.0;  // arcseconds; below 0: not known
};
bool parse_double_line(const std::string& line, StellariumDouble* out);

// A line of name.fab: a Bayer letter (1..24) with its superscript (0..9),
// or a Flamsteed number; the constellation number 1..88.
struct StellariumDesignation {
  uint32_t hip = 0;
  int bayer = 0, superscript = 0, flamsteed = 0;
  int constellation = 0;
};
// False for a comment, a damaged line or a designation of another kind
// (Latin letters).
bool parse_designation_line(const std::string& line, StellariumDesignation* out);

// The Greek letter at the start of a UTF-8 text: 1 (alpha) .. 24 (omega)
// and the bytes it takes; 0 when the text does not start with one.
int greek_letter_of(const std::string& text, size_t* bytes = nullptr);

// All the tables of one folder.  A file that is missing leaves its table
// empty and is named in `missing`; lines that cannot be read are counted.
struct StellariumStarTables {
  std::vector<StellariumCrossId> cross_ids;
  std::map<uint32_t, std::pair<double, double>> motions;  // mas/yr
  std::vector<StellariumVariable> variables;
  std::vector<StellariumDouble> doubles;
  std::vector<StellariumDesignation> designations;
  std::vector<std::string> missing;
  int bad_lines = 0;
};
// False when the folder holds none of the files.
bool read_stellarium_star_tables(const std::string& folder, StellariumStarTables* out);

}  // namespace sample_data
