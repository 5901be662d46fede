// Builds the sample data set from Debian's kstars-data and stellarium-data
// into a data folder:
//   make_sample_data <data folder> [<kstars folder> [<stellarium star folder>]]
// (defaults /usr/share/kstars and /usr/share/stellarium/stars/default; an
// empty stellarium folder leaves its files out).
// It writes the Tycho/Hipparcos level files "hipp\lg_tycho.lmp" and
// "hipp\sm_tycho.lmp", their table in "text\gscdata2.idx", the
// common-name list "text\comm_lab.nam", the constellation boundary
// overlay "text\constbnd.ove", the constellation lines "text\constlin.ove"
// (from clines.dat), the star names "text\stars.gaz",
// "text\common2.nam" and "text\objects.nam" and the HD table "hd\hd.fit";
// from the OpenNGC catalogue the deep-sky files "variable\variable.lmp",
// "variable\sm_var.lmp", "ngc2000\rngc.gaz", "ngc2000\ngc2000.dat",
// "ngc2000\ngc2cats.idx", "nebulae\neb.dat" and "text\messier.nam"; and
// the list of constellations that Go to picks from, "text\constell.nam",
// from the data folder's "constell.nam" with the places of the names in
// cnames.dat; the overlays of the constellation names "text\constlab.ove"
// (cnames.dat) and of the Milky Way "text\milkyway.ove" (milkyway.dat).
// From stellarium-data's star tables: the stars' HIP, SAO, HR and
// Flamsteed numbers, the common names by HIP number "text\comm_lab.nam",
// the Hipparcos catalogue "hipp\hip_comp.dat", the Bright Star records
// "bsc\compbsc4.dat", the SAO records "sao\index.sao" and "sao\sao.lmp",
// the double stars "wds\wdscat.dat" with their SAO index
// "ppm\sao2wds.idx", and the variable stars "variable\gcvs3.dat".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalogues/search/star_names.h"
#include "datagen/compressed_text_writer.h"
#include "datagen/overlay_writer.h"
#include "datagen/star_catalogue_writer.h"
#include "datagen/star_names_writer.h"
#include "datagen/star_remarks_writer.h"
#include "datagen/tycho_writer.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "tools/sample-data/deepsky.h"
#include "tools/sample-data/kstars.h"
#include "tools/sample-data/sample_stars.h"
#include "tools/sample-data/star_catalogues.h"
#include "tools/sample-data/stellarium.h"

