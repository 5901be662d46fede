// The command dispatcher of the view.
#include "ui/commands/dispatcher.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/user/user_catalogue_layer.h"
#include "catalogues/user/pick_lists.h"
#include "engine/commands/command_executor.h"
#include "engine/chart/chart_parameters.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/files/data_components.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/menu_labels.h"
#include "engine/text/name_lists.h"
#include "engine/files/settings.h"
#include "engine/text/text_formats.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "engine/runtime/trace.h"
#include "engine/text/text_ids.h"
#include "ephix/epochs.h"
#include "solar/events/event_tables.h"
#include "telescope/modem.h"
#include "telescope/scope_protocols.h"
#include "telescope/upload_and_stream.h"
#include "ui/window/posted_commands.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/dialog_services.h"
#include "ui/dialogs/legend_grid_dialogs.h"
#include "ui/dialogs/time_place_dialogs.h"
#include "ui/dialogs/scope_dialogs.h"
#include "ui/view/keys.h"
#include "ui/forms/list_picker.h"
#include "ui/menus/menu_bar.h"
#include "ui/commands/mouse.h"
#include "ui/forms/message_box.h"
#include "ui/help/help_window.h"
#include "ui/window/trace_window.h"
#include "ui/commands/view_commands.h"

int32_t CommandArgument = 0;
QWidget* TimeStepPanel = nullptr;
QWidget* CcdFramePanel = nullptr;
QWidget* ScopePadPanel = nullptr;
QWidget* OverlayEditorPanel = nullptr;

// texts: 98, 100-104, 106, 605-607, 593, 794, 946, 1139, 620-627, 640-644, 783, 1137, 1121
const FindByNumberRow FIND_BY_NUMBER_TABLE[FIND_BY_NUMBER_ROWS + 1] = {
    {42, 0x1000, 101}, {43, 0x1001, 102}, {44, 0x1002, 605}, {53, 0x1036, 1139}, {45, 0x1003, 607}, {22, 0x1004, 98},
    {23, 0x1005, 100}, {24, 0x1006, 593}, {30, 0x1007, 106}, {46, 0x1008, 104},  {49, 0x1009, 606}, {48, 0x100A, 103},
    {51, 0x100B, 794}, {52, 0x1035, 946}, {62, 0x100C, 621}, {63, 0x100D, 622},  {64, 0x100E, 623}, {65, 0x100F, 624},
    {66, 0x1010, 625}, {70, 0x1011, 783}, {61, 0x1022, 620}, {71, 0x1012, 1137}, {67, 0x1023, 626}, {68, 0x1024, 627},
    {80, 0x1025, 640}, {81, 0x1026, 641}, {82, 0x1027, 642}, {83, 0x1028, 643},  {84, 0x1029, 644}, {86, 0x102A, 626},
    {2019, -1, 1121},  {-1, 0, 0},
};

// texts: 901-911, 913, 914, 1148
const ListPickRow LIST_PICK_TABLE[LIST_PICK_ROWS + 1] = {
    {28, 0x1031, 901, 27, 32}, {50, 0x1032, 906, 4, 30},  {26, 0x1033, 910, 1, 24},   {41, -1, 905, 22, 20},
    {1, -1, 904, 15, 30},      {-2, -1, 903, 13, 30},     {6, -1, 913, 15, 30},       {-32767, -1, 902, 15, 32},
    {-32765, -1, 914, 15, 32}, {27, 0x102D, 911, 19, 24}, {47, 0x102F, 909, 22, 24},  {85, 0x102B, 907, 25, 30},
    {69, 0x102C, 908, 25, 30}, {25, 0x1030, 905, 22, 20}, {54, 0x1037, 1148, 32, 24}, {-1, 0, 0, 0, 0},
};

// Row 6 shows the same list as row 5.
const char* const LIST_PICK_STEMS[LIST_PICK_ROWS] = {
    "scratch", "double",   "openclus", "constell", "z",        "overlays", "overlays", "marks",
    "z",       "globular", "common2",  "nebula",   "gal_name", "constell", "nearby",
};

