#include "engine/text/language_texts.h"

#include "ephix/ephix.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/text/file_messages.h"
#include "platform/files/atomic_file.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"

int menu_text_variant = 0;
int oem_text_flag = 1;
char hemisphere_letters[16] = "NEWS";

namespace {

// The data files word what they tell the user of a file with these texts:
// the wording is in place before anything opens a file.
[[maybe_unused]] const bool file_fault_wording_in_place =
    (register_file_fault_wording(file_fault_in_language), true);

// The texts that callers use as printf formats, with the conversions they
// pass.  Every format_text call has its entry here.
constexpr auto kFormatTexts = std::to_array<TextFormat>({
    {TEXT_ROTATE_CHART_LABEL, "%lf"},
    {TEXT_OBJECT_TRACK_EVERY_STEPS, "%d"},
    {TEXT_SITE_LONGITUDE_LABEL, "%s"},
    {TEXT_SITE_LATITUDE_LABEL, "%s"},
    {TEXT_SITE_HEIGHT_LABEL, "%s"},
    {122, "%s"},
    {TEXT_GSC_PLATE_COUNTS, "%d %d"},
    {TEXT_ALTITUDE_AZIMUTH_LINE, "%lf %lf"},
    {TEXT_REMARK_RA, "%s"},
    {TEXT_REMARK_DEC, "%s"},
    {TEXT_SPECTRAL_TYPE, "%s"},
    {TEXT_ZOOM_LEVEL_PREFIX, "%d"},
    {TEXT_OVERLAY_COLOUR_LABEL, "%s"},
    {TEXT_STAR_SIZES_LABEL, "%d %d"},
    {TEXT_BRIGHT_STAR_SIZE_LAW_LABEL, "%d %d"},
    {TEXT_FAINT_STAR_SIZE_LAW_LABEL, "%d %d"},
    {TEXT_MINIMUM_MAGNITUDE_LINE, "%d %d"},
    {TEXT_AMPLITUDE_LINE, "%d %d"},
    {TEXT_RED_SPOT_LONGITUDE_LABEL, "%lf"},
    {TEXT_DISTANCE_PARSEC_AND_LIGHT_YEARS, "%s %s"},
    {TEXT_LUMINOSITY_IN_SUNS, "%s"},
    {TEXT_STAR_ABSOLUTE_MAGNITUDE, "%s"},
    {TEXT_PROPER_MOTION_IN_RA_MAS, "%s"},
    {TEXT_PROPER_MOTION_IN_DEC_MAS, "%s"},
    {TEXT_TYCHO_BT, "%s"},
    {TEXT_TYCHO_VT, "%s"},
    {TEXT_POSITION_ERRORS_MAS, "%lf %lf"},
    {TEXT_CATALOGUE_DISC_IN_DRIVE, "%d %c"},
    {TEXT_MAGNITUDE_V, "%s"},
    {TEXT_B_MINUS_V, "%lf"},
    {TEXT_RA_OFFSET_LINE, "%lf"},
    {TEXT_DEC_OFFSET_LINE, "%lf"},
    {TEXT_POSITION_ANGLE_LINE, "%lf"},
    {TEXT_SATELLITE_ELEMENTS_LINE, "%s %s"},
    {TEXT_DIAMETER_LINE, "%s"},
    {TEXT_SECOND_SIZE_LINE, "%s"},
    {TEXT_STANDARD_MAGNITUDE_LINE, "%lf"},
    {TEXT_NGC_NUMBER, "%d"},
    {TEXT_IC_NUMBER, "%d"},
    {TEXT_ECCENTRICITY, "%lf"},
    {TEXT_INCLINATION, "%lf"},
    {TEXT_ELEMENTS_EPOCH, "%lf %s"},
    {TEXT_SATELLITE_PERIOD_MINUTES, "%lf"},
    {TEXT_APOGEE_HEIGHT, "%lf"},
    {TEXT_PERIGEE_HEIGHT, "%lf"},
    {TEXT_ALT_AZ_LEGEND, "%lf %lf"},
    {TEXT_ATLAS_26_CHART, "%d"},
    {TEXT_ATLAS_473_CHART, "%d"},
    {1008, "%lf %lf"},
    {1009, "%lf %lf"},
    {TEXT_HOUR_ANGLE_LEGEND, "%s"},
    {TEXT_ECLIPSE_CONTACTS_FIRST, "%s"},
    {TEXT_ECLIPSE_CONTACTS_FIRST + 1, "%s"},
    {TEXT_ECLIPSE_CONTACTS_FIRST + 2, "%s"},
    {TEXT_ECLIPSE_CONTACTS_FIRST + 3, "%s"},
    {TEXT_SETTINGS_NOT_SAVED, "%s %s"},
    {TEXT_WORKING_FOLDER_IN_USE, "%s"},
    // the table of UT1 - UTC: extrapolated, a working-folder file refused
    {TEXT_UT1_UTC_EXTRAPOLATED, "%s"},
    {TEXT_EARTH_ORIENTATION_FILE_UNREAD, "%s"},
    // a plate file refused by the survey image list, or added to it
    {TEXT_PLATE_REFUSED, "%s"},
    {TEXT_PLATE_ADDED_LAYER_ON, "%lf %lf"},
    {TEXT_PLATE_ADDED, "%lf %lf"},
    // an image without a header to show
    {TEXT_IMAGE_HAS_NO_HEADER, "%s"},
    {TEXT_IMAGE_DOES_NOT_OPEN, "%s"},
    // damaged mark files, the command line, the telescope, element files
    {TEXT_STARTUP_FILE_KEPT_AS, "%s %s %s"},
    {TEXT_STARTUP_FILE_LEFT_AS_IT_IS, "%s %s"},
    {TEXT_MARK_FILE_TOO_LARGE, "%ld"},
    {TEXT_NOT_A_MARK_FILE_LINE, "%ld"},
    {TEXT_MARK_LINE_VALUES_UNREADABLE, "%ld %d"},
    {TEXT_MARK_FILE_OPTION_FAILED, "%s %s"},
    {TEXT_COMMAND_LINE_OPTION_FAILED, "%s"},
    {TEXT_NO_SCOPE_ANSWERS, "%s %s"},
    {TEXT_SCOPE_TIME_OUT_PROMPT, "%d"},
    {TEXT_SCOPE_TYPE_PROMPT, "%d"},
    {TEXT_BAD_BAUD_RATE, "%s %d"},
    {TEXT_BAD_ENCODER_RESOLUTION, "%s %d"},
    {TEXT_NO_ELEMENT_SET, "%s %s"},
    {TEXT_NO_ELEMENT_RECORD, "%s"},
    {TEXT_SAVE_FILE_NOT_READ, "%s"},
    {TEXT_FILE_NOT_WRITTEN, "%s"},
    {TEXT_IMAGE_LIST_LINE_TOO_LONG, "%s"},
    // the file and output commands
    {TEXT_NAME_TOO_LONG, "%s"},
    {TEXT_BITMAP_FAILED, "%s"},
    {TEXT_NO_FREE_BITMAP_NAME, "%s"},
    // the labels of the satellite file and the field width, the list that
    // is not installed, the mark and the files written
    {TEXT_ELEMENT_FILE_LABEL, "%s"},
    {TEXT_LEVEL_FIELD_WIDTH_LABEL, "%s"},
    {3028, "%s"},
    {TEXT_CHART_SAVED_AS_MARK, "%s"},
    {TEXT_CHART_WRITTEN_TO, "%s"},
    {TEXT_POSTSCRIPT_WRITING_TO, "%s"},
    {TEXT_USER_CATALOGUES_LISTED_AGAIN, "%d"},
    {TEXT_ORBIT_FILTER_UNREADABLE, "%s %s"},
    {TEXT_EVENT_TABLE_LIST_UNWRITTEN, "%s"},
    {TEXT_TRACK_NOT_ADDED_TO_OVERLAY, "%s"},
    {TEXT_PLANET_MAP_RANGE_NOTE, "%d %d"},
    {TEXT_SENT_TO_SCOPE, "%s %s"},
    {TEXT_NOT_A_NUMBER, "%s %s %s %s"},
    {TEXT_NOT_A_WHOLE_NUMBER, "%s %s %s %s"},
    {TEXT_MOON_PHASE_LINES_FIRST, "%s %s"},
    {TEXT_MOON_PHASE_LINES_FIRST + 1, "%s %s"},
    {TEXT_MOON_PHASE_LINES_FIRST + 2, "%s %s"},
    {TEXT_MOON_PHASE_LINES_FIRST + 3, "%s %s"},
    {TEXT_MOON_PERIGEE, "%s %lf"},
    {TEXT_MOON_APOGEE, "%s %lf"},
    {TEXT_LUNAR_ECLIPSE_CONTACTS_FIRST, "%s"},
    {TEXT_LUNAR_ECLIPSE_CONTACTS_FIRST + 1, "%s"},
    {TEXT_LUNAR_ECLIPSE_CONTACTS_FIRST + 2, "%s"},
    {TEXT_LUNAR_ECLIPSE_CONTACTS_FIRST + 3, "%s"},
    {TEXT_LUNAR_ECLIPSE_CONTACTS_FIRST + 4, "%s"},
    {TEXT_LUNAR_ECLIPSE_CONTACTS_FIRST + 5, "%s"},
    {TEXT_LUNAR_ECLIPSES_HEADING, "%s"},
    {TEXT_MOON_AGE, "%lf"},
    {TEXT_MOON_PHASES_HEADING, "%s"},
    {TEXT_MOON_PERIGEE_APOGEE_HEADING, "%s"},
    // star catalogue sections: HD, Bright Stars, variable stars
    {TEXT_MAXIMUM_MAGNITUDE, "%s"},
    {TEXT_MINIMUM_MAGNITUDE, "%s"},
    {TEXT_MAXIMUM_MAGNITUDE_WITH_LIMIT, "%s %s %s"},
    {TEXT_AMPLITUDE, "%s"},
    {TEXT_MINIMUM_MAGNITUDE_WITH_LIMIT, "%s %s"},
    {TEXT_MAGNITUDE_VALUE, "%s"},
    {TEXT_DESIGNATION, "%s"},
    {TEXT_VARIABLE_STAR_NAME, "%s"},
    {TEXT_PROPER_MOTION_IN_RA, "%s"},
    {TEXT_PROPER_MOTION_IN_DEC, "%s"},
    {TEXT_TOTAL_PROPER_MOTION, "%s"},
    {TEXT_HD_MAGNITUDE, "%s"},
    {TEXT_SECOND_HD_MAGNITUDE, "%s"},
    {TEXT_MICHIGAN_SPECTRAL_TYPE, "%s"},
    {TEXT_POSITION_FOR_EPOCH, "%c %lf"},
    {TEXT_NSV_NUMBER, "%ld"},
    {TEXT_PHOTOMETRIC_SYSTEM_LETTER, "%c"},
    {TEXT_RA_J2000, "%s"},
    {TEXT_DEC_J2000, "%s"},
    {TEXT_PROPER_MOTION_IN_RA_SECONDS, "%s"},
    {TEXT_DISCOVERER_DESIGNATION, "%s"},
    {TEXT_GSC_NUMBER, "%d %ld"},
    {TEXT_JULIAN_DATE_VALUE, "%lf"},
    // the Bright Star parallax, trigonometric and dynamical; the period of a
    // variable star of the oldest edition
    {TEXT_PARALLAX_ARCSECONDS, "%s"},
    {TEXT_DYNAMICAL_PARALLAX, "%s"},
    {TEXT_PERIOD_IN_DAYS, "%s"},
    {TEXT_DELETE_QUESTION, "%s"},
    {TEXT_BUILT_IN_OVERLAY, "%s"},
    {TEXT_MAP_NUMBER_LABEL, "%d"},
    {1369, "%lf %lf %lf %lf"},
    // deep-sky sections: galaxies, nebulae and clusters, NGC 2000 and SAC
    {TEXT_BLUE_SIZE, "%s %s"},
    {TEXT_BLUE_MAGNITUDE, "%s"},
    {TEXT_OBJECT_TYPE, "%s"},
    {TEXT_POSITION_ANGLE, "%s"},
    {TEXT_RED_SIZE, "%s %s"},
    {TEXT_DIAMETER_IN_ARCMINUTES, "%s"},
    {TEXT_SIZE_IN_ARCMINUTES, "%s %s"},
    {TEXT_REMARKS_FIELD, "%s"},
    {TEXT_RICH_GALAXY_CLUSTER, "%ld"},
    {TEXT_RICHNESS_CLASS, "%s"},
    {TEXT_DISTANCE_CLASS, "%s"},
    {TEXT_REDSHIFT, "%s"},
    {TEXT_ZWICKY_GALAXY_CLUSTER, "%ld"},
    {TEXT_PLANETARY_NEBULA_PK, "%s"},
    {TEXT_DIAMETER_IN_ARCSECONDS, "%s"},
    {TEXT_CENTRAL_STAR_MAGNITUDE, "%s"},
    {TEXT_REFLECTION_NEBULA, "%ld"},
    {TEXT_ILLUMINATING_STAR, "%s %s"},
    {TEXT_AGE_IN_YEARS, "%s"},
    {TEXT_INTEGRATED_MAGNITUDE, "%s"},
    {TEXT_ABSOLUTE_MAGNITUDE, "%s"},
    {TEXT_CENTRAL_CONCENTRATION, "%s"},
    {TEXT_ATLAS_CHART, "%s"},
    // the solar-system bodies' information texts
    {TEXT_MOON_LIBRATION_IN_LATITUDE, "%lf"},
    {TEXT_MOON_LIBRATION_IN_LONGITUDE, "%lf"},
    {TEXT_ORBIT_PERIOD_YEARS_AND_DAYS, "%lf %lf"},
    {TEXT_PERIHELION_DISTANCE, "%lf"},
    {TEXT_APHELION_DISTANCE, "%lf"},
    {TEXT_SEMI_MAJOR_AXIS, "%lf"},
    {TEXT_ARGUMENT_OF_PERIHELION, "%lf"},
    {TEXT_ASCENDING_NODE, "%lf"},
    {TEXT_MEAN_ANOMALY, "%lf"},
    {TEXT_DISTANCE_IN_AU, "%lf"},
    {TEXT_MINOR_BODY_DIAMETER, "%s"},
    {TEXT_MINOR_BODY_ALBEDO, "%s"},
    {TEXT_LIBRATION_TOWARDS_ANGLE, "%lf %d"},
    {TEXT_HELIOCENTRIC_LONGITUDE_LATITUDE, "%lf %lf"},
    {TEXT_SUN_DISTANCE, "%lf"},
    {TEXT_ARCSECONDS_VALUE, "%lf"},
    {TEXT_ARCMINUTES_VALUE, "%lf"},
    {TEXT_DEGREES_VALUE, "%lf"},
    {TEXT_ILLUMINATED_FRACTION, "%lf"},
    {TEXT_ELONGATION, "%lf %s"},
    {TEXT_PERIHELION_TIME, "%lf %s"},
    {TEXT_ROTATION_PERIOD_HOURS, "%s"},
    {TEXT_AXIS_POSITION_ANGLE, "%lf"},
    {TEXT_DISC_CENTRE_LATITUDE, "%lf"},
    {TEXT_MOTION_PER_HOUR, "%s %lf"},
    {TEXT_LEAST_DISTANCE_IN_AU, "%lf"},
    {TEXT_CLOSEST_APPROACH, "%s"},
    {TEXT_SUBSOLAR_POINT, "%lf %lf"},
    {TEXT_COLONGITUDE, "%lf"},
    {TEXT_CENTRAL_MERIDIAN, "%lf"},
    {TEXT_JUPITER_CENTRAL_MERIDIANS_FIRST, "%lf"},
    {TEXT_JUPITER_CENTRAL_MERIDIANS_FIRST + 1, "%lf"},
    {TEXT_JUPITER_CENTRAL_MERIDIANS_FIRST + 2, "%lf"},
    {TEXT_SATURN_SYSTEM_I_MERIDIAN, "%lf"},
    {TEXT_SATURN_SYSTEM_II_MERIDIAN, "%lf"},
    {TEXT_CARRINGTON_LONGITUDE, "%lf"},
    {TEXT_RED_SPOT_ON_MERIDIAN, "%s"},
    {TEXT_CARRINGTON_ROTATION, "%d %s %lf"},
    {TEXT_SUNRISE_AT, "%s"},
    {TEXT_TRANSIT_AT, "%s"},
    {TEXT_SUNSET_AT, "%s"},
    {TEXT_NOT_IN_RANGE, "%s %s %s %s"},
    {TEXT_ELEMENT_SETS_LEFT_OUT, "%d %d %s"},
    {TEXT_ELEMENT_SET_LEFT_OUT, "%d %d %s"},
    // the date text and the almanacs
    {TEXT_PLAIN_LINE, "%s"},
    {TEXT_FIELD_ROTATION, "%lf"},
    {TEXT_GREENWICH_SIDEREAL_TIME, "%s"},
    {TEXT_LOCAL_SIDEREAL_TIME, "%s"},
    {TEXT_DELTA_T_SECONDS, "%lf"},
    {TEXT_EQUATION_OF_TIME, "%ld %ld %ld"},
    {TEXT_BRIGHT_MINOR_BODIES_HEADING, "%d %d"},
    {TEXT_BRIGHT_COMETS_HEADING, "%d %d"},
    {TEXT_TWILIGHTS_FIRST, "%s %s"},
    {TEXT_TWILIGHTS_FIRST + 1, "%s %s"},
    {TEXT_TWILIGHTS_FIRST + 2, "%s %s"},
    {TEXT_EQUINOXES_AND_SOLSTICES_FIRST, "%s"},
    {TEXT_EQUINOXES_AND_SOLSTICES_FIRST + 1, "%s"},
    {TEXT_EQUINOXES_AND_SOLSTICES_FIRST + 2, "%s"},
    {TEXT_EQUINOXES_AND_SOLSTICES_FIRST + 3, "%s"},
    {TEXT_NAKED_EYE_LIMIT, "%lf"},
    {TEXT_CENTRAL_LINE_TITLE, "%s"},
    // the survey plates that do not expand
    {TEXT_SURVEY_PLATE_DAMAGED, "%ld %s"},
    {TEXT_SURVEY_PLATE_UNWRITTEN, "%ld %s"},
    {TEXT_SURVEY_PLATE_EXPANDER_FAILED, "%ld %s"},
    // damaged working copies, files that are not read
    {TEXT_WORKING_COPY_REPLACED, "%s"},
    {TEXT_WORKING_COPY_DAMAGED, "%s"},
    {TEXT_FILE_REFUSED_WITH_REASON, "%s %s"},
    {TEXT_SETTINGS_FILE_TOO_LARGE, "%ld"},
    {2567, "%s"},
    {2568, "%s"},
    {2569, "%s"},
    {TEXT_HORIZON_LINE_CONTROL_CHARACTERS, "%ld"},
    {TEXT_WORKING_FOLDER_NOT_WRITABLE, "%s"},
    {TEXT_LIST_LINE_LENGTH_DIFFERS, "%ld"},
    {TEXT_LISTED_IMAGE_DOES_NOT_OPEN, "%s"},
    {TEXT_IMAGE_DOES_NOT_MATCH_LIST, "%s"},
    {TEXT_FILE_OVER_SIZE_LIMIT, "%ld %ld"},
    {TEXT_WORKING_COPY_NOT_REPLACED, "%s"},
    {TEXT_WORKING_COPY_FILLED_AGAIN, "%s"},
    // image-list lines that no image can match
    {TEXT_IMAGE_LINE_NUMBER_TOO_LARGE, "%s"},
    {TEXT_IMAGE_LINE_SIZE_IMPOSSIBLE, "%s %ld %ld %ld"},
    {TEXT_IMAGE_LINE_PAST_FILE_END, "%s %ld %ld %ld"},
    // a mark-file value out of its range
    {TEXT_MARK_LINE_OUT_OF_RANGE, "%ld %d %s"},
    {TEXT_MARK_FILE_NOT_READ_BACK, "%s %s"},
    {TEXT_DELTA_T_RANGE, "%s %s"},
    {TEXT_ACTION_OPTION_FORM, "%s"},
    {TEXT_UNKNOWN_OPTION, "%s"},
    {TEXT_SKIPPED_ELEMENT_SETS, "%s %ld %s"},
    {TEXT_TDF_DATA_FILE_MISSING, "%s"},
    // the telescope's replies, the SkyComm baud rate's prompt
    {TEXT_SCOPE_ODD_REPLY_ON, "%s %s"},
    {TEXT_SCOPE_ALIGNED, "%s"},
    {TEXT_SCOPE_REFUSED_CENTRE, "%s %s"},
    {TEXT_BAUD_PROMPT, "%d"},
    // a name not found, a pick list not installed
    {TEXT_NAME_NOT_FOUND, "%s %s"},
    {TEXT_LIST_NOT_INSTALLED_PUT, "%s %s"},
    {TEXT_APPROACH_BELOW_HORIZON, "%lf"},
    // the legend's place on a planet's disc and the Moon's atlas chart
    {TEXT_SURFACE_PLACE, "%s %s"},
    {TEXT_MOON_ATLAS_CHART, "%s"},
    // a user-catalogue data file cut inside its records
    {TEXT_TDF_DATA_FILE_CUT, "%s %s"},
    // the horizon the rise and set assume
    {TEXT_RISE_SET_HORIZON, "%s %s %s"},
});

std::span<const TextFormat> format_table_in_use;

// The loaded language file: one block holding the line offsets (line_count
// of them) followed by the cleaned, decoded lines, each ended by a NUL.
struct TextTable {
  char* block = nullptr;
  int line_count = 0;
  int last_text = 0;  // number of the last non-empty line
  uint32_t size = 0;  // bytes of the lines with their NULs
};
TextTable text_table;

// The text last served from the English file.
std::string english_text;

const char ENGLISH_FILE[] = "text/strings.dat";

void free_text_table() {
  if (text_table.block) MEM_FREE(text_table.block);
  text_table = TextTable();
}

// One line of at most TEXT_LINE_LIMIT bytes; its line end (LF or CR LF) is
// consumed but not kept.  False at the end of the file.
bool read_text_line(std::FILE* file, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(file)) != EOF) {
    if (c == '\n') return true;
    if (c == '\r') {
      int next = std::getc(file);
      if (next == '\n') return true;
      if (next != EOF) std::ungetc(next, file);
    }
    line += static_cast<char>(c);
    if (static_cast<int>(line.size()) == TEXT_LINE_LIMIT) {
      // A line end right here belongs to this text; anything else starts
      // the next one.
      int next = std::getc(file);
      if (next == '\r') {
        int after = std::getc(file);
        if (after == '\n') return true;
        if (after != EOF) std::ungetc(after, file);
        std::ungetc(next, file);
      } else if (next != '\n' && next != EOF) {
        std::ungetc(next, file);
      }
      return true;
    }
  }
  return !line.empty();
}

