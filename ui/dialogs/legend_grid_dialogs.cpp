#include "ui/dialogs/legend_grid_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/grids/grid_markings.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/sky/chart_time.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ui/dialogs/colour_dialogs.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/forms/checked_number.h"
#include "ui/dialogs/object_class_dialogs.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/message_box.h"

namespace {

using K = ControlKind;

QString qt(const std::string& text) { return QString::fromStdString(text); }

std::string trimmed_right(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// Characters first..end-1 of language text n, without trailing blanks.
std::string text_slice(int n, size_t first, size_t end) {
  const std::string text = language_text(n);
  if (first >= text.size()) return {};
  return trimmed_right(text.substr(first, end - first));
}

// The radio of a group of consecutive ids that is checked, or -1.
int checked_radio(const FormDialog& d, int first, int count) {
  for (int k = 0; k < count; ++k)
    if (d.check(first + k)) return k;
  return -1;
}

void check_radio(FormDialog& d, int first, int count, int choice) {
  if (choice >= 0 && choice < count) d.set_check(first + choice, true);
}

// ---------------------------------------------------------------- legend

using L = LegendDialog;
constexpr int kLegendCheckTexts[LegendDialog::CHECKS - 1] = {
    TEXT_LEGEND_DATE_AND_TIME_ITEM,     TEXT_LEGEND_OBSERVING_SITE_ITEM,   TEXT_LEGEND_CAPTIONS_ITEM,
    TEXT_LEGEND_CHART_CENTRE_ITEM,      TEXT_LEGEND_FIELD_SIZE_ITEM,       TEXT_LEGEND_STAR_SAMPLES_ITEM,
    TEXT_LEGEND_MAGNITUDE_SCALE_ITEM,   TEXT_LEGEND_COMPASS_ITEM,          TEXT_LEGEND_26_CHART_ATLAS_ITEM,
    TEXT_LEGEND_473_CHART_ATLAS_ITEM,   TEXT_LEGEND_HORIZON_POSITION_ITEM, TEXT_LEGEND_ECLIPTIC_POSITION_ITEM,
    TEXT_LEGEND_GALACTIC_POSITION_ITEM, TEXT_LEGEND_HOUR_ANGLE_ITEM,       TEXT_ATLAS_516_PAGE};
constexpr int kLayoutWordTexts[3] = {TEXT_LEFT_CENTRE_RIGHT, TEXT_BOTTOM_TOP, TEXT_VERTICAL_HORIZONTAL};
// The radios in the order of the words of kLayoutWordTexts.
constexpr int kLayoutRadios[7] = {L::LEFT_RADIO, L::CENTRE_RADIO,   L::RIGHT_RADIO,     L::BOTTOM_RADIO,
                                  L::TOP_RADIO,  L::VERTICAL_RADIO, L::HORIZONTAL_RADIO};

constexpr DialogControl LEGEND_CONTROLS[] = {
    {L::ITEMS_GROUP, K::GROUP, 0, 0, 2, 1},
    {L::FIRST_ITEM_CHECK, K::CHECK, 0, 0, 1, 1},
    {L::FIRST_ITEM_CHECK + 1, K::CHECK, 1, 0, 1, 1},
    {L::FIRST_ITEM_CHECK + 2, K::CHECK, 2, 0, 1, 1},
    {L::FIRST_ITEM_CHECK + 3, K::CHECK, 3, 0, 1, 1},
    {L::FIRST_ITEM_CHECK + 4, K::CHECK, 4, 0, 1, 1},
    {L::FIRST_ITEM_CHECK + 5, K::CHECK, 5, 0, 1, 1},
    {L::FIRST_ITEM_CHECK + 6, K::CHECK, 6, 0, 1, 1},
    {L::FIRST_ITEM_CHECK + 7, K::CHECK, 7, 0, 1, 1},
    {L::FIRST_ITEM_CHECK + 8, K::CHECK, 0, 1, 1, 1},
    {L::FIRST_ITEM_CHECK + 9, K::CHECK, 1, 1, 1, 1},
    {L::FIRST_ITEM_CHECK + 10, K::CHECK, 2, 1, 1, 1},
    {L::FIRST_ITEM_CHECK + 11, K::CHECK, 3, 1, 1, 1},
    {L::FIRST_ITEM_CHECK + 12, K::CHECK, 4, 1, 1, 1},
    {L::FIRST_ITEM_CHECK + 13, K::CHECK, 5, 1, 1, 1},
    {L::FIRST_ITEM_CHECK + 14, K::CHECK, 6, 1, 1, 1},
    {L::FIRST_ITEM_CHECK + 15, K::CHECK, 7, 1, 1, 1},
    {L::LAYOUT_GROUP, K::GROUP, 1, 0, 2, 2},
    {L::LEFT_RADIO, K::RADIO, 0, 0, 1, 2},
    {L::CENTRE_RADIO, K::RADIO, 0, 1, 1, 2},
    {L::RIGHT_RADIO, K::RADIO, 0, 2, 1, 2},
    {L::BOTTOM_RADIO, K::RADIO, 2, 0, 1, 3},
    {L::TOP_RADIO, K::RADIO, 2, 1, 1, 3},
    {L::VERTICAL_RADIO, K::RADIO, 3, 0, 1, 4},
    {L::HORIZONTAL_RADIO, K::RADIO, 3, 1, 1, 4},
    {L::SHOW_LEGEND_CHECK, K::CHECK, 4, 0, 2, 0},
    {L::ADD_CAPTION_BUTTON, K::BUTTON, 5, 0, 1, 0},
    {L::CLEAR_CAPTIONS_BUTTON, K::BUTTON, 5, 1, 1, 0},
    {IDOK, K::OK, 6, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 6, 1, 1, 0},
    {0, K::LABEL, 0, 0, 0, 0},
};
constexpr DialogText LEGEND_TEXTS[] = {
    {L::ADD_CAPTION_BUTTON, TEXT_ADD_CAPTION_BUTTON},
    {L::CLEAR_CAPTIONS_BUTTON, TEXT_CLEAR_CAPTIONS_BUTTON},
    {L::ITEMS_GROUP, TEXT_LEGEND_ITEMS_GROUP},
    {L::LAYOUT_GROUP, TEXT_LEGEND_LAYOUT_GROUP},
    {L::SHOW_LEGEND_CHECK, TEXT_SHOW_THE_LEGEND},
    {-1, TEXT_LEGEND_TITLE},
    {0, 0},
};

const DialogForm LEGEND_FORM{.topic = "@LegendDlg", .controls = LEGEND_CONTROLS, .texts = LEGEND_TEXTS};
int legend_place[2] = {-1, 0};

}  // namespace

int LegendDialog::bit_of_check(int i) { return i < 10 ? i : i + 1; }

bool LegendDialog::check_inverted(int i) { return i >= 5 && i <= 7; }

LegendDialog::LegendDialog(int chart, QWidget* parent) : FormDialog(LEGEND_FORM, parent), chart_(chart) {
  use_own_place(legend_place, true);
  on_init = [this](FormDialog&) {
    for (int i = 0; i < CHECKS - 1; ++i)
      set_text(FIRST_ITEM_CHECK + i, without_last_four(language_text(kLegendCheckTexts[i])));
    set_text(FIRST_ITEM_CHECK + CHECKS - 1, unmarked_text(TEXT_ZONE_LABEL));
    std::string words;
    for (int n : kLayoutWordTexts) words += language_text(n) + " ";
    size_t at = 0;
    for (int radio : kLayoutRadios) {
      while (at < words.size() && words[at] == ' ') ++at;
      if (at >= words.size()) break;
      const size_t end = words.find(' ', at);
      set_text(radio, words.substr(at, end - at));
      at = end;
    }
    for (int i = 0; i < CHECKS; ++i) {
      const bool bit = (mask >> bit_of_check(i)) & 1u;
      set_check(FIRST_ITEM_CHECK + i, check_inverted(i) ? !bit : bit);
    }
    check_radio(*this, VERTICAL_RADIO, 2, horizontal);
    check_radio(*this, BOTTOM_RADIO, 2, top);
    check_radio(*this, LEFT_RADIO, 3, alignment);
    set_check(SHOW_LEGEND_CHECK, legend_shown);
  };
  on_button = [this](FormDialog&, int id) {
    if (id == ADD_CAPTION_BUTTON) {
      std::string caption;
      if (ask_string(caption, TEXT_CAPTION_PROMPT, TEXT_CAPTION_PROMPT) == 0)
        add_chart_caption(chart_, caption.c_str());
    } else if (id == CLEAR_CAPTIONS_BUTTON) {
      const int r = add_chart_caption(chart_, nullptr);
      if (r > 0) tell(this, language_text(r));
    }
  };
  on_ok = [this](FormDialog&) {
    for (int i = 0; i < CHECKS; ++i) {
      const uint32_t bit = 1u << bit_of_check(i);
      const bool set = check(FIRST_ITEM_CHECK + i) != check_inverted(i);
      mask = set ? (mask | bit) : (mask & ~bit);
    }
    if (int v = checked_radio(*this, VERTICAL_RADIO, 2); v >= 0) horizontal = v;
    if (int v = checked_radio(*this, BOTTOM_RADIO, 2); v >= 0) top = v;
    if (int v = checked_radio(*this, LEFT_RADIO, 3); v >= 0) alignment = v;
    legend_shown = check(SHOW_LEGEND_CHECK);
    return true;
  };
}

int open_legend_dialog(int h, QWidget* parent) {
  LegendDialog dialog(h, parent);
  dialog.mask = static_cast<uint32_t>(chart_param_int(h, PARAM_LEGEND_FLAGS));
  const int32_t layout = chart_param_int(h, PARAM_LEGEND_LAYOUT);
  dialog.horizontal = layout & 1;
  dialog.alignment = (layout >> 1) & 3;
  dialog.top = layout >> 3;
  const bool shown = (chart_param_int(h, PARAM_DISPLAY_FLAGS) & MARKING_LEGEND) != 0;
  dialog.legend_shown = shown;
  if (dialog.run() != IDOK) return 0;
  set_chart_param_int(h, PARAM_LEGEND_FLAGS, static_cast<int32_t>(dialog.mask));
  set_chart_param_int(h, PARAM_LEGEND_LAYOUT, (dialog.top * 4 + dialog.alignment) * 2 + dialog.horizontal);
  if (dialog.legend_shown != shown) toggle_chart_param_bits(h, PARAM_DISPLAY_FLAGS, MARKING_LEGEND);
  return 1;
}

// ---------------------------------------------------------------- markings

namespace {

using M = MeasurementsDialog;

constexpr DialogControl MEASUREMENTS_CONTROLS[] = {
    {M::FIRST_MARKING_CHECK, K::CHECK, 0, 0, 2, 0},
    {M::FIRST_MARKING_CHECK + 1, K::CHECK, 1, 0, 2, 0},
    {M::FIRST_MARKING_CHECK + 2, K::CHECK, 2, 0, 2, 0},
    {M::FIRST_MARKING_CHECK + 3, K::CHECK, 3, 0, 2, 0},
    {M::FIRST_MARKING_CHECK + 4, K::CHECK, 4, 0, 2, 0},
    {M::FIRST_MARKING_CHECK + 5, K::CHECK, 5, 0, 2, 0},
    {M::FIRST_MARKING_CHECK + 6, K::CHECK, 6, 0, 2, 0},
    {M::FIRST_MARKING_CHECK + 7, K::CHECK, 7, 0, 2, 0},
    {M::FIRST_MARKING_CHECK + 8, K::CHECK, 8, 0, 2, 0},
    {M::FIRST_MARKING_CHECK + 9, K::CHECK, 9, 0, 2, 0},
    {M::FIRST_MARKING_CHECK + 10, K::CHECK, 10, 0, 2, 0},
    {IDOK, K::OK, 11, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 11, 1, 1, 0},
    {0, K::LABEL, 0, 0, 0, 0},
};
constexpr DialogText MEASUREMENTS_TEXTS[] = {{-1, TEXT_MARKINGS_TITLE}, {0, 0}};

const DialogForm MEASUREMENTS_FORM{
    .topic = "@MeasurementsDlg", .controls = MEASUREMENTS_CONTROLS, .texts = MEASUREMENTS_TEXTS};
int measurements_place[2] = {-1, 0};

bool marking_shown(int h, int k) {
  int32_t* colour = nullptr;
  return get_marking_state(h, k, &colour) == 1;
}

}  // namespace

MeasurementsDialog::MeasurementsDialog(QWidget* parent) : FormDialog(MEASUREMENTS_FORM, parent) {
  use_own_place(measurements_place, true);
  auto showing = std::make_shared<bool>(false);
  auto show_state = [this, showing](int k) {
    *showing = true;
    set_check(FIRST_MARKING_CHECK + k, marking_shown(document_chart(), k));
    *showing = false;
  };
  on_init = [show_state, this](FormDialog&) {
    for (int k = 0; k < MARKINGS; ++k) {
      std::string name;
      marking_name(name, k);
      set_text(FIRST_MARKING_CHECK + k, name);
      show_state(k);
    }
  };
  on_change = [show_state, showing](FormDialog&, int id) {
    const int k = id - FIRST_MARKING_CHECK;
    if (*showing || k < 0 || k >= MARKINGS) return;
    const char* topic = help_topic;
    edit_marking(document_chart(), k);
    help_topic = topic;
    show_state(k);
  };
}

int open_measurements_dialog(int /*h*/, QWidget* parent) {
  MeasurementsDialog dialog(parent);
  return dialog.run() == IDOK ? 1 : 0;
}

// ---------------------------------------------------------------- grid spacing

namespace {

using G = GridSpacingDialog;

std::vector<DialogControl> spacing_controls() {
  std::vector<DialogControl> c = {
      {G::RA_HEADING_LABEL, K::LABEL, 0, 0, 1, 0},
      {G::DEC_HEADING_LABEL, K::LABEL, 0, 1, 1, 0},
  };
  for (int i = 0; i < GridSpacingDialog::CHOICES; ++i) {
    const auto row = static_cast<uint8_t>(i + 1);
    c.push_back({G::FIRST_RA_RADIO + i, K::RADIO, row, 0, 1, 1});
    c.push_back({G::FIRST_DEC_RADIO + i, K::RADIO, row, 1, 1, 2});
  }
  const std::vector<DialogControl> rest = {
      {G::AUTOMATIC_CHECK, K::CHECK, 12, 0, 2, 0}, {G::EPOCH_LABEL, K::LABEL, 13, 0, 1, 0},
      {G::EPOCH_EDIT, K::EDIT, 13, 1, 1, 0},       {G::EQUATORIAL_RADIO, K::RADIO, 1, 2, 1, 3},
      {G::ECLIPTIC_RADIO, K::RADIO, 2, 2, 1, 3},   {G::HORIZON_RADIO, K::RADIO, 3, 2, 1, 3},
      {G::GALACTIC_RADIO, K::RADIO, 4, 2, 1, 3},   {G::ON_CHECK, K::CHECK, 6, 2, 1, 0},
      {G::COLOUR_BUTTON, K::BUTTON, 7, 2, 1, 0},   {G::CROSSES_RADIO, K::RADIO, 9, 2, 1, 4},
      {G::LINES_RADIO, K::RADIO, 10, 2, 1, 4},     {G::LABELS_RADIO, K::RADIO, 11, 2, 1, 4},
      {G::TICKS_RADIO, K::RADIO, 12, 2, 1, 4},     {IDOK, K::OK, 14, 0, 1, 0},
      {IDCANCEL, K::CANCEL, 14, 1, 1, 0},          {0, K::LABEL, 0, 0, 0, 0},
  };
  c.insert(c.end(), rest.begin(), rest.end());
  return c;
}
const std::vector<DialogControl> SPACING_CONTROLS = spacing_controls();
constexpr DialogText SPACING_TEXTS[] = {
    {G::AUTOMATIC_CHECK, TEXT_AUTOMATIC_SPACING},   {G::EQUATORIAL_RADIO, TEXT_EQUATORIAL_SPACING},
    {G::ECLIPTIC_RADIO, TEXT_ECLIPTIC_SPACING},     {G::HORIZON_RADIO, TEXT_HORIZON_SPACING},
    {G::GALACTIC_RADIO, TEXT_GALACTIC_SPACING},     {G::CROSSES_RADIO, TEXT_GRID_DRAWINGS_FIRST},
    {G::LINES_RADIO, TEXT_GRID_DRAWINGS_FIRST + 1}, {G::LABELS_RADIO, TEXT_GRID_DRAWINGS_FIRST + 2},
    {G::TICKS_RADIO, TEXT_GRID_DRAWINGS_FIRST + 3}, {0, 0}};
static_assert(TEXT_GRID_DRAWINGS_LAST - TEXT_GRID_DRAWINGS_FIRST + 1 == GridSpacingDialog::DRAWINGS);

const DialogForm SPACING_FORM{.topic = "@SpacingDlg", .controls = SPACING_CONTROLS.data(), .texts = SPACING_TEXTS};
int spacing_place[2] = {-1, 0};

constexpr size_t kDecField = 5;   // the arc step: columns 0-4, 'z' at 5 for degrees
constexpr size_t kTimeField = 6;  // the time step: columns 6-14, its unit at 15
constexpr size_t kTimeUnit = 15;

}  // namespace

// The spacing texts hold the arc step in columns 0-4 and the time step in
// columns 6-14 with its unit letter in column 15 (the layout the engine
// reads its grid table from); the labels show those two fields.
std::string GridSpacingDialog::dec_label(int i) {
  const std::string text = language_text(TEXT_GRID_SPACINGS_FIRST + i);
  return trimmed_right(text.substr(0, std::min(text.size(), kDecField)));
}

std::string GridSpacingDialog::ra_label(int i) {
  const std::string text = language_text(TEXT_GRID_SPACINGS_FIRST + i);
  if (text.size() <= kTimeField) return {};
  std::string label = trimmed_right(text.substr(kTimeField, kTimeUnit - kTimeField));
  if (text.size() > kTimeUnit) label += " " + trimmed_right(text.substr(kTimeUnit));
  return label;
}

GridSpacingDialog::GridSpacingDialog(int chart, int k, QWidget* parent)
    : FormDialog(SPACING_FORM, parent), chart_(chart), k_(k) {
  use_own_place(spacing_place, true);
  auto showing = std::make_shared<bool>(false);
  on_init = [this, showing](FormDialog&) {
    *showing = true;
    for (int i = 0; i < CHOICES; ++i) {
      set_text(FIRST_RA_RADIO + i, ra_label(i));
      set_text(FIRST_DEC_RADIO + i, dec_label(i));
    }
    set_text(EPOCH_LABEL, unmarked_text(TEXT_EPOCH_LABEL));
    std::string caption;
    if (k_ >= 0 && k_ <= 3) caption = without_last_four(unmarked_text(TEXT_GRID_LABELS_FIRST + k_));
    setWindowTitle(qt(caption));
    set_text(ON_CHECK, caption + " " + language_text(TEXT_ON));
    set_text(RA_HEADING_LABEL, "RA");
    set_text(DEC_HEADING_LABEL, "Dec");
    show_choices();
    set_text(EPOCH_EDIT, epoch);
    check_radio(*this, EQUATORIAL_RADIO, 4, style);
    check_radio(*this, FIRST_DRAWING, DRAWINGS, drawing - MARKING_STYLE_CROSSES);
    set_check(ON_CHECK, on);
    paint_swatch_index(control(COLOUR_BUTTON), SWATCH_FROM_PALETTE, colour);
    *showing = false;
  };
  on_change = [this, showing](FormDialog&, int id) {
    if (*showing) return;
    if ((id >= FIRST_RA_RADIO && id < FIRST_RA_RADIO + CHOICES) ||
        (id >= FIRST_DEC_RADIO && id < FIRST_DEC_RADIO + CHOICES)) {
      read_choices();
      *showing = true;
      set_check(AUTOMATIC_CHECK, false);
      *showing = false;
      automatic = false;
    } else if (id == AUTOMATIC_CHECK && check(AUTOMATIC_CHECK)) {
      read_choices();
      set_marking_spacing(chart_, k_, ra_choice, dec_choice);
      marking_pixel_spacing(chart_, k_);
      int32_t choices[2] = {ra_choice, dec_choice};
      if (auto_grid_spacing(chart_, k_, choices) == 0) {
        ra_choice = choices[0];
        dec_choice = choices[1];
      }
      automatic = true;
      *showing = true;
      show_choices();
      *showing = false;
    }
  };
  on_button = [this](FormDialog&, int id) {
    if (id != COLOUR_BUTTON) return;
    const int chosen = choose_colour_index(this, "@ColorDlg");
    if (chosen >= 0) {
      colour = chosen;
      paint_swatch_index(control(COLOUR_BUTTON), SWATCH_FROM_PALETTE, colour);
    }
  };
  on_ok = [this](FormDialog&) {
    const std::string text = this->text(EPOCH_EDIT);
    if (text.size() > EPOCH_LENGTH) {
      tell(this, "Please enter no more than " + std::to_string(EPOCH_LENGTH) + " characters.");
      return false;
    }
    read_choices();
    epoch = text;
    automatic = check(AUTOMATIC_CHECK);
    if (int s = checked_radio(*this, EQUATORIAL_RADIO, 4); s >= 0) style = s;
    if (int d = checked_radio(*this, FIRST_DRAWING, DRAWINGS); d >= 0) drawing = MARKING_STYLE_CROSSES + d;
    on = check(ON_CHECK);
    return true;
  };
}

void GridSpacingDialog::read_choices() {
  if (int i = checked_radio(*this, FIRST_RA_RADIO, CHOICES); i >= 0) ra_choice = i;
  if (int j = checked_radio(*this, FIRST_DEC_RADIO, CHOICES); j >= 0) dec_choice = j;
}

void GridSpacingDialog::show_choices() {
  check_radio(*this, FIRST_RA_RADIO, CHOICES, ra_choice);
  check_radio(*this, FIRST_DEC_RADIO, CHOICES, dec_choice);
  set_check(AUTOMATIC_CHECK, automatic);
}

// ---------------------------------------------------------------- one marking

namespace {

// The words of a marking record as get_marking hands them out.
enum : int { kRecord, kEpochKind, kStyle, kVisibility, kAutoFlag, kColour, kRaChoice, kDecChoice };
constexpr int kOtherMarkingShown = 5;
constexpr int kFinderBit = static_cast<int>(MARK2_FINDER);
constexpr int kFinderColour = 17, kEyepieceColour = 12, kCrossHairColour = 16, kBorderColour = 11;

int32_t* element_colour(int h, int n) {
  auto* colours = static_cast<int32_t*>(chart_param_ptr(h, PARAM_ELEMENT_COLOURS));
  return colours ? colours + n : nullptr;
}

void set_bit(int h, int param, int32_t bit, bool on) {
  const int32_t v = chart_param_int(h, param);
  set_chart_param_int(h, param, on ? (v | bit) : (v & ~bit));
}

int edit_grid(int h, int k, int32_t record[8], double year) {
  GridSpacingDialog dialog(h, k);
  // A record without a kind letter counts as Julian, as the engine reads it.
  const int kind = std::isalpha(record[kEpochKind] & 0xFF) ? record[kEpochKind] : 'J';
  char epoch[32];
  std::snprintf(epoch, sizeof epoch, "%c%.1lf", static_cast<char>(kind), year);
  dialog.epoch = epoch;
  dialog.on = record[kVisibility] != 0;
  dialog.ra_choice = record[kRaChoice];
  dialog.dec_choice = record[kDecChoice];
  dialog.automatic = record[kAutoFlag] != 0;
  dialog.colour = record[kColour];
  dialog.style = record[kStyle];
  // A grid that is off offers the way of drawing of its number (grid 1
  // crosses, grid 2 lines, grid 3 labels along the border, grid 4 ticks
  // along the border); one that is on keeps its own.
  const int32_t drawn = record[kVisibility];
  dialog.drawing = drawn >= MARKING_STYLE_CROSSES && drawn <= MARKING_STYLE_TICKS ? drawn : k + 1;
  if (dialog.run() != IDOK) return 0;
  record[kRaChoice] = dialog.ra_choice;
  record[kDecChoice] = dialog.dec_choice;
  record[kAutoFlag] = dialog.automatic ? 1 : 0;
  record[kStyle] = dialog.style;
  record[kColour] = dialog.colour;
  record[kVisibility] = dialog.on ? dialog.drawing : 0;
  if (!dialog.epoch.empty()) {
    record[kEpochKind] = static_cast<unsigned char>(dialog.epoch[0]);
    year = std::atof(dialog.epoch.c_str() + 1);
  } else {
    year = 0.0;
  }
  set_marking(h, record, year);
  return 1;
}

}  // namespace

int edit_marking(int h, int k) {
  const char* topic = help_topic;
  int32_t record[8] = {};
  const double year = get_marking(h, k, record);
  int changed = 0;
  if (k >= 0 && k <= 3) {
    changed = edit_grid(h, k, record, year);
  } else if (k >= 4 && k <= 10) {
    ObjectClassDialog dialog;
    dialog.enable_flags = ObjectClassDialog::ENABLE_COLOUR;
    marking_name(dialog.caption, k);
    int32_t* colour = nullptr;
    switch (k) {
      case 7:
        dialog.mode = (chart_param_int(h, PARAM_EXTRA_MARKING_FLAGS) & kFinderBit) ? 1 : 0;
        colour = element_colour(h, kFinderColour);
        break;
      case 8: {
        dialog.enable_flags |= ObjectClassDialog::MAGNITUDE_ALWAYS;
        const double size = chart_param_double(h, PARAM_APERTURE_LIST);
        char text[64] = "";
        format_angle_size(text, sizeof text, size);
        dialog.magnitude = text;
        dialog.mode = size > 0.0 ? 1 : 0;
        colour = element_colour(h, kEyepieceColour);
        break;
      }
      case 9:
        dialog.mode = (chart_param_int(h, PARAM_DISPLAY_FLAGS) & MARKING_CROSS_HAIR) ? 1 : 0;
        colour = element_colour(h, kCrossHairColour);
        break;
      case 10:
        dialog.mode = (chart_param_int(h, PARAM_DISPLAY_FLAGS) & MARKING_BORDER) ? 1 : 0;
        colour = element_colour(h, kBorderColour);
        break;
      default:
        dialog.mode = record[kVisibility] != 0 ? 1 : 0;
        dialog.colour = record[kColour];
        break;
    }
    if (colour) dialog.colour = *colour;
    if (dialog.run() == IDOK) {
      const bool on = dialog.mode != 0;
      switch (k) {
        case 7: set_bit(h, PARAM_EXTRA_MARKING_FLAGS, kFinderBit, on); break;
        case 8:
          set_chart_param_double(h, PARAM_APERTURE_LIST,
                                 on ? parse_angle_size(dialog.magnitude.c_str()) / 3600.0 : 0.0);
          break;
        case 9: set_bit(h, PARAM_DISPLAY_FLAGS, MARKING_CROSS_HAIR, on); break;
        case 10: set_bit(h, PARAM_DISPLAY_FLAGS, MARKING_BORDER, on); break;
        default:
          record[kColour] = dialog.colour;
          record[kVisibility] = on ? kOtherMarkingShown : 0;
          set_marking(h, record, year);
          break;
      }
      if (colour) *colour = dialog.colour;
      changed = 1;
    }
  }
  help_topic = topic;
  return changed;
}

// ---------------------------------------------------------------- formats

namespace {

using F = FormatsDialog;
constexpr uint32_t kRaUnitBits[4] = {0, RA_DECIMAL_HOURS, 1u << RA_STYLE_SHIFT, 2u << RA_STYLE_SHIFT};
constexpr double kExampleRa = -123.69679166666664;  // stored form of 8h 14m 47.23s
constexpr double kExampleDec = 2.953575;
constexpr double kExamplePrecision = 1.0 / 36000.0;
constexpr uint32_t kImperial = 16;
constexpr DialogControl FORMATS_CONTROLS[] = {
    {F::RA_GROUP, K::GROUP, 0, 0, 1, 1},
    {F::RA_DEGREES_RADIO, K::RADIO, 0, 0, 1, 1},
    {F::RA_HOURS_RADIO, K::RADIO, 1, 0, 1, 1},
    {F::RA_MINUTES_RADIO, K::RADIO, 2, 0, 1, 1},
    {F::RA_SECONDS_RADIO, K::RADIO, 3, 0, 1, 1},
    {F::DEC_GROUP, K::GROUP, 0, 1, 1, 2},
    {F::DEC_DEGREES_RADIO, K::RADIO, 0, 0, 1, 2},
    {F::DEC_MINUTES_RADIO, K::RADIO, 1, 0, 1, 2},
    {F::DEC_SECONDS_RADIO, K::RADIO, 2, 0, 1, 2},
    {F::EPOCH_GROUP, K::GROUP, 0, 2, 1, 3},
    {F::J2000_RADIO, K::RADIO, 0, 0, 1, 3},
    {F::B1950_RADIO, K::RADIO, 1, 0, 1, 3},
    {F::OF_DATE_RADIO, K::RADIO, 2, 0, 1, 3},
    {F::OTHER_EPOCH_RADIO, K::RADIO, 3, 0, 1, 3},
    {F::EPOCH_EDIT, K::EDIT, 4, 0, 1, 3},
    {F::LEADING_ZEROS_CHECK, K::CHECK, 1, 0, 1, 0},
    {F::LETTER_SIGN_RADIO, K::RADIO, 1, 1, 1, 4},
    {F::PLUS_MINUS_SIGN_RADIO, K::RADIO, 1, 2, 1, 4},
    {F::LAT_LON_STYLE_GROUP, K::GROUP, 2, 0, 1, 5},
    {F::LAT_LON_LETTERS_RADIO, K::RADIO, 0, 0, 1, 5},
    {F::LAT_LON_WEST_PLUS_RADIO, K::RADIO, 1, 0, 1, 5},
    {F::LAT_LON_EAST_PLUS_RADIO, K::RADIO, 2, 0, 1, 5},
    {F::LAT_LON_FORM_GROUP, K::GROUP, 2, 1, 1, 6},
    {F::LAT_LON_DEGREES_RADIO, K::RADIO, 0, 0, 1, 6},
    {F::LAT_LON_MINUTES_RADIO, K::RADIO, 1, 0, 1, 6},
    {F::LAT_LON_SECONDS_RADIO, K::RADIO, 2, 0, 1, 6},
    {F::UNITS_GROUP, K::GROUP, 2, 2, 1, 7},
    {F::METRIC_RADIO, K::RADIO, 0, 0, 1, 7},
    {F::IMPERIAL_RADIO, K::RADIO, 1, 0, 1, 7},
    {F::EXAMPLE_LABEL, K::LABEL, 3, 0, 3, 0},
    {IDOK, K::OK, 4, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 4, 2, 1, 0},
    {0, K::LABEL, 0, 0, 0, 0},
};
constexpr DialogText FORMATS_TEXTS[] = {{-1, TEXT_COORDINATE_FORMATS_TITLE}, {0, 0}};

struct TextSlice {
  int text;
  uint8_t first;
  uint8_t end;
  int control;
};
// The formats texts are laid out in columns; each control shows one slice.
constexpr TextSlice FORMATS_SLICES[] = {
    {TEXT_COORDINATE_FORMAT_HEADINGS, 0, 16, F::RA_GROUP},
    {TEXT_COORDINATE_FORMAT_HEADINGS, 16, 31, F::DEC_GROUP},
    {TEXT_COORDINATE_FORMAT_HEADINGS, 31, 47, F::EPOCH_GROUP},
    {TEXT_DEGREES_FORMATS_ROW, 5, 18, F::RA_DEGREES_RADIO},
    {TEXT_HOURS_FORMATS_ROW, 5, 18, F::RA_HOURS_RADIO},
    {TEXT_MINUTES_FORMATS_ROW, 5, 18, F::RA_MINUTES_RADIO},
    {TEXT_SECONDS_FORMATS_ROW, 5, 18, F::RA_SECONDS_RADIO},
    {TEXT_DEGREES_FORMATS_ROW, 23, 35, F::DEC_DEGREES_RADIO},
    {TEXT_HOURS_FORMATS_ROW, 23, 35, F::DEC_MINUTES_RADIO},
    {TEXT_MINUTES_FORMATS_ROW, 23, 35, F::DEC_SECONDS_RADIO},
    {TEXT_DEGREES_FORMATS_ROW, 40, 56, F::J2000_RADIO},
    {TEXT_HOURS_FORMATS_ROW, 40, 56, F::B1950_RADIO},
    {TEXT_MINUTES_FORMATS_ROW, 40, 56, F::OF_DATE_RADIO},
    {TEXT_SECONDS_FORMATS_ROW, 38, 56, F::OTHER_EPOCH_RADIO},
    {TEXT_ZEROS_AND_SIGN_FORMATS_ROW, 5, 26, F::LEADING_ZEROS_CHECK},
    {TEXT_ZEROS_AND_SIGN_FORMATS_ROW, 31, 41, F::LETTER_SIGN_RADIO},
    {TEXT_ZEROS_AND_SIGN_FORMATS_ROW, 46, 53, F::PLUS_MINUS_SIGN_RADIO},
    {TEXT_LAT_LON_FORMAT_HEADINGS, 0, 32, F::LAT_LON_STYLE_GROUP},
    {TEXT_LAT_LON_FORMAT_HEADINGS, 32, 47, F::UNITS_GROUP},
    {TEXT_LETTERS_LAT_LON_ROW, 5, 21, F::LAT_LON_LETTERS_RADIO},
    {TEXT_WEST_PLUS_LAT_LON_ROW, 5, 21, F::LAT_LON_WEST_PLUS_RADIO},
    {TEXT_EAST_PLUS_LAT_LON_ROW, 5, 21, F::LAT_LON_EAST_PLUS_RADIO},
    {TEXT_LETTERS_LAT_LON_ROW, 26, 34, F::LAT_LON_DEGREES_RADIO},
    {TEXT_WEST_PLUS_LAT_LON_ROW, 26, 34, F::LAT_LON_MINUTES_RADIO},
    {TEXT_EAST_PLUS_LAT_LON_ROW, 26, 34, F::LAT_LON_SECONDS_RADIO},
    {TEXT_LETTERS_LAT_LON_ROW, 39, 50, F::METRIC_RADIO},
    {TEXT_WEST_PLUS_LAT_LON_ROW, 39, 50, F::IMPERIAL_RADIO},
};

const DialogForm FORMATS_FORM{.topic = "@AltAzDlg", .controls = FORMATS_CONTROLS, .texts = FORMATS_TEXTS};
int formats_place[2] = {-1, 0};

}  // namespace

uint32_t FormatsDialog::format_word() const {
  uint32_t word = ra_unit >= 0 && ra_unit < 4 ? kRaUnitBits[ra_unit] : 0;
  word |= static_cast<uint32_t>(dec_unit & 3);
  if (leading_zeros) word |= ANGLE_LEADING_ZEROS;
  if (sign_style == 1) word |= ANGLE_SIGNED;
  return word;
}

FormatsDialog::FormatsDialog(QWidget* parent) : FormDialog(FORMATS_FORM, parent) {
  use_own_place(formats_place, true);
  auto showing = std::make_shared<bool>(true);
  on_init = [this, showing](FormDialog&) {
    for (const TextSlice& s : FORMATS_SLICES) set_text(s.control, text_slice(s.text, s.first, s.end));
    check_radio(*this, RA_DEGREES_RADIO, 4, ra_unit);
    check_radio(*this, DEC_DEGREES_RADIO, 3, dec_unit);
    check_radio(*this, LETTER_SIGN_RADIO, 2, sign_style);
    set_check(LEADING_ZEROS_CHECK, leading_zeros);
    check_radio(*this, J2000_RADIO, 4, epoch_choice);
    set_text(EPOCH_EDIT, epoch);
    check_radio(*this, LAT_LON_LETTERS_RADIO, 3, lat_lon_style);
    check_radio(*this, LAT_LON_DEGREES_RADIO, 3, lat_lon_form);
    check_radio(*this, METRIC_RADIO, 2, units);
    *showing = false;
    show_example();
  };
  on_change = [this, showing](FormDialog&, int id) {
    if (*showing) return;
    if ((id >= RA_DEGREES_RADIO && id <= LETTER_SIGN_RADIO + 1) || id == LEADING_ZEROS_CHECK) show_example();
  };
  on_ok = [this](FormDialog&) {
    read_choices();
    return true;
  };
}

void FormatsDialog::read_choices() {
  if (int v = checked_radio(*this, RA_DEGREES_RADIO, 4); v >= 0) ra_unit = v;
  if (int v = checked_radio(*this, DEC_DEGREES_RADIO, 3); v >= 0) dec_unit = v;
  if (int v = checked_radio(*this, LETTER_SIGN_RADIO, 2); v >= 0) sign_style = v;
  leading_zeros = check(LEADING_ZEROS_CHECK);
  if (int v = checked_radio(*this, J2000_RADIO, 4); v >= 0) epoch_choice = v;
  epoch = text(EPOCH_EDIT);
  if (int v = checked_radio(*this, LAT_LON_LETTERS_RADIO, 3); v >= 0) lat_lon_style = v;
  if (int v = checked_radio(*this, LAT_LON_DEGREES_RADIO, 3); v >= 0) lat_lon_form = v;
  if (int v = checked_radio(*this, METRIC_RADIO, 2); v >= 0) units = v;
}

void FormatsDialog::show_example() {
  read_choices();
  const int word = static_cast<int>(format_word());
  char ra[64] = "", dec[64] = "";
  format_ra(ra, sizeof ra, kExampleRa, word, kExamplePrecision);
  format_angle(dec, sizeof dec, kExampleDec, word, kExamplePrecision);
  set_text(EXAMPLE_LABEL, trimmed_right(language_text(TEXT_EXAMPLE_LABEL)) + "  " + ra + "  " + dec);
}

int open_formats_dialog(int h, QWidget* parent) {
  FormatsDialog dialog(parent);
  const uint32_t word = static_cast<uint32_t>(chart_param_int(h, PARAM_POSITION_FORMAT));
  const uint32_t ra_bits = (word >> RA_STYLE_SHIFT) & 0x13;
  dialog.ra_unit = ra_bits == 0 ? 0 : (ra_bits & 0x10) ? 1 : (ra_bits == 1) ? 2 : 3;
  dialog.dec_unit = std::min<int>(word & 3, 2);
  dialog.sign_style = (word & ANGLE_SIGNED) ? 1 : 0;
  dialog.leading_zeros = (word & ANGLE_LEADING_ZEROS) != 0;
  const uint32_t word2 = static_cast<uint32_t>(chart_param_int(h, PARAM_PLACE_FORMAT));
  dialog.lat_lon_style = std::min<int>(word2 & 3, 2);
  dialog.lat_lon_form = std::min<int>((word2 >> 2) & 3, 2);
  dialog.units = (word2 & kImperial) ? 1 : 0;
  int letter = chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND);
  if (letter >= 'a' && letter <= 'z') {
    letter -= 'a' - 'A';
    set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, letter);
  }
  const double year = chart_param_double(h, PARAM_DEFAULT_EPOCH);
  if (letter != 'D') {
    char text[40];
    std::snprintf(text, sizeof text, "%c%.1lf", static_cast<char>(letter), year);
    dialog.epoch = text;
  }
  dialog.epoch_choice = (letter == 'J' && year == 2000.0)   ? 0
                        : (letter == 'B' && year == 1950.0) ? 1
                        : letter == 'D'                     ? 2
                                                            : 3;
  if (dialog.run() != IDOK) return 0;
  set_chart_param_int(h, PARAM_POSITION_FORMAT, static_cast<int32_t>(dialog.format_word()));
  set_chart_param_int(h, PARAM_PLACE_FORMAT, dialog.units * 16 + dialog.lat_lon_form * 4 + dialog.lat_lon_style);
  switch (dialog.epoch_choice) {
    case 0:
      set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, 'J');
      set_chart_param_double(h, PARAM_DEFAULT_EPOCH, 2000.0);
      break;
    case 1:
      set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, 'B');
      set_chart_param_double(h, PARAM_DEFAULT_EPOCH, 1950.0);
      break;
    case 2: set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, 'D'); break;
    default: {
      const std::string& text = dialog.epoch;
      const int first = text.empty() ? 0 : std::toupper(static_cast<unsigned char>(text[0]));
      if (first == 'J' || first == 'B') {
        set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, first);
        set_chart_param_double(h, PARAM_DEFAULT_EPOCH, std::atof(text.c_str() + 1));
      } else {
        set_chart_param_double(h, PARAM_DEFAULT_EPOCH, std::atof(text.c_str()));
      }
      break;
    }
  }
  return 1;
}