// texts: 822, 33, 823, 824, 646, 647, 139, 141, 860, 861, 214, 27, 30, 1025, 180, 1034, 29, 1081-1085, 1088
// texts: 1191, 981, 1391, 3026, 103, 106, 1296-1298, 3024
// Two rows give the two searches of the Find by name menu that only the
// engine runs (a variable star, an asteroid or comet) the text they search
// for; three the humidity, temperature and pressure items of the Observer
// menu their value; the last two the mark file saved from the File menu its
// description and the chart's rotation its angle.
const AskFirstRow ASK_FIRST_TABLE[ASK_FIRST_ROWS + 1] = {
    {5, 822},     {-32766, 33}, {2, 823},     {3, 824},     {101, 646},   {102, 647},   {103, 139},   {123, 141},
    {124, 860},   {125, 861},   {181, 214},   {107, 27},    {2008, 30},   {2032, 1025}, {2037, 180},  {2051, 1034},
    {2053, 29},   {2058, 1081}, {2059, 1082}, {2060, 1082}, {2061, 1083}, {2062, 1084}, {2063, 1085}, {2064, 1081},
    {2065, 1081}, {2066, 1088}, {2120, 1191}, {2126, 981},  {2301, 1083}, {2357, 1391}, {2363, 3026},
    {2046, 103},  {2048, 106},  {2157, 1296}, {2158, 1297}, {2159, 1298}, {2117, 33},   {2038, 3024},
    {-1, 0},
};

const FlagToggleRow FLAG_TOGGLE_TABLE[FLAG_TOGGLE_ROWS + 1] = {
    {128, 22, 0x8, 62}, {126, 22, 0x10, 60}, {127, 22, 0x20, 61}, {129, 22, 0x800, 69}, {130, 22, 0x1000, 70},
    {143, 22, 0x4, 66}, {172, 24, 0x1, -1},  {121, 16, 0x1, 135}, {122, 17, 0x1, 134},  {182, 53, 0x1, -1},
    {186, 53, 0x2, -1}, {2027, 12, 0x1, -1}, {-1, 0, 0, -1},
};

