/*
 * Builds the text of a menu item from the chart's current settings, with marks for grey and ticked
 * and a word for an on/off state. menu_item_label works in two stages: the tests and the switch on
 * the item id only collect marks, a state or a ready text, and the code after the switch joins
 * them. Facts from other parts of the program come through MENU_LABEL_SERVICES, which starts out
 * with stubs that answer "not available". The chart pointer must not be null, and out must hold
 * MENU_LABEL_SIZE bytes. Asking for item 809 can also change the chart, since it sets the current
 * overlay file.
 */
#include "engine/menulabel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/describe.h"
#include "engine/layers.h"
#include "engine/palette.h"
#include "engine/textfmt.h"
#include "engine/texts.h"
#include "ephix/angles.h"
#include "platform/paths.h"

namespace {

// Each stub returns the value that menu_item_label takes as "not there": -2 greys 210 and 211, a
// pair of 0 greys 1264, a null file greys 1327 and 1338, and a plate number below 1 turns item
// 1199 into text 1200.
int no_ephemeris(CHART_INFO*, int, int) { return -2; }
int no_approach_pair(CHART_INFO*) { return 0; }
double no_approach_period(CHART_INFO*) { return 0.0; }
std::FILE* no_mpcorb() { return nullptr; }
int no_plate_list(char*, const double*, double*) { return -1; }
int not_direct() { return 0; }

// Bit values of the chart fields the labels look at.
constexpr uint32_t kImperialUnits = 16;
constexpr uint32_t kFollowsClock = 2;
constexpr int kStarType = FOUND_TYCHO_STAR;
constexpr int kSatelliteKind = FOUND_ARTIFICIAL_SATELLITE;
// A little under 2, so that a zoom level that rounding has left at 1.9995 still counts as level 2.
constexpr double kWholeLevelTwo = 1.999;

// Site heights.
constexpr double kFeetPerMetre = 3.281541330018645;
constexpr double kAuAboveMetres = 1495978700.0;
constexpr double kAuPerMetre = 6.684587153547039e-12;
constexpr double kKmAboveMetres = 100000.0;

// Atmosphere: the record keeps bar.
constexpr double kMmHgPerBar = 750.06;
constexpr double kInHgPerBar = 29.52998;

// The catalogue disc of each declination band of 7.5 degrees, from the
// south pole.
constexpr int kBandDiscs[25] = {1, 1, 6, 5, 3, 2, 1, 4, 6, 5, 7, 10, 8, 7, 8, 9, 9, 4, 10, 3, 2, 6, 2, 3, 0};
// 24 bands of 7.5 degrees fill the 180 degrees from pole to pole; the 25th entry is reached only
// at declination +90 and its 0 means no disc.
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

// Display-flag state of mask m: 0 off, 1 on and automatic, 2 on and fixed.
int display_state(const CHART_INFO* chart, uint32_t mask) {
  // The on bit decides first: while it is clear, the bit in zoomed_in_flags has no effect.
  if (!(chart->display_flags & mask)) return 0;
  return (chart->zoomed_in_flags & mask) ? 1 : 2;
}

// The state of an object class's mode word.
int class_state(const CHART_INFO* chart, int class_index) {
  // Indexed by the low two bits of the mode word, in a different order from the states: mode 1 is
  // state 2, mode 2 is state 3 and mode 3 is state 1.
  static constexpr int kStates[4] = {0, 2, 3, 1};
  if (class_index < 0 || class_index >= CLASS_COUNT) return 0;
  return kStates[chart->class_display.mode_words[class_index] & 3];
}

// Turns a missing text into an empty string, because a std::string must not be built from a null
// pointer.
std::string text_or_empty(int n) {
  const char* text = get_text_ptr(n);
  return text ? std::string(text) : std::string();
}

// The output position of a format's first conversion ("%%" writes one
// character).
size_t first_conversion_output(const std::string& format) {
  // Counts characters written, not characters read: "100%% %d" gives 5, as "%%" comes out as one.
  // Without a conversion the result is the length of the whole output.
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
  // An empty result makes menu_item_label fall back on the item's plain text.
  if (!formatted) return std::string();
  std::string result = *formatted;
  // With v = -5 and divisor 10 the whole part is 0 and the text shows "0.5", so the minus is
  // added. With v = -15 the whole part -1 already carries it.
  if (v < 0 && v / divisor == 0) {
    size_t at = first_conversion_output(text_or_empty(text_id));
    while (at < result.size() && result[at] == ' ') ++at;
    // insert throws when the position lies past the end, which a result shorter than its format
    // could cause.
    if (at <= result.size()) result.insert(at, 1, '-');
  }
  return result;
}

// The site height with its unit.
std::string height_text(const CHART_INFO* chart) {
  double h = chart->site_height;
  const char* unit = "m";
  // Imperial units are tested first, so even a very large height stays in feet: 100 m gives "328
  // ft".
  if (static_cast<uint32_t>(chart->format_flags_2) & kImperialUnits) {
    h *= kFeetPerMetre;
    unit = " ft";
  } else if (h > kAuAboveMetres) {
    h *= kAuPerMetre;
    unit = " AU";
  } else if (h > kKmAboveMetres) {
    // Tested after the AU limit, because a height above that limit is above this one too. 250000 m
    // gives "250 km", while exactly 100000 m stays in metres.
    h *= 0.001;
    unit = " km";
  }
  char number[64];
  std::snprintf(number, sizeof number, "%.0lf", h);
  return std::string(number) + unit;
}

// The chart keeps the site in radians and the formatter is given degrees. Items 114 and 115 put
// the result into their text; -114 and -115 return it bare.
std::string lat_lon_text(const CHART_INFO* chart, bool latitude) {
  char buf[64];
  const double radians = latitude ? chart->site_latitude : chart->site_longitude;
  format_lat_lon(buf, sizeof buf, radians * angles::DEGREES_PER_RADIAN, chart->format_flags_2,
                 angles::RADIANS_PER_ARCSECOND, latitude ? 1 : 0);
  return buf;
}

// Takes seconds, so callers convert first: the animation step is multiplied by 86400 and the
// eclipse mark step by 60.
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
    // Here at is the first byte of the last character, so a character of several bytes goes as a
    // whole. An empty text skips this and becomes just tail.
    text.erase(at);
  }
  return text + tail;
}

