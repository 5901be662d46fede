/*
 * Lets the user edit a chart's legend, markings, coordinate grids, coordinate formats and
 * orientation. An Open function copies chart parameters into a dialog's public fields, on_init
 * shows them, on_ok reads the controls back, and after OK the Open function writes the fields to
 * the chart. The fields must therefore be filled between construction and run(). The measurements
 * dialog works differently: a click on a box calls EditMarking, which runs a further dialog and
 * writes that marking itself. Where setting a control from code could come back as on_change, a
 * shared flag `showing` holds the handler off. Radio groups have consecutive ids, so a choice is
 * the offset from the group's first id.
 */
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
  // substr throws when it starts beyond the end, so a text shorter than the column asked for gives
  // an empty label instead.
  if (first >= text.size()) return {};
  return trimmed_right(text.substr(first, end - first));
}

// The radio of a group of consecutive ids that is checked, or -1.
int checked_radio(const FormDialog& d, int first, int count) {
  // With no radio checked the -1 tells the caller to keep the value it already has; the on_ok
  // handlers rely on this.
  for (int k = 0; k < count; ++k)
    if (d.check(first + k)) return k;
  return -1;
}

// A choice outside the group checks nothing. checked_radio then returns -1, so a stored value the
// dialog cannot show survives OK unless the user picks a radio.
void check_radio(FormDialog& d, int first, int count, int choice) {
  if (choice >= 0 && choice < count) d.set_check(first + choice, true);
}

// ---------------------------------------------------------------- legend

constexpr int kLegendFirstCheck = 125;
constexpr int kAddCaption = 200, kClearCaptions = 201;
constexpr int kLegendShown = 307;
constexpr int kVertical = 553, kBottom = 555, kLeft = 558;
constexpr int kCaptionPrompt = TEXT_CAPTION_PROMPT;
// texts: 478-482, 714-716, 771, 772, 775, 1010, 1011, 1244, 1446, 173
constexpr int kLegendCheckTexts[LegendDialog::CHECKS - 1] = {478, 479, 480, 481,  482,  714,  715, 716,
                                                             771, 772, 775, 1010, 1011, 1244, 1446};
constexpr int kZoneCheckText = 173;
constexpr int kLayoutWordTexts[3] = {TEXT_LEFT_CENTRE_RIGHT, TEXT_BOTTOM_TOP, TEXT_VERTICAL_HORIZONTAL};
// In the order of the words in kLayoutWordTexts: three alignments, then bottom and top, then
// vertical and horizontal. Both tables must change together.
constexpr int kLayoutRadios[7] = {558, 559, 560, 555, 556, 553, 554};

constexpr DialogControl LEGEND_CONTROLS[] = {
    {351, K::GROUP, 0, 0, 2, 1},  {125, K::CHECK, 0, 0, 1, 1}, {126, K::CHECK, 1, 0, 1, 1},
    {127, K::CHECK, 2, 0, 1, 1},  {128, K::CHECK, 3, 0, 1, 1}, {129, K::CHECK, 4, 0, 1, 1},
    {130, K::CHECK, 5, 0, 1, 1},  {131, K::CHECK, 6, 0, 1, 1}, {132, K::CHECK, 7, 0, 1, 1},
    {133, K::CHECK, 0, 1, 1, 1},  {134, K::CHECK, 1, 1, 1, 1}, {135, K::CHECK, 2, 1, 1, 1},
    {136, K::CHECK, 3, 1, 1, 1},  {137, K::CHECK, 4, 1, 1, 1}, {138, K::CHECK, 5, 1, 1, 1},
    {139, K::CHECK, 6, 1, 1, 1},  {140, K::CHECK, 7, 1, 1, 1}, {360, K::GROUP, 1, 0, 2, 2},
    {558, K::RADIO, 0, 0, 1, 2},  {559, K::RADIO, 0, 1, 1, 2}, {560, K::RADIO, 0, 2, 1, 2},
    {555, K::RADIO, 2, 0, 1, 3},  {556, K::RADIO, 2, 1, 1, 3}, {553, K::RADIO, 3, 0, 1, 4},
    {554, K::RADIO, 3, 1, 1, 4},  {307, K::CHECK, 4, 0, 2, 0}, {200, K::BUTTON, 5, 0, 1, 0},
    {201, K::BUTTON, 5, 1, 1, 0}, {IDOK, K::OK, 6, 0, 1, 0},   {IDCANCEL, K::CANCEL, 6, 1, 1, 0},
    {0, K::LABEL, 0, 0, 0, 0},
};
// texts: 483, 484, 1110, 1111, 1160, 973
constexpr DialogText LEGEND_TEXTS[] = {{200, 483},  {201, 484}, {351, 1110}, {360, 1111},
                                       {307, 1160}, {-1, 973},  {0, 0}};

const DialogForm LEGEND_FORM{.topic = "@LegendDlg", .controls = LEGEND_CONTROLS, .texts = LEGEND_TEXTS};
int legend_place[2] = {-1, 0};

}  // namespace

// Bit 10 of the flags has no check here, so later checks move up by one: check 9 is bit 9, check
// 10 is bit 11, check 15 is bit 16.
int LegendDialog::bit_of_check(int i) { return i < 10 ? i : i + 1; }

// For checks 5 to 7 (controls 130 to 132) a set bit means an unticked box. on_init and on_ok both
// apply this, so the stored meaning stays the same on the way in and out.
bool LegendDialog::check_inverted(int i) { return i >= 5 && i <= 7; }

