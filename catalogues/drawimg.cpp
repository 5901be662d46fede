#include "catalogues/drawimg.h"

int touch_image_cache(int /*capacity*/, const char* /*name*/) {
  // TODO: not yet built
  return 0;
}
