// The view's menu bar: built again from the menu file (with the toolbar's
// items), and the telescope items it shows for the chart's telescope.
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

#include <cstdint>

#include "engine/commands/command_table.h"
#include "engine/commands/menu_labels.h"
#include "engine/files/settings.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/text/text_ids.h"
#include "telescope/scope_protocols.h"
#include "ui/commands/view_commands.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/toolbar_chooser_file.h"
#include "ui/window/dispatch_services.h"
#include "ui/window/window_state.h"

namespace {

// The telescope items of the menu bar: their bit, command and label text.
struct ScopeItem {
  int bit;
  int command;
  int label;
};
constexpr ScopeItem SCOPE_ITEMS[3] = {{1, CMD_SCOPE_READ, TEXT_READ_BUTTON},
                                      {2, CMD_SCOPE_SLEW_TO_CENTRE, TEXT_SLEW_BUTTON},
                                      {4, CMD_SCOPE_HAND_PAD, TEXT_HAND_PAD_BUTTON}};
constexpr int kPreviousEventLabel = 1269;

QAction* bar_item(QMenuBar* bar, int command) {
  for (QAction* action : bar->actions()) {
    if (menu_item_command(action) == command) return action;
  }
  return nullptr;
}

}  // namespace

int CZorva7View::RebuildMenuBar() {
  auto* frame = qobject_cast<QMainWindow*>(window());
  if (!frame) return 0;
  auto* bar = new QMenuBar(frame);
  bar->setNativeMenuBar(false);
  BuildMenuBar(bar);
  if (ToolbarMode != 0) AppendToolbarItems(bar);
  install_menu_bar(frame, this, bar);
  scope_menu_bits_ = 0;
  UpdateScopeMenuItems();
  bar->update();
  return 0;
}

int CZorva7View::UpdateScopeMenuItems() {
  const int h = chart();
  int wanted = 0;
  const bool earth_map = chart_param_int(h, PARAM_EARTH_MAP) > 0;
  const int32_t port = chart_param_int(h, PARAM_SCOPE_PORT);
  if (port > 0 && !earth_map) {
    switch (chart_param_int(h, PARAM_SCOPE_TYPE)) {
      case SCOPE_LX200:
      case SCOPE_LX200_1200: wanted = get_setting("LX200")[0] ? 1 | 2 : 4; break;
      case SCOPE_SKYCOMM: wanted = get_setting("SKY_TRACKER")[0] ? 4 : 1; break;
      case SCOPE_USER_ENCODERS:
      case SCOPE_OUTSIDE_PROGRAM:
      case SCOPE_MGIII:
      case SCOPE_ULTIMA:
      case SCOPE_CODED_COMMANDS:
      case SCOPE_BINARY: wanted = 4; break;
      default: wanted = 0; break;
    }
  }
  // The hand pad's item is there while the pad is open, to close it; the
  // Telescope menu opens it.
  if (!ScopePadPanel) wanted &= ~4;
  // Every drawing asks: with the items as they are there is nothing to do.
  if (!earth_map && wanted == scope_menu_bits_) return 0;
  auto* frame = qobject_cast<QMainWindow*>(window());
  QMenuBar* bar = frame ? frame->menuBar() : nullptr;
  if (!bar) return 0;
  for (const ScopeItem& scope_item : SCOPE_ITEMS) {
    QAction* present = bar_item(bar, scope_item.command);
    if ((wanted & scope_item.bit) && !present) {
      const char* label = guarded_get_text_ptr(scope_item.label);
      append_bar_command(frame, bar, scope_item.command, QString::fromUtf8(label ? label : ""))->setEnabled(true);
    } else if (!(wanted & scope_item.bit) && present) {
      bar->removeAction(present);
      delete present;
    }
  }
  if (earth_map) {
    // The event moves are grey while the engine's label says so.
    char label[MENU_LABEL_SIZE] = {};
    const bool grey = menu_item_label(h, label, kPreviousEventLabel) == 0 && label[0] == '@';
    for (int command : {CMD_APPROACH_PREVIOUS, CMD_APPROACH_NEXT}) {
      if (QAction* move = bar_item(bar, command)) move->setEnabled(!grey);
    }
    bar->update();
  } else if (wanted != scope_menu_bits_) {
    bar->update();
  }
  // The bits say what is on the menu bar now.
  scope_menu_bits_ = wanted;
  return 0;
}