// The handlers capture `this` and read the fields when they run, not here, because the caller sets
// mask and layout only after construction.
LegendDialog::LegendDialog(int chart, QWidget* parent) : FormDialog(LEGEND_FORM, parent), chart_(chart) {
  use_own_place(legend_place, true);
  on_init = [this](FormDialog&) {
    // Stops one short of CHECKS: the last check takes its name from a text of another kind,
    // handled after the loop.
    for (int i = 0; i < CHECKS - 1; ++i)
      set_text(kLegendFirstCheck + i, without_last_four(language_text(kLegendCheckTexts[i])));
    set_text(kLegendFirstCheck + CHECKS - 1, unmarked_text(kZoneCheckText));
    // Joins the three layout texts and deals their words out to the seven radios in order. Each
    // term must be a single word in the language file; a term of two words would shift the labels
    // after it.
    std::string words;
    for (int n : kLayoutWordTexts) words += language_text(n) + " ";
    size_t at = 0;
    for (int radio : kLayoutRadios) {
      while (at < words.size() && words[at] == ' ') ++at;
      // When the words run out, the remaining radios keep the captions they have.
      if (at >= words.size()) break;
      // Always finds a blank, because one was added after each text; `end` is never npos.
      const size_t end = words.find(' ', at);
      set_text(radio, words.substr(at, end - at));
      at = end;
    }
    for (int i = 0; i < CHECKS; ++i) {
      const bool bit = (mask >> bit_of_check(i)) & 1u;
      set_check(kLegendFirstCheck + i, check_inverted(i) ? !bit : bit);
    }
    check_radio(*this, kVertical, 2, horizontal);
    check_radio(*this, kBottom, 2, top);
    check_radio(*this, kLeft, 3, alignment);
    set_check(kLegendShown, legend_shown);
  };
  on_button = [this](FormDialog&, int id) {
    if (id == kAddCaption) {
      std::string caption;
      // The caption goes to the chart at once, not on OK, so cancelling the legend dialog
      // afterwards does not take it back.
      if (AskString(caption, kCaptionPrompt, kCaptionPrompt) == 0) add_chart_caption(chart_, caption.c_str());
    } else if (id == kClearCaptions) {
      // A null caption asks for the captions to be cleared. A positive result is the number of a
      // language text to show.
      const int r = add_chart_caption(chart_, nullptr);
      if (r > 0) tell(this, language_text(r));
    }
  };
  on_ok = [this](FormDialog&) {
    for (int i = 0; i < CHECKS; ++i) {
      const uint32_t bit = 1u << bit_of_check(i);
      // Comparing with the inversion undoes what on_init did. For check 5, a ticked box gives true
      // != true, so bit 5 is cleared; for check 0, a ticked box gives true != false, so bit 0 is
      // set.
      const bool set = check(kLegendFirstCheck + i) != check_inverted(i);
      // Changes one bit at a time, so flags without a check, such as bit 10, keep their stored
      // value.
      mask = set ? (mask | bit) : (mask & ~bit);
    }
    if (int v = checked_radio(*this, kVertical, 2); v >= 0) horizontal = v;
    if (int v = checked_radio(*this, kBottom, 2); v >= 0) top = v;
    if (int v = checked_radio(*this, kLeft, 3); v >= 0) alignment = v;
    legend_shown = check(kLegendShown);
    return true;
  };
}

// Returns 1 when the dialog was accepted and the chart parameters written, 0 on cancel.
int OpenLegendDialog(int h, QWidget* parent) {
  LegendDialog dialog(h, parent);
  dialog.mask = static_cast<uint32_t>(chart_param_int(h, PARAM_LEGEND_FLAGS));
  // The layout word holds horizontal in bit 0, alignment in bits 1 and 2, and top from bit 3 up.
  const int32_t layout = chart_param_int(h, PARAM_LEGEND_VALUE_2);
  dialog.horizontal = layout & 1;
  dialog.alignment = (layout >> 1) & 3;
  dialog.top = layout >> 3;
  const bool shown = (chart_param_int(h, PARAM_DISPLAY_FLAGS) & MARKING_LEGEND) != 0;
  dialog.legend_shown = shown;
  if (dialog.run() != IDOK) return 0;
  set_chart_param_int(h, PARAM_LEGEND_FLAGS, static_cast<int32_t>(dialog.mask));
  // Packs the layout the way it was unpacked above. Top 1, alignment 2 and horizontal 1 give (4 +
  // 2) * 2 + 1 = 13, which reads back as 13 & 1 = 1, 6 & 3 = 2 and 13 >> 3 = 1.
  set_chart_param_int(h, PARAM_LEGEND_VALUE_2, (dialog.top * 4 + dialog.alignment) * 2 + dialog.horizontal);
  // The call flips the bit rather than setting it, so it may run only when the check differs from
  // the state read at opening.
  if (dialog.legend_shown != shown) toggle_chart_param_bits(h, PARAM_DISPLAY_FLAGS, MARKING_LEGEND);
  return 1;
}

// ---------------------------------------------------------------- markings

