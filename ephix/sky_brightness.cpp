// The brightness of the sky at a point: B. E. Schaefer's model (Sky and
// Telescope, May 1998, "To the Visual Limits"; after Krisciunas and
// Schaefer, PASP 103, 1033, 1991, for the moonlight): extinction from
// Rayleigh, aerosol, ozone and water-vapour terms, the night sky (airglow
// with the solar cycle), moonlight, twilight and daylight in five bands,
// and the naked-eye limiting magnitude from the V-band brightness.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "ephix/ephix.h"

namespace ephix {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Per band U, B, V, R, I.
constexpr double kWavelength[SKY_BANDS] = {0.365, 0.44, 0.55, 0.70, 0.90};  // micrometres
constexpr double kMagnitudeZero[SKY_BANDS] = {-10.93, -10.45, -11.05, -11.90, -12.70};
constexpr double kOzone[SKY_BANDS] = {0.000, 0.000, 0.031, 0.008, 0.000};
constexpr double kWater[SKY_BANDS] = {0.074, 0.045, 0.031, 0.020, 0.015};
constexpr double kNightSky[SKY_BANDS] = {8.0e-14, 7.0e-14, 1.0e-13, 1.0e-13, 3.0e-13};
constexpr double kMoonColour[SKY_BANDS] = {1.36, 0.91, 0.00, -0.76, -1.17};
constexpr double kSunMagnitude[SKY_BANDS] = {-25.96, -26.09, -26.74, -27.26, -27.55};

constexpr int kVBand = 2;
// The block's brightness unit in nanolamberts.
constexpr double kNanolambert = 1.11e-15;
// The smallest angle from the Moon or the Sun the scattering law is taken
// at: about the discs' radius (the law grows without bound towards 0).
constexpr double kLeastScatteringAngle = 0.25;  // degrees

double gas_airmass(double z) {
  const double c = std::cos(z);
  return 1.0 / (c + 0.0286 * std::exp(-10.5 * c));
}
double aerosol_airmass(double z) {
  const double c = std::cos(z);
  return 1.0 / (c + 0.0123 * std::exp(-24.5 * c));
}
double ozone_airmass(double z) {
  const double s = std::sin(z) / (1.0 + 20.0 / 6378.0);
  return 1.0 / std::sqrt(1.0 - s * s);
}

// The scattering of a source's light at an angle rho (degrees) from it.
double scattering(double rho) {
  rho = std::max(rho, kLeastScatteringAngle);
  const double c = std::cos(rho * kDeg);
  return 6.2e7 / (rho * rho) + std::pow(10.0, 6.15 - rho / 40.0) + std::pow(10.0, 5.36) * (1.06 + c * c);
}

bool target_set(const SkyBrightnessBlock* b) { return b && b->target_flag == -1; }

}  // namespace

void encode_sky_brightness_block(const SkyBrightnessBlock& b, uint8_t out[SKY_BRIGHTNESS_BLOCK_BYTES]) {
  std::memset(out, 0, SKY_BRIGHTNESS_BLOCK_BYTES);
  auto put_double = [&](size_t offset, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int k = 0; k < 8; ++k) out[offset + k] = static_cast<uint8_t>(u >> (8 * k));
  };
  const double head[12] = {b.moon_zenith,    b.sun_zenith, b.moon_sun_angle, b.height_m,
                           b.latitude,       b.temperature_c, b.humidity,    b.year,
                           b.month,          b.target_zenith, b.target_moon, b.target_sun};
  for (int i = 0; i < 12; ++i) put_double(8 * i, head[i]);
  const uint32_t flag = static_cast<uint32_t>(b.target_flag);
  for (int k = 0; k < 4; ++k) out[96 + k] = static_cast<uint8_t>(flag >> (8 * k));
  for (int i = 0; i < SKY_WORK_VALUES; ++i) put_double(104 + 8 * i, b.work[i]);
  for (int i = 0; i < SKY_BANDS; ++i) put_double(440 + 8 * i, b.magnitudes[i]);
  put_double(480, b.limiting_magnitude);
  for (int i = 0; i < SKY_BANDS; ++i) put_double(488 + 8 * i, b.nanolamberts[i]);
}

