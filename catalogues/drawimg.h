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
