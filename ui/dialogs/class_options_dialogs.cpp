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

using B = MinorBodyOptionsDialog;
using G = GalaxyClusterOptionsDialog;
constexpr int kOptionsPlaceSlot = 5;
constexpr int kMpcorbCommand = CMD_MPCORB_DATA;

constexpr DialogControl ASTEROID_OPTS_CONTROLS[] = {
    {B::BY_NUMBER_RADIO, K::RADIO, 0, 0, 2, 1},
    {B::BY_NAME_RADIO, K::RADIO, 1, 0, 2, 1},
    {B::BY_NUMBER_AND_NAME_RADIO, K::RADIO, 2, 0, 2, 1},
    {B::MOTION_LINES_CHECK, K::CHECK, 3, 0, 2, 0},
    {B::DAYS_LABEL, K::LABEL, 4, 0, 1, 0},
    {B::DAYS_EDIT, K::EDIT, 4, 1, 1, 0},
    {B::MPCORB_DATA_CHECK, K::CHECK, 5, 0, 2, 0},
    {B::MAGNITUDE_LABEL, K::LABEL, 6, 0, 2, 0},
    {B::MPCORB_FILE_BUTTON, K::BUTTON, 7, 0, 1, 0},
    {B::EDIT_ELEMENTS_BUTTON, K::BUTTON, 7, 1, 1, 0},
    {IDOK, K::OK, 8, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 8, 1, 1, 0},
    END,
};
constexpr DialogControl COMET_OPTS_CONTROLS[] = {
    {B::MOTION_LINES_CHECK, K::CHECK, 0, 0, 2, 0},
    {B::DAYS_LABEL, K::LABEL, 1, 0, 1, 0},
    {B::DAYS_EDIT, K::EDIT, 1, 1, 1, 0},
    {B::MPCORB_FILE_BUTTON, K::BUTTON, 2, 0, 1, 0},
    {B::EDIT_ELEMENTS_BUTTON, K::BUTTON, 2, 1, 1, 0},
    {IDOK, K::OK, 3, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 3, 1, 1, 0},
    END,
};
constexpr DialogText ASTEROID_OPTS_TEXTS[] = {
    {B::EDIT_ELEMENTS_BUTTON, TEXT_EDIT_ELEMENTS_BUTTON},
    {B::MPCORB_DATA_CHECK, TEXT_MPCORB_DATA_LABEL},
    {B::MOTION_LINES_CHECK, TEXT_SHOW_MOTION_LINES},
    {B::BY_NUMBER_RADIO, TEXT_LABEL_BY_NUMBER},
    {B::BY_NAME_RADIO, TEXT_LABEL_BY_NAME},
    {B::BY_NUMBER_AND_NAME_RADIO, TEXT_LABEL_BY_NUMBER_AND_NAME},
    {B::MAGNITUDE_LABEL, TEXT_MAGNITUDE_WORD},
    {B::MPCORB_FILE_BUTTON, TEXT_MPCORB_FILE_BUTTON},
    {-1, TEXT_ASTEROID_OPTIONS_TITLE},
    {0, 0},
};
constexpr DialogText COMET_OPTS_TEXTS[] = {{B::EDIT_ELEMENTS_BUTTON, TEXT_EDIT_ELEMENTS_BUTTON},
                                           {B::MOTION_LINES_CHECK, TEXT_SHOW_MOTION_LINES},
                                           {B::MAGNITUDE_LABEL, TEXT_MAGNITUDE_WORD},
                                           {B::MPCORB_FILE_BUTTON, TEXT_MPCORB_FILE_BUTTON},
                                           {0, 0}};

const DialogForm ASTEROID_OPTS_FORM = {.controls = ASTEROID_OPTS_CONTROLS, .texts = ASTEROID_OPTS_TEXTS};
// The comet dialog's caption is the template's.
const DialogForm COMET_OPTS_FORM = {
    .caption = "Comet options", .controls = COMET_OPTS_CONTROLS, .texts = COMET_OPTS_TEXTS};

// The part of text 1034 between its first '(' and the next ')'.
std::string days_unit() {
  const std::string t = unmarked_text(TEXT_MOTION_LINE_LENGTH_LABEL);
  const size_t open = t.find('(');
  if (open == std::string::npos) return {};
  const size_t close = t.find(')', open + 1);
  return t.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

}  // namespace

