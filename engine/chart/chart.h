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
  int32_t real_font;         // nonzero: printable text in the chart's real font (Greek and extras as glyphs)
  int32_t sky_dimming;       // tenths of a magnitude the sky of the last drawing took from the night sky's limit
  int32_t star_size_offset;  // added to every size class while the chart's limit is lowered by the sky
};

// The observer: where the chart is seen from, and the air above that place.
struct ChartObserver {
  double site_longitude;      // east positive
  double site_latitude;       // north positive
  double site_height;         // metres above sea level
  double temperature;         // air temperature for refraction, degrees C
  double humidity;            // relative humidity, per cent
  double pressure;            // air pressure for refraction, bar
  int32_t geocentric;         // nonzero: the observer is at the Earth's centre
  int32_t home_body;          // body number of the observer's body (3 = Earth)
  char home_object_name[50];  // comet or asteroid the observer stands on; empty = none
};

// The animation: how the chart steps on in time by itself.
struct ChartAnimation {
  double interval;      // seconds between real-time animation steps
  uint32_t flags;       // ANIMATION_ON, ANIMATION_REAL_TIME (engine/pipeline/redraw.h); 4 telescope-marker updates
  int32_t spare_value;  // fourth value of the animation line of mark files, kept and saved, not used
};

// The printer: the page the chart is printed on.
struct ChartPrinter {
  // The printer's resolution as the print dialog last told it:
  // [PRINTER_DPI_X], [PRINTER_DPI_Y] dots per inch; the first and the last
  // are kept and saved with it, not used.
  std::array<int32_t, 4> device_caps;
  std::array<int32_t, 2> page;          // [PRINTER_PAGE_LANDSCAPE] the landscape flag; the second kept, not used
  std::array<int32_t, 2> output;        // [PRINTER_OUTPUT_POSTSCRIPT_DEVICE] the PostScript interpreter's device
  std::array<int32_t, 4> page_margins;  // hundredths of an inch
  char name[20];                        // the printer's name
  char port[30];                        // the port it prints to
};

// Slots of ChartPrinter's arrays.
constexpr int PRINTER_DPI_X = 1;
constexpr int PRINTER_DPI_Y = 2;
constexpr int PRINTER_PAGE_LANDSCAPE = 0;
constexpr int PRINTER_OUTPUT_POSTSCRIPT_DEVICE = 1;

// The eclipse: the elements of a solar eclipse and how its Earth map is drawn.
struct ChartEclipse {
  BesselianElements* elements;   // owned, or null
  double mark_step;              // Earth map: minutes between time bands and labels, 0 none
  int32_t flags;                 // 1 visible at the centre only, 2 no umbra; bits 2-3 the map's time-mark style
  int32_t cell_divisor;          // Earth map: the cell is the smaller chart side over this
  int32_t label_interval;        // Earth map: a time label every this many bands; 0 no labels
};

