/*
 * Writes the text about a chart's found object to the remarks file and skips the work when the
 * object and what its text depends on are unchanged, except for the daily almanac and the date
 * text. show_remarks takes a snapshot of that state, opens REMARKS_FILE and calls dispatch, which
 * picks the writers by object type, mostly through INFO_TEXT_SERVICES. The output helpers share
 * REMARKS_FILE and write nothing while it is null. The chart's remarks_sections records which
 * sections count as done, and REMARKS_REFERENCE_JD must be set before dispatch because the notes'
 * date macros are worked out from it. Until the service table is filled, its stubs print nothing
 * and report that nothing was found.
 */
#include "engine/text/remarks.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <span>
#include <string>

#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "engine/sky/apparent_places.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"

std::FILE* REMARKS_FILE = nullptr;
// Compared byte by byte with a fresh snapshot in show_remarks, so it has to be filled by memcpy
// from a snapshot whose padding was zeroed.
LastRemarks LAST_REMARKS_OBJECT = {};
double REMARKS_REFERENCE_JD = 0.0;

namespace {

// ---------------------------------------------------------------- the empty table

int no_template(char* /*text*/, size_t /*size*/, const char* /*record*/, std::FILE* /*file*/,
                const double* /*position*/, int /*own_template*/) {
  return 0;
}
void no_text(ChartInfo* /*chart*/) {}
void no_numbered_text(ChartInfo* /*chart*/, long /*number*/) {}
void no_gsc_text(ChartInfo* /*chart*/, int /*region*/, long /*number*/) {}
void no_gcvs_text(ChartInfo* /*chart*/, int /*constellation*/, long /*number*/) {}
int no_record(long /*number*/, char /*letter*/, char* /*out*/, size_t /*size*/) { return -1; }
void no_named_text(ChartInfo* /*chart*/, const char* /*name*/) {}
void no_class_text(ChartInfo* /*chart*/, int /*object_class*/, long /*number*/) {}
int no_tdf_text(ChartInfo* /*chart*/, char* /*text*/, size_t /*size*/) { return 0; }
void no_feature_text(ChartInfo* /*chart*/, const FoundObject* /*found*/) {}
int no_boundaries(double /*ra*/, double /*dec*/) { return -1; }
int no_passes_listed(ChartInfo* /*chart*/) { return 0; }
double no_element_magnitude() { return 0.0; }
// 99.0 is the lowest value that the slot's contract reads as "no magnitude", so callers need no
// separate test for a missing layer.
double no_planet_magnitude(ChartInfo* /*chart*/, double /*jd*/, int /*body*/) { return 99.0; }
// -2 is RISE_SET_NOT_APPLICABLE; the three output arrays stay untouched, so a caller must look at
// the result before reading them.
int no_rise_set(ChartInfo* /*chart*/, double* /*times*/, double* /*horizon*/, double* /*of_date*/) { return -2; }
int no_surface(ChartInfo* /*chart*/, double /*x*/, double /*y*/, double* /*out*/) { return -1; }
double no_radius(int /*body*/) { return 0.0; }
int no_eclipse(ChartInfo* /*chart*/, char* out, size_t size) {
  // The buffer becomes an empty string even on failure, so a caller that prints it without testing
  // the result doesn't read uninitialised characters. A null buffer or a zero size is accepted.
  if (out && size) out[0] = '\0';
  return -1;
}
int no_pass(ChartInfo* /*chart*/, double /*from*/, double /*to*/, double* /*times*/, double /*magnitude*/) {
  return -1;
}
double no_standard_value() { return 999.0; }
int no_atlas_pages(double /*hours*/, double /*dec*/, int* /*pages*/) { return -1; }
int no_atlas_page(double /*hours*/, double /*dec*/) { return -1; }
int no_moon_chart(double /*lon*/, double /*lat*/, char* /*out*/, size_t /*size*/) { return -1; }
int no_circumstances(const BesselianElements* /*elements*/, const double /*place*/[2], double* /*out*/) {
  return -1;
}

}  // namespace

