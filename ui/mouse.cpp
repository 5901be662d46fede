#include "ui/mouse.h"

#include "ui/zorva7view.h"

int LookupLegendButton(int id, int* /*left*/, int* /*right*/, int* /*middle*/) {
  // TODO: not yet built
  return id == -9999 ? 0 : -1;
}

int CZorva7View::FindObjectByNumber(int /*code*/, int /*prompt*/) {
  // TODO: not yet built
  return 0;
}