namespace {

// What the user is told when the close approach the chart went to lies
// below the site's horizon (the chart then shows the ground); nothing
// otherwise.
std::string approach_horizon_text(int h) {
  constexpr int kHorizonFrame = 2;
  double horizon[2] = {0.0, 0.0};
  if (DISPATCH.get_chart_centre(h, horizon, kHorizonFrame) != 0 || !(horizon[1] < 0.0)) return {};
  const double below = -horizon[1] * angles::DEGREES_PER_RADIAN;
  return format_text(TEXT_APPROACH_BELOW_HORIZON, "%lf", below).value_or("The close approach is below the horizon.");
}

int find_object_by_number(CZorva7View* view, int code, int prompt) { return view->FindObjectByNumber(code, prompt); }
int modem_on_port(int port) { return setup_modem(port); }

// The first table rows: the three-state display flags.
constexpr int kThreeStateRows = 5;
constexpr int kDisplayFlags = 22;
constexpr int kAutoDisplayFlags = 23;
constexpr int kClockBit = 0x2;
constexpr int kClockIntervalParam = 116;
constexpr int kClockPrompt = TEXT_CLOCK_INTERVAL_PROMPT;
// The clock's interval: from a tenth of a second to a day.
constexpr double kShortestClockStep = 0.1;
constexpr double kLongestClockStep = epochs::SECONDS_PER_DAY;
constexpr int kTimeStepRefresh = ID_TIME_STEP_REFRESH;

constexpr int kNoComets = TEXT_NO_COMETS;
constexpr int kDoubleStarText = TEXT_DOUBLE_STAR_PROMPT;
constexpr int kClusterNumber = TEXT_CLUSTER_NUMBER_PROMPT;
constexpr int kBayerTitle = TEXT_BAYER_STARS_TITLE;
constexpr size_t kConstellationColumn = 43;
constexpr int kDriveLetterParam = 109;
constexpr int kEquatorial = 1;

// Shown for a command whose code is not in this version.

// The commands whose setting shows on the chart only later, or elsewhere
// than on the chart, or not at the chart's start (the orientation at the
// zenith), with the item whose label says it and, for those that draw
// nothing when they are chosen, the text that says where the setting shows.
// A ticked item's note ends in the word for on or off.
struct SettingNote {
  int first, last;  // the commands
  int label;        // the item whose label is the note (0: the command's own)
  bool tick;
  int where = 0;  // the text that says where it shows (0: none)
};
// texts: 2371-2383
constexpr SettingNote SETTING_NOTES[] = {
    {CMD_WHOLE_ZOOM_LEVELS, CMD_WHOLE_ZOOM_LEVELS, 0, true, 2372},
    {CMD_FIXED_MAG_LIMITS, CMD_FIXED_MAG_LIMITS, 0, true, 2375},
    {CMD_FREEZE_ZOOM_STEP, CMD_FREEZE_ZOOM_STEP, 0, true, 2377},
    {CMD_DRAW_DIRECT, CMD_DRAW_DIRECT, 0, true, 2371},
    {CMD_CURSOR_READOUT, CMD_CURSOR_READOUT, 0, true, 2376},
    {CMD_ANIMATION, CMD_ANIMATION, 0, true, 2374},
    // The clock steps the chart at the animation's ticks.
    {CMD_FOLLOW_CLOCK, CMD_FOLLOW_CLOCK, 0, true, TEXT_FOLLOWS_CLOCK_WHILE_ANIMATED},
    {CMD_FOLLOW_OBJECT, CMD_FOLLOW_OBJECT, 0, true, 2373},
    {CMD_ZENITH_MODE_TOGGLE, CMD_ZENITH_MODE_TOGGLE, 0, true},
    // The sky's colour at night is black either way.
    {CMD_COLOUR_MODE_3, CMD_COLOUR_MODE_3, 0, true, 2378},
    {CMD_ZENITH_MODE_FIRST, CMD_ZENITH_MODE_LAST, 0, false},
    {CMD_STEP_REVERSE, CMD_STEP_SLOWER, CMD_TIME_STEP, false},
    // The layers whose bits leave something out of the information texts
    // and ephemerides, and the GSC stars, drawn only at faint limits.
    {CMD_LAYER_FIRST, CMD_LAYER_FIRST, 0, true, 2379},
    {CMD_LAYER_FIRST + 1, CMD_LAYER_FIRST + 1, 0, true, 2380},
    {CMD_LAYER_FIRST + 3, CMD_LAYER_FIRST + 3, 0, true, 2381},
    {CMD_LAYER_FIRST + 5, CMD_LAYER_FIRST + 5, 0, true},
    {CMD_LAYER_LAST, CMD_LAYER_LAST, 0, true, 2382},
    {CMD_GSC_NON_STELLAR, CMD_GSC_NON_STELLAR, 0, true},
    {CMD_TEXT_VARIANT, CMD_TEXT_VARIANT, 0, true, 2383},
    // The star labels and markings in their three states, which show when
    // zoomed in.
    {CMD_STAR_LABELS_BAYER, CMD_STAR_LABELS_NUMBER, 0, false},
    {CMD_DISPLAY_OPTION_FIRST, CMD_DISPLAY_OPTION_LAST, 0, false},
};

// The engine's commands that start an outside program, whose work shows
// only when it is done: the engine's result that means started, and the
// note that says so.
struct StartedNote {
  int command;
  int started;
  int note;
};
constexpr StartedNote STARTED_NOTES[] = {
    {CMD_FETCH_REGION, 0, TEXT_FETCHING_FIELD_STARS},         {CMD_FETCH_FIELD, 0, TEXT_FETCHING_FIELD_STARS},
    {CMD_IMAGE_LIST_REQUEST, 1, TEXT_SURVEY_IMAGE_ASKED},     {CMD_SURVEY_DOWNLOAD, 1, TEXT_SURVEY_IMAGE_ASKED},
    {CMD_ASTEROID_PROGRAM, 1, TEXT_ASTEROID_PROGRAM_STARTED},
};

// The words of the on and off states.
constexpr int kOnWord = TEXT_ON;
constexpr int kOffWord = TEXT_OFF;
// GSC stars are drawn from this magnitude limit on (tenths).
constexpr int kFaintStarLimit = 110;
constexpr int kGscNotDrawnYet = TEXT_GSC_NOT_DRAWN_YET;
constexpr int kPlanetRangeNote = TEXT_PLANET_MAP_RANGE_NOTE;

// The constellation abbreviation at column 43 of a line: its index 0..87,
// or -1.
int constellation_at(const std::string& line) {
  if (line.size() < kConstellationColumn + 3) return -1;
  for (int k = 0; k < CONSTELLATION_COUNT; ++k) {
    if (std::memcmp(CONSTELLATION_ABBREVS + 3 * k, line.data() + kConstellationColumn, 3) == 0) return k;
  }
  return -1;
}

}  // namespace

