#include "ui/dialogs/satellite_pass_dialog.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/text/text_ids.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/message_box.h"
#include "ui/help/help_window.h"
#include "ui/view/chart_view.h"
#include "ui/window/dispatch_services.h"

namespace {

using K = ControlKind;
using S = SatellitePassDialog;
constexpr DialogControl END = {0, K::LABEL, 0, 0, 0, 0};

}  // namespace

// ---------------------------------------------------------------- satellite passes

namespace {

// The pass list in the help window.
void show_object_text(int h) {
  int changed = 0;
  show_help_topic("!OBJ1", h, &changed);
}

constexpr int kSatPassPlaceSlot = 7;
constexpr int kSatelliteType = 10013;

constexpr DialogControl SAT_PASS_CONTROLS[] = {
    {S::NAMES_LABEL, K::LABEL, 0, 0, 1, 0},
    {S::NAMES_EDIT, K::EDIT, 0, 1, 1, 0},
    {S::DAYS_LABEL, K::LABEL, 1, 0, 1, 0},
    {S::DAYS_EDIT, K::EDIT, 1, 1, 1, 0},
    {S::ALTITUDE_LABEL, K::LABEL, 2, 0, 1, 0},
    {S::ALTITUDE_EDIT, K::EDIT, 2, 1, 1, 0},
    {S::SUN_ALTITUDE_LABEL, K::LABEL, 3, 0, 1, 0},
    {S::SUN_ALTITUDE_EDIT, K::EDIT, 3, 1, 1, 0},
    {S::MAGNITUDE_LABEL, K::LABEL, 4, 0, 1, 0},
    {S::MAGNITUDE_EDIT, K::EDIT, 4, 1, 1, 0},
    {S::ONLY_AT_NIGHT_CHECK, K::CHECK, 5, 0, 2, 0},
    {S::ONLY_SUNLIT_CHECK, K::CHECK, 6, 0, 2, 0},
    {IDOK, K::OK, 7, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 7, 1, 1, 0},
    END,
};
// The Sun's altitude a pass at any time of day has: below 90 degrees.
constexpr double kAnySunAltitude = 90.0;
constexpr DialogText SAT_PASS_TEXTS[] = {
    {-1, TEXT_SATELLITE_PASSES_DIALOG_TITLE},
    {S::NAMES_LABEL, TEXT_SATELLITE_NAME_PROMPT},
    {S::DAYS_LABEL, TEXT_NUMBER_OF_DAYS_PROMPT},
    {S::ALTITUDE_LABEL, TEXT_MINIMUM_ALTITUDE_LABEL},
    {S::ONLY_SUNLIT_CHECK, TEXT_ONLY_WHEN_SUNLIT},
    {S::SUN_ALTITUDE_LABEL, TEXT_SUN_ALTITUDE_BELOW_LABEL},
    {S::ONLY_AT_NIGHT_CHECK, TEXT_ONLY_AT_NIGHT},
    {S::MAGNITUDE_LABEL, TEXT_MAGNITUDE_LIMIT_LABEL},
    {0, 0},
};

const DialogForm SAT_PASS_FORM = {
    .controls = SAT_PASS_CONTROLS, .texts = SAT_PASS_TEXTS, .place_slot = kSatPassPlaceSlot};

}  // namespace

SatellitePassDialog::SatellitePassDialog(QWidget* parent) : FormDialog(SAT_PASS_FORM, parent) {
  on_init = [this](FormDialog&) {
    set_check(ONLY_SUNLIT_CHECK, sunlit);
    // "Only at night" is the Sun-altitude limit in force: without it a pass
    // counts at any altitude of the Sun.
    set_check(ONLY_AT_NIGHT_CHECK, sun_altitude < kAnySunAltitude);
    set_text(ALTITUDE_EDIT, double_text(altitude));
    set_text(MAGNITUDE_EDIT, double_text(magnitude));
    set_text(DAYS_EDIT, double_text(days));
    set_text(NAMES_EDIT, names);
    set_text(SUN_ALTITUDE_EDIT, double_text(sun_altitude));
  };
  on_change = [this](FormDialog&, int) { place_dialog(this, kSatPassPlaceSlot, 0); };
  on_button = [this](FormDialog&, int) { place_dialog(this, kSatPassPlaceSlot, 0); };
  on_ok = [this](FormDialog&) {
    double a = 0, m = 0, d = 0, s = 0;
    if (!read_number_entry(*this, ALTITUDE_EDIT, -90, 90, a) || !read_number_entry(*this, MAGNITUDE_EDIT, -30, 30, m) ||
        !read_number_entry(*this, DAYS_EDIT, 0, 366, d) || !read_number_entry(*this, SUN_ALTITUDE_EDIT, -90, 90, s))
      return false;
    altitude = a;
    magnitude = m;
    days = d;
    sun_altitude = check(ONLY_AT_NIGHT_CHECK) ? s : kAnySunAltitude;
    names = text(NAMES_EDIT);
    sunlit = check(ONLY_SUNLIT_CHECK);
    return true;
  };
}

int open_satellite_pass_dialog(int h, QWidget* parent) {
  SatellitePassDialog dialog(parent);
  if (chart_param_int(h, PARAM_FOUND_TYPE) == kSatelliteType) {
    const auto* name = static_cast<const char*>(chart_param_ptr(h, PARAM_FOUND_TEXT));
    if (name && *name) dialog.names = name;
  }
  if (dialog.run() != IDOK) return 0;
  begin_wait_cursor();
  const int r = dispatch_services.search_satellite_passes(h, dialog.names.c_str(), dialog.days, dialog.altitude, dialog.sun_altitude,
                                      dialog.magnitude, dialog.sunlit ? 1 : 0);
  set_arrow_cursor();
  if (r != 0) return TEXT_NO_SATELLITE_PASS_FOUND;
  show_object_text(h);
  return 0;
}
