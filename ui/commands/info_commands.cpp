// The help, information and listing commands of the view: help pages, the
// information texts of objects, dates and almanacs, the object listings,
// event tables, satellite passes, tracks and ephemerides.  What the engine
// writes goes into the remarks file, which the help window then shows.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "engine/text/text_ids.h"
#include "platform/files/paths.h"
#include "solar/events/event_tables.h"
#include "ui/commands/dispatcher.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/ephemeris_tracks_dialogs.h"
#include "ui/dialogs/satellite_pass_dialog.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/list_picker.h"
#include "ui/forms/message_box.h"
#include "ui/help/help_window.h"
#include "ui/menus/menu_bar.h"
#include "ui/commands/view_commands.h"

namespace {

constexpr const char* kRemarksTopic = "!OBJ1";
constexpr int kNothingIdentifiedYet = TEXT_NOTHING_IDENTIFIED_YET;

// True when the remarks file holds a text.
bool remarks_written() {
  // Only its size is asked: the text itself is read by the help window.
  std::error_code error;
  const std::uintmax_t length = std::filesystem::file_size(REMARKS_FILE_NAME, error);
  return !error && length > 0;
}
// Characters of an event table's title shown in its pick list.
constexpr int kEventTitleWidth = 40;
constexpr int kEventTablesTitle = TEXT_EVENT_TABLES_TITLE;
constexpr int kPickTwoObjects = TEXT_PICK_TWO_OBJECTS;
constexpr int kFirstAlmanac = CMD_ALMANAC_SUN_MOON - 1;
constexpr int kEventsAlmanacKind = 9;

// The almanac page's two arguments from the typed text.
void almanac_arguments(int n, const std::string& text, int32_t out[2]) {
  const double value = std::atof(text.c_str());
  if (n == CMD_ALMANAC_TWILIGHT || n == CMD_ALMANAC_EVENTS) {
    out[0] = static_cast<int32_t>(value * 20.0 + 0.5);
  } else if (n == CMD_ALMANAC_RISE_SET || n == CMD_ALMANAC_MOON_PHASES) {
    out[0] = static_cast<int32_t>(value * 10.0);
  } else {
    out[0] = std::atoi(text.c_str());
  }
  out[1] = 0;
  if (n != CMD_ALMANAC_MOON_PHASES) return;
  // The integer after each ',' in turn: the last one counts.
  for (size_t at = text.find(','); at != std::string::npos; at = text.find(',', at + 1))
    out[1] = std::atoi(text.c_str() + at + 1);
}

// What an almanac's prompt asks for and the values it takes: a table of
// days or months much longer than these takes minutes to write and is
// more than the information window can show.
struct AlmanacField {
  int command;
  int prompt;  // the prompt's text, which names the field
  double lowest, highest;
  const char* lowest_text;
  const char* highest_text;
};
constexpr AlmanacField kAlmanacFields[] = {
    {CMD_ALMANAC_SUN_MOON, TEXT_NUMBER_OF_DAYS_PROMPT, 1.0, 366.0, "1", "366"},
    {CMD_ALMANAC_PLANETS, TEXT_ALMANAC_MONTHS_PROMPT, 1.0, 120.0, "1", "120"},
    {CMD_ALMANAC_PLANETS_2, TEXT_ALMANAC_MONTHS_PROMPT, 1.0, 120.0, "1", "120"},
    {CMD_ALMANAC_TWILIGHT, TEXT_ALMANAC_YEARS_PROMPT, 0.05, 50.0, "0.05", "50"},
    {CMD_ALMANAC_RISE_SET, TEXT_ALMANAC_MAGNITUDE_PROMPT, 0.0, 25.0, "0", "25"},
    {CMD_ALMANAC_MOON_PHASES, TEXT_ALMANAC_MAGNITUDE_AND_DAYS_PROMPT, 0.0, 25.0, "0", "25"},
    {CMD_ALMANAC_COMETS, TEXT_NUMBER_OF_DAYS_PROMPT, 1.0, 366.0, "1", "366"},
    {CMD_ALMANAC_ASTEROIDS, TEXT_NUMBER_OF_DAYS_PROMPT, 1.0, 366.0, "1", "366"},
    {CMD_ALMANAC_EVENTS, TEXT_ALMANAC_YEARS_PROMPT, 0.05, 50.0, "0.05", "50"},
};
// The days of a daily list after the magnitude limit ("12.5,7").
constexpr double kMostListDays = 366.0;
constexpr int kNotInRange = TEXT_NOT_IN_RANGE;

// True when the text is one number (and, where the prompt takes them, the
// days after each ','), each within the field's values.
bool almanac_text_reads(const AlmanacField& field, const std::string& text) {
  const char* p = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(p, &end);
  if (end == p || !std::isfinite(value) || value < field.lowest || value > field.highest) return false;
  while (*end == ' ') ++end;
  while (*end == ',' && field.command == CMD_ALMANAC_MOON_PHASES) {
    const char* days = end + 1;
    const double n = std::strtod(days, &end);
    if (end == days || !(n >= 1.0 && n <= kMostListDays)) return false;
    while (*end == ' ') ++end;
  }
  return *end == '\0';
}

// The help topic of the found overlay element's further information: a
// label's own page ("!" and its text), the boundaries' or the lines'; none
// for any other object.
std::string overlay_element_topic(int h) {
  if (chart_param_int(h, PARAM_FOUND_TYPE) != FOUND_OVERLAY_ELEMENT) return {};
  const int kind = chart_param_int(h, PARAM_FOUND_KIND);
  if (kind != 0) return kind == 1 ? "!conbou" : "constellation lines";
  const auto* name = static_cast<const char*>(chart_param_ptr(h, PARAM_FOUND_TEXT));
  return std::string("!") + (name ? name : "");
}

// Shows language text n in a message box.
void show_text(QWidget* owner, int n) {
  const char* text = guarded_get_text_ptr(n);
  show_message_box(owner, MESSAGE_BOX_TITLE, QString::fromUtf8(text ? text : ""));
}

// The messages of a search by number or name that finds nothing.
constexpr int kNotFound = TEXT_OBJECT_NOT_FOUND;
constexpr int kNameNotFound = TEXT_NAME_NOT_FOUND;
constexpr int kMinorBodyNotFound = TEXT_MINOR_BODY_NOT_FOUND;
constexpr int kSatelliteNotPlaced = TEXT_SATELLITE_NOT_PLACED;
constexpr int kNotAVariableName = TEXT_NOT_A_VARIABLE_NAME;
constexpr int kUnknownConstellation = TEXT_UNKNOWN_CONSTELLATION;
constexpr int kVariableNotFound = TEXT_VARIABLE_NOT_FOUND;
// The field a found object is shown in, at the widest: level 6, some six
// degrees.
constexpr double kFoundObjectZoom = 6.0;
// The search codes of comets and asteroids, and of variable stars.
constexpr int kMinorBodyCatalogue = 0x1007;
// The search by name of Go to > Object by name.
constexpr int kNameSearch = -1;
constexpr int kVariableStarCatalogue = 0x100A;

}  // namespace

