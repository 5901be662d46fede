// The position, time and observer commands of the view: recentring on a
// chosen object, place, direction, RA/Dec position or list entry, the zoom
// level, the time and its step, the time-step panel and the observer's site
// and time zone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/commands/command_table.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/drawing/raster_context.h"
#include "ui/commands/dispatcher.h"
#include "ui/window/posted_commands.h"
#include "ui/dialogs/button_grid_dialog.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/object_files.h"
#include "ui/dialogs/overlay_dialogs.h"
#include "ui/dialogs/time_place_dialogs.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/list_picker.h"
#include "ui/forms/message_box.h"
#include "ui/commands/view_commands.h"

namespace {

constexpr int kEquatorial = 1;
constexpr int kNothingToFollow = TEXT_ONLY_MOVERS_ARE_FOLLOWED;
constexpr int kTimeStepRefresh = ID_TIME_STEP_REFRESH;
constexpr int kTimeStepSmaller = CMD_STEP_SLOWER, kTimeStepLarger = CMD_STEP_FASTER;
constexpr int32_t kAnimationRunning = 0x1;

constexpr int kCatalogueListTitle = TEXT_WHICH_USER_CATALOGUE, kObjectNamePrompt = TEXT_OBJECT_NAME_PROMPT;
constexpr int kNotInCatalogue = TEXT_NOT_IN_THAT_CATALOGUE;
constexpr int kMapObjectsTitle = TEXT_OBJECTS_ON_THE_MAP, kCountriesTitle = TEXT_GO_TO_A_COUNTRY;
constexpr int kChartObjectsTitle = TEXT_OBJECTS_ON_THE_CHART;
constexpr int kTimeZoneTitle = TEXT_TIME_ZONE_TITLE, kTimeZonePrompt = TEXT_TIME_ZONE_PROMPT;

constexpr const char* kCountryFile = "country.nam";
constexpr const char* kTimeZoneFile = "timezone.nam";
constexpr const char* kCatalogueList = "z.nam";
constexpr int kListCatalogues = CMD_USER_CATALOGUE_LIST;

// The time zone's name field and the offset a record without one asks for.
constexpr size_t kZoneNameColumn = 6, kZoneNameLast = 16;
constexpr double kNoZone = -99999.0;

// The decimal number at column c of a line; 0 past its end.
double value_at(const std::string& line, size_t c) { return c < line.size() ? std::atof(line.c_str() + c) : 0.0; }

// The two numbers of a list line at columns a and b, as radians.
void degrees_at(const std::string& line, size_t a, size_t b, double position[2]) {
  position[0] = value_at(line, a) * angles::RADIANS_PER_DEGREE;
  position[1] = value_at(line, b) * angles::RADIANS_PER_DEGREE;
}

}  // namespace

// The position commands, a handler an id.  They are members of a friend of
// the view, since some draw on the view's image or drive its time-step
// panel.
struct PositionCommandHandlers {
  static void open_user_objects(CZorva7View& view, CommandRun& run) {
    run.redraw = OpenUserObjectDialog(view.chart(), &view);
  }

  // The zoom level, the planet to find and the observer's body.
  static void open_button_grid(CZorva7View& view, CommandRun& run) {
    run.redraw = OpenButtonGridDialog(view.chart(), run.n, &view);
  }

  static void open_view_direction(CZorva7View& view, CommandRun& run) {
    run.redraw = OpenHorizonDialog(view.chart(), &view);
  }

  static void go_to_ra_dec(CZorva7View& view, CommandRun& run) { run.redraw = view.GoToRaDec(); }

  static void set_time(CZorva7View& view, CommandRun& run) { run.redraw = view.SetTime(); }

  // Altitude and azimuth, ecliptic and galactic positions.
  static void go_to_frame_position(CZorva7View& view, CommandRun& run) {
    run.redraw = OpenFramePositionDialog(view.chart(), run.n, &view);
  }

  static void open_site(CZorva7View& view, CommandRun& run) { run.redraw = OpenLocationDialog(view.chart(), &view); }

  // The engine reads the typed step; the panel shows the new one.
  static void set_time_step(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    DISPATCH.execute_action(h, CMD_TIME_STEP, run.text.c_str());
    if (auto* panel = dynamic_cast<TimeStepDialog*>(TimeStepPanel)) {
      panel->set_chart(h);
      post_command(panel, kTimeStepRefresh);
    }
  }

