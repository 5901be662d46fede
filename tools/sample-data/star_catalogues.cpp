#include "tools/sample-data/star_catalogues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <tuple>

#include "catalogues/deepsky/variable_deepsky_layer.h"
#include "catalogues/search/star_names.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"

namespace sample_data {
namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
// Motions that differ by more than this between the list and the
// Hipparcos table are counted (the two come from different reductions).
constexpr double kMotionTolerance = 10.0;
// The Bayer-letter numbers of the GCVS: 9000 + n.
constexpr long kBayerBase = 9000;
constexpr int kSmallLatinBase = 24, kCapitalBase = 50;

std::string greek_abbrev(int letter) {
  std::string s(GREEK_LETTER_ABBREVS + 3 * (letter - 1), 3);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string abbrev_of(int constellation) { return std::string(CONSTELLATION_ABBREVS + 3 * (constellation - 1), 3); }

double motion_gap(const KstarsStar& k, const std::pair<double, double>& m) {
  return std::hypot(k.pm_ra - m.first, k.pm_dec - m.second);
}

void motions(const CatalogueStar& s, double* pm_ra, double* pm_dec) { star_motions(*s.star, s.ids, pm_ra, pm_dec); }

// The designation of a star from its Flamsteed number and Bayer letter:
// "58 alp Ori"; empty when it has neither.
std::string designation_of(const CatalogueStar& s) {
  uint8_t bayer = 0, superscript = 0, constellation = 0;
  star_bayer(*s.star, s.ids, &bayer, &superscript, &constellation);
  if (!constellation) constellation = uint8_t(s.ids.flamsteed_constellation);
  if (!constellation || (!bayer && !s.ids.flamsteed)) return "";
  std::string text;
  if (s.ids.flamsteed) text = std::to_string(s.ids.flamsteed) + " ";
  if (bayer) {
    text += greek_abbrev(bayer);
    if (superscript) text += char('0' + superscript);
    text += " ";
  }
  return text + abbrev_of(constellation);
}

// A field of the catalogue written into `width` characters, cut when longer.
std::string fitted(const std::string& text, size_t width) { return text.substr(0, width); }

}  // namespace

std::vector<StarIds> assign_star_ids(const std::vector<KstarsStar>& stars, const std::vector<uint32_t>& hd_numbers,
                                     const StellariumStarTables& t, StarIdCounts* counts) {
  StarIdCounts n;
  std::multimap<uint32_t, const StellariumCrossId*> by_hd, by_hip;
  for (const StellariumCrossId& c : t.cross_ids) {
    if (c.hd) by_hd.emplace(c.hd, &c);
    by_hip.emplace(c.hip, &c);
  }
  // The HIP numbers of each Bayer letter (constellation, letter,
  // superscript) and of each letter whatever its superscript, the Bayer
  // letters and the Flamsteed number of each HIP number.
  std::map<std::tuple<int, int, int>, std::set<uint32_t>> by_bayer;
  std::map<std::pair<int, int>, std::set<uint32_t>> by_letter;
  std::multimap<uint32_t, const StellariumDesignation*> letters;
  std::map<uint32_t, std::pair<int, int>> flamsteed;
  for (const StellariumDesignation& d : t.designations) {
    if (d.bayer) {
      by_bayer[{d.constellation, d.bayer, d.superscript}].insert(d.hip);
      by_letter[{d.constellation, d.bayer}].insert(d.hip);
      letters.emplace(d.hip, &d);
    } else if (d.flamsteed) {
      flamsteed.emplace(d.hip, std::make_pair(d.flamsteed, d.constellation));
    }
  }

  std::vector<StarIds> out(stars.size());
  std::vector<const StellariumCrossId*> lines(stars.size(), nullptr);
  std::set<uint32_t> taken;
  auto claim = [&](size_t i, const StellariumCrossId* line) {
    StarIds& ids = out[i];
    lines[i] = line;
    ids.sao = line->sao;
    ids.hr = line->hr;
    if (!ids.hd) ids.hd = line->hd;
    if (!taken.insert(line->hip).second) {
      ++n.shared;
      return false;
    }
    ids.hip = line->hip;
    return true;
  };
  // First every star by its HD number: of several lines of that number the
  // one whose HIP motion is nearest the list's (of equal ones the first,
  // the catalogue's primary).
  for (size_t i = 0; i < stars.size(); ++i) {
    out[i].hd = hd_numbers[i];
    if (!out[i].hd) continue;
    const StellariumCrossId* line = nullptr;
    double best = std::numeric_limits<double>::infinity();
    const auto range = by_hd.equal_range(out[i].hd);
    for (auto it = range.first; it != range.second; ++it) {
      const auto m = t.motions.find(it->second->hip);
      const double gap = m == t.motions.end() ? 1e9 : motion_gap(stars[i], m->second);
      if (!line || gap < best) {
        best = gap;
        line = it->second;
      }
    }
    if (line && claim(i, line)) ++n.by_hd;
  }
  // Then the others by their Bayer letter: the one HIP number of that
  // letter not yet taken whose HD number, where the table has one, is the
  // star's; failing that the one such number of the letter with any
  // superscript (the list mistakes some superscripts, as Albireo's).
  auto fits = [&](uint32_t hip, uint32_t hd) {
    if (taken.count(hip)) return false;
    const auto range = by_hip.equal_range(hip);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second->hd && hd && it->second->hd != hd) return false;
    return range.first != range.second;
  };
  for (size_t i = 0; i < stars.size(); ++i) {
    uint8_t bayer = 0, superscript = 0, constellation = 0;
    if (lines[i] || !bayer_from_genitive(stars[i].genitive, &bayer, &superscript, &constellation)) continue;
    uint32_t hip = 0;
    for (const std::set<uint32_t>* candidates :
         {&by_bayer[{constellation, bayer, superscript}], &by_letter[{constellation, bayer}]}) {
      std::vector<uint32_t> fitting;
      for (uint32_t c : *candidates)
        if (fits(c, out[i].hd)) fitting.push_back(c);
      if (fitting.size() == 1) {
        hip = fitting[0];
        break;
      }
    }
    if (!hip) continue;
    const StellariumCrossId* line = nullptr;
    const auto range = by_hip.equal_range(hip);
    for (auto it = range.first; it != range.second; ++it)
      if (!line || it->second->component == 'A') line = it->second;
    if (claim(i, line)) ++n.by_bayer;
  }

