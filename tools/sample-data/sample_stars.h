// The sample data set's Tycho/Hipparcos stars, made from the kstars star
// list: what the catalogue format needs and the list lacks is derived from
// what it has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogues/stars/tycho_record.h"
#include "datagen/tycho_writer.h"
#include "tools/sample-data/kstars.h"

namespace sample_data {

// BT and VT (thousandths of a magnitude) from V and B - V by the Tycho
// photometric relations B - V = 0.850 (BT - VT) and V = VT - 0.090 (BT - VT)
// (ESA 1997, The Hipparcos and Tycho Catalogues, ESA SP-1200, Vol. 1,
// Section 1.3, Appendix 4).  VT is then moved so that the magnitude the
// files give for BT and VT (tycho_magnitude_from_bt_vt, which refines the
// linear relation by up to 0.07 magnitude for the reddest stars) is V to the
// hundredth; a V of 0.00, which the files cannot hold (0 means no
// magnitude), is kept as 0.01.
void bt_vt_from_v_and_bv(double v, double b_v, int16_t* bt, int16_t* vt);

// The Bayer letter (1..24, alpha .. omega), its superscript (1..9, or 0)
// and the constellation number (1..88) of a genitive designation such as
// "alp2Cen" or "mu  Cep".  False, with all three 0, for any other text.
bool bayer_from_genitive(const std::string& genitive, uint8_t* bayer, uint8_t* superscript, uint8_t* constellation);

// The catalogue numbers a star of the list is known by (0: none), and the
// Hipparcos proper motions of a HIP star where they are known.
struct StarIds {
  uint32_t hip = 0, hd = 0, sao = 0, hr = 0;
  int flamsteed = 0, flamsteed_constellation = 0;  // the number and its constellation 1..88
  int bayer = 0, superscript = 0, bayer_constellation = 0;  // 0: the list's own letter
  bool hip_motion = false;
  double pm_ra = 0.0, pm_dec = 0.0;  // mas/yr, the RA motion times cos dec
};

// The star's Bayer letter (1..24), superscript and constellation (1..88):
// the one its ids carry, else the one of its genitive in the list.  False,
// with all three 0, when it has none.
bool star_bayer(const KstarsStar& star, const StarIds& ids, uint8_t* bayer, uint8_t* superscript,
                uint8_t* constellation);

// The star's motions (mas/yr, the RA motion times cos dec): the Hipparcos
// ones of a HIP star that has them, else the list's.
void star_motions(const KstarsStar& star, const StarIds& ids, double* pm_ra, double* pm_dec);
// The star's place at J1991.25 (degrees), its J2000 place carried back along
// those motions (near the poles without the RA motion).
void place_at_1991(const KstarsStar& star, const StarIds& ids, double* ra, double* dec);

// The star in the form of the catalogue files: position (carried back to
// J1991.25 before edition 8), motions, parallax, BT and VT, the spectral
// type, the Bayer designation, the catalogue numbers and the proper name
// (cut to the 14 characters a record keeps).  The GSC region and star
// number are left 0 for the caller.  A star without a HIP number keeps its
// motions in whole mas/yr, the form of such stars; a HIP star keeps them to
// 0.01 mas/yr, from the Hipparcos motions when the ids carry them.
TychoStar tycho_star_from_kstars(const KstarsStar& star, const StarIds& ids);
TychoStar tycho_star_from_kstars(const KstarsStar& star, uint32_t hd);

// Gives each star the small GSC region that holds its place and numbers
// the stars of each region from 1, brightest first; the stars end up
// sorted by region and number.  Stars of regions with more than 32767
// stars (none in the sample) would keep number 0.
void number_tycho_stars(std::vector<TychoStar>& stars);

// Magnitude cuts of the five levels (hundredths): level k holds every star
// of the catalogue not fainter than its cut.  The chart driver starts at
// level 0 for magnitude limits fainter than 8.5, at level 2 for limits
// fainter than 7.0, at level 3 for limits fainter than 5.5 and at level 4
// for the rest, so each level holds the stars of the faintest limit that
// selects it; level 1, which the driver passes over, keeps the stars to
// 10.0.
constexpr datagen::TychoLevelCuts SAMPLE_LEVEL_CUTS = {{32767, 1000, 850, 700, 550}};

// The data edition of the sample's star files.  The program takes its
// edition from the asteroid data it finds (none in the sample: edition 6),
// so the star files are written in that edition: positions at the Tycho
// epoch J1991.25, magnitudes without error codes, no parallaxes.
constexpr int SAMPLE_DATA_EDITION = 6;

}  // namespace sample_data