  static void draw_cross_hair(CZorva7View& view, CommandRun&) {
    view.fit_image_to_view();
    platform::RasterContext dc(&view.image_);
    DISPATCH.draw_cursor_symbols(view.chart(), &dc, 0);
    view.update();
  }

  // Turning following on with nothing that moves picked follows nothing.
  static void toggle_following(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    const int followed = chart_param_int(h, PARAM_FOLLOW_OBJECT) != 0 ? 0 : DISPATCH.picked_object_index(h);
    if (followed == 0 && chart_param_int(h, PARAM_FOLLOW_OBJECT) == 0) {
      run.message = kNothingToFollow;
      return;
    }
    set_chart_param_int(h, PARAM_FOLLOW_OBJECT, followed);
  }

  static void go_to_country(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    if (chart_param_int(h, PARAM_EARTH_MAP) == 0) {
      run.message = TEXT_COUNTRY_ON_THE_MAP;
      return;
    }
    // The country list lives beside the map files, not in the text folder:
    // the working folder gets its copy first.
    copy_from_data_path(kCountryFile);
    std::string line;
    if (PickLineFromListFile(language_text(kCountriesTitle), kCountryFile, line, 17, 24) < 0 || line.empty()) return;
    // Longitude and latitude follow the country's code from column 3.
    double position[2] = {0.0, 0.0};
    if (line.size() > 3 && std::sscanf(line.c_str() + 3, "%lf %lf", &position[0], &position[1]) != 2) return;
    position[0] *= angles::RADIANS_PER_DEGREE;
    position[1] *= angles::RADIANS_PER_DEGREE;
    DISPATCH.set_chart_centre(h, position, kEquatorial);
    run.redraw = 1;
  }

  // The objects on the Earth map or on the chart, listed by the engine;
  // the chart centres on the one picked from the list.
  static void go_to_listed_object(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    const bool map = run.n == CMD_OBJECTS_ON_MAP;
    const int r = DISPATCH.execute_action(h, run.n, "");
    if (!map && r != 0) {
      // The engine's message (1: only a redraw); a failure shows nothing.
      if (r > 0) run.message = r;
      return;
    }
    std::string line;
    if (PickLineFromListFile(language_text(map ? kMapObjectsTitle : kChartObjectsTitle), REMARKS_FILE_NAME, line,
                             map ? 17 : 23, 24) < 0 ||
        line.empty())
      return;
    double position[2];
    degrees_at(line, 0, map ? 9 : 11, position);
    DISPATCH.set_chart_centre(h, position, kEquatorial);
    run.redraw = 1;
  }

  static void mark_current_user_object(CZorva7View&, CommandRun&) { mark_user_object(CurrentUserObject); }

  static void go_to_next_user_object(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    std::vector<std::string> records;
    if (!read_user_objects(records) || records.empty()) return;
    const int count = static_cast<int>(records.size());
    CurrentUserObject = CurrentUserObject < 0 ? 0 : (CurrentUserObject + 1) % count;
    double position[2];
    user_object_position(records[static_cast<size_t>(CurrentUserObject)], position[0], position[1]);
    DISPATCH.set_chart_centre(h, position, kEquatorial);
    run.redraw = 1;
  }

  // A zone picked from the list, or typed when its line has no name.
  static void set_time_zone(CZorva7View& view, CommandRun&) {
    const int h = view.chart();
    HelpTopic = "@TimeZoneDlg";
    std::string line;
    if (PickLineFromListFile(language_text(kTimeZoneTitle), kTimeZoneFile, line, 17, 80) < 0 || line.empty()) return;
    double zone = kNoZone;
    std::string name;
    if (line.size() > kZoneNameColumn && line[kZoneNameColumn] != ' ') {
      zone = value_at(line, 0);
      name = line.substr(kZoneNameColumn, kZoneNameLast + 1 - kZoneNameColumn);
      name.erase(name.find_last_not_of(' ') + 1);
    } else {
      std::string typed;
      if (AskString(typed, kTimeZonePrompt, kTimeZonePrompt) != 0) return;
      zone = std::atof(typed.c_str());
    }
    if (zone <= -99998.0) return;
    set_chart_param_double(h, PARAM_TIME_ZONE, zone);
    if (auto* text = static_cast<char*>(chart_param_ptr(h, PARAM_ZONE_NAME))) {
      // The chart keeps a short name: what does not fit is cut.
      constexpr size_t kZoneNameSize = sizeof(ChartInfo::zone_name);
      std::snprintf(text, kZoneNameSize, "%s", name.c_str());
    }
  }