std::string colour_name(int colour) {
  // Keeps the text number within 223 to 238 whatever the colour value: colour 17 is treated as 1
  // and takes text 224.
  const int c = colour & 15;
  // Texts 223 to 238 name the 16 colours in order.
  // texts: 223-238
  const int n = 223 + c;
  std::string name = text_or_empty(n);
  // The first two bytes of the text are not part of the name. The size test also keeps substr from
  // throwing on a shorter text.
  name = name.size() > 2 ? name.substr(2) : std::string();
  return copy_without_marks(name);
}

// out must have room for MENU_LABEL_SIZE bytes. strncpy writes no terminator when the label fills
// the space, so one is always set in the last byte.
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
std::string selected_overlay_name(CHART_INFO* chart) {
  char record[80] = {};
  // On failure the chart's current overlay file stays as it was, and the empty name makes item 809
  // show its plain text.
  if (CATALOGUE_SERVICES.edit_overlay_list_field(record, chart->overlay_selected, 0) != 0) return std::string();
  record[sizeof record - 1] = '\0';
  const std::string line(record);
  // The record has fixed columns: the file name in the first 12, the display name in up to 30 from
  // column 15, both padded at the right.
  std::string file = line.substr(0, std::min<size_t>(12, line.size()));
  trim_right(file);
  std::strncpy(chart->current_overlay_file, file.c_str(), sizeof chart->current_overlay_file - 1);
  chart->current_overlay_file[sizeof chart->current_overlay_file - 1] = '\0';
  std::string name = line.size() > 15 ? line.substr(15, 30) : std::string();
  trim_right(name);
  return name;
}

}  // namespace

const MENU_LABEL_SERVICE_TABLE EMPTY_MENU_LABEL_SERVICES = {
    no_ephemeris,  no_approach_pair, no_approach_period, no_mpcorb,
    no_plate_list, not_direct,
};
// Begins as a copy of the stubs, so labels can be asked for before any real service is put in. Its
// entries must not be null, since they are called without a test.
MENU_LABEL_SERVICE_TABLE MENU_LABEL_SERVICES = EMPTY_MENU_LABEL_SERVICES;

// When text 818 cannot be formatted the label is empty, and item 818 of menu_item_label then shows
// the plain text.
int colour_label(char* out, int colour) {
  copy_label(out, format_text(818, "%s", colour_name(colour).c_str()).value_or(std::string()));
  return 0;
}

