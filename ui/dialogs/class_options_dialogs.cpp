/*
 * Runs the options forms for asteroids, comets and galaxy clusters, laid out by tables of control
 * ids. An opener copies the caller's values into the dialog's fields, runs it and copies them back
 * after IDOK, so a cancelled dialog leaves the caller's variables alone. Between these steps
 * on_init moves the fields into the controls and on_ok moves the controls into the fields.
 * Asteroids and comets share one class, in which the asteroid flag picks the form and guards the
 * controls that the comet form lacks.
 */
#include "ui/dialogs/class_options_dialogs.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/chart/layer_tables.h"
#include "engine/commands/command_table.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "ui/window/dispatch_services.h"
#include "ui/dialogs/comet_elements_dialog.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/file_menu_dialogs.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/message_box.h"

namespace {

using K = ControlKind;
constexpr DialogControl END = {0, K::LABEL, 0, 0, 0, 0};

}  // namespace

// ---------------------------------------------------------------- asteroid and comet options

namespace {

enum : int { kLineCheck = 502, kDays = 471, kDaysLabel = 353, kMpcorb = 319, kChooseMpcorb = 320, kEditElements = 321 };
constexpr int kOptionsPlaceSlot = 5;
constexpr int kMpcorbCommand = CMD_MPCORB_DATA;

constexpr DialogControl ASTEROID_OPTS_CONTROLS[] = {
    {551, K::RADIO, 0, 0, 2, 1},
    {552, K::RADIO, 1, 0, 2, 1},
    {553, K::RADIO, 2, 0, 2, 1},
    {502, K::CHECK, 3, 0, 2, 0},
    {353, K::LABEL, 4, 0, 1, 0},
    {471, K::EDIT, 4, 1, 1, 0},
    {319, K::CHECK, 5, 0, 2, 0},
    {351, K::LABEL, 6, 0, 2, 0},
    {320, K::BUTTON, 7, 0, 1, 0},
    {321, K::BUTTON, 7, 1, 1, 0},
    {IDOK, K::OK, 8, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 8, 1, 1, 0},
    END,
};
constexpr DialogControl COMET_OPTS_CONTROLS[] = {
    {502, K::CHECK, 0, 0, 2, 0},       {353, K::LABEL, 1, 0, 1, 0},
    {471, K::EDIT, 1, 1, 1, 0},        {320, K::BUTTON, 2, 0, 1, 0},
    {321, K::BUTTON, 2, 1, 1, 0},      {IDOK, K::OK, 3, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 3, 1, 1, 0}, END,
};
// texts: 1022, 1338, 1067, 920-922, 976, 1061, 239
constexpr DialogText ASTEROID_OPTS_TEXTS[] = {
    {321, 1022}, {319, 1338}, {502, 1067}, {551, 920}, {552, 921},
    {553, 922},  {351, 976},  {320, 1061}, {-1, 239},  {0, 0},
};
constexpr DialogText COMET_OPTS_TEXTS[] = {{321, 1022}, {502, 1067}, {351, 976}, {320, 1061}, {0, 0}};

const DialogForm ASTEROID_OPTS_FORM = {.controls = ASTEROID_OPTS_CONTROLS, .texts = ASTEROID_OPTS_TEXTS};
// The comet dialog's caption is the template's.
const DialogForm COMET_OPTS_FORM = {
    .caption = "Comet options", .controls = COMET_OPTS_CONTROLS, .texts = COMET_OPTS_TEXTS};

// The part of text 1034 between its first '(' and the next ')'.
std::string days_unit() {
  // For "Length (days)" the brackets are at 7 and 12, so 4 characters from position 8 give "days".
  // Without '(' the result is empty; without ')' it runs to the end of the text.
  const std::string t = unmarked_text(TEXT_MOTION_LINE_LENGTH_LABEL);
  const size_t open = t.find('(');
  if (open == std::string::npos) return {};
  const size_t close = t.find(')', open + 1);
  return t.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

}  // namespace

// The handlers capture the dialog and read its fields when they fire, so an opener can still fill
// the fields between construction and run().
MinorBodyOptionsDialog::MinorBodyOptionsDialog(bool is_asteroid, QWidget* parent)
    : FormDialog(is_asteroid ? ASTEROID_OPTS_FORM : COMET_OPTS_FORM, parent), asteroid(is_asteroid) {
  on_init = [this](FormDialog&) {
    if (asteroid) {
      adjustSize();
      PlaceDialog(this, kOptionsPlaceSlot, 1);
      // Style 2 ticks button 553. A style outside 0..2 ticks none, and on_ok then keeps that value
      // unless the user picks a radio.
      if (label_style >= 0 && label_style <= 2) set_check(551 + label_style, true);
      set_check(kMpcorb, use_mpcorb);
      // The file is opened just to learn whether it can be; the check is disabled when it cannot,
      // and the handle is closed at once.
      std::FILE* mpcorb = open_mpcorb();
      enable(kMpcorb, mpcorb != nullptr);
      if (mpcorb) std::fclose(mpcorb);
    }
    set_text(kDaysLabel, days_unit());
    set_check(kLineCheck, line_shown);
    set_text(kDays, double_text(days));
    // Must follow the set_check of the line check, whose state it reads.
    set_days_state();
    // Set last, so that filling the controls above cannot run the command in on_change, which
    // waits for this flag.
    opened_ = true;
  };
  on_change = [this](FormDialog&, int id) {
    PlaceDialog(this, kOptionsPlaceSlot, 0);
    if (id == kLineCheck) set_days_state();
    // The command runs at the click and does not wait for OK.
    if (id == kMpcorb && asteroid && opened_) DISPATCH.execute_action(document_chart(), kMpcorbCommand, "");
  };
  on_button = [this](FormDialog&, int id) {
    PlaceDialog(this, kOptionsPlaceSlot, 0);
    if (id == kChooseMpcorb) {
      const int r = ChooseMpcorbFile(0);
      // A result above 1 is the number of a language text to show.
      if (r > 1) tell(this, language_text(r));
    }
    if (id == kEditElements) EditCometElements();
  };
  on_ok = [this](FormDialog&) {
    // The entry is read into a local, so a rejected number returns before any field has changed.
    // With the line check off the entry is disabled and not read, and the earlier day count stays.
    double d = days;
    if (check(kLineCheck) && !read_number_entry(*this, kDays, -1e6, 1e6, d)) return false;
    days = d;
    line_shown = check(kLineCheck);
    // The loop ends at once for comets, whose form has no label radios. Button 552 gives style 1.
    for (int k = 0; k < 3 && asteroid; ++k) {
      if (check(551 + k)) label_style = k;
    }
    if (asteroid) use_mpcorb = check(kMpcorb);
    return true;
  };
}

void MinorBodyOptionsDialog::set_days_state() {
  const bool on = check(kLineCheck);
  enable(kDays, on);
  enable(kDaysLabel, on);
}

// The epoch_flag argument just presets the orbit file check. It is not handed back, as a click on
// that check already runs its command while the dialog is open.
int EditAsteroidOptions(QWidget* parent, int& label_style, double& line_days, bool& line_shown, bool epoch_flag) {
  MinorBodyOptionsDialog dialog(true, parent);
  dialog.label_style = label_style;
  dialog.days = line_days;
  dialog.line_shown = line_shown;
  dialog.use_mpcorb = epoch_flag;
  if (dialog.run() != IDOK) return IDCANCEL;
  label_style = dialog.label_style;
  line_days = dialog.days;
  line_shown = dialog.line_shown;
  return IDOK;
}

int EditCometOptions(QWidget* parent, double& line_days, bool& line_shown) {
  MinorBodyOptionsDialog dialog(false, parent);
  dialog.days = line_days;
  dialog.line_shown = line_shown;
  if (dialog.run() != IDOK) return IDCANCEL;
  line_days = dialog.days;
  line_shown = dialog.line_shown;
  return IDOK;
}

// ---------------------------------------------------------------- galaxy clusters

namespace {

constexpr DialogControl GAL_CLUSTER_CONTROLS[] = {
    {551, K::RADIO, 0, 0, 2, 1}, {552, K::RADIO, 1, 0, 2, 1},       {553, K::RADIO, 2, 0, 2, 1},
    {IDOK, K::OK, 3, 0, 1, 0},   {IDCANCEL, K::CANCEL, 3, 1, 1, 0}, END,
};
// texts: 218-220, 977
constexpr DialogText GAL_CLUSTER_TEXTS[] = {{551, 218}, {552, 219}, {553, 220}, {-1, 977}, {0, 0}};

const DialogForm GAL_CLUSTER_FORM = {.controls = GAL_CLUSTER_CONTROLS, .texts = GAL_CLUSTER_TEXTS};

}  // namespace

GalaxyClusterOptionsDialog::GalaxyClusterOptionsDialog(QWidget* parent) : FormDialog(GAL_CLUSTER_FORM, parent) {
  on_init = [this](FormDialog&) {
    // Choice 0 (none set) ticks no radio.
    if (choice >= 1 && choice <= 3) set_check(550 + choice, true);
  };
  on_ok = [this](FormDialog&) {
    // Button 552 stores choice 2. With no radio ticked the choice keeps the value it came with, so
    // 0 survives OK.
    for (int k = 1; k <= 3; ++k) {
      if (check(550 + k)) choice = k;
    }
    return true;
  };
}

int EditGalaxyClusterOptions(QWidget* parent, int& choice) {
  // The class dialog passes the setting less one.
  GalaxyClusterOptionsDialog dialog(parent);
  // A caller's setting of 1 becomes choice 2, and -1 becomes 0, for which no radio is ticked; the
  // subtraction after OK turns them back.
  dialog.choice = choice + 1;
  if (dialog.run() != IDOK) return IDCANCEL;
  choice = dialog.choice - 1;
  return IDOK;
}