// Text n of an English file opened by `open`, cleaned and decoded.
std::optional<std::string> read_english_text(int n, std::FILE* file) {
  if (!file) return std::nullopt;
  std::string line;
  bool found = false;
  for (int i = 1; i <= n && (found = read_text_line(file, line)); ++i) {}
  std::fclose(file);
  if (!found) return std::nullopt;
  clean_text_line(line);
  return platform::decode_to_utf8(line, platform::CodePage::Oem437);
}

const TextFormat* format_entry(int n) {
  for (const TextFormat& entry : format_text_table()) {
    if (entry.number == n) return &entry;
  }
  return nullptr;
}

bool conversions_match(std::string_view text, const char* conversions) {
  auto have = format_signature(text);
  auto want = format_signature(conversions);
  return have && want && *have == *want;
}

// A loaded text that is used as a format must carry its callers'
// conversions; else the program's own English text takes its place.
void check_format_text(int n, std::string& text) {
  const TextFormat* entry = format_entry(n);
  if (!entry || conversions_match(text, entry->conversions)) return;
  auto own = read_english_text(n, open_data_file(ENGLISH_FILE, "cb"));
  if (own && conversions_match(*own, entry->conversions)) {
    debug_log("Text %d of the language file has other conversions than '%s'; the English text is used\n", n,
              entry->conversions);
    text = *own;
  } else {
    debug_log("Text %d has other conversions than '%s' and is left empty\n", n, entry->conversions);
    text.clear();
  }
}

