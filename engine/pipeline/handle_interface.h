// The chart handle interface: the user interface holds an integer chart
// handle (0..19) and drives its chart through these entries.  Bad handles
// give -1 (null for pointer results, -1.0 for doubles).  Entries without a
// handle check must be called with a valid handle.
//
// An entry carries the name of the engine function that does its work:
// where that function takes the chart record, the entry is its overload on
// the handle.  The guarded_ entries run an engine function of the same
// arguments under the entry guard (engine/chart/entry_conventions.h), so that
// a failed allocation gives their failure value instead of escaping.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/chart/chart_parameters.h"
#include "engine/chart/chart_table.h"

struct ChartInfo;

// Set when the user asks a long drawing to stop; cleared when an entry
// starts work.
extern int abort_flag;

// ---------------------------------------------------------------- life cycle

// Null: clears the abort flag and returns 0.  A chart whose no_abort is set:
// 0.  Else polls Space and then Esc, sets the abort flag when one was
// pressed and is still down, and returns the flag.
int abort_check(ChartInfo* chart);
// A new chart: its handle; -1 when the chart cannot be initialised; -2 when
// all 20 slots are taken.
int init_chart();
// 0 for a handle of a chart, else -1.
int check_chart_handle(int h);
// 0, or the heap check code of a damaged record block; -1 for a bad handle.
int free_chart(int h);
// (At program end, after the last free_chart, shutdown_engine(nullptr) of
// engine/chart/chart.h releases the engine.)
// After shutdown_engine: null when the engine holds no blocks any more; else
// passes every live block to the heap's report callback and returns the
// near-memory report ("\nNear memory: %lu allocations %lu bytes"), which
// stays valid until the next call.
const char* report_held_memory();
// 0; -1 for a bad handle.
int set_chart_pixel_size(int h, int width, int height);

// ---------------------------------------------------------------- parameters
//
// The one way the window, the telescope and the tests read and change the
// values of a chart.  The ids are the ChartParamId names of
// engine/chart/chart_parameters.h.  The int entries and the bit toggle move
// 32 bits, the double entries 64 bits, at the parameter's address; a
// parameter narrower than the move is refused like an invalid id.
//
// The entries go through CHART_PARAMS, which starts as the engine's own
// ENGINE_CHART_PARAMS; a test that drives the window without a chart puts
// its recorder or its own store there (and puts the engine's back).
struct ChartParamAccess {
  int32_t (*get_int)(int h, int id);
  double (*get_double)(int h, int id);
  void* (*get_ptr)(int h, int id);
  void* (*set_int)(int h, int id, int32_t value);
  void* (*set_double)(int h, int id, double value);
  int32_t (*toggle_bits)(int h, int id, int32_t mask);
};
extern const ChartParamAccess ENGINE_CHART_PARAMS;
extern ChartParamAccess CHART_PARAMS;

// The 32-bit value; -1 when invalid.
inline int32_t chart_param_int(int h, int id) { return CHART_PARAMS.get_int(h, id); }
// The double; -1.0 when invalid.
inline double chart_param_double(int h, int id) { return CHART_PARAMS.get_double(h, id); }
// Address of the parameter (for the ids that hold a block: the block); null
// for a bad handle, an id outside 1..150 or an id that names no parameter.
inline void* chart_param_ptr(int h, int id) { return CHART_PARAMS.get_ptr(h, id); }
// Stores the value: the address; null when invalid (nothing stored).
inline void* set_chart_param_int(int h, int id, int32_t value) { return CHART_PARAMS.set_int(h, id, value); }
// Stores the double: the address; null when invalid.
inline void* set_chart_param_double(int h, int id, double value) { return CHART_PARAMS.set_double(h, id, value); }
// Inverts the bits of mask: the new 32-bit value; -1 when invalid.
inline int32_t toggle_chart_param_bits(int h, int id, int32_t mask) { return CHART_PARAMS.toggle_bits(h, id, mask); }

// ---------------------------------------------------------------- drawing, geometry and files
//
// A screen point is (x, y) with y counted down from the top of the chart;
// an RA/dec pair is the chart's reversed RA and the declination, radians.
// Entries that take a drawing context keep it in the chart's device for the
// one call only: it must not be used by the engine after the entry returns.

namespace platform {
class DrawContext;
}