namespace {

// Marking k has check 173 + k. The control table must therefore keep its ids consecutive and in
// marking order.
constexpr int kFirstMarkingCheck = 173;

constexpr DialogControl MEASUREMENTS_CONTROLS[] = {
    {173, K::CHECK, 0, 0, 2, 0},        {174, K::CHECK, 1, 0, 2, 0},  {175, K::CHECK, 2, 0, 2, 0},
    {176, K::CHECK, 3, 0, 2, 0},        {177, K::CHECK, 4, 0, 2, 0},  {178, K::CHECK, 5, 0, 2, 0},
    {179, K::CHECK, 6, 0, 2, 0},        {180, K::CHECK, 7, 0, 2, 0},  {181, K::CHECK, 8, 0, 2, 0},
    {182, K::CHECK, 9, 0, 2, 0},        {183, K::CHECK, 10, 0, 2, 0}, {IDOK, K::OK, 11, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 11, 1, 1, 0}, {0, K::LABEL, 0, 0, 0, 0},
};
constexpr DialogText MEASUREMENTS_TEXTS[] = {{-1, TEXT_MARKINGS_TITLE}, {0, 0}};

const DialogForm MEASUREMENTS_FORM{
    .topic = "@MeasurementsDlg", .controls = MEASUREMENTS_CONTROLS, .texts = MEASUREMENTS_TEXTS};
int measurements_place[2] = {-1, 0};

// Only the state 1 counts as shown. The colour pointer is there because the call needs somewhere
// to put it; its value is not used.
bool marking_shown(int h, int k) {
  int32_t* colour = nullptr;
  return get_marking_state(h, k, &colour) == 1;
}

}  // namespace

// The boxes mirror the chart and hold no state of their own. A click opens the editor of that
// marking, and the box is then set again from the chart, so a cancelled edit also puts the tick
// back.
MeasurementsDialog::MeasurementsDialog(QWidget* parent) : FormDialog(MEASUREMENTS_FORM, parent) {
  use_own_place(measurements_place, true);
  // Shared by the handlers, which outlive this constructor; a local bool would be gone when they
  // run.
  auto showing = std::make_shared<bool>(false);
  auto show_state = [this, showing](int k) {
    *showing = true;
    set_check(kFirstMarkingCheck + k, marking_shown(document_chart(), k));
    *showing = false;
  };
  on_init = [show_state, this](FormDialog&) {
    for (int k = 0; k < MARKINGS; ++k) {
      std::string name;
      marking_name(name, k);
      set_text(kFirstMarkingCheck + k, name);
      show_state(k);
    }
  };
  on_change = [show_state, showing](FormDialog&, int id) {
    const int k = id - kFirstMarkingCheck;
    // Ignores changes made by show_state itself, which would otherwise open the editor again, and
    // controls that are not marking checks.
    if (*showing || k < 0 || k >= MARKINGS) return;
    const char* topic = HelpTopic;
    EditMarking(document_chart(), k);
    HelpTopic = topic;
    // The click has already flipped the box, whatever the user did in the editor, so it is set
    // from the chart again.
    show_state(k);
  };
}

// The chart number is not used, since the dialog works on document_chart(). The result only tells
// how the dialog was closed; the markings were already written by their own editors.
int OpenMeasurementsDialog(int /*h*/, QWidget* parent) {
  MeasurementsDialog dialog(parent);
  return dialog.run() == IDOK ? 1 : 0;
}

// ---------------------------------------------------------------- grid spacing

namespace {

// The RA radios start at 147 and the Dec radios at 158, followed by the epoch entry at 169. That
// leaves room for 11 choices in either column; more would make ids collide.
constexpr int kAuto = 146, kFirstRa = 147, kFirstDec = 158, kEpochEdit = 169, kEpochLabel = 170;
constexpr int kFirstStyle = 551, kOnOff = 173, kGridColour = 3;
constexpr int kFirstDrawing = GridSpacingDialog::FIRST_DRAWING;
constexpr int kFirstSpacingText = TEXT_GRID_SPACINGS_FIRST;

// Builds the table at run time because the two columns of radios follow from CHOICES. The entry
// with id 0 has to stay last, as in the other control tables.
std::vector<DialogControl> spacing_controls() {
  std::vector<DialogControl> c = {
      {171, K::LABEL, 0, 0, 1, 0},
      {172, K::LABEL, 0, 1, 1, 0},
  };
  for (int i = 0; i < GridSpacingDialog::CHOICES; ++i) {
    // Row 0 is taken by the RA and Dec headings, so choice i stands in row i + 1.
    const auto row = static_cast<uint8_t>(i + 1);
    c.push_back({kFirstRa + i, K::RADIO, row, 0, 1, 1});
    c.push_back({kFirstDec + i, K::RADIO, row, 1, 1, 2});
  }
  const std::vector<DialogControl> rest = {
      {kAuto, K::CHECK, 12, 0, 2, 0},      {kEpochLabel, K::LABEL, 13, 0, 1, 0}, {kEpochEdit, K::EDIT, 13, 1, 1, 0},
      {kFirstStyle, K::RADIO, 1, 2, 1, 3}, {552, K::RADIO, 2, 2, 1, 3},          {553, K::RADIO, 3, 2, 1, 3},
      {554, K::RADIO, 4, 2, 1, 3},         {kOnOff, K::CHECK, 6, 2, 1, 0},       {kGridColour, K::BUTTON, 7, 2, 1, 0},
      {kFirstDrawing, K::RADIO, 9, 2, 1, 4}, {556, K::RADIO, 10, 2, 1, 4},       {557, K::RADIO, 11, 2, 1, 4},
      {558, K::RADIO, 12, 2, 1, 4},
      {IDOK, K::OK, 14, 0, 1, 0},          {IDCANCEL, K::CANCEL, 14, 1, 1, 0},   {0, K::LABEL, 0, 0, 0, 0},
  };
  c.insert(c.end(), rest.begin(), rest.end());
  return c;
}
// Must be defined before SPACING_FORM, which keeps a pointer to its data: objects in one source
// file are initialised in order. Being const, the vector never moves its storage.
const std::vector<DialogControl> SPACING_CONTROLS = spacing_controls();
constexpr DialogText SPACING_TEXTS[] = {{kAuto, TEXT_AUTOMATIC_SPACING}, {551, TEXT_EQUATORIAL_SPACING},
                                         {552, TEXT_ECLIPTIC_SPACING},    {553, TEXT_HORIZON_SPACING},
                                         {554, TEXT_GALACTIC_SPACING},    {kFirstDrawing, TEXT_GRID_DRAWINGS_FIRST},
                                         {556, TEXT_GRID_DRAWINGS_FIRST + 1},
                                         {557, TEXT_GRID_DRAWINGS_FIRST + 2},
                                         {558, TEXT_GRID_DRAWINGS_FIRST + 3},
                                         {0, 0}};
// The drawing radios take consecutive language texts, so the range of texts has to match the
// number of radios.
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
  const std::string text = language_text(kFirstSpacingText + i);
  return trimmed_right(text.substr(0, std::min(text.size(), kDecField)));
}

