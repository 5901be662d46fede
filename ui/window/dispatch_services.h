// What the command dispatcher shares with the dialogs, the menu bar and
// the view below it: the argument of the command being run, the modeless
// panels that commands open, the setting toggles (whose items the menu bar
// ticks) and the engine and view entries that commands call, which tests
// replace with recorders.  The dispatcher (ui/commands/dispatcher.cpp) defines
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class QWidget;
struct TdfDisplayOptions;
namespace platform {
class DrawContext;
}  // namespace platform

// The argument of the command being run (a drive letter for 2998, a value
// the panels hand over with their commands).
extern int32_t CommandArgument;

// The modeless panels that commands open and drive; null when closed.
extern QWidget* TimeStepPanel;
extern QWidget* CcdFramePanel;
extern QWidget* ScopePadPanel;
extern QWidget* OverlayEditorPanel;
// The command posted to the time-step panel to show the chart's step again.
constexpr int ID_TIME_STEP_REFRESH = 2001;

// The setting toggles: the command is compared with the low 16 bits read as
// a signed number.
struct FlagToggleRow {
  int32_t command;  // negative ends the table
  int32_t param;
  int32_t mask;
  int32_t label;  // menu label text, -1 none
};
constexpr int FLAG_TOGGLE_ROWS = 12;
// The table with its ending row.
extern const FlagToggleRow FLAG_TOGGLE_TABLE[FLAG_TOGGLE_ROWS + 1];

class CZorva7View;

// The engine and view entries the dispatcher calls; tests put recorders in
// their place.  They start as the real ones.  (The chart's values are read
// and changed through the handle interface's chart_param family, whose
// table CHART_PARAMS tests replace the same way.)
struct DispatchServices {
  int (*execute_action)(int h, int id, const char* text);
  int (*get_object_position)(int h, int code, const char* text, double position[2]);
  int (*set_chart_centre)(int h, const double position[2], int frame);
  int (*list_comets)(int h);
  int (*find_object_by_number)(CZorva7View* view, int code, int prompt);
  // The file, output, help and information commands.
  int (*write_postscript_page)(int h, const char* file, int landscape);
  int (*show_remarks)(int h);
  int (*make_ephemeris)(int h, int as_text, int steps);
  int (*search_satellite_passes)(int h, const char* pattern, double days, double min_altitude,
                                 double max_sun_altitude, double max_magnitude, int sunlit_only);
  int (*distance_text)(int h, const double a[2], const double b[2], char* text, size_t size);
  int (*install_components)(const char* source_folder, const char* codes);
  // Position, time and observer; display settings and menus.
  int (*get_chart_centre)(int h, double position[2], int frame);
  int (*set_zoom)(int h, double level, int relative);
  int (*set_home_body)(int h, int body);
  int (*picked_object_index)(int h);
  int (*draw_cursor_symbols)(int h, platform::DrawContext* dc, int erase);
  int (*find_in_user_catalogue)(const std::string& list_line, const char* name, double position[2]);
  int (*get_user_catalogue_options)(std::string* list_line, TdfDisplayOptions* options);
  int (*set_user_catalogue_options)(const std::string& list_line, const TdfDisplayOptions& options);
  int (*set_setting)(const char* key, const char* value);
  // The telescope and overlay families (get_chart_centre above): mark files, CCD frames, screen to sky, and the
  // telescope on its port.
  int (*read_mar_file)(int h, const char* name);
  int (*draw_ccd_frames)(int h, platform::DrawContext* dc);
  int (*screen_to_sky)(int h, double radec[2], const double screen[2]);
  // The telescope position of the chart's scope type (its port and type).
  int (*read_scope_position)(int h, double position[2]);
  int (*slew_scope)(int port, int type, const double position[2]);
  int (*stream_scope_position)(int port);
  int (*setup_modem)(int port);
  int (*send_scope_command)(int h, const char* text);
};
extern const DispatchServices ENGINE_DISPATCH_SERVICES;
extern DispatchServices DISPATCH;
