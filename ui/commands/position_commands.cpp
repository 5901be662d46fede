// The position, time and observer commands of the view: recentring on a
// chosen object, place, direction or list entry, the zoom level, the time
// and its step, the time-step panel and the observer's site and time zone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/text/remarks.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "ui/commands/dispatcher.h"
#include "ui/window/posted_commands.h"
#include "ui/dialogs/button_grid_dialog.h"
#include "ui/dialogs/object_files.h"
#include "ui/dialogs/overlay_dialogs.h"
#include "ui/dialogs/time_place_dialogs.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/list_picker.h"
#include "ui/forms/message_box.h"
#include "ui/view/chart_view.h"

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

void CZorva7View::PositionCommand(COMMAND_RUN& run) {
  const int h = chart();
  switch (run.n) {
    case CMD_USER_OBJECTS: run.redraw = OpenUserObjectDialog(h, this); break;
    case CMD_ZOOM_LEVEL_DIALOG:
    case CMD_FIND_PLANET:
    case CMD_OBSERVER_BODY: run.redraw = OpenButtonGridDialog(h, run.n, this); break;
    case CMD_VIEW_DIRECTION: run.redraw = OpenHorizonDialog(h, this); break;
    case CMD_GO_TO_RA_DEC: run.redraw = GoToRaDec(); break;
    case CMD_SET_TIME: run.redraw = SetTime(); break;
    case CMD_GO_TO_ALT_AZ:
    case CMD_GO_TO_ECLIPTIC:
    case CMD_GO_TO_GALACTIC: run.redraw = OpenFramePositionDialog(h, run.n, this); break;
    case CMD_SITE_DIALOG: run.redraw = OpenLocationDialog(h, this); break;
    case CMD_TIME_STEP:
      // The engine reads the typed step; the panel shows the new one.
      DISPATCH.execute_action(h, CMD_TIME_STEP, run.text.c_str());
      if (auto* panel = dynamic_cast<TimeStepDialog*>(TimeStepPanel)) {
        panel->set_chart(h);
        post_command(panel, kTimeStepRefresh);
      }
      break;
    case CMD_CROSS_HAIR: {
      fit_image_to_view();
      platform::RasterContext dc(&image_);
      DISPATCH.draw_cursor_symbols(h, &dc, 0);
      update();
      break;
    }
    case CMD_FOLLOW_OBJECT: {
      const int followed = chart_param_int(h, PARAM_FOLLOW_OBJECT) != 0 ? 0 : DISPATCH.picked_object_index(h);
      // Turning following on with nothing that moves picked follows nothing.
      if (followed == 0 && chart_param_int(h, PARAM_FOLLOW_OBJECT) == 0) {
        run.message = kNothingToFollow;
        break;
      }
      set_chart_param_int(h, PARAM_FOLLOW_OBJECT, followed);
      break;
    }
    case CMD_GO_TO_COUNTRY: {
      if (chart_param_int(h, PARAM_EARTH_MAP) == 0) {
        run.message = TEXT_COUNTRY_ON_THE_MAP;
        break;
      }
      // The country list lives beside the map files, not in the text
      // folder: the working folder gets its copy first.
      copy_from_data_path(kCountryFile);
      std::string line;
      if (PickLineFromListFile(language_text(kCountriesTitle), kCountryFile, line, 17, 24) < 0 || line.empty()) break;
      // Longitude and latitude follow the country's code from column 3.
      double position[2] = {0.0, 0.0};
      if (line.size() > 3 && std::sscanf(line.c_str() + 3, "%lf %lf", &position[0], &position[1]) != 2) break;
      position[0] *= angles::RADIANS_PER_DEGREE;
      position[1] *= angles::RADIANS_PER_DEGREE;
      DISPATCH.set_chart_centre(h, position, kEquatorial);
      run.redraw = 1;
      break;
    }
    case CMD_OBJECTS_ON_MAP:
    case CMD_OBJECTS_ON_CHART: {
      const bool map = run.n == CMD_OBJECTS_ON_MAP;
      const int r = DISPATCH.execute_action(h, run.n, "");
      if (!map && r != 0) {
        // The engine's message (1: only a redraw); a failure shows nothing.
        if (r > 0) run.message = r;
        break;
      }
      std::string line;
      if (PickLineFromListFile(language_text(map ? kMapObjectsTitle : kChartObjectsTitle), REMARKS_FILE_NAME, line,
                               map ? 17 : 23, 24) < 0 ||
          line.empty())
        break;
      double position[2];
      degrees_at(line, 0, map ? 9 : 11, position);
      DISPATCH.set_chart_centre(h, position, kEquatorial);
      run.redraw = 1;
      break;
    }
    case CMD_MARK_USER_OBJECT: mark_user_object(CurrentUserObject); break;
    case CMD_NEXT_USER_OBJECT: {
      std::vector<std::string> records;
      if (!read_user_objects(records) || records.empty()) break;
      const int count = static_cast<int>(records.size());
      CurrentUserObject = CurrentUserObject < 0 ? 0 : (CurrentUserObject + 1) % count;
      double position[2];
      user_object_position(records[static_cast<size_t>(CurrentUserObject)], position[0], position[1]);
      DISPATCH.set_chart_centre(h, position, kEquatorial);
      run.redraw = 1;
      break;
    }
    case CMD_TIME_ZONE: {
      HelpTopic = "@TimeZoneDlg";
      std::string line;
      if (PickLineFromListFile(language_text(kTimeZoneTitle), kTimeZoneFile, line, 17, 80) < 0 || line.empty()) break;
      double zone = kNoZone;
      std::string name;
      if (line.size() > kZoneNameColumn && line[kZoneNameColumn] != ' ') {
        zone = value_at(line, 0);
        name = line.substr(kZoneNameColumn, kZoneNameLast + 1 - kZoneNameColumn);
        name.erase(name.find_last_not_of(' ') + 1);
      } else {
        std::string typed;
        if (AskString(typed, kTimeZonePrompt, kTimeZonePrompt) != 0) break;
        zone = std::atof(typed.c_str());
      }
      if (zone <= -99998.0) break;
      set_chart_param_double(h, PARAM_TIME_ZONE, zone);
      if (auto* text = static_cast<char*>(chart_param_ptr(h, PARAM_ZONE_NAME))) {
        // The chart keeps a short name: what does not fit is cut.
        constexpr size_t kZoneNameSize = sizeof(CHART_INFO::zone_name);
        std::snprintf(text, kZoneNameSize, "%s", name.c_str());
      }
      break;
    }
    case CMD_TIME_STEP_PANEL: OpenTimeStepPanel(h, this); break;
    case CMD_TIME_STEP_PANEL_APPLY: time_step_panel_action(CommandArgument); break;
    case CMD_FIND_IN_USER_CATALOGUE: {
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
      break;
    }
    default: break;
  }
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
