// Readers of the public star data of Debian's kstars-data package
// (/usr/share/kstars): the star list "stars.dat", a text file of about
// 126,000 Hipparcos/Tycho-derived stars to magnitude 9, and the binary star
// files "namedstars.dat" and "unnamedstars.dat", which add HD numbers for
// the stars to magnitude 8.
//
// stars.dat: lines starting with '#' are comments; every other line has
// fixed columns (from 0):
//    0-8   RA (J2000) hhmmss.ss         10-18  Dec (J2000) +ddmmss.s
//   20-28  mu_alpha cos delta, mas/yr   29-37  mu_delta, mas/yr
//   38-44  parallax, mas                45-50  V magnitude
//   51-55  B - V                        56-57  spectral type (two characters)
//   59     multiplicity flag            60-71  variability range and period
// and from column 72, when the star has a name, ", " and the genitive
// designation (7 characters: Greek letter, superscript digit, constellation,
// as "alp2Cen"; blank when the star has only a proper name), optionally
// followed by ", " and the proper name.
//
// namedstars.dat, unnamedstars.dat (little-endian): a 124-byte description,
// the bytes "SK", a version byte, a u16 field count and that many 16-byte
// field descriptors (name[10], size u8, type u8, scale i32); a u32 count of
// index entries and the entries {u32 trixel, u32 offset, u32 record count};
// five bytes (faint magnitude i16, level u8, largest count u16); then the
// 32-byte records at the entries' offsets: RA (i32, hours x 1e6), Dec (i32,
// degrees x 1e5), dRA, dDec (mas/yr, the RA motion times cos dec), parallax
// (i32 each, x 10), HD number (i32), magnitude and B - V (i16 each, x 100),
// spectral type (2 characters), flags (u8) and a spare byte.  The places
// are those of the Hipparcos epoch J1991.25 (a fast star stands its motion
// over 8.75 years away from its place in stars.dat).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datagen/overlay_writer.h"

namespace sample_data {

struct KstarsStar {
  double ra = 0.0;        // degrees, J2000
  double dec = 0.0;       // degrees
  double pm_ra = 0.0;     // mu_alpha cos delta, mas/yr
  double pm_dec = 0.0;    // mas/yr
  double parallax = 0.0;  // mas
  double v = 0.0;         // magnitude
  double b_v = 0.0;
  char spectral[3] = {};  // as given, blanks removed
  bool multiple = false;
  std::string genitive;  // "alp2Cen", or empty
  std::string name;      // proper name, or empty
};

// One data line of stars.dat; false for a comment or a line whose columns
// do not hold numbers.
bool parse_kstars_star_line(const std::string& line, KstarsStar* out);

// The stars of a stars.dat file in file order; false with the reason in
// *error when the file cannot be read or holds no stars.  Lines that cannot
// be read are counted in *skipped.
bool read_kstars_stars(const std::string& path, std::vector<KstarsStar>* out, std::string* error,
                       int* skipped = nullptr);

// An HD number at a position of a binary star file.
struct KstarsHdStar {
  double ra = 0.0;  // degrees, equinox J2000, epoch J1991.25
  double dec = 0.0;
  double v = 0.0;
  uint32_t hd = 0;
  double pm_ra = 0.0, pm_dec = 0.0;  // mas/yr, the RA motion times cos dec
};

// The stars with an HD number of a binary star file; false with the reason
// in *error when the file is not of the layout above (its fields, index and
// records are checked against the file's size).
bool read_kstars_hd_numbers(const std::string& path, std::vector<KstarsHdStar>* out, std::string* error);

// Gives each star of the list the HD number of the nearest binary-file star
// within 2" of it, that star's place carried to J2000 by its motion, and
// within 0.5 magnitude (the two lists' magnitudes of variable and double
// stars differ by some tenths).  Returns the number of stars given one.
int match_hd_numbers(const std::vector<KstarsStar>& stars, const std::vector<KstarsHdStar>& hd,
                     std::vector<uint32_t>* numbers);

// A constellation name of the "C Western" section of "cnames.dat": its
// abbreviation ("Ser" for both Serpens parts), the name as written (in
// capitals) and the place of the name, degrees (J2000).
struct KstarsConstellationName {
  std::string abbreviation, name;
  double ra = 0.0, dec = 0.0;
};
bool read_kstars_constellation_names(const std::string& path, std::vector<KstarsConstellationName>* out,
                                     std::string* error);

// The constellation outlines of "cbounds.dat": a line ":<name>" starts the
// outline of a constellation (Serpens in its two parts, "Serpens Caput" and
// "Serpens Cauda"), each further line holds the RA (hours, J2000; below 0
// or past 24 along an outline that crosses 0 h), the declination (degrees)
// and a drawing flag; an outline ends where it began, and an outline around
// a pole reaches it along 0 h.  The names are those of the "C Western"
// section of "cnames.dat" (lines "hhmmss+ddmmss" then the abbreviation and
// the name in capitals; the Serpens parts are "SCp" and "SCd"), which gives
// their abbreviations.  False with the reason in *error when a file cannot
// be read, a name is unknown or an outline has fewer than three points.
bool read_kstars_boundaries(const std::string& cbounds, const std::string& cnames,
                            std::vector<datagen::ConstellationOutline>* out, std::string* error);

// The constellation figures of the "C Western" section of clines.dat:
// "M <HD>" starts a figure line at the star of that HD number and
// "D <HD>" draws on to the next; each line of the result is its stars' HD
// numbers in order.  False with the reason in *error when the file cannot
// be read or the section holds no line.
bool read_kstars_lines(const std::string& path, std::vector<std::vector<uint32_t>>* out, std::string* error);

// The outline of the Milky Way of "milkyway.dat": each line a letter, the
// RA (hours, J2000) and the declination (degrees); "M" and "S" start a piece
// of the outline at their point, "D" draws on to it.  Each piece of the
// result is its points as (RA in degrees, declination).  False with the
// reason in *error when the file cannot be read, a line is damaged or it
// holds no piece of two points or more.
bool read_kstars_milky_way(const std::string& path, std::vector<std::vector<std::pair<double, double>>>* out,
                           std::string* error);

}  // namespace sample_data
