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
constexpr int kTimeStepRefresh = ID_TIME_STEP_REFRESH;
constexpr int kTimeStepSmaller = CMD_STEP_SLOWER, kTimeStepLarger = CMD_STEP_FASTER;
constexpr int32_t kAnimationRunning = 0x1;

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
    run.redraw = open_user_object_dialog(view.chart(), &view);
  }

  // The zoom level, the planet to find and the observer's body.
  static void open_button_grid(CZorva7View& view, CommandRun& run) {
    run.redraw = open_button_grid_dialog(view.chart(), run.n, &view);
  }

  static void open_view_direction(CZorva7View& view, CommandRun& run) {
    run.redraw = open_horizon_dialog(view.chart(), &view);
  }

  static void go_to_ra_dec(CZorva7View& view, CommandRun& run) { run.redraw = view.go_to_typed_ra_dec(); }

  static void set_time(CZorva7View& view, CommandRun& run) { run.redraw = view.ask_chart_time(); }

  // Altitude and azimuth, ecliptic and galactic positions.
  static void go_to_frame_position(CZorva7View& view, CommandRun& run) {
    run.redraw = open_frame_position_dialog(view.chart(), run.n, &view);
  }

  static void open_site(CZorva7View& view, CommandRun& run) { run.redraw = open_location_dialog(view.chart(), &view); }

  // The engine reads the typed step; the panel shows the new one.
  static void set_time_step(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    dispatch_services.execute_action(h, CMD_TIME_STEP, run.text.c_str());
    if (auto* panel = dynamic_cast<TimeStepDialog*>(time_step_panel)) {
      panel->set_chart(h);
      post_command(panel, kTimeStepRefresh);
    }
  }

  static void draw_cross_hair(CZorva7View& view, CommandRun&) {
    view.fit_image_to_view();
    platform::RasterContext dc(&view.image_);
    dispatch_services.draw_cursor_symbols(view.chart(), &dc, 0);
    view.update();
  }

  // Turning following on with nothing that moves picked follows nothing.
  static void toggle_following(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    const int followed = chart_param_int(h, PARAM_FOLLOW_OBJECT) != 0 ? 0 : dispatch_services.picked_object_index(h);
    if (followed == 0 && chart_param_int(h, PARAM_FOLLOW_OBJECT) == 0) {
      run.message = TEXT_ONLY_MOVERS_ARE_FOLLOWED;
      return;
    }
    set_chart_param_int(h, PARAM_FOLLOW_OBJECT, followed);
  }

  static void go_to_country(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    if (chart_param_int(h, PARAM_EARTH_MAP_MODE) == 0) {
      run.message = TEXT_COUNTRY_ON_THE_MAP;
      return;
    }
    // The country list lives beside the map files, not in the text folder:
    // the working folder gets its copy first.
    copy_from_data_path(kCountryFile);
    std::string line;
    if (pick_line_from_list_file(language_text(TEXT_GO_TO_A_COUNTRY), kCountryFile, line, 17, 24) < 0 || line.empty())
      return;
    // Longitude and latitude follow the country's code from column 3.
    double position[2] = {0.0, 0.0};
    if (line.size() > 3 && std::sscanf(line.c_str() + 3, "%lf %lf", &position[0], &position[1]) != 2) return;
    position[0] *= angles::RADIANS_PER_DEGREE;
    position[1] *= angles::RADIANS_PER_DEGREE;
    dispatch_services.set_chart_centre(h, position, kEquatorial);
    run.redraw = 1;
  }

  // The objects on the Earth map or on the chart, listed by the engine;
  // the chart centres on the one picked from the list.
  static void go_to_listed_object(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    const bool map = run.n == CMD_OBJECTS_ON_MAP;
    const int r = dispatch_services.execute_action(h, run.n, "");
    if (!map && r != 0) {
      // The engine's message (1: only a redraw); a failure shows nothing.
      if (r > 0) run.message = r;
      return;
    }
    std::string line;
    if (pick_line_from_list_file(language_text(map ? TEXT_OBJECTS_ON_THE_MAP : TEXT_OBJECTS_ON_THE_CHART),
                                 REMARKS_FILE_NAME, line, map ? 17 : 23, 24) < 0 ||
        line.empty())
      return;
    double position[2];
    degrees_at(line, 0, map ? 9 : 11, position);
    dispatch_services.set_chart_centre(h, position, kEquatorial);
    run.redraw = 1;
  }

  static void mark_current_user_object(CZorva7View&, CommandRun&) { mark_user_object(current_user_object); }

  static void go_to_next_user_object(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    std::vector<std::string> records;
    if (!read_user_objects(records) || records.empty()) return;
    const int count = static_cast<int>(records.size());
    current_user_object = current_user_object < 0 ? 0 : (current_user_object + 1) % count;
    double position[2];
    user_object_position(records[static_cast<size_t>(current_user_object)], position[0], position[1]);
    dispatch_services.set_chart_centre(h, position, kEquatorial);
    run.redraw = 1;
  }

  // A zone picked from the list, or typed when its line has no name.
  static void set_time_zone(CZorva7View& view, CommandRun&) {
    const int h = view.chart();
    help_topic = "@TimeZoneDlg";
    std::string line;
    if (pick_line_from_list_file(language_text(TEXT_TIME_ZONE_TITLE), kTimeZoneFile, line, 17, 80) < 0 || line.empty())
      return;
    double zone = kNoZone;
    std::string name;
    if (line.size() > kZoneNameColumn && line[kZoneNameColumn] != ' ') {
      zone = value_at(line, 0);
      name = line.substr(kZoneNameColumn, kZoneNameLast + 1 - kZoneNameColumn);
      name.erase(name.find_last_not_of(' ') + 1);
    } else {
      std::string typed;
      if (ask_string(typed, TEXT_TIME_ZONE_PROMPT, TEXT_TIME_ZONE_PROMPT) != 0) return;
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

  static void open_time_step_panel(CZorva7View& view, CommandRun&) { show_time_step_panel(view.chart(), &view); }

  static void apply_time_step_panel(CZorva7View& view, CommandRun&) {
    view.time_step_panel_action(command_argument);
  }

  static void find_in_user_catalogue(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    dispatch_services.execute_action(h, kListCatalogues, kCatalogueList);
    std::string line, name;
    if (pick_line_from_list_file(language_text(TEXT_WHICH_USER_CATALOGUE), kCatalogueList, line, 90, 40) >= 0 &&
        !line.empty() && ask_string(name, TEXT_OBJECT_NAME_PROMPT, TEXT_OBJECT_NAME_PROMPT) == 0) {
      double position[2] = {0.0, 0.0};
      if (dispatch_services.find_in_user_catalogue(line, name.c_str(), position) == 0) {
        dispatch_services.set_chart_centre(h, position, kEquatorial);
        run.redraw = 1;
      } else {
        run.message = TEXT_NOT_IN_THAT_CATALOGUE;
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

void CZorva7View::position_command(CommandRun& run) {
  if (const PositionHandler handler = find_command_handler(kPositionCommands, run.n)) handler(*this, run);
}

void CZorva7View::time_step_panel_action(int32_t argument) {
  if (!time_step_panel) return;
  const int h = chart();
  const int32_t flags = chart_param_int(h, PARAM_ANIMATION_FLAGS);
  int run = flags & kAnimationRunning;
  double step = chart_param_double(h, PARAM_TIME_STEP);
  const double old_step = step;
  switch (argument) {
    case TimeStepDialog::STEP_BUTTON:
    case TimeStepDialog::RUN_LABEL:
      dispatch_services.execute_action(h, kTimeStepSmaller, "");
      step = 0.0;
      break;
    case TimeStepDialog::STEP_SIZE_LABEL:
      dispatch_services.execute_action(h, kTimeStepLarger, "");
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
      time_step_panel->deleteLater();
      time_step_panel = nullptr;
      break;
    default: break;
  }
  if (run != (flags & kAnimationRunning)) toggle_chart_param_bits(h, PARAM_ANIMATION_FLAGS, kAnimationRunning);
  if (step != 0.0) {
    set_chart_param_double(h, PARAM_TIME_STEP, step);
  } else {
    step = chart_param_double(h, PARAM_TIME_STEP);
  }
  if (time_step_panel && step != old_step) post_command(time_step_panel, kTimeStepRefresh);
  if ((argument == TimeStepDialog::STEP_BACK || argument == TimeStepDialog::STEP_FORWARD) && run == 0) {
    // One step back or forward while stopped.
    toggle_chart_param_bits(h, PARAM_ANIMATION_FLAGS, kAnimationRunning);
    update_real_time();
    toggle_chart_param_bits(h, PARAM_ANIMATION_FLAGS, kAnimationRunning);
  }
}

// ---------------------------------------------------------------- the time and RA/Dec dialogs of the view

namespace {
// The first day of the Gregorian calendar, 1582 October 15.
constexpr double kGregorianReformJd = 2299160.0;
}  // namespace

int CZorva7View::ask_chart_time() {
  const int h = chart();
  const int changed = open_time_dialog(h, this);
  if (changed) {
    // The date is kept; the user learns that its calendar is unusual for it.
    const bool julian = (chart_param_int(h, PARAM_JULIAN_FLAG) & 1) != 0;
    const double jd = chart_param_double(h, PARAM_JD);
    if (julian && jd >= kGregorianReformJd) tell(this, language_text(TEXT_JULIAN_AFTER_REFORM));
    if (!julian && jd < kGregorianReformJd) tell(this, language_text(TEXT_GREGORIAN_BEFORE_REFORM));
  }
  help_topic = nullptr;
  return changed;
}

int CZorva7View::go_to_typed_ra_dec() {
  const int h = chart();
  double centre[2] = {0.0, 0.0};
  if (get_chart_centre(h, centre, 1) != 0) return 0;
  const double epoch = chart_param_double(h, PARAM_DEFAULT_EPOCH);
  ephix::precess_ra_dec(centre, 2000.0, epoch);
  const int32_t flags = chart_param_int(h, PARAM_POSITION_FORMAT);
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
    dispatch_services.set_chart_centre(h, position, 1);
    set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, dialog.epoch_kind);
    set_chart_param_double(h, PARAM_DEFAULT_EPOCH, dialog.epoch_year);
    set_chart_param_int(h, PARAM_POSITION_FORMAT, dialog.input_style);
    result = 1;
  }
  help_topic = nullptr;
  return result;
}