struct ChartInfo {
  ChartObserver observer;
  // frame, selection, redraw, time
  // The CCD or eyepiece frame: [CCD_FRAME_RA], [CCD_FRAME_DEC] its centre,
  // [CCD_FRAME_WIDTH], [CCD_FRAME_HEIGHT] its size in degrees.
  std::array<double, 4> ccd_frame;
  std::array<double, 2> last_pick_position;  // (RA, dec) of the selected object before the last selection
  std::array<std::array<double, 2>, 2> selected_positions;  // previous, current selected object
  std::array<double, 2> drawn_centre;                       // centre of the last drawn chart
  double jd;                                                // time of the chart, UT
  double time_step;                                         // step of the time commands and the animation, days
  double zoom_level;                                        // 1..20, fractional between whole levels
  double time_zone;                                         // hours added to UT for display, or a time-scale code
  double motion_line_days;                                  // length of the motion lines of moving bodies, days
  double best_distance;                                     // best hit distance of an identify pass, pixels
  double lower_bound;                                       // distance below which hits are ignored
  std::array<std::array<double, 2>, 3> display_limits;      // three (low, high) field-size ranges
  void* tycho_block;                                        // block of the Tycho/Hipparcos layer, owned
  double tycho_motion_factor;                               // radians of displacement per unit of stored proper motion
  double last_approach_jd;                                  // 0 when none
  std::array<uint32_t, 3> background_colours;               // 0x00BBGGRR
  std::array<uint32_t, 3> planet_map_rgb;                   // colour scaling of planet surface maps
  std::array<double, 2> astrometry_offsets;                 // arcseconds, RA on the sky and dec
  double panning_step;                                      // fraction of the field
  ChartAnimation animation;
  double view_time_origin;   // time origin of the moving viewpoint
  double view_stamp;         // JD to which the moving viewpoint was last advanced
  double grs_longitude;      // longitude of Jupiter's Great Red Spot, degrees
  int32_t overlay_text_set;  // user overlays: text codes of their elements are this x 16 + the element's code
  std::array<double, 2> planet_grid_spacing;          // longitude, latitude lines on planet discs, degrees
  double rescale;                                     // rescale factor of the chart
  double default_epoch;                               // epoch of typed and listed positions
  std::array<double, 2> usno_extract_size;            // width, height of a USNO-A extraction, arcminutes
  std::array<double, 3> view_offset;                  // moving viewpoint: its offset
  std::array<double, 3> view_velocity;                // its velocity
  std::array<double, 3> view_acceleration;            // its acceleration
  std::array<std::array<double, 3>, 3> view_vectors;  // towards the centre, its east, its north
  std::array<double, 10> aperture_list;               // aperture diameters of the instrument list
  double ccd_frame_angle;                             // position angle of the CCD frame
  double inversion_angle;                             // rotation of the chart
  std::array<double, 2> drawn_dates;                  // JD the bodies were last drawn for; JD of the last drawn chart
  double ccd_focal_length;                            // focal length of the CCD's telescope, inches
  // The CCD camera: [CCD_CAMERA_COLUMNS], [CCD_CAMERA_ROWS] its pixels,
  // [CCD_CAMERA_CODE] the camera, which picks its built-in guider chip.
  std::array<int32_t, 3> ccd_camera;
  int32_t aperture_count;                   // entries used in aperture_list
  std::array<uint32_t, 2> asteroid_limits;  // asteroid display limits
  uint32_t ephem_columns;                   // column mask of ephemeris listings
  int32_t asteroid_epoch;                   // 0: the fixed asteroid data set; else the JD of elements built from MPCORB
  void* held_block;                         // block handed out as PARAM_HELD_BLOCK
  ChartEclipse eclipse;
  double planet_map_density;                   // contrast value of planet surface maps
  std::array<int32_t, 21> zoom_widths;         // field width of zoom level i, milli-arcseconds
  int32_t tick_size;                           // 1e-5 degree
  std::array<uint32_t, 2> encoder_resolution;  // steps per turn
  // What the date information text shows: [DATE_TEXT_FLAGS] 1 the bodies'
  // lines, 2 without the planets' moons, 4 the calendars; the brightness
  // limits of the minor bodies and of the comets listed; the moon phases
  // listed; the hours of Jupiter's moon events; the last is kept, not used.
  std::array<int32_t, 6> date_text_options;
  std::array<int32_t, 2> planet_contrast;  // low, high
  int32_t label_option;                    // fifth value of the asteroid-label line of mark files
  int32_t image_cache_size;                // capacity of the decompressed-image cache
  int32_t image_invert;                    // nonzero: sky-survey images are inverted
  std::array<int32_t, 2> image_limits;     // the two limits of sky-survey images
  void* comet_bitmap;                      // comets drawn in the last redraw, owned by the comet layer
  char current_overlay_file[13];           // file name of the selected user overlay
  void* asteroid_list;                     // asteroids drawn in the last redraw, owned by the asteroid layer
  void* satellite_block;                   // artificial-satellite data, owned
  int32_t asteroid_label_mode;             // label of asteroids whose class asks for labels
  int32_t dialog_colour_mode;              // the colour dialog's scheme choice, kept with the colours
  int32_t border_label_sides;              // border labels when printing: bits 1-8 the sides, 16 in the margin
  int32_t planet_night_brightness;         // night side of planet maps, per cent (0..100)
  int32_t asteroid_label_spare;   // second value of the asteroid-label line of mark files, kept and saved, not used
  int32_t whole_zoom_levels;      // nonzero: zoom levels are rounded to whole numbers
  int32_t list_pass_count;        // objects written by the current list pass
  int32_t planet_flags;           // planet drawing flags
  int32_t ephem_dark_depression;  // the sky counts as dark with the Sun this far below the horizon, 0.01 degree
  int32_t fixed_mag_limits;       // nonzero: the magnitude limits do not follow the zoom
  int32_t satellite_label_kind;   // artificial satellites labelled by 0 name, 1 catalogue number, 2 designator
  int32_t outline_shade_high;     // upper blend weight (of 256) of nebula-outline shades
  int32_t outline_shade_low;      // lower blend weight
  int32_t scope_baud;             // telescope serial speed
  int32_t no_abort;               // nonzero: the abort poll never stops this chart
  int32_t earth_map_mode;         // nonzero: the chart is a map of the Earth
  std::array<int32_t, 2> selected_kinds;    // previous, current selected object
  std::array<int32_t, 2> selected_numbers;  // their numbers
  uint32_t active_label_flags;              // star-label flags in force at the current zoom
  int32_t data_drive;                       // letter of the first data drive
  int32_t mag_text;                         // magnitude-label option
  int32_t gsc_match_limit;                  // a GSC star farther than this from a catalogue star is not the same star
  int32_t legend_layout;                    // the legend layout word
  int32_t place_format;                     // format of longitudes, latitudes and heights; 16 imperial units
  std::array<int32_t, 2> anim_counts;       // entries of the ephemeris list, steps of object tracks
  // [INSTALLED_COMPONENTS] the data components the installer put in; the
  // second is kept and saved, not used.
  std::array<uint32_t, 2> install_state;
  OutputDevice* device;                    // the drawing target, owned
  char zone_name[10];                      // name of the time zone shown with times
  int32_t star_mag_limit;                  // faintest star drawn, tenths of a magnitude
  int32_t width;                           // chart size, pixels
  int32_t height;                          // pixels
  uint32_t display_flags;                  // the markings word: 1 cross-hair, 4 border, 0x4000 legend
  uint32_t zoomed_in_flags;                // display flags that take effect only when zoomed in
  int32_t identify_pass;                   // 1 during identify and list passes
  int32_t wrap_pass;                       // set during the second pass of a chart across RA 0
  int32_t zenith_mode;                     // 0 celestial north up, 1 zenith, 2 ecliptic north, 3 galactic north
  int32_t julian_flag;                     // calendar of dates
  int32_t position_format;                 // format of right ascensions and declinations
  int32_t zoom_step;                       // whole zoom level used by the layers
  int32_t freeze_zoom_step;                // nonzero: drawing passes leave zoom_step unchanged
  int32_t inversion;                       // INVERSION_TURNED, INVERSION_MIRRORED
  ClassDisplay class_display;              // how each of the 15 object classes is shown
  std::array<int32_t, 2> track_frequency;  // object-track marks
  int32_t scope_port;                      // telescope serial port
  int32_t scope_type;                      // telescope protocol
  int32_t ccd_frame_flags;                 // how the CCD frame is drawn
  int32_t overlay_selected;                // selected user overlay
  int32_t overlay_colour;                  // colour of new overlay elements
  int32_t overlay_mode;                    // drawing mode of the selected user overlay
  int32_t cursor_readout;                  // cursor position shown in the legend
  int32_t scope_cmd_delay;                 // ms
  int32_t overlay_circle_radius;           // user overlays: radius of their circles, arcminutes; 0 their own
  uint32_t remarks_sections;               // sections already written by the current information text
  int32_t azimuth_convention;              // nonzero: azimuths counted from the south
  int32_t horizon_flags;                   // 1 ground fill, 2 landscape (of the horizon marking)
  uint32_t ground_colour;                  // 0x00BBGGRR
  int32_t scope_timeout;                   // seconds
  int32_t list_mag_limit;                  // magnitude limit of list passes
  int32_t colour_by_spectrum;              // nonzero: star colours by spectral class
  int32_t legend_flags;                    // legend items shown
  int32_t follow_object;                   // 0 none, body + 1, 999 satellite, -1 asteroid or comet, -2 horizon position
  int32_t nebula_outline_flags;            // NEBULA_OUTLINES_SHOWN, NEBULA_OUTLINES_BROKEN
  uint32_t extra_marking_flags;            // the second markings word: MARK2_* (engine/chart/marking_records.h)
  uint32_t drawn_overlay_bits;             // what the current redraw drew, for the legend
  uint32_t layer_flags;                    // 0x10 sky-survey images, 0x40 catalogue layers
  AbortCallback abort_callback;            // abort poll of long drawing; nonzero = stop
  ChartPrinter printer;
  std::array<int32_t, 20> element_colours;     // palette index of each chart element (ELEMENT_*)
  int32_t default_epoch_kind;                  // letter of the epoch system of default_epoch
  std::array<char*, 10> captions;              // owned caption texts
  char* tle_file_name;                         // owned name of the satellite-elements file
  std::FILE* list_file;                        // output of the current list pass, or null
  std::array<int16_t, 9> orientation_vectors;  // view_vectors x 32767, truncated
  // [SIZE_BASE_LINE_WIDTH] the base line width from which each drawing
  // pass derives line_width_unit; the default galaxy axis ratio is
  // 255 x [SIZE_BASE_GALAXY_MINOR] / that.
  std::array<uint32_t, 2> size_bases;
  int32_t line_width_unit;                           // device pixels
  int32_t motion_line_years;                         // years of the proper-motion lines of Tycho/Hipparcos stars
  FoundObject found;                                 // result block of identify passes
  ProjectionInfo projection;                         // the projection of the chart
  std::array<MarkingInfo, MARKING_COUNT> markings;   // the grid-marking records
  char* satellite_magnitudes;                        // owned standard-magnitude table of the satellites, or null
  uint32_t satellite_magnitudes_size;                // bytes of satellite_magnitudes
  // The Sun's centre 6, 12 and 18 degrees below the horizon (civil, nautical
  // and astronomical twilight) in the morning, then in the evening: UT
  // Julian dates, 0.0 where the Sun does not reach that altitude.  Written
  // by the rise-and-set computation of the Sun, read by the object texts.
  std::array<double, 6> twilight;
};