// Every slot has a function here, which is why the dispatcher can call through the table without
// null tests. A slot added to the struct needs an entry too, in declaration order; one left out
// would be a null pointer and calling it would crash.
const InfoTextServiceTable EMPTY_INFO_TEXT_SERVICES = {
    .format_record_template = no_template,
    .show_marking_remarks = no_text,
    .show_gsc_remarks = no_gsc_text,
    .show_image_header = no_text,
    .show_hipparcos_remarks = no_numbered_text,
    .show_tycho_extension_remarks = no_text,
    .show_ppm_remarks = no_numbered_text,
    .show_sao_remarks = no_numbered_text,
    .show_hd_remarks = no_numbered_text,
    .show_bsc_remarks = no_numbered_text,
    .show_nsv_remarks = no_numbered_text,
    .show_gcvs_remarks = no_gcvs_text,
    .show_ngc2000_notes = no_numbered_text,
    .show_pgc_remarks = no_numbered_text,
    .read_rngc_record = no_record,
    .show_pk_remarks = no_named_text,
    .show_nebula_list_remarks = no_numbered_text,
    .show_deepsky_remarks = no_class_text,
    .show_tdf_remarks = no_tdf_text,
    .show_realsky_plate_remarks = no_text,
    .show_planet_feature_remarks = no_feature_text,
    .show_almanac = no_text,
    .show_date_text = no_text,
    .constellation_of_position = no_boundaries,
    .twilight_and_seasons = [](ChartInfo*, int) {},
    .show_planet_remarks = no_text,
    .show_asteroid_remarks = no_text,
    .list_satellite_passes = no_passes_listed,
    .get_element_magnitude = no_element_magnitude,
    .get_planet_magnitude = no_planet_magnitude,
    .rise_transit_set = no_rise_set,
    .get_planet_surface_loc = no_surface,
    .body_radius_m = no_radius,
    .describe_eclipse_at_point = no_eclipse,
    .find_satellite_pass = no_pass,
    .search_satellite_passes = [](ChartInfo*, const char*, double, double, double, double, int) { return -1; },
    .satellite_standard_value = no_standard_value,
    .list_jupiter_moon_events = [](ChartInfo*, double, double) { return -1; },
    .atlas_pages_26_473 = no_atlas_pages,
    .atlas_page_516 = no_atlas_page,
    .moon_atlas_chart = no_moon_chart,
    .get_eclipse_circumstances = no_circumstances,
    .get_shadow_axis_point = [](const BesselianElements*, double, double*) { return -1; },
    .list_moon_phases = [](ChartInfo*, double, int) { return -1.0; },
    .list_moon_perigee_apogee = [](ChartInfo*, double, int) {},
    .list_moon_eclipses = [](ChartInfo*, double, double, int) { return -1; },
    .list_solar_eclipses = [](double, double) { return -1; },
    .hour_angle_at_altitude = [](const double*, double, double) { return 0.0; },
    .rise_set_hour_angle = [](ChartInfo*, double, double, int) { return 0.0; },
    .get_sun_mean_longitude = [](double) { return std::nan(""); },
    .get_sun_direction = [](double, double* out, int) { out[0] = out[1] = out[2] = 0.0; },
    .body_parent = [](int) { return -1; },
};

// A separate, writable copy: replacing slots here leaves the empty table intact, and a slot that
// isn't replaced keeps its stub.
InfoTextServiceTable INFO_TEXT_SERVICES = EMPTY_INFO_TEXT_SERVICES;

// ---------------------------------------------------------------- output

int remarks_printf(const char* format, ...) {
  // Text goes out with its '^' marks kept, so strings from outside the program belong in
  // remarks_print_outside instead. A failed write counts as 0 characters, which lets callers add
  // up results without a negative value.
  if (!REMARKS_FILE) return 0;
  va_list args;
  va_start(args, format);
  const int written = std::vfprintf(REMARKS_FILE, format, args);
  va_end(args);
  return written < 0 ? 0 : written;
}