// ---------------------------------------------------------------- orientation

namespace {

using I = InversionDialog;

constexpr DialogControl INV_CONTROLS[] = {
    {I::NORMAL_RADIO, K::RADIO, 0, 0, 1, 1},
    {I::TURNED_ROUND_RADIO, K::RADIO, 1, 0, 1, 1},
    {I::MIRROR_LEFT_RIGHT_RADIO, K::RADIO, 2, 0, 1, 1},
    {I::MIRROR_TOP_BOTTOM_RADIO, K::RADIO, 3, 0, 1, 1},
    {I::NORTH_UP_RADIO, K::RADIO, 0, 1, 1, 2},
    {I::ZENITH_UP_RADIO, K::RADIO, 1, 1, 1, 2},
    {I::ECLIPTIC_NORTH_UP_RADIO, K::RADIO, 2, 1, 1, 2},
    {I::GALACTIC_NORTH_UP_RADIO, K::RADIO, 3, 1, 1, 2},
    {I::ANGLE_LABEL, K::LABEL, 4, 0, 1, 0},
    {I::ANGLE_EDIT, K::EDIT, 4, 1, 1, 0},
    {IDOK, K::OK, 5, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 5, 1, 1, 0},
    {0, K::LABEL, 0, 0, 0, 0},
};
// (The orientation names have numbers of their own: 1202-1205 are the
// telescope types' names.)
constexpr DialogText INV_TEXTS[] = {{I::NORMAL_RADIO, TEXT_NORMAL_ORIENTATION},
                                    {I::TURNED_ROUND_RADIO, TEXT_TURNED_ROUND_ORIENTATION},
                                    {I::MIRROR_LEFT_RIGHT_RADIO, TEXT_MIRROR_LEFT_RIGHT_ORIENTATION},
                                    {I::MIRROR_TOP_BOTTOM_RADIO, TEXT_MIRROR_TOP_BOTTOM_ORIENTATION},
                                    {I::NORTH_UP_RADIO, TEXT_NORTH_UP_ORIENTATION},
                                    {I::ZENITH_UP_RADIO, TEXT_ZENITH_UP_ORIENTATION},
                                    {I::ECLIPTIC_NORTH_UP_RADIO, TEXT_ECLIPTIC_NORTH_UP_ORIENTATION},
                                    {I::GALACTIC_NORTH_UP_RADIO, TEXT_GALACTIC_NORTH_UP_ORIENTATION},
                                    {-1, TEXT_CHART_ORIENTATION_TITLE},
                                    {0, 0}};

const DialogForm INV_FORM{.topic = "@InvDlg", .controls = INV_CONTROLS, .texts = INV_TEXTS};
int inv_place[2] = {-1, 0};

}  // namespace

