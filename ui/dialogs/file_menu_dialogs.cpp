#include "ui/dialogs/file_menu_dialogs.h"


#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/commands/command_table.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "platform/drawing/draw_context.h"
#include "platform/files/paths.h"
#include "platform/files/working_folder.h"
#include "ui/window/dispatch_services.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/view/file_name_box.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/message_box.h"
#include "ui/view/chart_view.h"

int ChooseMpcorbFile(int which) {
  std::string path;
  AskFileName(true, "", "*.*", path, get_setting("MPC_PATH"));
  if (path.empty()) return 0;
  std::FILE* file = platform::open_regular_file(path, "rb");
  if (!file) {
    // The file is named: the user may have typed its name.
    const auto text = format_text(2569, "%s", path.c_str());
    show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString(text.value_or(path)));
    return 0;
  }
  std::fclose(file);
  const int r = DISPATCH.execute_action(0, which ? CMD_ASTROMETRY : CMD_IMPORT_ELEMENTS, path.c_str());
  // The command's message (a file it could not read) is the caller's to show.
  return r == 0 || r == 1 ? 1 : r;
}

// ---------------------------------------------------------------- fonts

namespace {

constexpr int32_t kNormalWeight = 400;
constexpr uint8_t kTrueTypeOnly = 7, kProofQuality = 2;

}  // namespace

void FillFontInfo(platform::DrawContext* dc, ChartLogFont& font) {
  static_assert(sizeof(ChartLogFont) == 60, "the font record the font dialog starts from");
  ChartLogFont empty{};
  if (!dc || std::memcmp(&font, &empty, sizeof font) != 0) return;
  const platform::FontSpec spec = dc->current_font();
  const platform::FontMetrics metrics = dc->font_metrics();
  std::snprintf(font.face_name, sizeof font.face_name, "%s", spec.face.c_str());
  font.height = metrics.height;
  font.weight = spec.weight ? spec.weight : kNormalWeight;
  font.char_set = 0;
  font.pitch_and_family = 0;
  font.out_precision = kTrueTypeOnly;
  font.clip_precision = 0;
  font.quality = kProofQuality;
}

// ---------------------------------------------------------------- margins

namespace {

// The widest print margin, in the unit shown (inches or centimetres).
constexpr double kWidestMargin = 100;
constexpr int kFirstMargin = 471, kFirstSideLabel = 501, kDefaults = 187;
// The side-label bits of the printed page, which the chart keeps in its third
// legend value.
constexpr int kSideLabelsParam = PARAM_LEGEND_VALUE_3;

// The edits hold the margins left, top, right, bottom and the checks the
// sides bottom, right, top, left; the rows go left, right, top, bottom as
// the labels 351..354 do, each with the edit and the check of its side.
constexpr DialogControl MARGINS_CONTROLS[] = {
    {355, ControlKind::LABEL, 0, 2, 1, 0}, {351, ControlKind::LABEL, 1, 0, 1, 0},
    {471, ControlKind::EDIT, 1, 1, 1, 0},  {504, ControlKind::CHECK, 1, 2, 1, 0},
    {352, ControlKind::LABEL, 2, 0, 1, 0}, {473, ControlKind::EDIT, 2, 1, 1, 0},
    {502, ControlKind::CHECK, 2, 2, 1, 0}, {353, ControlKind::LABEL, 3, 0, 1, 0},
    {472, ControlKind::EDIT, 3, 1, 1, 0},  {503, ControlKind::CHECK, 3, 2, 1, 0},
    {354, ControlKind::LABEL, 4, 0, 1, 0}, {474, ControlKind::EDIT, 4, 1, 1, 0},
    {501, ControlKind::CHECK, 4, 2, 1, 0}, {187, ControlKind::BUTTON, 5, 0, 1, 0},
    {IDOK, ControlKind::OK, 6, 0, 1, 0},   {IDCANCEL, ControlKind::CANCEL, 6, 2, 1, 0},
    {0, ControlKind::LABEL, 0, 0, 0, 0},
};
// texts: 108-112, 1352, 71
constexpr DialogText MARGINS_TEXTS[] = {
    {351, 108}, {352, 109}, {353, 110}, {354, 111}, {355, 1352}, {187, 112}, {-1, 71}, {0, 0},
};

DialogForm margins_form() {
  DialogForm form;
  form.controls = MARGINS_CONTROLS;
  form.texts = MARGINS_TEXTS;
  return form;
}
const DialogForm MARGINS_FORM = margins_form();
int margins_place[2] = {-1, 0};

// Margins are in inches in English, else in centimetres (hundredths of an
// inch per unit).
double margin_divisor() { return LANGUAGE_LETTER == 'e' ? 100.0 : 40.0; }

}  // namespace

PrintMarginsDialog::PrintMarginsDialog(QWidget* parent) : FormDialog(MARGINS_FORM, parent) {
  use_own_place(margins_place, false);
  on_init = [this](FormDialog&) {
    for (int k = 0; k < 4; ++k) {
      set_text(kFirstMargin + k, double_text(margins[k]));
      set_check(kFirstSideLabel + k, labels[k] != 0);
    }
  };
  on_button = [this](FormDialog&, int id) {
    if (id != kDefaults) return;
    const double value = LANGUAGE_LETTER == 'e' ? 0.5 : 1.25;
    for (int k = 0; k < 4; ++k) set_text(kFirstMargin + k, double_text(value));
  };
  on_ok = [this](FormDialog&) {
    double values[4];
    for (int k = 0; k < 4; ++k) {
      const std::optional<double> v = checked_entry(*this, kFirstMargin + k, 0, kWidestMargin);
      if (!v) return false;
      values[k] = *v;
    }
    for (int k = 0; k < 4; ++k) {
      margins[k] = values[k];
      labels[k] = check(kFirstSideLabel + k) ? 1 : 0;
    }
    return true;
  };
}

int OpenMarginsDialog(int h, QWidget* parent) {
  auto* margins = static_cast<int32_t*>(chart_param_ptr(h, PARAM_PRINT_MARGINS));
  if (!margins) {
    debug_log("print margins: chart %d has none\n", h);
    return 0;
  }
  const double divisor = margin_divisor();
  PrintMarginsDialog dialog(parent);
  const int32_t sides = chart_param_int(h, kSideLabelsParam);
  for (int k = 0; k < 4; ++k) {
    dialog.margins[k] = margins[k] / divisor;
    dialog.labels[k] = (sides >> k) & 1;
  }
  if (dialog.run() != IDOK) return 0;
  int32_t bits = sides & ~0xF;
  for (int k = 0; k < 4; ++k) {
    margins[k] = read_scaled(double_text(dialog.margins[k]), divisor);
    if (dialog.labels[k]) bits |= 1 << k;
  }
  set_chart_param_int(h, kSideLabelsParam, bits);
  return 0;
}
