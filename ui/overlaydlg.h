// The user's own sky objects: the overlay editor that stays open while
// elements are drawn into a user overlay, and the list of named positions
// in "user_obj.nam" (add the chart centre, delete, export, go to, send to a
// SkyComm controller).
#pragma once

#include <string>
#include <vector>

#include "ui/formdlg.h"

class QWidget;

// The user object last gone to (its list line), -1 none.
extern int CurrentUserObject;

// ---------------------------------------------------------------- the overlay editor

class COverlayEditDlg final : public CFormDlg {
 public:
  COverlayEditDlg(int h, const std::string& name, QWidget* parent = nullptr);
  int colour = 0;    // palette index
  int mode = 0;      // radio 551..554 as 0..3
  std::string name;  // the overlay's name
};

// Opens the overlay editor for the overlay of that name on chart h (the
// one editor; an open one is closed first).
void OpenOverlayEditor(int h, const std::string& name, QWidget* parent);
// Command 2356 with the editor's code: 1 takes its drawing mode (0, 7, 8,
// 9) and colour, 2 deletes the overlay (parameter 43's entry of
// "overlays.nam") after asking and closes, 0 closes.  1 when the chart
// wants a redraw.
int OverlayEditorCommand(int h, int code, QWidget* parent);

// ---------------------------------------------------------------- the user objects

// One record's 57-character text: the name from column 0, the RA (stored,
// radians) from column 30, the Dec from column 44.
std::string user_object_text(const std::string& name, double ra, double dec);
// The records of "user_obj.nam" (whole lines without their ends) after its
// count line; false when it does not open.
bool read_user_objects(std::vector<std::string>& records);
// Adds the record text to the list: before the first record whose text
// sorts after it, or last when unsorted is set; renumbers all.  0; -1 not
// rewritten.
int add_user_object(const std::string& text, bool unsorted);
// Drops record s and renumbers the rest.  0; -1 no such record or not
// rewritten.
int delete_user_object(int s);
// The position of a record line: the RA in the stored form (minus 15 x
// hours, radians) and the Dec (radians).
void user_object_position(const std::string& line, double& ra, double& dec);

class CUserObjDlg final : public CFormDlg {
 public:
  explicit CUserObjDlg(QWidget* parent = nullptr);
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