// Filters character by character, so "M^31" is written as "M31" and counts as 3. It stops at the
// first failed write and returns what was written up to then.
int remarks_print_outside(const char* text) {
  if (!REMARKS_FILE || !text) return 0;
  int written = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '^') continue;
    if (std::fputc(static_cast<unsigned char>(*p), REMARKS_FILE) == EOF) break;
    ++written;
  }
  return written;
}

// The finished text is passed as an argument to "%s", never as the format itself, so a percent
// sign in it is printed and not taken as a conversion.
void remarks_print_text(int number, const std::optional<std::string>& text) {
  if (text) remarks_printf("%s", text->c_str());
  else debug_log("Text %d is missing or has the wrong format\n", number);
}

// ---------------------------------------------------------------- notes

double next_event_jd(double j, double epoch, double period, double offset) {
  // Rounds the periods elapsed since epoch up to a whole number, then shifts by offset periods.
  // With epoch 100, period 10 and j 123, 2.3 becomes 3: offset 0 gives 130 and offset 0.5 gives
  // 135. When j falls exactly on an event, such as 120, the result is j itself. The period must
  // not be 0; expand_jd_macros checks that before calling.
  return (std::ceil((j - epoch) / period) + offset) * period + epoch;
}

// Works on a string copy and writes back to line only at the end, so an early return leaves the
// caller's text untouched, including macros that were already expanded in the copy.
int expand_jd_macros(const char* /*notes_name*/, char* line, size_t size) {
  if (!line || size == 0) return 0;
  constexpr size_t kDateChars = 17;
  // strnlen keeps the read inside the buffer even when line has no terminator within size.
  std::string text(line, strnlen(line, size));
  size_t i = 0;
  while ((i = text.find("$JD", i)) != std::string::npos) {
    const size_t close = text.find('$', i + 3);
    // An unclosed macro: the whole line is printed as it stands.
    if (close == std::string::npos) return 0;
    const std::string numbers = text.substr(i + 3, close - i - 3);
    double epoch = 0.0, period = 0.0, offset = 0.0;
    char date[ephix::DATE_TEXT_SIZE] = "";
    // The three numbers must all be read and the period must be positive, since the next event is
    // found by dividing by it. Otherwise date stays empty and the macro is kept below.
    if (std::sscanf(numbers.c_str(), "%lf,%lf,%lf", &epoch, &period, &offset) == 3 && period > 0.0) {
      const double jd = next_event_jd(REMARKS_REFERENCE_JD, epoch, period, offset);
      // Huge numbers can overflow to infinity; such a result is not passed to the date formatter.
      if (std::isfinite(jd)) ephix::format_date_time(date, sizeof date, jd, 0);
    }
    const size_t length = std::strlen(date);
    if (length == 0) {
      // Numbers that make no date: the macro stays as it is.
      ++i;
      continue;
    }
    // The replacement is exactly 17 characters wide, cut or padded with blanks, so text after the
    // macro starts at the same column whatever the length of the date.
    std::string replacement(date, std::min(length, kDateChars));
    replacement.resize(kDateChars, ' ');
    text.replace(i, close - i + 1, replacement);
    ++i;
  }
  // The extra 1 is for the terminator. A macro can be shorter than its 17-character date, so a
  // line may grow; if the result doesn't fit, the original is kept whole.
  if (text.size() + 1 > size) return 0;
  std::memcpy(line, text.c_str(), text.size() + 1);
  return 0;
}

namespace {

// The header line "~id..." names the id: equal over the id's length (case
// aside) and followed by a control character.
bool header_matches(const char* line, const char* id) {
  // The control-character test stops an id from matching a longer one: "12" matches "~12" followed
  // by a line end, but not "~123". The unsigned cast keeps characters above 127 from turning
  // negative and passing as control characters.
  const size_t n = std::strlen(id);
  if (!starts_with_ignoring_case(line + 1, id)) return false;
  return static_cast<unsigned char>(line[1 + n]) < 32;
}

// The notes file name for continuation k, with the language letter in front
// of the base name when letter is not 0.
std::string notes_file_name(const std::string& folder, std::string base, int k, int letter) {
  // The letter must not push an eight-character base to nine, so the last character is dropped
  // first: with letter 'd', "asteroid" gives "dasteroi.not", while "comet" gives "dcomet.not".
  // Continuation 1 of the latter is "dcomet.no1".
  if (letter) {
    if (base.size() == 8) base.resize(7);
    base.insert(base.begin(), static_cast<char>(letter));
  }
  std::string name = folder + base + ".no";
  name += k == 0 ? 't' : static_cast<char>('0' + k);
  return name;
}

}  // namespace

