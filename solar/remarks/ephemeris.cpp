// The ephemeris generator, the horizon position lines and the tracking
// sentence.
#include "solar/remarks/ephemeris.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/services/ui_services.h"
#include "engine/sky/apparent_places.h"
#include "engine/sky/frames.h"
#include "engine/sky/projection.h"
#include "engine/sky/chart_time.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/remarks.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/paths.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"
#include "solar/satellites/artificial_satellites.h"
#include "solar/satellites/sgp4_propagator.h"
#include "solar/satellites/sun_altitude.h"

namespace {

constexpr const char* kMessageTitle = "ZORVA";
constexpr const char* kScratchFile = "scratch.nam";
constexpr const char* kRemarksFile = "remarks.txt";

// One arcsecond: the precision of the angle texts unless EPHEM_PREC divides it.
constexpr double kArcsecond = angles::RADIANS_PER_ARCSECOND;
// A step longer than one second drops the zero units of the time text; a
// step of a second (with the rounding of a typed step) keeps them.
constexpr double kOneSecondDays = 1.0001 / epochs::SECONDS_PER_DAY;
// The motion of a body is measured over one hour and that of a satellite over one second, so the
// separation of the two places is already the rate per hour or per second.
constexpr double kHourDays = 3600.0 / epochs::SECONDS_PER_DAY;
constexpr double kSecondDays = 1.0 / epochs::SECONDS_PER_DAY;
// Satellite distances up to this many km keep a decimal.
constexpr double kSatelliteDecimalKm = 99999.0;
// Columns that trim_blank_columns looks at.
constexpr int kMarkedColumns = 209;
// The longest line of the text ephemeris read back.
constexpr int kScratchLineChars = 400;
constexpr uint32_t kLayerNoRefraction = 0x8000;
constexpr uint32_t kLayerStarsAsFixed = 2;

// The first column of each ephemeris column in the full line.
constexpr int column_start(int bit) {
  // Sums the widths of the columns before bit. With EPHEM_COLUMN_COUNT it gives the width of the
  // whole line, which the first assertion below compares with EPHEMERIS_LINE_CHARS.
  int start = 0;
  for (int k = 0; k < bit; ++k) start += EPHEMERIS_COLUMN_WIDTHS[k];
  return start;
}
static_assert(column_start(EPHEM_COLUMN_COUNT) == EPHEMERIS_LINE_CHARS);
// The first heading text covers the columns before the elongation, and header_line pads it to this
// split. A changed width would shift the second heading text off its columns, so the build stops
// instead.
static_assert(column_start(EPHEM_ELONGATION) == EPHEMERIS_HEADER_SPLIT);

bool bit_set(uint32_t mask, int bit) { return (mask >> bit) & 1u; }

// Puts text into the full line at the column of bit, cut to its width.
void put_column(std::string& line, int bit, const char* text) {
  const size_t start = static_cast<size_t>(column_start(bit));
  const size_t width = static_cast<size_t>(EPHEMERIS_COLUMN_WIDTHS[bit]);
  // A longer text is cut so that it cannot run into the next column. A shorter one leaves the
  // blanks already in the line.
  const size_t n = std::min(width, std::strlen(text));
  // The same number of characters goes out and in, so the line keeps its length and the columns
  // further right stay in place.
  line.replace(start, n, text, n);
}

// Puts the text of several adjacent columns from the column of bit on.
void put_columns(std::string& line, int bit, int columns, const char* text) {
  size_t width = 0;
  for (int k = bit; k < bit + columns; ++k) width += static_cast<size_t>(EPHEMERIS_COLUMN_WIDTHS[k]);
  const size_t n = std::min(width, std::strlen(text));
  line.replace(static_cast<size_t>(column_start(bit)), n, text, n);
}

// The value of EPHEM_PREC when it is a positive number, else 1.
double precision_divisor() {
  const char* text = get_setting("EPHEM_PREC");
  if (!text || !*text) return 1.0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // Rejects text with no number at its start, text after the number other than blanks ("10x"), and
  // values that cannot divide a precision. A setting of "10" makes the angle texts ten times
  // finer, to 0.1 arcsecond.
  if (end == text || (end && *end) || !std::isfinite(value) || value <= 0.0) {
    debug_log("EPHEM_PREC '%s' is not a positive number and is ignored\n", text);
    return 1.0;
  }
  return value;
}

// The header line of the two texts, the first padded or cut to the columns
// it describes.
std::string header_line(int first, int second) {
  std::string line = get_text(first).value_or("");
  // Both padding and cutting matter: the second text must begin exactly at the elongation column
  // whatever the length of the translated first text. A text that is not found counts as empty and
  // leaves blanks.
  line.resize(EPHEMERIS_HEADER_SPLIT, ' ');
  line += get_text(second).value_or("");
  return line;
}

// What one moment of the series gives.
struct EphemerisPoint {
  double place[2];  // J2000 (reversed RA, dec)
  double r;         // from the Sun (AU), satellites: height (km)
  double delta;     // from the observer (AU), satellites: range (km)
  double observer_sun;  // the observer from the Sun (AU)
  double magnitude;
  bool have_magnitude;
  // While this is false the cosines below hold nothing usable, and the elongation, phase and
  // illumination columns stay blank.
  bool have_geometry;  // r, delta and R: elongation and phase
  double cos_elongation;
  double cos_phase;
  double sun_altitude;  // radians
  // Set for satellites alone; for other objects it stays false, as does the subpoint at zero.
  bool in_shadow;
  double subpoint[2];  // east longitude, latitude (radians)
};

// MINOR_BODY stands for asteroids and comets alike; make_ephemeris passes the number -1 for a
// comet.
enum class ObjectKind { BODY, MINOR_BODY, SATELLITE };

// The place and quantities of the object at t; false when it cannot be had.
bool compute_point(ChartInfo* chart, ObjectKind kind, long number, double t, EphemerisPoint* p) {
  *p = EphemerisPoint{};
  // Both position calls leave the Sun's record seen from the observer: its
  // distance is the observer's from the Sun.
  switch (kind) {
    case ObjectKind::BODY: {
      // This call must come before the reads of body_table, because the record of the body and
      // that of the Sun are taken as it leaves them for the time t.
      get_planet_loc(chart, static_cast<int>(number), t, p->place);
      if (!body_table) return false;
      const BodyRecord& record = body_table[number];
      p->r = record.r;
      p->delta = record.distance;
      p->magnitude = get_planet_magnitude(chart, t, static_cast<int>(number));
      // A magnitude of 98 or more counts as not known, and so does one that is not a number, since
      // the comparison fails.
      p->have_magnitude = p->magnitude < 98.0;
      p->observer_sun = body_table[BODY_SUN].distance;
      break;
    }
    case ObjectKind::MINOR_BODY: {
      if (get_asteroid_loc(chart, number, t, p->place) != 0) return false;
      p->r = CURRENT_MINOR_BODY.r;
      p->delta = CURRENT_MINOR_BODY.distance;
      p->magnitude = get_element_magnitude();
      p->have_magnitude = std::isfinite(p->magnitude);
      // Without a body table the distance becomes 0, and the test of the sides after the switch
      // then leaves the geometry out.
      p->observer_sun = body_table ? body_table[BODY_SUN].distance : 0.0;
      break;
    }
    case ObjectKind::SATELLITE: {
      SatelliteState state = {};
      if (compute_satellite_state(chart, t, nullptr, SAT_ALL, nullptr, &state) != 0) return false;
      p->place[0] = state.ra;
      p->place[1] = state.dec;
      p->r = state.height * SGP4_KM_PER_EARTH_RADIUS;
      p->delta = state.range * SGP4_KM_PER_EARTH_RADIUS;
      // The catalogue's standard magnitude is in tenths, and 9990 or more means there is none. A
      // term of 1.5 with a standard value of 42 gives 1.5 + 4.2 = 5.7.
      const int32_t standard = chart->found.aux[0];
      p->magnitude = state.magnitude_term >= SAT_UNKNOWN_MAGNITUDE || standard >= 9990
                         ? SAT_UNKNOWN_MAGNITUDE
                         : state.magnitude_term + 0.1 * standard;
      p->have_magnitude = true;
      // The lit fraction is k = (1 + cos phase) / 2, solved here for the cosine. The Sun is taken
      // as infinitely far away, so elongation and phase add up to 180 degrees: k = 0.75 gives a
      // phase of 60 and an elongation of 120 degrees.
      const double k = state.illuminated;
      p->cos_phase = 2.0 * k - 1.0;
      p->cos_elongation = 1.0 - 2.0 * k;
      p->have_geometry = std::isfinite(k);
      // The dot product of the observer's direction from the Earth's centre and the Sun's
      // direction is the cosine of the Sun's zenith distance, and so the sine of its altitude.
      p->sun_altitude = ephix::arc_sine(state.observer[0] * state.sun[0] + state.observer[1] * state.sun[1] +
                                        state.observer[2] * state.sun[2]);
      p->in_shadow = state.shadow != 0.0;
      p->subpoint[0] = state.longitude;
      p->subpoint[1] = state.latitude;
      // Returns here because the triangle below works with distances in AU, while r and delta of a
      // satellite are kilometres.
      return true;
    }
  }
  // Sides of zero length leave no triangle to take angles from.
  if (p->delta > 0.0 && p->observer_sun > 0.0 && p->r > 0.0) {
    p->have_geometry = true;
    // The last argument is the side opposite the wanted angle: r for the angle at the observer
    // (elongation), the observer's distance from the Sun for the angle at the body (phase). Three
    // equal sides give 60 degrees for both.
    p->cos_elongation = cos_phase_angle(p->delta, p->observer_sun, p->r);
    p->cos_phase = cos_phase_angle(p->delta, p->r, p->observer_sun);
  }
  p->sun_altitude = ephix::arc_sine(get_sun_altitude_sine(chart, t));
  return true;
}

// The columns of one line at t, in their full-line places.
std::string ephemeris_line(ChartInfo* chart, ObjectKind kind, long number, double t, double step,
                           const EphemerisPoint& p, const EphemerisPoint* later, const double alt_az[2],
                           double precision) {
  // Starts as blanks of the full width. Every column is written at its fixed place whether or not
  // it is wanted; select_columns takes the unwanted ones out afterwards.
  std::string line(EPHEMERIS_LINE_CHARS, ' ');
  char text[160];

  char date[ephix::DATE_TEXT_SIZE];
  ephix::format_date_time(date, sizeof date, jd_to_display_time(chart->time_zone, chart->site_longitude, t),
                          chart->julian_flag);
  // The size of the step counts, not its sign, because a series may run backwards.
  if (std::fabs(step) > kOneSecondDays) trim_zero_time(date);
  std::snprintf(text, sizeof text, "%-23s", date);
  put_column(line, EPHEM_DATE, text);

  // A copy is precessed to the chart's epoch for display. p.place must stay J2000, since the
  // motion and the constellation below are taken from it.
  double of_epoch[2] = {p.place[0], p.place[1]};
  ephix::precess_ra_dec(of_epoch, 2000.0, chart_epoch(chart));
  char ra[48], dec[48];
  format_ra(ra, sizeof ra, of_epoch[0] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, precision);
  format_angle(dec, sizeof dec, of_epoch[1] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, precision);
  std::snprintf(text, sizeof text, "%-15s%-16s", ra, dec);
  put_columns(line, EPHEM_RA_DEC, 1, text);

  // The Moon seen from the Earth is so near that three decimals of an AU would say little, so its
  // distance is given in whole kilometres.
  const bool moon_from_earth = kind == ObjectKind::BODY && number == BODY_MOON && chart->home_body == BODY_EARTH;
  if (kind == ObjectKind::SATELLITE) {
    // The decimal is dropped for large distances to stay within the column: 99999.0 just fills
    // seven characters, and 123456 fits only without a decimal.
    std::snprintf(text, sizeof text, "%7.*f%8.*f", p.r <= kSatelliteDecimalKm ? 1 : 0, p.r,
                  p.delta <= kSatelliteDecimalKm ? 1 : 0, p.delta);
  } else if (moon_from_earth) {
    std::snprintf(text, sizeof text, "%7.3f%8.0f", p.r, p.delta * KM_PER_AU);
  } else {
    std::snprintf(text, sizeof text, "%7.3f%8.3f", p.r, p.delta);
  }
  put_columns(line, EPHEM_SUN_DISTANCE, 2, text);
  // A magnitude that cannot be had shows as 99 with its characters hidden.
  double magnitude = p.magnitude;
  // Written as a negated comparison so that a value that is not a number also counts as unknown.
  const bool unknown_magnitude = !p.have_magnitude || !(magnitude <= 99.0);
  if (unknown_magnitude) magnitude = 99.0;
  std::snprintf(text, sizeof text, "%5.1f", magnitude);
  if (unknown_magnitude) {
    for (char* c = text; *c; ++c)
      if (*c != ' ') *c = '?';
  }
  put_column(line, EPHEM_MAGNITUDE, text);

  if (p.have_geometry) {
    const double phase = ephix::arc_cosine(p.cos_phase);
    // The third number is the lit part of the disc in percent, 50 (1 + cos phase): a phase of 60
    // degrees gives 75.
    std::snprintf(text, sizeof text, "%6.1f%6.1f%6.1f", ephix::arc_cosine(p.cos_elongation) * angles::DEGREES_PER_RADIAN,
                  phase * angles::DEGREES_PER_RADIAN, 50.0 * (1.0 + std::cos(phase)));
    put_columns(line, EPHEM_ELONGATION, 3, text);
  }

  // The pair holds azimuth first and altitude second, while the columns show the altitude first.
  std::snprintf(text, sizeof text, "%7.2f%7.2f", alt_az[1] * angles::DEGREES_PER_RADIAN,
                alt_az[0] * angles::DEGREES_PER_RADIAN);
  put_column(line, EPHEM_ALT_AZ, text);

  if (kind == ObjectKind::SATELLITE) {
    std::snprintf(text, sizeof text, " %c%7.2f%7.2f", p.in_shadow ? 'S' : 'I',
                  p.subpoint[0] * angles::DEGREES_PER_RADIAN, p.subpoint[1] * angles::DEGREES_PER_RADIAN);
    put_columns(line, EPHEM_SHADOW, 2, text);
  }

  if (later) {
    double distance = 0.0, pa = 0.0;
    if (angles::get_separation(p.place, later->place, &distance, &pa) != 0) pa = 0.0;
    // Degrees per second for a satellite, arcseconds per hour for the others. The units rest on
    // the rate_offset chosen in make_ephemeris, so the two must be changed together.
    const double rate = kind == ObjectKind::SATELLITE ? distance * angles::DEGREES_PER_RADIAN
                                                      : distance * angles::ARCSECONDS_PER_RADIAN;
    std::snprintf(text, sizeof text, "%7.2f%6.1f", rate, pa * angles::DEGREES_PER_RADIAN);
    put_columns(line, EPHEM_RATE, 2, text);
  }

  std::snprintf(text, sizeof text, "%6.1f", p.sun_altitude * angles::DEGREES_PER_RADIAN);
  put_column(line, EPHEM_SUN_ALTITUDE, text);

  // Filled with blanks and terminated beforehand, so that the print below has three characters to
  // take.
  char abbrev[4] = {' ', ' ', ' ', '\0'};
  constellation_abbrev(p.place, abbrev);
  std::snprintf(text, sizeof text, " %.3s", abbrev);
  put_column(line, EPHEM_CONSTELLATION, text);
  return line;
}

// The column mask for the object and the observer.
uint32_t adjusted_mask(const ChartInfo* chart, bool satellite) {
  uint32_t mask = chart->ephem_columns;
  // Only satellites have a shadow state and a subpoint. Clearing the filter bit as well keeps it
  // from acting on other objects.
  if (!satellite) mask &= ~((1u << EPHEM_SHADOW) | (1u << EPHEM_SUBPOINT) | (1u << EPHEM_ONLY_ILLUMINATED));
  // An observer on another body or at the Earth's centre has no local horizon here, so the Sun's
  // altitude goes, together with the filters for darkness and for being above the horizon.
  // Otherwise those filters would drop lines by a meaningless altitude.
  if (chart->home_body != BODY_EARTH || chart->geocentric)
    mask &= ~((1u << EPHEM_SUN_ALTITUDE) | (1u << EPHEM_ONLY_DARK) | (1u << EPHEM_ONLY_ABOVE));
  return mask;
}

// The name of the found object as the first line of the table: outside
// text, so without '^'.
std::string object_name(const ChartInfo* chart) {
  char name[sizeof chart->found.text + 1];
  // The array in the chart is not relied on to end in a zero, so all of it is copied into a buffer
  // one byte longer and terminated there.
  std::memcpy(name, chart->found.text, sizeof chart->found.text);
  name[sizeof chart->found.text] = '\0';
  char clean[sizeof name];
  return copy_list_text(clean, sizeof clean, name);
}

}  // namespace

