// The toolbar chooser (Display, Menus and toolbar, Toolbar) with the opener
// of its command.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/forms/form_dialog.h"

class QWidget;

// Chooses which buttons of "toolbar.dat" the menu bar shows, and the two
// toolbar options and the length of menu titles (SHOW_BUTTONS_CHECK,
// SECOND_SET_CHECK and TITLE_LENGTH_EDIT, which the opener fills and reads).  OK rewrites "toolbar.dat" whole.
class ToolbarDialog final : public FormDialog {
 public:
  explicit ToolbarDialog(QWidget* parent = nullptr);

  // The dialog's controls by id.
  enum : int {
    HINT_LABEL = 351,
    BUTTON_LIST = 109,
    ON_BUTTON = 3,
    OFF_BUTTON = 4,
    SHOW_BUTTONS_CHECK = 316,
    SECOND_SET_CHECK = 317,
    TITLE_LENGTH_EDIT = 318,
  };

  int show_buttons = 0;  // SHOW_BUTTONS_CHECK
  int second_set = 0;    // SECOND_SET_CHECK
  int title_length = 0;  // TITLE_LENGTH_EDIT, 0..255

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
