/*
 * Draws colour swatches over push buttons and lets the user pick colours, either as a palette
 * index, through the system's colour dialog, or as part of the chart's colour scheme. Colours
 * travel as integers with red in the low byte, then green, then blue. The scheme dialog paints its
 * three swatches with PaintSwatchIndex and changes them through ChooseSystemColour. Its opener
 * loads the dialog from chart parameters and, after IDOK, writes them back and then runs the night
 * vision command.
 */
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
  // Lets the button paint itself, then paints the swatch on top. Returning true stops Qt from
  // delivering the same paint event again, which would draw the button over the swatch; other
  // events pass through untouched.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* button = qobject_cast<QWidget*>(watched);
    if (!button) return false;
    // The button draws itself first; the swatch goes over it.
    static_cast<QObject*>(button)->event(event);
    QPainter painter(button);
    // On a button of 40 by 24 the rectangle is 33 by 17 at (3, 3). The one-pixel frame of drawRect
    // reaches one pixel further right and down, which leaves a margin of 3 on all sides.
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

// Can be called again with a new colour for the same control; a null control is ignored.
void PaintColorSwatch(QWidget* control, uint32_t colour) {
  if (!control) return;
  auto* painter = control->findChild<SwatchPainter*>(QString(), Qt::FindDirectChildrenOnly);
  if (!painter) {
    // The control is the painter's parent, so Qt deletes the painter together with it.
    painter = new SwatchPainter(control);
    control->installEventFilter(painter);
    control->setMinimumSize(kSwatchWidth, kSwatchHeight);
  }
  // Clears the top byte, which is not part of the colour.
  painter->colour = colour & 0xFFFFFFu;
  // The stored colour shows at the next paint event, which this asks for.
  control->update();
}

// The marker for a palette colour has its top byte set, so it cannot equal a plain 0x00BBGGRR
// colour; for any such plain colour the index is not used. An index outside the palette gives
// black.
void PaintSwatchIndex(QWidget* control, uint32_t colour, int index) {
  if (!control) return;
  if (colour == SWATCH_FROM_PALETTE) {
    colour = index >= 0 && index < PALETTE_SIZE ? DISPLAY_PALETTE[index] : 0u;
  }
  PaintColorSwatch(control, colour);
}

// ---------------------------------------------------------------- the colour pickers

