/*
 * Builds the text of a menu item or dialog line from the chart's present state. menu_item_label
 * starts from a text id and has apply_state_rule run the matching rule, taken from the command
 * table's row or else from the dialog rules here. The rule only fills a MenuState; menu_item_label
 * then puts together the marks, the text and the state word. Rules reach some other parts of the
 * program through MENU_LABEL_SERVICES, whose initial entries answer that nothing is available.
 * Making a label can also change the chart, since the selected overlay's rule sets its current
 * overlay file name.
 */
#include "engine/commands/menu_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/command_table.h"
#include "engine/files/data_files.h"
#include "engine/grids/grid_markings.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/zoom.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/object_names.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/epochs.h"
#include "platform/files/paths.h"

namespace {

// These are the initial answers of the service table, chosen to match what the rules test for: -2
// greys the ephemeris item, a pair check of 0 and a period of 0.0 grey the approach steps, a null
// file greys the orbit file's item, and a plate number of -1 means no plate was found.
int no_ephemeris(ChartInfo*, int, int) { return -2; }
int no_approach_pair(ChartInfo*) { return 0; }
double no_approach_period(ChartInfo*) { return 0.0; }
std::FILE* no_mpcorb() { return nullptr; }
int no_plate_list(char*, const double*, double*) { return -1; }
int not_direct() { return 0; }

// Bit values of the chart fields the labels look at.
constexpr uint32_t kImperialUnits = 16;
constexpr uint32_t kFollowsClock = 2;
constexpr int kStarType = FOUND_TYCHO_STAR;
constexpr int kSatelliteKind = FOUND_ARTIFICIAL_SATELLITE;
// Slightly below 2, so that a level which rounding left at 1.9995 still counts as level 2.
constexpr double kWholeLevelTwo = 1.999;
constexpr int32_t kEclipsePenumbra = 1;  // eclipse_flag
// This bit works the other way round from the penumbra's: set means that the umbra is left out, so
// its item is ticked while the bit is clear.
constexpr int32_t kEclipseNoUmbra = 2;
constexpr int kPlanetNoDiscs = 4;  // planet_flags
constexpr int kPlanetShadows = 8;

// Two zoom levels this near are the same.
constexpr double kSameLevel = 0.001;
constexpr int32_t kZenithUp = 1;
constexpr int kEnglish = 'e';

// Files whose presence an item needs, in the working folder.
constexpr const char* kSurveyPlateFile = "realsky.dat";
constexpr const char* kFetchedStarFile = "a10.dat";
constexpr const char* kFetchedStarFile2 = "eso_a2.dat";

// Texts a label may show in place of its own.
constexpr int kNoUserOverlay = 1386;
constexpr int kFollowsClockText = 222;
constexpr int kTrackFrequency = 94;
constexpr int kNoTrackFrequency = 212;
constexpr int kDiscText = 1199;
constexpr int kBandDiscText = 1200;
constexpr int kNoTimeMarks = 3027;

// Site heights.
constexpr double kFeetPerMetre = 1.0 / METRES_PER_FOOT;
// Above about a hundredth of an astronomical unit a metric height is shown in AU; between this
// limit and 100 km it is shown in kilometres.
constexpr double kAuAboveMetres = 1495978700.0;
constexpr double kAuPerMetre = 6.684587153547039e-12;
constexpr double kKmAboveMetres = 100000.0;

// Atmosphere: the record keeps bar.
constexpr double kMmHgPerBar = 750.06;
constexpr double kInHgPerBar = 29.52998;

// The catalogue disc of each declination band of 7.5 degrees, from the
// south pole.
constexpr int kBandDiscs[25] = {1, 1, 6, 5, 3, 2, 1, 4, 6, 5, 7, 10, 8, 7, 8, 9, 9, 4, 10, 3, 2, 6, 2, 3, 0};
// Twenty-four bands of 7.5 degrees fill the 180 degrees from pole to pole. The table's 25th entry,
// 0, is reached only at the north pole itself and stands for no disc.
constexpr double kBandDegrees = 7.5;

// State words: states 0, 1, 2 and 3.
// texts: 76-78, 1351
int state_word_text(int state) { return state == 3 ? 1351 : 76 + state; }

bool file_opens(const char* name) {
  std::FILE* file = platform::open_file(name, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}


// The count line of a list file of the working folder; -1 when it does not
// open.
long list_file_count(const char* name) {
  std::FILE* file = platform::open_file(name, "rb");
  if (!file) return -1;
  char line[32] = {};
  // An empty file gives -1 like a missing one, and a first line that does not start with a number
  // gives 0. A caller that wants entries therefore tests for a count above 0.
  const long count = std::fgets(line, sizeof line, file) ? std::strtol(line, nullptr, 10) : -1;
  std::fclose(file);
  return count;
}

// Display-flag state of mask m: 0 off, 1 on and automatic, 2 on and fixed.
int display_state(const ChartInfo* chart, uint32_t mask) {
  // The zoomed_in_flags bit counts only while the display flag is set; with the flag clear the
  // state is 0 whatever that bit holds.
  if (!(chart->display_flags & mask)) return 0;
  return (chart->zoomed_in_flags & mask) ? 1 : 2;
}

// The state of an object class's mode word.
int class_state(const ChartInfo* chart, int class_index) {
  // Indexed by the low two bits of the mode word, whose order differs from that of the state
  // words: bits 1 give state 2, bits 2 give state 3 (text 1351) and bits 3 give state 1 (text 77).
  static constexpr int kStates[4] = {0, 2, 3, 1};
  // A class index outside the mode words reads as state 0 and never reaches the array.
  if (class_index < 0 || class_index >= CLASS_COUNT) return 0;
  return kStates[chart->class_display.mode_words[class_index] & 3];
}

std::string text_or_empty(int n) {
  // A text that the language table lacks comes back as a null pointer, from which a std::string
  // must not be built.
  const char* text = get_text_ptr(n);
  return text ? std::string(text) : std::string();
}

// The output position of a format's first conversion ("%%" writes one
// character).
size_t first_conversion_output(const std::string& format) {
  // Counts the characters written before the first real conversion. For "100%% of %d" the result
  // is 8, because "%%" takes two characters of the format but only one of the output. A format
  // without a conversion gives its whole output length.
  size_t out = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      ++out;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++out;
      ++i;
      continue;
    }
    return out;
  }
  return out;
}

