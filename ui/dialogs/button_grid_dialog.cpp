/*
 * Shows a fixed grid of push buttons as a modal dialog and applies the picked index to a chart.
 * The opener turns a command number into a mode and a preselected index, run() shows the grid
 * through run_dialog, and the answer, from a click or from the ids a script pressed, goes through
 * choose() into result. Button ids tie these steps together: a button carries its id as its object
 * name, and an index is that id less kFirstGridButton. The opener touches the chart when run()
 * gives 0 or more.
 */
#include "ui/dialogs/button_grid_dialog.h"

#include <QFontMetrics>
#include <QPushButton>

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/pipeline/handle_interface.h"
#include "engine/chart/chart_parameters.h"
#include "engine/text/object_names.h"
#include "engine/text/text_ids.h"
#include "platform/files/atomic_file.h"
#include "ui/window/dispatch_services.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/list_picker.h"
#include "ui/forms/message_box.h"
#include "ui/help/help_window.h"

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---------------------------------------------------------------- the button grid

namespace {

// Cancel lies one below the first grid id, so a preselected index of -1 lands on the Cancel button
// when run() looks for the button to focus.
constexpr int kFirstGridButton = 2000, kGridCancel = 1999;
constexpr int kBodyButtons = 45;
// (column, row) of each body button.
constexpr int8_t BODY_CELLS[kBodyButtons][2] = {
    {15, 0},  {8, 3},   {8, 5},   {8, 7},   {22, 3},  {22, 5},  {22, 7},  {36, 3},  {36, 5},
    {36, 7},  {30, 0},  {7, 10},  {7, 12},  {7, 14},  {7, 16},  {7, 19},  {7, 21},  {7, 23},
    {23, 19}, {23, 21}, {23, 23}, {37, 19}, {37, 21}, {23, 26}, {23, 28}, {23, 30}, {23, 32},
    {23, 34}, {7, 26},  {7, 28},  {7, 31},  {37, 31}, {23, 10}, {23, 12}, {23, 14}, {23, 16},
    {37, 10}, {37, 12}, {37, 14}, {37, 16}, {37, 23}, {37, 26}, {37, 28}, {7, 33},  {37, 34},
};
int grid_place[2] = {-1, 0};

// Text 801 (Cancel) with its blanks trimmed.  Its padding differs between
// language files, so no fixed number of characters is cut off.
std::string cancel_label() {
  std::string t = language_text(TEXT_CANCEL);
  // A text of nothing but blanks becomes empty: npos erases it all here, and below npos + 1 wraps
  // to 0, which is valid on an empty string.
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

}  // namespace

// An index outside 0..44 gives the cell (0, 0) instead of reading past the table.
void ButtonGridDialog::body_cell(int i, int& column, int& row) {
  column = i >= 0 && i < kBodyButtons ? BODY_CELLS[i][0] : 0;
  row = i >= 0 && i < kBodyButtons ? BODY_CELLS[i][1] : 0;
}

ButtonGridDialog::ButtonGridDialog(int grid_mode, int current_index, QWidget* parent)
    : QDialog(parent), mode(grid_mode), current(current_index) {
  const int caption = mode == 0 ? TEXT_ZOOM_LEVEL_TITLE : mode == 1 ? TEXT_GO_TO_A_BODY_TITLE : TEXT_HOME_BODY_TITLE;
  setWindowTitle(qt(language_text(caption)));
  const QFontMetrics metrics(font());
  const int w = std::max(1, metrics.averageCharWidth());
  const int h = metrics.height() * 4 / 3;
  auto add = [this](int id, const std::string& label, int left, int top, int width, int height) {
    auto* button = new QPushButton(qt(label), this);
    button->setObjectName(QString::number(id));
    // Buttons in a dialog are auto-default in Qt unless told otherwise, and Enter would then press
    // the focused one.
    button->setAutoDefault(false);
    button->setGeometry(left, top, width, height);
    connect(button, &QPushButton::clicked, this, [this, id] { choose(id); });
  };
  if (mode == 0) {
    for (int i = 0; i < 20; ++i) {
      const int column = i % 5, row = i / 5;
      // With h = 20, i = 7 is column 2, row 1: its centre is at 2 * 22 = 44, so it spans 34 to 54,
      // starts at 13 * w and reads "8".
      const int centre = (row + 1) * (h + 2);
      add(kFirstGridButton + i, std::to_string(i + 1), (6 * column + 1) * w, centre - h / 2, 5 * w, h);
    }
    add(kGridCancel, cancel_label(), 10 * w, 5 * (h + 2) + (h + 2) / 2, 12 * w, h);
    setFixedSize(32 * w, 7 * (h + 2));
  } else {
    int widest = 0, lowest = 0;
    for (int i = 0; i < kBodyButtons; ++i) {
      int c = 0, r = 0;
      body_cell(i, c, r);
      widest = std::max(widest, c);
      lowest = std::max(lowest, r);
      std::string label;
      int id = kGridCancel;
      if (i < 44) {
        const char* name = get_solar_body_name(i);
        label = name ? name : "";
        // Cuts a bracketed addition, so "Name (extra)" shows as "Name"; without " (" the find
        // gives npos and the whole name stays.
        label = label.substr(0, label.find(" ("));
        id = kFirstGridButton + i;
      } else {
        label = cancel_label();
      }
      // A table column marks the middle of a 12-character button less 2, and a row is half a line
      // step. With h = 20, the cell (15, 0) runs from 11 * w to 23 * w at top 11, and row 2 would
      // start one full step of 22 lower.
      add(id, label, (c + 2 - 6) * w, (r + 1) * (h + 2) / 2, 12 * w, h);
    }
    setFixedSize((widest + 2 + 8) * w, ((lowest + 1 + 5) / 2) * (h + 2));
  }
}

// Serves both clicks and script answers. An id that is neither Cancel nor in the grid range is
// ignored and leaves the dialog open; the code given to done() carries no meaning, since the
// answer is in result.
void ButtonGridDialog::choose(int id) {
  if (id == kGridCancel) {
    result = -1;
  } else if (id >= kFirstGridButton && id <= kFirstGridButton + 99) {
    result = id - kFirstGridButton;
  } else {
    return;
  }
  done(0);
}

int ButtonGridDialog::run() {
  // Reset first, so closing the window without pressing a button counts as Cancel.
  result = -1;
  const char* saved_topic = HelpTopic;
  HelpTopic = mode == 0 ? "@SelLevelDlg" : mode == 1 ? "@FindPlDlg" : "@HomeDlg";
  CentreDialogOnParent(this, grid_place[0], grid_place[1]);
  if (auto* button = findChild<QPushButton*>(QString::number(kFirstGridButton + current))) button->setFocus();
  DialogRequest request;
  request.dialog = HelpTopic;
  request.prompt = windowTitle().toStdString();
  for (QPushButton* button : findChildren<QPushButton*>()) {
    DialogField f;
    f.id = button->objectName().toInt();
    f.kind = ControlKind::BUTTON;
    f.text = button->text().toStdString();
    request.fields.push_back(f);
  }
  // The ok flag is true even after Cancel, because the click has already put its answer into
  // result; pressed stays empty here, so the loop below has nothing to add.
  const DialogAnswer answer = run_dialog(request, [this](const DialogRequest&) {
    exec();
    DialogAnswer a;
    a.ok = true;
    return a;
  });
  // A script answers with the button it pressed.
  for (int id : answer.pressed) choose(id);
  HelpTopic = saved_topic;
  return result;
}

int OpenButtonGridDialog(int h, int command, QWidget* parent) {
  constexpr int kZoomCommand = 19, kGoToBodyCommand = 29, kHomeCommand = 106;
  constexpr int kBodyCatalogue = 4142;
  int mode = 0, current = -1;
  if (command == kZoomCommand) {
    // Zoom levels count from 1 and buttons from 0: a level of 7.6 rounds to 8 and preselects index
    // 7, and picking index 7 sets level 8 below.
    current = static_cast<int>(std::lround(chart_param_double(h, PARAM_ZOOM_LEVEL))) - 1;
  } else if (command == kGoToBodyCommand) {
    mode = 1;
  } else if (command == kHomeCommand) {
    mode = 2;
    current = chart_param_int(h, PARAM_HOME_BODY);
  } else {
    return 0;
  }
  ButtonGridDialog dialog(mode, current, parent);
  const int r = dialog.run();
  if (r < 0) return 0;
  if (mode == 0) {
    DISPATCH.set_zoom(h, r + 1, 0);
  } else if (mode == 1) {
    double position[2] = {};
    const std::string number = std::to_string(r);
    // A nonzero return means there is no position to go to, so the chart stays as it is and no
    // redraw is asked for.
    if (DISPATCH.get_object_position(h, kBodyCatalogue, number.c_str(), position) != 0) return 0;
    DISPATCH.set_chart_centre(h, position, 1);
  } else {
    DISPATCH.set_home_body(h, r);
  }
  return 1;
}