// The texts the labels are made of: each id's own text, and those below.
// texts: 60-62, 66-70, 91, 94, 114-116, 122, 134, 135, 209-212, 221, 222, 390-400, 700, 740-755, 803, 809, 818-821
// texts: 856-858, 964, 1007, 1062-1064, 1066, 1087, 1091-1094, 1124, 1150, 1162, 1163, 1168-1170, 1172, 1187, 1189
// texts: 1195, 1199, 1200, 1218-1234, 1246, 1264-1266, 1269, 1270, 1278, 1279, 1286, 1288, 1296-1298, 1325, 1327
// texts: 1338-1340, 1342, 1386, 1400, 1406, 1461
int menu_item_label(CHART_INFO* chart, char* out, int id) {
  // These are what the switch fills in. A state of -1 with a mask of 0 means the label has no
  // state word; an empty value means the item's own text is used.
  bool grey = false;
  bool ticked = false;
  int state = -1;
  uint32_t mask = 0;
  std::string value;
  const MENU_LABEL_SERVICE_TABLE& services = MENU_LABEL_SERVICES;
  const OUTPUT_DEVICE* device = chart->device;

  // Here a set bit takes the tick away: with layer_flags 4, item 742 is unticked. Item 744 gets
  // its tick here and its grey mark in the switch.
  if (id >= 740 && id <= 755) ticked = !(chart->layer_flags & (1u << (id - 740)));
  if (id >= 1091 && id <= 1094) ticked = chart->projection.type == id - 1090;
  if (id >= 1218 && id <= 1234) ticked = (chart->ephem_columns & (1u << (id - 1218))) != 0;
  // Covers classes 0 to 10; classes 11 to 14 have scattered ids and are handled in the switch.
  if (id >= 390 && id <= 400) state = class_state(chart, id - 390);

  auto either_kind_is_satellite = [&] {
    return chart->selected_kinds[0] == kSatelliteKind || chart->selected_kinds[1] == kSatelliteKind;
  };

  switch (id) {
    case 60: mask = 16; break;
    case 61: mask = 32; break;
    case 62: mask = 8; break;
    case 66: ticked = (chart->display_flags & 4) != 0; break;
    case 67: ticked = (chart->display_flags & 0x4000) != 0; break;
    case 68: ticked = (chart->mark2_flags & 16) != 0; break;
    case 69: mask = 0x800; break;
    case 70: mask = 0x1000; break;
    case 91:
      value = format_text(91, "%lf", chart->inversion_angle * angles::DEGREES_PER_RADIAN).value_or(std::string());
      break;
    case 94:
    case 212:
      grey = !file_opens("tracks.uov");
      // Both ids share one label: text 94 with the number when the frequency is above 0, text 212
      // otherwise.
      value = chart->track_frequency[0] > 0 ? format_text(94, "%d", chart->track_frequency[0]).value_or(std::string())
                                            : text_or_empty(212);
      break;
    case 209: grey = !file_opens("tracks.uov"); break;
    case 210:
    case 211: grey = services.make_ephemeris(chart, 0, 0) == -2; break;
    case 114:
      value = format_text(114, "%s", lat_lon_text(chart, false).c_str()).value_or(std::string());
      grey = chart->geocentric != 0;
      break;
    case 115:
      value = format_text(115, "%s", lat_lon_text(chart, true).c_str()).value_or(std::string());
      grey = chart->geocentric != 0;
      break;
    case -114: value = lat_lon_text(chart, false); break;
    case -115: value = lat_lon_text(chart, true); break;
    case 116:
      value = format_text(116, "%s", height_text(chart).c_str()).value_or(std::string());
      grey = chart->geocentric != 0;
      break;
    case -116: value = height_text(chart); break;
    case 122: {
      const char* name =
          chart->home_object_name[0] ? chart->home_object_name + 1 : get_solar_body_name(chart->home_body);
      // The home object's own name, less its first character, goes before the solar body's name; a
      // null name is written as an empty one.
      value = format_text(122, "%s", name ? name : "").value_or(std::string());
      break;
    }
    case 134: ticked = device && device->outline_mode != 0; break;
    case 135: ticked = chart->colour_by_spectrum != 0; break;
    case 221:
      if (chart->anim_flags & kFollowsClock) {
        value = text_or_empty(222);
      } else {
        // time_step is in days: a step of 0.5 is passed on as 43200 seconds.
        value = overwrite_last(text_or_empty(221), time_span_text(chart->time_step * 86400.0));
      }
      break;
    case 700: ticked = (chart->mark2_flags & 1) != 0; break;
    case 744:
    case 1063: grey = !file_opens("realsky.dat"); break;
    case 803: {
      char caption[MENU_LABEL_SIZE] = {};
      format_zoom_level_text(chart, caption, sizeof caption, -1.0);
      caption[MENU_LABEL_SIZE - 1] = '\0';
      value = caption;
      // Puts the shortcut mark in front unless the caption has one. An empty caption is left
      // empty, so that the plain text of 803 is still used.
      if (!value.empty() && value.find('&') == std::string::npos) value.insert(0, 1, '&');
      break;
    }
    case 809: value = chart->overlay_selected < 4 ? text_or_empty(1386) : selected_overlay_name(chart); break;
    case 818: {
      static constexpr int kElement[4] = {4, 5, 6, 13};
      const int s = chart->overlay_selected;
      // Entries 0 to 3 of the list are built-in elements with their colours at 4, 5, 6 and 13; any
      // other entry uses the overlay's colour. The range test guards the index into kElement.
      const int colour =
          s >= 0 && s < 4 ? chart->element_colours[static_cast<size_t>(kElement[s])] : chart->overlay_colour;
      char label[MENU_LABEL_SIZE];
      colour_label(label, colour);
      value = label;
      break;
    }
    case 819:
    case 820:
    case 821:
      if (chart->overlay_selected < 3) {
        grey = true;
      } else {
        // Modes 7, 8 and 9 tick items 819, 820 and 821.
        ticked = chart->overlay_mode + 812 == id;
      }
      break;
    case 856:
      if (device) {
        // Kept in tenths: 25 is split into 2 and 5. Without a device the value stays empty and the
        // plain text is shown.
        const int w = device->star_size_count;
        value = signed_fraction(format_text(856, "%d %d", w / 10, std::abs(w % 10)), 856, w, 10);
      }
      break;
    case 857:
    case 858:
      if (device) {
        const int v = device->size_law[id == 857 ? 0 : 1];
        value = id == 857 ? signed_fraction(format_text(857, "%d %d", v / 100, std::abs(v % 100)), 857, v, 100)
                          : signed_fraction(format_text(858, "%d %d", v / 100, std::abs(v % 100)), 858, v, 100);
      }
      break;
    case 964: {
      const int v = chart->mag_text;
      char buf[MENU_LABEL_SIZE];
      // Also in tenths. The sign is written by hand only where the whole part is 0: -5 gives
      // "-0.5", while -15 gets its minus from the -1.
      std::snprintf(buf, sizeof buf, "%s %s%d.%d", text_or_empty(964).c_str(), v < 0 && v / 10 == 0 ? "-" : "", v / 10,
                    std::abs(v % 10));
      value = buf;
      break;
    }
    case 1007: state = class_state(chart, 11); break;
    case 1062: ticked = device && (device->colour_mode & 1) != 0; break;
    case 1064: ticked = services.draw_direct() != 0; break;
    case 1066: ticked = chart->whole_zoom_levels != 0; break;
    case 1087: value = format_text(1087, "%lf", chart->grs_longitude).value_or(std::string()); break;
    case 1124: ticked = (chart->geocentric & 1) != 0; break;
    case 1150: ticked = (chart->outline_value_1 & 1) != 0; break;
    case 1162: state = class_state(chart, 12); break;
    case 1163: state = class_state(chart, 13); break;
    case 1168: mask = 0x40; break;
    case 1169: mask = 0x80; break;
    case 1170: mask = 0x100; break;
    case 1172: mask = 0x2000; break;
    case 1187: state = class_state(chart, 14); break;
    case 1189: {
      const char* name = chart->tle_file_name ? chart->tle_file_name : "";
      // Only the file name is shown; the folders up to the last backslash are dropped.
      if (const char* slash = std::strrchr(name, '\\')) name = slash + 1;
      value = text_or_empty(1189) + name;
      break;
    }
    case 1195: ticked = !(chart->planet_flags & 4); break;
    case 1199: {
      char record[81] = {};
      const double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
      const int n = services.find_realsky_plate(record, centre, nullptr);
      if (n > 0) {
        value = format_text(1199, "%d %c", n, static_cast<char>(chart->data_drive)).value_or(std::string());
      } else {
        // The switch is not entered again: changing id only makes the code below it look up text
        // 1200, and the band table is not consulted.
        id = 1200;
      }
      break;
    }
    case 1200: {
      const double dec = chart->projection.centre_dec * angles::DEGREES_PER_RADIAN;
      // Declination +10 gives 100 / 7.5 = 13.3, so band 13 and disc 7. The clamp keeps rounding at
      // the poles inside the table.
      const int band = std::clamp(static_cast<int>(std::floor((dec + 90.0) / kBandDegrees)), 0, 24);
      const int n = kBandDiscs[band];
      if (n > 0) value = format_text(1199, "%d %c", n, static_cast<char>(chart->data_drive)).value_or(std::string());
      break;
    }
    case 1246: ticked = chart->projection.type == 5; break;
    case 1264: grey = services.check_approach_pair(chart) == 0; break;
    case 1265:
      // Elements already present tick the item without asking for a pair. A satellite in either
      // place greys it all the same, so it can be both ticked and grey.
      if (chart->eclipse_elements) {
        ticked = true;
      } else {
        grey = services.check_approach_pair(chart) == 0;
      }
      if (either_kind_is_satellite()) grey = true;
      break;
    case 1266: ticked = chart->earth_map_mode != 0; break;
    case 1269:
    case 1270:
      // The order matters: the period is asked for only once the pair has been found good.
      grey = services.check_approach_pair(chart) == 0 || services.get_approach_period(chart) == 0.0 ||
             either_kind_is_satellite();
      break;
    case 1278:
    case 1279:
      // The two bits work in opposite ways: 1278 is ticked while bit 2 is clear, 1279 while bit 1
      // is set.
      ticked = id == 1278 ? !(chart->eclipse_flag & 2) : (chart->eclipse_flag & 1) != 0;
      grey = !chart->eclipse_elements || services.get_approach_period(chart) == 0.0;
      break;
    case 1286:
    case 1339:
    case 1340:
    case 1342: grey = chart->zoom_level < kWholeLevelTwo; break;
    case 1288: ticked = (chart->planet_flags & 8) != 0; break;
    case 1296:
    case 1297:
    case 1298: {
      char buf[MENU_LABEL_SIZE];
      const bool imperial = static_cast<uint32_t>(chart->format_flags_2) & kImperialUnits;
      const std::string text = text_or_empty(id);
      if (id == 1296) {
        std::snprintf(buf, sizeof buf, "%s %.1lf", text.c_str(), chart->humidity);
      } else if (id == 1297) {
        // The chart keeps Celsius: 20 is shown as 68.0F in imperial units.
        const double t = imperial ? 32.0 + 1.8 * chart->temperature : chart->temperature;
        std::snprintf(buf, sizeof buf, "%s %.1lf%s", text.c_str(), t, imperial ? "F" : "C");
      } else {
        // A pressure of 1.013 bar is shown as 759.81 mm Hg, or 29.91 inches in imperial units.
        const double p = chart->pressure * (imperial ? kInHgPerBar : kMmHgPerBar);
        std::snprintf(buf, sizeof buf, "%s %.2lf%s", text.c_str(), p, imperial ? "\" Hg" : "mm Hg");
      }
      value = buf;
      break;
    }
    case 1325: grey = !(chart->scope_port != 0 && chart->found.type == kStarType); break;
    case 1327:
    case 1338: {
      ticked = chart->asteroid_epoch != 0;
      std::FILE* orbits = services.open_mpcorb();
      grey = orbits == nullptr;
      // The file is opened only to learn whether it is there, and closing it falls to this code.
      if (orbits) std::fclose(orbits);
      break;
    }
    case 1400: grey = chart->geocentric != 0 || chart->home_body != 3; break;
    case 1406: value = overwrite_last(text_or_empty(1406), time_span_text(chart->eclipse_mark_step * 60.0)); break;
    case 1461: grey = !(file_opens("a10.dat") || file_opens("eso_a2.dat")); break;
    default: break;
  }

  std::string label;
  if (grey) label += MENU_GREY_MARK;
  if (ticked) label += MENU_TICK_MARK;
  // Length of the marks alone; the steps below start from here so that they never touch the marks.
  const size_t marks = label.size();
  // A missing text gives an empty label; nothing is read for it.
  label += value.empty() ? text_or_empty(id) : value;

  // A display-flag item gets its state only now, from the mask its case chose.
  if (mask) state = display_state(chart, mask);
  if (state >= 0) {
    const std::string word = text_or_empty(state_word_text(state));
    const size_t at = label.find("zzzz", marks);
    if (at != std::string::npos) {
      label.replace(at, 4, word);
    } else {
      // Without a "zzzz" to fill, the word replaces the last four bytes of the text, or the whole
      // text when it is shorter than that.
      const size_t from = label.size() >= marks + 4 ? label.size() - 4 : marks;
      label.replace(from, std::string::npos, word);
    }
  }

  // The marks are cut off first, so that trimming and the choice of variant see only the text, and
  // are put back when the label is copied out.
  std::string text = label.substr(marks);
  trim_right(text);
  // The texts were decoded when the table loaded; only the variant is chosen
  // here.
  choose_text_variant(text, TEXT_VARIANT);
  copy_label(out, label.substr(0, marks) + text);
  return 0;
}
