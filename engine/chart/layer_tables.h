// The tables of the chart layer driver: the found-object block that an
// identify pass fills and its type codes, the per-class display table of the
// object layers, and the chart-layer and catalogue-service tables that the
// catalogue library registers.  The walk itself is engine/pipeline/layer_driver.h.
//
// One walk serves three passes.  In a drawing pass every layer draws; in an
// identify pass (the chart's identify_pass set, no device context) each
// layer projects its candidates to pixels and hands them to the hit test,
// filling FoundObject when one is accepted; in a list pass (the chart's
// list_file open) each layer writes one line per object of the field to the
// list file and counts it (count_list_line).  Every layer polls the chart's
// abort callback (chart/abort_poll.h) per tile or every few hundred objects
// and stops, with result 0, when it returns nonzero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ChartInfo;
struct PackedRaDec;

// What an identify pass found nearest to the click.  Pixels keep y counted
// upward from the bottom edge.
struct FoundObject {
  double ra;  // position of the found object, radians
  double dec;
  int32_t ids[4];   // cross-identifications and type-specific words
  int16_t click_x;  // the pixel that was clicked
  int16_t click_y;
  int16_t found_x;  // a point hit: its pixel; a segment hit: its first end relative to the click
  int16_t found_y;
  int32_t number;          // object number in its own catalogue
  int32_t type;            // FoundObjectTypes
  int32_t magnitude;       // tenths (Tycho and Hipparcos: hundredths); 0 = none
  int32_t kind;            // class or sub-kind, per type
  int32_t hit_kind;        // -1 after a hit test, or a class of the layer's own
  int32_t aux[4];          // per-type values
  char catalogue_code[4];  // per type: constellation number, SAO number or abbreviation
  uint8_t flamsteed;       // Flamsteed number, 0 = none
  int8_t messier;          // Messier number, or Bayer letter 1-24 for Tycho/Hipparcos stars
  char suffix;             // letter suffix of an NGC number, or Bayer superscript
  char text[93];           // the name, NUL-terminated, with further texts at fixed places for some types
};

// The type codes of FoundObject, shared by every layer that can be
// identified and by the information texts.  A negative type is an SAO star
// (catalogue_code holds the SAO number).
enum FoundObjectTypes : int32_t {
  FOUND_GSC_STAR = 1,
  FOUND_NGC2000_OBJECT = 9998,
  FOUND_BODY = 10000,             // Sun, Moon or planet: number = body number 0..95
  FOUND_OVERLAY_ELEMENT = 10001,  // constellation figure or boundary
  FOUND_VARIABLE_STAR = 10002,
  FOUND_GALAXY = 10003,  // from the variable-star and deep-sky files
  FOUND_ASTEROID = 10004,
  FOUND_DEEPSKY_OBJECT = 10005,  // from the variable-star and deep-sky files
  FOUND_USER_OVERLAY_ELEMENT = 10006,
  FOUND_COMET = 10007,
  FOUND_USER_CATALOGUE_OBJECT = 10008,
  FOUND_IMAGE = 10009,
  FOUND_USNO_A_STAR = 10010,
  FOUND_DAILY_ALMANAC = 10011,
  FOUND_TYCHO_STAR = 10012,  // Tycho or Hipparcos star
  FOUND_ARTIFICIAL_SATELLITE = 10013,
  FOUND_ECLIPSE_MAP_POINT = 10014,
  FOUND_SURFACE_FEATURE = 10015,
  FOUND_MARKING = 10016,  // marking or CCD frame, number 0..11 (11 = CCD frame)
  FOUND_EARTH_MAP_FEATURE = 10017,
  FOUND_STATION = 10018,      // place of a station list
  FOUND_BRIGHT_STAR = 20000,  // by HR number
  FOUND_DATE = 20001,
};

// Where an artificial satellite's found object holds, behind its name, its
// catalogue number with the classification letter (at most 6 characters)
// and its international designator (at most 9).
constexpr int FOUND_SATELLITE_NUMBER_TEXT = 70;
constexpr int FOUND_SATELLITE_DESIGNATOR_TEXT = 77;

constexpr int CLASS_COUNT = 15;

// Display of the 15 object classes of the deep-sky and object layers, one
// array per value so that each can be handed out whole.
struct ClassDisplay {
  int32_t mode_words[CLASS_COUNT];     // bits 0-1: how the class is shown
  int32_t mag_limits[CLASS_COUNT];     // magnitude limit, tenths
  int32_t first_colours[CLASS_COUNT];  // palette indexes of the two columns
  int32_t second_colours[CLASS_COUNT];
  uint16_t low_bounds[CLASS_COUNT];  // field-size range in which the class is drawn
  uint16_t high_bounds[CLASS_COUNT];
};

