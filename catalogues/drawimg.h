// The image layer: digitised sky images under the chart, and the cache of
// expanded survey plates.
#pragma once

// Moves a name to the front of the expanded-plate cache; a null name writes
// the cache to "imgcache.dat" and frees it.  0.
int touch_image_cache(int capacity, const char* name);
