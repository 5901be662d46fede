/*
 * Lets the user edit the star settings of one chart and writes them back on OK. The opener copies
 * chart parameters into the dialog's public members, runs it, and stores the members again when it
 * ends with IDOK; a cancel returns before anything is stored. The number entries are tied to their
 * controls, scales, ranges and chart parameters by position in parallel tables. The three-state
 * checks go through two flag words, which show_flags turns into check states and read_flags turns
 * back.
 */
#include "ui/dialogs/star_display_dialog.h"

#include <QCheckBox>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/pipeline/handle_interface.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "ui/dialogs/colour_dialogs.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/forms/checked_number.h"

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A language text with its marks as it stands; empty when there is none.
std::string marked_text(int n) { return language_text(n); }

// A language text without marks, cut at its first '%'.
std::string label_text(int n) {
  // Marks go before the cut, so the '%' is looked for in the plain text. "Limit: %lf" becomes
  // "Limit: ", and a text without '%' comes back whole.
  std::string text = language_text(n);
  strip_marks(text);
  const size_t cut = text.find('%');
  if (cut != std::string::npos) text.resize(cut);
  return text;
}

}  // namespace

// ---------------------------------------------------------------- star display

namespace {

// One check that stands for a flag with three states. The same bit is used in the shown word and
// in the automatic word, so each entry needs a bit of its own.
struct ThreeStateCheck {
  int control;
  uint32_t bit;
  int text;
};
// texts: 1172, 60, 61, 62, 69, 70, 1168-1170
constexpr ThreeStateCheck THREE_STATE_CHECKS[9] = {
    {151, 0x2000, 1172}, {145, 0x10, 60},   {146, 0x20, 61},   {147, 0x8, 62},     {148, 0x800, 69},
    {149, 0x1000, 70},   {152, 0x40, 1168}, {153, 0x80, 1169}, {154, 0x100, 1170},
};
constexpr int kStarChecks[3] = {137, 138, 287};
constexpr int kStarCheckTexts[3] = {TEXT_STAR_COLOURS_BY_SPECTRUM, TEXT_STAR_OUTLINES, TEXT_GSC_NON_STELLAR_OBJECTS};
// Six tables run in step: edits, labels, label texts, scales, ranges and, further down,
// kStarParams. Index k is also the index into the dialog's numbers, so an entry added or moved in
// one has to be added or moved in all.
constexpr int kStarEdits[6] = {155, 142, 143, 144, 150, 156};
constexpr int kStarLabels[6] = {312, 139, 140, 141, 235, 236};
constexpr int kStarLabelTexts[6] = {TEXT_MAGNITUDE_LIMIT_LABEL,      TEXT_STAR_SIZES_LABEL,
                                    TEXT_BRIGHT_STAR_SIZE_LAW_LABEL, TEXT_FAINT_STAR_SIZE_LAW_LABEL,
                                    TEXT_MAGNITUDE_LABELS_TO_LABEL,  TEXT_STAR_OUTLINE_WIDTH_LABEL};
// Each entry is read back in units of 1/scale.
constexpr double kStarScales[6] = {10.0, 10.0, 100.0, 100.0, 10.0, 1.0};
// The range each entry takes: magnitudes, sizes, the two size laws, the
// magnitude of the labels, the outline width in pixels.
constexpr double kStarRanges[6][2] = {{-30, 30}, {0, 100}, {0, 100}, {0, 100}, {-30, 30}, {0, 100}};
constexpr int kStarCaption = TEXT_STAR_DISPLAY_CAPTION;
constexpr int kStarSwatches[3] = {187, 188, 189};

constexpr DialogControl STAR_DISP_CONTROLS[] = {
    {312, ControlKind::LABEL, 0, 0, 1, 0},       {155, ControlKind::EDIT, 0, 1, 1, 0},
    {139, ControlKind::LABEL, 1, 0, 1, 0},       {142, ControlKind::EDIT, 1, 1, 1, 0},
    {140, ControlKind::LABEL, 2, 0, 1, 0},       {143, ControlKind::EDIT, 2, 1, 1, 0},
    {141, ControlKind::LABEL, 3, 0, 1, 0},       {144, ControlKind::EDIT, 3, 1, 1, 0},
    {235, ControlKind::LABEL, 4, 0, 1, 0},       {150, ControlKind::EDIT, 4, 1, 1, 0},
    {236, ControlKind::LABEL, 5, 0, 1, 0},       {156, ControlKind::EDIT, 5, 1, 1, 0},
    {137, ControlKind::CHECK, 6, 0, 2, 0},       {138, ControlKind::CHECK, 7, 0, 2, 0},
    {287, ControlKind::CHECK, 8, 0, 2, 0},       {151, ControlKind::CHECK, 0, 2, 1, 0},
    {145, ControlKind::CHECK, 1, 2, 1, 0},       {146, ControlKind::CHECK, 2, 2, 1, 0},
    {147, ControlKind::CHECK, 3, 2, 1, 0},       {148, ControlKind::CHECK, 4, 2, 1, 0},
    {149, ControlKind::CHECK, 5, 2, 1, 0},       {152, ControlKind::CHECK, 6, 2, 1, 0},
    {153, ControlKind::CHECK, 7, 2, 1, 0},       {154, ControlKind::CHECK, 8, 2, 1, 0},
    {187, ControlKind::BUTTON, 0, 3, 1, 0},      {188, ControlKind::BUTTON, 1, 3, 1, 0},
    {189, ControlKind::BUTTON, 2, 3, 1, 0},      {IDOK, ControlKind::OK, 9, 0, 1, 0},
    {IDCANCEL, ControlKind::CANCEL, 9, 1, 1, 0}, {0, ControlKind::LABEL, 0, 0, 0, 0},
};

DialogForm star_disp_form() {
  DialogForm form;
  form.topic = "@StarDispDlg";
  form.controls = STAR_DISP_CONTROLS;
  return form;
}
const DialogForm STAR_DISP_FORM = star_disp_form();
int star_disp_place[2] = {-1, 0};

}  // namespace