// Works in place: the write position never passes the read position, because columns only move to
// the left. The buffer must hold the sum of the selected widths and a terminator even when the
// line is shorter, since missing characters are written as blanks.
void select_columns(char* line, uint32_t mask) {
  const size_t length = std::strlen(line);
  size_t out = 0;
  size_t start = 0;
  for (int bit = 0; bit < EPHEM_COLUMN_COUNT; ++bit) {
    const size_t width = static_cast<size_t>(EPHEMERIS_COLUMN_WIDTHS[bit]);
    if (bit_set(mask, bit)) {
      for (size_t k = start; k < start + width; ++k) line[out++] = k < length ? line[k] : ' ';
    }
    start += width;
  }
  line[out] = '\0';
}

// Expects the hours at characters 12-13, the minutes at 15-16 and the seconds at 18-19. Fractions
// are always cut; then zero units go from the smallest upwards, stopping at the first that is not
// zero. So 12:30:00 becomes 12:30, 12:00:05 stays whole, and 00:00:00 leaves the date alone. A
// text under 20 characters is not touched.
void trim_zero_time(char* text) {
  if (std::strlen(text) < 20) return;
  text[20] = '\0';
  if (text[18] != '0' || text[19] != '0') return;
  text[17] = '\0';
  if (text[15] != '0' || text[16] != '0') return;
  text[14] = '\0';
  if ((text[12] == '0' || text[12] == ' ') && text[13] == '0') text[11] = '\0';
}