// Classes of ClassDisplay that the driver and the redraw look at.
constexpr int CLASS_MESSIER = 0;
constexpr int CLASS_NGC = 1;
constexpr int CLASS_PLANETS = 4;
constexpr int CLASS_ASTEROIDS = 8;
constexpr int CLASS_COMETS = 10;
constexpr int CLASS_SATELLITES = 14;

// Layer flags of the chart (layer_flags).
constexpr uint32_t LAYER_IMAGES = 0x10;
constexpr uint32_t LAYER_GSC = 0x20;
constexpr uint32_t LAYER_CATALOGUES = 0x40;

// The layers the driver calls, in one table so that a layer can be put in
// place of another (tests put in layers that draw known objects).  The
// table starts as EMPTY_CHART_LAYERS; the catalogue library puts its layers
// in when it is registered.
struct ChartLayerTable {
  int (*draw_nebula_outlines)(ChartInfo* chart);
  int (*draw_image_tiles)(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi);
  int (*draw_image_list)(ChartInfo* chart, const char* list_name, int use_chart_range);
  int (*draw_eclipse_map)(ChartInfo* chart);
  int (*draw_markings)(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi);
  void (*set_star_label_flags)(ChartInfo* chart);
  int (*draw_tdf_catalogues)(ChartInfo* chart, const char* pattern);
  int (*draw_geo_map)(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, int bands);
  int (*compute_parallax_vector)(ChartInfo* chart);
  int (*draw_gsc_stars)(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi);
  int (*draw_tycho_level)(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, int level);
  int (*draw_usno_catalogues)(ChartInfo* chart);
  int (*draw_lmp_objects)(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, int large);
  int (*draw_rngc_objects)(ChartInfo* chart);
  int (*draw_overlay)(ChartInfo* chart, const char* name);
};

// The engine's own layers only: the markings and the eclipse map
// (eclipse_map_layer) are drawn; every catalogue layer draws nothing and
// reports its data missing (-1; 0 for the image tiles, the user catalogues,
// the USNO-A stars and the parallax vector, which report nothing else) and
// the label flags are left as they are.
extern const ChartLayerTable EMPTY_CHART_LAYERS;
extern ChartLayerTable CHART_LAYERS;

// The user overlay that object tracks are appended to, and the colour bit
// of append_overlay_polyline that makes a polyline a tick-marked track.
inline constexpr const char* TRACK_OVERLAY_FILE = "tracks.uov";
inline constexpr int TRACK_TICK_MARKS = 0x100;

// The tick marks of a track element: the chart's two track values, the UT
// date of the first point and the step between points (days).
struct OverlayTicks {
  int32_t values[2];
  double first_jd;
  double step;
};