void decode_sky_brightness_block(const uint8_t in[SKY_BRIGHTNESS_BLOCK_BYTES], SkyBrightnessBlock* b) {
  auto get_double = [&](size_t offset) {
    uint64_t u = 0;
    for (int k = 0; k < 8; ++k) u |= static_cast<uint64_t>(in[offset + k]) << (8 * k);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
  };
  double* head[12] = {&b->moon_zenith,    &b->sun_zenith, &b->moon_sun_angle, &b->height_m,
                      &b->latitude,       &b->temperature_c, &b->humidity,    &b->year,
                      &b->month,          &b->target_zenith, &b->target_moon, &b->target_sun};
  for (int i = 0; i < 12; ++i) *head[i] = get_double(8 * i);
  uint32_t flag = 0;
  for (int k = 0; k < 4; ++k) flag |= static_cast<uint32_t>(in[96 + k]) << (8 * k);
  b->target_flag = static_cast<int32_t>(flag);
  for (int i = 0; i < SKY_WORK_VALUES; ++i) b->work[i] = get_double(104 + 8 * i);
  for (int i = 0; i < SKY_BANDS; ++i) b->magnitudes[i] = get_double(440 + 8 * i);
  b->limiting_magnitude = get_double(480);
  for (int i = 0; i < SKY_BANDS; ++i) b->nanolamberts[i] = get_double(488 + 8 * i);
}

void sky_brightness_setup(SkyBrightnessBlock* b) {
  if (!b) return;
  const double lat = b->latitude;
  const double season = (b->month - 3.0) * 30.0 * kDeg;
  const double hemisphere = lat < 0.0 ? -1.0 : 1.0;
  const double humidity = std::clamp(b->humidity, 0.0, 99.0);
  const double height = b->height_m;
  for (int i = 0; i < SKY_BANDS; ++i) {
    const double w = kWavelength[i] / 0.55;
    const double kr = 0.1066 * std::exp(-height / 8200.0) * std::pow(w, -4.0);
    double ka = 0.1 * std::pow(w, -1.3) * std::exp(-height / 1500.0);
    if (humidity > 0.0) ka *= std::pow(1.0 - 0.32 / std::log(humidity / 100.0), 1.33);
    ka *= 1.0 + 0.33 * hemisphere * std::sin(season);
    const double ko = kOzone[i] * (3.0 + 0.4 * (lat * std::cos(season) - std::cos(3.0 * lat))) / 3.0;
    const double kw = kWater[i] * 0.94 * (humidity / 100.0) * std::exp(b->temperature_c / 15.0) *
                      std::exp(-height / 8200.0);
    b->work[SKY_WORK_RAYLEIGH + i] = kr;
    b->work[SKY_WORK_AEROSOL + i] = ka;
    b->work[SKY_WORK_OZONE + i] = ko;
    b->work[SKY_WORK_WATER + i] = kw;
    b->work[SKY_WORK_EXTINCTION + i] = kr + ka + ko + kw;
  }
}

void sky_brightness_airmass(SkyBrightnessBlock* b) {
  if (!target_set(b)) return;
  const double z = std::min(b->target_zenith, 0.5 * std::numbers::pi * 0.999);
  b->work[SKY_WORK_GAS_AIRMASS] = gas_airmass(z);
  b->work[SKY_WORK_AEROSOL_AIRMASS] = aerosol_airmass(z);
  b->work[SKY_WORK_OZONE_AIRMASS] = ozone_airmass(z);
  b->work[SKY_WORK_MOON_AIRMASS] = gas_airmass(std::min(b->moon_zenith, 0.5 * std::numbers::pi));
  b->work[SKY_WORK_SUN_AIRMASS] = gas_airmass(std::min(b->sun_zenith, 0.5 * std::numbers::pi));
}