std::string GridSpacingDialog::ra_label(int i) {
  const std::string text = language_text(kFirstSpacingText + i);
  // A text that ends before the time field gives an empty label; substr would throw on one shorter
  // than column 6.
  if (text.size() <= kTimeField) return {};
  std::string label = trimmed_right(text.substr(kTimeField, kTimeUnit - kTimeField));
  // The unit is joined with a single blank in place of the column padding: a time field of "10"
  // followed by the unit "m" shows as "10 m".
  if (text.size() > kTimeUnit) label += " " + trimmed_right(text.substr(kTimeUnit));
  return label;
}

// k_ is the grid, 0 to 3, on the chart chart_. Its present settings come in through the public
// fields, which the caller sets before run().
GridSpacingDialog::GridSpacingDialog(int chart, int k, QWidget* parent)
    : FormDialog(SPACING_FORM, parent), chart_(chart), k_(k) {
  use_own_place(spacing_place, true);
  auto showing = std::make_shared<bool>(false);
  on_init = [this, showing](FormDialog&) {
    *showing = true;
    for (int i = 0; i < CHOICES; ++i) {
      set_text(kFirstRa + i, ra_label(i));
      set_text(kFirstDec + i, dec_label(i));
    }
    set_text(kEpochLabel, unmarked_text(TEXT_EPOCH_LABEL));
    std::string caption;
    // Only the four grids have a name in this range of texts; for another k the caption stays
    // empty.
    if (k_ >= 0 && k_ <= 3) caption = without_last_four(unmarked_text(TEXT_GRID_LABELS_FIRST + k_));
    setWindowTitle(qt(caption));
    set_text(kOnOff, caption + " " + language_text(TEXT_ON));
    set_text(171, "RA");
    set_text(172, "Dec");
    show_choices();
    set_text(kEpochEdit, epoch);
    check_radio(*this, kFirstStyle, 4, style);
    // `drawing` holds a marking style, which counts from MARKING_STYLE_CROSSES, while the radios
    // count from 0. on_ok adds the same offset back.
    check_radio(*this, kFirstDrawing, DRAWINGS, drawing - MARKING_STYLE_CROSSES);
    set_check(kOnOff, on);
    PaintSwatchIndex(control(kGridColour), SWATCH_FROM_PALETTE, colour);
    *showing = false;
  };
  on_change = [this, showing](FormDialog&, int id) {
    if (*showing) return;
    if ((id >= kFirstRa && id < kFirstRa + CHOICES) || (id >= kFirstDec && id < kFirstDec + CHOICES)) {
      // Picking a step by hand ends automatic spacing, so the check is cleared along with it.
      read_choices();
      *showing = true;
      set_check(kAuto, false);
      *showing = false;
      automatic = false;
    } else if (id == kAuto && check(kAuto)) {
      // Only ticking the check comes here; unticking it leaves the steps as they are, and on_ok
      // reads the new state.
      read_choices();
      // Hands the steps on the screen to the chart before the automatic spacing is worked out.
      // This changes the chart while the dialog is still open.
      set_marking_spacing(chart_, k_, ra_choice, dec_choice);
      marking_pixel_spacing(chart_, k_);
      int32_t choices[2] = {ra_choice, dec_choice};
      // Zero means that steps were found. With another result the present steps stay selected,
      // though the spacing still counts as automatic.
      if (auto_grid_spacing(chart_, k_, choices) == 0) {
        ra_choice = choices[0];
        dec_choice = choices[1];
      }
      automatic = true;
      *showing = true;
      // Needs the guard around it: a radio set from here would otherwise be taken for a choice by
      // hand and clear the automatic check again.
      show_choices();
      *showing = false;
    }
  };
  on_button = [this](FormDialog&, int id) {
    if (id != kGridColour) return;
    const int chosen = ChooseColourIndex(this, "@ColorDlg");
    // A negative index means that no colour was chosen; the old colour and its swatch stay.
    if (chosen >= 0) {
      colour = chosen;
      PaintSwatchIndex(control(kGridColour), SWATCH_FROM_PALETTE, colour);
    }
  };
  on_ok = [this](FormDialog&) {
    const std::string text = this->text(kEpochEdit);
    // Tested before the fields are taken over, so a refused epoch leaves `epoch`, `style`,
    // `drawing` and `on` as they were.
    if (text.size() > EPOCH_LENGTH) {
      tell(this, "Please enter no more than " + std::to_string(EPOCH_LENGTH) + " characters.");
      return false;
    }
    read_choices();
    epoch = text;
    automatic = check(kAuto);
    if (int s = checked_radio(*this, kFirstStyle, 4); s >= 0) style = s;
    if (int d = checked_radio(*this, kFirstDrawing, DRAWINGS); d >= 0) drawing = MARKING_STYLE_CROSSES + d;
    on = check(kOnOff);
    return true;
  };
}