const DispatchServices ENGINE_DISPATCH_SERVICES = {
    execute_action, get_object_position, set_chart_centre, list_comets, find_object_by_number,
    // The file, output, help and information commands.
    write_postscript_page, show_remarks, make_ephemeris, search_satellite_passes, distance_text,
    install_components,
    // Position, time and observer; display settings and menus.
    get_chart_centre, set_zoom, set_home_body, PickedObjectIndex, draw_cursor_symbols,
    find_in_tdf_catalogue, get_tdf_display_options, set_tdf_display_options, set_setting,
    // The telescope and overlay families.
    read_mar_file, draw_ccd_frames, screen_to_sky, read_scope_position, slew_scope, stream_scope_position, modem_on_port,
    send_scope_command,
};
DispatchServices DISPATCH = ENGINE_DISPATCH_SERVICES;

CommandFamily command_family(int n) {
  const CommandRow* row = command_row(n);
  return row ? row->view : FAMILY_NONE;
}

bool command_is_routed(int n) {
  if (command_family(n) == FAMILY_FRAME) return true;
  // The main frame hands the view nothing else from 3000 on.
  if (n < 0 || (n >= ID_VIEW_COMMAND_LIMIT && (n < ID_MARK_FIRST || n > ID_MARK_LAST))) return false;
  for (const FindByNumberRow* row = FIND_BY_NUMBER_TABLE; row->command >= 0; ++row) {
    if (command_matches(row->command, n)) return true;
  }
  for (int k = 0; LIST_PICK_TABLE[k].command != -1; ++k) {
    if (command_matches(LIST_PICK_TABLE[k].command, n)) return true;
  }
  for (int k = 0; ASK_FIRST_TABLE[k].command != -1; ++k) {
    if (command_matches(ASK_FIRST_TABLE[k].command, n)) return true;
  }
  for (int k = 0; FLAG_TOGGLE_TABLE[k].command >= 0; ++k) {
    if (FLAG_TOGGLE_TABLE[k].command == static_cast<int16_t>(n & 0xFFFF)) return true;
  }
  return command_family(n) != FAMILY_NONE || action_family(n) != ACTION_UNKNOWN;
}

void CZorva7View::OnCommand(int id, const QString& text) {
  // A command posted by a panel or another program brings its argument with
  // it; one that arrives inside the dialog of a running command leaves that
  // command's argument and help topic as they were.
  const char* saved_topic = HelpTopic;
  int32_t argument = CommandArgument;
  // One character is that character (a drive letter), a longer text a
  // decimal number.
  if (text.size() == 1) {
    argument = text.at(0).unicode();
  } else if (!text.isEmpty()) {
    bool number = false;
    const int value = text.toInt(&number);
    argument = number ? value : 0;
  }
  if (id == CMD_DRIVE_LETTER) CommandArgument = argument;
  ExecuteCommand(id, argument);
  HelpTopic = saved_topic;
  OnCmdMsg(id);
}