namespace {

constexpr int kEdition = sample_data::SAMPLE_DATA_EDITION;
// The colour codes of the overlays, as the overlay list orders them: the
// constellation lines, the names and the Milky Way.
constexpr int16_t LINE_COLOUR_CODE = 1;
constexpr int16_t LABEL_COLOUR_CODE = 3;
constexpr int16_t MILKY_WAY_COLOUR_CODE = 7;

// The star names: the Bayer letters and Flamsteed numbers of
// "text\\stars.gaz", the common names of "text\\common2.nam" with the Bayer
// designations of "text\\objects.nam", and the HD numbers of "hd\\hd.fit"
// (places of equinox 1900).
int build_star_names(const std::string& root, const std::vector<sample_data::KstarsStar>& list,
                     const std::vector<sample_data::StarIds>& ids) {
  std::vector<datagen::StarNameEntry> bayer;
  std::vector<std::string> common, objects;
  std::vector<std::pair<long, std::string>> hd;
  size_t flamsteed = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const sample_data::KstarsStar& k = list[i];
    uint8_t letter = 0, superscript = 0, constellation = 0;
    const bool greek = sample_data::star_bayer(k, ids[i], &letter, &superscript, &constellation);
    if (greek || ids[i].flamsteed) {
      datagen::StarNameEntry e;
      e.constellation = (greek ? constellation : ids[i].flamsteed_constellation) - 1;
      e.bayer = letter;
      e.superscript = superscript;
      e.flamsteed = uint8_t(ids[i].flamsteed);
      e.ra = k.ra;
      e.dec = k.dec;
      bayer.push_back(e);
      if (e.flamsteed) ++flamsteed;
    }
    if (!k.name.empty()) {
      common.push_back(datagen::common_name_line(k.ra, k.dec, {k.name}));
      if (greek) {
        std::string designation(GREEK_LETTER_ABBREVS + 3 * (letter - 1), 3);
        while (designation.back() == ' ') designation.pop_back();
        if (superscript) designation += char('0' + superscript);
        designation += ' ';
        designation.append(CONSTELLATION_ABBREVS + 3 * (constellation - 1), 3);
        objects.push_back(datagen::object_name_line(k.name, designation));
      }
    }
    const uint32_t number = ids[i].hd;
    if (number > 0 && number <= 272150) {
      double place[2] = {std::fmod(720.0 - k.ra, 360.0) * angles::RADIANS_PER_DEGREE,
                         k.dec * angles::RADIANS_PER_DEGREE};
      ephix::precess_ra_dec(place, 2000.0, 1900.0);
      const double ra1900 = std::fmod(2.0 * angles::TWO_PI - place[0], angles::TWO_PI) * angles::DEGREES_PER_RADIAN;
      hd.emplace_back(long(number), datagen::hd_record(number, ra1900, place[1] * angles::DEGREES_PER_RADIAN, k.v,
                                                       k.spectral));
    }
  }
  const std::string common_file = datagen::counted_list_file(common);
  std::string objects_file;
  for (const std::string& l : objects) objects_file += l + "\r\n";
  const bool ok = datagen::write_data_file(root + "/text/stars.gaz", datagen::encode_stars_gaz(bayer)) &&
                  datagen::write_data_file(root + "/text/common2.nam",
                                           std::vector<uint8_t>(common_file.begin(), common_file.end())) &&
                  datagen::write_data_file(root + "/text/objects.nam",
                                           std::vector<uint8_t>(objects_file.begin(), objects_file.end())) &&
                  datagen::write_data_file(root + "/hd/hd.fit", datagen::encode_hd_table(hd));
  if (!ok) {
    std::fprintf(stderr, "make_sample_data: cannot write the star names under %s\n", root.c_str());
    return 1;
  }
  std::printf("Sample data: %zu Bayer and Flamsteed stars (%zu with Flamsteed numbers), %zu common names, %zu HD "
              "records\n",
              bayer.size(), flamsteed, common.size(), hd.size());
  return 0;
}

// The boundary overlay from the constellation outlines (J2000).
int build_boundaries(const std::string& root, const std::string& kstars) {
  std::vector<datagen::ConstellationOutline> outlines;
  std::string error;
  if (!sample_data::read_kstars_boundaries(kstars + "/cbounds.dat", kstars + "/cnames.dat", &outlines, &error)) {
    std::fprintf(stderr, "make_sample_data: %s\n", error.c_str());
    return 1;
  }
  int unresolved = 0;
  const auto records = datagen::boundary_overlay_records(outlines, &unresolved);
  if (unresolved)
    std::fprintf(stderr, "make_sample_data: %d boundary segments with a side no outline holds\n", unresolved);
  if (!datagen::write_overlay(root, "constbnd", records, true)) {
    std::fprintf(stderr, "make_sample_data: cannot write the boundary overlay under %s\n", root.c_str());
    return 1;
  }
  size_t points = 0;
  for (const auto& r : records) points += r.points.size();
  std::printf("Sample data: %zu constellation outlines, %zu boundary records of %zu points\n", outlines.size(),
              records.size(), points);
  return 0;
}