  for (size_t i = 0; i < stars.size(); ++i) {
    StarIds& ids = out[i];
    if (ids.hip) {
      if (const auto m = t.motions.find(ids.hip); m != t.motions.end()) {
        ids.hip_motion = true;
        ids.pm_ra = m->second.first;
        ids.pm_dec = m->second.second;
        if (motion_gap(stars[i], m->second) > kMotionTolerance) ++n.motion_disagreements;
      }
      if (const auto f = flamsteed.find(ids.hip); f != flamsteed.end()) {
        ids.flamsteed = f->second.first;
        ids.flamsteed_constellation = f->second.second;
        ++n.flamsteed;
      }
      // The Bayer letter the table gives the HIP number, where the list's
      // own is not one of its letters (the list's letter without a
      // superscript stands for any of them): of several, one of the star's
      // constellation and letter, one with a superscript first.
      uint8_t bayer = 0, superscript = 0, constellation = 0;
      bayer_from_genitive(stars[i].genitive, &bayer, &superscript, &constellation);
      const StellariumDesignation* chosen = nullptr;
      int best = -1;
      bool listed = false;
      const auto range = letters.equal_range(ids.hip);
      for (auto it = range.first; it != range.second; ++it) {
        const StellariumDesignation& d = *it->second;
        // A letter without a superscript is not wrong for one with.
        listed = listed || (d.constellation == constellation && d.bayer == bayer &&
                            (d.superscript == superscript || superscript == 0));
        const int score = 4 * (d.constellation == constellation) + 2 * (d.bayer == bayer) + (d.superscript != 0);
        if (score > best) {
          best = score;
          chosen = &d;
        }
      }
      if (chosen && !listed) {
        ids.bayer = chosen->bayer;
        ids.superscript = chosen->superscript;
        ids.bayer_constellation = chosen->constellation;
        if (bayer) ++n.bayer_corrected;
      }
    }
    if (ids.sao) ++n.sao;
    if (ids.hr) ++n.hr;
  }
  if (counts) *counts = n;
  return out;
}

