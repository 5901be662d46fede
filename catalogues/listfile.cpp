#include "catalogues/listfile.h"

int edit_overlay_list_field(char* /*text*/, int /*index*/, int /*column*/) {
  // TODO: not yet built
  return -2;
}