// Reads the input twice: first to mark the columns that hold something in any line after the
// first, then to copy the lines without the surplus blank columns. Gives -1 when the input does
// not open and -2 when the output cannot be opened or closed. Once both files are open the input
// is removed at the end, even if closing the output fails.
int trim_blank_columns(const char* out_path, const char* in_path) {
  std::FILE* in = platform::open_file(in_path, "rb");
  if (!in) return -1;
  std::string line;
  bool marked[kMarkedColumns] = {};
  bool first = true;
  while (read_line_capped(in, line, kScratchLineChars)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The object's name is not part of the table. Marking its characters would keep blank columns
    // that the table does not need, so it is left out here and copied whole in the second pass.
    if (first) {
      first = false;
      continue;
    }
    for (size_t k = 0; k < line.size() && k < kMarkedColumns; ++k)
      if (line[k] != ' ') marked[k] = true;
  }
  std::FILE* out = platform::open_file(out_path, "wb");
  if (!out) {
    std::fclose(in);
    return -2;
  }
  // A column goes only when it and the next two are blank in all table lines, so each wider gap
  // shrinks to two blanks. With columns 10 to 14 blank and 15 in use, 10 to 12 go and 13 and 14
  // stay. Columns from 207 on are always kept, because the look ahead leaves the marked range.
  auto keep = [&](size_t k) {
    for (size_t j = k; j < k + 3; ++j)
      if (j >= kMarkedColumns || marked[j]) return true;
    return false;
  };
  std::rewind(in);
  std::fputs("!\n", out);
  first = true;
  while (read_line_capped(in, line, kScratchLineChars)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      std::fprintf(out, "%s\n", line.c_str());
      continue;
    }
    std::string kept;
    // Only the lines of the series carry a '^', at the end of their link part. The one added here
    // in front opens the linked text; headings have none and stay plain.
    if (line.find('^') != std::string::npos) kept += '^';
    for (size_t k = 0; k < line.size(); ++k)
      if (keep(k)) kept += line[k];
    std::fprintf(out, "%s\n", kept.c_str());
  }
  std::fclose(in);
  // Output is buffered, so a full disk may show only when the file is closed; the result of
  // closing therefore decides the return value.
  const bool written = std::fclose(out) == 0;
  platform::remove_file(in_path);
  return written ? 0 : -2;
}