  static void open_time_step_panel(CZorva7View& view, CommandRun&) { OpenTimeStepPanel(view.chart(), &view); }

  static void apply_time_step_panel(CZorva7View& view, CommandRun&) {
    view.time_step_panel_action(CommandArgument);
  }

  static void find_in_user_catalogue(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    DISPATCH.execute_action(h, kListCatalogues, kCatalogueList);
    std::string line, name;
    if (PickLineFromListFile(language_text(kCatalogueListTitle), kCatalogueList, line, 90, 40) >= 0 && !line.empty() &&
        AskString(name, kObjectNamePrompt, kObjectNamePrompt) == 0) {
      double position[2] = {0.0, 0.0};
      if (DISPATCH.find_in_user_catalogue(line, name.c_str(), position) == 0) {
        DISPATCH.set_chart_centre(h, position, kEquatorial);
        run.redraw = 1;
      } else {
        run.message = kNotInCatalogue;
      }
    }
    std::remove(kCatalogueList);
  }
};

namespace {

using PositionHandler = void (*)(CZorva7View& view, CommandRun& run);

constexpr CommandHandler<PositionHandler> kPositionCommands[] = {
    {CMD_USER_OBJECTS, PositionCommandHandlers::open_user_objects},
    {CMD_ZOOM_LEVEL_DIALOG, PositionCommandHandlers::open_button_grid},
    {CMD_FIND_PLANET, PositionCommandHandlers::open_button_grid},
    {CMD_OBSERVER_BODY, PositionCommandHandlers::open_button_grid},
    {CMD_VIEW_DIRECTION, PositionCommandHandlers::open_view_direction},
    {CMD_GO_TO_RA_DEC, PositionCommandHandlers::go_to_ra_dec},
    {CMD_SET_TIME, PositionCommandHandlers::set_time},
    {CMD_GO_TO_ALT_AZ, PositionCommandHandlers::go_to_frame_position},
    {CMD_GO_TO_ECLIPTIC, PositionCommandHandlers::go_to_frame_position},
    {CMD_GO_TO_GALACTIC, PositionCommandHandlers::go_to_frame_position},
    {CMD_SITE_DIALOG, PositionCommandHandlers::open_site},
    {CMD_TIME_STEP, PositionCommandHandlers::set_time_step},
    {CMD_CROSS_HAIR, PositionCommandHandlers::draw_cross_hair},
    {CMD_FOLLOW_OBJECT, PositionCommandHandlers::toggle_following},
    {CMD_GO_TO_COUNTRY, PositionCommandHandlers::go_to_country},
    {CMD_OBJECTS_ON_MAP, PositionCommandHandlers::go_to_listed_object},
    {CMD_OBJECTS_ON_CHART, PositionCommandHandlers::go_to_listed_object},
    {CMD_MARK_USER_OBJECT, PositionCommandHandlers::mark_current_user_object},
    {CMD_NEXT_USER_OBJECT, PositionCommandHandlers::go_to_next_user_object},
    {CMD_TIME_ZONE, PositionCommandHandlers::set_time_zone},
    {CMD_TIME_STEP_PANEL, PositionCommandHandlers::open_time_step_panel},
    {CMD_TIME_STEP_PANEL_APPLY, PositionCommandHandlers::apply_time_step_panel},
    {CMD_FIND_IN_USER_CATALOGUE, PositionCommandHandlers::find_in_user_catalogue},
};
static_assert(handlers_of_view_family(kPositionCommands, FAMILY_POSITION));

}  // namespace

void CZorva7View::PositionCommand(CommandRun& run) {
  if (const PositionHandler handler = find_command_handler(kPositionCommands, run.n)) handler(*this, run);
}

