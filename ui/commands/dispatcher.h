// The command dispatcher's tables and the engine entries it calls.  Every
// command number ends in CZorva7View::ExecuteCommand, which runs the four
// tables below, then its own cases, and hands every other number to the
// chart engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/commands/command_table.h"

class QWidget;
struct TDF_DISPLAY_OPTIONS;
namespace platform {
class DrawContext;
}  // namespace platform

namespace platform {
class DrawContext;
}

// The argument of the command being run (a drive letter for 2998, a value
// the panels hand over with their commands).
extern int32_t CommandArgument;

// The modeless panels that commands open and drive; null when closed.
extern QWidget* TimeStepPanel;
extern QWidget* CcdFramePanel;
extern QWidget* ScopePadPanel;
extern QWidget* OverlayEditorPanel;

// Commands compared with the low 16 bits of a command number; the stored
// values are signed, so -2 stands for 65534.
struct FIND_BY_NUMBER_ROW {
  int16_t command;  // negative ends the table
  int16_t catalogue;
  int16_t prompt;
};
struct LIST_PICK_ROW {
  int16_t command;  // -1 ends the table
  int16_t catalogue;
  int16_t title;
  int16_t column;
  int16_t width;
};
struct ASK_FIRST_ROW {
  int16_t command;  // -1 ends the table
  int16_t prompt;
};
// The command is compared with the low 16 bits read as a signed number.
struct FLAG_TOGGLE_ROW {
  int32_t command;  // negative ends the table
  int32_t param;
  int32_t mask;
  int32_t label;  // menu label text, -1 none
};

constexpr int FIND_BY_NUMBER_ROWS = 31;
constexpr int LIST_PICK_ROWS = 15;
constexpr int ASK_FIRST_ROWS = 38;
constexpr int FLAG_TOGGLE_ROWS = 12;

// Each table with its ending row.
extern const FIND_BY_NUMBER_ROW FIND_BY_NUMBER_TABLE[FIND_BY_NUMBER_ROWS + 1];
extern const LIST_PICK_ROW LIST_PICK_TABLE[LIST_PICK_ROWS + 1];
extern const char* const LIST_PICK_STEMS[LIST_PICK_ROWS];
extern const ASK_FIRST_ROW ASK_FIRST_TABLE[ASK_FIRST_ROWS + 1];
extern const FLAG_TOGGLE_ROW FLAG_TOGGLE_TABLE[FLAG_TOGGLE_ROWS + 1];

// True when a table's 16-bit command stands for command number n.
inline bool command_matches(int16_t stored, int n) {
  return static_cast<uint16_t>(stored) == (static_cast<uint32_t>(n) & 0xFFFFu);
}

class CZorva7View;

// The engine and view entries the dispatcher calls; tests put recorders in
// their place.  They start as the real ones.
struct DISPATCH_SERVICES {
  int (*chart_action)(int h, int id, const char* text);
  int32_t (*get_param)(int h, int id);
  void* (*set_param)(int h, int id, int32_t value);
  int32_t (*xor_param)(int h, int id, int32_t mask);
  void* (*set_param_double)(int h, int id, double value);
  int (*get_object_position)(int h, int code, const char* text, double position[2]);
  int (*set_chart_centre)(int h, const double position[2], int frame);
  int (*list_comets)(int h);
  int (*find_object_by_number)(CZorva7View* view, int code, int prompt);
  // The file, output, help and information commands.
  void* (*get_param_ptr)(int h, int id);
  int (*write_postscript)(int h, const char* file, int landscape);
  int (*show_object_remarks)(int h);
  int (*make_ephemeris)(int h, int as_text, int steps);
  int (*search_satellite_passes)(int h, const char* pattern, double days, double min_altitude,
                                 double max_sun_altitude, double max_magnitude, int sunlit_only);
  int (*get_distance_text)(int h, const double a[2], const double b[2], char* text, size_t size);
  int (*install_components)(const char* source_folder, const char* codes);
  // Position, time and observer; display settings and menus (get_param_ptr
  // above).
  double (*get_param_double)(int h, int id);
  int (*get_chart_centre)(int h, double position[2], int frame);
  int (*set_zoom_level)(int h, double level, int relative);
  int (*set_home_body)(int h, int body);
  int (*picked_object_index)(int h);
  int (*draw_cursor_symbols)(int h, platform::DrawContext* dc, int erase);
  int (*find_in_user_catalogue)(const std::string& list_line, const char* name, double position[2]);
  int (*get_user_catalogue_options)(std::string* list_line, TDF_DISPLAY_OPTIONS* options);
  int (*set_user_catalogue_options)(const std::string& list_line, const TDF_DISPLAY_OPTIONS& options);
  int (*set_setting)(const char* key, const char* value);
  // The telescope and overlay families (get_param_double, get_param_ptr and
  // get_chart_centre above): mark files, CCD frames, screen to sky, and the
  // telescope on its port.
  int (*read_mark_file)(int h, const char* name);
  int (*draw_ccd_frames)(int h, platform::DrawContext* dc);
  int (*screen_to_sky)(int h, double radec[2], const double screen[2]);
  // The telescope position of the chart's scope type (its port and type).
  int (*read_scope_position)(int h, double position[2]);
  int (*slew_scope)(int port, int type, const double position[2]);
  int (*stream_scope_position)(int port);
  int (*setup_modem)(int port);
  int (*send_scope_command)(int h, const char* text);
};
extern const DISPATCH_SERVICES ENGINE_DISPATCH_SERVICES;
extern DISPATCH_SERVICES DISPATCH;

// The view family of command n, as its row of the command table gives it
// (engine/commands/command_table.h); FAMILY_NONE for an id without a row.
COMMAND_FAMILY command_family(int n);

// True when command n, picked from a menu or the toolbar, reaches code that
// takes it: a command of the main frame or the application, a row of the
// four tables, a case of the switch, or a command of the engine's id map.
// Ids from 3000 on that the frame does not hand to the view are not.
bool command_is_routed(int n);

// ChartAction hands the engine at most this many characters of a command's
// text; the dispatcher cuts a longer one to it.
constexpr size_t ENGINE_TEXT_LIMIT = 79;

// One run of a command: what the stages hand on to each other.
struct COMMAND_RUN {
  int n = 0;             // the command; 0 once a stage took it
  int32_t argument = 0;  // CommandArgument at entry
  std::string text;      // the text handed to the engine
  int redraw = 0;        // invalidate the view at the end
  int message = 0;       // a language text to show at the end
  std::string shown;     // a message text of its own to show at the end (when message is 0)
  std::string note;      // a line for the status bar at the end: what a setting now is, what was written
};
