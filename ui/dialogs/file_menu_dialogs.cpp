/*
 * Chooses an orbit file, prepares a font record and edits the print margins. The file chooser
 * hands a path that opens to an engine command and passes on that command's message number. The
 * margins opener turns stored integers into the unit of the current language, lets the dialog edit
 * them, and converts them back with the same divisor. Four of the bits in another chart parameter
 * travel alongside as the side-label checks.
 */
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
#include "engine/text/text_ids.h"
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

int choose_mpcorb_file(int which) {
  std::string path;
  ask_file_name(true, "", "*.*", path, get_setting("MPC_PATH"));
  if (path.empty()) return 0;
  // Opened just to learn whether it can be; the handle is closed again before the command receives
  // the path.
  std::FILE* file = platform::open_regular_file(path, "rb");
  if (!file) {
    // The file is named: the user may have typed its name.
    const auto text = format_text(TEXT_NAMED_FILE_DOES_NOT_OPEN, "%s", path.c_str());
    // If the message cannot be formatted, the bare path is shown instead.
    show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString(text.value_or(path)));
    return 0;
  }
  std::fclose(file);
  // which picks the command. Results 0 and 1 both count as done and come back as 1, because 0 from
  // this function means that nothing was run.
  const int r = dispatch_services.execute_action(0, which ? CMD_ASTROMETRY : CMD_IMPORT_ELEMENTS, path.c_str());
  // The command's message (a file it could not read) is the caller's to show.
  return r == 0 || r == 1 ? 1 : r;
}

// ---------------------------------------------------------------- fonts

namespace {

constexpr int32_t kNormalWeight = 400;
constexpr uint8_t kTrueTypeOnly = 7, kProofQuality = 2;

}  // namespace

// Works on a record that is zero in all of its bytes; a single byte set anywhere, or a null
// context, leaves it alone. The face name is cut to fit its array and stays terminated.
void fill_font_info(platform::DrawContext* dc, ChartLogFont& font) {
  static_assert(sizeof(ChartLogFont) == 60, "the font record the font dialog starts from");
  ChartLogFont empty{};
  if (!dc || std::memcmp(&font, &empty, sizeof font) != 0) return;
  const platform::FontSpec spec = dc->current_font();
  const platform::FontMetrics metrics = dc->font_metrics();
  std::snprintf(font.face_name, sizeof font.face_name, "%s", spec.face.c_str());
  font.height = metrics.height;
  // A font that states no weight gets the normal one.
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
using M = PrintMarginsDialog;
// The side-label bits of the printed page, which the chart keeps in its
// border_label_sides.
constexpr int kSideLabelsParam = PARAM_BORDER_LABEL_SIDES;

// The edits hold the margins left, top, right, bottom and the checks the
// sides bottom, right, top, left; the rows go left, right, top, bottom as
// the labels do, each with the edit and the check of its side.
constexpr DialogControl MARGINS_CONTROLS[] = {
    {M::SIDE_LABELS_LABEL, ControlKind::LABEL, 0, 2, 1, 0},
    {M::LEFT_MARGIN_LABEL, ControlKind::LABEL, 1, 0, 1, 0},
    {M::LEFT_MARGIN_EDIT, ControlKind::EDIT, 1, 1, 1, 0},
    {M::LEFT_LABELS_CHECK, ControlKind::CHECK, 1, 2, 1, 0},
    {M::RIGHT_MARGIN_LABEL, ControlKind::LABEL, 2, 0, 1, 0},
    {M::RIGHT_MARGIN_EDIT, ControlKind::EDIT, 2, 1, 1, 0},
    {M::RIGHT_LABELS_CHECK, ControlKind::CHECK, 2, 2, 1, 0},
    {M::TOP_MARGIN_LABEL, ControlKind::LABEL, 3, 0, 1, 0},
    {M::TOP_MARGIN_EDIT, ControlKind::EDIT, 3, 1, 1, 0},
    {M::TOP_LABELS_CHECK, ControlKind::CHECK, 3, 2, 1, 0},
    {M::BOTTOM_MARGIN_LABEL, ControlKind::LABEL, 4, 0, 1, 0},
    {M::BOTTOM_MARGIN_EDIT, ControlKind::EDIT, 4, 1, 1, 0},
    {M::BOTTOM_LABELS_CHECK, ControlKind::CHECK, 4, 2, 1, 0},
    {M::DEFAULTS_BUTTON, ControlKind::BUTTON, 5, 0, 1, 0},
    {IDOK, ControlKind::OK, 6, 0, 1, 0},
    {IDCANCEL, ControlKind::CANCEL, 6, 2, 1, 0},
    {0, ControlKind::LABEL, 0, 0, 0, 0},
};
constexpr DialogText MARGINS_TEXTS[] = {
    {M::LEFT_MARGIN_LABEL, TEXT_LEFT_MARGIN_LABEL},
    {M::RIGHT_MARGIN_LABEL, TEXT_RIGHT_MARGIN_LABEL},
    {M::TOP_MARGIN_LABEL, TEXT_TOP_MARGIN_LABEL},
    {M::BOTTOM_MARGIN_LABEL, TEXT_BOTTOM_MARGIN_LABEL},
    {M::SIDE_LABELS_LABEL, TEXT_SIDE_LABELS_HEADING},
    {M::DEFAULTS_BUTTON, TEXT_MARGIN_DEFAULTS_BUTTON},
    {-1, TEXT_PRINT_MARGINS_TITLE},
    {0, 0},
};

DialogForm margins_form() {
  DialogForm form;
  form.controls = MARGINS_CONTROLS;
  form.texts = MARGINS_TEXTS;
  return form;
}
const DialogForm MARGINS_FORM = margins_form();
// Lives as long as the program, so each margins dialog opened works with the same stored place.
int margins_place[2] = {-1, 0};

// Margins are in inches in English, else in centimetres (hundredths of an
// inch per unit).
double margin_divisor() { return language_letter == 'e' ? 100.0 : 40.0; }

}  // namespace

