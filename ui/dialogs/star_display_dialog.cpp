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
  std::string text = language_text(n);
  strip_marks(text);
  const size_t cut = text.find('%');
  if (cut != std::string::npos) text.resize(cut);
  return text;
}

}  // namespace

// ---------------------------------------------------------------- star display

namespace {

struct ThreeStateCheck {
  int control;
  uint32_t bit;
  int text;
};
using D = StarDisplayDialog;
constexpr ThreeStateCheck THREE_STATE_CHECKS[9] = {
    {D::COMMON_NAMES_CHECK, 0x2000, TEXT_COMMON_STAR_NAMES_STATE},
    {D::BAYER_LETTERS_CHECK, 0x10, TEXT_STAR_LABELS_BAYER_LABEL},
    {D::FLAMSTEED_NUMBERS_CHECK, 0x20, TEXT_STAR_LABELS_FLAMSTEED_LABEL},
    {D::SAO_NUMBERS_CHECK, 0x8, TEXT_STAR_LABELS_SAO_LABEL},
    {D::PPM_NUMBERS_CHECK, 0x800, TEXT_STAR_LABELS_PPM_LABEL},
    {D::STAR_NUMBERS_CHECK, 0x1000, TEXT_STAR_LABELS_NUMBER_LABEL},
    {D::HD_NUMBERS_CHECK, 0x40, TEXT_HD_NUMBERS_STATE},
    {D::HIPPARCOS_NUMBERS_CHECK, 0x80, TEXT_HIPPARCOS_NUMBERS_STATE},
    {D::BRIGHT_STAR_NUMBERS_CHECK, 0x100, TEXT_BRIGHT_STAR_NUMBERS_STATE},
};
constexpr int kStarChecks[3] = {D::SPECTRUM_COLOURS_CHECK, D::OUTLINES_CHECK, D::GSC_NON_STELLAR_CHECK};
constexpr int kStarCheckTexts[3] = {TEXT_STAR_COLOURS_BY_SPECTRUM, TEXT_STAR_OUTLINES, TEXT_GSC_NON_STELLAR_OBJECTS};
constexpr int kStarEdits[6] = {D::MAGNITUDE_LIMIT_EDIT, D::STAR_SIZES_EDIT,       D::BRIGHT_SIZE_LAW_EDIT,
                               D::FAINT_SIZE_LAW_EDIT,  D::MAGNITUDE_LABELS_EDIT, D::OUTLINE_WIDTH_EDIT};
constexpr int kStarLabels[6] = {D::MAGNITUDE_LIMIT_LABEL, D::STAR_SIZES_LABEL,       D::BRIGHT_SIZE_LAW_LABEL,
                                D::FAINT_SIZE_LAW_LABEL,  D::MAGNITUDE_LABELS_LABEL, D::OUTLINE_WIDTH_LABEL};
constexpr int kStarLabelTexts[6] = {TEXT_MAGNITUDE_LIMIT_LABEL,      TEXT_STAR_SIZES_LABEL,
                                    TEXT_BRIGHT_STAR_SIZE_LAW_LABEL, TEXT_FAINT_STAR_SIZE_LAW_LABEL,
                                    TEXT_MAGNITUDE_LABELS_TO_LABEL,  TEXT_STAR_OUTLINE_WIDTH_LABEL};
// Each entry is read back in units of 1/scale.
constexpr double kStarScales[6] = {10.0, 10.0, 100.0, 100.0, 10.0, 1.0};
// The range each entry takes: magnitudes, sizes, the two size laws, the
// magnitude of the labels, the outline width in pixels.
constexpr double kStarRanges[6][2] = {{-30, 30}, {0, 100}, {0, 100}, {0, 100}, {-30, 30}, {0, 100}};
constexpr int kStarSwatches[3] = {D::ELEMENT_COLOUR_8_SWATCH, D::ELEMENT_COLOUR_9_SWATCH, D::ELEMENT_COLOUR_10_SWATCH};

constexpr DialogControl STAR_DISP_CONTROLS[] = {
    {D::MAGNITUDE_LIMIT_LABEL, ControlKind::LABEL, 0, 0, 1, 0},
    {D::MAGNITUDE_LIMIT_EDIT, ControlKind::EDIT, 0, 1, 1, 0},
    {D::STAR_SIZES_LABEL, ControlKind::LABEL, 1, 0, 1, 0},
    {D::STAR_SIZES_EDIT, ControlKind::EDIT, 1, 1, 1, 0},
    {D::BRIGHT_SIZE_LAW_LABEL, ControlKind::LABEL, 2, 0, 1, 0},
    {D::BRIGHT_SIZE_LAW_EDIT, ControlKind::EDIT, 2, 1, 1, 0},
    {D::FAINT_SIZE_LAW_LABEL, ControlKind::LABEL, 3, 0, 1, 0},
    {D::FAINT_SIZE_LAW_EDIT, ControlKind::EDIT, 3, 1, 1, 0},
    {D::MAGNITUDE_LABELS_LABEL, ControlKind::LABEL, 4, 0, 1, 0},
    {D::MAGNITUDE_LABELS_EDIT, ControlKind::EDIT, 4, 1, 1, 0},
    {D::OUTLINE_WIDTH_LABEL, ControlKind::LABEL, 5, 0, 1, 0},
    {D::OUTLINE_WIDTH_EDIT, ControlKind::EDIT, 5, 1, 1, 0},
    {D::SPECTRUM_COLOURS_CHECK, ControlKind::CHECK, 6, 0, 2, 0},
    {D::OUTLINES_CHECK, ControlKind::CHECK, 7, 0, 2, 0},
    {D::GSC_NON_STELLAR_CHECK, ControlKind::CHECK, 8, 0, 2, 0},
    {D::COMMON_NAMES_CHECK, ControlKind::CHECK, 0, 2, 1, 0},
    {D::BAYER_LETTERS_CHECK, ControlKind::CHECK, 1, 2, 1, 0},
    {D::FLAMSTEED_NUMBERS_CHECK, ControlKind::CHECK, 2, 2, 1, 0},
    {D::SAO_NUMBERS_CHECK, ControlKind::CHECK, 3, 2, 1, 0},
    {D::PPM_NUMBERS_CHECK, ControlKind::CHECK, 4, 2, 1, 0},
    {D::STAR_NUMBERS_CHECK, ControlKind::CHECK, 5, 2, 1, 0},
    {D::HD_NUMBERS_CHECK, ControlKind::CHECK, 6, 2, 1, 0},
    {D::HIPPARCOS_NUMBERS_CHECK, ControlKind::CHECK, 7, 2, 1, 0},
    {D::BRIGHT_STAR_NUMBERS_CHECK, ControlKind::CHECK, 8, 2, 1, 0},
    {D::ELEMENT_COLOUR_8_SWATCH, ControlKind::BUTTON, 0, 3, 1, 0},
    {D::ELEMENT_COLOUR_9_SWATCH, ControlKind::BUTTON, 1, 3, 1, 0},
    {D::ELEMENT_COLOUR_10_SWATCH, ControlKind::BUTTON, 2, 3, 1, 0},
    {IDOK, ControlKind::OK, 9, 0, 1, 0},
    {IDCANCEL, ControlKind::CANCEL, 9, 1, 1, 0},
    {0, ControlKind::LABEL, 0, 0, 0, 0},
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
    setWindowTitle(qt(label_text(TEXT_STAR_DISPLAY_CAPTION)));
    for (const ThreeStateCheck& c : THREE_STATE_CHECKS) {
      if (auto* box = qobject_cast<QCheckBox*>(control(c.control))) box->setTristate(true);
    }
    show_flags();
    for (int k = 0; k < 3; ++k) paint_swatch_index(control(kStarSwatches[k]), SWATCH_FROM_PALETTE, colours[k]);
  };
  on_change = [this](FormDialog&, int id) {
    if (showing_) return;
    for (const ThreeStateCheck& c : THREE_STATE_CHECKS) {
      if (c.control != id) continue;
      read_flags();
      show_flags();
    }
  };
  on_button = [this](FormDialog&, int id) {
    for (int k = 0; k < 3; ++k) {
      if (kStarSwatches[k] != id) continue;
      const int chosen = choose_colour_index(this);
      if (chosen >= 0) {
        colours[k] = chosen;
        paint_swatch_index(control(id), SWATCH_FROM_PALETTE, chosen);
      }
    }
  };
  on_ok = [this](FormDialog&) {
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
    const int state = !(shown & c.bit) ? 0 : ((automatic & c.bit) ? 2 : 1);
    // Setting the state reports a change, which must not read the words
    // back while they are being shown.
    showing_ = true;
    set_check_state(c.control, state);
    showing_ = false;
    set_text(c.control, without_last_four(marked_text(c.text)) + words[state]);
  }
}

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

