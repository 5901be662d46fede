/*
 * Turns the kstars data files, both text and binary, into plain vectors of stars, names, outlines
 * and lines. Each reader reports failure by returning false with a reason in *error, and by then
 * its output vector may be partly filled. The star list carries no HD numbers of its own: they
 * come from a separate binary file, and match_hd_numbers joins the two by position and magnitude
 * once both are read. Constellation outlines depend on the names file, which is read first to turn
 * each heading into an index. Right ascensions become degrees except in the boundary outlines,
 * which keep the figures as written.
 */
#include "tools/sample-data/kstars.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "platform/files/bytes.h"

namespace sample_data {
namespace {

// The number in columns [from, from + width) of a line; false when the
// field is missing or is not a number throughout (blanks around it allowed).
bool field(const std::string& line, size_t from, size_t width, double* out) {
  // The whole width must be present, so a field cut short by the end of the line fails instead of
  // giving a shortened number.
  if (line.size() < from + width) return false;
  std::string text = line.substr(from, width);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const char* begin = text.c_str() + first;
  char* end = nullptr;
  *out = std::strtod(begin, &end);
  if (end == begin) return false;
  for (; *end; ++end)
    if (*end != ' ') return false;
  // strtod also accepts "nan" and "inf", which end here. *out may have been written even when the
  // result is false, so callers must not use it then.
  return std::isfinite(*out);
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \r\n");
  return s.substr(a, b - a + 1);
}

uint32_t le32(const std::string& d, size_t at) { return get_u32le(d.data() + at); }
int16_t le16(const std::string& d, size_t at) { return get_i16le(d.data() + at); }

// Calls f on each line of a text file, its CR taken off; false with the
// reason in *error when the file cannot be read.
template <typename F>
bool for_each_line(const std::string& path, std::string* error, F&& f) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // f stops the reading by returning false, and the caller gets the same false as for an
    // unreadable file; f therefore has to fill *error itself before it does so.
    if (!f(line)) return false;
  }
  return true;
}

constexpr size_t kDescriptionBytes = 124;
constexpr size_t kFieldBytes = 16;
constexpr size_t kIndexEntryBytes = 12;
constexpr size_t kAfterIndexBytes = 5;
// Equals the sum of the sizes in kFields: six fields of 4 bytes, three of 2 and two of 1. The
// offsets used on a record follow from the same order, for instance HD at 20 after five fields of
// 4 bytes, and mag at 24.
constexpr size_t kRecordBytes = 32;

// The field layout the reader relies on: name, size.
constexpr std::pair<const char*, int> kFields[] = {
    {"RA", 4},  {"Dec", 4},      {"dRA", 4},       {"dDec", 4},  {"parallax", 4}, {"HD", 4},
    {"mag", 2}, {"bv_index", 2}, {"spec_type", 2}, {"flags", 1}, {"unused", 1},
};

}  // namespace

// Works by fixed columns and fills a local star first, so *out is untouched when the line is
// refused. Position, proper motions, parallax, magnitude and colour index are required; spectral
// type, multiple mark and names are optional and keep their defaults on a shorter line.
bool parse_kstars_star_line(const std::string& raw, KstarsStar* out) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.empty() || line[0] == '#') return false;
  KstarsStar s;
  double h, m, sec, d, dm, ds;
  if (!field(line, 0, 2, &h) || !field(line, 2, 2, &m) || !field(line, 4, 5, &sec)) return false;
  if (line.size() < 19 || (line[10] != '+' && line[10] != '-')) return false;
  if (!field(line, 11, 2, &d) || !field(line, 13, 2, &dm) || !field(line, 15, 4, &ds)) return false;
  // Seconds of 60.00 occur (values rounded up in the list): they count on
  // into the next minute.
  if (h >= 24 || m >= 60 || sec > 60 || d > 90 || dm >= 60 || ds > 60) return false;
  s.ra = 15.0 * (h + m / 60.0 + sec / 3600.0);
  // The sign is read from its own column and applied to the whole sum. Taken with the degrees it
  // would be lost for "-00", where 30 minutes must give -0.5.
  s.dec = (line[10] == '-' ? -1.0 : 1.0) * (d + dm / 60.0 + ds / 3600.0);
  if (!field(line, 20, 9, &s.pm_ra) || !field(line, 29, 9, &s.pm_dec) || !field(line, 38, 7, &s.parallax) ||
      !field(line, 45, 6, &s.v) || !field(line, 51, 5, &s.b_v))
    return false;
  if (line.size() >= 58) {
    size_t n = 0;
    // Blanks are passed over, so a lone letter in the second column still lands at the front.
    for (size_t i = 56; i < 58; ++i)
      if (line[i] != ' ') s.spectral[n++] = line[i];
  }
  s.multiple = line.size() > 59 && line[59] == '1';
  if (line.size() > 72) {
    // The text after the first comma holds the genitive, and after a second comma the proper name;
    // without the second comma the rest is all genitive and the name stays empty.
    const size_t comma = line.find(',', 60);
    if (comma != std::string::npos) {
      const std::string names = line.substr(comma + 1);
      const size_t second = names.find(',');
      s.genitive = trimmed(names.substr(0, second));
      if (second != std::string::npos) s.name = trimmed(names.substr(second + 1));
    }
  }
  *out = s;
  return true;
}