// Splits name into folder and base at the last backslash and cuts the base at its first dot, so an
// extension given by the caller is ignored. The continuation files are then scanned in turn, and
// matching sections from several of them are printed one after another.
int show_notes(const char* name, const char* id) {
  if (!name || !id) return 0;
  const std::string notes(name);
  const size_t slash = notes.rfind('\\');
  const std::string folder = slash == std::string::npos ? std::string("text\\") : notes.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? notes : notes.substr(slash + 1);
  if (const size_t dot = base.find('.'); dot != std::string::npos) base.resize(dot);

  int printed = 0;
  for (int k = 0; k <= 9; ++k) {
    std::FILE* file = nullptr;
    // The fallback to the plain name is made separately for each continuation, so one call can mix
    // translated and plain files. The loop ends at the first number for which neither exists.
    if (LANGUAGE_LETTER && LANGUAGE_LETTER != 'e')
      file = open_data_file(notes_file_name(folder, base, k, LANGUAGE_LETTER), "rb");
    if (!file) file = open_data_file(notes_file_name(folder, base, k, 0), "rb");
    if (!file) break;
    // Room for the date macros of a line to grow.
    char line[4 * (NOTES_LINE_CHARS + 1)];
    bool in_section = false;
    int since_match = 0;
    // A physical line over NOTES_LINE_CHARS arrives in pieces; each piece is tested, expanded and
    // counted as a line of its own. The buffer is four times as large as a read, to leave room for
    // expansion.
    while (std::fgets(line, NOTES_LINE_CHARS + 1, file)) {
      if (line[0] == '~') {
        if (header_matches(line, id)) {
          in_section = true;
          since_match = 0;
        } else if (since_match > 0) {
          in_section = false;
        }
        continue;
      }
      if (!in_section) continue;
      expand_jd_macros(name, line, sizeof line);
      remarks_print_outside(line);
      ++printed;
      ++since_match;
    }
    std::fclose(file);
  }
  return printed;
}

int show_notes_by_number(const char* name, long number) {
  // 24 characters hold the longest 64-bit value: 19 digits, a sign and the terminator.
  char id[24];
  std::snprintf(id, sizeof id, "%ld", number);
  return show_notes(name, id);
}

// ---------------------------------------------------------------- canned texts

int show_canned_text(const char* key, const char* record) {
  // Tries the files in a fixed order and stops at the first that holds the key. A file that opens
  // but lacks the key doesn't end the search.
  if (!key) return 0;
  const int letter = LANGUAGE_LETTER ? LANGUAGE_LETTER : 'e';
  struct Variant {
    int letter;
    const char* suffix;
  };
  // Both "2" files come before both plain ones, so an English "2" text wins over a translated
  // plain one. When the language is already English the shorter list avoids searching the same
  // files twice.
  const Variant all[] = {{letter, "2"}, {'e', "2"}, {letter, ""}, {'e', ""}};
  const Variant english[] = {{'e', "2"}, {'e', ""}};
  const bool only_english = letter == 'e';
  for (const Variant& v : only_english ? std::span<const Variant>(english) : std::span<const Variant>(all)) {
    char name[32];
    std::snprintf(name, sizeof name, "text\\%ccanned%s.dat", v.letter, v.suffix);
    std::FILE* file = open_local_copy(name, "rb");
    if (!file) continue;
    char line[100];
    bool found = false;
    while (read_trimmed_line(line, sizeof line, file)) {
      // The whole trimmed line after '~' has to equal the key, case aside; a key that is only the
      // start of a longer one doesn't match.
      if (line[0] == '~' && strcasecmp(line + 1, key) == 0) {
        found = true;
        break;
      }
    }
    // The file must still stand just after the header line, because the formatter reads the
    // template from there. The null text sends the result to the remarks file, and the final 1
    // keeps the template's mark-up.
    if (found) INFO_TEXT_SERVICES.format_record_template(nullptr, 0, record ? record : "", file, nullptr, 1);
    std::fclose(file);
    if (found) break;
  }
  return 0;
}

