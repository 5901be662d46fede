// Asteroids: the asteroid layer, positions and names of numbered asteroids,
// the MPCORB element file and the astrometry check of observations.
#pragma once

#include <cstdio>

struct CHART_INFO;

// Mode 0 draws, 1 redraws in XOR, -1 frees the chart's remembered list, 2
// writes list lines.  -1 when no element file is found.
int draw_asteroids(CHART_INFO* chart, double jd, int mode);
// number -1 uses the current orbit record; out (reversed RA, dec) may be null.
int get_asteroid_loc(CHART_INFO* chart, long number, double jd, double* out);
// 0 when "astnames.dat" could be read; -1 when it is missing.  buffer: 50 characters or more.
int get_asteroid_name(CHART_INFO* chart, long number, char* buffer);
// "mpcorb.dat", else "mpcorbcr.dat", in the working folder; null when neither opens.
std::FILE* open_mpcorb();
long skip_mpcorb_header(std::FILE* file);
// Rebuilds the asteroid element files from an MPCORB file.  The epoch (JD)
// of the elements, above 2400000 on success.
double build_asteroid_files(long* record_count, long* numbered_count);
// Observations used, -1 when the file is missing.
int run_last_minute_astrometry(CHART_INFO* chart, const char* file, long number, double out[2]);
