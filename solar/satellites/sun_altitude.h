// The sine of the Sun's altitude for the chart's observer, which colours the
// sky background.
#pragma once

struct ChartInfo;

// At the UT date jd, from the observer's geocentric vector and the Sun's direction.
double get_sun_altitude_sine(ChartInfo* chart, double jd);
