#include "ui/dialogs/colour_dialogs.h"

#include <QColor>
#include <QColorDialog>
#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "engine/commands/command_table.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/drawing/palette.h"
#include "engine/text/text_ids.h"
#include "ui/window/dispatch_services.h"
#include "ui/forms/dialog_services.h"

namespace {

// ---------------------------------------------------------------- swatches

class SwatchPainter final : public QObject {
 public:
  explicit SwatchPainter(QObject* parent) : QObject(parent) {}
  uint32_t colour = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* button = qobject_cast<QWidget*>(watched);
    if (!button) return false;
    // The button draws itself first; the swatch goes over it.
    static_cast<QObject*>(button)->event(event);
    QPainter painter(button);
    const QRect r = button->rect().adjusted(3, 3, -4, -4);
    painter.fillRect(r, QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
    painter.setPen(Qt::black);
    painter.drawRect(r);
    return true;
  }
};

// The least size of a swatch button, which has no text.
constexpr int kSwatchWidth = 40;
constexpr int kSwatchHeight = 24;

}  // namespace

void paint_color_swatch(QWidget* control, uint32_t colour) {
  if (!control) return;
  auto* painter = control->findChild<SwatchPainter*>(QString(), Qt::FindDirectChildrenOnly);
  if (!painter) {
    painter = new SwatchPainter(control);
    control->installEventFilter(painter);
    control->setMinimumSize(kSwatchWidth, kSwatchHeight);
  }
  painter->colour = colour & 0xFFFFFFu;
  control->update();
}

void paint_swatch_index(QWidget* control, uint32_t colour, int index) {
  if (!control) return;
  if (colour == SWATCH_FROM_PALETTE) {
    colour = index >= 0 && index < PALETTE_SIZE ? display_palette[index] : 0u;
  }
  paint_color_swatch(control, colour);
}

// ---------------------------------------------------------------- the colour pickers

namespace {

constexpr DialogControl COLOR_DLG_CONTROLS[] = {
    {COLOUR_PICKER_FIRST_SWATCH + 1, ControlKind::BUTTON, 0, 0, 1, 0},
    {COLOUR_PICKER_FIRST_SWATCH + 2, ControlKind::BUTTON, 0, 1, 1, 0},
    {COLOUR_PICKER_FIRST_SWATCH + 3, ControlKind::BUTTON, 0, 2, 1, 0},
    {COLOUR_PICKER_FIRST_SWATCH + 4, ControlKind::BUTTON, 0, 3, 1, 0},
    {COLOUR_PICKER_FIRST_SWATCH + 5, ControlKind::BUTTON, 1, 0, 1, 0},
    {COLOUR_PICKER_FIRST_SWATCH + 6, ControlKind::BUTTON, 1, 1, 1, 0},
    {COLOUR_PICKER_FIRST_SWATCH + 7, ControlKind::BUTTON, 1, 2, 1, 0},
    {COLOUR_PICKER_FIRST_SWATCH + 8, ControlKind::BUTTON, 1, 3, 1, 0},
    {COLOUR_PICKER_FIRST_SWATCH + 9, ControlKind::BUTTON, 2, 0, 1, 0},
    {COLOUR_PICKER_FIRST_SWATCH + 13, ControlKind::BUTTON, 2, 1, 1, 0},
    {COLOUR_PICKER_FIRST_SWATCH + 14, ControlKind::BUTTON, 2, 2, 1, 0},
    {COLOUR_PICKER_FIRST_SWATCH + 15, ControlKind::BUTTON, 2, 3, 1, 0},
    {IDCANCEL, ControlKind::CANCEL, 3, 1, 2, 0},
    {0, ControlKind::LABEL, 0, 0, 0, 0},
};
constexpr DialogText COLOR_DLG_TEXTS[] = {{-1, TEXT_COLOUR_TITLE}, {0, 0}};

DialogForm color_dlg_form(const char* topic) {
  DialogForm form;
  form.topic = topic;
  form.controls = COLOR_DLG_CONTROLS;
  form.texts = COLOR_DLG_TEXTS;
  form.ok_cancel_mask = 2;
  return form;
}

int color_dlg_place[2] = {-1, 0};

}  // namespace