void CZorva7View::list_pick(int k, CommandRun& run) {
  const ListPickRow& row = LIST_PICK_TABLE[k];
  const int h = chart();
  run.n = 0;
  const std::string file = std::string(LIST_PICK_STEMS[k]) + ".nam";
  if (k == 0 && DISPATCH.list_comets(h) <= 0) {
    run.message = kNoComets;
    return;
  }
  if ((k == 4 || k == 8) && make_pick_list_file(k == 4 ? 1 : 0) != 0) {
    debug_log("the pick list %s could not be written\n", file.c_str());
    return;
  }
  // A list of the data set that is not installed shows no dialog: it says so.
  if (std::FILE* list = open_text_file(file.c_str())) {
    std::fclose(list);
  } else {
    // Where a copy is looked for first: the text folder of the working
    // folder.
    std::error_code error;
    const std::string folder = (std::filesystem::current_path(error) / "text").string();
    run.shown = format_text(TEXT_LIST_NOT_INSTALLED_PUT, "%s %s", file.c_str(), folder.c_str()).value_or(file);
    return;
  }
  char topic[] = "@ListDlgA";
  topic[sizeof topic - 2] = static_cast<char>('A' + k);
  HelpTopic = topic;
  std::string line;
  int i = PickLineFromListFile(language_text(row.title), file, line, row.column, row.width);
  HelpTopic = nullptr;
  if (i < 0) return;
  if (k == 3 || k == 13) {
    i = constellation_at(line);
    if (i < 0) {
      debug_log("%s: no constellation at column %zu of the chosen line\n", file.c_str(), kConstellationColumn);
      return;
    }
  }
  switch (k) {
    case 1: {
      std::string typed;
      if (AskString(typed, kDoubleStarText, 0) != 0) return;
      line = line.substr(0, 3) + typed;
      break;
    }
    case 2: {
      if (line.starts_with('!')) {
        line += " 0";
      } else {
        std::string typed;
        const std::string prompt =
            (line.empty() ? std::string() : line.substr(1)) + " " + language_text(kClusterNumber);
        if (AskStringWithPrompt(typed, prompt, "@OpenClusNumDlg") != 0) return;
        line += " " + typed;
      }
      if (!line.empty()) line.erase(0, 1);
      break;
    }
    case 3: {
      int count = 0;
      BayerLabel* labels = get_bayer_labels(i, &count);
      if (!labels) return;
      std::vector<std::string> shown;
      for (int s = 0; s < count; ++s)
        shown.emplace_back(labels[s].label, strnlen(labels[s].label, sizeof labels[s].label));
      HelpTopic = "@BayerFlDlg";
      const DialogAnswer answer = RunListDialog(language_text(kBayerTitle), shown);
      HelpTopic = nullptr;
      if (answer.ok && answer.selection >= 0 && answer.selection < count) {
        DISPATCH.set_chart_centre(h, labels[answer.selection].position, kEquatorial);
        run.redraw = 1;
      }
      MEM_FREE(labels);
      return;
    }
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: OverlayListFollowUp(k, i, line, run); break;
    default: break;
  }
  if (i >= 0 && row.catalogue != -1) {
    double position[2] = {0.0, 0.0};
    if (DISPATCH.get_object_position(h, row.catalogue, line.c_str(), position) == 0) {
      DISPATCH.set_chart_centre(h, position, kEquatorial);
      run.redraw = 1;
    }
  }
}

std::string CZorva7View::display_range_note(int n) const {
  // An image's steps show on the image; with no image found they set the
  // range of the planet maps, which shows only on a disc drawn with its map.
  const int h = chart();
  if (n < CMD_DISPLAY_RANGE_FIRST || n > CMD_DISPLAY_RANGE_LAST || chart_param_int(h, PARAM_FOUND_TYPE) == FOUND_IMAGE)
    return {};
  return format_text(kPlanetRangeNote, "%d %d", static_cast<int>(chart_param_int(h, PARAM_PLANET_CONTRAST_LOW)),
                     static_cast<int>(chart_param_int(h, PARAM_PLANET_CONTRAST_HIGH)))
      .value_or(std::string());
}