// The remarks file in the help window after the engine wrote into it.
void CZorva7View::show_information(CommandRun& run) { ShowHelp(kRemarksTopic, chart(), &run.redraw); }

void CZorva7View::note_found_identified() {
  found_text_due_ = true;
  remarks_stamp_at_find_ = platform::file_stamp(REMARKS_FILE_NAME);
}

// Command "information window": true when the remarks file holds the
// text to show (the found object's written first while it is due), else
// false with the message of nothing identified yet.
bool CZorva7View::information_window_ready(CommandRun& run) {
  // The window tells of the object last identified.  An object found by
  // name or number is identified without a text: while nothing was
  // written into the remarks file since, its text is written first.
  found_text_due_ = found_text_due_ && platform::file_stamp(REMARKS_FILE_NAME) == remarks_stamp_at_find_;
  if (found_text_due_) {
    found_text_due_ = false;
    busy_ = 1;
    BeginWaitCursor();
    const bool written = DISPATCH.show_remarks(chart()) == 1;
    SetArrowCursor();
    busy_ = 0;
    // The found object has no text of its own: the file tells of
    // another, which is not shown as its text.
    if (!written) {
      run.message = kNothingIdentifiedYet;
      return false;
    }
  }
  // With nothing identified yet there is no text to show: say what the
  // window is for.
  if (!remarks_written()) {
    run.message = kNothingIdentifiedYet;
    return false;
  }
  return true;
}

