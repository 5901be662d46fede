// The information text of an identified object: the remarks file
// "remarks.txt" in the working folder, the dispatcher that writes it for the
// chart's FoundObject, its output primitive, the notes files with their
// date macros, the canned templates and the two position printers.
//
// The remarks text is plain lines with a light mark-up: a span between two
// '^' is emphasised, and such a span that holds "//" is a link whose part
// after the "//" is a command string.  Only the program's own writers make
// marks: text from outside (catalogue records and notes, user files,
// element-file names) goes through remarks_print_outside, which leaves every
// '^' out.
//
// The writers for the catalogues and the solar-system bodies live in the
// layers above the engine; the dispatcher reaches them through
// INFO_TEXT_SERVICES, which those layers fill when they are registered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"

struct BesselianElements;
struct ChartInfo;

// The remarks file's name, in the working folder.
inline constexpr char REMARKS_FILE_NAME[] = "remarks.txt";

// The open remarks file while show_remarks runs, else null.
extern std::FILE* REMARKS_FILE;

// The found object as it was when the remarks file was last written, with
// what the text also depends on: the chart's time, the language and the data
// set.  show_remarks leaves the file alone only when all of these are the
// same again.
struct LastRemarks {
  FoundObject found;
  double jd;
  int language;
  int edition;
  char data_dirs[DATA_DIR_LIST_SIZE];
};
extern LastRemarks LAST_REMARKS_OBJECT;

// The reference date of the date macros in notes: the chart's time, set by
// show_remarks for every object it writes.  0 until then.
extern double REMARKS_REFERENCE_JD;

// Sections of the information text already written (the chart's
// remarks_sections).
constexpr uint32_t SECTION_NSV = 0x001;
constexpr uint32_t SECTION_GCVS = 0x002;
constexpr uint32_t SECTION_HD = 0x004;
constexpr uint32_t SECTION_PGC = 0x008;
constexpr uint32_t SECTION_GSC = 0x010;
constexpr uint32_t SECTION_NGC2000 = 0x020;
constexpr uint32_t SECTION_BSC = 0x040;
constexpr uint32_t SECTION_SAO = 0x080;
constexpr uint32_t SECTION_PPM = 0x100;
constexpr uint32_t SECTION_DOUBLE = 0x200;
constexpr uint32_t SECTION_DEEPSKY = 0x400;
constexpr uint32_t SECTION_PLANETARY = 0x800;
constexpr uint32_t SECTION_NEBULA_LIST = 0x1000;

// Writes the information text of the chart's found object into
// "remarks.txt" (working folder), unless the file already holds it.  1.
int show_remarks(ChartInfo* chart);

// printf into the remarks file: the number of characters written, or 0
// (nothing written) while no information text is open.
int remarks_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes text from outside the program into the remarks file with every
// '^' left out.  The number of characters written.
int remarks_print_outside(const char* text);
// Prints a text that format_text made; a text that could not be made (it is
// missing, or its conversions are not those of its callers) goes to the
// debug log with its number instead.
void remarks_print_text(int number, const std::optional<std::string>& text);

// Prints the notes section of id from the notes file `name` (folder "text\"
// unless the name has one; extension ".not", then the continuations ".no1" to
// ".no9" while they exist; the language variant of each first).  The number
// of text lines printed.
int show_notes(const char* name, const char* id);
// show_notes with the number written as "%ld".
int show_notes_by_number(const char* name, long number);

// The longest notes line read, without its terminator.
constexpr int NOTES_LINE_CHARS = 89;

// Expands the date macros "$JDepoch,period,offset$" of the line in place,
// each to the first 17 characters of the date text of the next event after
// REMARKS_REFERENCE_JD.  The line is left as it stands when it holds a
// "$JD" without a closing '$' or when the expanded line would not fit into
// `size` bytes; a macro whose numbers cannot be read stays as it is.  The
// notes name has no effect.  0.
int expand_jd_macros(const char* notes_name, char* line, size_t size);
// The date of the next event of a periodic phenomenon after the reference
// date j: (ceil((j - epoch) / period) + offset) * period + epoch.
double next_event_jd(double j, double epoch, double period, double offset);

// Prints the canned template of key (the first of "text\Xcanned2.dat",
// "text\ecanned2.dat", "text\Xcanned.dat", "text\ecanned.dat" that holds the
// section "~key", X being the language letter) for the record into the
// remarks file.  0.
int show_canned_text(const char* key, const char* record);

// Prints position (reversed RA, dec) through texts 287 and 288 with the
// format flags and precision (radians).
void show_position(const double position[2], int format_flags, double precision);
// Prints the mean place of date of the J2000 position at the chart's time
// and, for an observer on the Earth, the apparent place.
void print_place_of_date(ChartInfo* chart, const double position[2]);

