// The image layer: digitised sky images under the chart, and the cache of
// expanded survey plates.
#pragma once

// Moves a name to the front of the expanded-plate cache; a null name writes
// the cache to "imgcache.dat" and frees it.  0.
int touch_image_cache(int capacity, const char* name);

struct CHART_INFO;

// Draws every image of an image list; with use_chart_range the chart's image
// display limits replace each line's own.  0, -1 when the list cannot be
// opened, or the nonzero result that ended it.
int draw_image_list(CHART_INFO* chart, const char* list_name, int use_chart_range);

// The disc number (column 53) of the sky-survey plate whose centre lies
// nearest to position (the chart's reversed RA, dec; radians), within 4.5
// degrees; record (81 characters) receives its 80-character record and
// centre its plate centre, each when not null.  -1 when the plate list
// cannot be opened; -2 when it is empty or no plate lies near.
int find_realsky_plate(char* record, const double position[2], double* centre);