MinorBodyOptionsDialog::MinorBodyOptionsDialog(bool is_asteroid, QWidget* parent)
    : FormDialog(is_asteroid ? ASTEROID_OPTS_FORM : COMET_OPTS_FORM, parent), asteroid(is_asteroid) {
  on_init = [this](FormDialog&) {
    if (asteroid) {
      adjustSize();
      place_dialog(this, kOptionsPlaceSlot, 1);
      if (label_style >= 0 && label_style <= 2) set_check(BY_NUMBER_RADIO + label_style, true);
      set_check(MPCORB_DATA_CHECK, use_mpcorb);
      std::FILE* mpcorb = open_mpcorb();
      enable(MPCORB_DATA_CHECK, mpcorb != nullptr);
      if (mpcorb) std::fclose(mpcorb);
    }
    set_text(DAYS_LABEL, days_unit());
    set_check(MOTION_LINES_CHECK, line_shown);
    set_text(DAYS_EDIT, double_text(days));
    set_days_state();
    opened_ = true;
  };
  on_change = [this](FormDialog&, int id) {
    place_dialog(this, kOptionsPlaceSlot, 0);
    if (id == MOTION_LINES_CHECK) set_days_state();
    if (id == MPCORB_DATA_CHECK && asteroid && opened_) dispatch_services.execute_action(document_chart(), kMpcorbCommand, "");
  };
  on_button = [this](FormDialog&, int id) {
    place_dialog(this, kOptionsPlaceSlot, 0);
    if (id == MPCORB_FILE_BUTTON) {
      const int r = choose_mpcorb_file(0);
      if (r > 1) tell(this, language_text(r));
    }
    if (id == EDIT_ELEMENTS_BUTTON) open_comet_elements_editor();
  };
  on_ok = [this](FormDialog&) {
    double d = days;
    if (check(MOTION_LINES_CHECK) && !read_number_entry(*this, DAYS_EDIT, -1e6, 1e6, d)) return false;
    days = d;
    line_shown = check(MOTION_LINES_CHECK);
    for (int k = 0; k < 3 && asteroid; ++k) {
      if (check(BY_NUMBER_RADIO + k)) label_style = k;
    }
    if (asteroid) use_mpcorb = check(MPCORB_DATA_CHECK);
    return true;
  };
}

void MinorBodyOptionsDialog::set_days_state() {
  const bool on = check(MOTION_LINES_CHECK);
  enable(DAYS_EDIT, on);
  enable(DAYS_LABEL, on);
}

int edit_asteroid_options(QWidget* parent, int& label_style, double& line_days, bool& line_shown, bool epoch_flag) {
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

int edit_comet_options(QWidget* parent, double& line_days, bool& line_shown) {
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
    {G::ABELL_RADIO, K::RADIO, 0, 0, 2, 1},
    {G::ABELL_AND_SOUTHERN_RADIO, K::RADIO, 1, 0, 2, 1},
    {G::ALL_CATALOGUES_RADIO, K::RADIO, 2, 0, 2, 1},
    {IDOK, K::OK, 3, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 3, 1, 1, 0},
    END,
};
constexpr DialogText GAL_CLUSTER_TEXTS[] = {{G::ABELL_RADIO, TEXT_ABELL_CLUSTERS},
                                            {G::ABELL_AND_SOUTHERN_RADIO, TEXT_ABELL_AND_SOUTHERN_CLUSTERS},
                                            {G::ALL_CATALOGUES_RADIO, TEXT_ALL_CLUSTER_CATALOGUES},
                                            {-1, TEXT_COLOUR_WORD},
                                            {0, 0}};

const DialogForm GAL_CLUSTER_FORM = {.controls = GAL_CLUSTER_CONTROLS, .texts = GAL_CLUSTER_TEXTS};

}  // namespace

GalaxyClusterOptionsDialog::GalaxyClusterOptionsDialog(QWidget* parent) : FormDialog(GAL_CLUSTER_FORM, parent) {
  on_init = [this](FormDialog&) {
    // Choice 0 (none set) ticks no radio.
    if (choice >= 1 && choice <= 3) set_check(ABELL_RADIO + choice - 1, true);
  };
  on_ok = [this](FormDialog&) {
    for (int k = 1; k <= 3; ++k) {
      if (check(ABELL_RADIO + k - 1)) choice = k;
    }
    return true;
  };
}

int edit_galaxy_cluster_options(QWidget* parent, int& choice) {
  // The class dialog passes the setting less one.
  GalaxyClusterOptionsDialog dialog(parent);
  dialog.choice = choice + 1;
  if (dialog.run() != IDOK) return IDCANCEL;
  choice = dialog.choice - 1;
  return IDOK;
}