std::string CZorva7View::setting_note(int n) {
  const SettingNote* note = nullptr;
  for (const SettingNote& e : SETTING_NOTES) {
    if (n >= e.first && n <= e.last) note = &e;
  }
  if (!note) return {};
  const int h = chart();
  if (n == CMD_LAYER_FIRST + 5 && (chart_param_int(h, PARAM_LAYER_FLAGS) & LAYER_GSC) &&
      chart_param_int(h, PARAM_STAR_MAG_LIMIT) < kFaintStarLimit) {
    return language_text(kGscNotDrawnYet);
  }
  std::string label;
  if (GetCommandText(chart(), note->label ? note->label : n, label) != 0) return {};
  size_t at = 0;
  if (at < label.size() && label[at] == MENU_GREY_MARK) ++at;
  const bool ticked = at < label.size() && label[at] == MENU_TICK_MARK;
  if (ticked) ++at;
  std::string text = label.substr(at);
  std::erase(text, '&');
  while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == ':')) text.pop_back();
  if (text.empty()) return {};
  if (note->tick) text += ": " + language_text(ticked ? kOnWord : kOffWord);
  if (note->where) text += "; " + language_text(note->where);
  return text;
}

void CZorva7View::toggle_flag(int row, CommandRun& run) {
  const FlagToggleRow& flag = FLAG_TOGGLE_TABLE[row];
  const int h = chart();
  run.redraw = flag.command == CMD_FOLLOW_CLOCK || flag.command == CMD_WHOLE_ZOOM_LEVELS ? 0 : 1;
  if (row < kThreeStateRows) {
    // Off, on and automatic, on and fixed, off (the automatic bit stays).
    int32_t shown = chart_param_int(h, kDisplayFlags);
    int32_t automatic = chart_param_int(h, kAutoDisplayFlags);
    if (!(shown & flag.mask)) {
      shown |= flag.mask;
      automatic |= flag.mask;
    } else {
      automatic ^= flag.mask;
      if (automatic & flag.mask) shown &= ~flag.mask;
    }
    set_chart_param_int(h, kDisplayFlags, shown);
    set_chart_param_int(h, kAutoDisplayFlags, automatic);
  } else {
    toggle_chart_param_bits(h, flag.param, flag.mask);
  }
  if (flag.command == CMD_FOLLOW_CLOCK) {
    if (chart_param_int(h, flag.param) & kClockBit) {
      std::string seconds;
      if (AskString(seconds, kClockPrompt, kClockPrompt) == 0) {
        if (const std::optional<double> interval =
                checked_number(this, language_text(kClockPrompt), seconds, kShortestClockStep, kLongestClockStep)) {
          set_chart_param_double(h, kClockIntervalParam, *interval);
        }
      }
    }
    if (TimeStepPanel) post_command(TimeStepPanel, kTimeStepRefresh);
  }
  run.n = 0;
}