bool read_kstars_stars(const std::string& path, std::vector<KstarsStar>* out, std::string* error, int* skipped) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  out->clear();
  int bad = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    KstarsStar s;
    // A malformed line is counted, not fatal; only a file without one usable star fails.
    if (parse_kstars_star_line(line, &s)) out->push_back(s);
    else ++bad;
  }
  if (skipped) *skipped = bad;
  // getline ends the loop in the same way at the end of the file and on a read error, so the two
  // are told apart here.
  if (in.bad()) {
    *error = "cannot read " + path;
    return false;
  }
  if (out->empty()) {
    *error = path + " holds no stars";
    return false;
  }
  return true;
}

bool read_kstars_hd_numbers(const std::string& path, std::vector<KstarsHdStar>* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto fail = [&](const char* why) {
    *error = path + ": " + why;
    return false;
  };
  size_t at = kDescriptionBytes;
  if (d.size() < at + 5 || d.compare(at, 2, "SK") != 0) return fail("not a star data file");
  const size_t fields = get_u16le(d.data() + at + 3);
  at += 5;
  if (fields != std::size(kFields) || d.size() < at + fields * kFieldBytes + 4) return fail("unexpected fields");
  for (const auto& [name, size] : kFields) {
    // Comparing up to 10 characters includes the terminating zero of a shorter name, so a longer
    // name that merely starts alike is refused. The size is the byte after the name.
    if (std::strncmp(d.c_str() + at, name, 10) != 0 || uint8_t(d[at + 10]) != size) return fail("unexpected fields");
    at += kFieldBytes;
  }
  const uint32_t entries = le32(d, at);
  at += 4;
  // Dividing the bytes left, instead of multiplying the count from the file, keeps a huge count
  // from overflowing.
  if (entries > (d.size() - at) / kIndexEntryBytes) return fail("index runs past the end");
  const size_t index = at;
  const size_t data = index + entries * kIndexEntryBytes + kAfterIndexBytes;
  out->clear();
  for (uint32_t e = 0; e < entries; ++e) {
    const uint32_t offset = le32(d, index + e * kIndexEntryBytes + 4);
    const uint32_t count = le32(d, index + e * kIndexEntryBytes + 8);
    // Offsets count from the start of the file and must lie behind the index. The test against the
    // file size has to precede the subtraction, which would otherwise wrap round.
    if (offset < data || offset > d.size() || count > (d.size() - offset) / kRecordBytes)
      return fail("index entry outside the records");
    for (uint32_t k = 0; k < count; ++k) {
      const size_t r = offset + size_t(k) * kRecordBytes;
      const int32_t hd = int32_t(le32(d, r + 20));
      // Records without a positive HD number are of no use to the matching.
      if (hd <= 0) continue;
      KstarsHdStar s;
      // RA is stored in millionths of an hour and Dec in hundred-thousandths of a degree: 2000000
      // gives 30 degrees, and -1650000 gives -16.5.
      s.ra = int32_t(le32(d, r)) * 15e-6;
      s.dec = int32_t(le32(d, r + 4)) * 1e-5;
      s.v = le16(d, r + 24) * 0.01;
      s.pm_ra = int32_t(le32(d, r + 8)) * 0.1;
      s.pm_dec = int32_t(le32(d, r + 12)) * 0.1;
      s.hd = uint32_t(hd);
      out->push_back(s);
    }
  }
  return true;
}

