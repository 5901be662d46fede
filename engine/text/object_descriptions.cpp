/*
 * Turns the object picked on the chart, a distance or a zoom level into text for display.
 * describe_picked_object branches on the type in chart->found, collects lines in a string through
 * the append helpers, then adds the horizon lines, trims the whole and copies it to the caller's
 * buffer. A few types return earlier with a text of their own. Label texts come by number from the
 * language texts, while magnitudes, passes and rise times come through INFO_TEXT_SERVICES and
 * MOVING_BODIES. Describing is not read-only: it can change the found object's magnitude and
 * clears the chart's twilight table.
 */
#include "engine/text/object_descriptions.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "engine/sky/chart_time.h"
#include "engine/sky/zoom.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/paths.h"

namespace {

// Copies text into out (size bytes), cut so that no UTF-8 character is
// split.
void copy_bounded(char* out, size_t size, const std::string& text) {
  if (!out || size == 0) return;
  size_t n = std::min(text.size(), size - 1);
  // If the first byte left out is a continuation byte (10xxxxxx), the cut moves back to the lead
  // byte and drops that character whole. A two-byte letter with size 2 gives an empty text.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The attribute lets the compiler check the arguments from the third on against the format.
void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& out, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length the full text would have had, so it is capped at the 511
  // characters the buffer can hold. One call adds no more than that.
  if (n > 0) out.append(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

void append_text(std::string& out, const std::optional<std::string>& text) {
  if (text) out += *text;
}

// A name of the found object's text area: NUL-terminated within it.
std::string area_text(const FoundObject& f, size_t at) {
  // A start beyond the area gives an empty text. second_text relies on this when the name fills
  // the whole area.
  if (at >= sizeof f.text) return std::string();
  return std::string(f.text + at, strnlen(f.text + at, sizeof f.text - at));
}

// The text of a NUL-terminated second text behind the name.
std::string second_text(const FoundObject& f) { return area_text(f, area_text(f, 0).size() + 1); }

std::string fixed(long value, int decimals) {
  char buffer[40];
  return format_fixed_point(buffer, sizeof buffer, value, decimals);
}

// The date text of a UT JD in the chart's display time.
std::string display_date(const ChartInfo* chart, double jd, int flags) {
  char date[ephix::DATE_TEXT_SIZE];
  ephix::format_date_time(date, sizeof date, jd_to_display_time(chart->time_zone, chart->site_longitude, jd), flags);
  return date;
}

// Line of "%s %s %s\n": label, display time, and the zone that time is in,
// named also when the chart's zone has no name of its own.
void append_time_line(std::string& out, const ChartInfo* chart, const char* label, double jd, int flags) {
  append(out, "%s %s %s\n", label ? label : "", display_date(chart, jd, flags).c_str(), zone_text(chart).c_str());
}

// The class texts of NGC 2000 objects by the last digit of their type code:
// unverified, open cluster, globular cluster, diffuse nebula, planetary
// nebula, galaxy, cluster with nebula, nonexistent, star or asterism, other.
// texts: 190-198, 1534
constexpr int kNgcClassTexts[10] = {190, 191, 192, 193, 194, 195, 196, 197, 198, 1534};

// The GSC class byte in words.
void append_gsc_class(std::string& out, int kind) {
  // Outside 0xF0 to 0xFF the byte holds two 4-bit numbers: 0x23 is shown with 2 and 3. This branch
  // returns without adding a line end of its own.
  if (kind < 0xF0 || kind > 0xFF) {
    append_text(out, format_text(185, "%d %d", (kind >> 4) & 15, kind & 15));
    return;
  }
  if (kind == 0xF1) append_text(out, get_text(186));
  else if (kind == 0xF2) append_text(out, get_text(187));
  else if (kind == 0xF5) append_text(out, get_text(188));
  else append(out, "Oddball: type %u", static_cast<unsigned>(kind & 15));
  out += '\n';
}

// The lines of "common2.nam" for a PPM number.
void append_common_names(std::string& out, long ppm) {
  std::FILE* file = open_data_file("common2.nam", "rb");
  if (!file) return;
  char line[128];
  bool header = true;
  while (std::fgets(line, sizeof line, file)) {
    if (header) {
      header = false;
      continue;
    }
    // The search goes on after a match, so a star with several lines gets them all.
    if (std::atol(line) != ppm) continue;
    // The line is cut at column 46 and then loses two more characters. On a long line the name is
    // columns 22 to 43; on a short one that ends in CR LF the two are its line end.
    line[46] = '\0';
    size_t n = std::strlen(line);
    n = n >= 2 ? n - 2 : 0;
    line[n] = '\0';
    // A matching line with nothing from column 22 on adds no empty line.
    if (n > 22) {
      out += copy_without_marks(line + 22);
      out += '\n';
    }
  }
  std::fclose(file);
}

// A field of a "constell.nam" line: characters first..last (0-based), trailing
// blanks cut.
std::string line_field(const char* line, size_t first, size_t last) {
  const size_t length = std::strlen(line);
  if (first >= length) return std::string();
  // last is inclusive: 22 to 42 is up to 21 characters, fewer when the line ends sooner.
  std::string field(line + first, std::min(length, last + 1) - first);
  trim_right(field);
  return field;
}

void append_constellation_lines(std::string& out, const FoundObject& f) {
  std::FILE* file = open_data_file("constell.nam", "rb");
  if (!file) return;
  if (f.kind == 1) append_text(out, get_text(810));
  else if (f.kind != 0) append_text(out, get_text(1367));
  const std::string name = area_text(f, 0);
  // A label that is a constellation's whole name ("CANIS MAJOR") names
  // that constellation only, not those whose abbreviation its first three
  // letters spell ("Can", or "Cra" of "CRATER" for Corona Australis).
  bool whole_name = false;
  char line[160];
  // Labels of kind 0 get a first pass that only looks for a whole name. It decides how the second
  // pass matches, so it has to be complete before a line is written.
  if (f.kind == 0) {
    bool header = true;
    while (!whole_name && std::fgets(line, sizeof line, file)) {
      if (!header && std::strlen(line) >= 46) whole_name = strcasecmp(line_field(line, 22, 42).c_str(), name.c_str()) == 0;
      header = false;
    }
    // The second pass starts from the top again and skips the header line anew.
    std::rewind(file);
  }
  bool header = true;
  while (std::fgets(line, sizeof line, file)) {
    if (header) {
      header = false;
      continue;
    }
    // Kind 2 gets its heading text and no constellation lines. The length test makes sure that
    // columns 43 to 45 hold an abbreviation.
    if (f.kind == 2 || std::strlen(line) < 46) continue;
    const std::string abbrev(line + 43, 3);
    const bool first = whole_name ? strcasecmp(line_field(line, 22, 42).c_str(), name.c_str()) == 0
                                  : name.size() >= 3 && strncasecmp(name.c_str(), abbrev.c_str(), 3) == 0;
    // Other kinds may name two constellations, the second abbreviation from character 4: a name
    // such as "Ori-Tau" matches the lines of both.
    const bool second = f.kind != 0 && name.size() >= 7 && strncasecmp(name.c_str() + 4, abbrev.c_str(), 3) == 0;
    if (!first && !second) continue;
    append(out, "%s\n%s\n%s\n", copy_without_marks(line_field(line, 22, 42)).c_str(),
           copy_without_marks(line_field(line, 48, 68)).c_str(), copy_without_marks(line_field(line, 70, 200)).c_str());
  }
  std::fclose(file);
}

// The type lines of a GCVS star of type index `type`.
void append_variable_type(std::string& out, int type) {
  // type is a 1-based line number in the type file; 0 or less means there is nothing to tell.
  if (type <= 0) return;
  std::FILE* file = open_var_type_file(LANGUAGE_LETTER);
  if (!file) return;
  char line[160];
  char key[9] = "";
  int n = 0;
  while (n < type && std::fgets(line, sizeof line, file)) {
    ++n;
    if (n == type) {
      // The first 8 characters of the line numbered type become the key. The file is then read
      // again, and each line with that key adds its text from column 11.
      std::memcpy(key, line, 8);
      key[8] = '\0';
    }
  }
  // A file that ends before the wanted line, or a line shorter than 8 characters, gives no usable
  // key.
  if (n == type && std::strlen(key) == 8) {
    std::rewind(file);
    while (std::fgets(line, sizeof line, file)) {
      if (std::strncmp(line, key, 8) != 0 || std::strlen(line) <= 11) continue;
      std::string text = copy_without_marks(line + 11);
      trim_right(text);
      if (text.size() > 31) {
        // Break the line at the blank nearest its middle.
        const size_t middle = text.size() / 2;
        size_t at = std::string::npos;
        // The search runs back from the middle to the start, with the middle itself tested first.
        // Only when there is no blank there is the first one behind the middle taken.
        for (size_t i = middle + 1; i-- > 0;)
          if (text[i] == ' ') {
            at = i;
            break;
          }
        if (at == std::string::npos) at = text.find(' ', middle);
        if (at != std::string::npos) text[at] = '\n';
      }
      out += text;
      out += '\n';
    }
  }
  std::fclose(file);
}

void append_variable_star(std::string& out, const ChartInfo* chart, const FoundObject& f) {
  // The code byte has two uses: 'Z' marks an NSV star, otherwise it is the constellation's number
  // from 1, which picks 3 letters of CONSTELLATION_ABBREVS.
  const bool nsv = f.catalogue_code[0] == 'Z';
  if (nsv) {
    append(out, "NSV %ld\n", nsv_number_of_listed(f.number));
    append_text(out, get_text(779));
    out += '\n';
  } else {
    append_variable_type(out, f.aux[1]);
    const int constellation = static_cast<unsigned char>(f.catalogue_code[0]);
    std::string name = area_text(f, 0);
    if (!name.empty()) {
      out += copy_without_marks(name);
      if (constellation >= 1 && constellation <= CONSTELLATION_COUNT)
        out += " " + std::string(CONSTELLATION_ABBREVS + 3 * (constellation - 1), 3);
      out += '\n';
    }
    append_text(out, get_text(778));
    out += '\n';
  }
  // 0 stands for no magnitude. The value is in tenths: 84 is shown as 8.4.
  if (f.magnitude != 0) {
    const int m = std::abs(f.magnitude);
    append(out, "max. mag %d.%1d\n", m / 10, m % 10);
  }
  if (!nsv && f.aux[0] != 0) {
    // A second value below the maximum magnitude is an amplitude, else the
    // minimum magnitude.
    const int m = f.aux[0];
    // With a maximum of 84, a second value of 12 is below it and shown as amplitude 1.2, while 105
    // is shown as minimum 10.5.
    if (m < std::abs(f.magnitude)) append_text(out, format_text(989, "%d %d", m / 10, m % 10));
    else append_text(out, format_text(988, "%d %d", m / 10, m % 10));
  }
  (void)chart;
}

void append_tycho_star(std::string& out, const FoundObject& f) {
  // The common names are looked up by PPM number, so a star without one skips the file.
  if (f.ids[1] != 0) append_common_names(out, f.ids[1]);
  append_text(out, get_text(1310));
  // This magnitude is in hundredths, unlike the tenths that describe_picked_object formats for
  // other types.
  out += " " + fixed(f.magnitude, 2);
  // Fixed places in the found object's text area. The spectral text and its NUL must fit in bytes
  // 46 to 48, or it would run on into the name at 49.
  constexpr size_t kFlag = 39, kSpectral = 46, kName = 49;
  const std::string spectral = area_text(f, kSpectral);
  if (!spectral.empty()) append(out, "   spec %s", copy_without_marks(spectral).c_str());
  out += '\n';
  const std::string name = area_text(f, kName);
  if (!name.empty()) out += copy_without_marks(name) + "\n";
  char designation[64];
  // The designation brings its own line end, and is empty when the star has neither a Bayer letter
  // nor a Flamsteed number.
  bayer_flamsteed_name(&f, designation, sizeof designation);
  out += designation;
  append(out, "GSC %d %d", f.aux[0], f.aux[1]);
  const char flag = f.text[kFlag];
  // A blank, a control character or '^' means that there is no flag to show.
  if (flag > ' ' && flag != '^') append(out, " %c", flag);
  out += '\n';
  // A catalogue number of 0 means the star has none there, and its line is left out.
  if (f.ids[0]) append(out, "SAO %ld\n", static_cast<long>(f.ids[0]));
  if (f.ids[1]) append(out, "PPM %ld\n", static_cast<long>(f.ids[1]));
  if (f.ids[3]) append(out, "HIP %ld\n", static_cast<long>(f.ids[3]));
  if (f.ids[2]) append(out, "HD %ld\n", static_cast<long>(f.ids[2]));
  if (f.number) append(out, "Yale BSC %ld\n", static_cast<long>(f.number));
}

void append_deepsky_subtype(std::string& out, int subtype) {
  // texts: 776, 777, 191-196, 1164
  int number = 0;
  switch (subtype) {
    case -1: number = 776; break;
    case -2: number = 777; break;
    // Codes -76 to -66 go up in steps of 2 while the texts go up by 1, and share the class texts
    // 191 to 196 with the NGC objects.
    case -76: number = 191; break;
    case -74: number = 192; break;
    case -72: number = 193; break;
    case -70: number = 194; break;
    case -68: number = 195; break;
    case -66: number = 196; break;
    case -3: number = 1164; break;
    // An unknown subtype adds nothing, not even a line end.
    default: return;
  }
  if (const char* text = get_text_ptr(number)) {
    out += text;
    out += '\n';
  }
}

void append_user_overlay_element(std::string& out, const ChartInfo* chart, const FoundObject& f) {
  const std::string name = area_text(f, 0);
  // The working folder's list, else the data folder's (none could be made).
  if (std::FILE* list = open_data_file(OVERLAY_LIST_FILE, "rb")) {
    char line[160];
    while (std::fgets(line, sizeof line, list)) {
      // The blank behind the name keeps "AB" from matching "ABC". An empty name is skipped, since
      // it would match by its prefix on each line.
      if (name.empty() || std::strncmp(line, name.c_str(), name.size()) != 0 || line[name.size()] != ' ') continue;
      // There is no break here, so several list lines with this name add one description each.
      out += copy_without_marks(line_field(line, 15, 43)) + "\n";
    }
    std::fclose(list);
  }
  if (f.kind == 0) {
    out += copy_without_marks(second_text(f)) + "\n";
  } else if (f.kind == 1) {
    double jd = 0.0;
    // The date is a double stored from ids[2] on; copying its bytes avoids an access through the
    // wrong type. 0 means there is no date.
    std::memcpy(&jd, &f.ids[2], sizeof jd);
    if (jd != 0.0) {
      out += display_date(chart, jd, chart->julian_flag);
      append(out, " %s\n", zone_text(chart).c_str());
    }
  } else if (f.kind == 3) {
    constexpr double kPrecision = 1.7453292519943297e-07;
    char ra[48], dec[48];
    // The position is held in radians, while the formatters get degrees.
    format_ra(ra, sizeof ra, f.ra * angles::DEGREES_PER_RADIAN, chart->format_flags_1, kPrecision);
    format_angle(dec, sizeof dec, f.dec * angles::DEGREES_PER_RADIAN, chart->format_flags_1, kPrecision);
    append(out, "%s\n%s\n", ra, dec);
  }
}

void append_satellite(std::string& out, ChartInfo* chart, const FoundObject& f) {
  out += copy_without_marks(area_text(f, 0)) + "\n";
  append_text(out, format_text(1336, "%s %s", copy_without_marks(area_text(f, FOUND_SATELLITE_NUMBER_TEXT)).c_str(),
                               copy_without_marks(area_text(f, FOUND_SATELLITE_DESIGNATOR_TEXT)).c_str()));
  // A standard magnitude of 990 or more is not known.
  const double standard = INFO_TEXT_SERVICES.satellite_standard_value();
  // An unknown magnitude gets a text that says so instead of its number.
  append_text(out, standard < 990.0 ? format_text(1407, "%lf", standard) : get_text(3095));
  // Past the table of UT1 - UTC the Earth's rotation, and so the
  // satellite's direction from the site, is a guess.
  if (std::string extrapolated; ut1_extrapolated_text(chart->jd, &extrapolated)) append_text(out, extrapolated);
  // Decayed by the chart's time: no place, and no pass to come.
  double place[2];
  // The place itself is not used; the call is made for its result, which tells whether the
  // satellite has decayed.
  if (MOVING_BODIES.get_satellite_loc(chart, chart->jd, place) == SATELLITE_LOC_DECAYED) {
    append_text(out, get_text(TEXT_SATELLITE_DECAYED_INFO));
    return;
  }
  double times[3] = {0.0, 0.0, 0.0};
  // The search covers one day from the chart's time and fills times for the lines below. A
  // negative result leaves them out.
  const int kind = INFO_TEXT_SERVICES.find_satellite_pass(chart, chart->jd, chart->jd + 1.0, times, f.aux[0] / 10.0);
  if (kind < 0) return;
  const int flags = chart->julian_flag | 0x42;
  append_time_line(out, chart, get_text_ptr(865), times[0], flags);
  append_time_line(out, chart, get_text_ptr(866), times[1], flags);
  // The third time is shown only for kinds 2 and above, and its label depends on the kind.
  if (kind >= 2) append_time_line(out, chart, kind == 2 ? get_text_ptr(1398) : get_text_ptr(1399), times[2], flags);
}

void append_asteroid(std::string& out, ChartInfo* chart, FoundObject& f) {
  char line[64] = "";
  double magnitude = 0.0;
  // If the name cannot be had, the text goes on without it and the magnitude stays 0.0.
  if (MOVING_BODIES.get_asteroid_name(chart, f.number, line) == 0) {
    // Terminated here in case the name fills the buffer; the name proper starts at character 12.
    line[sizeof line - 1] = '\0';
    if (std::strlen(line) > 12) out += copy_without_marks(line + 12);
    out += '\n';
    magnitude = INFO_TEXT_SERVICES.get_element_magnitude();
  }
  // Numbers from numbered_asteroid_count up are list positions without a number to show.
  if (f.number < numbered_asteroid_count) append(out, "%ld   ", static_cast<long>(f.number));
  append(out, "%s %.1lf\n", get_text(1310).value_or("").c_str(), magnitude);
  // The found object keeps the magnitude in tenths, cut towards zero: 12.37 becomes 123.
  f.magnitude = static_cast<int32_t>(magnitude * 10.0);
}

// Rise, transit and set of the found object, and where it stands now.
void append_horizon_lines(std::string& out, ChartInfo* chart) {
  const int32_t type = chart->found.type;
  // Horizon lines need an observer on body 3 and an object with a place in the sky, so overlays,
  // surface features, geocentric charts and the Earth map are left out.
  if (chart->home_body != 3 || type == FOUND_OVERLAY_ELEMENT || type == FOUND_USER_OVERLAY_ELEMENT ||
      type == FOUND_SURFACE_FEATURE || chart->geocentric || chart->earth_map_mode)
    return;
  double times[3] = {0.0, 0.0, 0.0}, alt_az[2] = {0.0, 0.0}, of_date[2] = {0.0, 0.0};
  // The Sun's computation fills the twilight table again; any other object
  // leaves it empty.
  chart->twilight.fill(0.0);
  // Fills times with rise, set and transit in that order, and alt_az with azimuth first and
  // altitude second, in radians.
  const int result = INFO_TEXT_SERVICES.rise_transit_set(chart, times, alt_az, of_date);
  if (result == RISE_SET_NOT_APPLICABLE) return;
  double altitude = alt_az[1];
  if (const char* refraction = get_setting("INCLUDE_REFRACTION"); refraction && refraction[0]) {
    const double r = ephix::standard_refraction(altitude);
    // The standard refraction is scaled by pressure and absolute temperature: at pressure 1.01 and
    // temperature 10 both factors come to 1.
    const double refracted = altitude + chart->pressure * 0.9900990099009901 * r * 283.0 / (chart->temperature + 273.0);
    // The refracted altitude is used only if it lies above the horizon. An object just below 0 can
    // thus be lifted into view, while one far below keeps its true altitude.
    if (refracted > 0.0) altitude = refracted;
  }
  append_text(
      out, format_text(199, "%lf %lf", altitude * angles::DEGREES_PER_RADIAN, alt_az[0] * angles::DEGREES_PER_RADIAN));
  // A satellite has had its pass times from append_satellite, so only its present altitude and
  // azimuth are added.
  if (type == FOUND_ARTIFICIAL_SATELLITE) return;
  const int flags = chart->julian_flag | 0x140;
  std::string transit;
  // The transit line is made once, ahead of the switch, because most outcomes place it at a
  // different point among their lines.
  append_time_line(transit, chart, get_text_ptr(867), times[2], flags);
  switch (result) {
    case STAYS_UP:
      append(out, "%s\n%s", get_text(200).value_or("").c_str(), transit.c_str());
      break;
    case STAYS_DOWN:
      append_text(out, get_text(201));
      out += '\n';
      break;
    case RISES_ONLY:
      // A rise after which the object stays up: its rise and transit, and
      // that it does not set.
      append_time_line(out, chart, get_text_ptr(865), times[0], flags);
      out += transit;
      append(out, "%s\n", get_text(2490).value_or("").c_str());
      break;
    case SETS_ONLY:
      append(out, "%s\n", get_text(2491).value_or("").c_str());
      out += transit;
      append_time_line(out, chart, get_text_ptr(866), times[1], flags);
      break;
    // An object that both rises and sets gets the full set: rise, transit, set.
    default:
      append_time_line(out, chart, get_text_ptr(865), times[0], flags);
      out += transit;
      append_time_line(out, chart, get_text_ptr(866), times[1], flags);
      break;
  }
}

// Trailing blanks and control characters go, and so does everything before
// the first character above a blank.
void tidy(std::string& text) {
  trim_right(text);
  // Leading line ends go as well, such as the one left by an empty magnitude line.
  size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  text.erase(0, first);
}

}  // namespace

int describe_picked_object(ChartInfo* chart, char* text, size_t size) {
  // A reference, not a copy: the magnitudes worked out below are stored in the chart's own found
  // object.
  FoundObject& f = chart->found;
  const int32_t type = f.type;
  std::string out;
  if (type == FOUND_ECLIPSE_MAP_POINT) {
    // The service writes straight into the caller's buffer and its result is passed on. The
    // trimming and horizon lines below do not apply.
    return INFO_TEXT_SERVICES.describe_eclipse_at_point(chart, text, size);
  }
  if (type == FOUND_EARTH_MAP_FEATURE) {
    append(out, "Geographic feature\nTile %ld, loc %ld\nType %d\n", static_cast<long>(f.aux[0]),
           static_cast<long>(f.ids[0]), f.kind);
    copy_bounded(text, size, out);
    return 0;
  }
  if (type == FOUND_STATION) {
    std::string line = area_text(f, 0);
    // Padding to 21 characters makes the fixed places below exist and keeps substr(21) from
    // throwing on a short text.
    if (line.size() < 21) line.resize(21, ' ');
    // The text has fixed fields: blanks go to places 3 and 12, line ends to 7 and 16, and
    // characters 17 to 20 are dropped. The first two lines are then 7 and 8 characters long.
    line[3] = line[12] = ' ';
    line[7] = line[16] = '\n';
    line = line.substr(0, 17) + line.substr(21);
    copy_bounded(text, size, copy_without_marks(line));
    return 0;
  }
  if (type == FOUND_MARKING) {
    marking_name(out, f.number);
    copy_bounded(text, size, out);
    return 0;
  }
  if (type == FOUND_IMAGE) {
    append(out, "%s\n%d x %d\n", copy_without_marks(area_text(f, 0)).c_str(), f.aux[0], f.aux[1]);
    append(out, "%s\nLine %d\n", copy_without_marks(second_text(f)).c_str(), f.aux[2]);
    // For an image the found object's number holds the upper contrast limit.
    append(out, "Contrast %u to %u\n", static_cast<unsigned>(f.aux[3]), static_cast<unsigned>(f.number));
    copy_bounded(text, size, out);
    return 0;
  }
  if (type == FOUND_BODY) {
    // A body's magnitude changes with time, so it is worked out for the drawn date and then
    // formatted below like a stored one, in tenths.
    const double m = INFO_TEXT_SERVICES.get_planet_magnitude(chart, chart->drawn_dates[1], f.number);
    f.magnitude = static_cast<int32_t>(m * 10.0);
  }
  // Types missing here, such as Tycho stars, variables and asteroids, write their magnitude in
  // their own branch or have none.
  const bool magnitude_line = type == FOUND_NGC2000_OBJECT || type == FOUND_GSC_STAR || type == FOUND_BODY ||
                              type == FOUND_GALAXY || (type == FOUND_DEEPSKY_OBJECT && f.aux[1] != 245) ||
                              (type == FOUND_USER_OVERLAY_ELEMENT && f.kind == 3) || type == FOUND_COMET ||
                              type == FOUND_USER_CATALOGUE_OBJECT || type == FOUND_ARTIFICIAL_SATELLITE;
  if (magnitude_line) {
    // 0 means unknown, except for a body, where 0.0 is a real magnitude. The line end is added
    // either way, and tidy removes it if the text begins with it.
    if (f.magnitude != 0 || type == FOUND_BODY)
      append(out, "%s %s", get_text(1310).value_or("").c_str(), fixed(f.magnitude, 1).c_str());
    out += '\n';
  }
  switch (type) {
    case FOUND_TYCHO_STAR: append_tycho_star(out, f); break;
    case FOUND_ARTIFICIAL_SATELLITE: append_satellite(out, chart, f); break;
    case FOUND_GSC_STAR:
      append_gsc_class(out, f.kind);
      append(out, "GSC %d %ld\n", f.aux[0], static_cast<long>(f.number));
      break;
    case FOUND_NGC2000_OBJECT: {
      const std::string suffix = f.suffix > ' ' && f.suffix != '^' ? std::string(1, f.suffix) : std::string();
      // The layer numbers IC n as 7840 + n.
      const bool ic = f.number > 7840;
      // Layer number 8274 is IC 434; 7840 is still an NGC number.
      const long number = ic ? f.number - 7840L : f.number;
      if (f.messier != 0) append(out, "M-%d (%s %ld%s)\n", f.messier, ic ? "IC" : "NGC", number, suffix.c_str());
      else append(out, "%s %ld%s\n", ic ? "IC" : "NGC", number, suffix.c_str());
      // Only the last digit counts: kind 12 gives index 2, the globular cluster text. A negative
      // kind leaves a negative or zero remainder, and negative ones are skipped.
      const int digit = f.kind % 10;
      if (digit >= 0) {
        const std::optional<std::string> cls = get_text(kNgcClassTexts[digit]);
        if (cls && !cls->empty()) out += *cls + "\n";
      }
      break;
    }
    case FOUND_BODY: out += copy_without_marks(area_text(f, 0)) + "\n"; break;
    case FOUND_SURFACE_FEATURE:
      out += copy_without_marks(area_text(f, 0)) + "\n";
      append(out, "%s %s\n", get_text(1292).value_or("").c_str(), fixed(f.ids[0], 4).c_str());
      append(out, "%s %s\n", get_text(1293).value_or("").c_str(), fixed(f.ids[2], 4).c_str());
      // Zero means that this value is not given, and its line is left out.
      if (f.ids[1] != 0) append_text(out, format_text(1353, "%s", fixed(f.ids[1], 2).c_str()));
      if (f.aux[0] > 0) append_text(out, format_text(1354, "%s", fixed(f.aux[0], 2).c_str()));
      break;
    case FOUND_OVERLAY_ELEMENT: append_constellation_lines(out, f); break;
    case FOUND_VARIABLE_STAR: append_variable_star(out, chart, f); break;
    case FOUND_GALAXY:
      append(out, "%s\n%s\n", get_text(195).value_or("").c_str(), copy_without_marks(area_text(f, 0)).c_str());
      break;
    case FOUND_ASTEROID: append_asteroid(out, chart, f); break;
    case FOUND_DEEPSKY_OBJECT:
      out += copy_without_marks(area_text(f, 0)) + "\n";
      append_deepsky_subtype(out, f.aux[3]);
      break;
    case FOUND_USER_OVERLAY_ELEMENT: append_user_overlay_element(out, chart, f); break;
    case FOUND_COMET: out += copy_without_marks(area_text(f, 0)) + "\n"; break;
    case FOUND_USER_CATALOGUE_OBJECT: {
      char lines[400] = "";
      // The service fills the buffer, which starts out empty so that nothing is added if it writes
      // nothing.
      INFO_TEXT_SERVICES.show_tdf_remarks(chart, lines, sizeof lines);
      out += copy_without_marks(lines);
      break;
    }
    case FOUND_USNO_A_STAR:
      // Magnitudes in tenths. The remainder keeps the sign in C++, so it is made positive: -12
      // gives -1 and 2, shown as -1.2.
      append(out, "R %s %d.%d\nB %s %d.%d\nV %s %d.%d\nField %d\n", get_text(1310).value_or("").c_str(), f.aux[2] / 10,
             std::abs(f.aux[2] % 10), get_text(1310).value_or("").c_str(), f.aux[0] / 10, std::abs(f.aux[0] % 10),
             get_text(1310).value_or("").c_str(), f.magnitude / 10, std::abs(f.magnitude % 10), f.aux[1]);
      break;
    default: break;
  }
  // Reads chart->found itself and decides by its type whether there is something to add.
  append_horizon_lines(out, chart);
  tidy(out);
  copy_bounded(text, size, out);
  return 0;
}

int distance_text(ChartInfo* chart, const double a[2], const double b[2], char* text, size_t size) {
  double d = 0.0, pa = 0.0;
  // On failure text is left untouched, so callers must look at the result before they show it.
  if (angles::get_separation(a, b, &d, &pa) != 0 || !std::isfinite(d)) return -1;
  const bool miles = (chart->format_flags_2 & 0x10) != 0;
  std::string out;
  if (chart->earth_map_mode) {
    // The separation is an angle in radians; times the Earth's radius it is the length along the
    // surface.
    if (miles) append(out, "%.1lf mi", d * EARTH_RADIUS_KM * MILES_PER_KM);
    else append(out, "%.1lf km", d * EARTH_RADIUS_KM);
  } else {
    char angle[48];
    format_angle_size(angle, sizeof angle, d * angles::DEGREES_PER_RADIAN);
    out += angle;
  }
  append_text(out, format_text(1312, "%lf", pa * angles::DEGREES_PER_RADIAN));
  // Below one degree the offsets in right ascension and declination are added, in arcseconds. The
  // flat approximation used for them holds only for small distances.
  if (!chart->earth_map_mode && d < angles::RADIANS_PER_DEGREE) {
    // Wrapping keeps a step across 0h small: from 6.28 to 0.01 is about 0.013, not -6.27. The
    // cosine of the mean declination turns the difference in right ascension into an angle on the
    // sky.
    const double dra = angles::wrap_pi(b[0] - a[0]) * std::cos((a[1] + b[1]) / 2.0);
    append_text(out, format_text(1308, "%lf", dra * angles::ARCSECONDS_PER_RADIAN));
    append_text(out, format_text(1309, "%lf", (b[1] - a[1]) * angles::ARCSECONDS_PER_RADIAN));
  }
  double xa[2], xb[2];
  // Both ends go back to chart coordinates, to find out whether they lie on the drawn disc of a
  // body.
  project_point(&chart->projection, xa, a);
  project_point(&chart->projection, xb, b);
  double sa[2], sb[2];
  const int body_a = INFO_TEXT_SERVICES.get_planet_surface_loc(chart, xa[0], xa[1], sa);
  // The second point is looked up only when the first one hit a body.
  const int body_b = body_a >= 0 ? INFO_TEXT_SERVICES.get_planet_surface_loc(chart, xb[0], xb[1], sb) : -1;
  if (body_a >= 0 && body_a == body_b) {
    double s = 0.0;
    angles::get_separation(sa, sb, &s, nullptr);
    // Radius in metres times the angle in radians, in kilometres: 3000000 m and 0.5 give 1500 km.
    // It is added only if both ends lie on the same body.
    const double km = INFO_TEXT_SERVICES.body_radius_m(body_a) * s * 0.001;
    if (miles) append(out, "%.1lf mi", km * MILES_PER_KM);
    else append(out, "%.1lf km", km);
  }
  copy_bounded(text, size, out);
  return 0;
}

int bayer_flamsteed_name(const FoundObject* found, char* text, size_t size) {
  // 24 names of 3 characters, with short ones padded by a blank that is cut below. Letter 12
  // starts at 33 and gives "mu".
  static const char kGreek[] = "alpbetgamdelepszetetatheiotkaplammu nu xi omipi rhosigtauupsphichipsiome";
  if (!text || size == 0) return 0;
  text[0] = '\0';
  const unsigned char first = static_cast<unsigned char>(found->catalogue_code[0]);
  // Without a constellation there is no designation, and the text stays empty.
  if (first <= ' ') return 0;
  const std::string abbrev(found->catalogue_code, strnlen(found->catalogue_code, 3));
  std::string out;
  // For a star this field holds the number of its Bayer letter, 1 to 24; other values mean it has
  // none.
  const int bayer = found->messier;
  if (bayer >= 1 && bayer <= 24) {
    std::string greek(kGreek + 3 * (bayer - 1), 3);
    if (greek.back() == ' ') greek.pop_back();
    out += greek;
    // suffix is a small number here, not a character. Letter 1, suffix 2, constellation "Cen" and
    // Flamsteed number 5 give "alp2 Cen (fl. 5)".
    if (found->suffix >= 1 && found->suffix <= 9) out += static_cast<char>('0' + found->suffix);
    out += " " + copy_without_marks(abbrev);
    if (found->flamsteed) append(out, " (fl. %d)", found->flamsteed);
  } else if (found->flamsteed) {
    append(out, "%d %s", found->flamsteed, copy_without_marks(abbrev).c_str());
  }
  if (!out.empty()) out += '\n';
  copy_bounded(text, size, out);
  // The length counts what was stored after any cut to size.
  return static_cast<int>(std::strlen(text));
}

// Data editions below 8 have an extra place at NSV_GAP_NUMBER, so stars from that number on are
// listed one higher.
long nsv_listed_number(long nsv) { return data_edition < 8 && nsv >= NSV_GAP_NUMBER ? nsv + 1 : nsv; }

// The inverse of nsv_listed_number. With the gap at G, listed G + 1 goes back to G, and G - 1
// stays as it is.
long nsv_number_of_listed(long listed) {
  return data_edition < 8 && listed > NSV_GAP_NUMBER ? listed - 1 : listed;
}

std::FILE* open_var_type_file(int letter) {
  // The English file serves for letters 'e' and 0, and also when a language's own file does not
  // open. The caller closes the file.
  const char* english = "variable\\var_type.dat";
  std::string variant;
  switch (letter) {
    case 'd': variant = "variable\\deu_type.dat"; break;
    case 'f': variant = "variable\\fra_type.dat"; break;
    case 'i': variant = "variable\\ita_type.dat"; break;
    case 's': variant = "variable\\esp_type.dat"; break;
    case 'e':
    case 0: break;
    default:
      // Another letter becomes part of the name: 'x' opens "var_typx.dat".
      variant = "variable\\var_typ";
      variant += static_cast<char>(letter);
      variant += ".dat";
      break;
  }
  if (!variant.empty())
    if (std::FILE* file = open_local_copy(variant, "rb")) return file;
  return open_local_copy(english, "rb");
}

// out receives exactly 3 characters without a NUL, so callers must add their own end.
void constellation_abbrev(const double position[2], char out[3]) {
  const int index =
      INFO_TEXT_SERVICES.constellation_of_position(angles::wrap_two_pi(angles::TWO_PI - position[0]), position[1]);
  if (index >= 0 && index < CONSTELLATION_COUNT) std::memcpy(out, CONSTELLATION_ABBREVS + 3 * index, 3);
  else std::memcpy(out, "---", 3);
}

// The text must have a decimal point: "1.500" becomes "1.5" and "2.000" becomes "2", but "100"
// would shrink to "1".
void strip_trailing_zeros(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == '0') text[--n] = '\0';
  if (n > 0 && text[n - 1] == '.') text[--n] = '\0';
}

namespace {

// The field width of a level, milliarcseconds: the level's table entry when
// the chart keeps whole levels, else the width the fractional level gives.
long level_width(const ChartInfo* chart, double level) {
  // Degrees to milliarcseconds: a field of 1 degree is 3600000.
  if (!chart->whole_zoom_levels) return static_cast<long>(zoom_field_size(chart, level) * 3600000.0);
  // Rounded to the nearest level and held within the table, so 3.6 reads entry 4. zoom_widths must
  // not be empty, or the upper limit would be -1.
  const int n = std::clamp(static_cast<int>(level + 0.5), 0, static_cast<int>(chart->zoom_widths.size()) - 1);
  return chart->zoom_widths[static_cast<size_t>(n)];
}

// A width in milliarcseconds in the largest unit of its size.
void append_width_text(std::string& out, long width) {
  double value;
  int unit;
  // A width equal to a limit belongs to the larger unit: 59999 is shown as 59.999 and 60000 as 1.
  if (width < 60000) {
    value = width * 0.001;
    unit = 804;
  } else if (width < 3600000) {
    value = width / 60000.0;
    unit = 805;
  } else {
    value = width / 3600000.0;
    unit = 806;
  }
  char number[48];
  // The small addition lifts widths that fall just short of a round value: 179950 is 2.99917,
  // which becomes 2.99957 and prints as "3.000". It is too small to alter an exact thousandth.
  std::snprintf(number, sizeof number, "%.3lf", value + 0.0004);
  strip_trailing_zeros(number);
  // texts: 804-806
  if (!out.empty() && out.back() != ' ') out += ' ';
  append(out, "%s %s", number, get_text(unit).value_or("").c_str());
  // For exactly one unit the last character of the unit's text is taken off again.
  if (width == 1000 || width == 60000 || width == 3600000) out.pop_back();
}

}  // namespace

void format_zoom_level_text(const ChartInfo* chart, char* text, size_t size, double level) {
  std::string format = get_text(803).value_or("%d");
  // A level below -0.9 asks for the chart's current one. The margin lets a level slightly under 0
  // through, to be treated as a level.
  if (level < -0.9) level = chart->zoom_level;
  std::string out;
  if (chart->whole_zoom_levels) {
    const int n = std::clamp(static_cast<int>(level + 0.5), 0, static_cast<int>(chart->zoom_widths.size()) - 1);
    append_text(out, format_text(803, "%d", n));
  } else {
    // A chart with fractional levels uses the same text, with its whole-number place changed to
    // two decimals.
    replace_all(format, "%d", "%.2lf");
    // The format comes from the language texts, so it goes to snprintf only if its signature fits
    // the one value passed. Otherwise the level is left out and the width stands alone.
    if (format_signature(format) == std::optional<std::string>("d")) {
      char buffer[160];
      std::snprintf(buffer, sizeof buffer, format.c_str(), level);
      out += buffer;
    }
  }
  append_width_text(out, level_width(chart, level));
  copy_bounded(text, size, out);
}

void format_field_width_text(const ChartInfo* chart, char* text, size_t size, double level) {
  if (level < -0.9) level = chart->zoom_level;
  std::string out;
  // The same width part as in format_zoom_level_text, without the level in front, so the two
  // agree.
  append_width_text(out, level_width(chart, level));
  copy_bounded(text, size, out);
}