// Slots of the chart record's arrays.
constexpr int CCD_FRAME_RA = 0;  // ccd_frame
constexpr int CCD_FRAME_DEC = 1;
constexpr int CCD_FRAME_WIDTH = 2;
constexpr int CCD_FRAME_HEIGHT = 3;
constexpr int CCD_CAMERA_COLUMNS = 0;  // ccd_camera
constexpr int CCD_CAMERA_ROWS = 1;
constexpr int CCD_CAMERA_CODE = 2;
constexpr int DATE_TEXT_FLAGS = 0;  // date_text_options
constexpr int DATE_TEXT_MINOR_BODY_LIMIT = 1;
constexpr int DATE_TEXT_COMET_LIMIT = 2;
constexpr int DATE_TEXT_MOON_PHASES = 3;
constexpr int DATE_TEXT_JUPITER_EVENTS = 4;
constexpr int INSTALLED_COMPONENTS = 0;  // install_state
constexpr int SIZE_BASE_LINE_WIDTH = 0;  // size_bases
constexpr int SIZE_BASE_GALAXY_MINOR = 1;

// Bits of the chart's inversion.
constexpr int32_t INVERSION_TURNED = 1;    // the scale is negated: the chart is turned by 180 degrees
constexpr int32_t INVERSION_MIRRORED = 2;  // the orientation is negated: east and west are swapped

// Bits of the chart's nebula_outline_flags.
constexpr int32_t NEBULA_OUTLINES_SHOWN = 1;   // the nebula-outline layer draws
constexpr int32_t NEBULA_OUTLINES_BROKEN = 2;  // outlines are drawn as broken lines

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

// The eclipse map's time-mark style (0..3) in bits 2-3 of eclipse.flags.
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