StarDisplayDialog::StarDisplayDialog(QWidget* parent) : FormDialog(STAR_DISP_FORM, parent) {
  use_own_place(star_disp_place, false);
  on_init = [this](FormDialog&) {
    for (int k = 0; k < 3; ++k) {
      set_text(kStarChecks[k], marked_text(kStarCheckTexts[k]));
      set_check(kStarChecks[k], checks[k] != 0);
    }
    for (int k = 0; k < 6; ++k) {
      set_text(kStarLabels[k], label_text(kStarLabelTexts[k]));
      set_text(kStarEdits[k], double_text(numbers[k]));
    }
    setWindowTitle(qt(label_text(kStarCaption)));
    for (const ThreeStateCheck& c : THREE_STATE_CHECKS) {
      if (auto* box = qobject_cast<QCheckBox*>(control(c.control))) box->setTristate(true);
    }
    show_flags();
    for (int k = 0; k < 3; ++k) PaintSwatchIndex(control(kStarSwatches[k]), SWATCH_FROM_PALETTE, colours[k]);
  };
  on_change = [this](FormDialog&, int id) {
    if (showing_) return;
    for (const ThreeStateCheck& c : THREE_STATE_CHECKS) {
      if (c.control != id) continue;
      // One change rereads all nine checks and shows them again, which puts the word for the new
      // state behind the text of the check just pressed.
      read_flags();
      show_flags();
    }
  };
  on_button = [this](FormDialog&, int id) {
    for (int k = 0; k < 3; ++k) {
      if (kStarSwatches[k] != id) continue;
      const int chosen = ChooseColourIndex(this);
      // A negative index means no colour was picked; the swatch and its stored colour both stay.
      if (chosen >= 0) {
        colours[k] = chosen;
        PaintSwatchIndex(control(id), SWATCH_FROM_PALETTE, chosen);
      }
    }
  };
  on_ok = [this](FormDialog&) {
    // The entries are collected here first, so a rejected one leaves numbers and checks as they
    // were.
    double values[6];
    for (int k = 0; k < 6; ++k) {
      const std::optional<double> v = checked_entry(*this, kStarEdits[k], kStarRanges[k][0], kStarRanges[k][1]);
      if (!v) return false;
      values[k] = *v;
    }
    read_flags();
    std::copy(std::begin(values), std::end(values), numbers);
    for (int k = 0; k < 3; ++k) checks[k] = check(kStarChecks[k]) ? 1 : 0;
    return true;
  };
}