// A text whose format shows v / divisor and abs(v mod divisor) as "%d.%d":
// the whole part of a value between -1 and 0 is 0, so the sign is put in
// front of it here.
std::string signed_fraction(const std::optional<std::string>& formatted, int text_id, int v, int divisor) {
  if (!formatted) return std::string();
  std::string result = *formatted;
  // Only here does "%d" lose the sign. With divisor 10, -15 is split into -1 and 5 and already
  // reads "-1.5", while -5 is split into 0 and 5 and would read "0.5" without the inserted '-'.
  if (v < 0 && v / divisor == 0) {
    // The position is worked out from the unformatted text, since the formatted one no longer
    // shows where its number came from. Blanks that a field width put there are then skipped, so
    // the sign stands right before the digit.
    size_t at = first_conversion_output(text_or_empty(text_id));
    while (at < result.size() && result[at] == ' ') ++at;
    if (at <= result.size()) result.insert(at, 1, '-');
  }
  return result;
}

// The site height with its unit.
std::string height_text(const ChartInfo* chart) {
  double h = chart->site_height;
  const char* unit = "m";
  // The imperial flag is tested first, so with it set the height stays in feet however large it
  // is. Without it 250000 m is above the 100 km limit and becomes "250 km".
  if (static_cast<uint32_t>(chart->format_flags_2) & kImperialUnits) {
    h *= kFeetPerMetre;
    unit = " ft";
  } else if (h > kAuAboveMetres) {
    h *= kAuPerMetre;
    unit = " AU";
  } else if (h > kKmAboveMetres) {
    h *= 0.001;
    unit = " km";
  }
  char number[64];
  std::snprintf(number, sizeof number, "%.0lf", h);
  return std::string(number) + unit;
}

std::string lat_lon_text(const ChartInfo* chart, bool latitude) {
  char buf[64];
  const double radians = latitude ? chart->site_latitude : chart->site_longitude;
  // The site's angles are kept in radians, but the formatter is given degrees; the last argument
  // tells it whether the value is a latitude.
  format_lat_lon(buf, sizeof buf, radians * angles::DEGREES_PER_RADIAN, chart->format_flags_2,
                 angles::RADIANS_PER_ARCSECOND, latitude ? 1 : 0);
  return buf;
}

std::string time_span_text(double seconds) {
  char buf[64];
  format_time_span(buf, sizeof buf, seconds);
  return buf;
}

// text with its last character replaced by tail.
std::string overwrite_last(std::string text, const std::string& tail) {
  if (!text.empty()) {
    // The last character may be several bytes of UTF-8.
    size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    // at now stands on the lead byte of the last character, so a two-byte letter goes as a whole
    // and no stray byte is left before tail. An empty text skips this and gives tail alone.
    text.erase(at);
  }
  return text + tail;
}

std::string colour_name(int colour) {
  // Only the low four bits choose the name, so colour 17 is named like colour 1, by text 224.
  const int c = colour & 15;
  // Texts 223 to 238 name the 16 colours in order.
  const int n = TEXT_COLOUR_NAMES_FIRST + c;
  std::string name = text_or_empty(n);
  // The name proper starts after two leading bytes of the text. A missing text, or one of two
  // bytes or fewer, gives an empty name.
  name = name.size() > 2 ? name.substr(2) : std::string();
  return copy_without_marks(name);
}

// out must have room for MENU_LABEL_SIZE bytes even when the label is short, because strncpy fills
// the rest of the buffer with zeros.
void copy_label(char* out, const std::string& label) {
  std::strncpy(out, label.c_str(), MENU_LABEL_SIZE - 1);
  out[MENU_LABEL_SIZE - 1] = '\0';
  // Never end inside a UTF-8 character.
  size_t n = std::strlen(out);
  if (n == MENU_LABEL_SIZE - 1) {
    while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
    out[n] = '\0';
  }
}

