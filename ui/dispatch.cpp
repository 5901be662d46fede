// The command dispatcher of the view.
#include "ui/zorva7view.h"

void CZorva7View::OnCommand(int id, const QString& /*text*/) {
  // TODO: not yet built
  OnCmdMsg(id);
}
