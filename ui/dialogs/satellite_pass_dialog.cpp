/*
 * Asks for the limits of a satellite-pass search, runs the search on a chart and shows the passes
 * in the help window. The dialog object carries the values both ways: OpenSatPassDialog may preset
 * the name before run(), on_init copies the members into the entries, and on_ok copies the entries
 * back once the numbers read within their ranges. The opener then hands the members to the search
 * service and turns a failed search into a text number for its caller.
 */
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
#include "ui/window/dispatch_services.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/message_box.h"
#include "ui/help/help_window.h"
#include "ui/view/chart_view.h"

namespace {

using K = ControlKind;
constexpr DialogControl END = {0, K::LABEL, 0, 0, 0, 0};

}  // namespace

// ---------------------------------------------------------------- satellite passes

namespace {

// The pass list in the help window.
void show_object_text(int h) {
  int changed = 0;
  ShowHelp("!OBJ1", h, &changed);
}

constexpr int kSatPassPlaceSlot = 7;
constexpr int kSatelliteType = 10013;
constexpr int kNoPasses = 1402;

constexpr DialogControl SAT_PASS_CONTROLS[] = {
    {351, K::LABEL, 0, 0, 1, 0}, {329, K::EDIT, 0, 1, 1, 0},        {352, K::LABEL, 1, 0, 1, 0},
    {328, K::EDIT, 1, 1, 1, 0},  {353, K::LABEL, 2, 0, 1, 0},       {330, K::EDIT, 2, 1, 1, 0},
    {354, K::LABEL, 3, 0, 1, 0}, {331, K::EDIT, 3, 1, 1, 0},        {356, K::LABEL, 4, 0, 1, 0},
    {332, K::EDIT, 4, 1, 1, 0},  {355, K::CHECK, 5, 0, 2, 0},       {501, K::CHECK, 6, 0, 2, 0},
    {IDOK, K::OK, 7, 0, 1, 0},   {IDCANCEL, K::CANCEL, 7, 1, 1, 0}, END,
};
// The Sun's altitude a pass at any time of day has: below 90 degrees.
constexpr double kAnySunAltitude = 90.0;
// texts: 2301, 1191, 1081, 1240, 1238, 1401, 1236, 1280
constexpr DialogText SAT_PASS_TEXTS[] = {
    {-1, 2301}, {351, 1191}, {352, 1081}, {353, 1240}, {501, 1238}, {354, 1401}, {355, 1236}, {356, 1280}, {0, 0},
};

const DialogForm SAT_PASS_FORM = {
    .controls = SAT_PASS_CONTROLS, .texts = SAT_PASS_TEXTS, .place_slot = kSatPassPlaceSlot};

}  // namespace

SatellitePassDialog::SatellitePassDialog(QWidget* parent) : FormDialog(SAT_PASS_FORM, parent) {
  on_init = [this](FormDialog&) {
    set_check(501, sunlit);
    // "Only at night" is the Sun-altitude limit in force: without it a pass
    // counts at any altitude of the Sun.
    set_check(355, sun_altitude < kAnySunAltitude);
    set_text(330, double_text(altitude));
    set_text(332, double_text(magnitude));
    set_text(328, double_text(days));
    set_text(329, names);
    set_text(331, double_text(sun_altitude));
  };
  on_change = [this](FormDialog&, int) { PlaceDialog(this, kSatPassPlaceSlot, 0); };
  on_button = [this](FormDialog&, int) { PlaceDialog(this, kSatPassPlaceSlot, 0); };
  on_ok = [this](FormDialog&) {
    double a = 0, m = 0, d = 0, s = 0;
    // The numbers go to locals first, so a refused entry keeps the dialog open with the members
    // untouched. Entry 331 has to read from -90 to 90 even while check 355 is off.
    if (!read_number_entry(*this, 330, -90, 90, a) || !read_number_entry(*this, 332, -30, 30, m) ||
        !read_number_entry(*this, 328, 0, 366, d) || !read_number_entry(*this, 331, -90, 90, s))
      return false;
    altitude = a;
    magnitude = m;
    days = d;
    // The limit doubles as the state of check 355: a value such as -6 means ticked, 90 means
    // unticked, and on_init reads it back the same way.
    sun_altitude = check(355) ? s : kAnySunAltitude;
    names = text(329);
    sunlit = check(501);
    return true;
  };
}

int OpenSatPassDialog(int h, QWidget* parent) {
  SatellitePassDialog dialog(parent);
  // When the chart's found object has the satellite type and a text that is not empty, that text
  // replaces the default name "*".
  if (chart_param_int(h, PARAM_FOUND_TYPE) == kSatelliteType) {
    const auto* name = static_cast<const char*>(chart_param_ptr(h, PARAM_FOUND_TEXT));
    if (name && *name) dialog.names = name;
  }
  if (dialog.run() != IDOK) return 0;
  BeginWaitCursor();
  const int r = DISPATCH.search_satellite_passes(h, dialog.names.c_str(), dialog.days, dialog.altitude, dialog.sun_altitude,
                                      dialog.magnitude, dialog.sunlit ? 1 : 0);
  SetArrowCursor();
  // A nonzero result becomes text 1402 and the help window stays as it was.
  if (r != 0) return kNoPasses;
  show_object_text(h);
  return 0;
}