InversionDialog::InversionDialog(QWidget* parent) : FormDialog(INV_FORM, parent) {
  use_own_place(inv_place, true);
  on_init = [this](FormDialog&) {
    const std::string rotate = unmarked_text(TEXT_ROTATE_CHART_LABEL);
    set_text(ANGLE_LABEL, rotate.substr(0, rotate.find(' ')));
    check_radio(*this, NORMAL_RADIO, 4, inversion);
    check_radio(*this, NORTH_UP_RADIO, 4, zenith);
    set_text(ANGLE_EDIT, double_text(angle));
  };
  on_ok = [this](FormDialog&) {
    double value = 0.0;
    if (!read_number_entry(*this, ANGLE_EDIT, -360, 360, value)) return false;
    angle = value;
    if (int v = checked_radio(*this, NORMAL_RADIO, 4); v >= 0) inversion = v;
    if (int v = checked_radio(*this, NORTH_UP_RADIO, 4); v >= 0) zenith = v;
    return true;
  };
}

int open_inversion_dialog(int h, QWidget* parent) {
  InversionDialog dialog(parent);
  dialog.inversion = chart_param_int(h, PARAM_INVERSION);
  dialog.zenith = chart_param_int(h, PARAM_ZENITH_MODE);
  dialog.angle = chart_param_double(h, PARAM_INVERSION_ANGLE) * angles::DEGREES_PER_RADIAN;
  if (dialog.run() != IDOK) return 0;
  set_chart_param_int(h, PARAM_INVERSION, dialog.inversion);
  set_chart_param_int(h, PARAM_ZENITH_MODE, dialog.zenith);
  set_chart_param_double(h, PARAM_INVERSION_ANGLE, dialog.angle * angles::RADIANS_PER_DEGREE);
  return 1;
}