bool load_text_table() {
  // Telling the user why the file is not read asks for texts: while the
  // table loads there are none.
  static bool loading = false;
  if (loading) return false;
  const std::string name = "text/" + language_file_name(language_letter);
  // A damaged working copy is replaced first; telling the user so needs a
  // text, which loads the table from the new copy.
  check_working_copy(name);
  if (text_table.block) return true;
  struct Loading {
    Loading() { loading = true; }
    ~Loading() { loading = false; }
  } now_loading;
  text_table.size = 0;
  if (const FileRefusal refused = refused_text_file(name, TEXT_FILE_SIZE_LIMIT); refused.reason != FileFault::kNone) {
    report_refused_file(bare_name(name), refused);
    return false;
  }
  std::FILE* file = open_local_copy(name, "rb");
  if (!file) return false;
  std::vector<std::string> lines;
  std::string line;
  while (read_text_line(file, line)) {
    clean_text_line(line);
    lines.push_back(oem_fix_up(line));
  }
  std::fclose(file);
  uint32_t size = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    check_format_text(static_cast<int>(i) + 1, lines[i]);
    size += static_cast<uint32_t>(lines[i].size()) + 1;
  }
  const uint32_t index_bytes = static_cast<uint32_t>(lines.size() * sizeof(uint32_t));
  char* block = static_cast<char*>(MUST_FMALLOC(index_bytes + size));
  if (!block) return false;
  text_table.block = block;
  text_table.size = size;
  uint32_t offset = index_bytes;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::memcpy(block + i * sizeof(uint32_t), &offset, sizeof offset);
    std::memcpy(block + offset, lines[i].c_str(), lines[i].size() + 1);
    offset += static_cast<uint32_t>(lines[i].size()) + 1;
    ++text_table.line_count;
    if (!lines[i].empty()) text_table.last_text = text_table.line_count;
  }
  register_text_table(free_text_table);
  return true;
}

