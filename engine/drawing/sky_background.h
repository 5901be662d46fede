// The sky background of a chart and the finder rings.
#pragma once

#include <array>
#include <cstdint>

struct OUTPUT_DEVICE;

struct CHART_INFO;

// Sets the device's background and foreground colours and palette indexes,
// by the colour mode, the output and the Sun's altitude.
void set_background_colour(CHART_INFO* chart);

// Draws the three finder rings (0.25, 1 and 2 degrees) around pixel (x, y)
// in the finder-ring element colour, or with on = 0 in palette colour 0 to
// erase them.  0.
int draw_finder_rings(CHART_INFO* chart, int x, int y, int on);

// The radii of the finder rings, degrees.
constexpr std::array<double, 3> FINDER_RING_RADII = {0.25, 1.0, 2.0};

// The sky colour (0x00BBGGRR) for the sine s of the Sun's altitude:
// daylight above the horizon, a twilight ramp from the daylight colour down
// to deep blue at -0.1, fading to black at -0.3.
uint32_t sky_background_colour(double s);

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
uint32_t colour_on_sky(const OUTPUT_DEVICE* dev, uint32_t colour);
