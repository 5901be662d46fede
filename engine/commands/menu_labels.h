// Menu item labels: the label of a menu command as the menus show it, built
// from the command's language text and the chart record.  A label may
// start with two markers, which the user interface takes away before it
// sets the item's text: '@' first when the item is grey (cannot be used
// now), then '$' when it is ticked.  Items that show a setting carry its
// value inside the text, or a state word for the three- and four-state
// display options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct ChartInfo;

// Room for a label with its markers and value, terminator included.
constexpr size_t MENU_LABEL_SIZE = 256;

constexpr char MENU_GREY_MARK = '@';
constexpr char MENU_TICK_MARK = '$';

// The label of text id `id` (the menu code maps a command to its text id)
// into out (MENU_LABEL_SIZE bytes).  0.  The state of a command's item
// comes from its row of the command table (engine/commands/command_table.h); the labels
// of dialog lines that no command shows have their rules here.
int menu_item_label(ChartInfo* chart, char* out, int id);

// The observer's settings that the site dialog shows.
enum ObserverSetting {
  OBSERVER_LONGITUDE,
  OBSERVER_LATITUDE,
  OBSERVER_HEIGHT,
  OBSERVER_HUMIDITY,
  OBSERVER_TEMPERATURE,
  OBSERVER_PRESSURE,
};
// What setting (ObserverSetting) is, alone and with its unit, in the
// chart's formats: the value the labels of its dialog line and of its menu
// item show after their text.  Empty for another number.
std::string observer_setting_text(const ChartInfo* chart, int setting);

// What a label shows besides its text, as a state rule sets it.
struct MenuState {
  int text = 0;  // the language text shown; a rule may put another in its place
  bool grey = false;
  bool ticked = false;
  int state = -1;     // a state word, 0 to 3
  uint32_t mask = 0;  // a display flag whose three-state word is shown
  std::string value;  // shown in place of the text when not empty
};