// Step back over UTF-8 continuation bytes so that a cut at `at` keeps whole
// characters.
size_t character_boundary(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

size_t character_count(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The library keeps its own copy of month m's name for its date texts.
void hand_month_name_to_library(int month, const char* name) { ephix::set_month_name(month, name); }

}  // namespace

std::span<const TextFormat> format_text_table() {
  if (!format_table_in_use.empty()) return format_table_in_use;
  return std::span<const TextFormat>(kFormatTexts.data(), kFormatTexts.size());
}

void set_format_text_table(std::span<const TextFormat> table) { format_table_in_use = table; }

std::optional<std::string> format_signature(std::string_view format) {
  std::string kinds;
  size_t i = 0;
  while (i < format.size()) {
    if (format[i++] != '%') continue;
    if (i < format.size() && format[i] == '%') {
      ++i;
      continue;
    }
    while (i < format.size() && std::strchr("-+ #0'", format[i])) ++i;
    auto field = [&]() {
      if (i < format.size() && format[i] == '*') {
        kinds += 'i';
        ++i;
        return true;
      }
      size_t start = i;
      // A huge width would make a huge text: the digits stop counting
      // once they pass the limit.
      int value = 0;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        if (value <= FORMAT_FIELD_LIMIT) value = value * 10 + (format[i] - '0');
        ++i;
      }
      if (value > FORMAT_FIELD_LIMIT) return false;
      return !(i < format.size() && format[i] == '$' && i > start);
    };
    if (!field()) return std::nullopt;
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (!field()) return std::nullopt;
    }
    std::string length;
    while (i < format.size() && std::strchr("hlLqjzt", format[i])) length += format[i++];
    if (i >= format.size()) return std::nullopt;
    char conversion = format[i++];
    switch (conversion) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        if (length.empty() || length == "h" || length == "hh") kinds += 'i';
        else if (length == "l") kinds += 'l';
        else if (length == "ll" || length == "q") kinds += 'q';
        else if (length == "z") kinds += 'z';
        else return std::nullopt;
        break;
      case 'c':
        if (!length.empty()) return std::nullopt;
        kinds += 'i';
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (length.empty() || length == "l") kinds += 'd';
        else if (length == "L") kinds += 'D';
        else return std::nullopt;
        break;
      case 's':
        if (!length.empty()) return std::nullopt;
        kinds += 's';
        break;
      case 'p':
        if (!length.empty()) return std::nullopt;
        kinds += 'p';
        break;
      default: return std::nullopt;
    }
  }
  return kinds;
}