long gcvs_sequence_number(const std::string& designation, int* constellation) {
  *constellation = 0;
  const size_t blank = designation.rfind(' ');
  if (blank == std::string::npos || blank == 0 || designation.size() != blank + 4) return 0;
  const int c = find_constellation_abbrev(designation.c_str() + blank + 1);
  if (c < 0) return 0;
  std::string star = designation.substr(0, blank);
  while (!star.empty() && star.back() == ' ') star.pop_back();
  long number = 0;
  size_t greek_bytes = 0;
  if (const int letter = greek_letter_of(star, &greek_bytes); letter && greek_bytes == star.size()) {
    number = kBayerBase + letter;
  } else if (star.size() == 1 && std::islower(static_cast<unsigned char>(star[0]))) {
    // A small Latin letter is a Bayer letter (the letter scheme ignores case).
    number = kBayerBase + kSmallLatinBase + (star[0] - 'a' + 1);
  } else if ((number = ephix::variable_star_number(star.c_str())) == 0 && star.size() == 1 && star[0] >= 'A' &&
             star[0] <= 'Q') {
    number = kBayerBase + kCapitalBase + (star[0] - 'A' + 1);
  }
  if (number > 0) *constellation = c + 1;
  return number;
}

std::string bright_star_variable_field(long sequence, int constellation) {
  if (sequence <= 0 || constellation < 1 || constellation > CONSTELLATION_COUNT) return "";
  if (sequence > kBayerBase && sequence < kBayerBase + 100)
    return printf_text("%-3ld%s", sequence - kBayerBase, abbrev_of(constellation).c_str());
  char letters[16];
  variable_star_letters(letters, sizeof letters, static_cast<int>(sequence));
  return fitted(std::string(letters) + " " + abbrev_of(constellation), 10);
}

datagen::HipStar hip_star_of(const CatalogueStar& s) {
  datagen::HipStar h;
  h.hip = s.ids.hip;
  place_at_1991(*s.star, s.ids, &h.ra, &h.dec);
  h.v = s.star->v;
  motions(s, &h.pm_ra, &h.pm_dec);
  h.parallax = h.ra_error = h.dec_error = h.parallax_error = h.pm_ra_error = h.pm_dec_error = kNoValue;
  h.b_v = s.star->b_v;
  h.spectral = s.star->spectral;
  return h;
}

datagen::BscFields bright_star_of(const CatalogueStar& s, const std::string& variable_field) {
  datagen::BscFields b;
  b.hd = int32_t(s.ids.hd);
  b.sao = int32_t(s.ids.sao);
  b.ra = s.star->ra;
  b.dec = s.star->dec;
  b.magnitude = int(std::lround(s.star->v * 100.0));
  double pm_ra, pm_dec;
  motions(s, &pm_ra, &pm_dec);
  b.pm_ra = int(std::lround(pm_ra));
  b.pm_dec = int(std::lround(pm_dec));
  const long parallax = std::lround(s.star->parallax);
  if (parallax != 0 && std::labs(parallax) < 999) {
    b.parallax = int(parallax);
    // A trigonometric parallax: the flag is set, and blank as printed.
    b.parallax_flag = ' ';
  }
  b.variable = variable_field;
  const std::string designation = designation_of(s);
  b.text = fitted(designation.empty() ? s.star->name : designation, 23);
  return b;
}

SaoRecord sao_record_of(const CatalogueStar& s) {
  SaoRecord r;
  std::memset(&r, 0, sizeof r);
  constexpr double kPlaceUnits = 268435456.0;        // 2^28 a radian
  constexpr double kMotionUnits = 2147483648.0;      // 2^31 a radian
  constexpr double kMasPerRadian = angles::ARCSECONDS_PER_RADIAN * 1000.0;
  const double ra = s.star->ra * angles::RADIANS_PER_DEGREE, dec = s.star->dec * angles::RADIANS_PER_DEGREE;
  r.ra = int32_t(std::lround(ra * kPlaceUnits));
  r.dec = int32_t(std::lround(dec * kPlaceUnits));
  double pm_ra, pm_dec;
  motions(s, &pm_ra, &pm_dec);
  // The record keeps the motion in RA itself, not times cos dec.
  const double cos_dec = std::max(std::cos(dec), 1e-6);
  // The packed field holds 18 bits (about 25"/yr).
  const long limit = (1L << 17) - 1;
  r.pm_ra = int32_t(std::clamp(std::lround(pm_ra / cos_dec / kMasPerRadian * kMotionUnits), -limit, limit));
  r.pm_dec = int32_t(std::clamp(std::lround(pm_dec / kMasPerRadian * kMotionUnits), -limit, limit));
  r.magnitude = uint16_t(std::clamp(std::lround(s.star->v * 100.0) + 200, 0L, 2047L));
  r.hr = uint16_t(s.ids.hr);
  r.spectrum[0] = s.star->spectral[0] ? s.star->spectral[0] : ' ';
  r.spectrum[1] = s.star->spectral[1] ? s.star->spectral[1] : ' ';
  r.spectrum[2] = ' ';
  return r;
}

