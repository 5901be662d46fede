#include "engine/menulabel.h"

int menu_item_label(CHART_INFO* /*chart*/, char* out, int /*id*/) {
  // TODO: not yet built
  if (out) out[0] = '\0';
  return 0;
}