// The results of the rise, transit and set of the found object (one
// passage: from its lowest before to its lowest after the transit nearest
// the drawn time).  A body whose declination moves may rise in a passage
// and then stay up, or set and then stay down: that passage has the one
// event and the transit.
enum RiseSetResult : int {
  RISES_AND_SETS = 0,           // rise, set and transit written
  STAYS_UP = 1,                 // transit only
  STAYS_DOWN = -1,              // transit = the drawn time
  RISE_SET_NOT_APPLICABLE = -2, // nothing written
  RISES_ONLY = 2,               // rise and transit written; it does not set in the passage
  SETS_ONLY = 3,                // transit and set written; it did not rise in the passage
};

// What the dispatcher and the object description call of the layers above
// the engine.  Each slot keeps the contract of the function of the same
// name in its layer; the empty table gives what a missing catalogue or body
// gives (nothing written, "not found", "does not apply").
struct InfoTextServiceTable {
  // -- the catalogues
  // Formats the template that follows the file's position for the record:
  // into text (size bytes) when text is not null, else into the remarks
  // file.  own_template: the template is the program's own (a canned text),
  // whose mark-up is kept.  0.
  int (*format_record_template)(char* text, size_t size, const char* record, std::FILE* file, const double* position,
                                int own_template);
  void (*show_marking_remarks)(ChartInfo* chart);
  void (*show_gsc_remarks)(ChartInfo* chart, int region, long number);
  void (*show_image_header)(ChartInfo* chart);
  void (*show_hipparcos_remarks)(ChartInfo* chart, long hip);
  void (*show_tycho_extension_remarks)(ChartInfo* chart);
  void (*show_ppm_remarks)(ChartInfo* chart, long ppm);
  void (*show_sao_remarks)(ChartInfo* chart, long sao);
  void (*show_hd_remarks)(ChartInfo* chart, long hd);
  void (*show_bsc_remarks)(ChartInfo* chart, long hr);
  void (*show_nsv_remarks)(ChartInfo* chart, long nsv);
  void (*show_gcvs_remarks)(ChartInfo* chart, int constellation, long number);
  void (*show_ngc2000_notes)(ChartInfo* chart, long number);
  void (*show_pgc_remarks)(ChartInfo* chart, long pgc);
  // The revised NGC/IC record of number with its letter into out: 0, or
  // negative when there is none.
  int (*read_rngc_record)(long number, char letter, char* out, size_t size);
  void (*show_pk_remarks)(ChartInfo* chart, const char* name);
  void (*show_nebula_list_remarks)(ChartInfo* chart, long number);
  void (*show_deepsky_remarks)(ChartInfo* chart, int object_class, long number);
  // The user-catalogue object's remarks (text null) or description lines
  // appended to text (size bytes).  0.
  int (*show_tdf_remarks)(ChartInfo* chart, char* text, size_t size);
  void (*show_realsky_plate_remarks)(ChartInfo* chart);
  void (*show_planet_feature_remarks)(ChartInfo* chart, const FoundObject* found);
  void (*show_almanac)(ChartInfo* chart);
  void (*show_date_text)(ChartInfo* chart);
  // The constellation 0..87 of a position (true RA, dec of the boundary
  // frame; radians); -1 without boundary data, -41 when none holds it.
  int (*constellation_of_position)(double ra, double dec);
  // The Sun's twilight lines (flags bit value 1) and the four seasons (bit
  // value 2) of the date information text.
  void (*twilight_and_seasons)(ChartInfo* chart, int flags);

  // -- the solar system
  void (*show_planet_remarks)(ChartInfo* chart);
  void (*show_asteroid_remarks)(ChartInfo* chart);
  int (*list_satellite_passes)(ChartInfo* chart);
  // The magnitude of the comet or asteroid of the current orbit record.
  double (*get_element_magnitude)();
  // The visual magnitude of a body; 99 or more when it cannot be had.
  double (*get_planet_magnitude)(ChartInfo* chart, double jd, int body);
  // Rise, set and transit of the found object (times), its azimuth and
  // altitude (horizon) and its place of date (of_date) at the drawn time:
  // one of the RiseSetResult values.  The Sun's call fills the chart's
  // twilight table.
  int (*rise_transit_set)(ChartInfo* chart, double times[3], double horizon[2], double of_date[2]);
  // The body whose drawn disc holds the point (y from the bottom) with the
  // planetographic longitude and latitude there, or -1.
  int (*get_planet_surface_loc)(ChartInfo* chart, double x, double y, double out[2]);
  // The equatorial radius of a body in metres; 0 when unknown.
  double (*body_radius_m)(int body);
  int (*describe_eclipse_at_point)(ChartInfo* chart, char* out, size_t size);
  // The kind of the next pass of the current satellite between the dates
  // with up to three times, or -1 when there is none.
  int (*find_satellite_pass)(ChartInfo* chart, double jd_from, double jd_to, double times[3], double magnitude);
  // The pass search of the satellite-pass dialog (search_satellite_passes):
  // 0 written, 1 none found, -1 otherwise.
  int (*search_satellite_passes)(ChartInfo* chart, const char* pattern, double days, double min_altitude,
                                 double max_sun_altitude, double max_magnitude, int sunlit_only);
  // The standard magnitude of the satellite of the current orbit record (at
  // 1000 km, half lit); 990 or more when it is not known.
  double (*satellite_standard_value)();
  // The events of Jupiter's four large satellites after the UT date jd for
  // that many days: -1 when the event file does not open, else 0.
  int (*list_jupiter_moon_events)(ChartInfo* chart, double jd, double days);