// ---------------------------------------------------------------- positions

void show_position(const double position[2], int format_flags, double precision) {
  // Coordinates arrive in radians and are converted to degrees for the formatters, while precision
  // is passed on unconverted. If one of the two texts can't be made, its line is left out and the
  // other is still printed.
  char ra[48], dec[48];
  format_ra(ra, sizeof ra, position[0] * angles::DEGREES_PER_RADIAN, format_flags, precision);
  format_angle(dec, sizeof dec, position[1] * angles::DEGREES_PER_RADIAN, format_flags, precision);
  if (auto text = format_text(287, "%s", ra)) remarks_printf("%s", text->c_str());
  if (auto text = format_text(288, "%s", dec)) remarks_printf("%s", text->c_str());
}

// One apparent_place call fills both places. They are printed to a tenth of an arcsecond, the mean
// place first, and each is preceded by its own heading if that text exists.
void print_place_of_date(ChartInfo* chart, const double position[2]) {
  constexpr double kTenthArcsecond = angles::RADIANS_PER_ARCSECOND / 10.0;
  double apparent[2] = {position[0], position[1]};
  double mean[2];
  apparent_place(chart, apparent, mean, position, chart->jd);
  if (const char* text = get_text_ptr(992)) remarks_printf("%s", text);
  show_position(mean, chart->format_flags_1, kTenthArcsecond);
  // Body 3 is the Earth; for an observer elsewhere the apparent place is not printed.
  if (chart->home_body != 3) return;
  if (const char* text = get_text_ptr(993)) remarks_printf("%s", text);
  show_position(apparent, chart->format_flags_1, kTenthArcsecond);
}

// ---------------------------------------------------------------- the dispatcher

