/*
 * Turns stars of the kstars list into Tycho records and then numbers them. The record builder
 * settles the motions first, because the place at J1991.25 depends on them, then derives BT and
 * VT, the magnitude and the Bayer designation. Numbering comes last and works on the whole vector
 * in place, since it needs the positions and magnitudes already stored in the records.
 */
#include "tools/sample-data/sample_stars.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "catalogues/sky/gsc_regions.h"
#include "catalogues/stars/tycho_layer.h"
#include "engine/drawing/packed_positions.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "ephix/epochs.h"

namespace sample_data {
namespace {

// The Greek letters of Bayer designations in letter order.
constexpr const char* kGreek[24] = {"alp", "bet", "gam", "del", "eps", "zet", "eta", "the", "iot", "kap", "lam", "mu",
                                    "nu",  "xi",  "omi", "pi",  "rho", "sig", "tau", "ups", "phi", "chi", "psi", "ome"};

// Saturates instead of wrapping when a value does not fit: 40000 gives 32000.
int16_t clamp16(long v) { return int16_t(v < -32000 ? -32000 : v > 32000 ? 32000 : v); }

}  // namespace

void bt_vt_from_v_and_bv(double v, double b_v, int16_t* bt, int16_t* vt) {
  long want = std::lround(v * 100.0);
  if (want == 0) want = 1;
  // BT - VT in thousandths, held fixed through the search. For V 1.00 and B - V 0.85 it is 1000,
  // so the search starts at VT 1090 with BT 2090.
  const long d = std::lround(b_v / 0.850 * 1000.0);
  const long first = std::lround(v * 1000.0 + 0.090 * double(d));
  long best = first;
  bool found = false;
  // Searches outwards from the linear estimate, so the first match is the one nearest to it, the
  // brighter on a tie. Without a match within 0.2 magnitude the estimate itself is kept.
  for (long step = 0; step <= 200 && !found; ++step) {
    for (long candidate : {first - step, first + step}) {
      const int16_t t = clamp16(candidate), b = clamp16(candidate + d);
      if (t == 0 || b == 0) continue;  // a zero would stand for a missing magnitude
      if (tycho_magnitude_from_bt_vt(b, t) == want) {
        best = candidate;
        found = true;
        break;
      }
    }
  }
  *vt = clamp16(best);
  *bt = clamp16(best + d);
}

bool bayer_from_genitive(const std::string& genitive, uint8_t* bayer, uint8_t* superscript, uint8_t* constellation) {
  *bayer = *superscript = *constellation = 0;
  // Fixed columns: three for the letter, one for the superscript or a blank, three for the
  // constellation. "mu  Cep" gives letter 12, superscript 0.
  if (genitive.size() != 7) return false;
  std::string letter = genitive.substr(0, 3);
  while (!letter.empty() && letter.back() == ' ') letter.pop_back();
  int code = 0;
  for (int i = 0; i < 24; ++i)
    if (letter == kGreek[i]) code = i + 1;
  const char digit = genitive[3];
  const int c = find_constellation_abbrev(genitive.c_str() + 4);
  // The outputs are filled only after every part has passed, so a failure leaves them all 0.
  if (code == 0 || c < 0 || (digit != ' ' && (digit < '1' || digit > '9'))) return false;
  *bayer = uint8_t(code);
  *superscript = uint8_t(digit == ' ' ? 0 : digit - '0');
  *constellation = uint8_t(c + 1);
  return true;
}

bool star_bayer(const KstarsStar& k, const StarIds& ids, uint8_t* bayer, uint8_t* superscript,
                uint8_t* constellation) {
  // Letter and constellation must both be in range, otherwise the ids' designation is passed over
  // as a whole.
  if (ids.bayer >= 1 && ids.bayer <= 24 && ids.bayer_constellation >= 1 && ids.bayer_constellation <= 88) {
    *bayer = uint8_t(ids.bayer);
    *superscript = uint8_t(std::clamp(ids.superscript, 0, 9));
    *constellation = uint8_t(ids.bayer_constellation);
    return true;
  }
  return bayer_from_genitive(k.genitive, bayer, superscript, constellation);
}

void star_motions(const KstarsStar& k, const StarIds& ids, double* pm_ra, double* pm_dec) {
  // One source serves both components, so the two are never mixed.
  const bool hip_motion = ids.hip && ids.hip_motion;
  *pm_ra = hip_motion ? ids.pm_ra : k.pm_ra;
  *pm_dec = hip_motion ? ids.pm_dec : k.pm_dec;
}

void place_at_1991(const KstarsStar& k, const StarIds& ids, double* ra, double* dec) {
  double pm_ra, pm_dec;
  star_motions(k, ids, &pm_ra, &pm_dec);
  const double years = (TYCHO_OLD_EPOCH_JD - TYCHO_J2000_JD) / epochs::DAYS_PER_JULIAN_YEAR;
  // The RA motion includes cos dec, so it is divided out to get a change in RA itself; 3.6e6 is
  // the milliarcseconds in a degree.
  const double cos_dec = std::cos(k.dec * angles::PI / 180.0);
  *ra = k.ra + (cos_dec > 1e-6 ? pm_ra * years / cos_dec / 3.6e6 : 0.0);
  *dec = std::clamp(k.dec + pm_dec * years / 3.6e6, -90.0, 90.0);
  *ra = std::fmod(*ra, 360.0);
  // fmod keeps the sign, so a star carried back across 0h comes out negative here.
  if (*ra < 0.0) *ra += 360.0;
}

TychoStar tycho_star_from_kstars(const KstarsStar& k, const StarIds& ids) {
  TychoStar s;
  std::memset(&s, 0, sizeof s);
  double pm_ra, pm_dec;
  star_motions(k, ids, &pm_ra, &pm_dec);
  // Before edition 8 positions are for J1991.25: the list's J2000 places are
  // carried back along their proper motion (8.75 years; near the poles the
  // RA motion is left out rather than divided by a vanishing cos dec).
  double ra = k.ra, dec = k.dec;
  if (SAMPLE_DATA_EDITION < 8) place_at_1991(k, ids, &ra, &dec);
  ra = std::fmod(ra, 360.0);
  if (ra < 0.0) ra += 360.0;
  // Units of 1e-7 degree. The remainder catches an RA just below 360 that rounds up to a full
  // turn, which becomes 0.
  s.ra = uint32_t(std::llround(ra * 1e7)) % 3600000000u;
  s.dec = uint32_t(std::llround((std::clamp(dec, -90.0, 90.0) + 90.0) * 1e7));
  if (ids.hip) {
    s.pm_ra = int32_t(std::lround(pm_ra * 100.0));
    s.pm_dec = int32_t(std::lround(pm_dec * 100.0));
  } else {
    // Rounded before scaling to hundredths: 12.34 is stored as 1200, where a HIP star would get
    // 1234.
    s.pm_ra = int32_t(std::lround(pm_ra)) * 100;
    s.pm_dec = int32_t(std::lround(pm_dec)) * 100;
  }
  s.parallax = clamp16(std::lround(k.parallax));
  bt_vt_from_v_and_bv(k.v, k.b_v, &s.bt, &s.vt);
  // Taken from the stored BT and VT rather than from V, so the record agrees with itself.
  s.magnitude = tycho_magnitude_from_bt_vt(s.bt, s.vt);
  s.ra_epoch = s.dec_epoch = SAMPLE_DATA_EDITION < 8 ? TYCHO_OLD_EPOCH_CODE : 100;
  s.hd = ids.hd;
  s.hip = ids.hip;
  s.sao = ids.sao;
  s.bright_star = int16_t(ids.hr);
  s.flamsteed = uint8_t(std::clamp(ids.flamsteed, 0, 255));
  std::memcpy(s.spectral, k.spectral, 2);
  star_bayer(k, ids, &s.bayer, &s.superscript, &s.constellation);
  // Must follow star_bayer, which sets the constellation to 0 when there is no Bayer letter.
  if (s.constellation == 0 && s.flamsteed) s.constellation = uint8_t(std::clamp(ids.flamsteed_constellation, 0, 88));
  std::strncpy(s.name, k.name.c_str(), TYCHO_NAME_CHARS);
  return s;
}

TychoStar tycho_star_from_kstars(const KstarsStar& k, uint32_t hd) {
  StarIds ids;
  ids.hd = hd;
  return tycho_star_from_kstars(k, ids);
}

void number_tycho_stars(std::vector<TychoStar>& stars) {
  for (TychoStar& s : stars) {
    // Converts to 1e-5 degree and takes off the 90 degree offset of the stored declination; the
    // box is one unit wide.
    const PackedRaDec lo{int32_t(s.ra / 100), int32_t(s.dec / 100) - 9000000};
    const PackedRaDec hi{lo.ra + 1, lo.dec + 1};
    int16_t region = 0;
    list_gsc_regions(&lo, &hi, &region, 1, GSC_LIST_SMALL);
    s.region = region;
  }
  // Stable, so stars of equal region and magnitude keep their input order and their numbers are
  // repeatable.
  std::stable_sort(stars.begin(), stars.end(), [](const TychoStar& a, const TychoStar& b) {
    return a.region != b.region ? a.region < b.region : a.magnitude < b.magnitude;
  });
  int number = 0;
  for (size_t i = 0; i < stars.size(); ++i) {
    // Relies on the sort having put each region's stars together: regions 5, 5, 9 give 1, 2, 1.
    number = i > 0 && stars[i].region == stars[i - 1].region ? number + 1 : 1;
    stars[i].number = int16_t(number <= 32767 ? number : 0);
  }
}

}  // namespace sample_data