int format_position_line(ChartInfo* chart, char* buf, size_t size, double jd) {
  const double j2000[2] = {chart->found.ra, chart->found.dec};
  double apparent[2] = {j2000[0], j2000[1]};
  double mean[2];
  apparent_place(chart, apparent, mean, j2000, jd);
  // For an observer on another body the mean place is used instead of the apparent one.
  if (chart->home_body != BODY_EARTH) {
    apparent[0] = mean[0];
    apparent[1] = mean[1];
  }
  // The apparent place goes with the apparent sidereal time.
  const double sidereal = apparent_sidereal_time(jd) + chart->site_longitude;
  // The chart keeps the reversed RA: the hour angle is sidereal time - RA.
  double azimuth = 0.0, altitude = 0.0;
  ephix::hour_angle_to_horizon(sidereal + apparent[0], apparent[1], chart->site_latitude, &azimuth, &altitude);
  // Counted from the north, 0..360 degrees, as the text will round it.
  double azimuth_degrees = angles::wrap_360((azimuth + angles::PI) * angles::DEGREES_PER_RADIAN);
  // With five decimals 359.999996 would print as 360.00000; from half of the last decimal below
  // 360 on, the text therefore shows 0.00000.
  if (azimuth_degrees >= 360.0 - 5e-6) azimuth_degrees = 0.0;
  // Converts the chart's units for the call: a pressure of 1.013, a temperature of 10 and a
  // humidity of 50 are passed as 1013, 283 and 0.5.
  const double refraction =
      ephix::refraction(altitude, chart->pressure * 1000.0, chart->temperature + 273.0, chart->humidity * 0.01);
  altitude += refraction;

  char date[ephix::DATE_TEXT_SIZE];
  // The full-width date keeps the numbers after it at fixed characters, and make_position_sentence
  // cuts them out by position.
  ephix::format_date_time(date, sizeof date, jd_to_display_time(chart->time_zone, chart->site_longitude, jd),
                          chart->julian_flag | ephix::DATE_TEXT_FULL_WIDTH);
  int n = std::snprintf(buf, size, "%s %9.5f %9.5f", date, azimuth_degrees, altitude * angles::DEGREES_PER_RADIAN);
  // The refraction is appended only if the first part fitted, so that the write begins inside the
  // buffer.
  if (!(chart->layer_flags & kLayerNoRefraction) && n > 0 && static_cast<size_t>(n) < size)
    std::snprintf(buf + n, size - static_cast<size_t>(n), "   Ref %7.5f", refraction * angles::DEGREES_PER_RADIAN);
  return 0;
}