void StarDisplayDialog::show_flags() {
  const std::string words[3] = {language_text(TEXT_OFF), language_text(TEXT_ON), language_text(TEXT_AUTO)};
  for (const ThreeStateCheck& c : THREE_STATE_CHECKS) {
    // A clear shown bit means off whatever the automatic bit says; with it set, the automatic bit
    // decides between 2 (automatic) and 1 (on). With shown 0x30 and automatic 0x10, bit 0x10 gives
    // 2 and bit 0x20 gives 1.
    const int state = !(shown & c.bit) ? 0 : ((automatic & c.bit) ? 2 : 1);
    // Setting the state reports a change, which must not read the words
    // back while they are being shown.
    showing_ = true;
    set_check_state(c.control, state);
    showing_ = false;
    set_text(c.control, without_last_four(marked_text(c.text)) + words[state]);
  }
}

// Leaves the bits outside the table alone in both words. Off clears both bits, so an automatic bit
// that stood without its shown bit is gone after the first read.
void StarDisplayDialog::read_flags() {
  for (const ThreeStateCheck& c : THREE_STATE_CHECKS) {
    const int state = check_state(c.control);
    if (state == 0) {
      shown &= ~c.bit;
      automatic &= ~c.bit;
    } else if (state == 1) {
      shown |= c.bit;
      automatic &= ~c.bit;
    } else {
      shown |= c.bit;
      automatic |= c.bit;
    }
  }
}

// ---------------------------------------------------------------- the opener

namespace {

enum : int {
  kMagLimit = 6,
  kStarSizes = 62,
  kSizeLaw1 = 26,
  kSizeLaw2 = 27,
  kMagText = 25,
  kOutlineValue = 121,
  kSpectrumColours = 16,
  kOutlines = 17,
  kMarks2 = 24,
  kShownFlags = 22,
  kAutoFlags = 23,
  kElementColours = 66,
};
constexpr int kStarParams[6] = {kMagLimit, kStarSizes, kSizeLaw1, kSizeLaw2, kMagText, kOutlineValue};
constexpr int kFirstStarColour = 8;

}  // namespace

int OpenStarDisplayDialog(int h, QWidget* parent) {
  StarDisplayDialog dialog(parent);
  // The chart keeps scaled whole numbers: a magnitude limit stored as 65 is shown as 65 / 10 =
  // 6.5, a size law stored as 150 as 150 / 100 = 1.5.
  for (int k = 0; k < 6; ++k) dialog.numbers[k] = chart_param_int(h, kStarParams[k]) / kStarScales[k];
  dialog.checks[0] = chart_param_int(h, kSpectrumColours);
  dialog.checks[1] = chart_param_int(h, kOutlines);
  // The dialog deals with bit 0 of this word alone; its first value is kept to tell later whether
  // the check was changed.
  const int bit = chart_param_int(h, kMarks2) & 1;
  dialog.checks[2] = bit;
  dialog.shown = static_cast<uint32_t>(chart_param_int(h, kShownFlags));
  dialog.automatic = static_cast<uint32_t>(chart_param_int(h, kAutoFlags));
  // Points into the chart's own colours, for reading now and for writing after OK. When it is null
  // the dialog is not run.
  auto* colours = static_cast<int32_t*>(chart_param_ptr(h, kElementColours));
  if (!colours) {
    debug_log("star display: chart %d has no element colours\n", h);
    return 0;
  }
  std::copy(colours + kFirstStarColour, colours + kFirstStarColour + 3, dialog.colours);
  if (dialog.run() != IDOK) return 0;
  for (int k = 0; k < 6; ++k) {
    // Multiplying back can land just under the whole number: 0.29 * 100 gives 28.999999999999996,
    // which rounding stores as 29 and cutting would store as 28.
    const double v = dialog.numbers[k] * kStarScales[k];
    // The last one keeps its whole part; the others are rounded.
    set_chart_param_int(h, kStarParams[k], k == 5 ? static_cast<int32_t>(std::trunc(v)) : scaled_value(v, 1.0));
  }
  set_chart_param_int(h, kSpectrumColours, dialog.checks[0]);
  set_chart_param_int(h, kOutlines, dialog.checks[1]);
  // A toggle is right only when the check differs from the value read at the start; it flips bit 0
  // and spares the rest of the word.
  if (dialog.checks[2] != bit) toggle_chart_param_bits(h, kMarks2, 1);
  set_chart_param_int(h, kShownFlags, static_cast<int32_t>(dialog.shown));
  set_chart_param_int(h, kAutoFlags, static_cast<int32_t>(dialog.automatic));
  std::copy(dialog.colours, dialog.colours + 3, colours + kFirstStarColour);
  return 1;
}
