// A stand-in for the outside alignment program of encoder telescopes.
//
//   aligner
//
// Reads the alignment stars of "align.dat" and fits the pointing model
// "align.out" to them by least squares: the scale and offset of each axis
// (m0, m1 from encoder 2 to the latitude-like angle; m2, m3 from encoder 1
// to the longitude-like angle).  The rotations, the tilt and the harmonic
// terms are 0.  Exit status 0 with "align.out" written; 1 with fewer than
// two stars (nothing written); 2 when the file is damaged or the stars do
// not fix a scale (their encoder values are all the same).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ephix/angles.h"
#include "tools/outside-programs/replace_file.h"

namespace {

struct Star {
  double encoder_1, encoder_2, sky_a, sky_b;  // sky angles in radians
};

// Least squares of y = scale x + offset.  False when the x do not vary.
bool fit_line(const std::vector<double>& x, const std::vector<double>& y, double* scale, double* offset) {
  const double n = static_cast<double>(x.size());
  double mx = 0, my = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    mx += x[i] / n;
    my += y[i] / n;
  }
  double sxx = 0, sxy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    sxy += (x[i] - mx) * (y[i] - my);
  }
  if (!(sxx > 0)) return false;
  *scale = sxy / sxx;
  *offset = my - *scale * mx;
  return std::isfinite(*scale) && std::isfinite(*offset) && *scale != 0;
}

}  // namespace

int main() {
  std::FILE* in = std::fopen("align.dat", "r");
  if (!in) return 1;
  int count = 0, type = 0;
  double latitude = 0, longitude = 0, resolution_1 = 0, resolution_2 = 0;
  char line[160];
  if (!std::fgets(line, sizeof line, in) ||
      std::sscanf(line, "%d %lf %lf %lf %lf %d", &count, &latitude, &longitude, &resolution_1, &resolution_2, &type) !=
          6) {
    std::fclose(in);
    return 2;
  }
  std::vector<Star> stars;
  while (static_cast<int>(stars.size()) < count && std::fgets(line, sizeof line, in)) {
    Star s{};
    if (std::sscanf(line, "%lf %lf %lf %lf", &s.encoder_1, &s.encoder_2, &s.sky_a, &s.sky_b) != 4) break;
    s.sky_a *= angles::RADIANS_PER_DEGREE;
    s.sky_b *= angles::RADIANS_PER_DEGREE;
    stars.push_back(s);
  }
  std::fclose(in);
  if (stars.size() < 2) return 1;

  // Each star relative to the first: encoder differences of more than half a
  // turn went the other way round, and so did the longitude-like angle.
  std::vector<double> e1, e2, a, b;
  const Star& first = stars.front();
  for (const Star& s : stars) {
    const double d1 = s.encoder_1 - first.encoder_1;
    const double d2 = s.encoder_2 - first.encoder_2;
    e1.push_back(first.encoder_1 + (resolution_1 > 0 ? std::remainder(d1, resolution_1) : d1));
    e2.push_back(first.encoder_2 + (resolution_2 > 0 ? std::remainder(d2, resolution_2) : d2));
    a.push_back(s.sky_a);
    b.push_back(first.sky_b + angles::wrap_pi(s.sky_b - first.sky_b));
  }
  double m[17] = {};
  if (!fit_line(e2, a, &m[0], &m[1]) || !fit_line(e1, b, &m[2], &m[3])) return 2;
  double squares = 0;
  for (size_t i = 0; i < stars.size(); ++i) {
    const double da = m[0] * e2[i] + m[1] - a[i];
    const double db = (m[2] * e1[i] + m[3] - b[i]) * std::cos(a[i]);
    squares += da * da + db * db;
  }
  const double rms = std::sqrt(squares / static_cast<double>(stars.size())) / angles::RADIANS_PER_ARCMINUTE;

  std::string text;
  char buffer[120];
  std::snprintf(buffer, sizeof buffer, "%d %.6f %.6f\n", static_cast<int>(stars.size()), latitude, longitude);
  text += buffer;
  std::snprintf(buffer, sizeof buffer, "# scales and offsets fitted; rms %.2f arcmin\n", rms);
  text += buffer;
  for (double term : m) {
    std::snprintf(buffer, sizeof buffer, "%.15g\n", term);
    text += buffer;
  }
  return outside_programs::replace_file("align.out", text) ? 0 : 2;
}
