// The toolbar chooser (Display, Menus and toolbar, Toolbar) with the opener
// of its command.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/forms/form_dialog.h"

class QWidget;

// Chooses which buttons of "toolbar.dat" the menu bar shows, and the two
// toolbar options and the length of menu titles (checks 316, 317 and edit
// 318, which the opener fills and reads).  OK rewrites "toolbar.dat" whole.
class ToolbarDialog final : public FormDialog {
 public:
  explicit ToolbarDialog(QWidget* parent = nullptr);

  int show_buttons = 0;  // check 316
  int second_set = 0;    // check 317
  int title_length = 0;  // edit 318, 0..255

  // The list lines as shown ('*' or ' ', a blank, the button's text).
  std::vector<std::string> items() const;

 private:
  void load_list();
  void mark_selected(int how);  // 1 shown, 0 hidden, -1 inverted
  bool write_marks();
};

// The opener of command 2308 (toolbar): 1 when the menu bar was made anew,
// else 0.
int open_toolbar_dialog(QWidget* parent, const std::function<void()>& rebuild_menu_bar);
