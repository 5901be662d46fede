// The catalogue numbers and the catalogue files of the sample's stars that
// come from stellarium-data's star tables (tools/sample-data/stellarium.h):
// the HIP, SAO and Bright Star (HR) numbers and Flamsteed numbers of the
// kstars list's stars, and from them the Hipparcos catalogue, the Bright
// Star records, the SAO records, the double-star records with their SAO
// index and the variable-star file of the star information texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogues/search/record_lookups.h"
#include "datagen/star_catalogue_writer.h"
#include "datagen/star_remarks_writer.h"
#include "tools/sample-data/kstars.h"
#include "tools/sample-data/sample_stars.h"
#include "tools/sample-data/stellarium.h"

namespace sample_data {

struct StarIdCounts {
  int by_hd = 0;              // HIP numbers found through the star's HD number
  int by_bayer = 0;           // ... through its Bayer letter
  int shared = 0;             // HIP numbers another star of the list had already taken
  int sao = 0, hr = 0, flamsteed = 0;
  int motion_disagreements = 0;  // HIP stars whose list motion is over 10 mas/yr from the Hipparcos one
  int bayer_corrected = 0;       // HIP stars whose Bayer letter in the list is not the table's
};

// The numbers of each star of the list (same order).  First each star with
// an HD number takes the cross-identification line of that number: its
// HIP, SAO and HR numbers (of several lines, the one whose HIP motion is
// nearest the list's).  Then a star without a line takes the HIP number
// that name.fab gives its Bayer letter, with that number's line: the one
// such number not yet taken whose HD number, where the table has one, is
// the star's, else the one such number of the letter with any superscript.
// A HIP number goes to one star only, the first to claim it.  The HIP
// motions, the Flamsteed number and the Bayer letter that name.fab gives
// the HIP number travel with it.
std::vector<StarIds> assign_star_ids(const std::vector<KstarsStar>& stars, const std::vector<uint32_t>& hd_numbers,
                                     const StellariumStarTables& tables, StarIdCounts* counts = nullptr);

// The GCVS sequence number of a variable-star designation and its
// constellation (1..88): the letters R .. Z, RR .. QZ and V335 onwards by
// the letter scheme; the stars that the catalogue designates by a Bayer
// letter are numbered 9000 + n (n: 1..24 the Greek letters alpha .. omega,
// 25..50 the small Latin letters a .. z, 51..67 the capitals A .. Q), the
// numbers that the Bright Star records give as "n" and a constellation.  0
// for any other text.
long gcvs_sequence_number(const std::string& designation, int* constellation);
// The variable-star field of a Bright Star record (10 characters at most)
// that leads to that number: the letters and the constellation, or n - 9000
// in three characters and the constellation.
std::string bright_star_variable_field(long sequence, int constellation);

// A star of the list with its numbers, for the catalogue files.
struct CatalogueStar {
  const KstarsStar* star = nullptr;
  StarIds ids;
};

// The Hipparcos record of a HIP star: its place carried back to J1991.25,
// V, the Hipparcos motions, B - V and the spectral type.  The tables have
// no errors of the positions and motions, and no parallax of the reduction
// whose errors hip_plx_err.dat holds (the list's parallaxes are of another):
// those fields are left blank.
datagen::HipStar hip_star_of(const CatalogueStar& s);

// The Bright Star record of an HR star: HD and SAO numbers, J2000 place, V,
// motions, the parallax of the list, the variable-star field, and as its
// designation the Flamsteed number, Bayer letter and constellation (else
// the proper name).
datagen::BscFields bright_star_of(const CatalogueStar& s, const std::string& variable_field);

// The SAO record of an SAO star: J2000 place, motions, V, HR number and
// spectral type (no Durchmusterung number).
SaoRecord sao_record_of(const CatalogueStar& s);

// The 1996-layout double-star record of a WDS system with its primary s:
// the designation, the last year, position angle and separation of the
// measure d, the primary's V, spectral type and motions (0.001"/yr), and the
// V of the secondary when the system has one among the stars.  The table
// names no discoverer and no first observation: those fields are blank.
datagen::WdsPair double_star_of(const CatalogueStar& s, const CatalogueStar* secondary,
                                 const StellariumDouble& d);

// The variable-star record of a GCVS entry of the star for the data
// edition: B1950 place (precessed from J2000; RA to 0.1 s of time, dec to
// 1"), type, maximum, minimum (an
// amplitude in parentheses, an upper limit after '('), photometric system,
// epoch and spectral type; the name is the designation with the Greek
// letter written as the three letters of the program's Bayer names.
datagen::GcvsFields variable_star_of(const CatalogueStar& s, const StellariumVariable& v, long sequence,
                                     int constellation);

}  // namespace sample_data
