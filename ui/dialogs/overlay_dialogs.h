// The user's own sky objects: the overlay editor that stays open while
// elements are drawn into a user overlay, and the list of named positions
// in "user_obj.nam" (add the chart centre, delete, export, go to, send to a
// SkyComm controller).
#pragma once

#include <string>
#include <vector>

#include "ui/dialogs/object_files.h"
#include "ui/forms/form_dialog.h"

class QWidget;

// The first entries of overlays.nam: the built-in overlays, which cannot be
// deleted.
constexpr int BUILT_IN_OVERLAYS = 4;

// Language text n (a "%s" format) with the overlay's name in it; the name
// alone when the text is missing.
std::string text_with_name(int n, const std::string& name);

// The user object last gone to (its list line), -1 none.
extern int current_user_object;

// ---------------------------------------------------------------- the overlay editor

class OverlayEditorDialog final : public FormDialog {
 public:
  OverlayEditorDialog(int h, const std::string& name, QWidget* parent = nullptr);
  int colour = 0;    // palette index
  int mode = 0;      // radio 551..554 as 0..3
  std::string name;  // the overlay's name
};

// Opens the overlay editor for the overlay of that name on chart h (the
// one editor; an open one is closed first).
void OpenOverlayEditor(int h, const std::string& name, QWidget* parent);
// Command 2356 with the editor's code: 1 takes its drawing mode (0, 7, 8,
// 9) and colour, 2 deletes the overlay (parameter 43's entry of
// "overlays.nam") after asking and closes (a built-in overlay, or none
// selected, is refused with a message and the editor stays), 0 closes.  1 when the chart
// wants a redraw.
int OverlayEditorCommand(int h, int code, QWidget* parent);

// ---------------------------------------------------------------- the user objects

class UserObjectsDialog final : public FormDialog {
 public:
  explicit UserObjectsDialog(QWidget* parent = nullptr);
  int port = 0;
  bool skycomm = false;
  double ra = 0.0, dec = 0.0;  // the chart centre in, the chosen object out
  int count = 0;
  int code = -1;  // 1 after Go to, 0 after an Add or a Delete

 private:
  void fill_list();
  void button(int id);
};

// Command 11 on chart h: 1 when the chart was centred on an object.
int OpenUserObjectDialog(int h, QWidget* parent);
