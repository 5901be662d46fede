#include "engine/drawing/sky_background.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/services/moving_bodies.h"
#include "ephix/angles.h"

namespace {

// Bit values of the device's colour-mode word.
constexpr int kModeAlternate = 1;  // red night vision, or the first user background
constexpr int kModeNight = 2;
constexpr int kModeSky = 4;  // the background follows the Sun's altitude

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kDaylight = 0xFFFF80;
constexpr uint32_t kNightRed = 0x0000FF;

uint32_t rgb(int red, int green, int blue) { return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16; }

}  // namespace

namespace {

// Relative luminance of a colour 0x00BBGGRR, 0 (black) to 1 (white).
double luminance(uint32_t colour) {
  auto channel = [](uint32_t v) {
    const double c = double(v & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour) + 0.7152 * channel(colour >> 8) + 0.0722 * channel(colour >> 16);
}

uint32_t scaled(uint32_t colour, double f) {
  auto part = [&](int shift) { return uint32_t(std::lround(std::min(255.0, double(colour >> shift & 0xFF) * f))); };
  return part(0) | part(8) << 8 | part(16) << 16;
}

}  // namespace

double contrast_ratio(uint32_t a, uint32_t b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t readable_colour(uint32_t colour, uint32_t background) {
  colour &= 0xFFFFFF;
  background &= 0xFFFFFF;
  if (colour == background || contrast_ratio(colour, background) >= READABLE_CONTRAST) return colour;
  // On a light sky the colour is darkened, on a dark one lightened, in
  // steps, keeping its hue, until it reads; black or white at the last.
  const bool light = luminance(background) > 0.18;
  for (int step = 1; step <= 12; ++step) {
    const uint32_t c =
        light ? scaled(colour, std::pow(0.8, step)) : scaled(colour | 0x202020, std::pow(1.25, step));
    if (contrast_ratio(c, background) >= READABLE_CONTRAST) return c;
  }
  return light ? 0 : 0xFFFFFF;
}

uint32_t colour_on_sky(const OUTPUT_DEVICE* dev, uint32_t colour) {
  // Only a sky that follows the Sun changes behind the chart's colours; the
  // fixed schemes keep theirs, and XOR drawing keeps its own arithmetic.
  if (!dev || !(dev->colour_mode & kModeSky) || dev->xor_mode || dev->colour_count <= 2 || dev->ps_file ||
      dev->background_colour == 0)
    return colour;
  // Star discs ask pixel by pixel, nearly always for the same few colours.
  struct LAST {
    bool used;
    uint32_t colour, background, shown;
  };
  static LAST last[4] = {};
  static int next = 0;
  for (const LAST& l : last)
    if (l.used && l.colour == colour && l.background == dev->background_colour) return l.shown;
  const uint32_t shown = readable_colour(colour, dev->background_colour);
  last[next] = {true, colour, dev->background_colour, shown};
  next = (next + 1) % 4;
  return shown;
}

uint32_t sky_background_colour(double s) {
  if (s > 0.0) return kDaylight;
  if (s >= -0.1) {
    // Twilight: from deep blue at -0.1 to the daylight colour at 0.
    const int k = int(0.5 + (s + 0.1) * 2550.0);
    return rgb(k / 2, k, 0xFF);
  }
  if (s >= -0.3) return rgb(0, 0, int((s + 0.3) * 1275.0));
  return 0;
}

void set_background_colour(CHART_INFO* chart) {
  OUTPUT_DEVICE* dev = chart->device;
  if (!dev) return;
  const bool plain = dev->output_kind == OUTPUT_PRINTER || dev->colour_count == 2 || dev->ps_file;
  const int mode = dev->colour_mode;
  const bool night = (mode & kModeNight) != 0;
  uint32_t background = 0;
  if (plain) {
    background = kWhite;
  } else if (night) {
    background = (mode & kModeAlternate) ? kNightRed : 0;
  } else if (mode & kModeSky) {
    if (chart->home_body == BODY_EARTH && !chart->geocentric)
      background = sky_background_colour(MOVING_BODIES.get_sun_altitude_sine(chart, chart->jd));
  } else {
    background = chart->background_colours[(mode & kModeAlternate) ? 0 : 1];
  }
  dev->background_colour = background;

  int brightness = int(background & 0xFF) + int(background >> 8 & 0xFF) + int(background >> 16 & 0xFF);
  if (night && !plain) brightness = (brightness & 0xFF) * 3;
  uint32_t foreground = brightness <= 384 ? kWhite : 0;
  if (night && !plain) foreground &= 0xFF;
  dev->foreground_colour = foreground;
  dev->background_index = 0;
  dev->foreground_index = dev->ps_file ? 1 : 15;
}

int draw_finder_rings(CHART_INFO* chart, int x, int y, int on) {
  OUTPUT_DEVICE* dev = chart->device;
  if (!dev) return 0;
  set_colour(dev, on ? chart->element_colours[ELEMENT_FINDER_RINGS] : 0);
  // One turn of 5 degrees.
  constexpr double kCos = 0.9961947;
  constexpr double kSin = 0.08715574;
  for (const double radius : FINDER_RING_RADII) {
    const double r = chart->projection.scale * radius * angles::RADIANS_PER_DEGREE;
    if (std::fabs(r) >= 2000.0) continue;
    double vx = r;
    double vy = 0.0;
    for (int i = 0; i < 72; ++i) {
      const int px = x + int(vx);
      const int py = y + int(vy);
      // Gaps of 10 degrees centred on 0, 90, 180 and 270 degrees.
      if (i % 18 == 1) move_to(dev, px, py);
      else if (i % 18 != 0) line_to(dev, px, py);
      const double turned = vx * kCos - vy * kSin;
      vy = vy * kCos + vx * kSin;
      vx = turned;
    }
  }
  return 0;
}
