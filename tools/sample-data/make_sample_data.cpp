// Builds the sample data set from Debian's kstars-data into a data folder:
//   make_sample_data <data folder> [<kstars folder, default /usr/share/kstars>]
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
// cnames.dat.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datagen/overlay_writer.h"
#include "datagen/starname_writer.h"
#include "datagen/textrec_writer.h"
#include "datagen/tycho_writer.h"
#include "engine/textfmt.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "tools/sample-data/deepsky.h"
#include "tools/sample-data/kstars.h"
#include "tools/sample-data/sample_stars.h"

namespace {

constexpr int kEdition = sample_data::SAMPLE_DATA_EDITION;
// The colour code of the constellation lines: the chart's line colour.
constexpr int16_t LINE_COLOUR_CODE = 1;

// The star names: the Bayer letters of "text\\stars.gaz", the common names
// of "text\\common2.nam" with the Bayer designations of "text\\objects.nam",
// and the HD numbers of "hd\\hd.fit" (places of equinox 1900).
int build_star_names(const std::string& root, const std::vector<sample_data::KSTARS_STAR>& list,
                     const std::vector<uint32_t>& hd_numbers) {
  static const char kGreek[] = "alpbetgamdelepszetetatheiotkaplammu nu xi omipi rhosigtauupsphichipsiome";
  std::vector<datagen::STAR_NAME_ENTRY> bayer;
  std::vector<std::string> common, objects;
  std::vector<std::pair<long, std::string>> hd;
  for (size_t i = 0; i < list.size(); ++i) {
    const sample_data::KSTARS_STAR& k = list[i];
    uint8_t letter = 0, superscript = 0, constellation = 0;
    const bool greek = sample_data::bayer_from_genitive(k.genitive, &letter, &superscript, &constellation);
    if (greek) {
      datagen::STAR_NAME_ENTRY e;
      e.constellation = constellation - 1;
      e.bayer = letter;
      e.superscript = superscript;
      e.ra = k.ra;
      e.dec = k.dec;
      bayer.push_back(e);
    }
    if (!k.name.empty()) {
      common.push_back(datagen::common_name_line(k.ra, k.dec, {k.name}));
      if (greek) {
        std::string designation(kGreek + 3 * (letter - 1), 3);
        while (designation.back() == ' ') designation.pop_back();
        if (superscript) designation += char('0' + superscript);
        designation += ' ';
        designation.append(CONSTELLATION_ABBREVS + 3 * (constellation - 1), 3);
        objects.push_back(datagen::object_name_line(k.name, designation));
      }
    }
    if (hd_numbers[i] > 0 && hd_numbers[i] <= 272150) {
      double place[2] = {std::fmod(720.0 - k.ra, 360.0) * angles::RADIANS_PER_DEGREE,
                         k.dec * angles::RADIANS_PER_DEGREE};
      ephix::precess_ra_dec(place, 2000.0, 1900.0);
      const double ra1900 = std::fmod(2.0 * angles::TWO_PI - place[0], angles::TWO_PI) * angles::DEGREES_PER_RADIAN;
      hd.emplace_back(long(hd_numbers[i]), datagen::hd_record(hd_numbers[i], ra1900,
                                                              place[1] * angles::DEGREES_PER_RADIAN, k.v, k.spectral));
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
  std::printf("Sample data: %zu Bayer stars, %zu common names, %zu HD records\n", bayer.size(), common.size(),
              hd.size());
  return 0;
}

// The boundary overlay from the constellation outlines (J2000).
int build_boundaries(const std::string& root, const std::string& kstars) {
  std::vector<datagen::CONSTELLATION_OUTLINE> outlines;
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
  std::vector<sample_data::KSTARS_CONSTELLATION_NAME> names;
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
int build_lines(const std::string& root, const std::string& kstars, const std::vector<sample_data::KSTARS_STAR>& list,
                const std::vector<uint32_t>& hd_numbers, const std::vector<sample_data::KSTARS_HD_STAR>& hd_places) {
  std::vector<std::vector<uint32_t>> figures;
  std::string error;
  if (!sample_data::read_kstars_lines(kstars + "/clines.dat", &figures, &error)) {
    std::fprintf(stderr, "make_sample_data: %s\n", error.c_str());
    return 1;
  }
  std::map<uint32_t, size_t> by_hd;
  for (size_t i = 0; i < list.size(); ++i)
    if (hd_numbers[i]) by_hd.emplace(hd_numbers[i], i);
  std::map<uint32_t, const sample_data::KSTARS_HD_STAR*> places;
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
  std::vector<std::vector<datagen::MOVING_POINT>> lines;
  std::set<uint32_t> missing;
  size_t segments = 0;
  for (const auto& figure : figures) {
    std::vector<datagen::MOVING_POINT> line;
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
      const sample_data::KSTARS_STAR& k = list[size_t(index)];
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

// The deep-sky files from the OpenNGC catalogue (after the star files,
// whose piece index they add their table to).
int build_deepsky(const std::string& root, const std::string& kstars) {
  std::vector<sample_data::OPENNGC_OBJECT> objects;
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

int build(const std::string& root, const std::string& kstars) {
  std::vector<sample_data::KSTARS_STAR> list;
  std::string error;
  int skipped = 0;
  if (!sample_data::read_kstars_stars(kstars + "/stars.dat", &list, &error, &skipped)) {
    std::fprintf(stderr, "make_sample_data: %s (is kstars-data installed?)\n", error.c_str());
    return 1;
  }
  if (skipped) std::fprintf(stderr, "make_sample_data: %d lines of stars.dat could not be read\n", skipped);

  // HD numbers from the binary star files, where they can be had.
  std::vector<sample_data::KSTARS_HD_STAR> hd;
  for (const char* name : {"namedstars.dat", "unnamedstars.dat"}) {
    std::vector<sample_data::KSTARS_HD_STAR> part;
    if (sample_data::read_kstars_hd_numbers(kstars + "/" + name, &part, &error))
      hd.insert(hd.end(), part.begin(), part.end());
    else std::fprintf(stderr, "make_sample_data: no HD numbers from %s\n", error.c_str());
  }
  std::vector<uint32_t> numbers;
  const int matched = sample_data::match_hd_numbers(list, hd, &numbers);

  std::vector<TYCHO_STAR> stars;
  stars.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) stars.push_back(sample_data::tycho_star_from_kstars(list[i], numbers[i]));
  sample_data::number_tycho_stars(stars);

  datagen::TychoDataSet data(kEdition, sample_data::SAMPLE_LEVEL_CUTS);
  size_t refused = 0;
  for (const TYCHO_STAR& s : stars)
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
  // The kstars list has no HIP numbers, by which the common names are
  // listed: the list is written empty, and the proper names travel in the
  // stars' own name field.
  if (!datagen::write_common_names(root, {})) {
    std::fprintf(stderr, "make_sample_data: cannot write the common-name list under %s\n", root.c_str());
    return 1;
  }
  std::printf("Sample data: %zu stars (%d with HD numbers); levels 0-4 hold %zu, %zu, %zu, %zu, %zu\n", stars.size(),
              matched, data.star_count(0), data.star_count(1), data.star_count(2), data.star_count(3),
              data.star_count(4));
  if (build_star_names(root, list, numbers) != 0) return 1;
  if (build_lines(root, kstars, list, numbers, hd) != 0) return 1;
  if (const int failed = build_deepsky(root, kstars)) return failed;
  if (build_constellation_list(root, kstars) != 0) return 1;
  return build_boundaries(root, kstars);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_sample_data <data folder> [<kstars folder>]\n");
    return 2;
  }
  return build(argv[1], argc == 3 ? argv[2] : "/usr/share/kstars");
}