const char* get_text_ptr(int n) {
  if (n == -1) {
    free_text_table();
    return nullptr;
  }
  if (!text_table.block && !load_text_table()) return nullptr;
  if (n > text_table.last_text) {
    auto text = read_english_text(n, open_local_copy(ENGLISH_FILE, "rb"));
    if (!text) return nullptr;
    const TextFormat* entry = format_entry(n);
    if (entry && !conversions_match(*text, entry->conversions)) {
      debug_log("English text %d has other conversions than '%s'\n", n, entry->conversions);
      return nullptr;
    }
    english_text = std::move(*text);
    return english_text.c_str();
  }
  if (n < 1) return nullptr;
  uint32_t offset;
  std::memcpy(&offset, text_table.block + static_cast<size_t>(n - 1) * sizeof(uint32_t), sizeof offset);
  return text_table.block + offset;
}

std::optional<std::string> get_text(int n) {
  const char* text = get_text_ptr(n);
  if (!text) return std::nullopt;
  return std::string(text);
}

char* copy_text(int n, char* buf, size_t size) {
  if (!buf || size == 0) return nullptr;
  const char* text = get_text_ptr(n);
  if (!text) return nullptr;
  std::string_view view(text);
  size_t length = view.size() < size ? view.size() : character_boundary(view, size - 1);
  std::memcpy(buf, text, length);
  buf[length] = '\0';
  return buf;
}