// read_mar_file of the name (at most 99 characters are used): 0, or -1
// when the file does not open; -1 for a bad handle.
int read_mar_file(int h, const char* name);
// write_mar_file with the name and the description (may be null): 0, or 1
// when the file cannot be written; -1 for a bad handle.  Name and
// description together use at most 152 bytes with their terminators; the
// name keeps up to 99 characters and the description what is left.
int write_mar_file(int h, const char* name, const char* description);
// Redraws the chart into dc.  The redraw's result; -1 for a bad handle.
int redraw_chart(int h, platform::DrawContext* dc);
// Loads the bitmap font of size 0 (8 x 16), 1 (16 x 32) or 2 (32 x 64),
// or with -1 the size that suits the device's character width, unless it
// is loaded already.  0; -1 for a bad handle.
int load_chart_font(int h, int size);

// Sky (RA/dec) to screen point: 0 visible, -1 behind the limb (the point is
// written in both cases).  -1 for a bad handle, nothing written.
int sky_to_screen(int h, double screen[2], const double radec[2]);
// Screen point to sky: 0, or -1 outside the projected disc (the position is
// the nearest rim point then).  -1 for a bad handle, nothing written.
int screen_to_sky(int h, double radec[2], const double screen[2]);
// Moves the chart centre to a screen point (frame 0) or to a sky position
// in frame 1 equatorial, 2 horizon, 3 ecliptic, 4 galactic.  0; -1 for a
// bad handle or a frame outside 0..4 (the centre stays).
int set_chart_centre(int h, const double position[2], int frame);
// The chart centre (frame 0: as stored) or the centre in frame 1..4.  0;
// -1 for a bad handle or a frame outside 0..4 (nothing written).
int get_chart_centre(int h, double position[2], int frame);
// The legend item (chart button) under the screen point (x, y): its code,
// 0 when none, -1 for a bad handle; its rectangle shrunk by one pixel into
// rect when given (zeros when none).
int get_legend_item_at(int h, int x, int y, int32_t rect[4]);
// The zoom level at which the box dragged from (box[0], box[1]) to the
// corner (box[2], box[3]) fills the chart; rect gets the screen rectangle
// of that level around (box[0], box[1]).  -1.0 for a bad handle.
double zoom_to_box(int h, const int32_t box[4], int32_t rect[4]);
// Sets the zoom level (relative != 0: adds it to the current one), kept
// within 1..20.  0 changed, -1 unchanged or a bad handle.
int set_zoom(int h, double level, int relative);
// Sets the zoom level as set_zoom and moves the centre so that the sky
// under the screen point (y downward) stays under it (on the sky charts;
// the Earth map only zooms).  0 changed, -1 unchanged or a bad handle.
int zoom_about_point(int h, double level, const double screen[2]);

// The legend panel drawn into rect (left, top, right, bottom; null: the
// whole chart) for position (RA/dec; null: the chart centre) at zoom level
// `level` (negative: the chart's own).  0; -1 for a bad handle or when the
// legend is off.
int draw_chart_legend(int h, platform::DrawContext* dc, const int32_t rect[4], const double* position, double level);
// One text at (x, y) in palette colour `colour`, its background by
// background_mode (bit value 2 transparent).  0; -1 for a bad handle.
int draw_chart_text(int h, platform::DrawContext* dc, const char* text, int x, int y, int colour, int background_mode);
// One animation step into dc.  0; -1 for a bad handle.
int animation_step(int h, platform::DrawContext* dc);
// erase 0: toggles the cross-hair and draws it (XOR); otherwise draws the
// pick mark at the found object again, which takes it away.  0 (also for a
// bad handle, which draws nothing).
int draw_cursor_symbols(int h, platform::DrawContext* dc, int erase);
// Draws the pick mark (XOR; a second call takes it away) where the sky
// position radec (as the chart stores positions) stands on the chart.  0;
// -1 when it is off the chart or behind the limb (nothing drawn), or for a
// bad handle.
int draw_pick_mark(int h, platform::DrawContext* dc, const double radec[2]);
// The chart as one PostScript page into file, turned to landscape when
// landscape is set.  0, or -1 when the file cannot be written; 0 for a bad
// handle.
int write_postscript_page(int h, const char* file, int landscape);