namespace {

// The range holds 16 ids, one for each palette index from 0 to 15, but the table below has buttons
// for just 12 of them: 187 and 197 to 199 are left out.
constexpr int kFirstSwatch = 187;
constexpr int kLastSwatch = 202;

constexpr DialogControl COLOR_DLG_CONTROLS[] = {
    {188, ControlKind::BUTTON, 0, 0, 1, 0},      {189, ControlKind::BUTTON, 0, 1, 1, 0},
    {190, ControlKind::BUTTON, 0, 2, 1, 0},      {191, ControlKind::BUTTON, 0, 3, 1, 0},
    {192, ControlKind::BUTTON, 1, 0, 1, 0},      {193, ControlKind::BUTTON, 1, 1, 1, 0},
    {194, ControlKind::BUTTON, 1, 2, 1, 0},      {195, ControlKind::BUTTON, 1, 3, 1, 0},
    {196, ControlKind::BUTTON, 2, 0, 1, 0},      {200, ControlKind::BUTTON, 2, 1, 1, 0},
    {201, ControlKind::BUTTON, 2, 2, 1, 0},      {202, ControlKind::BUTTON, 2, 3, 1, 0},
    {IDCANCEL, ControlKind::CANCEL, 3, 1, 2, 0}, {0, ControlKind::LABEL, 0, 0, 0, 0},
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

// Swatch ids and palette indices differ by 187, so button 200 returns 13. The result stays -1
// until a swatch is pressed, which is what Cancel or closing the window gives.
int ChooseColourIndex(QWidget* parent, const char* topic) {
  const DialogForm form = color_dlg_form(topic);
  FormDialog dialog(form, parent);
  dialog.use_own_place(color_dlg_place, false);
  int result = -1;
  dialog.on_init = [](FormDialog& d) {
    // Runs over the ids without a button too, and relies on PaintSwatchIndex ignoring a null
    // control.
    for (int id = kFirstSwatch; id <= kLastSwatch; ++id) PaintSwatchIndex(d.control(id), SWATCH_FROM_PALETTE, id - 187);
  };
  dialog.on_button = [&result](FormDialog& d, int id) {
    if (id < kFirstSwatch || id > kLastSwatch) return;
    result = id - kFirstSwatch;
    d.accept();
  };
  dialog.run();
  return result;
}

// A user's choice and a script's answer both come back as colour text, so one conversion serves
// both. The colour 0xFF8040 has red 0x40, green 0x80 and blue 0xFF, starts as "#4080ff", and packs
// back into the same number.
bool ChooseSystemColour(QWidget* parent, uint32_t& colour) {
  DialogRequest request;
  request.dialog = "@SystemColorDlg";
  const QColor start(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
  request.text = start.name().toStdString();
  const DialogAnswer answer = run_dialog(request, [&](const DialogRequest&) {
    DialogAnswer a;
    const QColor chosen = QColorDialog::getColor(start, parent);
    // Qt returns an invalid colour when its dialog is cancelled.
    a.ok = chosen.isValid();
    if (a.ok) a.text = chosen.name().toStdString();
    return a;
  });
  if (!answer.ok) return false;
  const QColor chosen(QString::fromStdString(answer.text));
  // Answer text that does not name a colour counts as a cancel and leaves the caller's colour as
  // it was.
  if (!chosen.isValid()) return false;
  colour = uint32_t(chosen.red()) | (uint32_t(chosen.green()) << 8) | (uint32_t(chosen.blue()) << 16);
  return true;
}

// ---------------------------------------------------------------- colour scheme

namespace {

constexpr int kSchemeRadio = 551;
// The order matches colours[] in the dialog and the parameter list in the opener; all three must
// change together.
constexpr int kSchemeSwatches[3] = {187, 188, 189};
constexpr int kSchemePlaceSlot = 3;

constexpr DialogControl COLOR_SCHEME_CONTROLS[] = {
    {551, ControlKind::RADIO, 0, 0, 3, 1},  {552, ControlKind::RADIO, 1, 0, 3, 1},
    {553, ControlKind::RADIO, 2, 0, 3, 1},  {554, ControlKind::RADIO, 3, 0, 3, 1},
    {555, ControlKind::RADIO, 4, 0, 3, 1},  {501, ControlKind::CHECK, 5, 0, 3, 0},
    {502, ControlKind::CHECK, 6, 0, 3, 0},  {187, ControlKind::BUTTON, 7, 0, 1, 0},
    {188, ControlKind::BUTTON, 7, 1, 1, 0}, {189, ControlKind::BUTTON, 7, 2, 1, 0},
    {IDOK, ControlKind::OK, 8, 0, 1, 0},    {IDCANCEL, ControlKind::CANCEL, 8, 2, 1, 0},
    {0, ControlKind::LABEL, 0, 0, 0, 0},
};
// texts: 9, 1062, 17, 1259, 1260, 1251, 1252, 1261
constexpr DialogText COLOR_SCHEME_TEXTS[] = {
    {551, 9}, {552, 1062}, {553, 17}, {554, 1259}, {555, 1260}, {501, 1251}, {502, 1252}, {-1, 1261}, {0, 0},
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
    // A stored scheme outside 0..4 ticks no radio, and on_ok then leaves it unchanged unless one
    // is picked.
    if (scheme >= 0 && scheme <= 4) set_check(kSchemeRadio + scheme, true);
    set_check(501, check_501);
    set_check(502, check_502);
    for (int k = 0; k < 3; ++k) PaintSwatchIndex(control(kSchemeSwatches[k]), colours[k], 0);
    // The slot keeps the place where the dialog opened.
    adjustSize();
    PlaceDialog(this, kSchemePlaceSlot, 1);
  };
  on_button = [this](FormDialog&, int id) {
    // A new colour goes into colours[] at once, before OK, but it reaches the chart only if the
    // dialog ends with IDOK.
    for (int k = 0; k < 3; ++k) {
      if (kSchemeSwatches[k] != id) continue;
      if (ChooseSystemColour(this, colours[k])) PaintSwatchIndex(control(id), colours[k], 0);
    }
  };
  on_ok = [this](FormDialog&) {
    for (int k = 0; k < 5; ++k) {
      if (check(kSchemeRadio + k)) scheme = k;
    }
    // Kept to exactly 0 or 1, because the opener packs the two checks as bits by adding the first
    // to twice the second.
    check_501 = check(501) ? 1 : 0;
    check_502 = check(502) ? 1 : 0;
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

int OpenColourSchemeDialog(int h, QWidget* parent, std::string& command_text) {
  ColourSchemeDialog dialog(parent);
  dialog.scheme = chart_param_int(h, kColourMode);
  const int32_t mode2 = chart_param_int(h, kColourMode2);
  // The two checks share one parameter: a value of 2 loads as 0 and 1, and saving 0 and 1 gives 0
  // + 2 * 1 = 2 again.
  dialog.check_501 = mode2 & 1;
  dialog.check_502 = (mode2 >> 1) & 1;
  // Follows the order of the swatches, not of the parameter numbers; loading and saving both use
  // this list, so a colour returns to where it came from.
  const int params[3] = {kBackground2, kBackground1, kBackground3};
  for (int k = 0; k < 3; ++k) dialog.colours[k] = static_cast<uint32_t>(chart_param_int(h, params[k]));
  if (dialog.run() != IDOK) return 0;
  set_chart_param_int(h, kColourMode, dialog.scheme);
  set_chart_param_int(h, kColourMode2, dialog.check_501 + 2 * dialog.check_502);
  for (int k = 0; k < 3; ++k) set_chart_param_int(h, params[k], static_cast<int32_t>(dialog.colours[k]));
  // Has to come after the scheme is stored, which would otherwise overwrite the toggled bit, and
  // before the command, which runs on the toggled value.
  toggle_chart_param_bits(h, kColourMode, 2);
  DISPATCH.execute_action(h, CMD_NIGHT_VISION, command_text.c_str());
  return 1;
}