// What the engine calls of the catalogue library outside the layer walk.
// Each slot keeps the contract of the catalogue function of the same name.
struct CatalogueServiceTable {
  // The object search: 0 found; -1 not found; -2 an unknown code.
  int (*find_object)(ChartInfo* chart, int32_t code, const char* text, double* out);
  // A null name writes the expanded-plate cache and frees it.  0.
  int (*touch_image_cache)(int capacity, const char* name);
  // The mouse-drawn figure (x1, y1, x2, y2; y from the top) as an element of
  // the chart's current user overlay, drawn at once.  0.
  int (*add_drawn_overlay_element)(ChartInfo* chart, const int16_t points[4], const char* text);
  // Recolours (negative code: deletes) the picked user-overlay element.  1,
  // or 0 when the overlay file cannot be opened.
  int (*set_overlay_element_colour)(ChartInfo* chart, int code);
  // Reads or writes one field of an overlays.nam record.  0; -1 for an
  // unsupported column, -2 when the list cannot be opened, -3 for an index
  // outside the list.
  int (*edit_overlay_list_field)(char* text, int index, int column);
  // The search by free text: 0 found, else the last failure.
  int (*find_object_by_name)(ChartInfo* chart, const char* text, double* out);
  // The deep-sky symbol of a symbol type at (x, y), radius r pixels; the
  // type's legend bit.
  int (*draw_deepsky_symbol)(ChartInfo* chart, int type, int x, int y, int r);
  // Copies the USNO-A stars of a box (degrees) from the folder list and the
  // catalogue discs in the drive to out, asking for each disc.  0 done, -3
  // cancelled.
  int (*extract_usno_a_with_disc_prompts)(int drive, const char* list, double ra, double dec, double width,
                                          double height, std::FILE* out, const char* prompt_template);
  // The disc mask of the USNO-A zones a field of that height needs.
  int (*usno_a_discs_needed)(double dec, double height);
  // The line of the observatory with that three-character code from the
  // station list into line (size bytes).  0; -1 a bad code or no list; -2
  // not listed.
  int (*find_observatory_line)(const char* code, char* line, size_t size);
  // Appends one polyline element of count (reversed RA, dec) pairs to the
  // user overlay file; colour bit 0x100 makes it tick-marked, the ticks
  // following `ticks`.  0; -1 when it cannot be written.
  int (*append_overlay_polyline)(const char* file, int colour, int count, const double* points,
                                 const OverlayTicks* ticks);
  // The place a user typed as an observing site (ZIP code, observatory
  // code, place name or city and state): 1 found, with the latitude and the
  // longitude (west positive) in degrees; -1 not found.
  int (*find_place_by_name)(const char* text, double* latitude, double* longitude, int unused);
  // The record readers of the catalogue files (catalogues/search/record_lookups.h,
  // catalogues/search/compressed_text_records.h) for the layers that cannot call the catalogues.
  int (*read_fixed_record)(const char* path, char* out, size_t out_size, long length, long index, long header);
  int (*read_fixed_record_f)(std::FILE* file, char* out, size_t out_size, long length, long index, long header);
  int (*read_column_record)(const char* path, char* out, size_t width, int i);
  int (*load_compressed_record)(const char* path, char* out, size_t record_length, int i);
  // "%.0lf" of value with ',' between groups of three digits.  0.
  int (*format_thousands)(char* out, size_t out_size, double value);
  // Moves the first image of the list that is on the chart to its end: the number on the chart, -1 no list.
  int (*cycle_image_list)(ChartInfo* chart, const char* list_name);
  // Prepares the extractor's files and starts it for a field of width x height arc-minutes: 0, -1 no environ.dat.
  int (*request_dss_image)(ChartInfo* chart, const double* position, const char* options, double width, double height);
  // Deletes the extracted images and realsky.dat: 0, -1 when realsky.dat cannot be opened.
  int (*purge_realsky_cache)();
  // Appends a plate's line to realsky.dat, its centre to centre: 0, the header's failure, -2 not appended.
  int (*add_plate_to_realsky_index)(const char* fits_name, int flag, double* centre);
  // Adds a record for display_name to a list file (marks.nam: finds the
  // one of that name); entry holds a file-name template and receives the
  // file name chosen.  0; -1 when the list cannot be opened or rewritten.
  int (*add_list_entry)(char* entry, size_t size, const char* list_name, const char* display_name);
  // Rebuilds a user-catalogue list from the definitions that match the
  // pattern (all of them with all_flag).  0; -1 when it cannot be written.
  int (*rebuild_tdf_list)(const char* list_file, const char* pattern, int all_flag);
  // 1 when the data files of a layer that a menu item switches on
  // (LayerData) are found on the data folders, else 0.
  int (*layer_data_installed)(int layer);
};

// The layers whose data may be missing from an installation.
enum LayerData : int {
  LAYER_DATA_GSC = 0,              // the GSC stars and their non-stellar objects
  LAYER_DATA_NEBULA_OUTLINES = 1,  // the outlines of the nebulae
};

// With nothing registered no object is found (-1), there is no image cache
// to write (0), no user overlay to add to (0) or recolour (0) and no overlay
// list (-2); no deep-sky symbol is drawn (0); a USNO-A extraction copies
// nothing and ends as a cancelled one (-3), needing no disc (0); there is
// no station list (-1); no polyline can be appended (-1, and the debug log
// says so); no place is found (-1); no record is read (-1, the output
// empty) and numbers are written without separators; there is no image
// list to cycle, no extractor to ask, no plate cache to purge and no plate
// index to add to (-1 each); no list entry is added and no catalogue list
// rebuilt (-1); no layer data is installed (0).
extern const CatalogueServiceTable EMPTY_CATALOGUE_SERVICES;
// The table in use; it starts as EMPTY_CATALOGUE_SERVICES.
extern CatalogueServiceTable CATALOGUE_SERVICES;

// overlay_selected: the four built-in overlays come first; a user overlay
// is selected when it is this or above.
constexpr int FIRST_USER_OVERLAY = 4;

// Catalogue codes of find_object used outside the search.
constexpr int32_t FIND_SOLAR_SYSTEM_BODY = 0x102E;  // body number 0..95
constexpr int32_t FIND_MINOR_BODY = 0x1007;         // an asteroid or comet
constexpr int32_t FIND_VARIABLE_STAR = 0x100A;      // a GCVS designation

// The 220-entry variable-star type table (from the checked heap), built on
// the first variable star drawn; null until then and after shutdown.
extern uint8_t* var_type_table;

// Copies text from outside the program (catalogue names and notes, user
// files) for a line of the list file, with every '^' left out so that it
// cannot make a link in the information window; cut to size - 1
// characters.  Returns out.
inline char* copy_list_text(char* out, size_t size, const char* text) {
  if (size == 0) return out;
  size_t n = 0;
  for (; text && *text && n + 1 < size; ++text)
    if (*text != '^') out[n++] = *text;
  out[n] = '\0';
  return out;
}