// Grid markings as the user interface numbers them: 0..3 are records 0..3,
// 4..6 records 5..7.  out[0] = the record, out[1..5] = epoch kind, frame,
// style, auto-step flag and colour, out[6], out[7] = the grid spacing table
// entries nearest to its longitude and latitude steps.  The record's epoch;
// 0.0 for a bad handle or index (nothing written).
double get_marking(int h, int k, int32_t out[8]);
// Sets record in[0] (0..7, not mapped) from in[1..5], its steps from the
// table entries in[6], in[7], and its epoch.  0; -1 for a bad handle; -2
// for a record outside 0..7.
int set_marking(int h, const int32_t in[8], double epoch);
// The steps of record k (0..7) from the table entries i and j (an entry
// outside the table leaves its step).  0; -1 for a bad handle or record.
int set_marking_spacing(int h, int k, int i, int j);
// out = the table entries that suit record k at the chart's scale; outside
// identify passes the chart's tick size is refreshed.  0; -1 for a bad
// handle or record.
int auto_grid_spacing(int h, int k, int32_t out[2]);
// Recomputes record k's preferred pixel spacing from the projection scale;
// nothing for a bad handle or record.
void marking_pixel_spacing(int h, int k);
// The visibility (1 shown, 0 hidden) of an item of the markings dialogs
// (get_marking_state) with the address of its colour; -1 for an unknown
// item or a bad handle.
int get_marking_state(int h, int item, int32_t** colour_field);

// The real-time step of a chart that follows an object: the time moves on
// (to the clock when the chart follows it, else by the time step) and the
// centre goes with the followed body, satellite, minor body or horizon
// position.  0 when the chart follows nothing (or for a bad handle); else 1.
int step_chart_time(int h);

// The solar-system body whose disc covers the chart (the identified body
// when the last identified object is one): its number, -1 when none or for
// a bad handle.
int find_planet_on_chart(int h);

// The telescope marker: on 0 forgets where it was last drawn (a redraw
// erased it); otherwise reads the telescope and draws the marker on dc.
// 0, or -1 when the chart was recentred on the telescope and must be
// redrawn.  dc may be null when on is 0.
int update_scope_marker(int h, platform::DrawContext* dc, int on);
// Builds the display palette for the chart's device and, unless it writes
// PostScript, sets the night colours and the dialogs' colour scheme.  0.
int rebuild_palette(int h);

// ---------------------------------------------------------------- time, texts and commands

// The time of a UT JD in the display scale that zone picks (hours east of
// UT or a time-scale code), at the chart's site; the chart's own zone is
// not used.  A bad handle counts as a site at longitude 0.
double jd_to_zone_time(int h, double jd, double zone);
// The UT JD of a time in zone's display scale: the inverse of jd_to_zone_time.
double zone_time_to_jd(int h, double time, double zone);
// Puts the observer on solar-system body `body` (3 the Earth) and forgets
// the minor body the observer stood on.  0; -1 for a bad handle.
int set_home_body(int h, int body);
// Puts the observer at the place named `name`, as command 2357 does off the
// Earth map (engine/commands/command_families.h, move_site_to_place): 1; 1392
// when no place has that name; -1 for a bad handle.
int move_site_to_place(int h, const char* name);
// get_text_ptr (engine/text/language_texts.h), guarded: language text n, or
// null when there is none; -1 frees the text table (and gives null).  The
// text lives in the engine's table: copy it at once.
const char* guarded_get_text_ptr(int n);
// The menu label of text id `id` (engine/commands/menu_labels.h) into out, which holds
// MENU_LABEL_SIZE (256) bytes: the text with its current value, after a
// leading '@' when the item is grey and '$' when it is ticked.  0; -1 for a
// bad handle.
int menu_item_label(int h, char* out, int id);
// What observer setting `setting` (ObserverSetting, engine/commands/menu_labels.h)
// is, as its menu label shows it after the text: the value with its unit, into
// out, which holds MENU_LABEL_SIZE (256) bytes.  0; -1 for a bad handle.
int observer_setting_text(int h, char* out, int setting);
// Runs command id with a copy of text (null: empty; at most 79 characters
// are passed) through the command executor.  Its result: 0 done, 1 redraw,
// above 1 a language text to show; -1 for a bad handle.
int execute_action(int h, int id, const char* text);

// ---------------------------------------------------------------- identification and texts

// The longest description the short form of get_object_info_at_point hands
// out, with its NUL.
constexpr size_t OBJECT_INFO_SIZE = 400;