void CZorva7View::AlmanacCommand(CommandRun& run) {
  const int h = chart();
  for (const AlmanacField& field : kAlmanacFields) {
    if (field.command != run.n || almanac_text_reads(field, run.text)) continue;
    // A text that does not read, or a value out of its range, is said
    // so, naming the field and the values it takes.
    const auto message = format_text(kNotInRange, "%s %s %s %s", unmarked_text(field.prompt).c_str(), run.text.c_str(),
                                     field.lowest_text, field.highest_text);
    show_message_box(this, command_title(run.n), QString::fromStdString(message.value_or(run.text)));
    return;
  }
  busy_ = 1;
  set_chart_param_int(h, PARAM_FOUND_TYPE, FOUND_DAILY_ALMANAC);
  set_chart_param_int(h, PARAM_FOUND_KIND, run.n == CMD_ALMANAC_EVENTS ? kEventsAlmanacKind : run.n - kFirstAlmanac);
  if (auto* arguments = static_cast<int32_t*>(chart_param_ptr(h, PARAM_FOUND_AUX_1))) {
    almanac_arguments(run.n, run.text, arguments);
  }
  BeginWaitCursor();
  const int written = DISPATCH.show_remarks(h);
  SetArrowCursor();
  if (written == 1) show_information(run);
  busy_ = 0;
}

void CZorva7View::show_distance_and_angle(CommandRun& run) {
  const int h = chart();
  const auto* last = static_cast<const double*>(chart_param_ptr(h, PARAM_LAST_PICK_POSITION));
  const auto* found = static_cast<const double*>(chart_param_ptr(h, PARAM_FOUND_RA_DEC));
  char text[OBJECT_INFO_SIZE] = "";
  // The distance runs from the object picked before to the last one.
  if (!last || !found || last[0] == 0.0 || last[1] == 0.0 ||
      DISPATCH.distance_text(h, last, found, text, sizeof text) != 0) {
    run.message = kPickTwoObjects;
    return;
  }
  HelpTopic = "@dist/PADlg";
  show_message_box(this, command_title(run.n), QString::fromUtf8(text));
  HelpTopic = nullptr;
}

// The event tables: the pick list, then the chosen table (its path is the
// line up to the first blank) copied into the remarks file; false when
// none was.
bool CZorva7View::copy_picked_event_table() {
  if (list_event_tables() <= 0) return false;
  std::string line;
  if (PickLineFromListFile(language_text(kEventTablesTitle), EVENT_PICK_LIST, line, EVENT_PICK_TITLE_COLUMN,
                           kEventTitleWidth) < 0)
    return false;
  size_t end = 0;
  while (end < line.size() && static_cast<unsigned char>(line[end]) > ' ') ++end;
  return copy_event_table(line.substr(0, end).c_str()) == 0;
}

void CZorva7View::InfoCommand(CommandRun& run) {
  const int h = chart();
  std::string topic;
  switch (run.n) {
    case CMD_HELP_CONTENTS: topic = "main menu"; break;
    case CMD_HELP_FIRST_PAGE: topic = "page 1"; break;
    case CMD_HELP_KEYS: topic = "?1"; break;
    case CMD_HELP_ABOUT: topic = "zorva"; break;
    case CMD_RECENT_CHANGES: topic = "recent"; break;
    case CMD_INFORMATION_WINDOW:
      if (!information_window_ready(run)) return;
      topic = kRemarksTopic;
      break;
    case CMD_OBJECT_MORE: topic = overlay_element_topic(h); break;
    case CMD_DATE_INFORMATION: break;
    case CMD_OBJECT_LIST:
    case CMD_OBJECTS_IN_FIELD:
    case CMD_OBJECTS_BY_MAGNITUDE: {
      // The engine writes the listing of the chart's objects.
      const int r = DISPATCH.execute_action(h, run.n, run.text.substr(0, ENGINE_TEXT_LIMIT).c_str());
      if (r > 1) {
        run.message = r;
      } else {
        run.redraw = r;
        show_information(run);
      }
      return;
    }
    case CMD_ALMANAC_SUN_MOON:
    case CMD_ALMANAC_PLANETS:
    case CMD_ALMANAC_PLANETS_2:
    case CMD_ALMANAC_TWILIGHT:
    case CMD_ALMANAC_RISE_SET:
    case CMD_ALMANAC_MOON_PHASES:
    case CMD_ALMANAC_COMETS:
    case CMD_ALMANAC_ASTEROIDS:
    case CMD_ALMANAC_EVENTS: AlmanacCommand(run); return;
    case CMD_DISTANCE_AND_ANGLE: show_distance_and_angle(run); return;
    case CMD_EVENT_TABLES:
      if (!copy_picked_event_table()) return;
      topic = kRemarksTopic;
      break;
    case CMD_SATELLITE_PASSES: {
      busy_ = 1;
      const int r = OpenSatPassDialog(h, this);
      busy_ = 0;
      if (r > 1) run.message = r;
      return;
    }
    case CMD_TRACKS_DELETE:
      platform::remove_file(TRACK_OVERLAY_FILE);
      run.redraw = 1;
      return;
    case CMD_TRACKS:
    case CMD_EPHEMERIS: {
      const int r = run.n == CMD_TRACKS ? OpenTracksDialog(h, this) : OpenMakeEphemDialog(h, this);
      if (r > 1) {
        run.message = r;
      } else if (r == 1) {
        run.redraw = 1;
      }
      return;
    }
    case CMD_EPHEMERIS_COLUMNS: OpenEphemColumnsDialog(h, this); return;
    default:
      debug_log("command %d is not an information command\n", run.n);
      return;
  }
  busy_ = 1;
  if (topic.empty()) {
    const int32_t type = chart_param_int(h, PARAM_FOUND_TYPE);
    if (run.n == CMD_DATE_INFORMATION) set_chart_param_int(h, PARAM_FOUND_TYPE, FOUND_DATE);
    BeginWaitCursor();
    if (DISPATCH.show_remarks(h) == 1) topic = kRemarksTopic;
    SetArrowCursor();
    if (run.n == CMD_DATE_INFORMATION) set_chart_param_int(h, PARAM_FOUND_TYPE, type);
  }
  if (!topic.empty()) ShowHelp(topic.c_str(), h, &run.redraw);
  busy_ = 0;
}