// Brings the fields up to date with the radios. Needed before ra_choice and dec_choice are used,
// since clicks are not tracked one by one.
void GridSpacingDialog::read_choices() {
  if (int i = checked_radio(*this, kFirstRa, CHOICES); i >= 0) ra_choice = i;
  if (int j = checked_radio(*this, kFirstDec, CHOICES); j >= 0) dec_choice = j;
}

// Sets controls that on_change listens to, so it must be called with `showing` true, as both
// callers do.
void GridSpacingDialog::show_choices() {
  check_radio(*this, kFirstRa, CHOICES, ra_choice);
  check_radio(*this, kFirstDec, CHOICES, dec_choice);
  set_check(kAuto, automatic);
}

// ---------------------------------------------------------------- one marking

namespace {

// The words of a marking record as get_marking hands them out.
enum : int { kRecord, kEpochKind, kStyle, kVisibility, kAutoFlag, kColour, kRaChoice, kDecChoice };
// The visibility value for markings 4 to 6. For the grids the same word holds the way of drawing
// instead.
constexpr int kOtherMarkingShown = 5;
constexpr int kFinderBit = static_cast<int>(MARK2_FINDER);
constexpr int kFinderColour = 17, kEyepieceColour = 12, kCrossHairColour = 16, kBorderColour = 11;

// Points into the chart's own colour table, so writing through it changes the chart directly. Null
// when the chart gives no table.
int32_t* element_colour(int h, int n) {
  auto* colours = static_cast<int32_t*>(chart_param_ptr(h, PARAM_ELEMENT_COLOURS));
  return colours ? colours + n : nullptr;
}

void set_bit(int h, int param, int32_t bit, bool on) {
  const int32_t v = chart_param_int(h, param);
  set_chart_param_int(h, param, on ? (v | bit) : (v & ~bit));
}

// Copies the record into the grid dialog and, after OK, back again. Only the words the dialog
// edits are changed, and set_marking is reached only on OK, so a cancel leaves the grid's record
// alone.
int edit_grid(int h, int k, int32_t record[8], double year) {
  GridSpacingDialog dialog(h, k);
  // A record without a kind letter counts as Julian, as the engine reads it.
  const int kind = std::isalpha(record[kEpochKind] & 0xFF) ? record[kEpochKind] : 'J';
  char epoch[32];
  // A record without a kind letter and with the year 2000 shows as "J2000.0".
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
  // One word holds both on/off and the way of drawing: 0 is off, another value is the style. The
  // drawing picked for a grid that is switched off is therefore not kept.
  record[kVisibility] = dialog.on ? dialog.drawing : 0;
  if (!dialog.epoch.empty()) {
    // The first character is the kind letter and the number starts at the second: "B1950.0" gives
    // 'B' and 1950.0. An empty entry sets the year to 0 and keeps the old letter.
    record[kEpochKind] = static_cast<unsigned char>(dialog.epoch[0]);
    year = std::atof(dialog.epoch.c_str() + 1);
  } else {
    year = 0.0;
  }
  set_marking(h, record, year);
  return 1;
}

}  // namespace