// Gives each star the HD number of the nearest entry within 2" whose magnitude differs by at most
// 0.5, or 0 when there is none. The result runs parallel to stars, and the return value counts the
// non-zero entries. An entry is not used up by a match, so two close stars can receive the same
// number.
int match_hd_numbers(const std::vector<KstarsStar>& stars, const std::vector<KstarsHdStar>& hd,
                     std::vector<uint32_t>* numbers) {
  // Cells of 10" in RA and Dec; a star is looked for in its cell and those
  // around it that 2" on the sky can reach (more cells of RA towards the
  // poles), the cells of RA running round through 0 h.
  constexpr double kCell = 10.0 / 3600.0;
  constexpr long kRaCells = long(360.0 / kCell + 0.5);
  constexpr double kNear = 2.0 / 3600.0;
  constexpr double kMagnitude = 0.5;
  // From the binary files' epoch J1991.25 to J2000.
  constexpr double kYears = 8.75;
  auto key = [](double ra, double dec) {
    // The remainder keeps an RA of 360, which seconds of 60 at 23 h 59 m produce, from opening a
    // cell past the last one.
    return std::pair<long, long>(long(std::floor(ra / kCell)) % kRaCells, long(std::floor(dec / kCell)));
  };
  std::vector<std::pair<double, double>> places(hd.size());
  std::multimap<std::pair<long, long>, size_t> cells;
  for (size_t i = 0; i < hd.size(); ++i) {
    const double cos_dec = std::cos(hd[i].dec * angles::PI / 180.0);
    // Proper motion in RA is in milliarcseconds on the sky, hence the division by the cosine. At
    // Dec 60, 1000 a year over 8.75 years is 8.75" on the sky but 17.5" of RA. Right at a pole the
    // quotient has no meaning and the motion is left out.
    double ra = hd[i].ra + (cos_dec > 1e-6 ? hd[i].pm_ra * kYears / 3.6e6 / cos_dec : 0.0);
    ra = std::fmod(std::fmod(ra, 360.0) + 360.0, 360.0);
    places[i] = {ra, hd[i].dec + hd[i].pm_dec * kYears / 3.6e6};
    cells.emplace(key(places[i].first, places[i].second), i);
  }
  numbers->assign(stars.size(), 0);
  int matched = 0;
  for (size_t i = 0; i < stars.size(); ++i) {
    const KstarsStar& s = stars[i];
    const auto [cx, cy] = key(s.ra, s.dec);
    const double cos_dec = std::cos(s.dec * angles::PI / 180.0);
    // On the equator 2" is a fifth of a cell, so the reach is 1; at Dec 89 it is 12. Half the
    // circle is the cap, since the two sides then already cover every cell.
    const long reach = std::min(kRaCells / 2, 1 + long(kNear / std::max(cos_dec, 1e-6) / kCell));
    double best = kNear;
    for (long dx = -reach; dx <= reach; ++dx) {
      for (long dy = -1; dy <= 1; ++dy) {
        // The remainder of a negative number is negative in C++, so the count is added before the
        // second one: cell 0 with dx -1 becomes 129599.
        const auto range = cells.equal_range({((cx + dx) % kRaCells + kRaCells) % kRaCells, cy + dy});
        for (auto it = range.first; it != range.second; ++it) {
          const KstarsHdStar& h = hd[it->second];
          const auto [ra, dec] = places[it->second];
          double dra = std::fabs(ra - s.ra);
          // Takes the shorter way round, so that 359.9999 and 0.0001 are 0.0002 degrees apart.
          dra = std::min(dra, 360.0 - dra);
          const double sep = std::hypot(dra * cos_dec, dec - s.dec);
          // best starts as the search limit and shrinks with each hit, so the order of the cells
          // matters only for equal distances, where the later entry wins.
          if (sep <= best && std::fabs(h.v - s.v) <= kMagnitude) {
            best = sep;
            (*numbers)[i] = h.hd;
          }
        }
      }
    }
    if ((*numbers)[i]) ++matched;
  }
  return matched;
}

bool read_kstars_constellation_names(const std::string& path, std::vector<KstarsConstellationName>* out,
                                     std::string* error) {
  out->clear();
  bool western = false;
  const bool read = for_each_line(path, error, [&](const std::string& line) {
    if (line.rfind("C ", 0) == 0) {
      western = line == "C Western";
      return true;
    }
    int h = 0, m = 0, s = 0, d = 0, dm = 0, ds = 0;
    // Lines outside the western section or without two readable coordinates are passed over
    // silently. The length test comes first because the second scan starts at column 7.
    if (!western || line.size() < 18 || std::sscanf(line.c_str(), "%2d%2d%2d", &h, &m, &s) != 3 ||
        std::sscanf(line.c_str() + 7, "%2d%2d%2d", &d, &dm, &ds) != 3)
      return true;
    KstarsConstellationName n;
    n.abbreviation = line.substr(13, 3);
    // Both parts of Serpens go under one abbreviation, so the list can hold two entries for it,
    // each with its own position.
    if (n.abbreviation == "SCp" || n.abbreviation == "SCd") n.abbreviation = "Ser";
    n.name = trimmed(line.substr(16));
    n.ra = 15.0 * (h + m / 60.0 + s / 3600.0);
    n.dec = (d + dm / 60.0 + ds / 3600.0) * (line[6] == '-' ? -1.0 : 1.0);
    out->push_back(n);
    return true;
  });
  if (!read) return false;
  if (out->empty()) {
    *error = "no western constellation names in " + path;
    return false;
  }
  return true;
}

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Name in capitals -> constellation index, from the western section of
// cnames.dat.
bool read_constellation_names(const std::string& path, std::map<std::string, int>* out, std::string* error) {
  std::vector<KstarsConstellationName> names;
  if (!read_kstars_constellation_names(path, &names, error)) return false;
  for (const KstarsConstellationName& n : names) {
    const int index = find_constellation_abbrev(n.abbreviation.c_str());
    // Abbreviations unknown to the look-up are dropped; an outline with such a name is then
    // refused by read_kstars_boundaries.
    if (index >= 0) (*out)[upper(n.name)] = index;
  }
  if (out->empty()) {
    *error = "no western constellation names in " + path;
    return false;
  }
  return true;
}

}  // namespace

