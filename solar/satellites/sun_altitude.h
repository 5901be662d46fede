// The sine of the Sun's altitude for the chart's observer, which colours the
// sky background.
#pragma once

struct CHART_INFO;

// At the UT date jd, from the observer's geocentric vector and the Sun's direction.
double get_sun_altitude_sine(CHART_INFO* chart, double jd);