int open_star_display_dialog(int h, QWidget* parent) {
  StarDisplayDialog dialog(parent);
  for (int k = 0; k < 6; ++k) dialog.numbers[k] = chart_param_int(h, kStarParams[k]) / kStarScales[k];
  dialog.checks[0] = chart_param_int(h, kSpectrumColours);
  dialog.checks[1] = chart_param_int(h, kOutlines);
  const int bit = chart_param_int(h, kMarks2) & 1;
  dialog.checks[2] = bit;
  dialog.shown = static_cast<uint32_t>(chart_param_int(h, kShownFlags));
  dialog.automatic = static_cast<uint32_t>(chart_param_int(h, kAutoFlags));
  auto* colours = static_cast<int32_t*>(chart_param_ptr(h, kElementColours));
  if (!colours) {
    debug_log("star display: chart %d has no element colours\n", h);
    return 0;
  }
  std::copy(colours + kFirstStarColour, colours + kFirstStarColour + 3, dialog.colours);
  if (dialog.run() != IDOK) return 0;
  for (int k = 0; k < 6; ++k) {
    const double v = dialog.numbers[k] * kStarScales[k];
    // The last one keeps its whole part; the others are rounded.
    set_chart_param_int(h, kStarParams[k], k == 5 ? static_cast<int32_t>(std::trunc(v)) : scaled_value(v, 1.0));
  }
  set_chart_param_int(h, kSpectrumColours, dialog.checks[0]);
  set_chart_param_int(h, kOutlines, dialog.checks[1]);
  if (dialog.checks[2] != bit) toggle_chart_param_bits(h, kMarks2, 1);
  set_chart_param_int(h, kShownFlags, static_cast<int32_t>(dialog.shown));
  set_chart_param_int(h, kAutoFlags, static_cast<int32_t>(dialog.automatic));
  std::copy(dialog.colours, dialog.colours + 3, colours + kFirstStarColour);
  return 1;
}