// Edits marking k of chart h: 0 to 3 are grids with the spacing dialog, 4 to 10 use the
// object-class dialog. Markings 4 to 6 live in the marking record; 7 to 10 live in chart
// parameters and the element colours. Returns 1 after OK, 0 after a cancel or for another k.
int EditMarking(int h, int k) {
  // The dialogs opened here may change the help topic, so the caller's topic is put back at the
  // end.
  const char* topic = HelpTopic;
  int32_t record[8] = {};
  const double year = get_marking(h, k, record);
  int changed = 0;
  if (k >= 0 && k <= 3) {
    changed = edit_grid(h, k, record, year);
  } else if (k >= 4 && k <= 10) {
    ObjectClassDialog dialog;
    dialog.enable_flags = ObjectClassDialog::ENABLE_COLOUR;
    marking_name(dialog.caption, k);
    // Stays null for markings 4 to 6, whose colour is in the record. The tests on it below tell
    // the two kinds of storage apart.
    int32_t* colour = nullptr;
    switch (k) {
      case 7:
        dialog.mode = (chart_param_int(h, PARAM_MARK2_FLAGS) & kFinderBit) ? 1 : 0;
        colour = element_colour(h, kFinderColour);
        break;
      case 8: {
        dialog.enable_flags |= ObjectClassDialog::MAGNITUDE_ALWAYS;
        // The size doubles as the on/off state: 0 is off. There is no separate flag, so a size of
        // zero entered with the marking on also reads back as off.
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
    // For markings 7 to 10 the element colour is the one in force.
    if (colour) dialog.colour = *colour;
    if (dialog.run() == IDOK) {
      const bool on = dialog.mode != 0;
      switch (k) {
        case 7: set_bit(h, PARAM_MARK2_FLAGS, kFinderBit, on); break;
        case 8:
          // The parsed size is divided by 3600 to reach the stored unit, so a parsed 1800 is
          // stored as 0.5. Switching the marking off stores 0 and so drops the size.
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
      // Writes straight into the chart's colour table, which is why it waits for OK.
      if (colour) *colour = dialog.colour;
      changed = 1;
    }
  }
  HelpTopic = topic;
  return changed;
}

// ---------------------------------------------------------------- formats

namespace {

constexpr int kFirstRaUnit = 551, kFirstDecUnit = 555, kFirstEpoch = 558, kLeadingZeros = 501;
constexpr int kFirstSign = 562, kFirstLatLonStyle = 564, kFirstLatLonForm = 567, kMetric = 314, kExample = 356;
// Indexed by the RA unit radio. OpenFormatsDialog turns these bits back into the index, so the two
// must agree.
constexpr uint32_t kRaUnitBits[4] = {0, RA_DECIMAL_HOURS, 1u << RA_STYLE_SHIFT, 2u << RA_STYLE_SHIFT};
// The stored form is in degrees with the sign reversed: 8h 14m 47.23s is 8.246453 hours, times 15
// is 123.696792.
constexpr double kExampleRa = -123.69679166666664;  // stored form of 8h 14m 47.23s
// In degrees: 2° 57' 12.87".
constexpr double kExampleDec = 2.953575;
// A tenth of an arc second, in degrees.
constexpr double kExamplePrecision = 1.0 / 36000.0;
// Bit 4 of the second format word, the same 16 that `units` is multiplied by when the word is
// stored.
constexpr uint32_t kImperial = 16;
// The untitled frame of the latitude/longitude form radios.
constexpr int kFormFrame = 357;

constexpr DialogControl FORMATS_CONTROLS[] = {
    {351, K::GROUP, 0, 0, 1, 1}, {551, K::RADIO, 0, 0, 1, 1},        {552, K::RADIO, 1, 0, 1, 1},
    {553, K::RADIO, 2, 0, 1, 1}, {554, K::RADIO, 3, 0, 1, 1},        {352, K::GROUP, 0, 1, 1, 2},
    {555, K::RADIO, 0, 0, 1, 2}, {556, K::RADIO, 1, 0, 1, 2},        {557, K::RADIO, 2, 0, 1, 2},
    {353, K::GROUP, 0, 2, 1, 3}, {558, K::RADIO, 0, 0, 1, 3},        {559, K::RADIO, 1, 0, 1, 3},
    {560, K::RADIO, 2, 0, 1, 3}, {561, K::RADIO, 3, 0, 1, 3},        {FormatsDialog::EPOCH_EDIT, K::EDIT, 4, 0, 1, 3},
    {501, K::CHECK, 1, 0, 1, 0}, {562, K::RADIO, 1, 1, 1, 4},        {563, K::RADIO, 1, 2, 1, 4},
    {354, K::GROUP, 2, 0, 1, 5}, {564, K::RADIO, 0, 0, 1, 5},        {565, K::RADIO, 1, 0, 1, 5},
    {566, K::RADIO, 2, 0, 1, 5}, {kFormFrame, K::GROUP, 2, 1, 1, 6}, {567, K::RADIO, 0, 0, 1, 6},
    {568, K::RADIO, 1, 0, 1, 6}, {569, K::RADIO, 2, 0, 1, 6},        {355, K::GROUP, 2, 2, 1, 7},
    {314, K::RADIO, 0, 0, 1, 7}, {315, K::RADIO, 1, 0, 1, 7},        {356, K::LABEL, 3, 0, 3, 0},
    {IDOK, K::OK, 4, 0, 1, 0},   {IDCANCEL, K::CANCEL, 4, 2, 1, 0},  {0, K::LABEL, 0, 0, 0, 0},
};
constexpr DialogText FORMATS_TEXTS[] = {{-1, TEXT_COORDINATE_FORMATS_TITLE}, {0, 0}};

// A piece of a language text laid out in columns, from `first` up to but not including `end`, and
// the control it labels. One text can serve several groups: 1174 gives columns 5-17 to radio 551,
// 23-34 to 555 and 40-55 to 558.
struct TextSlice {
  int text;
  uint8_t first;
  uint8_t end;
  int control;
};
// texts: 1173-1178, 1304-1307
constexpr TextSlice FORMATS_SLICES[] = {
    {1173, 0, 16, 351},  {1173, 16, 31, 352}, {1173, 31, 47, 353}, {1174, 5, 18, 551},  {1175, 5, 18, 552},
    {1176, 5, 18, 553},  {1177, 5, 18, 554},  {1174, 23, 35, 555}, {1175, 23, 35, 556}, {1176, 23, 35, 557},
    {1174, 40, 56, 558}, {1175, 40, 56, 559}, {1176, 40, 56, 560}, {1177, 38, 56, 561}, {1178, 5, 26, 501},
    {1178, 31, 41, 562}, {1178, 46, 53, 563}, {1304, 0, 32, 354},  {1304, 32, 47, 355}, {1305, 5, 21, 564},
    {1306, 5, 21, 565},  {1307, 5, 21, 566},  {1305, 26, 34, 567}, {1306, 26, 34, 568}, {1307, 26, 34, 569},
    {1305, 39, 50, 314}, {1306, 39, 50, 315},
};

const DialogForm FORMATS_FORM{.topic = "@AltAzDlg", .controls = FORMATS_CONTROLS, .texts = FORMATS_TEXTS};
int formats_place[2] = {-1, 0};

}  // namespace

// Packs the coordinate fields into the first format word. The example line and the stored
// parameter both come from here, so the example shows what OK will store. An RA unit outside 0 to
// 3 adds no bits.
uint32_t FormatsDialog::format_word() const {
  uint32_t word = ra_unit >= 0 && ra_unit < 4 ? kRaUnitBits[ra_unit] : 0;
  word |= static_cast<uint32_t>(dec_unit & 3);
  if (leading_zeros) word |= ANGLE_LEADING_ZEROS;
  if (sign_style == 1) word |= ANGLE_SIGNED;
  return word;
}

FormatsDialog::FormatsDialog(QWidget* parent) : FormDialog(FORMATS_FORM, parent) {
  use_own_place(formats_place, true);
  // Starts true, so changes that arrive before on_init has finished are ignored. show_example
  // reads the controls back into the fields, and running it on a half-filled form would overwrite
  // values not yet shown.
  auto showing = std::make_shared<bool>(true);
  on_init = [this, showing](FormDialog&) {
    for (const TextSlice& s : FORMATS_SLICES) set_text(s.control, text_slice(s.text, s.first, s.end));
    check_radio(*this, kFirstRaUnit, 4, ra_unit);
    check_radio(*this, kFirstDecUnit, 3, dec_unit);
    check_radio(*this, kFirstSign, 2, sign_style);
    set_check(kLeadingZeros, leading_zeros);
    check_radio(*this, kFirstEpoch, 4, epoch_choice);
    set_text(EPOCH_EDIT, epoch);
    check_radio(*this, kFirstLatLonStyle, 3, lat_lon_style);
    check_radio(*this, kFirstLatLonForm, 3, lat_lon_form);
    check_radio(*this, kMetric, 2, units);
    *showing = false;
    // Called once by hand, since the changes made while filling the form were held back.
    show_example();
  };
  on_change = [this, showing](FormDialog&, int id) {
    if (*showing) return;
    // The id range also takes in the epoch radios, 558 to 561, which do not alter the example;
    // showing it again does no harm.
    if ((id >= kFirstRaUnit && id <= kFirstSign + 1) || id == kLeadingZeros) show_example();
  };
  on_ok = [this](FormDialog&) {
    read_choices();
    return true;
  };
}

// Also runs through show_example while the dialog is open, so the fields change before OK. The
// chart is unaffected, because OpenFormatsDialog copies them only after run() returns IDOK.
void FormatsDialog::read_choices() {
  if (int v = checked_radio(*this, kFirstRaUnit, 4); v >= 0) ra_unit = v;
  if (int v = checked_radio(*this, kFirstDecUnit, 3); v >= 0) dec_unit = v;
  if (int v = checked_radio(*this, kFirstSign, 2); v >= 0) sign_style = v;
  leading_zeros = check(kLeadingZeros);
  if (int v = checked_radio(*this, kFirstEpoch, 4); v >= 0) epoch_choice = v;
  epoch = text(EPOCH_EDIT);
  if (int v = checked_radio(*this, kFirstLatLonStyle, 3); v >= 0) lat_lon_style = v;
  if (int v = checked_radio(*this, kFirstLatLonForm, 3); v >= 0) lat_lon_form = v;
  if (int v = checked_radio(*this, kMetric, 2); v >= 0) units = v;
}

void FormatsDialog::show_example() {
  read_choices();
  const int word = static_cast<int>(format_word());
  char ra[64] = "", dec[64] = "";
  // One word serves both calls, as the RA and Dec units occupy different bits.
  format_ra(ra, sizeof ra, kExampleRa, word, kExamplePrecision);
  format_angle(dec, sizeof dec, kExampleDec, word, kExamplePrecision);
  set_text(kExample, trimmed_right(language_text(TEXT_EXAMPLE_LABEL)) + "  " + ra + "  " + dec);
}

int OpenFormatsDialog(int h, QWidget* parent) {
  FormatsDialog dialog(parent);
  const uint32_t word = static_cast<uint32_t>(chart_param_int(h, PARAM_FORMAT_FLAGS_1));
  // Keeps bits 0, 1 and 4 above the shift: the two style bits and the one for decimal hours.
  const uint32_t ra_bits = (word >> RA_STYLE_SHIFT) & 0x13;
  // The reverse of kRaUnitBits. Bit 4 wins over the style bits and gives 1; style 1 gives radio 2,
  // and styles 2 and 3 both give radio 3.
  dialog.ra_unit = ra_bits == 0 ? 0 : (ra_bits & 0x10) ? 1 : (ra_bits == 1) ? 2 : 3;
  // The field is two bits wide but has three radios, so a stored 3 shows as the last one.
  dialog.dec_unit = std::min<int>(word & 3, 2);
  dialog.sign_style = (word & ANGLE_SIGNED) ? 1 : 0;
  dialog.leading_zeros = (word & ANGLE_LEADING_ZEROS) != 0;
  const uint32_t word2 = static_cast<uint32_t>(chart_param_int(h, PARAM_FORMAT_FLAGS_2));
  dialog.lat_lon_style = std::min<int>(word2 & 3, 2);
  dialog.lat_lon_form = std::min<int>((word2 >> 2) & 3, 2);
  dialog.units = (word2 & kImperial) ? 1 : 0;
  int letter = chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND);
  // A lower-case kind letter is stored again as a capital, 'j' as 'J', so the comparisons below
  // need only one case. This happens even when the dialog is then cancelled.
  if (letter >= 'a' && letter <= 'z') {
    letter -= 'a' - 'A';
    set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, letter);
  }
  const double year = chart_param_double(h, PARAM_DEFAULT_EPOCH);
  // Kind 'D' is chosen by its own radio and shows no year, so the entry is not filled from the
  // stored one.
  if (letter != 'D') {
    char text[40];
    std::snprintf(text, sizeof text, "%c%.1lf", static_cast<char>(letter), year);
    dialog.epoch = text;
  }
  // J2000.0, B1950.0 and 'D' have radios of their own; others, such as J1991.3, select the free
  // entry. The exact comparison works because 2000 and 1950 have exact double values and are
  // stored below as the same constants.
  dialog.epoch_choice = (letter == 'J' && year == 2000.0)   ? 0
                        : (letter == 'B' && year == 1950.0) ? 1
                        : letter == 'D'                     ? 2
                                                            : 3;
  if (dialog.run() != IDOK) return 0;
  set_chart_param_int(h, PARAM_FORMAT_FLAGS_1, static_cast<int32_t>(dialog.format_word()));
  // The reverse of the unpacking above: units 1, form 2 and style 1 give 16 + 8 + 1 = 25.
  set_chart_param_int(h, PARAM_FORMAT_FLAGS_2, dialog.units * 16 + dialog.lat_lon_form * 4 + dialog.lat_lon_style);
  switch (dialog.epoch_choice) {
    case 0:
      set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, 'J');
      set_chart_param_double(h, PARAM_DEFAULT_EPOCH, 2000.0);
      break;
    case 1:
      set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, 'B');
      set_chart_param_double(h, PARAM_DEFAULT_EPOCH, 1950.0);
      break;
    // Leaves the stored year as it was.
    case 2: set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, 'D'); break;
    default: {
      const std::string& text = dialog.epoch;
      // The letter may be typed in either case: "b1875" stores 'B' and 1875.0. The cast keeps
      // toupper defined for characters with negative values.
      const int first = text.empty() ? 0 : std::toupper(static_cast<unsigned char>(text[0]));
      if (first == 'J' || first == 'B') {
        set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, first);
        set_chart_param_double(h, PARAM_DEFAULT_EPOCH, std::atof(text.c_str() + 1));
      } else {
        // Without a J or B the whole entry is read as the year and the stored kind letter stays.
        // atof gives 0 for text that does not start with a number.
        set_chart_param_double(h, PARAM_DEFAULT_EPOCH, std::atof(text.c_str()));
      }
      break;
    }
  }
  return 1;
}