int write_position_list(ChartInfo* chart, int n, double step) {
  std::FILE* out = std::fopen(kRemarksFile, "w");
  if (!out) {
    debug_log("%s cannot be written\n", kRemarksFile);
    return -1;
  }
  // The remarks file no longer holds the text of the last object shown, so the note of that object
  // is made invalid.
  LAST_REMARKS_OBJECT.found.type = -1;
  char line[POSITION_LINE_SIZE];
  for (int i = 0; i < n; ++i) {
    // Each time is computed from the start rather than by repeated adding, so rounding errors do
    // not pile up.
    format_position_line(chart, line, sizeof line, chart->jd + i * step);
    std::fprintf(out, "%s\n", line);
  }
  std::fclose(out);
  return 0;
}

// Builds a fixed sentence of 25 characters, a two-digit checksum and a line end, for the moment
// `seconds` from now. The digits are cut out of the text of format_position_line, so its layout
// and this function must change together. out needs POSITION_SENTENCE_SIZE bytes and is an empty
// string on failure.
int make_position_sentence(ChartInfo* chart, char* out, double seconds) {
  out[0] = '\0';
  const double jd = get_current_jd() + seconds / epochs::SECONDS_PER_DAY;
  // The negated comparison also turns away a date that is not a number.
  if (!(jd >= POSITION_SENTENCE_FIRST_JD)) return -1;
  // The count runs from 0 h UT of January 1 of the date's own year, which
  // keeps it within ten digits.
  int day = 0, month = 0;
  long year = 0;
  // Julian dates change at noon; adding a half before rounding down gives the number of the civil
  // day. The half subtracted below goes back to its midnight.
  ephix::day_number_to_date(static_cast<long>(std::floor(jd + 0.5)), ephix::CALENDAR_GREGORIAN, &day, &month, &year);
  const double year_start = static_cast<double>(ephix::date_to_day_number(1, 1, year, 0)) - 0.5;

  char line[POSITION_LINE_SIZE];
  format_position_line(chart, line, sizeof line, jd);
  // The date takes 23 characters, and two blanks and two numbers of nine make 43. The azimuth thus
  // starts at character 24 and the altitude at 34.
  if (std::strlen(line) < 43) return -1;
  char azimuth[4], azimuth_decimals[5], altitude[3], altitude_decimals[5];
  std::snprintf(azimuth, sizeof azimuth, "%.3s", line + 24);
  std::snprintf(azimuth_decimals, sizeof azimuth_decimals, "%.4s", line + 28);
  std::snprintf(altitude, sizeof altitude, "%.2s", line + 35);
  std::snprintf(altitude_decimals, sizeof altitude_decimals, "%.4s", line + 38);
  char sign = '+';
  // The sign stands right before the first digit, so its place depends on the size of the
  // altitude. For " -5.12345" it falls inside the two digits cut out above and is blanked there;
  // the sentence then holds '-', " 5" and "1234".
  for (int k = 33; k <= 36; ++k) {
    if (line[k] != '-') continue;
    sign = '-';
    if (k >= 35) altitude[k - 35] = ' ';
  }
  // The time is in hundredths of a second: 366 days make 3162240000, which just fills the ten
  // characters. The parts 1 + 10 + 3 + 4 + 1 + 2 + 4 make the 25 characters that the checksum
  // covers.
  std::snprintf(out, POSITION_SENTENCE_SIZE, "D%10.0f%3s%4s%c%2s%4s", (jd - year_start) * epochs::SECONDS_PER_DAY * 100.0, azimuth,
                azimuth_decimals, sign, altitude, altitude_decimals);
  unsigned checksum = 0;
  for (int k = 0; k < 25; ++k) checksum ^= static_cast<unsigned char>(out[k]);
  std::snprintf(out + 25, POSITION_SENTENCE_SIZE - 25, "%02x\r\n", checksum);
  return 0;
}