// The overlay selected in the overlay list: the chart's current user-overlay
// file name is set from its record and its display name returned.
std::string selected_overlay_name(ChartInfo* chart) {
  char record[80] = {};
  // When the record cannot be had, the function returns before it touches the chart, which keeps
  // its former overlay file name.
  if (CATALOGUE_SERVICES.edit_overlay_list_field(record, chart->overlay_selected, 0) != 0) return std::string();
  // Ends the record inside its buffer whatever the service wrote, since the next line reads up to
  // the terminator.
  record[sizeof record - 1] = '\0';
  const std::string line(record);
  // The record has fixed columns: the file name in the first 12, padded with blanks, and the
  // display name in up to 30 from column 15 on. A record of 15 characters or fewer has no display
  // name, but its file name is still set in the chart.
  std::string file = line.substr(0, std::min<size_t>(12, line.size()));
  trim_right(file);
  std::strncpy(chart->current_overlay_file, file.c_str(), sizeof chart->current_overlay_file - 1);
  chart->current_overlay_file[sizeof chart->current_overlay_file - 1] = '\0';
  std::string name = line.size() > 15 ? line.substr(15, 30) : std::string();
  trim_right(name);
  return name;
}

}  // namespace

const MenuLabelServiceTable EMPTY_MENU_LABEL_SERVICES = {
    no_ephemeris, no_approach_pair, no_approach_period, no_mpcorb, no_plate_list, not_direct,
};
// Defined after the empty table, from which it is copied at start-up. The rules call its entries
// without testing them for null, so a replacement table must fill each one.
MenuLabelServiceTable MENU_LABEL_SERVICES = EMPTY_MENU_LABEL_SERVICES;

