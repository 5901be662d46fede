// The view's timer: real-time clock, telescope-marker polling, hover hints
// and the telescope menu items.
#include "ui/zorva7view.h"

void CZorva7View::OnTimer(int /*id*/) {
  // TODO: not yet built
}

int CZorva7View::UpdateScopeMenuItems() {
  // TODO: not yet built
  return 0;
}