  // -- the atlas pages of a position (true RA in hours 0..24, dec in degrees)
  // The pages of the 26-chart and the 473-chart atlas in pages[0], [1]; 0,
  // or -1 when they cannot be had.
  int (*atlas_pages_26_473)(double hours, double dec, int* pages);
  // The page of the 516-chart atlas, or -1.
  int (*atlas_page_516)(double hours, double dec);
  // The Moon-atlas chart of a selenographic place (radians) into out; 0, or
  // -1 when there is none.
  int (*moon_atlas_chart)(double lon, double lat, char* out, size_t size);
  // The local circumstances of the eclipse at a place (longitude west
  // positive, latitude; radians) in out (ECLIPSE_CIRCUMSTANCE_COUNT
  // doubles): 4 with a central phase, 2 without, -1 when they cannot be had.
  int (*get_eclipse_circumstances)(const BesselianElements* elements, const double place[2], double* out);

  // -- the solar system, for the date text and the almanacs
  // The point (longitude west positive, latitude; radians) where the shadow
  // axis meets the Earth at jd into out (may be null): 0, or -1 when it
  // misses.
  int (*get_shadow_axis_point)(const BesselianElements* elements, double jd, double* out);
  // The phase lines of that many lunations; the Moon's age at jd in days,
  // -1.0 when the phase data cannot be read.
  double (*list_moon_phases)(ChartInfo* chart, double jd, int lunations);
  void (*list_moon_perigee_apogee)(ChartInfo* chart, double jd, int count);
  // The eclipses of the Moon and of the Sun from jd on for the years: 0, or
  // negative when they cannot be listed.
  int (*list_moon_eclipses)(ChartInfo* chart, double jd, double years, int flags);
  int (*list_solar_eclipses)(double jd, double years);
  // The parallactic angle of a place p = (azimuth from the south, altitude)
  // seen from latitude a, b its declination of date.
  double (*hour_angle_at_altitude)(const double p[2], double a, double b);
  // The found body's hour-angle error (degrees) at jd for the event which
  // (1 rise, 0 set, 2 transit) at the altitude h0.
  double (*rise_set_hour_angle)(ChartInfo* chart, double jd, double h0, int which);
  // The Sun's mean longitude (radians) for T centuries from J2000; not a
  // number when it cannot be had.
  double (*get_sun_mean_longitude)(double t_centuries);
  // The Sun's geocentric unit vector (j2000 0: equinox of date); zeros when
  // it cannot be had.
  void (*get_sun_direction)(double jd, double out[3], int j2000);
  // The parent body of a body (the Moon's is 3), or -1.
  int (*body_parent)(int body);
};

// The local circumstances record of an eclipse at a place.  Fields 2-4 hold
// m, L1 and L2 while the contacts are solved and their squares after.
enum EclipseCircumstanceFields {
  ECLIPSE_LONGITUDE = 0,        // west positive
  ECLIPSE_LATITUDE = 1,         // geodetic
  ECLIPSE_AXIS_DISTANCE = 2,    // m: from the shadow axis in the fundamental plane, Earth radii
  ECLIPSE_PENUMBRA_RADIUS = 3,  // L1 at the place
  ECLIPSE_UMBRA_RADIUS = 4,     // L2 at the place; negative for a total eclipse
  ECLIPSE_MAGNITUDE = 5,        // of the last solution
  ECLIPSE_ZETA = 6,             // the place along the shadow axis: below 0 the Sun is below the horizon
  ECLIPSE_SPEED_SQUARED = 7,    // n^2, Earth radii per hour
  ECLIPSE_U = 8,                // x - xi of the last step
  ECLIPSE_V = 9,                // y - eta
  ECLIPSE_GREATEST = 10,        // time of the local maximum
  // The four contacts; with no central phase the first two hold the
  // beginning and the end of the partial eclipse.
  ECLIPSE_FIRST_CONTACT = 11,
  ECLIPSE_SECOND_CONTACT = 12,
  ECLIPSE_THIRD_CONTACT = 13,
  ECLIPSE_FOURTH_CONTACT = 14,
  ECLIPSE_GREATEST_MAGNITUDE = 15,  // 0 outside the penumbra
  ECLIPSE_CIRCUMSTANCE_COUNT = 16,
};

extern const InfoTextServiceTable EMPTY_INFO_TEXT_SERVICES;
// The table in use; it starts as EMPTY_INFO_TEXT_SERVICES.
extern InfoTextServiceTable INFO_TEXT_SERVICES;
