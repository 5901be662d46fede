// get_dss [-l<language>] [-g<data folder>]
//
// The request file "ifile" (one line in fixed columns: request counter in
// columns 1-3, RA as hours, minutes and seconds from column 5, dec as
// degrees, minutes and seconds from column 18 with '-' for the south, width
// and height in arc-minutes from column 31) asks for a field; the plate
// written for it is "dss<counter>.fit" in the working folder, 1.7" per
// pixel (at most 1024 pixels a side), with a linear plate solution about
// the field's centre and a few stars on a flat sky, and its line goes to
// "realsky.dat".  A width or height beyond the whole sky (10800 arc-minutes)
// or not a number is no request.  Exit status 0, or 1 when the request
// cannot be read or the plate cannot be written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalogues/images/survey_plates.h"
#include "datagen/image_writer.h"

namespace {

constexpr double kArcsecPerPixel = 1.7;
constexpr int kMaxSide = 1024;
constexpr double kMaxFieldArcmin = 180.0 * 60.0;
constexpr uint16_t kSky = 3000;
constexpr uint16_t kPeak = 9000;

// Stars at fixed places of the field (fractions of its sides) with their
// brightness (fractions of the peak).
struct SyntheticStar {
  double fx, fy, brightness;
};
constexpr SyntheticStar kStars[] = {
    {0.5, 0.5, 1.0}, {0.25, 0.3, 0.6}, {0.7, 0.2, 0.8}, {0.35, 0.75, 0.5}, {0.8, 0.7, 0.7}};

bool read_request(int* counter, double* ra_degrees, double* dec_degrees, double* width, double* height) {
  std::FILE* f = std::fopen("ifile", "rb");
  if (!f) return false;
  char line[81] = {};
  const size_t n = std::fread(line, 1, 80, f);
  std::fclose(f);
  if (n < 46) return false;
  line[n] = '\0';
  char counter_text[4] = {line[1], line[2], line[3], '\0'};
  *counter = std::atoi(counter_text);
  double h = 0, m = 0, s = 0;
  char ra_text[14] = {};
  std::memcpy(ra_text, line + 5, 13);
  if (std::sscanf(ra_text, "%lf %lf %lf", &h, &m, &s) != 3) return false;
  *ra_degrees = (h + m / 60.0 + s / 3600.0) * 15.0;
  char dec_text[14] = {};
  std::memcpy(dec_text, line + 18, 13);
  const bool south = std::strchr(dec_text, '-') != nullptr;
  for (char& c : dec_text)
    if (c == '-') c = ' ';
  double d = 0, dm = 0, ds = 0;
  if (std::sscanf(dec_text, "%lf %lf %lf", &d, &dm, &ds) != 3) return false;
  *dec_degrees = (south ? -1.0 : 1.0) * (d + dm / 60.0 + ds / 3600.0);
  if (std::sscanf(line + 31, "%lf %lf", width, height) != 2) return false;
  // Also refuses what is not a number: every comparison with it is false.
  return *width > 0 && *width <= kMaxFieldArcmin && *height > 0 && *height <= kMaxFieldArcmin;
}

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
  int counter = 0;
  double ra = 0, dec = 0, width_arcmin = 0, height_arcmin = 0;
  if (!read_request(&counter, &ra, &dec, &width_arcmin, &height_arcmin)) {
    std::fprintf(stderr, "get_dss: the request file ifile cannot be read\n");
    return 1;
  }
  const int width = std::max(8, std::min(kMaxSide, int(width_arcmin * 60.0 / kArcsecPerPixel)));
  const int height = std::max(8, std::min(kMaxSide, int(height_arcmin * 60.0 / kArcsecPerPixel)));
  const double scale = kArcsecPerPixel * 1000.0 / PLATE_DEFAULT_PIXEL_SIZE;  // arcseconds per millimetre
  const PlateSolution plate = datagen::linear_plate(ra, dec, scale, width, height, 0, 0);

  std::vector<uint16_t> pixels(size_t(width) * size_t(height), kSky);
  const double sigma = std::max(1.5, std::min(width, height) / 60.0);
  for (const SyntheticStar& star : kStars) {
    const double cx = star.fx * width, cy = star.fy * height;
    const int reach = int(4 * sigma) + 1;
    for (int y = std::max(0, int(cy) - reach); y < std::min(height, int(cy) + reach); ++y)
      for (int x = std::max(0, int(cx) - reach); x < std::min(width, int(cx) + reach); ++x) {
        const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        const double v = pixels[size_t(y) * width + x] + kPeak * star.brightness * std::exp(-r2 / (2 * sigma * sigma));
        pixels[size_t(y) * width + x] = uint16_t(std::min(65535.0, v));
      }
  }
  char name[32];
  std::snprintf(name, sizeof name, "dss%03d.fit", counter % 1000);
  if (!datagen::write_fits(name, width, height, pixels, datagen::plate_cards(plate))) {
    std::fprintf(stderr, "get_dss: %s cannot be written\n", name);
    return 1;
  }
  const int added = add_plate_to_realsky_index(name, 0, nullptr);
  if (added != 0) {
    std::fprintf(stderr, "get_dss: %s is not added to realsky.dat (%d)\n", name, added);
    return 1;
  }
  return 0;
}
