// Makes the shipped surface-map files from public equirectangular pictures
// (decoded with Qt's image reader) and Saturn's ring profile from published
// ring radii.  data/README names the sources.
//
//   make_planet_maps colour <picture> <out.qwe>   a colour map (the Earth)
//   make_planet_maps grey <picture> <out.qwe>     a grey map (the Moon)
//   make_planet_maps rings <out.qwe>              Saturn: the ring profile only
#include <QImage>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "datagen/planet_map_writer.h"
#include "solar/drawplanet.h"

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

int make_map(const char* picture, const char* path, bool grey) {
  QImage image;
  if (!image.load(QString::fromLocal8Bit(picture))) {
    std::fprintf(stderr, "cannot read %s\n", picture);
    return 1;
  }
  image = image.convertToFormat(QImage::Format_RGB888);
  const int w = image.width(), h = image.height();
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) std::memcpy(&rgb[static_cast<size_t>(y) * w * 3], image.constScanLine(y), static_cast<size_t>(w) * 3);

  std::vector<std::vector<uint8_t>> resampled;
  for (int width : kLevelWidths) resampled.push_back(resample_equirectangular(rgb, w, h, width, width / 2));
  const std::vector<uint8_t> palette = grey ? grey_palette() : median_cut_palette(resampled.back(), 256);
  std::vector<PLANET_MAP_LEVEL> levels;
  for (size_t i = 0; i < resampled.size(); ++i) {
    PLANET_MAP_LEVEL level;
    level.width = kLevelWidths[i];
    level.height = kLevelWidths[i] / 2;
    level.pixels = grey ? map_to_grey(resampled[i]) : map_to_palette(resampled[i], palette);
    levels.push_back(std::move(level));
  }
  return write_file(path, planet_map_bytes(levels, palette)) ? 0 : 1;
}

int make_rings(const char* path) {
  std::vector<uint8_t> profile(kProfileBytes);
  for (int i = 0; i < kProfileBytes; ++i) {
    const double radii = RING_PROFILE_INNER + (i + 0.5) / (RING_PROFILE_SCALE * kProfileBytes);
    profile[static_cast<size_t>(i)] = ring_byte(radii * kSaturnRadiusKm);
  }
  return write_file(path, planet_map_bytes({}, {}) + ring_profile_bytes(profile)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && (std::strcmp(argv[1], "colour") == 0 || std::strcmp(argv[1], "grey") == 0))
    return make_map(argv[2], argv[3], argv[1][0] == 'g');
  if (argc == 3 && std::strcmp(argv[1], "rings") == 0) return make_rings(argv[2]);
  std::fprintf(stderr, "usage: make_planet_maps colour|grey <picture> <out.qwe> | rings <out.qwe>\n");
  return 2;
}
