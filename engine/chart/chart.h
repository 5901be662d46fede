// The chart record: everything that makes up one chart (observer, time, zoom
// and projection, what is shown and how, colours, printer and telescope
// settings, the state of an identify pass and the blocks the chart owns),
// and its drawing target.  Nearly every engine function takes the chart
// record first.
//
// The record is plain data: it is zero-filled before the defaults are set
// and copied whole around the RA-wrap pass, and every field that the handle
// interface hands out by address is a fixed-size member of its stated width.
// Angles are radians and times Julian dates unless a field says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "engine/chart/chart_parameters.h"
#include "engine/chart/layer_tables.h"
#include "engine/chart/marking_records.h"
#include "engine/chart/projection_block.h"

struct BesselianElements;
struct ChartInfo;

namespace platform {
class DrawContext;
}

using AbortCallback = int (*)(ChartInfo* chart);

// The drawing target of one chart: a device context for screen and printer,
// or a PostScript file, with the state of the drawing primitives.
struct OutputDevice {
  int32_t star_size_count;  // entries of the star-size table
  int32_t* star_sizes;      // the star-size table
  std::array<int32_t, 2> size_law;
  int32_t drawing_phase;
  int32_t spectral_colours;  // star colours by spectral class while set
  int32_t outline_mode;
  int32_t colour_index;  // current palette index
  int32_t cell_width;    // cell of the bitmap font, pixels
  int32_t cell_height;
  int32_t font_index;     // loaded bitmap font: 0 small, 2 medium, 3 large
  int32_t symbol_glyphs;  // 0: codes 128-150 are planet glyphs; else accented letters
  int32_t text_mode;      // text background mode
  int32_t colour_count;   // 2 monochrome, 16, ...
  int32_t line_style;
  int32_t device_flags;
  int32_t output_kind;  // OUTPUT_SCREEN, OUTPUT_PRINTER or OUTPUT_CALLER_TEXT
  int32_t origin_x;     // device rectangle, pixels
  int32_t width;
  int32_t origin_y;
  int32_t height;
  int32_t text_align;        // alignment used by label placement
  int32_t true_colour;       // nonzero on devices with more than 256 colours
  int32_t xor_mode;          // 1 while the XOR raster operation is selected
  int32_t measuring;         // nonzero: text is measured into label_box, not drawn
  int32_t colour_mode;       // colour scheme of the chart
  int32_t transparent_text;  // nonzero: text always on a transparent background
  int32_t background_index;  // palette indexes of the background and of contrasting text
  int32_t foreground_index;
  uint32_t background_colour;        // 0x00BBGGRR
  uint32_t foreground_colour;        // 0x00BBGGRR
  std::array<int16_t, 4> label_box;  // left, top, right, bottom of the label being placed
  uint8_t* font_bitmap;              // the loaded bitmap font
  std::FILE* ps_file;                // PostScript output, or null
  platform::DrawContext* dc;         // the caller's drawing context, borrowed for one call, or null
  int32_t char_avg_width;            // of the real font measured last, pixels
  int32_t char_text_height;
  int32_t real_font;  // nonzero: printable text in the chart's real font (Greek and extras as glyphs)
  int32_t sky_dimming;  // tenths of a magnitude the sky of the last drawing took from the night sky's limit
  int32_t star_size_offset;  // added to every size class while the chart's limit is lowered by the sky
};