// Computes the object at |steps| + 1 moments from the chart's date. As text, each line goes to a
// scratch file that trim_blank_columns turns into the remarks file; otherwise the places become a
// track on the chart. Gives 0, -1 for a bad count or a failure of memory or output, and -2 for an
// object without an ephemeris. The chart's date is the same afterwards as before.
int make_ephemeris(ChartInfo* chart, int as_text, int steps) {
  double step = chart->time_step;
  if (steps < 0) step = -step;
  // Widened before taking the absolute value, because the lowest int has no positive counterpart.
  // Five steps give six moments; zero steps give one and are refused below.
  const long long count = std::llabs(static_cast<long long>(steps)) + 1;

  const int32_t type = chart->found.type;
  if (type == FOUND_TYCHO_STAR && !(chart->layer_flags & kLayerStarsAsFixed)) {
    if (count < 2 || count > EPHEMERIS_MAX_STEPS + 1) return -1;
    return write_position_list(chart, static_cast<int>(count), step);
  }
  ObjectKind kind;
  long number = chart->found.number;
  switch (type) {
    case FOUND_BODY: kind = ObjectKind::BODY; break;
    case FOUND_ASTEROID: kind = ObjectKind::MINOR_BODY; break;
    case FOUND_COMET:
      kind = ObjectKind::MINOR_BODY;
      number = -1;
      break;
    case FOUND_ARTIFICIAL_SATELLITE: kind = ObjectKind::SATELLITE; break;
    default: return -2;
  }
  if (count < 2 || count > EPHEMERIS_MAX_STEPS + 1) return -1;
  // The number indexes body_table later, so it must be in range before any position is computed.
  if (kind == ObjectKind::BODY && (number < 0 || number >= BODY_COUNT)) return -2;
  const int n = static_cast<int>(count);
  const bool satellite = kind == ObjectKind::SATELLITE;

  const uint32_t mask = adjusted_mask(chart, satellite);
  auto* points = static_cast<double*>(MUST_FMALLOC(static_cast<uint32_t>(sizeof(double) * 2 * n)));
  if (!points) return -1;
  const double precision = kArcsecond / precision_divisor();
  // The motion needs a second position for every line, so that work is done only when one of its
  // columns is shown.
  const bool rate = as_text && (bit_set(mask, EPHEM_RATE) || bit_set(mask, EPHEM_MOTION_PA));
  const double rate_offset = satellite ? kSecondDays : kHourDays;
  // The setting is in hundredths of a degree below the horizon: 1800 gives a limit of -18 degrees.
  const double dark_limit = -0.01 * chart->ephem_value_2 * angles::RADIANS_PER_DEGREE;

  std::FILE* text = nullptr;
  if (as_text) {
    text = std::fopen(kScratchFile, "w");
    if (!text) {
      debug_log("%s cannot be written\n", kScratchFile);
      MEM_FREE(points);
      return -1;
    }
    std::fprintf(text, "%s\n", object_name(chart).c_str());
    for (const auto& [first, second] : {std::pair{TEXT_EPHEMERIS_HEADINGS, TEXT_EPHEMERIS_MORE_HEADINGS},
                                        std::pair{TEXT_EPHEMERIS_UNITS, TEXT_EPHEMERIS_MORE_UNITS}}) {
      std::string header = header_line(first, second);
      // select_columns writes into this buffer, so it gets the full width first, whatever the
      // length of the translated headings.
      header.resize(EPHEMERIS_LINE_CHARS, ' ');
      select_columns(header.data(), mask);
      std::fprintf(text, "%s\n", header.c_str());
    }
  }

  const double start = chart->jd;
  int done = 0;
  for (int i = 0; i < n; ++i) {
    // Stopping early is no error: the moments computed so far are still written or drawn.
    if (poll_abort(chart)) break;
    const double t = start + i * step;
    EphemerisPoint later;
    // The later moment is computed before the moment itself, because both calls overwrite the
    // shared body records. In this order they end up holding the values for t.
    const bool have_later = rate && compute_point(chart, kind, number, t + rate_offset, &later);
    EphemerisPoint p;
    // A moment that cannot be computed is left out and the following places close up, so `done`
    // and not i counts the points.
    if (!compute_point(chart, kind, number, t, &p)) continue;
    points[2 * done] = p.place[0];
    points[2 * done + 1] = p.place[1];
    ++done;
    if (!as_text) continue;

    double alt_az[2] = {0.0, 0.0};
    // The horizon frame depends on the chart's date, so the date is set to t for this one
    // conversion and put back at once, before any `continue` below can skip it.
    chart->jd = t;
    convert_frame(chart, alt_az, p.place, FRAME_HORIZON);
    chart->jd = start;

    if (bit_set(mask, EPHEM_ONLY_DARK) && !(p.sun_altitude <= dark_limit)) continue;
    if (bit_set(mask, EPHEM_ONLY_ABOVE) && !(alt_az[1] > 0.0)) continue;
    if (bit_set(mask, EPHEM_ONLY_ILLUMINATED) && p.in_shadow) continue;

    std::string line = ephemeris_line(chart, kind, number, t, step, p, have_later ? &later : nullptr, alt_az,
                                      precision);
    select_columns(line.data(), mask);
    // select_columns only puts a terminator into the characters; the string's own length must
    // follow it.
    line.resize(std::strlen(line.c_str()));
    // The link part carries the place in degrees and the time of the line. The right ascension is
    // kept reversed, so its sign is turned and it is brought into one full turn.
    std::fprintf(text, "%s//gr%.5f,%.5f;tj%.5f^\n", line.c_str(),
                 angles::wrap_two_pi(-p.place[0]) * angles::DEGREES_PER_RADIAN,
                 p.place[1] * angles::DEGREES_PER_RADIAN, t);
  }
  chart->jd = start;

  int result = 0;
  if (as_text) {
    // The scratch file must be closed before trim_blank_columns opens it by name, or its last
    // lines could still be in the buffer.
    std::fclose(text);
    LAST_REMARKS_OBJECT.found.type = -1;
    if (trim_blank_columns(kRemarksFile, kScratchFile) != 0) {
      debug_log("%s cannot be written\n", kRemarksFile);
      result = -1;
    }
  } else if (done > 0) {
    // The ticks get the start and the signed step, so that times can be assigned to the points of
    // a track that runs backwards too.
    const OverlayTicks ticks = {{chart->track_frequency[0], chart->track_frequency[1]}, start, step};
    const int colour = chart->element_colours[ELEMENT_TRACK] | TRACK_TICK_MARKS;
    if (CATALOGUE_SERVICES.append_overlay_polyline(TRACK_OVERLAY_FILE, colour, done, points, &ticks) != 0) {
      if (const auto message = format_text(2247, "%s", TRACK_OVERLAY_FILE)) ShowMessageBox(kMessageTitle, message->c_str());
      result = -1;
    }
  }
  MEM_FREE(points);
  return result;
}