bool read_kstars_boundaries(const std::string& cbounds, const std::string& cnames,
                            std::vector<datagen::ConstellationOutline>* out, std::string* error) {
  std::map<std::string, int> names;
  if (!read_constellation_names(cnames, &names, error)) return false;
  std::ifstream in(cbounds);
  if (!in) {
    *error = "cannot read " + cbounds;
    return false;
  }
  out->clear();
  std::string line, name;
  auto finish = [&] {
    if (!out->empty() && out->back().points.size() < 3) {
      *error = "the outline of " + name + " in " + cbounds + " has fewer than three points";
      return false;
    }
    return true;
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (trimmed(line).empty()) continue;
    if (line[0] == ':') {
      // The previous outline is checked before name changes, because the error message still needs
      // the old name. The last outline has no heading after it and is checked at the return.
      if (!finish()) return false;
      name = trimmed(line.substr(1));
      const auto it = names.find(upper(name));
      if (it == names.end()) {
        *error = "unknown constellation \"" + name + "\" in " + cbounds;
        return false;
      }
      out->push_back({it->second, {}});
      continue;
    }
    double ra, dec;
    // A point ahead of the first heading has no outline to join and fails the file, as does any
    // unreadable line.
    if (out->empty() || std::sscanf(line.c_str(), "%lf %lf", &ra, &dec) != 2 || !std::isfinite(ra) ||
        !std::isfinite(dec) || std::fabs(dec) > 90.0 || std::fabs(ra) > 48.0) {
      *error = "cannot read the line \"" + line + "\" of " + cbounds;
      return false;
    }
    out->back().points.emplace_back(ra, dec);
  }
  if (out->empty()) {
    *error = "no outlines in " + cbounds;
    return false;
  }
  return finish();
}

bool read_kstars_lines(const std::string& path, std::vector<std::vector<uint32_t>>* out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  out->clear();
  std::string line;
  bool western = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line[0] == 'C' && line[1] == ' ') {
      if (western) break;  // the next culture
      western = line.substr(2) == "Western";
      continue;
    }
    if (!western || line.size() < 3 || (line[0] != 'M' && line[0] != 'D') || line[1] != ' ') continue;
    char* end = nullptr;
    const unsigned long hd = std::strtoul(line.c_str() + 2, &end, 10);
    if (end == line.c_str() + 2 || hd == 0 || hd > 0xFFFFFFFFul) continue;
    // M begins a new line of stars and D continues the last one; a D that comes first also begins
    // one, so that back() has something to refer to.
    if (line[0] == 'M' || out->empty()) out->emplace_back();
    out->back().push_back(static_cast<uint32_t>(hd));
  }
  if (out->empty()) {
    *error = "no constellation lines in the Western section of " + path;
    return false;
  }
  return true;
}

bool read_kstars_milky_way(const std::string& path, std::vector<std::vector<std::pair<double, double>>>* out,
                           std::string* error) {
  out->clear();
  const bool read = for_each_line(path, error, [&](const std::string& line) {
    if (trimmed(line).empty() || line[0] == '#') return true;
    char letter = 0;
    double ra = 0.0, dec = 0.0;
    char rest = 0;
    // The fourth conversion is there to fail: a result of exactly 3 means that nothing but white
    // space follows the Dec.
    if (std::sscanf(line.c_str(), " %c %lf %lf %c", &letter, &ra, &dec, &rest) != 3 ||
        (letter != 'M' && letter != 'S' && letter != 'D') || !std::isfinite(ra) || !std::isfinite(dec) || ra < 0.0 ||
        ra > 24.0 || std::fabs(dec) > 90.0 || (letter == 'D' && out->empty())) {
      *error = "cannot read the line \"" + line + "\" of " + path;
      return false;
    }
    // M and S both begin a new piece, and D extends the last one.
    if (letter != 'D') out->emplace_back();
    out->back().emplace_back(15.0 * ra, dec);
    return true;
  });
  if (!read) return false;
  // A single point draws no line, so such pieces are removed, before the test for an empty result.
  std::erase_if(*out, [](const auto& piece) { return piece.size() < 2; });
  if (out->empty()) {
    *error = "no outline in " + path;
    return false;
  }
  return true;
}

}  // namespace sample_data