struct ChartInfo {
  // observer, frame, selection, redraw, time
  double site_longitude;  // east positive
  double site_latitude;
  std::array<double, 4> frame_values;        // the CCD or eyepiece frame
  std::array<double, 2> last_pick_position;  // (RA, dec) of the selected object before the last selection
  std::array<std::array<double, 2>, 2> selected_positions;  // previous, current selected object
  std::array<double, 2> drawn_centre;                       // centre of the last drawn chart
  double jd;                                                // time of the chart, UT
  double time_step;                                         // step of the time commands and the animation, days
  double zoom_level;                                        // 1..20, fractional between whole levels
  double time_zone;                                         // hours added to UT for display, or a time-scale code
  double motion_line_days;
  double best_distance;                                 // best hit distance of an identify pass, pixels
  double lower_bound;                                   // distance below which hits are ignored
  std::array<std::array<double, 2>, 3> display_limits;  // three (low, high) field-size ranges
  void* tycho_block;                                    // block of the Tycho/Hipparcos layer, owned
  double tycho_motion_factor;
  double last_approach_jd;                     // 0 when none
  std::array<uint32_t, 3> background_colours;  // 0x00BBGGRR
  std::array<uint32_t, 3> planet_map_rgb;      // colour scaling of planet surface maps
  std::array<double, 2> astrometry_offsets;    // arcseconds, RA on the sky and dec
  double panning_step;                         // fraction of the field
  double anim_interval;                        // seconds between real-time animation steps
  double view_time_origin;
  double view_stamp;     // JD to which the moving viewpoint was last advanced
  double site_height;    // metres above sea level
  double grs_longitude;  // longitude of Jupiter's Great Red Spot, degrees
  int32_t overlay_value;
  std::array<double, 2> planet_values;
  double rescale;
  double default_epoch;  // epoch of typed and listed positions
  std::array<double, 2> usno_a_values;
  std::array<double, 3> view_offset;  // moving viewpoint
  std::array<double, 3> view_velocity;
  std::array<double, 3> view_acceleration;
  std::array<std::array<double, 3>, 3> view_vectors;  // towards the centre, its east, its north
  std::array<double, 10> aperture_list;
  double frame_value_5;
  double inversion_angle;             // rotation of the chart
  std::array<double, 2> drawn_dates;  // JD the bodies were last drawn for; JD of the last drawn chart
  double ccd2_value;
  std::array<int32_t, 3> ccd2_ints;
  int32_t aperture_count;  // entries used in aperture_list
  double temperature;      // degrees C
  double humidity;
  double pressure;  // bar
  std::array<uint32_t, 2> asteroid_limits;
  uint32_t ephem_columns;  // column mask of ephemeris listings
  int32_t asteroid_epoch;  // 0: the fixed asteroid data set; else the JD of elements built from MPCORB
  void* held_block;
  BesselianElements* eclipse_elements;   // owned, or null
  double eclipse_mark_step;              // eclipse map: minutes between time bands and labels, 0 none
  double planet_contrast_value;
  std::array<int32_t, 21> zoom_widths;         // field width of zoom level i, milli-arcseconds
  int32_t tick_size;                           // 1e-5 degree
  std::array<uint32_t, 2> encoder_resolution;  // steps per turn
  std::array<int32_t, 6> quick_info_values;
  int32_t anim_int;
  std::array<int32_t, 2> planet_contrast;  // low, high
  int32_t label_option;
  int32_t image_cache_size;
  int32_t image_invert;
  std::array<int32_t, 2> image_limits;
  void* comet_bitmap;  // comets drawn in the last redraw, owned by the comet layer
  char current_overlay_file[13];
  void* asteroid_list;    // asteroids drawn in the last redraw, owned by the asteroid layer
  void* satellite_block;  // artificial-satellite data, owned
  int32_t label_value_1;
  int32_t colour_mode_2;
  int32_t legend_value_3;
  int32_t planet_map_value;
  int32_t label_value_2;
  int32_t whole_zoom_levels;  // nonzero: zoom levels are rounded to whole numbers
  int32_t list_pass_count;    // objects written by the current list pass
  int32_t planet_flags;
  int32_t ephem_value_2;
  int32_t fixed_mag_limits;  // nonzero: the magnitude limits do not follow the zoom
  int32_t label_value_4;
  int32_t outline_value_4;  // upper blend weight (of 256) of nebula-outline shades
  int32_t outline_value_3;  // lower blend weight
  int32_t eclipse_cell_divisor;  // eclipse map: the cell is the smaller chart side over this
  int32_t geocentric;  // nonzero: the observer is at the Earth's centre
  int32_t scope_baud;
  int32_t eclipse_flag;  // 1 visible at the centre only, 2 no umbra; bits 2-3 the map's time-mark style
  int32_t no_abort;                       // nonzero: the abort poll never stops this chart
  int32_t earth_map_mode;                 // nonzero: the chart is a map of the Earth
  std::array<int32_t, 2> selected_kinds;  // previous, current selected object
  std::array<int32_t, 2> selected_numbers;
  uint32_t active_label_flags;
  int32_t data_drive;  // letter of the first data drive
  int32_t mag_text;
  int32_t gsc_ppm_value;
  int32_t legend_value_2;  // the legend layout word
  int32_t format_flags_2;
  std::array<int32_t, 2> anim_counts;
  std::array<uint32_t, 2> galaxy_size_values;
  OutputDevice* device;       // the drawing target, owned
  char zone_name[10];         // name of the time zone shown with times
  char home_object_name[50];  // comet or asteroid the observer stands on; empty = none
  int32_t star_mag_limit;     // faintest star drawn, tenths of a magnitude
  int32_t width;              // chart size, pixels
  int32_t height;
  uint32_t display_flags;  // the markings word: 1 cross-hair, 4 border, 0x4000 legend
  uint32_t zoomed_in_flags;
  int32_t identify_pass;  // 1 during identify and list passes
  int32_t wrap_pass;      // set during the second pass of a chart across RA 0
  int32_t zenith_mode;    // 0 celestial north up, 1 zenith, 2 ecliptic north, 3 galactic north
  int32_t julian_flag;    // calendar of dates
  int32_t format_flags_1;
  int32_t home_body;    // body number of the observer's body (3 = Earth)
  int32_t zoom_step;    // whole zoom level used by the layers
  int32_t view_value;   // nonzero: drawing passes leave zoom_step unchanged
  int32_t inversion;    // 1 mirrors the scale, 2 the orientation
  uint32_t anim_flags;  // 2 the chart follows the clock, 4 telescope-marker updates
  ClassDisplay class_display;
  std::array<int32_t, 4> printer_values;  // the second and third are dots per inch, x and y
  std::array<int32_t, 2> printer_box;     // the first is the landscape flag
  std::array<int32_t, 2> track_frequency;
  int32_t scope_port;
  int32_t scope_type;
  int32_t ccd_frame_flags;
  int32_t overlay_selected;
  int32_t overlay_colour;  // colour of new overlay elements
  int32_t overlay_mode;
  int32_t cursor_readout;
  int32_t scope_cmd_delay;  // ms
  int32_t overlay_value_2;
  uint32_t remarks_sections;  // sections already written by the current information text
  int32_t azimuth_convention;
  int32_t horizon_flags;   // 1 ground fill, 2 landscape (of the horizon marking)
  uint32_t ground_colour;  // 0x00BBGGRR
  int32_t scope_timeout;   // seconds
  int32_t list_mag_limit;
  int32_t colour_by_spectrum;
  int32_t legend_flags;
  int32_t follow_object;  // 0 none, body + 1, 999 satellite, -1 asteroid or comet, -2 horizon position
  int32_t outline_value_1;
  std::array<int32_t, 2> printer_extra;  // the second is the PostScript interpreter's device index
  uint32_t mark2_flags;                  // 16 CCD frames, 32 finder rings, 64 CCD pixel grid
  uint32_t drawn_overlay_bits;
  uint32_t layer_flags;  // 0x10 sky-survey images, 0x40 catalogue layers
  AbortCallback abort_callback;
  std::array<int32_t, 4> print_margins;  // hundredths of an inch
  std::array<int32_t, 20> element_colours;
  int32_t default_epoch_kind;      // letter of the epoch system of default_epoch
  std::array<char*, 10> captions;  // owned caption texts
  char* tle_file_name;             // owned name of the satellite-elements file
  std::FILE* list_file;            // output of the current list pass, or null
  char printer_name[20];
  char printer_port[30];
  std::array<int16_t, 9> orientation_vectors;  // view_vectors x 32767, truncated
  std::array<uint32_t, 2> galaxy_size_values_2;
  int32_t line_width_unit;  // device pixels
  int32_t outline_value_5;  // years of the proper-motion lines of Tycho/Hipparcos stars
  FoundObject found;        // result block of identify passes
  ProjectionInfo projection;
  std::array<MarkingInfo, MARKING_COUNT> markings;
  char* satellite_magnitudes;  // owned standard-magnitude table of the satellites, or null
  uint32_t satellite_magnitudes_size;
  int32_t eclipse_label_interval;  // eclipse map: a time label every this many bands; 0 no labels
  // The Sun's centre 6, 12 and 18 degrees below the horizon (civil, nautical
  // and astronomical twilight) in the morning, then in the evening: UT
  // Julian dates, 0.0 where the Sun does not reach that altitude.  Written
  // by the rise-and-set computation of the Sun, read by the object texts.
  std::array<double, 6> twilight;
};