// The constellation list of the Go to pickers, "text\constell.nam": a
// count line, then the lines of the data folder's "constell.nam" (the names
// from column 22, the abbreviation at column 43), each with the place of
// the constellation's name in cnames.dat written after its number: the
// right ascension and declination in degrees from column 4, which the
// look-up of a picked constellation reads.
int build_constellation_list(const std::string& root, const std::string& kstars) {
  std::vector<sample_data::KstarsConstellationName> names;
  std::string error;
  if (!sample_data::read_kstars_constellation_names(kstars + "/cnames.dat", &names, &error)) {
    std::fprintf(stderr, "make_sample_data: %s\n", error.c_str());
    return 1;
  }
  std::map<std::string, std::pair<double, double>> places;
  for (const auto& n : names) places.emplace(n.abbreviation, std::make_pair(n.ra, n.dec));
  std::string line;
  std::ifstream in(root + "/constell.nam");
  std::vector<std::string> lines;
  std::getline(in, line);  // the header
  int missing = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 46) continue;
    const auto place = places.find(line.substr(43, 3));
    if (place == places.end()) {
      ++missing;
      continue;
    }
    char head[32];
    std::snprintf(head, sizeof head, "%-2.2s  %8.3f %8.3f ", line.c_str(), place->second.first, place->second.second);
    lines.push_back(head + line.substr(22));
  }
  if (lines.empty() || missing) {
    std::fprintf(stderr, "make_sample_data: %s/constell.nam gives %zu constellations, %d without a place in cnames.dat\n",
                 root.c_str(), lines.size(), missing);
    return 1;
  }
  std::string text = std::to_string(lines.size()) + "\r\n";
  for (const std::string& l : lines) text += l + "\r\n";
  if (!datagen::write_data_file(root + "/text/constell.nam", std::vector<uint8_t>(text.begin(), text.end()))) {
    std::fprintf(stderr, "make_sample_data: cannot write %s/text/constell.nam\n", root.c_str());
    return 1;
  }
  std::printf("Sample data: %zu constellations in the Go to list\n", lines.size());
  return 0;
}

// The constellation-line overlay: the figure lines of clines.dat, whose
// stars are HD numbers, each resolved to the sample star of that number.
// An HD number that no sample star was matched to (within 2" and 0.15
// magnitude) is taken to the sample star nearest the place that the binary
// star files give it, within 1'.  A star that is still not found breaks its
// line there.
int build_lines(const std::string& root, const std::string& kstars, const std::vector<sample_data::KstarsStar>& list,
                const std::vector<uint32_t>& hd_numbers, const std::vector<sample_data::KstarsHdStar>& hd_places) {
  std::vector<std::vector<uint32_t>> figures;
  std::string error;
  if (!sample_data::read_kstars_lines(kstars + "/clines.dat", &figures, &error)) {
    std::fprintf(stderr, "make_sample_data: %s\n", error.c_str());
    return 1;
  }
  std::map<uint32_t, size_t> by_hd;
  for (size_t i = 0; i < list.size(); ++i)
    if (hd_numbers[i]) by_hd.emplace(hd_numbers[i], i);
  std::map<uint32_t, const sample_data::KstarsHdStar*> places;
  for (const auto& h : hd_places) places.emplace(h.hd, &h);
  size_t by_place = 0;
  auto nearest_star = [&](uint32_t hd) -> long {
    const auto place = places.find(hd);
    if (place == places.end()) return -1;
    constexpr double kNear = 1.0 / 60.0;
    double best = kNear;
    long index = -1;
    const double cos_dec = std::cos(place->second->dec * angles::RADIANS_PER_DEGREE);
    for (size_t i = 0; i < list.size(); ++i) {
      if (std::fabs(list[i].dec - place->second->dec) > kNear) continue;
      double dra = std::fabs(list[i].ra - place->second->ra);
      dra = std::min(dra, 360.0 - dra);
      const double sep = std::hypot(dra * cos_dec, list[i].dec - place->second->dec);
      if (sep <= best) {
        best = sep;
        index = long(i);
      }
    }
    return index;
  };
  std::vector<std::vector<datagen::MovingPoint>> lines;
  std::set<uint32_t> missing;
  size_t segments = 0;
  for (const auto& figure : figures) {
    std::vector<datagen::MovingPoint> line;
    auto close_line = [&] {
      if (line.size() >= 2) {
        segments += line.size() - 1;
        lines.push_back(std::move(line));
      }
      line.clear();
    };
    for (uint32_t hd : figure) {
      const auto found = by_hd.find(hd);
      long index = found == by_hd.end() ? -1 : long(found->second);
      if (index < 0) {
        index = nearest_star(hd);
        if (index < 0) {
          missing.insert(hd);
          close_line();
          continue;
        }
        by_hd.emplace(hd, size_t(index));
        ++by_place;
      }
      const sample_data::KstarsStar& k = list[size_t(index)];
      line.push_back({k.ra, k.dec, k.pm_ra, k.pm_dec});
    }
    close_line();
  }
  if (!datagen::write_data_file(root + "/text/constlin.ove", datagen::encode_line_overlay(LINE_COLOUR_CODE, lines))) {
    std::fprintf(stderr, "make_sample_data: cannot write the constellation lines under %s\n", root.c_str());
    return 1;
  }
  std::printf("Sample data: %zu constellation line records of %zu segments; %zu HD numbers of clines.dat found by place,"
              " %zu not found\n",
              lines.size(), segments, by_place, missing.size());
  return 0;
}

