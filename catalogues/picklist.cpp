#include "catalogues/picklist.h"

int make_pick_list_file(int /*overlays*/) {
  // TODO: not yet built
  return -1;
}

BAYER_LABEL* get_bayer_labels(int /*constellation*/, int* count) {
  // TODO: not yet built
  if (count) *count = 0;
  return nullptr;
}