static_assert(std::is_standard_layout_v<ChartInfo> && std::is_trivially_copyable_v<ChartInfo>,
              "the chart record is plain data");
static_assert(std::is_standard_layout_v<OutputDevice> && std::is_trivially_copyable_v<OutputDevice>,
              "the output device is plain data");

// Entries of the chart's element colours (element_colours).
constexpr int ELEMENT_STAR_NAME = 8;     // Bayer letters and common names of stars
constexpr int ELEMENT_FLAMSTEED = 9;     // Flamsteed numbers
constexpr int ELEMENT_STAR_NUMBER = 10;  // catalogue numbers and magnitudes of stars
constexpr int ELEMENT_BORDER = 11;
constexpr int ELEMENT_EYEPIECE = 12;
constexpr int ELEMENT_TRACK = 13;  // object tracks and the fourth built-in overlay
constexpr int ELEMENT_CCD = 14;
constexpr int ELEMENT_CURSOR = 16;
constexpr int ELEMENT_FINDER_RINGS = 17;

// The eclipse map's time-mark style (0..3) in bits 2-3 of eclipse_flag.
constexpr int ECLIPSE_MAP_OPTION_SHIFT = 2;
constexpr int32_t ECLIPSE_MAP_OPTION_MASK = 3 << ECLIPSE_MAP_OPTION_SHIFT;

// ---------------------------------------------------------------- asteroid data

// The counts of the asteroid data set and the data edition (6, 7 or 8) by
// which the catalogue readers pick their file versions.  A missing asteroid
// file leaves them as they were.
extern long asteroid_record_count;  // at most 32760
extern long numbered_asteroid_count;
extern int data_edition;

constexpr long MAX_ASTEROID_RECORDS = 32760;
constexpr long ASTORB_RECORD_BYTES = 265;