// The overlay of the constellation names: one label record at the place of
// each name of cnames.dat's western section (Serpens twice, its two parts),
// the name as written there.
int build_name_overlay(const std::string& root, const std::string& kstars) {
  std::vector<sample_data::KstarsConstellationName> names;
  std::string error;
  if (!sample_data::read_kstars_constellation_names(kstars + "/cnames.dat", &names, &error)) {
    std::fprintf(stderr, "make_sample_data: %s\n", error.c_str());
    return 1;
  }
  std::vector<datagen::OverlayRecord> records;
  for (const auto& n : names) {
    datagen::OverlayRecord r;
    r.colour = LABEL_COLOUR_CODE;
    r.points.push_back({n.ra, n.dec, 0});
    r.label = n.name;
    records.push_back(std::move(r));
  }
  if (!datagen::write_overlay(root, "constlab", records, false)) {
    std::fprintf(stderr, "make_sample_data: cannot write the constellation names under %s\n", root.c_str());
    return 1;
  }
  std::printf("Sample data: %zu constellation names\n", records.size());
  return 0;
}

// The overlay of the Milky Way: each piece of milkyway.dat's outline a
// record.
int build_milky_way(const std::string& root, const std::string& kstars) {
  std::vector<std::vector<std::pair<double, double>>> pieces;
  std::string error;
  if (!sample_data::read_kstars_milky_way(kstars + "/milkyway.dat", &pieces, &error)) {
    std::fprintf(stderr, "make_sample_data: %s\n", error.c_str());
    return 1;
  }
  std::vector<datagen::OverlayRecord> records;
  size_t points = 0;
  for (const auto& piece : pieces) {
    datagen::OverlayRecord r;
    r.colour = MILKY_WAY_COLOUR_CODE;
    for (const auto& [ra, dec] : piece) r.points.push_back({ra, dec, 0});
    points += r.points.size();
    records.push_back(std::move(r));
  }
  if (!datagen::write_overlay(root, "milkyway", records, false)) {
    std::fprintf(stderr, "make_sample_data: cannot write the Milky Way under %s\n", root.c_str());
    return 1;
  }
  std::printf("Sample data: the Milky Way in %zu outline pieces of %zu points\n", records.size(), points);
  return 0;
}

