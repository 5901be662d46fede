/*
 * Edits how classes of objects are drawn: one class, the whole table of classes, or one record of
 * the overlay list. An opener loads the chart's tables or the list file into a dialog's fields,
 * runs it, and writes the fields back only after IDOK. on_init shows the fields and on_ok reads
 * them back, so an opener must fill them before run(). A class's mode word holds the mode in bits
 * 0-1, labels in bit 2 and, for class 9, a catalogue choice in bits 3-4. The options button
 * differs: what it edits goes to the chart at once.
 */
#include "ui/dialogs/object_class_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "engine/pipeline/handle_interface.h"
#include "engine/commands/command_table.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "platform/drawing/draw_context.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "platform/files/working_folder.h"
#include "ui/window/dispatch_services.h"
#include "ui/dialogs/class_options_dialogs.h"
#include "ui/dialogs/colour_dialogs.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/view/file_name_box.h"
#include "ui/dialogs/file_menu_dialogs.h"
#include "ui/dialogs/image_dialogs.h"
#include "ui/dialogs/object_files.h"
#include "ui/dialogs/planet_options_dialog.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/message_box.h"
#include "ui/view/chart_document.h"
namespace {

// The widest field a class is shown for, degrees (999, the widest the
// overlay list holds, shows it at every field).
constexpr double kWidestField = 999;
constexpr int kFourthOverlayColour = 13;

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---------------------------------------------------------------- object class

namespace {

// The tables below spell these ids as plain numbers, so an id changed here must be changed there
// too. The mode is the radio's distance from kModeOff: radio 553 is mode 2.
enum : int {
  kMagLabel = 351,
  kShowLowLabel = 353,
  kShowHighLabel = 354,
  kMagEdit = 471,
  kShowLow = 472,
  kShowHigh = 473,
  kLabels = 501,
  kModeOff = 551,
  kOptions = 187,
  kClassColour = 188,
};

// The form takes this table without a length, so the entry with id 0 must stay last. Label 351 has
// no entry in the text table because on_init picks its wording from enable_flags.
constexpr DialogControl OBJ_CLASS_CONTROLS[] = {
    {551, ControlKind::RADIO, 0, 0, 2, 1},       {552, ControlKind::RADIO, 1, 0, 2, 1},
    {553, ControlKind::RADIO, 2, 0, 2, 1},       {554, ControlKind::RADIO, 3, 0, 2, 1},
    {351, ControlKind::LABEL, 4, 0, 1, 0},       {471, ControlKind::EDIT, 4, 1, 1, 0},
    {501, ControlKind::CHECK, 5, 0, 2, 0},       {353, ControlKind::LABEL, 6, 0, 1, 0},
    {472, ControlKind::EDIT, 6, 1, 1, 0},        {354, ControlKind::LABEL, 7, 0, 1, 0},
    {473, ControlKind::EDIT, 7, 1, 1, 0},        {187, ControlKind::BUTTON, 8, 0, 1, 0},
    {188, ControlKind::BUTTON, 8, 1, 1, 0},      {IDOK, ControlKind::OK, 9, 0, 1, 0},
    {IDCANCEL, ControlKind::CANCEL, 9, 1, 1, 0}, {0, ControlKind::LABEL, 0, 0, 0, 0},
};
// texts: 76-78, 1351, 979, 1364, 1365
constexpr DialogText OBJ_CLASS_TEXTS[] = {
    {551, 76}, {552, 78}, {553, 1351}, {554, 77}, {501, 979}, {353, 1364}, {187, 1365}, {0, 0},
};

DialogForm obj_class_form() {
  DialogForm form;
  form.controls = OBJ_CLASS_CONTROLS;
  form.texts = OBJ_CLASS_TEXTS;
  form.place_slot = ObjectClassDialog::PLACE_SLOT;
  return form;
}
const DialogForm OBJ_CLASS_FORM = obj_class_form();

constexpr int kElementFileLabel = TEXT_ELEMENT_FILE_LABEL;

}  // namespace

// The handlers read the members when they run, not when they are set here, so values the opener
// assigns after construction are the ones shown.
ObjectClassDialog::ObjectClassDialog(QWidget* parent) : FormDialog(OBJ_CLASS_FORM, parent) {
  on_init = [this](FormDialog&) {
    set_text(kMagLabel,
             dialog_text(enable_flags & MAGNITUDE_ALWAYS ? TEXT_EYEPIECE_CIRCLES : TEXT_MAGNITUDE_LIMIT_LABEL));
    if (options_kind == 5) set_text(kOptions, menu_label_text(document_chart(), kElementFileLabel));
    setWindowTitle(qt(caption));
    // A mode outside 0..3 ticks no radio; on_ok then finds none checked and leaves the mode as it
    // was, unless the user picks one.
    if (mode >= 0 && mode <= 3) set_check(kModeOff + mode, true);
    set_check(kLabels, labels != 0);
    set_text(kShowLow, double_text(show_low));
    set_text(kShowHigh, double_text(show_high));
    set_text(kMagEdit, magnitude);
    // Modes 2 and 3 can be picked only with ENABLE_FIXED_AUTO; without it the choice is between
    // modes 0 and 1, as for an overlay.
    const bool fixed_auto = enable_flags & ENABLE_FIXED_AUTO;
    enable(kModeOff + 2, fixed_auto);
    enable(kModeOff + 3, fixed_auto);
    enable(kLabels, enable_flags & ENABLE_LABELS);
    const bool show_at = enable_flags & ENABLE_SHOW_AT;
    for (int id : {kShowLow, kShowHigh, kShowLowLabel, kShowHighLabel}) enable(id, show_at);
    enable(kOptions, enable_flags & ENABLE_OPTIONS);
    enable(kClassColour, enable_flags & ENABLE_COLOUR);
    if (enable_flags & ENABLE_COLOUR) PaintSwatchIndex(control(kClassColour), SWATCH_FROM_PALETTE, colour);
    // This must come after the radios are ticked and enabled, because it reads them to decide
    // whether the magnitude can be typed.
    set_magnitude_state();
  };
  on_change = [this](FormDialog&, int id) {
    if (id >= kModeOff && id <= kModeOff + 3) {
      PlaceDialog(this, PLACE_SLOT, 0);
      set_magnitude_state();
    }
  };
  on_button = [this](FormDialog&, int id) {
    PlaceDialog(this, PLACE_SLOT, 0);
    if (id == kClassColour && (enable_flags & ENABLE_COLOUR)) {
      const int chosen = ChooseColourIndex(this);
      // A negative result means no colour was chosen, and the old one stays. The new colour is
      // kept in the dialog only; the opener stores it after IDOK.
      if (chosen >= 0) {
        colour = chosen;
        PaintSwatchIndex(control(kClassColour), SWATCH_FROM_PALETTE, colour);
      }
    } else if (id == kOptions) {
      run_options();
    }
  };
  on_ok = [this](FormDialog&) {
    // The range is read only where it can be typed; both of its ends are
    // named by the label before the first.
    if (enable_flags & ENABLE_SHOW_AT) {
      // The second entry is checked only when the first one passed, and an empty "to" therefore
      // covers a failure of either. Returning false at that point leaves every field as it was,
      // since nothing has been assigned yet.
      const std::optional<double> from = checked_entry(*this, kShowLow, 0, kWidestField, false, kShowLowLabel);
      const std::optional<double> to =
          from ? checked_entry(*this, kShowHigh, 0, kWidestField, false, kShowLowLabel) : std::nullopt;
      if (!to) return false;
      show_low = *from;
      show_high = *to;
    }
    for (int k = 0; k < 4; ++k) {
      if (check(kModeOff + k)) mode = k;
    }
    labels = check(kLabels) ? 1 : 0;
    magnitude = text(kMagEdit);
    return true;
  };
}

// The magnitude is open to typing when MAGNITUDE_ALWAYS is set, whatever the mode, or when mode 2
// or 3 is ticked and the class offers them. With mode 1 ticked and only ENABLE_FIXED_AUTO set, the
// edit and its label are greyed.
void ObjectClassDialog::set_magnitude_state() {
  bool on = enable_flags & MAGNITUDE_ALWAYS;
  if (enable_flags & ENABLE_FIXED_AUTO) on = on || check(kModeOff + 2) || check(kModeOff + 3);
  enable(kMagEdit, on);
  enable(kMagLabel, on);
}

// Works on the document's chart and stores each result straight away, so cancelling the class
// dialog afterwards does not undo it. The sub-dialogs edit local copies where they return IDOK,
// and any other result skips the store.
void ObjectClassDialog::run_options() {
  const int h = document_chart();
  constexpr int kLabelStyle = 30, kLineDays = 127, kEpochFlag = 111, kClassModes = 51, kClusterClass = 9;
  switch (options_kind) {
    case 1:
    case 4: {
      int style = chart_param_int(h, kLabelStyle);
      double days = chart_param_double(h, kLineDays);
      // There is no separate setting for hiding the line: a day count of 0 means hidden. Storing 0
      // when it is switched off therefore drops the earlier count.
      bool shown = days != 0.0;
      const int r = options_kind == 1
                        ? EditAsteroidOptions(this, style, days, shown, chart_param_int(h, kEpochFlag) != 0)
                        : EditCometOptions(this, days, shown);
      if (r != IDOK) break;
      if (options_kind == 1) set_chart_param_int(h, kLabelStyle, style);
      set_chart_param_double(h, kLineDays, shown ? days : 0.0);
      break;
    }
    case 2: EditPlanetOptions(h); break;
    case 3: {
      auto* modes = static_cast<int32_t*>(chart_param_ptr(h, kClassModes));
      if (!modes) break;
      // The stored value is 0 for none and 1..3 for a catalogue, while the dialog counts from 0. A
      // stored 2 gives choice 1, and none gives -1.
      int choice = ((modes[kClusterClass] >> 3) & 3) - 1;
      if (EditGalaxyClusterOptions(this, choice) != IDOK) break;
      // Only bits 3-4 (0x18) are replaced, so the mode and the labels bit survive. Choice 2 is
      // stored as 3 << 3 = 24, and choice -1 as 0.
      modes[kClusterClass] = (modes[kClusterClass] & ~0x18) | (((choice + 1) & 3) << 3);
      break;
    }
    case 5: {
      const char* current = static_cast<const char*>(chart_param_ptr(h, PARAM_TLE_FILE_NAME));
      std::string name;
      AskFileName(true, "", "*.tle", name, current);
      // An empty name means no file was picked, so the command is not run and the button keeps its
      // text.
      if (name.empty()) break;
      execute_action(h, CMD_SATELLITE_ELEMENTS, name.c_str());
      // The button shows the menu's label, which is fetched again because the command just run may
      // have changed it.
      set_text(kOptions, menu_label_text(h, kElementFileLabel));
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------- data levels of all classes

namespace {

// Ids are the first id plus the row, with four radios to a row: row 9 has label 360, radios
// 437-440, edit 480 and check 510. The ranges must not meet, so the radios have to end before 471.
constexpr int kRowLabel = 351, kFirstModeRadio = 401, kFirstMagEdit = 471, kFirstLabelsCheck = 501;
// This row gets no magnitude edit, so id 484 does not exist; each loop that shows, enables or
// reads the edits has to skip it.
constexpr int kNoMagnitudeRow = 13;
constexpr int kAsteroidRadio = 559, kClusterRadio = 562;
constexpr int kClusterClassRow = 9;

// The colour button of a row (rows 2-4 and 7-14), else 0.
int colour_button_of_row(int k) {
  // The ids run on from 187 to 197 without a gap: row 4 has 189 and row 7 has 190, since rows 5
  // and 6 have no button.
  if (k >= 2 && k <= 4) return 185 + k;
  if (k >= 7 && k <= 14) return 183 + k;
  return 0;
}

std::vector<DialogControl> full_data_controls() {
  using K = ControlKind;
  // Heading 274 stands before 273 so that columns 1-4 follow modes 0-3: their texts 76, 78, 1351
  // and 77 are those of radios 551-554 in the one-class dialog.
  std::vector<DialogControl> c = {
      {271, K::LABEL, 0, 1, 1, 0}, {272, K::LABEL, 0, 2, 1, 0}, {274, K::LABEL, 0, 3, 1, 0},
      {273, K::LABEL, 0, 4, 1, 0}, {300, K::LABEL, 0, 5, 1, 0}, {315, K::LABEL, 0, 6, 1, 0},
      {301, K::LABEL, 0, 7, 1, 0},
  };
  for (int k = 0; k < FullDataDialog::CLASSES; ++k) {
    const auto row = static_cast<uint8_t>(k + 1);
    // Each row's radios form a group of their own, so one mode is ticked per row. The numbers must
    // stay below 16, as 16 and 17 belong to the asteroid and cluster radios.
    const auto group = static_cast<uint8_t>(k + 1);
    c.push_back({kRowLabel + k, K::LABEL, row, 0, 1, 0});
    for (int m = 0; m < 4; ++m)
      c.push_back({kFirstModeRadio + 4 * k + m, K::RADIO, row, static_cast<uint8_t>(1 + m), 1, group});
    if (k != kNoMagnitudeRow) c.push_back({kFirstMagEdit + k, K::EDIT, row, 5, 1, 0});
    c.push_back({kFirstLabelsCheck + k, K::CHECK, row, 6, 1, 0});
    if (const int b = colour_button_of_row(k)) c.push_back({b, K::BUTTON, row, 7, 1, 0});
  }
  c.push_back({304, K::GROUP, 16, 0, 4, 16});
  // These rows count from 0 rather than from 16, and the radios carry the number 16 that box 304
  // has too.
  for (int j = 0; j < 3; ++j) c.push_back({kAsteroidRadio + j, K::RADIO, static_cast<uint8_t>(j), 0, 1, 16});
  for (int j = 0; j < 3; ++j) c.push_back({kClusterRadio + j, K::RADIO, 16, static_cast<uint8_t>(4 + j), 1, 17});
  c.push_back({306, K::CHECK, 17, 0, 4, 0});
  c.push_back({307, K::CHECK, 17, 4, 4, 0});
  c.push_back({IDOK, K::OK, 18, 0, 2, 0});
  c.push_back({IDCANCEL, K::CANCEL, 18, 2, 2, 0});
  c.push_back({0, K::LABEL, 0, 0, 0, 0});
  return c;
}
// The form keeps a bare pointer into this vector, so it has to be built before FULL_DATA_FORM and
// must not be resized later. Both are in one source file, where initialization follows the order
// of definition.
const std::vector<DialogControl> FULL_DATA_CONTROLS = full_data_controls();

// texts: 920-922, 218-220, 76-78, 976-979, 1108, 1100, 1102, 1351
constexpr DialogText FULL_DATA_TEXTS[] = {
    {559, 920}, {560, 921}, {561, 922}, {562, 218},  {563, 219},  {564, 220},  {271, 76},   {273, 77}, {272, 78},
    {300, 976}, {301, 977}, {315, 979}, {304, 1108}, {306, 1100}, {307, 1102}, {274, 1351}, {-1, 978}, {0, 0},
};

DialogForm full_data_form() {
  DialogForm form;
  form.topic = "@FullData";
  form.controls = FULL_DATA_CONTROLS.data();
  form.texts = FULL_DATA_TEXTS;
  return form;
}
const DialogForm FULL_DATA_FORM = full_data_form();
// Kept outside the dialog so that the place outlives it and the next opening is given the same
// array.
int full_data_place[2] = {-1, 0};

}  // namespace

// Copies the three tables, so edits stay in the dialog until the opener copies them back. Each
// source must hold at least as many entries as the member array it fills.
FullDataDialog::FullDataDialog(const int32_t* modes, const int32_t* mags, const int32_t* cols, QWidget* parent)
    : FormDialog(FULL_DATA_FORM, parent) {
  std::memcpy(mode_words, modes, sizeof mode_words);
  std::memcpy(magnitudes, mags, sizeof magnitudes);
  std::memcpy(colours, cols, sizeof colours);
  use_own_place(full_data_place, false);
  on_init = [this](FormDialog&) {
    for (int k = 0; k < CLASSES; ++k) {
      std::string name;
      ObjectClassName(k, name);
      set_text(kRowLabel + k, name);
      const int m = mode_words[k] & 3;
      set_check(kFirstModeRadio + 4 * k + m, true);
      if (k != kNoMagnitudeRow) {
        set_text(kFirstMagEdit + k, tenths_text(magnitudes[k]));
        // The magnitude can be typed in modes 2 and 3 only, the same rule that on_change applies
        // when another mode is ticked.
        enable(kFirstMagEdit + k, m >= 2);
      }
      set_check(kFirstLabelsCheck + k, mode_words[k] & 4);
      if (const int b = colour_button_of_row(k)) PaintSwatchIndex(control(b), SWATCH_FROM_PALETTE, colours[k]);
    }
    if (asteroid_labels >= 0 && asteroid_labels <= 2) set_check(kAsteroidRadio + asteroid_labels, true);
    // Catalogue choice 0 (none set) leaves the three radios clear.
    const int clusters = (mode_words[kClusterClassRow] >> 3) & 3;
    if (clusters >= 1) set_check(kClusterRadio + clusters - 1, true);
    set_check(306, check_306);
    set_check(307, check_307);
  };
  on_change = [this](FormDialog&, int id) {
    // The distance from the first radio gives row and mode: id 434 is n = 33, so row 8 and mode 1,
    // and that row's edit is greyed. Ids outside the radios are ignored, as is a radio that is not
    // ticked, so only the newly chosen mode counts.
    const int n = id - kFirstModeRadio;
    if (n < 0 || n >= 4 * CLASSES || !check(id)) return;
    if (n / 4 != kNoMagnitudeRow) enable(kFirstMagEdit + n / 4, n % 4 >= 2);
  };
  on_button = [this](FormDialog&, int id) {
    for (int k = 0; k < CLASSES; ++k) {
      if (colour_button_of_row(k) != id) continue;
      const int chosen = ChooseColourIndex(this);
      if (chosen >= 0) {
        colours[k] = chosen;
        PaintSwatchIndex(control(id), SWATCH_FROM_PALETTE, chosen);
      }
    }
  };
  on_ok = [this](FormDialog&) {
    on_ok_read();
    return true;
  };
}

// Changes the mode words bit by bit, so whatever they hold beyond the controls shown is carried
// through. A row with no radio ticked keeps its old mode.
void FullDataDialog::on_ok_read() {
  for (int n = 0; n < 4 * CLASSES; ++n) {
    if (check(kFirstModeRadio + n)) mode_words[n / 4] = (mode_words[n / 4] & ~3) | (n % 4);
  }
  for (int k = 0; k < CLASSES; ++k) {
    // Magnitudes are held as whole tenths, the reverse of tenths_text in on_init: 6.5 is stored as
    // 65. The row without an edit keeps the value it came with.
    if (k != kNoMagnitudeRow) magnitudes[k] = read_scaled(text(kFirstMagEdit + k), 10.0);
    if (check(kFirstLabelsCheck + k)) {
      mode_words[k] |= 4;
    } else {
      mode_words[k] &= ~4;
    }
  }
  for (int j = 0; j < 3; ++j) {
    if (check(kAsteroidRadio + j)) asteroid_labels = j;
    // Radio j stands for the stored value j + 1, so the three give 8, 16 and 24 in the word. With
    // none ticked the bits stay as they were, which keeps "none set" intact.
    if (check(kClusterRadio + j))
      mode_words[kClusterClassRow] = (mode_words[kClusterClassRow] & ~0x18) | ((j + 1) << 3);
  }
  check_306 = check(306) ? 1 : 0;
  check_307 = check(307) ? 1 : 0;
}

// ---------------------------------------------------------------- the openers

namespace {

// 51 and 30 are also written out in run_options, as kClassModes and kLabelStyle. Both dialogs edit
// the same settings, so the numbers must change together.
enum : int {
  kClassModes = 51,
  kClassMags = 52,
  kClassColours = 74,
  kAsteroidLabels = 30,
  kPlanetFlags = 84,
};

}  // namespace

// Returns 1 when the settings were stored and 0 on cancel or when a class table is absent. The
// tables are the chart's own memory and are written only after OK.
int OpenFullDataDialog(int h, QWidget* parent) {
  auto* modes = static_cast<int32_t*>(chart_param_ptr(h, kClassModes));
  auto* mags = static_cast<int32_t*>(chart_param_ptr(h, kClassMags));
  auto* colours = static_cast<int32_t*>(chart_param_ptr(h, kClassColours));
  if (!modes || !mags || !colours) {
    debug_log("data levels: chart %d has no class tables\n", h);
    return 0;
  }
  FullDataDialog dialog(modes, mags, colours, parent);
  dialog.asteroid_labels = chart_param_int(h, kAsteroidLabels);
  const int32_t planet_flags = chart_param_int(h, kPlanetFlags);
  dialog.check_306 = planet_flags & 1;
  dialog.check_307 = (planet_flags >> 1) & 1;
  if (dialog.run() != IDOK) return 0;
  std::memcpy(modes, dialog.mode_words, sizeof dialog.mode_words);
  std::memcpy(mags, dialog.magnitudes, sizeof dialog.magnitudes);
  std::memcpy(colours, dialog.colours, sizeof dialog.colours);
  set_chart_param_int(h, kAsteroidLabels, dialog.asteroid_labels);
  // The word is rebuilt from the two checks, 306 as bit 0 and 307 as bit 1, so both ticked gives
  // 3.
  set_chart_param_int(h, kPlanetFlags, dialog.check_306 + 2 * dialog.check_307);
  return 1;
}

// ---------------------------------------------------------------- classes, images and overlays

int EditClassDisplay(int h, int c) {
  if (c < 0 || c >= FullDataDialog::CLASSES) return -2;
  auto* modes = static_cast<int32_t*>(chart_param_ptr(h, PARAM_CLASS_MODE_WORDS));
  auto* mags = static_cast<int32_t*>(chart_param_ptr(h, PARAM_CLASS_MAG_LIMITS));
  auto* colours = static_cast<int32_t*>(chart_param_ptr(h, PARAM_CLASS_FIRST_COLOURS));
  if (!modes || !mags || !colours) return -1;
  ObjectClassDialog dialog(main_window());
  dialog.mode = modes[c] & 3;
  dialog.labels = (modes[c] & 4) ? 1 : 0;
  dialog.magnitude = tenths_text(mags[c]);
  // The range is only for show here: ENABLE_SHOW_AT is not set, so its edits are greyed, on_ok
  // does not read them and nothing is stored from them.
  dialog.show_low = 0.0;
  dialog.show_high = 180.0;
  dialog.colour = colours[c];
  ObjectClassName(c, dialog.caption);
  switch (c) {
    case 8: dialog.options_kind = 1; break;
    case 4: dialog.options_kind = 2; break;
    case 9: dialog.options_kind = 3; break;
    case 10: dialog.options_kind = 4; break;
    case 14: dialog.options_kind = 5; break;
    default: dialog.options_kind = 0; break;
  }
  int mask = ObjectClassDialog::ENABLE_LABELS | ObjectClassDialog::ENABLE_FIXED_AUTO;
  if (dialog.options_kind) mask |= ObjectClassDialog::ENABLE_OPTIONS;
  // Classes 0, 1, 5 and 6 get no colour button, which matches the rows without one in
  // colour_button_of_row.
  if (c > 1 && c != 5 && c != 6) mask |= ObjectClassDialog::ENABLE_COLOUR;
  dialog.enable_flags = mask;
  if (dialog.run() != IDOK) return -1;
  // Only bits 0-2 are replaced, in the word as it stands now. For class 9 this preserves the
  // catalogue choice in bits 3-4, which the options button can change while the dialog is open.
  modes[c] = (modes[c] & ~7) | (dialog.labels * 4 + dialog.mode);
  mags[c] = read_scaled(dialog.magnitude, 10.0);
  colours[c] = dialog.colour;
  return 0;
}

// Returns 0 once the list is written, and -1 when it cannot be opened, has no such record, the
// dialog is cancelled or the write fails.
int EditOverlayList(const std::string& name) {
  std::string text;
  {
    // The working folder's list, else the data folder's: the edited list
    // is written to the working folder.
    std::FILE* file = open_data_file(OVERLAY_LIST_FILE, "rb");
    if (!file) return -1;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  OverlayListRecord record;
  if (!find_overlay_record(text, name, record)) return -1;
  const int k = record.position;
  ObjectClassDialog dialog(main_window());
  // An overlay is just on or off, so its state maps to modes 1 and 0, and modes 2 and 3 stay
  // greyed.
  dialog.mode = record.on ? 1 : 0;
  dialog.caption = record.title;
  dialog.show_low = record.low;
  dialog.show_high = record.high;
  dialog.enable_flags = ObjectClassDialog::ENABLE_SHOW_AT;
  // The first four overlays have a colour of their own.
  int32_t* colour = nullptr;
  if (auto* colours = static_cast<int32_t*>(chart_param_ptr(document_chart(), PARAM_ELEMENT_COLOURS))) {
    // Overlays 1-3 use entries 4-6 of the element colours; the fourth does not follow on but has
    // entry 13. For a later overlay the pointer stays null and the colour button is off.
    if (k >= 1 && k <= 3) colour = &colours[3 + k];
    if (k == 4) colour = &colours[kFourthOverlayColour];
  }
  if (colour) {
    dialog.enable_flags |= ObjectClassDialog::ENABLE_COLOUR;
    dialog.colour = *colour;
  }
  if (dialog.run() != IDOK) return -1;
  // This alters the text in memory at the offset found earlier, so the text must not be changed
  // between the search and this call. The whole list is then written out, other records included.
  set_overlay_record(text, record.offset, dialog.mode != 0, dialog.show_low, dialog.show_high);
  std::string error;
  if (!platform::write_whole_file(OVERLAY_LIST_FILE, text, &error)) {
    tell(main_window(), std::string(OVERLAY_LIST_FILE) + ": " + error);
    return -1;
  }
  // The colour belongs to the chart, not to the list, and is set last so that a failed write
  // leaves it unchanged.
  if (colour) *colour = dialog.colour;
  return 0;
}
