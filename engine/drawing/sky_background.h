// The sky background of a chart and the finder rings.
#pragma once

#include <array>
#include <cstdint>

struct OutputDevice;

struct ChartInfo;
namespace ephix {
struct SkyBrightnessBlock;
}

// Sets the device's background and foreground colours and palette indexes,
// by the colour mode, the output and the Sun's altitude.
void set_background_colour(ChartInfo* chart);

// Draws the three finder rings (0.25, 1 and 2 degrees) around pixel (x, y)
// in the finder-ring element colour, or with on = 0 in palette colour 0 to
// erase them.  0.
int draw_finder_rings(ChartInfo* chart, int x, int y, int on);

// The radii of the finder rings, degrees.
constexpr std::array<double, 3> FINDER_RING_RADII = {0.25, 1.0, 2.0};

// The sky colour (0x00BBGGRR) at the zenith for the sine s of the Sun's
// altitude: a blue day sky, darkening through twilight to black once the
// Sun stands 18 degrees below the horizon.  The chart's flat background
// and the colour its texts are made to read against.
uint32_t sky_background_colour(double s);

// The colour of the sky at a point of the given altitude and angular
// distance from the Sun (degrees) while the Sun stands at sun_altitude:
// bluest at the zenith, paler towards the horizon, whitening towards the
// Sun, with the glow of dusk low in the Sun's direction, all as bright as
// the Sun's altitude makes the sky.
uint32_t sky_colour_at(double sun_altitude, double altitude, double sun_distance);

// Paints the chart's background as the sky of an observer on the Earth
// when the sky follows the Sun and is not black: its colour point by point
// (sky_colour_at), and how many tenths of a magnitude the sky takes from
// the limit of the night sky at the chart centre (twilight, daylight and
// moonlight) into the device's sky_dimming.  The body records must hold
// the Sun and the Moon of the drawn date.  1 when it painted, else 0.
int paint_day_sky(ChartInfo* chart);

// The sky-brightness record filled from the chart's Sun and Moon (the body
// records) and its site and date, with the horizon matrix and the Sun's and
// the Moon's directions in the horizon frame in work: -1, nothing written,
// when the observer is not on the Earth's surface; else 0.  Then a target
// (reversed RA, dec) added to it.
int fill_sky_brightness_block(ChartInfo* chart, ephix::SkyBrightnessBlock* block, double work[15]);
void add_sky_brightness_target(ephix::SkyBrightnessBlock* block, const double work[15], const double position[2]);

// Whether the sky of the last drawing hides an object of the magnitude
// (tenths; 0 for none known, taken as faint): by day and in twilight what
// is fainter than the stars it leaves (deep-sky objects, variable stars,
// asteroids and comets).
bool sky_hides_faint(const ChartInfo* chart, int magnitude_tenths);
// Whether the day or twilight sky of the last drawing hides an object of
// the magnitude (tenths) at the position (reversed RA, dec): fainter than
// the chart's night limit less what the Sun and the Moon take from the sky
// there.  The body records must hold the Sun and the Moon of the drawing.
bool sky_hides_at(ChartInfo* chart, const double position[2], int magnitude_tenths);
// A magnitude limit (tenths) as the sky of the last drawing leaves it.
int32_t sky_magnitude_limit(const ChartInfo* chart, int32_t limit);
// While it lives, the chart's star magnitude limit is lowered by what the
// sky of the last drawing takes away: the stars the day or the twilight
// hides are neither drawn nor picked, and the others keep the sizes of
// their magnitudes (the device's star_size_offset makes up what the lower
// limit takes from their size classes).  Lists keep the chart's own limit.
class SkyLimitedStars {
 public:
  explicit SkyLimitedStars(ChartInfo* chart);
  ~SkyLimitedStars();
  SkyLimitedStars(const SkyLimitedStars&) = delete;
  SkyLimitedStars& operator=(const SkyLimitedStars&) = delete;

 private:
  ChartInfo* chart_;
  int32_t saved_;
};

// The least contrast ratio (of relative luminances, 1 to 21) at which a
// chart element reads against the sky behind it.
constexpr double READABLE_CONTRAST = 3.0;
// The contrast ratio of two colours 0x00BBGGRR.
double contrast_ratio(uint32_t a, uint32_t b);
// The colour itself when it reads against the background, else the colour
// darkened (on a light sky) or lightened (on a dark one) until it does.
uint32_t readable_colour(uint32_t colour, uint32_t background);
// A drawing colour on the device: readable_colour against a sky that
// follows the Sun (twilight and day), unchanged otherwise.
uint32_t colour_on_sky(const OutputDevice* dev, uint32_t colour);