// The catalogues of the star information texts from stellarium-data's
// tables: Hipparcos, Bright Star, SAO, double stars, variable stars.
int build_cross_catalogues(const std::string& root, const std::vector<sample_data::KstarsStar>& list,
                           const std::vector<sample_data::StarIds>& ids,
                           const sample_data::StellariumStarTables& tables,
                           const std::map<uint32_t, std::pair<long, int>>& gcvs_numbers) {
  std::map<uint32_t, size_t> by_hip;
  for (size_t i = 0; i < list.size(); ++i)
    if (ids[i].hip) by_hip.emplace(ids[i].hip, i);
  auto star = [&](size_t i) { return sample_data::CatalogueStar{&list[i], ids[i]}; };

  std::vector<datagen::HipStar> hip;
  std::map<long, datagen::BscFields> bright;
  std::map<long, SaoRecord> sao;
  for (const auto& [number, i] : by_hip) hip.push_back(sample_data::hip_star_of(star(i)));
  for (size_t i = 0; i < list.size(); ++i) {
    std::string variable;
    if (const auto g = gcvs_numbers.find(ids[i].hip); ids[i].hip && g != gcvs_numbers.end())
      variable = sample_data::bright_star_variable_field(g->second.first, g->second.second);
    if (ids[i].hr && !bright.count(ids[i].hr)) bright.emplace(ids[i].hr, sample_data::bright_star_of(star(i), variable));
    if (ids[i].sao && !sao.count(ids[i].sao)) sao.emplace(ids[i].sao, sample_data::sao_record_of(star(i)));
  }

  // Double stars: one record per WDS system, which every member with an SAO
  // number leads to.  The table names each member star by its HIP number:
  // the brightest member is the primary and the next the secondary, and the
  // measure is the member line that has one.
  std::string doubles;
  std::map<long, int32_t> sao_to_wds;
  std::vector<std::string> systems;
  std::map<std::string, std::vector<const sample_data::StellariumDouble*>> members;
  for (const sample_data::StellariumDouble& d : tables.doubles) {
    if (!by_hip.count(d.hip)) continue;
    auto& list_of = members[d.designation];
    if (list_of.empty()) systems.push_back(d.designation);
    list_of.push_back(&d);
  }
  int32_t records = 0;
  for (const std::string& designation : systems) {
    std::vector<const sample_data::StellariumDouble*> m = members[designation];
    std::stable_sort(m.begin(), m.end(), [&](const auto* a, const auto* b) {
      return list[by_hip.at(a->hip)].v < list[by_hip.at(b->hip)].v;
    });
    const sample_data::StellariumDouble* measure = m.front();
    for (const auto* d : m)
      if (d->year > 0 && measure->year <= 0) measure = d;
    std::vector<long> saos;
    for (const auto* d : m)
      if (const long n = ids[by_hip.at(d->hip)].sao; n && !sao_to_wds.count(n)) saos.push_back(n);
    if (saos.empty()) continue;
    const sample_data::CatalogueStar primary = star(by_hip.at(m.front()->hip));
    const std::optional<sample_data::CatalogueStar> secondary =
        m.size() > 1 ? std::optional(star(by_hip.at(m[1]->hip))) : std::nullopt;
    doubles +=
        datagen::wds96_record(sample_data::double_star_of(primary, secondary ? &*secondary : nullptr, *measure));
    ++records;
    for (long n : saos) sao_to_wds.emplace(n, records);
  }

  // Variable stars, in the order of their file keys.
  std::map<std::pair<int, long>, std::string> gcvs;
  for (const sample_data::StellariumVariable& v : tables.variables) {
    const auto i = by_hip.find(v.hip);
    const auto g = gcvs_numbers.find(v.hip);
    if (i == by_hip.end() || g == gcvs_numbers.end()) continue;
    const auto [sequence, constellation] = g->second;
    gcvs.emplace(std::make_pair(constellation, sequence),
                 datagen::gcvs_line(kEdition, sample_data::variable_star_of(star(i->second), v, sequence, constellation)));
  }
  std::string gcvs_file;
  for (const auto& [key, line] : gcvs) gcvs_file += line;

  const auto sao_files = datagen::encode_sao_files(sao);
  const bool ok =
      datagen::write_data_file(root + "/hipp/hip_comp.dat", datagen::encode_hip_file(hip)) &&
      datagen::write_data_file(root + "/bsc/compbsc4.dat", datagen::encode_bsc_file(bright)) &&
      datagen::write_data_file(root + "/sao/index.sao", sao_files.first) &&
      datagen::write_data_file(root + "/sao/sao.lmp", sao_files.second) &&
      datagen::write_data_file(root + "/wds/wdscat.dat", std::vector<uint8_t>(doubles.begin(), doubles.end())) &&
      datagen::write_data_file(root + "/ppm/sao2wds.idx", datagen::encode_number_index(sao_to_wds)) &&
      datagen::write_data_file(root + (kEdition < 7 ? "/variable/gcvs3.dat" : "/variable/gcvs4.dat"),
                               std::vector<uint8_t>(gcvs_file.begin(), gcvs_file.end()));
  if (!ok) {
    std::fprintf(stderr, "make_sample_data: cannot write the star catalogues under %s\n", root.c_str());
    return 1;
  }
  std::printf("Sample data: %zu Hipparcos, %zu Bright Star, %zu SAO records; %zu double stars, %zu variable stars (of "
              "%zu and %zu in stellarium-data)\n",
              hip.size(), bright.size(), sao.size(), size_t(records), gcvs.size(), tables.doubles.size(),
              tables.variables.size());
  return 0;
}