int CZorva7View::FindObjectByNumber(int code, int prompt) {
  std::string text;
  if (AskString(text, prompt, prompt + 4000) != 0) return 0;
  double position[2] = {0.0, 0.0};
  const int h = chart();
  // A search that identifies what it found itself (a comet, whose orbit it
  // takes up) sets the found object; the others leave it unset.
  const int32_t found_before = chart_param_int(h, PARAM_FOUND_TYPE);
  set_chart_param_int(h, PARAM_FOUND_TYPE, 0);
  const int r = DISPATCH.get_object_position(h, code, text.c_str(), position);
  const bool identified = chart_param_int(h, PARAM_FOUND_TYPE) != 0;
  if (!identified && found_before != 0) set_chart_param_int(h, PARAM_FOUND_TYPE, found_before);
  if (r != 0) {
    int message = kNotFound;
    if (code == kMinorBodyCatalogue) message = kMinorBodyNotFound;
    if (r == FIND_SATELLITE_CANNOT_BE_PLACED) message = kSatelliteNotPlaced;
    if (r == FIND_SATELLITE_DECAYED) message = TEXT_SATELLITE_DECAYED;
    if (code == kVariableStarCatalogue) {
      if (r == -1 || r == -2) message = kNotAVariableName;
      if (r == -3) message = kUnknownConstellation;
      if (r == -4) message = kVariableNotFound;
    }
    if (code == kNameSearch && message == kNotFound) {
      // What was searched, so that a satellite missing from the element
      // file is not taken for a name the chart cannot find at all.
      const char* file = static_cast<const char*>(chart_param_ptr(h, PARAM_TLE_FILE_NAME));
      const std::string elements = file && file[0] ? file : "(none)";
      show_message_box(this, MESSAGE_BOX_TITLE,
                       QString::fromStdString(format_text(kNameNotFound, "%s %s", text.c_str(), elements.c_str())
                                                  .value_or(language_text(kNotFound))));
      return 0;
    }
    show_text(this, message);
    return 0;
  }
  DISPATCH.set_chart_centre(h, position, 1);
  // The field narrows to one in which the object can be told from its
  // neighbours, and the object gets the pick mark at each drawing until
  // another is picked.
  if (chart_param_double(h, PARAM_ZOOM_LEVEL) < kFoundObjectZoom) DISPATCH.set_zoom(h, kFoundObjectZoom, 0);
  found_mark_ = DISPATCH.get_chart_centre(h, found_place_, 0) == 0;
  // Any other object is identified at the next drawing, once the chart is
  // drawn about it.
  identify_found_ = found_mark_ && !identified;
  if (identified) note_found_identified();
  return 1;
}