// The state rules of the menu items and dialog lines (MenuStateRule of
// engine/commands/command_table.h); arg as the rule's row gives it.
namespace menu_rules {
void display_flag_state(ChartInfo* chart, int mask, MenuState& s);
void tick_marking(ChartInfo* chart, int mask, MenuState& s);
void tick_mark2(ChartInfo* chart, int mask, MenuState& s);
void tick_colour_by_spectrum(ChartInfo* chart, int, MenuState& s);
void tick_outline_mode(ChartInfo* chart, int, MenuState& s);
void tick_whole_zoom_levels(ChartInfo* chart, int, MenuState& s);
void tick_colour_printing(ChartInfo* chart, int, MenuState& s);
void tick_draw_direct(ChartInfo* chart, int, MenuState& s);
void tick_nebula_outlines(ChartInfo* chart, int, MenuState& s);
void tick_earth_map(ChartInfo* chart, int, MenuState& s);
void selected_overlay_item(ChartInfo* chart, int, MenuState& s);
void overlay_colour_item(ChartInfo* chart, int, MenuState& s);
void overlay_mode_item(ChartInfo* chart, int mode, MenuState& s);
// The field width of the current zoom level, in the item that sets it.
void field_width_item(ChartInfo* chart, int, MenuState& s);
void time_step_item(ChartInfo* chart, int, MenuState& s);
void grey_without_tracks(ChartInfo* chart, int, MenuState& s);
void grey_without_ephemeris(ChartInfo* chart, int, MenuState& s);
void grey_without_survey_plates(ChartInfo* chart, int, MenuState& s);
void grs_longitude_item(ChartInfo* chart, int, MenuState& s);
void layer_item(ChartInfo* chart, int bit, MenuState& s);
void projection_item(ChartInfo* chart, int type, MenuState& s);
void satellite_file_item(ChartInfo* chart, int, MenuState& s);
void grey_without_approach_pair(ChartInfo* chart, int, MenuState& s);
// Close approach stays open without a pair: choosing it then says how to
// select the two objects, which a grey item could not.
void close_approach_item(ChartInfo* chart, int, MenuState& s);
void eclipse_item(ChartInfo* chart, int, MenuState& s);
void approach_step_item(ChartInfo* chart, int, MenuState& s);
void eclipse_penumbra_item(ChartInfo* chart, int, MenuState& s);
void eclipse_umbra_item(ChartInfo* chart, int, MenuState& s);
void grey_below_level_two(ChartInfo* chart, int, MenuState& s);
// Go to a country moves the Earth map: grey below level two there; on a sky
// chart it stays open at every level, and choosing it says to open the map.
void country_item(ChartInfo* chart, int, MenuState& s);
void scope_upload_item(ChartInfo* chart, int, MenuState& s);
void mpcorb_item(ChartInfo* chart, int, MenuState& s);
void animation_interval_item(ChartInfo* chart, int, MenuState& s);
void fetched_stars_item(ChartInfo* chart, int, MenuState& s);
// Items of a choice among values: ticked for the value in force, and grey
// then too, since choosing it again changes nothing.
void zoom_level_item(ChartInfo* chart, int level, MenuState& s);
void inversion_item(ChartInfo* chart, int inversion, MenuState& s);
void zenith_mode_item(ChartInfo* chart, int mode, MenuState& s);
void eclipse_option_item(ChartInfo* chart, int option, MenuState& s);
// Zoom by levels (levels > 0 in, < 0 out): grey at the end it would pass.
void zoom_step_item(ChartInfo* chart, int levels, MenuState& s);
void tick_zenith_up(ChartInfo* chart, int, MenuState& s);
// A language by its letter: grey while its language file is not
// installed, ticked while it is in force (English then grey as well).
void language_item(ChartInfo* chart, int letter, MenuState& s);
// Bit `bit` of the markings word in its three states.
void display_option_state(ChartInfo* chart, int bit, MenuState& s);
void grey_without_user_objects(ChartInfo* chart, int, MenuState& s);
void grey_without_viewpoint(ChartInfo* chart, int, MenuState& s);
void grey_unless_user_catalogue_object(ChartInfo* chart, int, MenuState& s);
void grey_unless_asteroid_found(ChartInfo* chart, int, MenuState& s);
// The planet-map items act on the one planet of the chart.
void grey_without_planet(ChartInfo* chart, int, MenuState& s);
// The display-range items act on the found image, else on the planet maps.
void grey_without_display_range(ChartInfo* chart, int, MenuState& s);
void tick_following(ChartInfo* chart, int, MenuState& s);
void tick_anim_flag(ChartInfo* chart, int bit, MenuState& s);
void tick_fixed_mag_limits(ChartInfo* chart, int, MenuState& s);
void tick_freeze_zoom_step(ChartInfo* chart, int, MenuState& s);
void tick_cursor_readout(ChartInfo* chart, int, MenuState& s);
// A bit of the device's colour mode.
void tick_colour_mode(ChartInfo* chart, int bit, MenuState& s);
void tick_text_variant(ChartInfo* chart, int, MenuState& s);
// Grid-marking record `record` (5 to 7) shown as its frame's main circle.
void marking_circle_item(ChartInfo* chart, int record, MenuState& s);
}  // namespace menu_rules

// Language text 818 formatted with the name of palette colour `colour` (its
// low four bits) into out (MENU_LABEL_SIZE bytes).  0.
int colour_label(char* out, int colour);

// What the labels ask of the layers above the engine and of the user
// interface.  Each slot keeps the contract of the function of the same name;
// the solar system, the catalogues and the user interface fill their slots
// when they are registered.
struct MenuLabelServiceTable {
  // 0; -2 when the found object has no ephemeris.
  int (*make_ephemeris)(ChartInfo* chart, int as_text, int steps);
  // 0 when no pair of objects is selected for a close approach.
  int (*check_approach_pair)(ChartInfo* chart);
  // 0.0 when no approach period is known.
  double (*get_approach_period)(ChartInfo* chart);
  // The MPCORB orbit file, or null when there is none.
  std::FILE* (*open_mpcorb)();
  // The disc number of the sky-survey plate nearest to position (reversed
  // RA, dec); record (81 characters) and centre may be null.  -1 when the
  // plate list cannot be opened, -2 when no plate lies near.
  int (*find_realsky_plate)(char* record, const double position[2], double* centre);
  // Nonzero while the view draws the chart straight into its window.
  int (*draw_direct)();
};

// With nothing registered: no ephemeris (-2), no approach pair (0), no
// period (0.0), no orbit file, no plate list (-1) and drawing through the
// off-screen bitmap (0).
extern const MenuLabelServiceTable EMPTY_MENU_LABEL_SERVICES;
// The table in use; it starts as EMPTY_MENU_LABEL_SERVICES.
extern MenuLabelServiceTable MENU_LABEL_SERVICES;

// True when the language file of letter lies in the text folder of the
// working folder or of a data folder.
bool language_file_installed(int letter);