void CZorva7View::time_step_panel_action(int32_t argument) {
  if (!TimeStepPanel) return;
  const int h = chart();
  const int32_t flags = chart_param_int(h, PARAM_ANIM_FLAGS);
  int run = flags & kAnimationRunning;
  double step = chart_param_double(h, PARAM_TIME_STEP);
  const double old_step = step;
  switch (argument) {
    case TimeStepDialog::STEP_BUTTON:
    case TimeStepDialog::RUN_LABEL:
      DISPATCH.execute_action(h, kTimeStepSmaller, "");
      step = 0.0;
      break;
    case TimeStepDialog::STEP_SIZE_LABEL:
      DISPATCH.execute_action(h, kTimeStepLarger, "");
      step = 0.0;
      break;
    case TimeStepDialog::RUN_BACK:
      run = 1;
      if (step > 0.0) step = -step;
      break;
    case TimeStepDialog::STEP_BACK:
      if (step > 0.0) step = -step;
      break;
    case TimeStepDialog::STOP: run = 0; break;
    case TimeStepDialog::STEP_FORWARD:
      if (step < 0.0) step = -step;
      break;
    case TimeStepDialog::RUN_FORWARD:
      run = 1;
      if (step < 0.0) step = -step;
      break;
    case TimeStepDialog::CLOSING:
      // The panel asked to close: it goes, and the next 2503 makes a new one.
      TimeStepPanel->deleteLater();
      TimeStepPanel = nullptr;
      break;
    default: break;
  }
  if (run != (flags & kAnimationRunning)) toggle_chart_param_bits(h, PARAM_ANIM_FLAGS, kAnimationRunning);
  if (step != 0.0) {
    set_chart_param_double(h, PARAM_TIME_STEP, step);
  } else {
    step = chart_param_double(h, PARAM_TIME_STEP);
  }
  if (TimeStepPanel && step != old_step) post_command(TimeStepPanel, kTimeStepRefresh);
  if ((argument == TimeStepDialog::STEP_BACK || argument == TimeStepDialog::STEP_FORWARD) && run == 0) {
    // One step back or forward while stopped.
    toggle_chart_param_bits(h, PARAM_ANIM_FLAGS, kAnimationRunning);
    UpdateRealTime();
    toggle_chart_param_bits(h, PARAM_ANIM_FLAGS, kAnimationRunning);
  }
}

// ---------------------------------------------------------------- the time and RA/Dec dialogs of the view

namespace {
// The first day of the Gregorian calendar, 1582 October 15.
constexpr double kGregorianReformJd = 2299160.0;
constexpr int kJulianAfterReform = TEXT_JULIAN_AFTER_REFORM;
constexpr int kGregorianBeforeReform = TEXT_GREGORIAN_BEFORE_REFORM;
}  // namespace

int CZorva7View::SetTime() {
  const int h = chart();
  const int changed = OpenTimeDialog(h, this);
  if (changed) {
    // The date is kept; the user learns that its calendar is unusual for it.
    const bool julian = (chart_param_int(h, PARAM_JULIAN_FLAG) & 1) != 0;
    const double jd = chart_param_double(h, PARAM_JD);
    if (julian && jd >= kGregorianReformJd) tell(this, language_text(kJulianAfterReform));
    if (!julian && jd < kGregorianReformJd) tell(this, language_text(kGregorianBeforeReform));
  }
  HelpTopic = nullptr;
  return changed;
}

int CZorva7View::GoToRaDec() {
  const int h = chart();
  double centre[2] = {0.0, 0.0};
  if (get_chart_centre(h, centre, 1) != 0) return 0;
  const double epoch = chart_param_double(h, PARAM_DEFAULT_EPOCH);
  ephix::precess_ra_dec(centre, 2000.0, epoch);
  const int32_t flags = chart_param_int(h, PARAM_FORMAT_FLAGS_1);
  const double scale = chart_param_double(h, PARAM_PROJECTION_SCALE);
  const double precision = scale > 0.0 ? 1.0 / scale : 0.0;
  char ra[64] = "", dec[64] = "";
  format_ra(ra, sizeof ra, centre[0] * angles::DEGREES_PER_RADIAN, flags, precision);
  format_angle(dec, sizeof dec, centre[1] * angles::DEGREES_PER_RADIAN, flags, precision);
  EquatorialPositionDialog dialog(this);
  dialog.ra_text = ra;
  dialog.dec_text = dec;
  const char kind = static_cast<char>(chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND));
  dialog.epoch_text = printf_text("%c%.1lf", kind, epoch);
  int result = 0;
  if (dialog.run() == IDOK) {
    double position[2] = {dialog.ra, dialog.dec};
    ephix::precess_ra_dec(position, dialog.epoch_year, 2000.0);
    DISPATCH.set_chart_centre(h, position, 1);
    set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, dialog.epoch_kind);
    set_chart_param_double(h, PARAM_DEFAULT_EPOCH, dialog.epoch_year);
    set_chart_param_int(h, PARAM_FORMAT_FLAGS_1, dialog.input_style);
    result = 1;
  }
  HelpTopic = nullptr;
  return result;
}