namespace {

// The found object's name, '^' left out, with a line end.
void print_found_name(const FoundObject& f) {
  // The text field may be full with no terminator, so it is copied into an array one byte longer
  // and terminated there.
  char name[sizeof f.text + 1];
  std::memcpy(name, f.text, sizeof f.text);
  name[sizeof f.text] = '\0';
  remarks_print_outside(name);
  remarks_printf("\n");
}

// "name  mag m" for a comet or an asteroid, '^' left out of the name.
void print_minor_body_heading(const FoundObject& f) {
  char name[sizeof f.text + 1];
  std::memcpy(name, f.text, sizeof f.text);
  name[sizeof f.text] = '\0';
  remarks_print_outside(name);
  // The magnitude takes no argument: it belongs to the current orbit record, which therefore has
  // to be the one for f when this runs.
  remarks_printf("  mag %.1lf\n", INFO_TEXT_SERVICES.get_element_magnitude());
}

void show_deepsky_object(ChartInfo* chart) {
  const InfoTextServiceTable& s = INFO_TEXT_SERVICES;
  FoundObject& f = chart->found;
  const int c = f.aux[1];
  // Classes 31 to 118 form eight blocks of 11, and the block number picks the letter: 31 to 41
  // give a blank, 53 gives (53 - 31) / 11 = 2 and so 'B', and 118 gives 7 and so 'S'. The upper
  // limit keeps the index inside the string. These objects still go on to show_deepsky_remarks
  // below.
  if (c >= 31 && c < 119) {
    const char letter = " ABCDEFS"[(c - 31) / 11];
    char record[512] = "";
    if (s.read_rngc_record(f.aux[0], letter, record, sizeof record) == 0) show_canned_text("ngc_ic", record);
  }
  if (c == 244) {
    char name[sizeof f.text + 1];
    std::memcpy(name, f.text, sizeof f.text);
    name[sizeof f.text] = '\0';
    s.show_pk_remarks(chart, name);
  } else if (c == 245) {
    s.show_nebula_list_remarks(chart, f.aux[0]);
  } else {
    s.show_deepsky_remarks(chart, c, f.number);
  }
  // The bit is set before the notes are written, so a later step that tests it won't print them
  // twice. The object can carry two numbers; ids[0] is looked up in the IC range, shifted by
  // 10000, and ids[1] as it stands.
  if (!(chart->remarks_sections & SECTION_NGC2000)) {
    chart->remarks_sections |= SECTION_NGC2000;
    if (f.ids[0]) s.show_ngc2000_notes(chart, f.ids[0] + 10000L);
    if (f.ids[1]) s.show_ngc2000_notes(chart, f.ids[1]);
  }
}

void show_tycho_star(ChartInfo* chart) {
  const InfoTextServiceTable& s = INFO_TEXT_SERVICES;
  const FoundObject& f = chart->found;
  // The sections are written in a fixed order, so none may call another.
  chart->remarks_sections = SECTION_HD | SECTION_GSC | SECTION_BSC | SECTION_SAO | SECTION_PPM;
  if (f.ids[3]) s.show_hipparcos_remarks(chart, f.ids[3]);
  s.show_tycho_extension_remarks(chart);
  // A section's bit is cleared just before its own writer runs, so that writer may print while
  // sections still to come stay blocked. Moving these lines away from their calls would change
  // which text appears where.
  chart->remarks_sections &= ~SECTION_GSC;
  s.show_gsc_remarks(chart, f.aux[0], f.aux[1]);
  chart->remarks_sections &= ~SECTION_PPM;
  if (f.ids[1]) s.show_ppm_remarks(chart, f.ids[1]);
  chart->remarks_sections &= ~SECTION_SAO;
  if (f.ids[0]) s.show_sao_remarks(chart, f.ids[0]);
  if (f.ids[2]) s.show_hd_remarks(chart, f.ids[2]);
  chart->remarks_sections &= ~SECTION_BSC;
  if (f.number) s.show_bsc_remarks(chart, f.number);
  // The sign of aux[2] selects the catalogue: a negative value is a negated NSV number, a positive
  // one is the constellation with the star's number in aux[3], and 0 means neither is printed.
  if (f.aux[2] < 0) s.show_nsv_remarks(chart, -static_cast<long>(f.aux[2]));
  if (f.aux[2] > 0) s.show_gcvs_remarks(chart, f.aux[2], f.aux[3]);
}

void dispatch(ChartInfo* chart) {
  const InfoTextServiceTable& s = INFO_TEXT_SERVICES;
  FoundObject& f = chart->found;
  const int32_t type = f.type;
  if (type == FOUND_MARKING) {
    s.show_marking_remarks(chart);
  } else if (type == FOUND_GSC_STAR) {
    s.show_gsc_remarks(chart, f.aux[0], f.number);
  } else if (type == FOUND_IMAGE) {
    s.show_image_header(chart);
  } else if (type == FOUND_TYCHO_STAR) {
    show_tycho_star(chart);
  } else if (type == FOUND_NGC2000_OBJECT) {
    if (!(chart->remarks_sections & SECTION_NGC2000)) {
      chart->remarks_sections |= SECTION_NGC2000;
      // The notes number IC n as 10000 + n, the layer as 7840 + n.
      s.show_ngc2000_notes(chart, f.number > 7840 ? f.number - 7840L + 10000L : f.number);
    }
  } else if (type < 0) {
    // For a negative type, the bytes of catalogue_code hold a binary 32-bit number and not text;
    // memcpy reads them without depending on alignment.
    int32_t sao = 0;
    std::memcpy(&sao, f.catalogue_code, sizeof sao);
    s.show_sao_remarks(chart, sao);
  } else if (type == FOUND_BODY) {
    s.show_planet_remarks(chart);
    show_notes_by_number("planets", f.number);
  } else if (type == FOUND_VARIABLE_STAR) {
    // Nothing can be looked up without a number, so the remarks file stays empty; show_remarks
    // still closes it.
    if (f.number == 0) return;
    // Read as unsigned so that a code above 127 reaches the GCVS writer as a positive
    // constellation number.
    const unsigned char code = static_cast<unsigned char>(f.catalogue_code[0]);
    if (code == 'Z') {
      s.show_nsv_remarks(chart, f.number);
    } else {
      print_found_name(f);
      s.show_gcvs_remarks(chart, code, f.number);
    }
  } else if (type == FOUND_GALAXY) {
    s.show_pgc_remarks(chart, f.ids[0]);
  } else if (type == FOUND_ASTEROID || type == FOUND_COMET) {
    print_minor_body_heading(f);
    s.show_asteroid_remarks(chart);
    // Copied after the asteroid writer has run, so the notes are looked up under the name as that
    // call leaves it.
    char name[sizeof f.text + 1];
    std::memcpy(name, f.text, sizeof f.text);
    name[sizeof f.text] = '\0';
    if (type == FOUND_COMET) {
      show_notes(f.hit_kind == 8 ? "asteroid" : f.hit_kind == 15 ? "probes" : "comet", name);
    } else if (f.number < numbered_asteroid_count) {
      show_notes_by_number("asteroid", f.number);
    } else {
      show_notes("asteroid", name);
    }
  } else if (type == FOUND_DEEPSKY_OBJECT) {
    show_deepsky_object(chart);
  } else if (type == FOUND_USER_CATALOGUE_OBJECT) {
    s.show_tdf_remarks(chart, nullptr, 0);
  } else if (type == FOUND_BRIGHT_STAR) {
    s.show_bsc_remarks(chart, f.number);
  } else if (type == FOUND_USNO_A_STAR) {
    s.show_realsky_plate_remarks(chart);
  } else if (type == FOUND_DAILY_ALMANAC) {
    s.show_almanac(chart);
  } else if (type == FOUND_ARTIFICIAL_SATELLITE) {
    s.list_satellite_passes(chart);
  } else if (type == FOUND_SURFACE_FEATURE) {
    s.show_planet_feature_remarks(chart, &f);
  } else if (type == FOUND_DATE) {
    s.show_date_text(chart);
  }
}

// What the remarks file would hold for the chart now.
LastRemarks remarks_state(const ChartInfo* chart) {
  LastRemarks state;
  // The states are compared with memcmp, which also sees padding bytes; without this clearing,
  // equal states could differ there and the file would be rewritten for no reason.
  std::memset(&state, 0, sizeof state);
  std::memcpy(&state.found, &chart->found, sizeof state.found);
  state.jd = chart->jd;
  state.language = LANGUAGE_LETTER;
  state.edition = data_edition;
  std::memcpy(state.data_dirs, DATA_DIR_LIST, sizeof state.data_dirs);
  return state;
}

}  // namespace