int CZorva7View::ExecuteCommand(int n, int32_t argument) {
  CommandRun run;
  run.n = n;
  run.argument = argument;
  const int h = chart();
  bool cancelled = false;
  // The dialogs of the command are titled by its item (a command that runs
  // inside another's dialog gives the title back at its end).
  const std::string outer_caption = DialogCaption;
  DialogCaption = command_title(n).toStdString();

  for (const FindByNumberRow* row = FIND_BY_NUMBER_TABLE; row->command >= 0; ++row) {
    if (!command_matches(row->command, run.n)) continue;
    run.redraw = DISPATCH.find_object_by_number(this, row->catalogue, row->prompt);
    run.n = 0;
  }
  for (int k = 0; LIST_PICK_TABLE[k].command != -1; ++k) {
    if (command_matches(LIST_PICK_TABLE[k].command, run.n)) list_pick(k, run);
  }
  // The entry a prompt keeps for its next question, and the one it kept
  // before: a text the command refuses is not offered again.
  std::string kept_key;
  std::string kept_before;
  for (int k = 0; ASK_FIRST_TABLE[k].command != -1 && !cancelled; ++k) {
    const AskFirstRow& row = ASK_FIRST_TABLE[k];
    if (!command_matches(row.command, run.n)) continue;
    const int key = k == 0 ? 0 : row.prompt + 2000;
    if (key != 0) {
      kept_key = "DLG_" + std::to_string(key);
      const char* before = get_setting(kept_key.c_str());
      kept_before = before ? before : "";
    }
    // Cancel ends the command: it never runs on an empty text.
    if (AskString(run.text, row.prompt, key) != 0) cancelled = true;
  }
  if (!cancelled) {
    for (int k = 0; FLAG_TOGGLE_TABLE[k].command >= 0; ++k) {
      if (FLAG_TOGGLE_TABLE[k].command == static_cast<int16_t>(run.n & 0xFFFF)) toggle_flag(k, run);
    }
  }

  if (!cancelled && run.n != 0) {
    switch (command_family(run.n)) {
      case FAMILY_VIEW_CASE: ViewCase(run); break;
      case FAMILY_FILES: FileCommand(run); break;
      case FAMILY_INFO: InfoCommand(run); break;
      case FAMILY_POSITION: PositionCommand(run); break;
      case FAMILY_DISPLAY: DisplayCommand(run); break;
      case FAMILY_SCOPE: ScopeCommand(run); break;
      case FAMILY_OVERLAY: OverlayCommand(run); break;
      case FAMILY_NONE:
      case FAMILY_DISPATCH_TABLE:
      case FAMILY_FRAME: {
        const std::string text = run.text.substr(0, ENGINE_TEXT_LIMIT);
        const int r = DISPATCH.execute_action(h, run.n, text.c_str());
        if (r > 1) {
          run.message = r;
        } else if (r < 0) {
          debug_log("command %d: the chart engine failed (%d)\n", run.n, r);
        } else {
          run.redraw = r;
          for (const StartedNote& started : STARTED_NOTES) {
            if (started.command == run.n && started.started == r) run.note = language_text(started.note);
          }
          if (run.n == CMD_CLOSE_APPROACH && r == 1) run.shown = approach_horizon_text(h);
          // A step at the end of its range changes nothing, and says the range
          // it stays at all the same.
          if (r == 0 || r == 1) {
            if (std::string note = display_range_note(run.n); !note.empty()) run.note = std::move(note);
          }
        }
        break;
      }
    }
  }

  HelpTopic = nullptr;
  DialogCaption = outer_caption;
  if (run.message > 1 && !kept_key.empty() && !cancelled) store_setting(kept_key.c_str(), kept_before.c_str());
  if (run.message == 1) {
    run.message = 0;
    run.redraw = 1;
  }
  if (run.redraw) Invalidate();
  if (run.message <= 1 && run.shown.empty() && run.note.empty() && !cancelled) run.note = setting_note(n);
  if (!run.note.empty()) ShowNote(QString::fromStdString(run.note));
  // A message is titled by the item that asked for it.
  const QString title = command_title(n);
  if (run.message > 1) {
    if (const char* text = guarded_get_text_ptr(run.message)) {
      show_message_box(this, title, QString::fromStdString(text));
    } else {
      debug_log("command %d: language text %d is missing\n", n, run.message);
    }
  } else if (!run.shown.empty()) {
    show_message_box(this, title, QString::fromStdString(run.shown));
  }
  return 0;
}

// ---------------------------------------------------------------- the families of the switch