bool language_file_installed(int letter) {
  std::FILE* file = open_data_file("text\\" + language_file_name(letter), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

int colour_label(char* out, int colour) {
  // A missing text 818 gives an empty label, and the result is 0 in that case too.
  copy_label(out, format_text(818, "%s", colour_name(colour).c_str()).value_or(std::string()));
  return 0;
}

// ---------------------------------------------------------------- state rules

namespace menu_rules {

// Only notes which display flag is meant; menu_item_label looks the flag up afterwards with
// display_state and writes the state word. The argument is a mask here, while display_option_state
// takes a bit number.
void display_flag_state(ChartInfo*, int mask, MenuState& s) { s.mask = static_cast<uint32_t>(mask); }
void tick_marking(ChartInfo* chart, int mask, MenuState& s) {
  s.ticked = (chart->display_flags & static_cast<uint32_t>(mask)) != 0;
}
void tick_mark2(ChartInfo* chart, int mask, MenuState& s) {
  s.ticked = (chart->mark2_flags & static_cast<uint32_t>(mask)) != 0;
}
void tick_colour_by_spectrum(ChartInfo* chart, int, MenuState& s) { s.ticked = chart->colour_by_spectrum != 0; }
// A chart may have no output device; its item is then simply left unticked.
void tick_outline_mode(ChartInfo* chart, int, MenuState& s) {
  s.ticked = chart->device && chart->device->outline_mode != 0;
}
void tick_whole_zoom_levels(ChartInfo* chart, int, MenuState& s) { s.ticked = chart->whole_zoom_levels != 0; }
void tick_colour_printing(ChartInfo* chart, int, MenuState& s) {
  s.ticked = chart->device && (chart->device->colour_mode & 1) != 0;
}
void tick_draw_direct(ChartInfo*, int, MenuState& s) { s.ticked = MENU_LABEL_SERVICES.draw_direct() != 0; }
void tick_nebula_outlines(ChartInfo* chart, int, MenuState& s) { s.ticked = (chart->outline_value_1 & 1) != 0; }
void tick_earth_map(ChartInfo* chart, int, MenuState& s) { s.ticked = chart->earth_map_mode != 0; }

void selected_overlay_item(ChartInfo* chart, int, MenuState& s) {
  // For an overlay below the first user overlay text 1386 is shown and the chart's overlay file
  // name is left alone. For a user overlay whose name comes back empty, menu_item_label falls back
  // to the item's own text.
  s.value = chart->overlay_selected < FIRST_USER_OVERLAY ? text_or_empty(kNoUserOverlay) : selected_overlay_name(chart);
}

void overlay_colour_item(ChartInfo* chart, int, MenuState& s) {
  // The first four overlays take their colours from the chart's element colours at these indexes,
  // so overlay 3 uses element 13. Any other selection, a negative one included, uses
  // overlay_colour.
  static constexpr int kElement[4] = {4, 5, 6, 13};
  const int selected = chart->overlay_selected;
  const int colour = selected >= 0 && selected < 4 ? chart->element_colours[static_cast<size_t>(kElement[selected])]
                                                   : chart->overlay_colour;
  char label[MENU_LABEL_SIZE];
  colour_label(label, colour);
  s.value = label;
}

void overlay_mode_item(ChartInfo* chart, int mode, MenuState& s) {
  // Below the first user overlay the mode items are greyed and carry no tick, whatever
  // overlay_mode holds.
  if (chart->overlay_selected < FIRST_USER_OVERLAY) {
    s.grey = true;
  } else {
    s.ticked = chart->overlay_mode == mode;
  }
}

void field_width_item(ChartInfo* chart, int, MenuState& s) {
  char width[MENU_LABEL_SIZE] = {};
  format_field_width_text(chart, width, sizeof width, -1.0);
  width[MENU_LABEL_SIZE - 1] = '\0';
  s.value = format_text(3042, "%s", width).value_or(std::string());
  // Without an '&' the item would have no access key, so the first character becomes it. An empty
  // value must stay empty, or menu_item_label would show a lone '&' in place of the item's own
  // text.
  if (!s.value.empty() && s.value.find('&') == std::string::npos) s.value.insert(0, 1, '&');
}

void time_step_item(ChartInfo* chart, int, MenuState& s) {
  if (chart->anim_flags & kFollowsClock) {
    s.value = text_or_empty(kFollowsClockText);
  } else {
    // The span keeps a blank in place of a plus sign; the label needs none.
    std::string span = time_span_text(chart->time_step * epochs::SECONDS_PER_DAY);
    // If the span were all blanks, find_first_not_of would give npos; min brings that down to the
    // length, so everything is erased.
    span.erase(0, std::min(span.find_first_not_of(' '), span.size()));
    // The last character of the item's text is a placeholder that gives way to the span. The step
    // is kept in days and was turned into seconds for it.
    s.value = overwrite_last(text_or_empty(s.text), span);
  }
}

void grey_without_tracks(ChartInfo*, int, MenuState& s) { s.grey = !file_opens(TRACK_OVERLAY_FILE); }
void grey_without_ephemeris(ChartInfo* chart, int, MenuState& s) {
  // Only -2 means that no ephemeris can be made; any other result leaves the item enabled.
  s.grey = MENU_LABEL_SERVICES.make_ephemeris(chart, 0, 0) == -2;
}
void grey_without_survey_plates(ChartInfo*, int, MenuState& s) { s.grey = !file_opens(kSurveyPlateFile); }

void grs_longitude_item(ChartInfo* chart, int, MenuState& s) {
  s.value = format_text(s.text, "%lf", chart->grs_longitude).value_or(std::string());
}

void layer_item(ChartInfo* chart, int bit, MenuState& s) {
  // The argument is a bit number, not a mask, so that a range row can count it up from one layer
  // to the next.
  const uint32_t flag = 1u << bit;
  // The bits of the images, the GSC stars and the catalogue layers show
  // their layer when set; the others leave something out when set.
  const bool shows_when_set = (flag & (LAYER_IMAGES | LAYER_GSC | LAYER_CATALOGUES)) != 0;
  // The comparison handles both senses of the bits: a layer that shows when set is ticked while
  // its bit is set, and one that leaves something out is ticked while its bit is clear, since then
  // false equals false.
  s.ticked = shows_when_set == ((chart->layer_flags & flag) != 0);
  // The sky-survey images need the plate list.
  if (flag == LAYER_IMAGES) grey_without_survey_plates(chart, 0, s);
}

void projection_item(ChartInfo* chart, int type, MenuState& s) {
  s.ticked = chart->projection.type == type;
  // The projection in force is both ticked and greyed, as choosing it again would change nothing.
  // The inversion, zenith mode and zoom level items follow the same pattern.
  s.grey = s.ticked;
}

void satellite_file_item(ChartInfo* chart, int, MenuState& s) {
  const char* name = chart->tle_file_name ? chart->tle_file_name : "";
  // Only the part after the last backslash goes into the label; a name without one is shown whole,
  // and a chart without a file name gives an empty name.
  if (const char* slash = std::strrchr(name, '\\')) name = slash + 1;
  // The file in use stands inside the label, which ends as an item that asks.
  s.value = format_text(1189, "%s", name).value_or(std::string());
}

static bool either_kind_is_satellite(const ChartInfo* chart) {
  return chart->selected_kinds[0] == kSatelliteKind || chart->selected_kinds[1] == kSatelliteKind;
}

void grey_without_approach_pair(ChartInfo* chart, int, MenuState& s) {
  s.grey = MENU_LABEL_SERVICES.check_approach_pair(chart) == 0;
}

void close_approach_item(ChartInfo*, int, MenuState& s) { s.grey = false; }

void eclipse_item(ChartInfo* chart, int, MenuState& s) {
  // With eclipse elements loaded the item is ticked and the selected pair is not checked, so the
  // item can still be chosen to turn the eclipse off.
  if (chart->eclipse_elements) {
    s.ticked = true;
  } else {
    grey_without_approach_pair(chart, 0, s);
  }
  // Has to come last: grey_without_approach_pair assigns grey outright and would undo it. With a
  // satellite in the pair the item is greyed even while it is ticked.
  if (either_kind_is_satellite(chart)) s.grey = true;
}

void approach_step_item(ChartInfo* chart, int, MenuState& s) {
  const MenuLabelServiceTable& services = MENU_LABEL_SERVICES;
  // The period is asked for only once the pair has passed its check, because the || stops at the
  // first true test.
  s.grey = services.check_approach_pair(chart) == 0 || services.get_approach_period(chart) == 0.0 ||
           either_kind_is_satellite(chart);
}

static void grey_without_eclipse(ChartInfo* chart, MenuState& s) {
  s.grey = !chart->eclipse_elements || MENU_LABEL_SERVICES.get_approach_period(chart) == 0.0;
}
void eclipse_penumbra_item(ChartInfo* chart, int, MenuState& s) {
  s.ticked = (chart->eclipse_flag & kEclipsePenumbra) != 0;
  grey_without_eclipse(chart, s);
}
void eclipse_umbra_item(ChartInfo* chart, int, MenuState& s) {
  s.ticked = !(chart->eclipse_flag & kEclipseNoUmbra);
  grey_without_eclipse(chart, s);
}

// The countries and the places of the Earth map are drawn from level 2 on:
// below it the item is grey and its label says why.
void grey_below_level_two(ChartInfo* chart, int, MenuState& s) {
  s.grey = chart->zoom_level < kWholeLevelTwo;
  constexpr int kFromLevelTwo = TEXT_ZOOM_IN_TO_LEVEL_TWO;
  // The rule replaces the whole text, so the item's own wording is put in front of the reason.
  if (s.grey) s.value = text_or_empty(s.text) + " " + text_or_empty(kFromLevelTwo);
}

void country_item(ChartInfo* chart, int item, MenuState& s) {
  // Away from the Earth map the rule does nothing, so the item stays enabled with its own text at
  // any zoom level.
  if (chart->earth_map_mode) grey_below_level_two(chart, item, s);
}

void scope_upload_item(ChartInfo* chart, int, MenuState& s) {
  // Both conditions must hold: a nonzero scope_port and a Tycho star as the object found last.
  s.grey = !(chart->scope_port != 0 && chart->found.type == kStarType);
}

void mpcorb_item(ChartInfo* chart, int, MenuState& s) {
  s.ticked = chart->asteroid_epoch != 0;
  // The file is opened only to learn whether it is there. The service hands over an open file,
  // which must be closed here or each making of the label would leak a handle.
  std::FILE* orbits = MENU_LABEL_SERVICES.open_mpcorb();
  s.grey = orbits == nullptr;
  if (orbits) std::fclose(orbits);
}

void animation_interval_item(ChartInfo* chart, int, MenuState& s) {
  // An interval of 0 draws no time marks.
  if (chart->eclipse_mark_step <= 0.0) {
    // Changing the text id, rather than setting a value, lets menu_item_label read text 3027 in
    // place of the item's own.
    s.text = kNoTimeMarks;
    return;
  }
  // The interval is kept in minutes, so 60 turns it into the seconds that time_span_text takes.
  s.value = overwrite_last(text_or_empty(s.text), time_span_text(chart->eclipse_mark_step * 60.0));
}

void fetched_stars_item(ChartInfo*, int, MenuState& s) {
  s.grey = !(file_opens(kFetchedStarFile) || file_opens(kFetchedStarFile2));
}

void zoom_level_item(ChartInfo* chart, int level, MenuState& s) {
  // The level is a floating-point number that whole-level items must still match: 5.0004 counts as
  // level 5, 5.01 does not.
  s.ticked = std::fabs(chart->zoom_level - level) < kSameLevel;
  s.grey = s.ticked;
}

void inversion_item(ChartInfo* chart, int inversion, MenuState& s) {
  s.ticked = chart->inversion == inversion;
  s.grey = s.ticked;
}

void zenith_mode_item(ChartInfo* chart, int mode, MenuState& s) {
  s.ticked = chart->zenith_mode == mode;
  s.grey = s.ticked;
}

void eclipse_option_item(ChartInfo* chart, int option, MenuState& s) {
  // The shift binds tighter than the comparison, so the option field is first brought down to a
  // small number and then compared with the item's own.
  s.ticked = (chart->eclipse_flag & ECLIPSE_MAP_OPTION_MASK) >> ECLIPSE_MAP_OPTION_SHIFT == option;
  // The time marks are those of the eclipse map.
  s.grey = s.ticked || !chart->eclipse_elements || !chart->earth_map_mode;
}

void zoom_step_item(ChartInfo* chart, int levels, MenuState& s) {
  // Only the sign of levels matters here. A step of five stays enabled two levels from the limit
  // and is greyed only when the chart is within 0.001 of it.
  s.grey = levels > 0 ? chart->zoom_level >= MAX_ZOOM_LEVEL - kSameLevel : chart->zoom_level <= MIN_ZOOM_LEVEL + kSameLevel;
}

void tick_zenith_up(ChartInfo* chart, int, MenuState& s) { s.ticked = chart->zenith_mode == kZenithUp; }

void language_item(ChartInfo*, int letter, MenuState& s) {
  s.ticked = LANGUAGE_LETTER == letter;
  // Choosing the language in force switches back to English.
  s.grey = (s.ticked && letter == kEnglish) || !language_file_installed(letter);
}

void display_option_state(ChartInfo*, int bit, MenuState& s) { s.mask = 1u << bit; }

// A missing list, an empty one and one that counts 0 objects all grey the item.
void grey_without_user_objects(ChartInfo*, int, MenuState& s) { s.grey = list_file_count(USER_OBJECT_LIST_FILE) <= 0; }

void grey_without_viewpoint(ChartInfo* chart, int, MenuState& s) {
  s.grey = chart->view_offset[0] == 0.0 && chart->view_offset[1] == 0.0 && chart->view_offset[2] == 0.0;
}

void grey_unless_user_catalogue_object(ChartInfo* chart, int, MenuState& s) {
  s.grey = chart->found.type != FOUND_USER_CATALOGUE_OBJECT;
}

void grey_unless_asteroid_found(ChartInfo* chart, int, MenuState& s) { s.grey = chart->found.type != FOUND_ASTEROID; }

// A negative result means that no planet is on the chart; 0 is a valid one and keeps the item
// enabled.
void grey_without_planet(ChartInfo* chart, int, MenuState& s) { s.grey = MOVING_BODIES.find_planet_on_chart(chart) < 0; }

void grey_without_display_range(ChartInfo* chart, int, MenuState& s) {
  // A found image is enough on its own, so grey is left as it was and the planet is not looked
  // for.
  if (chart->found.type == FOUND_IMAGE) return;
  grey_without_planet(chart, 0, s);
}

void tick_following(ChartInfo* chart, int, MenuState& s) { s.ticked = chart->follow_object != 0; }
void tick_anim_flag(ChartInfo* chart, int bit, MenuState& s) {
  s.ticked = (chart->anim_flags & static_cast<uint32_t>(bit)) != 0;
}
void tick_fixed_mag_limits(ChartInfo* chart, int, MenuState& s) { s.ticked = chart->fixed_mag_limits != 0; }
void tick_freeze_zoom_step(ChartInfo* chart, int, MenuState& s) { s.ticked = chart->view_value != 0; }
void tick_cursor_readout(ChartInfo* chart, int, MenuState& s) { s.ticked = chart->cursor_readout != 0; }
void tick_colour_mode(ChartInfo* chart, int bit, MenuState& s) {
  s.ticked = chart->device && (chart->device->colour_mode & bit) != 0;
}
void tick_text_variant(ChartInfo*, int, MenuState& s) { s.ticked = TEXT_VARIANT != 0; }

void marking_circle_item(ChartInfo* chart, int record, MenuState& s) {
  const MarkingInfo& m = chart->markings[static_cast<size_t>(record)];
  // A record belongs to the frame four below its own number, so record 6 is ticked when its frame
  // is 2 and its style is the main circle. The record number indexes the chart's markings
  // unchecked, so a row must pass one that exists.
  s.ticked = m.frame == record - 4 && m.style == MARKING_STYLE_MAIN_CIRCLE;
}

}  // namespace menu_rules

namespace {

using namespace menu_rules;

// ---------------------------------------------------------------- dialog lines

// The labels of dialog lines that no menu item shows.
void inversion_angle_item(ChartInfo* chart, int, MenuState& s) {
  s.value = format_text(s.text, "%lf", chart->inversion_angle * angles::DEGREES_PER_RADIAN).value_or(std::string());
}

// 94 and 212: the first track frequency, or text 212 when there is none.
void track_frequency_item(ChartInfo* chart, int, MenuState& s) {
  grey_without_tracks(chart, 0, s);
  // Texts 94 and 212 both lead to this rule, so whichever of them was asked for, the label follows
  // the first track frequency.
  s.value = chart->track_frequency[0] > 0
                ? format_text(kTrackFrequency, "%d", chart->track_frequency[0]).value_or(std::string())
                : text_or_empty(kNoTrackFrequency);
}

// The site's longitude, latitude and height, in their texts (site_line) or
// alone (site_value).
enum SiteField { SITE_LONGITUDE, SITE_LATITUDE, SITE_HEIGHT };
std::string site_text(const ChartInfo* chart, int field) {
  return field == SITE_HEIGHT ? height_text(chart) : lat_lon_text(chart, field == SITE_LATITUDE);
}
void site_line(ChartInfo* chart, int field, MenuState& s) {
  // s.text is the id that was asked for, so texts 114 to 116 share this rule and each fills its
  // own format with the field that its argument names.
  s.value = format_text(s.text, "%s", site_text(chart, field).c_str()).value_or(std::string());
  s.grey = chart->geocentric != 0;
}
void site_value(ChartInfo* chart, int field, MenuState& s) { s.value = site_text(chart, field); }

void observer_body_item(ChartInfo* chart, int, MenuState& s) {
  // A named home object takes precedence over the solar-system body. The first character of its
  // stored name is not part of what is shown, and a body without a name gives an empty one.
  const char* name = chart->home_object_name[0] ? chart->home_object_name + 1 : get_solar_body_name(chart->home_body);
  s.value = format_text(s.text, "%s", name ? name : "").value_or(std::string());
}

void class_state_item(ChartInfo* chart, int class_index, MenuState& s) { s.state = class_state(chart, class_index); }

void star_sizes_item(ChartInfo* chart, int, MenuState& s) {
  // Without a device there is no value to fill in, and the label falls back to the item's own text
  // as it stands.
  if (!chart->device) return;
  const int w = chart->device->star_size_count;
  // The size is kept in tenths: 15 is passed as 1 and 5. The remainder is made positive, since the
  // minus sign belongs in front of the whole part only.
  s.value = signed_fraction(format_text(s.text, "%d %d", w / 10, std::abs(w % 10)), s.text, w, 10);
}

void size_law_item(ChartInfo* chart, int index, MenuState& s) {
  if (!chart->device) return;
  const int v = chart->device->size_law[static_cast<size_t>(index)];
  // The size law is kept in hundredths, so -25 is passed as 0 and 25, and signed_fraction puts
  // back the sign that the 0 cannot carry.
  s.value = signed_fraction(format_text(s.text, "%d %d", v / 100, std::abs(v % 100)), s.text, v, 100);
}

void mag_labels_item(ChartInfo* chart, int, MenuState& s) {
  const int v = chart->mag_text;
  char buf[MENU_LABEL_SIZE];
  // The magnitude is kept in tenths. For -5 the whole part is 0 and the '-' is written separately,
  // giving "-0.5"; for -15 the whole part already brings its sign.
  std::snprintf(buf, sizeof buf, "%s %s%d.%d", text_or_empty(s.text).c_str(), v < 0 && v / 10 == 0 ? "-" : "", v / 10,
                std::abs(v % 10));
  s.value = buf;
}

void tick_geocentric(ChartInfo* chart, int, MenuState& s) { s.ticked = (chart->geocentric & 1) != 0; }
void tick_planet_flag_clear(ChartInfo* chart, int flag, MenuState& s) { s.ticked = !(chart->planet_flags & flag); }
void tick_planet_flag(ChartInfo* chart, int flag, MenuState& s) { s.ticked = (chart->planet_flags & flag) != 0; }

// The disc of the survey plate nearest the chart centre; without a plate
// list, the disc of the centre's declination band (text 1200).
void survey_plate_disc_item(ChartInfo* chart, int, MenuState& s) {
  char record[81] = {};
  const double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
  // The centre is passed in radians, right ascension first. Only the number that comes back is
  // used here; the record is just the space the service writes into.
  const int n = MENU_LABEL_SERVICES.find_realsky_plate(record, centre, nullptr);
  if (n > 0) {
    s.value = format_text(kDiscText, "%d %c", n, static_cast<char>(chart->data_drive)).value_or(std::string());
  } else {
    s.text = kBandDiscText;
  }
}

void band_disc_item(ChartInfo* chart, int, MenuState& s) {
  const double dec = chart->projection.centre_dec * angles::DEGREES_PER_RADIAN;
  // A declination of 20 degrees gives 110 / 7.5 = 14.67, hence band 14 and disc 8. The clamp keeps
  // a centre that rounding pushed past a pole inside the table.
  const int band = std::clamp(static_cast<int>(std::floor((dec + 90.0) / kBandDegrees)), 0, 24);
  const int n = kBandDiscs[band];
  // Entry 0 stands for no disc: the value stays empty and the item's own text is shown.
  if (n > 0) s.value = format_text(kDiscText, "%d %c", n, static_cast<char>(chart->data_drive)).value_or(std::string());
}

void ephemeris_column_item(ChartInfo* chart, int bit, MenuState& s) {
  s.ticked = (chart->ephem_columns & (1u << bit)) != 0;
}

// The humidity (field 0), temperature (1) or pressure (2) with its unit.
std::string atmosphere_text(const ChartInfo* chart, int field) {
  char buf[MENU_LABEL_SIZE];
  const bool imperial = static_cast<uint32_t>(chart->format_flags_2) & kImperialUnits;
  if (field == 0) {
    std::snprintf(buf, sizeof buf, "%.1lf", chart->humidity);
  } else if (field == 1) {
    // The record keeps degrees Celsius, so 10 degrees becomes 32 + 18 = 50.0F when the imperial
    // flag is set.
    const double t = imperial ? 32.0 + 1.8 * chart->temperature : chart->temperature;
    std::snprintf(buf, sizeof buf, "%.1lf%s", t, imperial ? "F" : "C");
  } else {
    // A pressure of 1.01325 bar reads 760.00 mm Hg, or 29.92 inches with the imperial flag.
    const double p = chart->pressure * (imperial ? kInHgPerBar : kMmHgPerBar);
    std::snprintf(buf, sizeof buf, "%.2lf%s", p, imperial ? "\" Hg" : "mm Hg");
  }
  return buf;
}

// 1296 humidity, 1297 temperature, 1298 pressure.
void atmosphere_item(ChartInfo* chart, int field, MenuState& s) {
  char buf[MENU_LABEL_SIZE];
  std::snprintf(buf, sizeof buf, "%s %s", text_or_empty(s.text).c_str(), atmosphere_text(chart, field).c_str());
  s.value = buf;
}

void grey_unless_on_the_earth(ChartInfo* chart, int, MenuState& s) {
  s.grey = chart->geocentric != 0 || chart->home_body != BODY_EARTH;
}

// One run of consecutive texts that share a rule. Texts 390 to 400 give class_state_item the
// classes 0 to 10, and 114 to 116 give site_line the longitude, latitude and height, so the order
// of SiteField must stay that of the texts.
struct DialogLabelRule {
  int first;
  int last;
  MenuStateRule rule;
  int arg;  // counted up by one for each text after the first
};

// In ascending order of texts.
const DialogLabelRule DIALOG_LABEL_RULES[] = {
    {-116, -116, site_value, SITE_HEIGHT},
    {-115, -115, site_value, SITE_LATITUDE},
    {-114, -114, site_value, SITE_LONGITUDE},
    {91, 91, inversion_angle_item, 0},
    {94, 94, track_frequency_item, 0},
    {114, 116, site_line, SITE_LONGITUDE},
    {122, 122, observer_body_item, 0},
    {212, 212, track_frequency_item, 0},
    {390, 400, class_state_item, 0},
    {856, 856, star_sizes_item, 0},
    {857, 858, size_law_item, 0},
    {964, 964, mag_labels_item, 0},
    {1007, 1007, class_state_item, 11},
    {1124, 1124, tick_geocentric, 0},
    {1162, 1163, class_state_item, 12},
    {1168, 1168, display_flag_state, LABEL_HD},
    {1169, 1169, display_flag_state, LABEL_HIP},
    {1170, 1170, display_flag_state, LABEL_BRIGHT_STAR},
    {1172, 1172, display_flag_state, LABEL_COMMON_NAME},
    {1187, 1187, class_state_item, 14},
    {1195, 1195, tick_planet_flag_clear, kPlanetNoDiscs},
    {1199, 1199, survey_plate_disc_item, 0},
    {1200, 1200, band_disc_item, 0},
    {1218, 1234, ephemeris_column_item, 0},
    {1288, 1288, tick_planet_flag, kPlanetShadows},
    {1296, 1298, atmosphere_item, 0},
    {1327, 1327, mpcorb_item, 0},
    {1400, 1400, grey_unless_on_the_earth, 0},
    // The zoom items by two and five levels, in and out.
    {1633, 1633, zoom_step_item, 2},
    {1634, 1634, zoom_step_item, 5},
    {1635, 1635, zoom_step_item, -2},
    {1636, 1636, zoom_step_item, -5},
};

// The state of label text id: from the command table's row of the item
// that shows it, else from the dialog lines' rules.
void apply_state_rule(ChartInfo* chart, int id, MenuState& s) {
  // The command table comes first, so a text that it lists with a rule never reaches the dialog
  // rules. The argument grows with the distance from the row's first text: the third text of a
  // range row gets arg + 2.
  if (const CommandRow* row = command_row_of_label(id)) {
    row->label.rule(chart, row->label.arg + (id - row->label.text), s);
    return;
  }
  // A text that no entry covers leaves the state untouched, and its label is then its own text
  // without the marks a rule would add.
  for (const DialogLabelRule& rule : DIALOG_LABEL_RULES) {
    if (id >= rule.first && id <= rule.last) {
      rule.rule(chart, rule.arg + (id - rule.first), s);
      return;
    }
  }
}

}  // namespace

std::string observer_setting_text(const ChartInfo* chart, int setting) {
  // The setting is added to SITE_LONGITUDE directly, so this relies on OBSERVER_LONGITUDE being 0
  // and on both enumerations naming longitude, latitude and height in the same order.
  if (setting >= OBSERVER_LONGITUDE && setting <= OBSERVER_HEIGHT) return site_text(chart, SITE_LONGITUDE + setting);
  if (setting >= OBSERVER_HUMIDITY && setting <= OBSERVER_PRESSURE)
    return atmosphere_text(chart, setting - OBSERVER_HUMIDITY);
  return std::string();
}

// The texts the labels are made of: each id's own text, and those below.
// texts: 60-62, 66-70, 91, 94, 114-116, 122, 134, 135, 209-212, 221, 222, 390-400, 700, 740-755, 803, 809, 818-821
// texts: 856-858, 964, 1007, 1062-1064, 1066, 1087, 1091-1094, 1124, 1150, 1162, 1163, 1168-1170, 1172, 1187, 1189
// texts: 1195, 1199, 1200, 1218-1234, 1246, 1264-1266, 1269, 1270, 1278, 1279, 1286, 1288, 1296-1298, 1325, 1327
// texts: 1338-1340, 1342, 1386, 1400, 1406, 1461, 3027, 3042, 1630-1656, 1675, 1737-1742, 1753-1755, 1766-1769
// texts: 1781, 1787-1794, 1798-1813, 1819-1822, 1830-1834, 1836-1861, 1614, 1620-1623, 1815-1817
int menu_item_label(ChartInfo* chart, char* out, int id) {
  MenuState s;
  // Set before the rule runs, because many rules build their value from s.text and some put
  // another text id in its place.
  s.text = id;
  apply_state_rule(chart, id, s);

  std::string label;
  if (s.grey) label += MENU_GREY_MARK;
  if (s.ticked) label += MENU_TICK_MARK;
  // Everything from here on works behind the marks, so that neither the state word nor the
  // trimming can touch them.
  const size_t marks = label.size();
  // A missing text gives an empty label; nothing is read for it.
  label += s.value.empty() ? text_or_empty(s.text) : s.value;

  // A rule that named a display flag gets its state from the chart's flags; otherwise the state
  // the rule set is used. A negative state means that the label has no state word.
  const int state = s.mask ? display_state(chart, s.mask) : s.state;
  if (state >= 0) {
    const std::string word = text_or_empty(state_word_text(state));
    // The state word replaces "zzzz" where the text holds it, so a translation can place the word
    // anywhere in the line.
    const size_t at = label.find("zzzz", marks);
    if (at != std::string::npos) {
      label.replace(at, 4, word);
    } else {
      // Without the placeholder the last four bytes of the text give way to the word, so a text of
      // ten bytes keeps its first six. A shorter text than four is replaced whole, and the marks
      // before it stay.
      const size_t from = label.size() >= marks + 4 ? label.size() - 4 : marks;
      label.replace(from, std::string::npos, word);
    }
  }

  std::string text = label.substr(marks);
  trim_right(text);
  // The texts were decoded when the table loaded; only the variant is chosen
  // here.
  choose_text_variant(text, TEXT_VARIANT);
  // The marks are put back only now, after the text alone was trimmed and had its variant chosen.
  // The caller's buffer must hold MENU_LABEL_SIZE bytes.
  copy_label(out, label.substr(0, marks) + text);
  return 0;
}