int choose_colour_index(QWidget* parent, const char* topic) {
  const DialogForm form = color_dlg_form(topic);
  FormDialog dialog(form, parent);
  dialog.use_own_place(color_dlg_place, false);
  int result = -1;
  dialog.on_init = [](FormDialog& d) {
    for (int id = COLOUR_PICKER_FIRST_SWATCH; id <= COLOUR_PICKER_LAST_SWATCH; ++id)
      paint_swatch_index(d.control(id), SWATCH_FROM_PALETTE, id - COLOUR_PICKER_FIRST_SWATCH);
  };
  dialog.on_button = [&result](FormDialog& d, int id) {
    if (id < COLOUR_PICKER_FIRST_SWATCH || id > COLOUR_PICKER_LAST_SWATCH) return;
    result = id - COLOUR_PICKER_FIRST_SWATCH;
    d.accept();
  };
  dialog.run();
  return result;
}

bool choose_system_colour(QWidget* parent, uint32_t& colour) {
  DialogRequest request;
  request.dialog = "@SystemColorDlg";
  const QColor start(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
  request.text = start.name().toStdString();
  const DialogAnswer answer = run_dialog(request, [&](const DialogRequest&) {
    DialogAnswer a;
    const QColor chosen = QColorDialog::getColor(start, parent);
    a.ok = chosen.isValid();
    if (a.ok) a.text = chosen.name().toStdString();
    return a;
  });
  if (!answer.ok) return false;
  const QColor chosen(QString::fromStdString(answer.text));
  if (!chosen.isValid()) return false;
  colour = uint32_t(chosen.red()) | (uint32_t(chosen.green()) << 8) | (uint32_t(chosen.blue()) << 16);
  return true;
}

// ---------------------------------------------------------------- colour scheme

namespace {

using S = ColourSchemeDialog;
constexpr int kSchemeSwatches[3] = {S::BACKGROUND_2_SWATCH, S::BACKGROUND_1_SWATCH, S::BACKGROUND_3_SWATCH};
constexpr int kSchemePlaceSlot = 3;

constexpr DialogControl COLOR_SCHEME_CONTROLS[] = {
    {S::SCREEN_COLOURS_RADIO, ControlKind::RADIO, 0, 0, 3, 1},
    {S::BLACK_ON_WHITE_RADIO, ControlKind::RADIO, 1, 0, 3, 1},
    {S::NIGHT_VISION_RADIO, ControlKind::RADIO, 2, 0, 3, 1},
    {S::DIM_NIGHT_VISION_RADIO, ControlKind::RADIO, 3, 0, 3, 1},
    {S::GREY_LEVELS_RADIO, ControlKind::RADIO, 4, 0, 3, 1},
    {S::OWN_BACKGROUND_CHECK, ControlKind::CHECK, 5, 0, 3, 0},
    {S::OWN_GRID_COLOURS_CHECK, ControlKind::CHECK, 6, 0, 3, 0},
    {S::BACKGROUND_2_SWATCH, ControlKind::BUTTON, 7, 0, 1, 0},
    {S::BACKGROUND_1_SWATCH, ControlKind::BUTTON, 7, 1, 1, 0},
    {S::BACKGROUND_3_SWATCH, ControlKind::BUTTON, 7, 2, 1, 0},
    {IDOK, ControlKind::OK, 8, 0, 1, 0},
    {IDCANCEL, ControlKind::CANCEL, 8, 2, 1, 0},
    {0, ControlKind::LABEL, 0, 0, 0, 0},
};
constexpr DialogText COLOR_SCHEME_TEXTS[] = {
    {S::SCREEN_COLOURS_RADIO, TEXT_SCREEN_COLOURS_OPTION},
    {S::BLACK_ON_WHITE_RADIO, TEXT_COLOUR_PRINTING_LABEL},
    {S::NIGHT_VISION_RADIO, TEXT_NIGHT_VISION_OPTION},
    {S::DIM_NIGHT_VISION_RADIO, TEXT_DIM_NIGHT_VISION_OPTION},
    {S::GREY_LEVELS_RADIO, TEXT_GREY_LEVELS_OPTION},
    {S::OWN_BACKGROUND_CHECK, TEXT_OWN_BACKGROUND_COLOUR_OPTION},
    {S::OWN_GRID_COLOURS_CHECK, TEXT_OWN_GRID_COLOURS_OPTION},
    {-1, TEXT_COLOUR_SCHEME_TITLE},
    {0, 0},
};

DialogForm color_scheme_form() {
  DialogForm form;
  form.controls = COLOR_SCHEME_CONTROLS;
  form.texts = COLOR_SCHEME_TEXTS;
  return form;
}
const DialogForm COLOR_SCHEME_FORM = color_scheme_form();

}  // namespace

ColourSchemeDialog::ColourSchemeDialog(QWidget* parent) : FormDialog(COLOR_SCHEME_FORM, parent) {
  on_init = [this](FormDialog&) {
    if (scheme >= 0 && scheme <= 4) set_check(SCREEN_COLOURS_RADIO + scheme, true);
    set_check(OWN_BACKGROUND_CHECK, check_501);
    set_check(OWN_GRID_COLOURS_CHECK, check_502);
    for (int k = 0; k < 3; ++k) paint_swatch_index(control(kSchemeSwatches[k]), colours[k], 0);
    // The slot keeps the place where the dialog opened.
    adjustSize();
    place_dialog(this, kSchemePlaceSlot, 1);
  };
  on_button = [this](FormDialog&, int id) {
    for (int k = 0; k < 3; ++k) {
      if (kSchemeSwatches[k] != id) continue;
      if (choose_system_colour(this, colours[k])) paint_swatch_index(control(id), colours[k], 0);
    }
  };
  on_ok = [this](FormDialog&) {
    for (int k = 0; k < 5; ++k) {
      if (check(SCREEN_COLOURS_RADIO + k)) scheme = k;
    }
    check_501 = check(OWN_BACKGROUND_CHECK) ? 1 : 0;
    check_502 = check(OWN_GRID_COLOURS_CHECK) ? 1 : 0;
    return true;
  };
}

// ---------------------------------------------------------------- the opener

namespace {

enum : int {
  kColourMode = 63,
  kColourMode2 = 96,
  kBackground2 = 100,
  kBackground1 = 99,
  kBackground3 = 107,
};

}  // namespace

int open_colour_scheme_dialog(int h, QWidget* parent, std::string& command_text) {
  ColourSchemeDialog dialog(parent);
  dialog.scheme = chart_param_int(h, kColourMode);
  const int32_t mode2 = chart_param_int(h, kColourMode2);
  dialog.check_501 = mode2 & 1;
  dialog.check_502 = (mode2 >> 1) & 1;
  const int params[3] = {kBackground2, kBackground1, kBackground3};
  for (int k = 0; k < 3; ++k) dialog.colours[k] = static_cast<uint32_t>(chart_param_int(h, params[k]));
  if (dialog.run() != IDOK) return 0;
  set_chart_param_int(h, kColourMode, dialog.scheme);
  set_chart_param_int(h, kColourMode2, dialog.check_501 + 2 * dialog.check_502);
  for (int k = 0; k < 3; ++k) set_chart_param_int(h, params[k], static_cast<int32_t>(dialog.colours[k]));
  toggle_chart_param_bits(h, kColourMode, 2);
  dispatch_services.execute_action(h, CMD_NIGHT_VISION, command_text.c_str());
  return 1;
}
