/*
 * Lets the user edit how the planet found on a chart is drawn: its map, marks, number entries,
 * contrast and colours. The opener collects the values from the options table and the chart's
 * parameters, copies them into the dialog's public fields and runs it. The dialog fills its
 * controls from those fields at the start and writes them back on OK after the number entries
 * pass. The opener then compares the fields with the old values, stores what differs and returns 1
 * if anything changed. The opener keeps a range from low to high, while the dialog shows it as two
 * scroll bars.
 */
#include "ui/dialogs/planet_options_dialog.h"

#include <QGridLayout>
#include <QScrollBar>

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/text/object_names.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/planets/planet_services.h"
#include "ui/window/dispatch_services.h"
#include "ui/dialogs/colour_dialogs.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/message_box.h"

namespace {

using K = ControlKind;
constexpr DialogControl END = {0, K::LABEL, 0, 0, 0, 0};
QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---------------------------------------------------------------- planet maps

namespace {

// The rows jump from 10 to 13 because the constructor puts the two scroll bars into rows 11 and
// 12.
constexpr DialogControl PLANET_MAP_CONTROLS[] = {
    {354, K::GROUP, 0, 0, 3, 1},        {551, K::RADIO, 0, 0, 1, 1},
    {552, K::RADIO, 1, 0, 1, 1},        {553, K::RADIO, 2, 0, 1, 1},
    {554, K::RADIO, 3, 0, 1, 1},        {555, K::RADIO, 4, 0, 1, 1},
    {501, K::CHECK, 1, 0, 3, 0},        {502, K::CHECK, 2, 0, 3, 0},
    {503, K::CHECK, 3, 0, 3, 0},        {504, K::CHECK, 4, 0, 3, 0},
    {505, K::CHECK, 5, 0, 3, 0},        {351, K::LABEL, 6, 0, 1, 0},
    {471, K::EDIT, 6, 1, 1, 0},         {352, K::LABEL, 7, 0, 1, 0},
    {472, K::EDIT, 7, 1, 1, 0},         {353, K::LABEL, 6, 2, 1, 0},
    {355, K::LABEL, 8, 0, 1, 0},        {473, K::EDIT, 8, 1, 1, 0},
    {335, K::LABEL, 9, 0, 1, 0},        {334, K::EDIT, 9, 1, 1, 0},
    {187, K::BUTTON, 10, 0, 1, 0},      {188, K::BUTTON, 10, 1, 1, 0},
    {189, K::BUTTON, 10, 2, 1, 0},      {IDOK, K::OK, 13, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 13, 1, 1, 0}, END,
};
// texts: 1356-1358, 1360, 1361, 806, 1100, 1102, 1382, 1383, 1408
constexpr DialogText PLANET_MAP_TEXTS[] = {
    {501, 1356 + TEXT_KEEPS_MARKS},
    {502, 1357 + TEXT_KEEPS_MARKS},
    {503, 1358 + TEXT_KEEPS_MARKS},
    {351, 1360},
    {352, 1361},
    {353, 806},
    {504, 1100 + TEXT_KEEPS_MARKS},
    {505, 1102 + TEXT_KEEPS_MARKS},
    {552, 1382 + TEXT_KEEPS_MARKS},
    {551, 1383 + TEXT_KEEPS_MARKS},
    {335, 1408},
    {0, 0},
};

const DialogForm PLANET_MAP_FORM = {.controls = PLANET_MAP_CONTROLS, .texts = PLANET_MAP_TEXTS};
int planet_map_place[2] = {-1, 0};

constexpr int kScrollMax = 256;
constexpr int kContrastBar = 317, kBrightnessBar = 318;

}  // namespace

// The opener sets the fields after construction, so controls that depend on them are filled in
// on_init and not here.
PlanetMapOptionsDialog::PlanetMapOptionsDialog(QWidget* parent) : FormDialog(PLANET_MAP_FORM, parent) {
  use_own_place(planet_map_place, true);
  // The two scroll bars are no table controls: they go below the checks.
  for (int k = 0; k < 2; ++k) {
    auto* bar = new QScrollBar(Qt::Horizontal, this);
    // The id doubles as the object name, by which on_init and OnHScroll() find the bar again.
    bar->setObjectName(QString::number(kContrastBar + k));
    bar->setRange(0, kScrollMax);
    bar->setPageStep(32);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(bar, 11 + k, 0, 1, 3);
    // positions_ follows the bar, so on_ok can work from it without asking the widgets.
    connect(bar, &QScrollBar::valueChanged, this, [this, k](int v) { positions_[k] = std::clamp(v, 0, kScrollMax); });
  }
  on_init = [this](FormDialog&) {
    for (int k = 0; k < 3; ++k) {
      const std::optional<std::string> t = format_text(TEXT_MAP_NUMBER_LABEL, "%d", k + 1);
      set_text(553 + k, t ? *t : std::string());
      // Map buttons are live as far as files exist: with two usable maps, 553 and 554 can be
      // chosen and 555 cannot.
      enable(553 + k, usable_maps > k);
    }
    const char* name = get_solar_body_name(body);
    setWindowTitle(qt(name ? name : ""));
    set_text(354, name ? name : "");
    if (body == 5) {
      // A static shows no marks; the value's format is the entry's.
      std::string t = unmarked_text(TEXT_RED_SPOT_LONGITUDE_LABEL);
      // Keeps the label up to the first '=' or '%'. If neither occurs both searches give npos, and
      // the whole text is used.
      set_text(355, t.substr(0, std::min(t.find('='), t.find('%'))));
    } else if (body == 10) {
      set_text(355, unmarked_text(TEXT_LIBRATION_SCALE_LABEL));
    } else {
      if (QWidget* w = control(473)) w->hide();
      if (QWidget* w = control(355)) w->hide();
    }
    for (int k = 0; k < 5; ++k) set_check(501 + k, checks[k] != 0);
    set_text(471, double_text(numbers[0]));
    set_text(472, double_text(numbers[1]));
    // A higher number has no button here. None is checked then, and on_ok leaves radio as it was,
    // so such a map survives OK.
    if (radio >= 0 && radio <= 4) set_check(551 + radio, true);
    set_text(473, double_text(value_473));
    set_text(334, double_text(value_334));
    for (int k = 0; k < 3; ++k) PaintSwatchIndex(control(187 + k), colours[k], 0);
    // Both bars run backwards: the first holds 256 minus the width of the range, the second 256
    // minus its middle. A range of 0 to 256 gives positions 0 and 128.
    positions_[0] = std::clamp(kScrollMax - (hi - lo), 0, kScrollMax);
    positions_[1] = std::clamp(kScrollMax - (lo + hi) / 2, 0, kScrollMax);
    for (int k = 0; k < 2; ++k) {
      if (auto* bar = findChild<QScrollBar*>(QString::number(kContrastBar + k))) bar->setValue(positions_[k]);
    }
  };
  on_button = [this](FormDialog&, int id) {
    // The new colour stays in the dialog's copy; the opener passes it to the chart after OK.
    if (id >= 187 && id <= 189 && ChooseSystemColour(this, colours[id - 187]))
      PaintSwatchIndex(control(id), colours[id - 187], 0);
  };
  on_ok = [this](FormDialog&) {
    // The entries are read into locals first, so a refused one leaves the dialog's fields
    // untouched.
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    if (!read_number_entry(*this, 471, 0, 180, a) || !read_number_entry(*this, 472, 0, 180, b)) return false;
    if (body == 5 || body == 10) {
      if (!read_number_entry(*this, 473, 0, body == 5 ? 360 : 100, c)) return false;
    } else {
      // The entry is hidden for other bodies; handing the old value back keeps the opener from
      // seeing a change.
      c = value_473;
    }
    if (!read_number_entry(*this, 334, -1e30, 1e30, d)) return false;
    numbers[0] = a;
    numbers[1] = b;
    value_473 = c;
    value_334 = d;
    for (int k = 0; k < 5; ++k) checks[k] = check(501 + k) ? 1 : 0;
    for (int k = 0; k < 5; ++k) {
      if (check(551 + k)) radio = k;
    }
    // The reverse of the step in on_init: positions 56 and 156 mean width 200 and middle 100, so
    // lo = 0 and hi = 200.
    const int contrast = kScrollMax - positions_[0];
    const int brightness = kScrollMax - positions_[1];
    lo = brightness - contrast / 2;
    hi = brightness + contrast / 2;
    return true;
  };
}

int PlanetMapOptionsDialog::scroll_position(int id) const {
  return id == kContrastBar ? positions_[0] : id == kBrightnessBar ? positions_[1] : 0;
}

// Applies a scroll code to the stored position. An id other than the two bars must be turned away
// first, because it is used to index positions_.
void PlanetMapOptionsDialog::OnHScroll(int id, ScrollCode code, int thumb) {
  if (id != kContrastBar && id != kBrightnessBar) return;
  int& p = positions_[id - kContrastBar];
  switch (code) {
    case LINE_LEFT: p -= 1; break;
    case LINE_RIGHT: p += 1; break;
    case PAGE_LEFT: p -= 32; break;
    case PAGE_RIGHT: p += 32; break;
    case THUMB: p = thumb; break;
    case FAR_LEFT: p = 0; break;
    case FAR_RIGHT: p = kScrollMax; break;
  }
  // Steps may leave the range: a page left from 10 gives -22, which becomes 0.
  p = std::clamp(p, 0, kScrollMax);
  if (auto* bar = findChild<QScrollBar*>(QString::number(id))) bar->setValue(p);
}

// ---------------------------------------------------------------- the opener

namespace {

constexpr int kJupiter = 5;
constexpr int kFullContrast = 256;

}  // namespace

int EditPlanetOptions(int h) {
  const int body = find_planet_on_chart(h);
  if (body < 0 || body >= BODY_COUNT) return 0;
  // A reference into the table: whatever is written to it takes effect at once, including the
  // trial numbers below.
  uint8_t& byte = PLANET_MAP_OPTIONS[body];
  const uint8_t old_byte = byte;
  // The variants that exist: map files 0, 1, 2 ... up to the first that does
  // not open, and never beyond the 16 the four bits can name.
  int count = 0;
  for (; count <= PLANET_MAP_VARIANT_MASK; ++count) {
    byte = static_cast<uint8_t>(count);
    std::FILE* file = open_planet_map(body);
    if (!file) break;
    std::fclose(file);
  }
  // Put back before the early return below, or the last trial number would remain as the planet's
  // options.
  byte = old_byte;

  // Both point at the chart's own values, so writing through them after OK changes the chart
  // without a setter.
  auto* spacing = static_cast<double*>(chart_param_ptr(h, PARAM_PLANET_VALUE_1));
  auto* rgb = static_cast<uint32_t*>(chart_param_ptr(h, PARAM_PLANET_MAP_RGB));
  if (!spacing || !rgb) return 0;
  const int32_t flags = chart_param_int(h, PARAM_PLANET_FLAGS);
  const bool jupiter = body == kJupiter;

  PlanetMapOptionsDialog dialog(main_window());
  dialog.body = body;
  dialog.usable_maps = count;
  dialog.checks[0] = (byte & PLANET_MAP_FEATURE_SYMBOLS) ? 1 : 0;
  dialog.checks[1] = (byte & PLANET_MAP_FEATURE_NAMES) ? 1 : 0;
  dialog.checks[2] = (byte & PLANET_MAP_GRID) ? 1 : 0;
  dialog.checks[3] = flags & 1;
  dialog.checks[4] = (flags >> 1) & 1;
  // The stored variant is shifted by two to give the radio: 0 becomes 2 (button 553), while 14 and
  // 15 wrap round to 0 and 1 (551 and 552).
  const int index = (byte + 2) & PLANET_MAP_VARIANT_MASK;
  // A variant whose file is gone falls back to the first button: with one map, variant 2 gives
  // index 4, which is not below 3.
  dialog.radio = index < count + 2 ? index : 0;
  dialog.numbers[0] = spacing[0];
  dialog.numbers[1] = spacing[1];
  dialog.value_473 = jupiter ? chart_param_double(h, PARAM_GRS_LONGITUDE) : chart_param_int(h, PARAM_PLANET_MAP_VALUE);
  dialog.lo = chart_param_int(h, PARAM_PLANET_CONTRAST_LOW);
  dialog.hi = chart_param_int(h, PARAM_PLANET_CONTRAST_HIGH);
  // Two zeros would be a range of no width, so the full one is offered. The old values are noted
  // after this, and the default alone does not count as a change.
  if (dialog.lo == 0 && dialog.hi == 0) dialog.hi = kFullContrast;
  // The rounded value is what the dialog starts from and is compared with later, so a dropped
  // fraction is not taken for an edit.
  const double density = std::round(chart_param_double(h, PARAM_PLANET_CONTRAST_VALUE));
  set_chart_param_double(h, PARAM_PLANET_CONTRAST_VALUE, density);
  dialog.value_334 = density;
  for (int k = 0; k < 3; ++k) dialog.colours[k] = rgb[k];
  const int old_lo = dialog.lo, old_hi = dialog.hi;
  const double old_473 = dialog.value_473;
  const uint32_t old_colours[3] = {rgb[0], rgb[1], rgb[2]};

  if (dialog.run() != IDOK) return 0;
  int changed = 0;
  // Packs the first three checks into bits 4 to 6 and the variant into the low four. Checks 1, 0,
  // 1 with radio 3 give 5 * 16 + 1 = 81; radio 0 gives -2 & 15 = 14.
  const int new_byte = ((dialog.checks[2] * 2 + dialog.checks[1]) * 2 + dialog.checks[0]) * 16 +
                       ((dialog.radio - 2) & PLANET_MAP_VARIANT_MASK);
  if (new_byte != old_byte || dialog.numbers[0] != spacing[0] || dialog.numbers[1] != spacing[1] ||
      dialog.lo != old_lo || dialog.hi != old_hi || dialog.value_334 != density) {
    byte = static_cast<uint8_t>(new_byte);
    spacing[0] = dialog.numbers[0];
    spacing[1] = dialog.numbers[1];
    int lo = dialog.lo, hi = dialog.hi;
    // A negative low end is raised to 0 and the high end lowered by as much, which keeps the
    // middle: -20 to 100 becomes 0 to 80, both around 40.
    if (lo < 0) {
      hi += lo;
      lo = 0;
    }
    set_chart_param_int(h, PARAM_PLANET_CONTRAST_LOW, lo);
    set_chart_param_int(h, PARAM_PLANET_CONTRAST_HIGH, hi);
    set_chart_param_double(h, PARAM_PLANET_CONTRAST_VALUE, dialog.value_334);
    changed = 1;
  }
  if (dialog.value_473 != old_473) {
    if (jupiter) {
      set_chart_param_double(h, PARAM_GRS_LONGITUDE, dialog.value_473);
      changed = 1;
    } else if (dialog.value_473 >= 0.0 && dialog.value_473 <= 100.0) {
      // This parameter is an integer, so a fraction is cut off: 12.7 is stored as 12.
      set_chart_param_int(h, PARAM_PLANET_MAP_VALUE, static_cast<int32_t>(dialog.value_473));
      changed = 1;
    }
  }
  // Replaces the two lowest bits and keeps the rest: flags 13 with the first check off and the
  // second on become 12 | 2 = 14.
  const int32_t new_flags = (flags & ~3) | dialog.checks[3] | (dialog.checks[4] << 1);
  if (new_flags != flags) {
    set_chart_param_int(h, PARAM_PLANET_FLAGS, new_flags);
    changed = 1;
  }
  for (int k = 0; k < 3; ++k) {
    if (dialog.colours[k] == old_colours[k]) continue;
    rgb[k] = dialog.colours[k];
    changed = 1;
  }
  return changed;
}