namespace {

std::string format_with(const std::string& format, va_list args) {
  va_list again;
  va_copy(again, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int length = std::vsnprintf(nullptr, 0, format.c_str(), args);
  std::string result(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(result.data(), result.size() + 1, format.c_str(), again);
#pragma GCC diagnostic pop
  va_end(again);
  return result;
}

}  // namespace

int count_text(bool one, int one_text, int many_text) { return one ? one_text : many_text; }

std::optional<std::string> format_text(int n, const char* conversions, ...) {
  const char* text = get_text_ptr(n);
  if (!text) return std::nullopt;
  if (!conversions_match(text, conversions)) {
    debug_log("Text %d does not carry the conversions '%s'\n", n, conversions);
    return std::nullopt;
  }
  std::string format(text);  // the table may go while formatting
  va_list args;
  va_start(args, conversions);
  std::string result = format_with(format, args);
  va_end(args);
  return result;
}

std::optional<std::string> format_edited_text(int n, std::string_view from, std::string_view to,
                                              const char* conversions, ...) {
  const char* text = get_text_ptr(n);
  if (!text) return std::nullopt;
  std::string format(text);
  if (!from.empty()) replace_all(format, from, to);
  if (!conversions_match(format.c_str(), conversions)) {
    debug_log("Text %d, edited, does not carry the conversions '%s'\n", n, conversions);
    return std::nullopt;
  }
  va_list args;
  va_start(args, conversions);
  std::string result = format_with(format, args);
  va_end(args);
  return result;
}

std::string language_file_name(int letter) {
  switch (letter) {
    case 'e': return "strings.dat";
    case 'f': return "strings.fra";
    case 'd': return "deutsch.dat";
    case 'i': return "strings.ita";
    case 's': return "strings.esp";
    case 't': return "strings.dae";
    default: break;
  }
  std::string name = "strings.da";
  if (letter != 0) name += static_cast<char>(letter);
  return name;
}

void clean_text_line(std::string& line) {
  trim_right(line);
  size_t comment = line.find("[]");
  if (comment != std::string::npos) line.resize(comment);
  replace_all(line, "\\n", "\n");
  for (;;) {
    size_t open = line.find("{%");
    while (open != std::string::npos && line.find('}', open + 1) == std::string::npos) open = line.find("{%", open + 1);
    if (open == std::string::npos) break;
    line.erase(line.find('}', open + 1), 1);
    line.erase(open, 1);
  }
}

int replace_all(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return 0;
  int replaced = 0;
  size_t pos = 0;
  while (pos + from.size() <= text.size()) {
    if (text.compare(pos, from.size(), from) == 0) {
      text.replace(pos, from.size(), to);
      pos += to.size();
      replaced = 1;
    } else {
      ++pos;
    }
  }
  return replaced;
}

int choose_text_variant(std::string& text, int which) {
  if (which != 0 && which != 1) return 0;
  size_t marks[3];
  int count = 0;
  for (size_t i = 0; i < text.size() && count < 3; ++i) {
    if (text[i] == '&') marks[count++] = i;
  }
  if (count != 2) return 0;
  const size_t at = marks[which];
  text.erase(at, 1);
  if (which == 1 && at > 0 && text[at - 1] == ' ' && at < text.size() &&
      character_count(std::string_view(text).substr(at)) == 1)
    text.resize(at);
  const int kept = which == 0 ? 1 : 2;
  for (int k = 1; k <= 2; ++k) {
    const std::string marker = "<" + std::to_string(k) + ">";
    if (k == kept) {
      replace_all(text, marker, "");
      continue;
    }
    size_t open;
    while ((open = text.find(marker)) != std::string::npos) {
      size_t close = text.find(marker, open + marker.size());
      text.erase(open, close == std::string::npos ? marker.size() : close + marker.size() - open);
    }
  }
  trim_right(text);
  return 1;
}

int strip_marks(std::string& text) {
  size_t carets = 0;
  for (char c : text) carets += c == '^';
  if (carets % 2 == 0) replace_all(text, "^", "");
  return replace_all(text, "&", "");
}

std::string copy_without_marks(std::string_view src) {
  std::string dst;
  for (char c : src) {
    if (c != '^' && c != '&') dst += c;
  }
  return dst;
}

int marking_name(std::string& buf, int code) {
  // texts: 692-698, 944, 80, 1242, 66, 68
  static const int others[] = {944, 80, 1242, 66, 68};
  int number;
  if (code >= 0 && code <= 6) number = 692 + code;
  else if (code >= 7 && code <= 11) number = others[code - 7];
  else return 0;
  std::string name = get_text(number).value_or(std::string());
  if (code <= 6) {
    // Cut the last four characters (the dialog ellipsis of the menu text).
    size_t cut = name.size();
    for (int i = 0; i < 4 && cut > 0; ++i) cut = character_boundary(name, cut - 1);
    name.resize(cut);
  }
  strip_marks(name);
  buf = name;
  return number;
}

int oem_flag_of(int letter) { return std::strchr("acjklm", letter) && letter != 0 ? 0 : 1; }

std::string oem_fix_up(std::string_view bytes) {
  return platform::decode_to_utf8(bytes, oem_text_flag ? platform::CodePage::Oem437 : platform::CodePage::Ansi1252);
}

void refresh_language_names() {
  if (auto hemispheres = get_text(TEXT_COMPASS_LETTERS)) {
    size_t length = character_boundary(*hemispheres, sizeof hemisphere_letters - 1);
    std::memcpy(hemisphere_letters, hemispheres->data(), length);
    hemisphere_letters[length] = '\0';
  }
  for (int month = 1; month <= 12; ++month) {
    auto name = get_text(TEXT_MONTHS_FIRST - 1 + month);
    hand_month_name_to_library(month, name ? name->c_str() : nullptr);
  }
}

int apply_language() {
  oem_text_flag = oem_flag_of(language_letter);
  get_text_ptr(-1);
  if (language_letter != 'e' && !get_text_ptr(TEXT_LANGUAGE_NAME)) {
    language_letter = 'e';
    oem_text_flag = oem_flag_of('e');  // the English file is decoded as code page 437
    get_text_ptr(-1);
  }
  refresh_language_names();
  if (language_letter != 'e') {
    const char letter = static_cast<char>(language_letter);
    for (const char* suffix : {"", "2", "3", "4"}) {
      copy_from_data_path(std::string("text/cd_data") + suffix + "." + letter + "df");
    }
    copy_from_data_path(std::string("text/skyfetch.") + letter + "df");
  }
  return translate_list_names(language_letter);
}

namespace {

constexpr int kSwapEntrySize = 33;
constexpr int kSwapNameSize = 30;

// Whether 30 bytes can stand as a list's name: a damaged table whose
// entries slipped, or a list whose records are not all of one length, holds
// line ends or NULs there, and an exchange would split or join records.
bool is_list_name(const char* entry) {
  for (int i = 0; i < kSwapNameSize; ++i) {
    if (static_cast<unsigned char>(entry[i]) < ' ') return false;
  }
  return true;
}

// Translates the names of one list file in memory; true when any changed.
bool translate_list(std::string& list, const std::string& groups, int columns, int column) {
  size_t newline = list.find('\n');
  if (newline == std::string::npos) return false;
  const size_t record_length = newline + 1;
  if (record_length < LIST_DISPLAY_COLUMN + kSwapNameSize) return false;
  const size_t group_size = static_cast<size_t>(columns) * kSwapEntrySize;
  bool any = false;
  for (size_t at = record_length; at + record_length <= list.size(); at += record_length) {
    char* field = list.data() + at + LIST_DISPLAY_COLUMN;
    // A record of another length than the first puts a line end into the
    // field: that is no name to exchange.
    if (!is_list_name(field)) continue;
    for (size_t group = 0; group + group_size <= groups.size(); group += group_size) {
      const char* target = groups.data() + group + static_cast<size_t>(column) * kSwapEntrySize;
      if (target[0] == ' ' || !is_list_name(target)) continue;
      for (int i = 0; i < columns; ++i) {
        if (i == column) continue;
        const char* entry = groups.data() + group + static_cast<size_t>(i) * kSwapEntrySize;
        if (std::memcmp(entry, field, kSwapNameSize) == 0) {
          std::memcpy(field, target, kSwapNameSize);
          any = true;
          break;
        }
      }
    }
  }
  return any;
}

}  // namespace

int translate_list_names(int letter) {
  std::FILE* names = open_local_copy("text/swapname.dat", "rb");
  if (!names) return -1;
  char first[61];
  if (!std::fgets(first, sizeof first, names)) first[0] = '\0';
  // The letters line is read whole even when it is longer than it may be.
  if (!std::strchr(first, '\n') && !std::feof(names)) {
    int c;
    while ((c = std::getc(names)) != EOF && c != '\n') {}
  }
  trim_right(first);
  const int columns = static_cast<int>(std::strlen(first));
  const char* found = letter ? std::strchr(first, letter) : nullptr;
  const int column = found ? static_cast<int>(found - first) : 0;
  std::string groups;
  const bool read = read_rest_of_file(names, groups);
  std::fclose(names);
  if (!read) return -1;
  if (columns == 0) return 0;

  for (const char* list_name : {MARK_LIST_FILE, OVERLAY_LIST_FILE}) {
    std::FILE* file = platform::open_file(list_name, "rb");
    if (!file) continue;
    std::string list;
    const bool read = read_rest_of_file(file, list);
    std::fclose(file);
    if (!read) continue;
    if (translate_list(list, groups, columns, column)) {
      std::string error;
      if (!platform::write_whole_file(list_name, list, &error))
        debug_log("Cannot rewrite '%s': %s\n", list_name, error.c_str());
    }
  }
  return 0;
}