// The deep-sky files from the OpenNGC catalogue (after the star files,
// whose piece index they add their table to).
int build_deepsky(const std::string& root, const std::string& kstars) {
  std::vector<sample_data::OpenNgcObject> objects;
  std::string error, summary;
  if (!sample_data::read_openngc(kstars + "/OpenNGC.kscat", &objects, &error)) {
    std::fprintf(stderr, "make_sample_data: %s\n", error.c_str());
    return 1;
  }
  if (!sample_data::write_sample_deepsky(root, objects, kEdition, &summary)) {
    std::fprintf(stderr, "make_sample_data: cannot write the deep-sky files under %s\n", root.c_str());
    return 1;
  }
  if (!sample_data::write_sample_messier_catalogue(root, objects)) {
    std::fprintf(stderr, "make_sample_data: cannot write the Messier user catalogue under %s\n", root.c_str());
    return 1;
  }
  std::printf("Sample data: %s\n", summary.c_str());
  return 0;
}

int build(const std::string& root, const std::string& kstars, const std::string& stellarium) {
  std::vector<sample_data::KstarsStar> list;
  std::string error;
  int skipped = 0;
  if (!sample_data::read_kstars_stars(kstars + "/stars.dat", &list, &error, &skipped)) {
    std::fprintf(stderr, "make_sample_data: %s (is kstars-data installed?)\n", error.c_str());
    return 1;
  }
  if (skipped) std::fprintf(stderr, "make_sample_data: %d lines of stars.dat could not be read\n", skipped);

  // HD numbers from the binary star files, where they can be had.
  std::vector<sample_data::KstarsHdStar> hd;
  for (const char* name : {"namedstars.dat", "unnamedstars.dat"}) {
    std::vector<sample_data::KstarsHdStar> part;
    if (sample_data::read_kstars_hd_numbers(kstars + "/" + name, &part, &error))
      hd.insert(hd.end(), part.begin(), part.end());
    else std::fprintf(stderr, "make_sample_data: no HD numbers from %s\n", error.c_str());
  }
  std::vector<uint32_t> numbers;
  const int matched = sample_data::match_hd_numbers(list, hd, &numbers);

  // HIP, SAO and HR numbers from stellarium-data's tables.
  sample_data::StellariumStarTables tables;
  const bool with_tables = !stellarium.empty() && sample_data::read_stellarium_star_tables(stellarium, &tables);
  std::vector<sample_data::StarIds> ids(list.size());
  if (with_tables) {
    for (const std::string& path : tables.missing) std::fprintf(stderr, "make_sample_data: %s is missing\n", path.c_str());
    if (tables.bad_lines)
      std::fprintf(stderr, "make_sample_data: lines of the stellarium-data tables that could not be read: %d\n",
                   tables.bad_lines);
    sample_data::StarIdCounts counts;
    ids = sample_data::assign_star_ids(list, numbers, tables, &counts);
    std::printf("Sample data: HIP numbers for %d stars (%d by HD number, %d by Bayer letter; %d shared a HIP number "
                "and keep none), %d SAO, %d HR and %d Flamsteed numbers; %d Bayer letters of the list put right; %d "
                "HIP stars move over 10 mas/yr otherwise in the list than in hip_pm.dat\n",
                counts.by_hd + counts.by_bayer, counts.by_hd, counts.by_bayer, counts.shared, counts.sao, counts.hr,
                counts.flamsteed, counts.bayer_corrected, counts.motion_disagreements);
  } else {
    for (size_t i = 0; i < list.size(); ++i) ids[i].hd = numbers[i];
    std::printf("Sample data: stellarium-data's star tables are not installed (%s): no HIP, SAO, HR or Flamsteed "
                "numbers, no Hipparcos, Bright Star, SAO, double-star or variable-star files\n",
                stellarium.empty() ? "no folder given" : stellarium.c_str());
  }
  // The GCVS numbers of the HIP stars; a star that the letter scheme names
  // and that has no proper name is named by its designation, by which the
  // Tycho layer finds its variable-star section.
  std::map<uint32_t, std::pair<long, int>> gcvs_numbers;
  for (const sample_data::StellariumVariable& v : tables.variables) {
    int constellation = 0;
    const long sequence = sample_data::gcvs_sequence_number(v.designation, &constellation);
    if (sequence > 0) gcvs_numbers.emplace(v.hip, std::make_pair(sequence, constellation));
  }

  std::vector<TychoStar> stars;
  stars.reserve(list.size());
  std::vector<std::pair<uint32_t, std::string>> common_names;
  for (size_t i = 0; i < list.size(); ++i) {
    TychoStar s = sample_data::tycho_star_from_kstars(list[i], ids[i]);
    if (ids[i].hip && !list[i].name.empty()) common_names.emplace_back(ids[i].hip, list[i].name);
    if (const auto g = gcvs_numbers.find(ids[i].hip); ids[i].hip && !s.name[0] && g != gcvs_numbers.end() &&
                                                      g->second.first < 9000) {
      const std::string designation =
          sample_data::bright_star_variable_field(g->second.first, g->second.second);
      std::strncpy(s.name, designation.c_str(), TYCHO_NAME_CHARS);
    }
    stars.push_back(s);
  }
  sample_data::number_tycho_stars(stars);

  datagen::TychoDataSet data(kEdition, sample_data::SAMPLE_LEVEL_CUTS);
  size_t refused = 0;
  for (const TychoStar& s : stars)
    if (!data.add_star(s)) ++refused;
  if (refused) std::fprintf(stderr, "make_sample_data: %zu stars could not be written\n", refused);
  for (int level = 1; level <= 4; ++level) {
    if (const int empty = data.empty_pieces(level))
      std::fprintf(stderr, "make_sample_data: %d pieces of level %d hold no star\n", empty, level);
  }
  if (!data.write(root)) {
    std::fprintf(stderr, "make_sample_data: cannot write the Tycho/Hipparcos files under %s\n", root.c_str());
    return 1;
  }
  // The common names by HIP number, which label the stars on the chart.
  if (!datagen::write_common_names(root, common_names)) {
    std::fprintf(stderr, "make_sample_data: cannot write the common-name list under %s\n", root.c_str());
    return 1;
  }
  std::printf("Sample data: %zu stars (%d with HD numbers); levels 0-4 hold %zu, %zu, %zu, %zu, %zu; %zu common names "
              "by HIP number\n",
              stars.size(), matched, data.star_count(0), data.star_count(1), data.star_count(2), data.star_count(3),
              data.star_count(4), common_names.size());
  if (build_star_names(root, list, ids) != 0) return 1;
  if (with_tables && build_cross_catalogues(root, list, ids, tables, gcvs_numbers) != 0) return 1;
  if (build_lines(root, kstars, list, numbers, hd) != 0) return 1;
  if (const int failed = build_deepsky(root, kstars)) return failed;
  if (build_constellation_list(root, kstars) != 0) return 1;
  if (build_name_overlay(root, kstars) != 0) return 1;
  if (build_milky_way(root, kstars) != 0) return 1;
  return build_boundaries(root, kstars);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: make_sample_data <data folder> [<kstars folder> [<stellarium star folder>]]\n");
    return 2;
  }
  return build(argv[1], argc >= 3 ? argv[2] : "/usr/share/kstars",
               argc >= 4 ? argv[3] : "/usr/share/stellarium/stars/default");
}
