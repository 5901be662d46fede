#include "ui/menubar.h"

#include "ui/mainfrm.h"
#include "ui/zorva7view.h"

QPixmap* LoadToolbarBitmap(const char* /*name*/) {
  // TODO: not yet built
  return nullptr;
}

int CZorva7View::RebuildMenuBar() {
  // TODO: not yet built
  return 0;
}

bool CMainFrame::OnCommand(int id, const QString& /*text*/) {
  // TODO: not yet built
  return route_command(id);
}
