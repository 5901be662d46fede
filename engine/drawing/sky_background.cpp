#include "engine/drawing/sky_background.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <vector>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/frames.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

namespace {

// Bit values of the device's colour-mode word.
constexpr int kModeAlternate = 1;  // red night vision, or the first user background
constexpr int kModeNight = 2;
constexpr int kModeSky = 4;  // the background follows the Sun's altitude

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kNightRed = 0x0000FF;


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

uint32_t colour_on_sky(const OutputDevice* dev, uint32_t colour) {
  // Only a sky that follows the Sun changes behind the chart's colours; the
  // fixed schemes keep theirs, and XOR drawing keeps its own arithmetic.
  // A text drawn for the caller lands on the caller's own surface, not on
  // the sky.
  if (!dev || !(dev->colour_mode & kModeSky) || dev->xor_mode || dev->colour_count <= 2 || dev->ps_file ||
      dev->background_colour == 0 || dev->output_kind == OUTPUT_CALLER_TEXT)
    return colour;
  // Star discs ask pixel by pixel, nearly always for the same few colours.
  struct Last {
    bool used;
    uint32_t colour, background, shown;
  };
  static Last last[4] = {};
  static int next = 0;
  for (const Last& l : last)
    if (l.used && l.colour == colour && l.background == dev->background_colour) return l.shown;
  const uint32_t shown = readable_colour(colour, dev->background_colour);
  last[next] = {true, colour, dev->background_colour, shown};
  next = (next + 1) % 4;
  return shown;
}

namespace {

// Colours of the sky model, red, green, blue.
struct SkyRgb {
  double red, green, blue;
};
constexpr SkyRgb kZenithBlue{40.0, 100.0, 205.0};     // the day sky overhead
constexpr SkyRgb kTwilightZenith{18.0, 40.0, 120.0};  // overhead as the Sun sets
constexpr SkyRgb kHorizonHaze{160.0, 195.0, 235.0};   // the pale sky low down
constexpr SkyRgb kSunGlow{250.0, 250.0, 255.0};       // round the Sun
constexpr SkyRgb kDuskGlow{255.0, 145.0, 70.0};       // low in the Sun's direction at dusk

SkyRgb mix(const SkyRgb& a, const SkyRgb& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

// A value of a table of (Sun's altitude in degrees, value) by increasing
// altitude, linear between its rows and constant beyond its ends.
template <size_t N>
double by_sun_altitude(const double (&table)[N][2], double h) {
  if (h <= table[0][0]) return table[0][1];
  for (size_t i = 1; i < N; ++i)
    if (h <= table[i][0])
      return table[i - 1][1] + (table[i][1] - table[i - 1][1]) * (h - table[i - 1][0]) / (table[i][0] - table[i - 1][0]);
  return table[N - 1][1];
}

// How bright the sky is, 0 (night) to 1 (full day): it falls through
// civil twilight and is dark once the Sun is 18 degrees down.
constexpr double kDaylight[][2] = {{-18.0, 0.0}, {-15.0, 0.02}, {-12.0, 0.06}, {-9.0, 0.14}, {-6.0, 0.28},
                                   {-3.0, 0.45}, {0.0, 0.65},   {4.0, 0.85},   {10.0, 1.0}};
// How strong the glow of dusk is low in the Sun's direction.
constexpr double kDusk[][2] = {{-12.0, 0.0}, {-6.0, 0.6}, {-2.0, 1.0}, {2.0, 0.8}, {8.0, 0.0}};

// The Sun farther below the horizon than this leaves a black sky.
constexpr double kNightSunAltitude = -18.0;

uint8_t channel_byte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

}  // namespace

uint32_t sky_colour_at(double sun_altitude, double altitude, double sun_distance) {
  const double h = sun_altitude;
  const double light = by_sun_altitude(kDaylight, h);
  if (light <= 0.0) return 0;
  const double a = std::clamp(altitude, 0.0, 90.0);
  const double rho = std::max(sun_distance, 0.0);
  // Blue overhead, deeper as the Sun sets, paling towards the horizon.
  const SkyRgb overhead = mix(kTwilightZenith, kZenithBlue, (h + 6.0) / 12.0);
  SkyRgb c = mix(overhead, kHorizonHaze, 0.85 * std::exp(-a / 14.0));
  // The glow of the Sun, and of dusk low in its direction.
  c = mix(c, kSunGlow, 0.85 * std::exp(-rho / 7.0) + 0.3 * std::exp(-rho / 30.0));
  c = mix(c, kDuskGlow, by_sun_altitude(kDusk, h) * std::exp(-rho / 45.0) * std::exp(-a / 8.0));
  // In twilight the sky stays lighter on the Sun's side.
  const double local = std::min(1.0, light * (1.0 + (1.0 - light) * 1.5 * std::exp(-rho / 50.0) * std::exp(-a / 20.0)));
  return uint32_t(channel_byte(c.red * local)) | uint32_t(channel_byte(c.green * local)) << 8 |
         uint32_t(channel_byte(c.blue * local)) << 16;
}

uint32_t sky_background_colour(double s) {
  const double h = std::asin(std::clamp(s, -1.0, 1.0)) * angles::DEGREES_PER_RADIAN;
  return sky_colour_at(h, 90.0, 90.0 - h);
}

namespace {

bool plain_output(const OutputDevice* dev) {
  return dev->output_kind == OUTPUT_PRINTER || dev->colour_count == 2 || dev->ps_file;
}

bool on_earth_surface(const ChartInfo* chart) { return chart->home_body == BODY_EARTH && !chart->geocentric; }

// Whether the chart's background is the sky of an observer on the Earth.
bool sky_follows_sun(const ChartInfo* chart) {
  const OutputDevice* dev = chart->device;
  return dev && !plain_output(dev) && !(dev->colour_mode & kModeNight) && (dev->colour_mode & kModeSky) &&
         on_earth_surface(chart) && !chart->earth_map_mode;
}

}  // namespace

void set_background_colour(ChartInfo* chart) {
  OutputDevice* dev = chart->device;
  if (!dev) return;
  const bool plain = plain_output(dev);
  const int mode = dev->colour_mode;
  const bool night = (mode & kModeNight) != 0;
  uint32_t background = 0;
  if (plain) {
    background = kWhite;
  } else if (night) {
    background = (mode & kModeAlternate) ? kNightRed : 0;
  } else if (mode & kModeSky) {
    if (on_earth_surface(chart))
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

int fill_sky_brightness_block(ChartInfo* chart, ephix::SkyBrightnessBlock* block, double work[15]) {
  if (!on_earth_surface(chart)) return -1;
  double m[3][3];
  horizon_matrix(BODY_EARTH, chart, chart->jd, m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) work[3 * i + j] = m[i][j];
  double zenith[2] = {0.0, 0.0};
  const int bodies[2] = {BODY_SUN, BODY_MOON};
  for (int k = 0; k < 2; ++k) {
    double* u = work + 9 + 3 * k;
    const BodyRecord* r = body_table ? &body_table[bodies[k]] : nullptr;
    u[0] = u[1] = u[2] = 0.0;
    if (r && r->distance > 0.0) {
      ephix::multiply_matrix_transpose_vector(m, r->relative, u);
      for (int i = 0; i < 3; ++i) u[i] /= r->distance;
    }
    zenith[k] = ephix::arc_cosine(u[2]);
  }
  block->moon_zenith = zenith[1];
  block->sun_zenith = zenith[0];
  const double* s = work + 9;
  const double* o = work + 12;
  block->moon_sun_angle = ephix::arc_cosine(s[0] * o[0] + s[1] * o[1] + s[2] * o[2]);
  block->height_m = chart->site_height;
  block->latitude = chart->site_latitude;
  block->temperature_c = chart->temperature;
  block->humidity = std::clamp(chart->humidity, 0.0, 99.0);
  block->year = epochs::jd_to_epoch(chart->jd);
  int day = 0, month = 0;
  long year = 0;
  ephix::day_number_to_date(static_cast<long>(std::floor(chart->jd + 0.5)), ephix::CALENDAR_GREGORIAN, &day, &month,
                            &year);
  block->month = month;
  return 0;
}

void add_sky_brightness_target(ephix::SkyBrightnessBlock* block, const double work[15], const double position[2]) {
  double v[3], o[3];
  ephix::unit_vector(-position[0], position[1], v);
  double m[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = work[3 * i + j];
  ephix::multiply_matrix_transpose_vector(m, v, o);
  const double* sun = work + 9;
  const double* moon = work + 12;
  block->target_zenith = ephix::arc_cosine(o[2]);
  block->target_moon = ephix::arc_cosine(o[0] * moon[0] + o[1] * moon[1] + o[2] * moon[2]);
  block->target_sun = ephix::arc_cosine(o[0] * sun[0] + o[1] * sun[1] + o[2] * sun[2]);
}

namespace {

// The grid of the painted sky, pixels: its colour is worked out at the
// grid's points and taken linearly between them.
constexpr int kSkyGridStep = 16;
// The sky's limit is taken no lower than this above the horizon (a chart
// centred on the ground shows the sky above it).
constexpr double kLeastLimitAltitude = 20.0 * angles::RADIANS_PER_DEGREE;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The naked-eye limiting magnitude towards the target of the record.
double limiting_magnitude(ephix::SkyBrightnessBlock block) {
  block.target_flag = -1;
  ephix::sky_brightness_airmass(&block);
  ephix::sky_brightness_extinction(&block);
  return ephix::sky_brightness_result(&block);
}

// Tenths of a magnitude that the Sun and the Moon take from the limit of
// the dark sky towards the target (reversed RA, dec), taken no lower than
// the least altitude when `held` is set.
int32_t sky_dimming_towards(ephix::SkyBrightnessBlock block, const double work[15], const double target[2], bool held) {
  ephix::sky_brightness_setup(&block);
  add_sky_brightness_target(&block, work, target);
  if (held) block.target_zenith = std::min(block.target_zenith, angles::HALF_PI - kLeastLimitAltitude);
  const double lit = limiting_magnitude(block);
  block.sun_zenith = block.moon_zenith = angles::PI;  // both far below the horizon
  const double dark = limiting_magnitude(block);
  if (lit >= ephix::SKY_NO_RESULT || dark >= ephix::SKY_NO_RESULT || !(dark > lit)) return 0;
  return int32_t(std::lround(10.0 * (dark - lit)));
}

}  // namespace

int paint_day_sky(ChartInfo* chart) {
  OutputDevice* dev = chart->device;
  if (!dev) return 0;
  dev->sky_dimming = 0;
  if (!sky_follows_sun(chart) || chart->identify_pass) return 0;
  ephix::SkyBrightnessBlock block{};
  double work[15] = {};
  if (fill_sky_brightness_block(chart, &block, work) != 0) return 0;
  const double* sun = work + 9;
  if (!(dot(sun, sun) > 0.5)) return 0;  // no Sun computed
  const double sun_altitude = std::asin(std::clamp(sun[2], -1.0, 1.0)) * angles::DEGREES_PER_RADIAN;
  if (sun_altitude <= kNightSunAltitude) return 0;
  const double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
  dev->sky_dimming = sky_dimming_towards(block, work, centre, true);
  if (!dev->dc || chart->width <= 0 || chart->height <= 0) return 0;

  // The colours at the grid's points.
  ProjectionInfo& proj = chart->projection;
  init_projection(&proj);
  const int width = chart->width, height = chart->height;
  const int columns = width / kSkyGridStep + 2, rows = height / kSkyGridStep + 2;
  std::vector<SkyRgb> grid(size_t(columns) * size_t(rows));
  const double m[3][3] = {{work[0], work[1], work[2]}, {work[3], work[4], work[5]}, {work[6], work[7], work[8]}};
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const double xy[2] = {double(i * kSkyGridStep), double(height - j * kSkyGridStep)};
      double radec[2], v[3], o[3];
      unproject_point(&proj, radec, xy);  // outside the projection: the rim's nearest point
      ephix::unit_vector(-radec[0], radec[1], v);
      ephix::multiply_matrix_transpose_vector(m, v, o);
      const double altitude = std::asin(std::clamp(o[2], -1.0, 1.0)) * angles::DEGREES_PER_RADIAN;
      const double from_sun = std::acos(std::clamp(dot(o, sun), -1.0, 1.0)) * angles::DEGREES_PER_RADIAN;
      const uint32_t c = sky_colour_at(sun_altitude, altitude, from_sun);
      grid[size_t(j) * columns + i] = {double(c & 0xFF), double(c >> 8 & 0xFF), double(c >> 16 & 0xFF)};
    }
  }
  // The pixels between them, as one picture.
  std::vector<uint8_t> bgr(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    const int j = y / kSkyGridStep;
    const double fy = double(y % kSkyGridStep) / kSkyGridStep;
    uint8_t* out = bgr.data() + size_t(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      const int i = x / kSkyGridStep;
      const double fx = double(x % kSkyGridStep) / kSkyGridStep;
      const SkyRgb& a = grid[size_t(j) * columns + i];
      const SkyRgb& b = grid[size_t(j) * columns + i + 1];
      const SkyRgb& c = grid[size_t(j + 1) * columns + i];
      const SkyRgb& d = grid[size_t(j + 1) * columns + i + 1];
      const SkyRgb p = mix(mix(a, b, fx), mix(c, d, fx), fy);
      out[3 * x] = channel_byte(p.blue);
      out[3 * x + 1] = channel_byte(p.green);
      out[3 * x + 2] = channel_byte(p.red);
    }
  }
  dev->dc->blit_bgr24(0, 0, width, height, bgr.data(), width * 3, platform::BlitMode::Copy);
  return 1;
}

namespace {

// A sky that takes less than half a magnitude hides nothing of note.
bool sky_noticeably_dimmed(const ChartInfo* chart) {
  constexpr int32_t kNoticeable = 5;
  return chart->device && chart->device->sky_dimming >= kNoticeable && !chart->list_file;
}

}  // namespace

bool sky_hides_faint(const ChartInfo* chart, int magnitude_tenths) {
  if (!sky_noticeably_dimmed(chart)) return false;
  return magnitude_tenths == 0 || magnitude_tenths > chart->star_mag_limit;
}

bool sky_hides_at(ChartInfo* chart, const double position[2], int magnitude_tenths) {
  if (!sky_noticeably_dimmed(chart)) return false;
  ephix::SkyBrightnessBlock block{};
  double work[15] = {};
  if (fill_sky_brightness_block(chart, &block, work) != 0) return false;
  // The limit of the night sky (while the stars are limited by the sky at
  // the centre, their limit is lowered by that), less what the sky takes
  // there.
  const int32_t night = chart->star_mag_limit + chart->device->star_size_offset;
  return magnitude_tenths > night - sky_dimming_towards(block, work, position, false);
}

int32_t sky_magnitude_limit(const ChartInfo* chart, int32_t limit) {
  return sky_noticeably_dimmed(chart) ? std::min(limit, chart->star_mag_limit) : limit;
}

SkyLimitedStars::SkyLimitedStars(ChartInfo* chart) : chart_(chart), saved_(chart->star_mag_limit) {
  OutputDevice* dev = chart->device;
  if (!dev || chart->list_file) return;
  chart->star_mag_limit -= dev->sky_dimming;
  dev->star_size_offset = dev->sky_dimming;
}

SkyLimitedStars::~SkyLimitedStars() {
  chart_->star_mag_limit = saved_;
  if (chart_->device) chart_->device->star_size_offset = 0;
}

int draw_finder_rings(ChartInfo* chart, int x, int y, int on) {
  OutputDevice* dev = chart->device;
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