// Identifies the object nearest to point (a screen point; with point_is_sky
// the chart's RA/dec) and writes its short description into text (size
// bytes, cut at a character boundary).  With next set the object nearest
// beyond the one found last.  0; -1 for a bad handle.
int get_object_info_at_point(int h, const double point[2], int point_is_sky, char* text, int next, size_t size);
// The same with a buffer of OBJECT_INFO_SIZE bytes.
int get_object_info_at_point(int h, const double point[2], int point_is_sky, char* text, int next);
// Writes the information text of the found object into "remarks.txt".  1;
// -1 for a bad handle.
int show_remarks(int h);
// With a text: keeps a copy in the first empty of the ten caption slots
// (all taken: the text is not kept).  Null clears every caption.  0; 679
// when there was nothing to clear; -1 for a bad handle.
int add_chart_caption(int h, const char* text);
// The distance text between two RA/dec points (size bytes).  0, or -1 when
// it cannot be computed.  The handle is not checked.
int distance_text(int h, const double a[2], const double b[2], char* text, size_t size = OBJECT_INFO_SIZE);
// Runs a command string of a link (the text after its "//").  Its result.
// -1 for a bad handle.
int run_command_string(int h, const char* text);
// extract_help_topic (engine/text/help_topics.h), guarded: writes the help
// topic (or "!OBJ", the information text) into "temphelp.txt".  The number
// of lines written.
int guarded_extract_help_topic(const char* topic);
// The mouse-drawn figure between two pixel points (x1, y1, x2, y2; y from
// the top) with its text (null: none) as an element of the selected user
// overlay, drawn on dc.  0; -1 for a bad handle.
int add_drawn_overlay_element(int h, const int16_t points[4], const char* text, platform::DrawContext* dc);
// Recolours (negative code: deletes) the picked user-overlay element.  1, or
// 0 when its file cannot be opened; -1 for a bad handle.
int set_overlay_element_colour(int h, int code);

// ---------------------------------------------------------------- telescope
//
// The telescope services' results; -1 for a bad handle.

int run_scope_program(int h, const double position[2], int a, int b, double out[2]);
int add_alignment_star(int h, double encoder_1, double encoder_2);
int encoders_to_sky(int h, double encoder_1, double encoder_2, double radec[2]);
int write_slew_dat(int h, const double radec[2], int flag);

// ---------------------------------------------------------------- objects and lists

// The object search of the catalogues: code is a catalogue code (-1: by
// name), text the designation.  0 found (position written, J2000, the
// chart's reversed RA); -1 not found; -2 an unknown code; -1 for a bad
// handle; FIND_SATELLITE_CANNOT_BE_PLACED for a name of the satellite
// element file whose elements give no place at the chart's time,
// FIND_SATELLITE_DECAYED for one they put below the Earth's surface.
constexpr int FIND_SATELLITE_CANNOT_BE_PLACED = -5;
constexpr int FIND_SATELLITE_DECAYED = -6;
int get_object_position(int h, int code, const char* text, double position[2]);
// Writes the comets of the chart's element file as the list "scratch.nam":
// those of the field brighter than the comets' magnitude limit, or, when
// there are none, every comet of the element file that the search by name
// reads.  The number listed; 0 or less: none.
int list_comets(int h);
// The tracking sentence of the chart's found object at the clock time plus
// seconds into out (at least TRACKING_SENTENCE_SIZE bytes): 0, or -1 with
// out empty (no such chart, no sentence before 1998, no solar system).
constexpr size_t TRACKING_SENTENCE_SIZE = 30;
int make_position_sentence(int h, char* out, double seconds);
// load_name_list (engine/text/name_lists.h), guarded and polled: the entries
// of a list file for the list picker, or null.
char** guarded_load_name_list(const char* file, int column, int width, int* count, bool* indexed = nullptr);

// ---------------------------------------------------------------- solar-system runs

// The ephemeris of the found object: as_text 0 with steps 0 only asks
// whether there is one; as_text 1 writes the table of steps lines as the
// information text; as_text 0 with steps appends its track to
// "tracks.uov".  0; -2 when the found object has no ephemeris; -1 for a
// bad handle.
int make_ephemeris(int h, int as_text, int steps);
// The passes of the satellites whose names match pattern during days
// (search_satellite_passes, solar/satellites/satellite_passes.h), written as the information
// text.  0 written; 1 none met the tests; -1 otherwise.
int search_satellite_passes(int h, const char* pattern, double days, double min_altitude, double max_sun_altitude,
                            double max_magnitude, int sunlit_only);

// ---------------------------------------------------------------- display settings and menus

// Test flags of the star drawing that the settings line inverts (bits 0x1,
// 0x2 and 0x4); 0 normally.
extern int draw_test_flags;

// ---------------------------------------------------------------- overlays, marks and CCD frames

// The chart's CCD and eyepiece frames drawn into dc in exclusive-or, the
// device's colour kept (drawing them twice takes them away).  0; -1 for a
// bad handle.
int draw_ccd_frames(int h, platform::DrawContext* dc);