// ---------------------------------------------------------------- orientation

namespace {

constexpr int kFirstInversion = 101, kFirstZenith = 105, kAngleEdit = 119, kAngleLabel = 120;

constexpr DialogControl INV_CONTROLS[] = {
    {101, K::RADIO, 0, 0, 1, 1}, {102, K::RADIO, 1, 0, 1, 1}, {103, K::RADIO, 2, 0, 1, 1},
    {104, K::RADIO, 3, 0, 1, 1}, {105, K::RADIO, 0, 1, 1, 2}, {106, K::RADIO, 1, 1, 1, 2},
    {107, K::RADIO, 2, 1, 1, 2}, {108, K::RADIO, 3, 1, 1, 2}, {120, K::LABEL, 4, 0, 1, 0},
    {119, K::EDIT, 4, 1, 1, 0},  {IDOK, K::OK, 5, 0, 1, 0},   {IDCANCEL, K::CANCEL, 5, 1, 1, 0},
    {0, K::LABEL, 0, 0, 0, 0},
};
// texts: 123-126, 2441-2444, 972
// (The orientation names have numbers of their own: 1202-1205 are the
// telescope types' names.)
constexpr DialogText INV_TEXTS[] = {{101, 123},  {102, 124},  {103, 125},  {104, 126}, {105, 2441},
                                    {106, 2442}, {107, 2443}, {108, 2444}, {-1, 972},  {0, 0}};

const DialogForm INV_FORM{.topic = "@InvDlg", .controls = INV_CONTROLS, .texts = INV_TEXTS};
int inv_place[2] = {-1, 0};

}  // namespace

