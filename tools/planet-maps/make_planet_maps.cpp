// Makes the surface-map files from public equirectangular pictures (decoded
// with Qt's image reader) and Saturn's ring profile from published ring
// radii.  data/README names the sources.
//
//   make_planet_maps colour <picture> <out.qwe>   a colour map (the Earth)
//   make_planet_maps grey <picture> <out.qwe>     a grey map (the Moon)
//   make_planet_maps rings <out.qwe>              Saturn: the ring profile only
//   make_planet_maps bodies <picture folder> <vsop folder>
//       the maps of every body of body_maps.h whose picture the folder
//       holds, as vsop/planetNN.qwe; Saturn's with its ring profile (the
//       profile alone without the picture)
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "datagen/planet_map_writer.h"
#include "datagen/compressed_text_writer.h"
#include "tools/planet-maps/body_maps.h"
#include "solar/planets/body_drawing.h"

namespace {

// The levels' widths; each is twice as wide as high.
constexpr int kLevelWidths[] = {128, 256, 512, 1024};
constexpr int kProfileBytes = 512;
constexpr double kSaturnRadiusKm = 60268.0;

// Saturn's main rings (km from the centre; NASA Saturn fact sheet): C ring
// 74,658-92,000, B ring 92,000-117,580, Cassini division 117,580-122,170,
// A ring 122,170-136,775 with the Encke gap (133,589, 325 km wide).  The
// value is the profile byte: 190 is no ring, smaller is brighter.
uint8_t ring_byte(double km) {
  if (km < 74658.0) return 190;
  if (km < 92000.0) return static_cast<uint8_t>(150 - 20 * (km - 74658.0) / (92000.0 - 74658.0));  // C ring, faint
  if (km < 117580.0) return static_cast<uint8_t>(50 - 40 * (km - 92000.0) / (117580.0 - 92000.0));  // B ring, bright
  if (km < 122170.0) return 176;                                                                        // Cassini division
  if (std::fabs(km - 133589.0) < 162.5) return 190;                                                     // Encke gap
  if (km < 136775.0) return 70;                                                                         // A ring
  return 190;
}

bool write_file(const char* path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The RGB pixels of a picture; false when it cannot be read.
bool read_picture(const char* picture, std::vector<uint8_t>* rgb, int* w, int* h) {
  QImage image;
  if (!image.load(QString::fromLocal8Bit(picture))) return false;
  image = image.convertToFormat(QImage::Format_RGB888);
  *w = image.width();
  *h = image.height();
  rgb->assign(static_cast<size_t>(*w) * *h * 3, 0);
  for (int y = 0; y < *h; ++y)
    std::memcpy(&(*rgb)[static_cast<size_t>(y) * *w * 3], image.constScanLine(y), static_cast<size_t>(*w) * 3);
  return *w > 1 && *h > 0;
}

// The map file's levels of a picture, each twice as wide as high: the
// widths of kLevelWidths up to the picture's own width (the first always).
std::string map_bytes(const std::vector<uint8_t>& rgb, int w, int h, bool grey) {
  std::vector<std::vector<uint8_t>> resampled;
  std::vector<int> widths;
  for (int width : kLevelWidths) {
    if (!widths.empty() && width > w) break;
    widths.push_back(width);
    resampled.push_back(resample_equirectangular(rgb, w, h, width, width / 2));
  }
  const std::vector<uint8_t> palette = grey ? grey_palette() : median_cut_palette(resampled.back(), 256);
  std::vector<PlanetMapLevel> levels;
  for (size_t i = 0; i < resampled.size(); ++i) {
    PlanetMapLevel level;
    level.width = widths[i];
    level.height = widths[i] / 2;
    level.pixels = grey ? map_to_grey(resampled[i]) : map_to_palette(resampled[i], palette);
    levels.push_back(std::move(level));
  }
  return planet_map_bytes(levels, palette);
}

// The Moon's mosaic has black holes where it has no image (rectangles of a
// few to some twenty pixels): its darkest ground within 70 degrees of the
// equator is grey 43 (the hundredth of its pixels there), the holes are
// black with a fringe of up to 24 from the compression, two pixels wide.
// Long shadows near the poles are black too, and stay.
constexpr int kHoleDark = 24;
constexpr double kHoleLatitude = 70.0;
constexpr int kHoleFringe = 2;

int make_map(const char* picture, const char* path, bool grey) {
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  if (!read_picture(picture, &rgb, &w, &h)) {
    std::fprintf(stderr, "cannot read %s\n", picture);
    return 1;
  }
  if (grey) fill_dark_holes(rgb, w, h, kHoleDark, kHoleLatitude, kHoleFringe);
  return write_file(path, map_bytes(rgb, w, h, grey)) ? 0 : 1;
}

std::string ring_bytes() {
  std::vector<uint8_t> profile(kProfileBytes);
  for (int i = 0; i < kProfileBytes; ++i) {
    const double radii = RING_PROFILE_INNER + (i + 0.5) / (RING_PROFILE_SCALE * kProfileBytes);
    profile[static_cast<size_t>(i)] = ring_byte(radii * kSaturnRadiusKm);
  }
  return ring_profile_bytes(profile);
}

int make_rings(const char* path) { return write_file(path, planet_map_bytes({}, {}) + ring_bytes()) ? 0 : 1; }

// Every body's map; the files go through a temporary file and a rename, so
// that a link in the folder is replaced, not written through.  The maps are
// made four at a time.
int make_bodies(const std::string& pictures, const std::string& folder) {
  constexpr size_t kSources = std::size(BODY_MAP_SOURCES);
  std::vector<std::string> made_bytes(kSources);  // empty: no picture
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (size_t k = t; k < kSources; k += threads) {
        const BodyMapSource& source = BODY_MAP_SOURCES[k];
        const std::string picture = pictures + "/" + source.picture;
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        if (!std::filesystem::exists(picture) || !read_picture(picture.c_str(), &rgb, &w, &h)) continue;
        if (source.west != 0.0) rgb = roll_longitude(rgb, w, h, source.west);
        made_bytes[k] = map_bytes(rgb, w, h, false);
        if (source.body == SATURN_BODY) made_bytes[k] += ring_bytes();
      }
    });
  }
  for (std::thread& t : pool) t.join();

  int made = 0;
  std::string missing;
  bool saturn = false;
  for (size_t k = 0; k < kSources; ++k) {
    const BodyMapSource& source = BODY_MAP_SOURCES[k];
    if (made_bytes[k].empty()) {
      missing += std::string(missing.empty() ? "" : ", ") + source.picture;
      continue;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/planet%02d.qwe", source.body);
    const std::vector<uint8_t> data(made_bytes[k].begin(), made_bytes[k].end());
    if (!datagen::write_data_file(folder + name, data)) {
      std::fprintf(stderr, "make_planet_maps: cannot write %s%s\n", folder.c_str(), name);
      return 1;
    }
    saturn = saturn || source.body == SATURN_BODY;
    ++made;
  }
  if (!saturn) {
    const std::string rings = planet_map_bytes({}, {}) + ring_bytes();
    char name[32];
    std::snprintf(name, sizeof name, "/planet%02d.qwe", SATURN_BODY);
    if (!datagen::write_data_file(folder + name, std::vector<uint8_t>(rings.begin(), rings.end()))) {
      std::fprintf(stderr, "make_planet_maps: cannot write %s%s\n", folder.c_str(), name);
      return 1;
    }
  }
  if (made == 0) {
    std::printf("Planet maps: no pictures in %s (is stellarium-data installed?): the bodies other than the Earth and "
                "the Moon are drawn in their colours, Saturn with its rings\n",
                pictures.c_str());
  } else {
    std::printf("Planet maps: %d bodies from the pictures of %s%s%s\n", made, pictures.c_str(),
                missing.empty() ? "" : "; missing: ", missing.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && (std::strcmp(argv[1], "colour") == 0 || std::strcmp(argv[1], "grey") == 0))
    return make_map(argv[2], argv[3], argv[1][0] == 'g');
  if (argc == 3 && std::strcmp(argv[1], "rings") == 0) return make_rings(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "bodies") == 0) return make_bodies(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: make_planet_maps colour|grey <picture> <out.qwe> | rings <out.qwe> | bodies <picture folder> "
               "<vsop folder>\n");
  return 2;
}