void sky_brightness_extinction(SkyBrightnessBlock* b) {
  if (!target_set(b)) return;
  const double* w = b->work;
  for (int i = 0; i < SKY_BANDS; ++i) {
    b->work[SKY_WORK_TARGET_EXTINCTION + i] =
        w[SKY_WORK_RAYLEIGH + i] * w[SKY_WORK_GAS_AIRMASS] + w[SKY_WORK_AEROSOL + i] * w[SKY_WORK_AEROSOL_AIRMASS] +
        w[SKY_WORK_OZONE + i] * w[SKY_WORK_OZONE_AIRMASS] + w[SKY_WORK_WATER + i] * w[SKY_WORK_GAS_AIRMASS];
  }
}

double sky_brightness_result(SkyBrightnessBlock* b) {
  if (!target_set(b)) return SKY_NO_RESULT;
  const double* w = b->work;
  const double z = b->target_zenith;
  const double z_deg = z / kDeg;
  const double x = w[SKY_WORK_GAS_AIRMASS];
  const double rho_moon = b->target_moon / kDeg, rho_sun = b->target_sun / kDeg;
  const double sun_altitude = 90.0 - b->sun_zenith / kDeg;
  // The Moon's phase angle: 180 degrees less its elongation from the Sun.
  const double phase = 180.0 - b->moon_sun_angle / kDeg;
  const double moon_v = -12.73 + 0.026 * std::fabs(phase) + 4e-9 * std::pow(phase, 4.0);
  const double solar_cycle = 1.0 + 0.3 * std::cos(2.0 * std::numbers::pi * (b->year - 1992.0) / 11.0);
  const double s = std::sin(z);
  for (int i = 0; i < SKY_BANDS; ++i) {
    const double k = w[SKY_WORK_EXTINCTION + i];
    const double path = 1.0 - std::pow(10.0, -0.4 * k * x);
    // Night sky: airglow (with the solar cycle) brightening towards the horizon.
    double night = kNightSky[i] * solar_cycle * (0.4 + 0.6 / std::sqrt(1.0 - 0.96 * s * s));
    night *= std::pow(10.0, -0.4 * k * x);
    // Moonlight, while the Moon is up.
    double moon = 0.0;
    if (b->moon_zenith < 0.5 * std::numbers::pi) {
      const double c3 = std::pow(10.0, -0.4 * k * w[SKY_WORK_MOON_AIRMASS]);
      moon = std::pow(10.0, -0.4 * (moon_v + kMoonColour[i] - kMagnitudeZero[i] + 43.27)) * path *
             (scattering(rho_moon) * c3 + 440000.0 * (1.0 - c3));
    }
    // Twilight and daylight; the smaller of the two is taken.
    double twilight = std::pow(10.0, -0.4 * (kSunMagnitude[i] - kMagnitudeZero[i] + 32.5 - sun_altitude -
                                             z_deg / (360.0 * k)));
    twilight *= (100.0 / std::max(rho_sun, kLeastScatteringAngle)) * path;
    const double c4 = std::pow(10.0, -0.4 * k * w[SKY_WORK_SUN_AIRMASS]);
    const double day = std::pow(10.0, -0.4 * (kSunMagnitude[i] - kMagnitudeZero[i] + 43.27)) * path *
                       (scattering(rho_sun) * c4 + 440000.0 * (1.0 - c4));
    const double total = night + std::min(day, twilight) + moon;
    const double nl = total / kNanolambert;
    b->nanolamberts[i] = nl;
    b->magnitudes[i] = (20.7233 - std::log(nl / 34.08)) / 0.92104;
  }
  // The threshold of a point source against that background (Schaefer
  // 1990): night vision below 1500 nL, day vision above.
  const double bl = b->nanolamberts[kVBand];
  const double c1 = bl > 1500.0 ? 4.4668e-9 : 1.5849e-10;
  const double c2 = bl > 1500.0 ? 1.2589e-6 : 0.012589;
  const double root = 1.0 + std::sqrt(c2 * bl);
  const double threshold = c1 * root * root;
  b->limiting_magnitude = -16.57 - 2.5 * std::log10(threshold) - w[SKY_WORK_TARGET_EXTINCTION + kVBand];
  return std::isfinite(b->limiting_magnitude) ? b->limiting_magnitude : SKY_NO_RESULT;
}

}  // namespace ephix