InversionDialog::InversionDialog(QWidget* parent) : FormDialog(INV_FORM, parent) {
  use_own_place(inv_place, true);
  on_init = [this](FormDialog&) {
    const std::string rotate = unmarked_text(TEXT_ROTATE_CHART_LABEL);
    // Uses only the first word of the text. Without a blank, find returns npos and substr takes
    // the whole text.
    set_text(kAngleLabel, rotate.substr(0, rotate.find(' ')));
    check_radio(*this, kFirstInversion, 4, inversion);
    check_radio(*this, kFirstZenith, 4, zenith);
    set_text(kAngleEdit, double_text(angle));
  };
  on_ok = [this](FormDialog&) {
    double value = 0.0;
    // Comes before the assignments, so an angle that does not read or lies outside -360 to 360
    // refuses OK with the three fields unchanged.
    if (!read_number_entry(*this, kAngleEdit, -360, 360, value)) return false;
    angle = value;
    if (int v = checked_radio(*this, kFirstInversion, 4); v >= 0) inversion = v;
    if (int v = checked_radio(*this, kFirstZenith, 4); v >= 0) zenith = v;
    return true;
  };
}

// Returns 1 when the orientation was accepted and stored, 0 on cancel. The inversion and zenith
// parameters are the radio offsets themselves, 0 to 3.
int OpenInversionDialog(int h, QWidget* parent) {
  InversionDialog dialog(parent);
  dialog.inversion = chart_param_int(h, PARAM_INVERSION);
  dialog.zenith = chart_param_int(h, PARAM_ZENITH_MODE);
  // The chart keeps the angle in radians and the dialog shows degrees: 90 in the entry is about
  // 1.5708 in the chart. The conversion back follows after OK.
  dialog.angle = chart_param_double(h, PARAM_INVERSION_ANGLE) * angles::DEGREES_PER_RADIAN;
  if (dialog.run() != IDOK) return 0;
  set_chart_param_int(h, PARAM_INVERSION, dialog.inversion);
  set_chart_param_int(h, PARAM_ZENITH_MODE, dialog.zenith);
  set_chart_param_double(h, PARAM_INVERSION_ANGLE, dialog.angle * angles::RADIANS_PER_DEGREE);
  return 1;
}
