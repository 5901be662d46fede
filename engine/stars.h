// Packed sky positions, and the small drawing services the layers share: the
// fuzziness of star discs, the marks drawn over a finished chart and the
// chart's memory of the objects selected last.
#pragma once

#include <cstdint>

struct CHART_INFO;

// A sky position in two 32-bit words of 1e-5 degree: ra = 36000000 - the
// chart's (reversed) RA, so that a position in 0..2 pi holds its true right
// ascension as catalogue files store it; dec as it is.
struct PACKED_RA_DEC {
  int32_t ra;
  int32_t dec;
};

constexpr double PACKED_UNITS_PER_RADIAN = 5729577.951308233;  // 180/pi x 1e5

// Packs (RA, dec) in radians, truncating toward zero.
void pack_ra_dec(PACKED_RA_DEC* out, const double radec[2]);

// The FUZZINESS setting as the chart driver fetched it at the start of the
// current redraw; empty until then.  Any value gives white discs a fading rim.
constexpr int FUZZINESS_SETTING_SIZE = 64;
extern char fuzziness_setting[FUZZINESS_SETTING_SIZE];

// The marks drawn after the chart layers: border, finder rings, eyepiece
// circles, CCD frames, the centre cross-hair.
void draw_centre_marks(CHART_INFO* chart);
// Makes (type, number) at radec the chart's current selected object.
void set_selected_object(CHART_INFO* chart, int type, int number, const double radec[2]);
