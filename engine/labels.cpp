#include "engine/labels.h"

int place_label(OUTPUT_DEVICE* /*device*/, const char* /*text*/, int /*x*/, int /*y*/, int32_t /*colorref*/, int /*dx*/,
                int /*dy*/) {
  // TODO: not yet built
  return 0;
}

int place_label_colour(OUTPUT_DEVICE* /*device*/, const char* /*text*/, int /*x*/, int /*y*/, int /*colour*/,
                       int /*dx*/, int /*dy*/) {
  // TODO: not yet built
  return 0;
}