datagen::WdsPair double_star_of(const CatalogueStar& s, const CatalogueStar* secondary,
                                 const StellariumDouble& d) {
  datagen::WdsPair p;
  p.designation = d.designation;
  if (d.year > 0) p.last_year = printf_text("%4d", d.year);
  if (d.position_angle >= 0) p.last_angle = printf_text("%3d", d.position_angle);
  // 999.9 is the most the field holds, and the table writes it for every
  // wider pair (257 pairs at exactly that value, 20 between 900 and 999.9):
  // not a separation, so none is given.
  if (d.separation >= 0 && d.separation < 999.9) p.last_separation = printf_text("%5.1f", d.separation);
  p.magnitude_a = printf_text("%5.2f", s.star->v);
  if (secondary) p.magnitude_b = printf_text("%5.2f", secondary->star->v);
  p.spectral = s.star->spectral;
  double pm_ra, pm_dec;
  motions(s, &pm_ra, &pm_dec);
  auto motion = [](double mas) {
    const long v = std::clamp(std::lround(mas), -999L, 999L);
    return printf_text("%c%03ld", v < 0 ? '-' : '+', std::labs(v));
  };
  p.pm_ra = motion(pm_ra);
  p.pm_dec = motion(pm_dec);
  return p;
}

datagen::GcvsFields variable_star_of(const CatalogueStar& s, const StellariumVariable& v, long sequence,
                                     int constellation) {
  datagen::GcvsFields g;
  g.constellation = constellation;
  g.number = sequence;
  std::string name = v.designation;
  size_t bytes = 0;
  if (const int letter = greek_letter_of(name, &bytes)) name = greek_abbrev(letter) + name.substr(bytes);
  g.name = name;
  double place[2] = {angles::wrap_two_pi(angles::TWO_PI - s.star->ra * angles::RADIANS_PER_DEGREE),
                     s.star->dec * angles::RADIANS_PER_DEGREE};
  ephix::precess_ra_dec(place, 2000.0, 1950.0);
  g.ra_hours = angles::wrap_two_pi(angles::TWO_PI - place[0]) * angles::DEGREES_PER_RADIAN / 15.0;
  g.dec = place[1] * angles::DEGREES_PER_RADIAN;
  g.dec_in_seconds = true;
  g.type = v.type;
  g.max = v.max;
  if (!v.min.empty()) {
    if (v.min_flag == 1) g.min = "(" + v.min + ")";
    else if (v.min_flag == 2) g.min = "(" + v.min;
    else g.min = v.min;
  }
  // Photometric systems of one letter; Hp (the Hipparcos magnitude) as H.
  if (v.system == "p") g.system = 'P';
  else if (!v.system.empty() && std::isalpha(static_cast<unsigned char>(v.system[0])))
    g.system = char(std::toupper(static_cast<unsigned char>(v.system[0])));
  // The epoch with its decimal point at the sixth character.
  if (!v.epoch.empty()) {
    const size_t dot = v.epoch.find('.');
    const std::string whole = v.epoch.substr(0, dot), fraction = dot == std::string::npos ? "" : v.epoch.substr(dot + 1);
    if (whole.size() <= 5 && !whole.empty()) g.epoch = printf_text("%5s.%s", whole.c_str(), fraction.c_str());
  }
  g.period = v.period;
  g.remark = v.spectral;
  if (!g.remark.empty() && g.remark[0] == ':') g.remark.erase(0, 1);
  return g;
}

}  // namespace sample_data