void CZorva7View::ViewCase(CommandRun& run) {
  switch (run.n) {
    case CMD_DRIVE_LETTER:
      // The catalogue disc's drive letter; '0' to '3' only redraw.
      if (run.argument >= 'A' && run.argument <= 'Z') {
        set_chart_param_int(chart(), kDriveLetterParam, run.argument);
        run.redraw = 1;
      } else if (run.argument >= '0' && run.argument <= '3') {
        run.redraw = 1;
      } else {
        debug_log("command %d: %d is no drive letter\n", CMD_DRIVE_LETTER, static_cast<int>(run.argument));
      }
      break;
    case ID_REDRAW_REQUEST:
    case CMD_IDENTIFY_REDRAW: run.redraw = 1; break;
    default: break;
  }
}

// FileCommand is in ui/commands/file_commands.cpp, InfoCommand in ui/commands/info_commands.cpp, PositionCommand in
// ui/commands/position_commands.cpp and DisplayCommand in ui/commands/display_commands.cpp.

// ---------------------------------------------------------------- hotkeys

int CZorva7View::post_hotkeys(int code, bool every_match) {
  int posted = 0;
  for (const HotkeyEntry* entry = hotkey_table; entry && entry->key != 0; ++entry) {
    if (entry->key != code) continue;
    // The id is an unsigned 16-bit number: 65534 stays 65534.
    post_command(this, static_cast<int>(entry->command));
    ++posted;
    if (!every_match) break;
  }
  return posted;
}

void CZorva7View::OnChar(int character) {
  if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
  // A P that no hotkey takes switches the trace screen on or off.
  if (post_hotkeys(character, false) == 0 && character == 'P') toggle_trace_flag();
}

void CZorva7View::OnSysChar(int character) {
  int c = character;
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  // A menu's mnemonic letter opens that menu, whatever the table holds.
  if (!is_menu_mnemonic(c) && post_hotkeys(c + 256, false) > 0) return;
  open_menu_by_letter(c);
}

void CZorva7View::OnKeyDown(int virtual_key, bool shift, bool control) {
  post_hotkeys(virtual_key + (shift ? 256 : (control ? 512 : 0)) + 512, true);
}

void CZorva7View::OnSysKeyDown(int virtual_key) { post_hotkeys(virtual_key + 1280, true); }

bool CZorva7View::takes_before_shortcuts(const QKeyEvent* event) const {
  const HotkeyPress press = hotkey_press_of(event);
  if (!press.system) return false;
  if (press.virtual_key == VK_F10) return true;
  auto in_table = [](int code) {
    for (const HotkeyEntry* entry = hotkey_table; entry && entry->key != 0; ++entry) {
      if (entry->key == code) return true;
    }
    return false;
  };
  if (press.virtual_key && in_table(press.virtual_key + 1280)) return true;
  int c = press.character;
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  return c != 0 && !is_menu_mnemonic(c) && in_table(c + 256);
}

void CZorva7View::open_menu_by_letter(int c) {
  auto* frame = qobject_cast<QMainWindow*>(window());
  auto* bar = frame ? qobject_cast<QMenuBar*>(frame->menuWidget()) : nullptr;
  if (bar && c >= 'A' && c <= 'Z') {
    const QKeySequence wanted(Qt::ALT | static_cast<Qt::Key>(c));
    for (QAction* action : bar->actions()) {
      if (action->isVisible() && action->isEnabled() && QKeySequence::mnemonic(action->text()) == wanted) {
        bar->setActiveAction(action);
        return;
      }
    }
  }
  QApplication::beep();
}

void CZorva7View::keyPressEvent(QKeyEvent* event) {
  const HotkeyPress press = hotkey_press_of(event);
  // One press gives a key-down and, for a key that types, a character: both
  // are looked up.
  if (press.system) {
    if (press.virtual_key) OnSysKeyDown(press.virtual_key);
    if (press.character) OnSysChar(press.character);
  } else {
    if (press.virtual_key) OnKeyDown(press.virtual_key, press.shift, press.control);
    if (press.virtual_key == VK_F1 && !press.shift && !press.control) RequestHelp();
    if (press.character) OnChar(press.character);
  }
  QWidget::keyPressEvent(event);
}