PrintMarginsDialog::PrintMarginsDialog(QWidget* parent) : FormDialog(MARGINS_FORM, parent) {
  use_own_place(margins_place, false);
  on_init = [this](FormDialog&) {
    // Both loops lean on consecutive control ids, but k means a different side in each: margins
    // run left, top, right, bottom, and labels run bottom, right, top, left. Renumbering the
    // controls would put values on the wrong sides.
    for (int k = 0; k < 4; ++k) {
      set_text(LEFT_MARGIN_EDIT + k, double_text(margins[k]));
      set_check(BOTTOM_LABELS_CHECK + k, labels[k] != 0);
    }
  };
  on_button = [this](FormDialog&, int id) {
    if (id != DEFAULTS_BUTTON) return;
    // Both defaults are stored as 50: 0.5 times 100 in inches, 1.25 times 40 in centimetres. The
    // button rewrites the edits alone; the fields follow on OK and the side checks stay.
    const double value = language_letter == 'e' ? 0.5 : 1.25;
    for (int k = 0; k < 4; ++k) set_text(LEFT_MARGIN_EDIT + k, double_text(value));
  };
  on_ok = [this](FormDialog&) {
    // All four entries are read before any is kept, so a refused last margin leaves the first
    // three as they were.
    double values[4];
    for (int k = 0; k < 4; ++k) {
      const std::optional<double> v = checked_entry(*this, LEFT_MARGIN_EDIT + k, 0, kWidestMargin);
      if (!v) return false;
      values[k] = *v;
    }
    for (int k = 0; k < 4; ++k) {
      margins[k] = values[k];
      labels[k] = check(BOTTOM_LABELS_CHECK + k) ? 1 : 0;
    }
    return true;
  };
}

// Returns 0 on every path, after a save as well. The margins are written through the pointer
// straight into the chart.
int open_margins_dialog(int h, QWidget* parent) {
  auto* margins = static_cast<int32_t*>(chart_param_ptr(h, PARAM_PRINTER_MARGINS));
  if (!margins) {
    debug_log("print margins: chart %d has none\n", h);
    return 0;
  }
  // Taken once and used in both directions, so a margin goes back in the unit it was shown in.
  const double divisor = margin_divisor();
  PrintMarginsDialog dialog(parent);
  const int32_t sides = chart_param_int(h, kSideLabelsParam);
  for (int k = 0; k < 4; ++k) {
    dialog.margins[k] = margins[k] / divisor;
    // Bit k is label k: sides of 5 ticks bottom and top.
    dialog.labels[k] = (sides >> k) & 1;
  }
  if (dialog.run() != IDOK) return 0;
  // Bits above the low four belong to something else and are kept. With sides 0x35 and just the
  // right side ticked, the result is 0x30 | 2 = 0x32.
  int32_t bits = sides & ~0xF;
  for (int k = 0; k < 4; ++k) {
    // Rounds to a whole stored unit: 1.27 centimetres is 50.8 and is kept as 51.
    margins[k] = read_scaled(double_text(dialog.margins[k]), divisor);
    if (dialog.labels[k]) bits |= 1 << k;
  }
  set_chart_param_int(h, kSideLabelsParam, bits);
  return 0;
}
