#include "ui/mouse.h"

int LookupLegendButton(int id, int* /*left*/, int* /*right*/, int* /*middle*/) {
  // TODO: not yet built
  return id == -9999 ? 0 : -1;
}