int show_remarks(ChartInfo* chart) {
  const LastRemarks now = remarks_state(chart);
  // The almanac is excluded from the comparison and so is written on every call. Both paths return
  // 1, so the result doesn't tell whether the file was rewritten.
  if (chart->found.type != FOUND_DAILY_ALMANAC && std::memcmp(&now, &LAST_REMARKS_OBJECT, sizeof now) == 0) return 1;

  REMARKS_FILE = std::fopen(REMARKS_FILE_NAME, "wb");
  // Cleared before dispatch, since bits left from the previous object would suppress sections of
  // this one.
  chart->remarks_sections = 0;
  REMARKS_REFERENCE_JD = chart->jd;
  dispatch(chart);

  // The found object as the writers left it, with the time the text was
  // written for.
  const LastRemarks after = remarks_state(chart);
  std::memcpy(&LAST_REMARKS_OBJECT, &after, sizeof after);
  LAST_REMARKS_OBJECT.jd = now.jd;
  // A saved type of -1 can't equal FOUND_DATE, so the date text is written again on the next call
  // even if nothing else has changed.
  if (LAST_REMARKS_OBJECT.found.type == FOUND_DATE) LAST_REMARKS_OBJECT.found.type = -1;

  if (REMARKS_FILE) std::fclose(REMARKS_FILE);
  // Later calls to the output helpers then return 0 instead of writing to a closed stream.
  REMARKS_FILE = nullptr;
  return 1;
}
