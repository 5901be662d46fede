/*
 * Holds the constant table that ties each mark-file line number to its text head and to the places
 * of its values, and gives it out whole or one row at a time. A row stores no values: each field
 * carries a small function that works out an address in the chart, its device or a global when it
 * is called with a Place, so one table serves any chart. Rows that plain fields cannot describe
 * name functions of their own. The macros build the fields and tie their storage types to their
 * kinds, and a compile-time pass over the finished table checks formats, counts and layouts.
 */
#include "engine/marks/mark_line_table.h"

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/chart/marking_records.h"
#include "engine/files/data_files.h"
#include "engine/marks/mark_files.h"
#include "engine/marks/startup_globals.h"
#include "engine/runtime/data_folders.h"
#include "engine/services/moving_bodies.h"
#include "engine/services/telescope_services.h"
#include "engine/text/language_texts.h"

namespace mark_lines {
namespace {

// Makes at() of a field checked against the kind: the place must have the
// kind's storage type.
template <Kind K>
constexpr void* typed(Storage<K>* at) {
  // The check is the parameter type itself: a pointer to anything but Storage<K> does not convert,
  // so a wrong kind stops the build. Kinds that share a storage type pass for each other here,
  // though: F64 and DEGREES are both double, I32 and CHAR both int32_t, HEX and U32 both uint32_t.
  // Choosing between those is up to whoever writes the row.
  return at;
}

#define FIELD_AT(KIND_, WHERE) \
  [](const Place& p [[maybe_unused]], size_t i [[maybe_unused]]) -> void* { return typed<Kind::KIND_>(&(WHERE)); }
// A field of the chart, of its device, or a global of the whole program.
#define CH(KIND_, MEMBER, ...) \
  Field { Kind::KIND_, FIELD_AT(KIND_, p.chart->MEMBER), __VA_ARGS__ }
#define DEV(KIND_, MEMBER, ...) \
  Field { Kind::KIND_, FIELD_AT(KIND_, p.device->MEMBER), __VA_ARGS__ }
#define GLOBAL(KIND_, WHERE, ...) \
  Field { Kind::KIND_, FIELD_AT(KIND_, WHERE), __VA_ARGS__ }
// The address is that of the first character, and the size of the array travels in width, so
// MEMBER must be a true array: with a pointer, sizeof would give the size of the pointer. Width is
// a uint8_t and the size is a constant in braces, so an array of more than 255 bytes does not
// compile instead of being cut to a wrong width. The null format marks the field as having no
// printf conversion.
#define CH_TEXT(MEMBER) \
  Field { Kind::TEXT, FIELD_AT(TEXT, p.chart->MEMBER[0]), nullptr, 1, 0, nullptr, 0, sizeof(ChartInfo::MEMBER) }
// As for CH_TEXT, but sizeof is taken of the global itself, so its declaration must be visible
// here with its full array size.
#define GLOBAL_TEXT(WHERE) \
  Field { Kind::TEXT, FIELD_AT(TEXT, WHERE[0]), nullptr, 1, 0, nullptr, 0, sizeof(WHERE) }

// ---------------------------------------------------------------- the lines, in the order they are written

constexpr Row kMarkLines[] = {
    {.number = 999, .head = "999 name    ", .write = write_description},
    {.number = 998, .head = "998 created ", .read = read_created, .write = write_created},
    {.number = 1,
     .head = "1  ra       ",
     .fields = {CH(DEGREES, projection.centre_ra, "%f")},
     .adjust = centre_ra_in_range},
    {.number = 2,
     .head = "2  dec      ",
     .fields = {CH(DEGREES, projection.centre_dec, "%f")},
     .adjust = centre_dec_in_range},
    // The level is applied again once the file is in, under the file's own
    // whole-levels switch, whether or not the file holds the zoom widths.
    {.number = 3,
     .head = "3  level    ",
     .fields = {CH(F64, zoom_level, "%f")},
     .adjust = zoom_level_in_range,
     .then = zoom_again},
    {.number = 4,
     .head = "4  mag0     ",
     .fields = {CH(I32, star_mag_limit, "%d"), CH(I32, fixed_mag_limits, "%d")},
     .adjust = star_limit_in_range},
    {.number = 5, .head = "5  markings ", .fields = {CH(HEX, display_flags, "%x")}, .adjust = old_display_bits},
    {.number = 6, .head = "6  automark ", .fields = {CH(HEX, zoomed_in_flags, "%x")}, .adjust = old_display_bits},
    {.number = 11,
     .head = "11 lat/lon  ",
     .fields = {CH(DEGREES, site_longitude, "%f"), CH(DEGREES, site_latitude, "%f"), CH(I32, geocentric, "%d")},
     .adjust = site_in_range},
    {.number = 12, .head = "12 zenith   ", .fields = {CH(I32, zenith_mode, "%d")}},
    {.number = 13, .head = "13 strfmt   ", .fields = {CH(I32, format_flags_1, "%d"), CH(I32, format_flags_2, "%d")}},
    // The kind is one character (a blank for none), the epoch follows it
    // directly.
    {.number = 14,
     .head = "14 defepoch ",
     .fields = {CH(CHAR, default_epoch_kind, "%c"), CH(F64, default_epoch, "%f", 1, 0, "")}},
    {.number = 15, .head = "15 timezone ", .fields = {CH(F64, time_zone, "%.3f")}, .adjust = time_zone_in_range},
    {.number = 16, .head = "16 currtime ", .fields = {CH(F64, jd, "%f")}, .adjust = chart_time_in_range},
    {.number = 17, .head = "17 zonename ", .fields = {CH_TEXT(zone_name)}, .read = read_zone_name},
    // The letter is taken by mark_file_language_letter, before the other
    // program-wide lines.
    {.number = 51,
     .head = "51 language ",
     .fields = {GLOBAL(CHAR, LANGUAGE_LETTER, "%c", 1, kNotRead), GLOBAL(I32, TEXT_VARIANT, "%d")},
     .flags = kProgramWide},
    {.number = 18,
     .head = "18 drive    ",
     .fields = {GLOBAL_TEXT(DATA_DIR_LIST)},
     .flags = kProgramWide,
     .read = read_data_folders},
    {.number = 19, .head = "19 julian   ", .fields = {CH(I32, julian_flag, "%d")}},
    // The name follows the body number, however wide the number is.
    {.number = 20, .head = "20 home     ", .fields = {CH(I32, home_body, "%3d"), CH_TEXT(home_object_name)}},
    {.number = 21, .head = "21 inversn  ", .fields = {CH(I32, inversion, "%d"), CH(DEGREES, inversion_angle, "%f")}},
    {.number = 22,
     .head = "22 printer  ",
     .read = read_printer,
     .write = write_printer,
     .difference = printer_difference},
    {.number = 24, .head = "24 testflag ", .fields = {CH(HEX, layer_flags, "%x")}},
    {.number = 25,
     .head = "25 marking  ",
     .fields = {CH(I32, markings[p.index].auto_step, "%d", 1, 0, "  "), CH(I32, markings[p.index].style, "%d"),
                CH(I32, markings[p.index].frame, "%d"), CH(CHAR, markings[p.index].epoch_kind, "%c"),
                CH(F64, markings[p.index].epoch, "%f", 1, 0, ""), CH(F64, markings[p.index].long_step, "%f"),
                CH(F64, markings[p.index].lat_step, "%f"), CH(I32, markings[p.index].colour, "%d"),
                CH(F64, markings[p.index].pixel_step, "%.2f")},
     .repeat = MARKING_COUNT,
     .adjust = marking_steps_in_range},
    {.number = 26,
     .head = "26 ap dia   ",
     .read = read_apertures,
     .write = write_apertures,
     .difference = apertures_difference},
    {.number = 27, .head = "27 mark2    ", .fields = {CH(HEX, mark2_flags, "%x")}},
    {.number = 28, .head = "28 altitude ", .fields = {CH(F64, site_height, "%.2f")}},
    {.number = 29, .head = "29 mag rang ", .fields = {DEV(I32, star_size_count, "%d")}},
    {.number = 30, .head = "30 az convn ", .fields = {CH(I32, azimuth_convention, "%d")}},
    {.number = 31, .head = "31 margins  ", .fields = {CH(I32, print_margins[i], "%d", 4)}},
    {.number = 32, .head = "32 rescale  ", .fields = {CH(F64, rescale, "%f")}},
    {.number = 33,
     .head = "33 sizes    ",
     .fields = {CH(I32, zoom_widths[i], "%d", 21)},
     .layout = kTrailing,
     .adjust = widths_in_arcseconds,
     .then = zoom_again},
    {.number = 34,
     .head = "34 colors   ",
     .fields = {CH(I32, element_colours[i], "%d", 20)},
     .layout = kTrailing,
     .then = set_class_colours_from_elements},
    {.number = 35,
     .head = "35 legend   ",
     .fields = {CH(I32, legend_flags, "%d"), CH(I32, legend_value_2, "%d"), CH(I32, legend_value_3, "%d")}},
    {.number = 36,
     .head = "36 caption  ",
     .read = read_caption,
     .write = write_captions,
     .difference = captions_difference},
    {.number = 37,
     .head = "37 Frame    ",
     .fields = {CH(F64, frame_values[i], "%f", 4), CH(F64, frame_value_5, "%f"), CH(I32, ccd_frame_flags, "%d")}},
    // Lines 40, 77 and 78 may carry the time origin of the moving viewpoint
    // as a fourth value; line 78 writes it.
    {.number = 40,
     .head = "40 view off ",
     .fields = {CH(F64, view_offset[i], "%f", 3), CH(F64, view_time_origin, "%f", 1, kOptional | kNotWritten)}},
    {.number = 41,
     .head = "41 ast a li ",
     .fields = {CH(U32, asteroid_limits[i], "%u", 2), CH(I32, asteroid_epoch, "%d")},
     .then = number_asteroids},
    {.number = 42, .head = "42 lx200 pr ", .fields = {CH(I32, scope_port, "%d")}},
    {.number = 43, .head = "43 track fr ", .fields = {CH(I32, track_frequency[i], "%d", 2)}},
    {.number = 44, .head = "44 col spec ", .fields = {CH(I32, colour_by_spectrum, "%d")}},
    // The printer values second, third, fourth, then the first.
    {.number = 45, .head = "45 dpi, inv ", .fields = {CH(I32, printer_values[(i + 1) % 4], "%d", 4)}},
    {.number = 46,
     .head = "46 data     ",
     .fields = {CH(I32, class_display.mode_words[i], "%d", CLASS_COUNT),
                CH(I32, class_display.mag_limits[i], "%d", CLASS_COUNT)},
     .layout = kTrailing | kInterleaved,
     .adjust = relative_class_limits},
    {.number = 47,
     .head = "47 anim spd ",
     .fields = {CH(F64, time_step, "%.13f"), CH(F64, anim_interval, "%f"), CH(F64, eclipse_mark_step, "%f"),
                CH(I32, anim_int, "%d"), CH(I32, anim_counts[i], "%d", 2)}},
    {.number = 48,
     .head = "48 outlined ",
     .fields = {DEV(I32, outline_mode, "%d"), CH(I32, outline_value_1, "%d"), CH(I32, outline_value_3, "%d"),
                CH(I32, outline_value_4, "%d"), CH(I32, outline_value_5, "%d")}},
    {.number = 49,
     .head = "49 lx delay ",
     .fields = {CH(I32, scope_timeout, "%d"), CH(I32, scope_cmd_delay, "%d"), CH(I32, scope_baud, "%d"),
                GLOBAL(I32, scope_globals.second_protocol_value, "%d"), GLOBAL(I32, scope_globals.second_baud, "%d")}},
    {.number = 50, .head = "50 enc syst ", .fields = {CH(I32, scope_type, "%d")}},
    {.number = 53, .head = "53 curs rdt ", .fields = {CH(I32, cursor_readout, "%d")}},
    {.number = 54, .head = "54 starsize ", .fields = {DEV(I32, size_law[i], "%d", 2)}, .adjust = size_law_in_tenths},
    {.number = 55, .head = "55 mag text ", .fields = {CH(I32, mag_text, "%d")}},
    {.number = 56,
     .head = "56 ast labe ",
     .fields = {CH(I32, label_value_1, "%d"), CH(I32, label_value_2, "%d"), CH(I32, earth_map_mode, "%d"),
                CH(I32, label_value_4, "%d"), CH(I32, label_option, "%d")}},
    {.number = 57,
     .head = "57 video    ",
     .fields = {GLOBAL(I16, VIDEO_MODE, "%d")},
     .flags = kProgramWide,
     .adjust = video_mode_once},
    {.number = 58, .head = "58 gsc ppm  ", .fields = {CH(I32, gsc_ppm_value, "%d")}},
    {.number = 59,
     .head = "59 gal size ",
     .fields = {CH(U32, galaxy_size_values_2[i], "%u", 2), CH(U32, galaxy_size_values[i], "%u", 2)}},
    {.number = 60, .head = "60 GRS lon  ", .fields = {CH(F64, grs_longitude, "%f")}},
    {.number = 61, .head = "61 quickinf ", .fields = {CH(I32, quick_info_values[i], "%d", 6)}, .layout = kTrailing},
    {.number = 62,
     .head = "62 datacols ",
     .fields = {CH(I32, class_display.first_colours[i], "%d", CLASS_COUNT),
                CH(I32, class_display.second_colours[i], "%d", CLASS_COUNT)},
     .layout = kTrailing | kInterleaved},
    {.number = 63, .head = "63 real CD  ", .fields = {CH(CHAR, data_drive, "%c")}, .since_version = 602},
    {.number = 64, .head = "64 line var ", .fields = {CH(F64, motion_line_days, "%.3f")}},
    {.number = 65, .head = "65 cometcrc ", .fields = {GLOBAL(HEX, COMET_CHECKSUM, "%8x")}, .flags = kProgramWide},
    {.number = 66,
     .head = "66 color mo ",
     .fields = {DEV(I32, colour_mode, "%d"), CH(I32, colour_mode_2, "%d"), CH(HEX, background_colours[i], "%06x", 3)}},
    {.number = 67, .head = "67 projecti ", .fields = {CH(I32, projection.type, "%d")}},
    {.number = 68,
     .head = "68 planets  ",
     .fields = {CH(I32, planet_flags, "%d"), CH(I32, eclipse_cell_divisor, "%d"), CH(F64, planet_values[i], "%f", 2)}},
    {.number = 69,
     .head = "69 TLE name ",
     .read = read_tle_name,
     .write = write_tle_name,
     .difference = tle_name_difference},
    {.number = 70, .head = "70 encoders ", .fields = {CH(U32, encoder_resolution[i], "%u", 2)}},
    // The fourth value is the device's bit value 2 (0 or 2).
    {.number = 71,
     .head = "71 ephemer  ",
     .fields = {CH(HEX, ephem_columns, "%x"), CH(I32, ephem_value_2, "%d"), CH(I32, whole_zoom_levels, "%d"),
                DEV(I32, device_flags, "%d", 1, 0, nullptr, 2)}},
    {.number = 72,
     .head = "72 ecl elem ",
     .flags = kAfterOthers,
     .read = read_eclipse_row,
     .write = write_eclipse_rows,
     .difference = eclipse_rows_difference},
    {.number = 73,
     .head = "73 temp/hum ",
     .fields = {CH(F64, temperature, "%.2f"), CH(F64, humidity, "%f"), CH(F64, pressure, "%f"),
                CH(I32, image_limits[i], "%d", 2)}},
    {.number = 74,
     .head = "74 A1.0/2.0 ",
     .fields = {GLOBAL(I32, USNO_A2_FLAG, "%d"), CH(F64, usno_a_values[i], "%f", 2)}},
    {.number = 75, .head = "75 panning  ", .fields = {CH(F64, panning_step, "%f")}},
    {.number = 76,
     .head = "76 pl maps  ",
     .fields = {GLOBAL(HEX8, PLANET_MAP_OPTIONS[i], "%x", BODY_COUNT)},
     .layout = kTrailing},
    {.number = 77,
     .head = "77 view vel ",
     .fields = {CH(F64, view_velocity[i], "%f", 3), CH(F64, view_time_origin, "%f", 1, kOptional | kNotWritten)}},
    {.number = 78,
     .head = "78 view acc ",
     .fields = {CH(F64, view_acceleration[i], "%f", 3), CH(F64, view_time_origin, "%f", 1, kOptional)}},
    {.number = 79,
     .head = "79 pl contr ",
     .fields = {CH(I32, planet_contrast[i], "%d", 2), CH(F64, planet_contrast_value, "%.2f", 1, kNeverZero),
                CH(I32, planet_map_value, "%d")},
     .then = default_planet_contrast},
    {.number = 80, .head = "80 CCD2     ", .fields = {CH(I32, ccd2_ints[i], "%d", 3), CH(F64, ccd2_value, "%f")}},
    {.number = 81,
     .head = "81 disp lim ",
     .fields = {CH(F64, display_limits[i / 2][i % 2], "%.2f", 6)},
     .read = read_display_limits},
    {.number = 82,
     .head = "82 ecl obj  ",
     .fields = {CH(I32, selected_kinds[p.index], "%d"), CH(I32, selected_numbers[p.index], "%d"),
                CH(F64, selected_positions[p.index][i], "%f", 2)},
     .repeat = 2,
     .flags = kWithEclipse | kAfterOthers},
    {.number = 83,
     .head = "83 data low ",
     .fields = {CH(U16, class_display.low_bounds[i], "%d", CLASS_COUNT)},
     .column = kValueColumn - 1},
    {.number = 84,
     .head = "84 data hi  ",
     .fields = {CH(U16, class_display.high_bounds[i], "%d", CLASS_COUNT)},
     .column = kValueColumn - 1},
    {.number = 85, .head = "85 rgbs     ", .fields = {CH(HEX, planet_map_rgb[i], "%06x", 3)}},
    {.number = 86, .head = "86 cache    ", .fields = {CH(I32, image_cache_size, "%d"), CH(I32, image_invert, "%d")}},
    {.number = 87, .head = "87 horizon  ", .fields = {CH(I32, horizon_flags, "%d"), CH(HEX, ground_colour, "%06x")}},
    // The bands of the eclipse map between two time labels.
    {.number = 90, .head = "90 ecl labl ", .fields = {CH(I32, eclipse_label_interval, "%d")}},
};

#undef CH
#undef DEV
#undef GLOBAL
#undef CH_TEXT
#undef GLOBAL_TEXT
#undef FIELD_AT

// The conversion letter of a format that is one printf conversion ("%06x",
// "%.2f"); 0 for any other text.
constexpr char conversion_of(const char* format) {
  // A null format, as text fields have, gives 0 like an empty one, and 0 matches no conversion
  // letter asked for below.
  if (!format || format[0] != '%') return 0;
  // Skips width, zero padding and precision, starting after the percent sign. For "%06x" it stops
  // at index 3, for "%.13f" at index 4. The closing NUL is neither a digit nor a dot, so the scan
  // cannot run past the end.
  size_t k = 1;
  while (format[k] == '.' || (format[k] >= '0' && format[k] <= '9')) ++k;
  // The letter counts only when the text ends right after it. "%ld" stops at the l, finds a d
  // behind it and gives 0, so length modifiers are refused, as are blanks or further text after
  // the conversion. A lone "%" also gives 0, without looking beyond its NUL.
  return format[k] && !format[k + 1] ? format[k] : 0;
}

// Each format fits the type its kind passes to it, and no line holds more
// values than a read can hold.
constexpr bool table_is_sound() {
  for (const Row& row : kMarkLines) {
    // Counted afresh for each row, from the field counts alone: the record index that starts a
    // repeated line is not included. Rows without fields, such as 998 and 999, keep 0 and pass.
    size_t values = 0;
    for (size_t f = 0; f < field_count(row); ++f) {
      const Field& field = row.fields[f];
      const char c = conversion_of(field.format);
      bool fits = false;
      // With fits false beforehand, a kind added to the enum but not given a case here is refused
      // at compile time. The 16-bit kinds share 'd' with I32 because such values are widened to
      // int when passed to a printf-style call.
      switch (field.kind) {
        case Kind::I32:
        case Kind::I16:
        case Kind::U16: fits = c == 'd'; break;
        case Kind::U32: fits = c == 'u'; break;
        case Kind::HEX:
        case Kind::HEX8: fits = c == 'x'; break;
        case Kind::F64:
        case Kind::DEGREES: fits = c == 'f'; break;
        case Kind::CHAR: fits = c == 'c'; break;
        case Kind::TEXT: fits = !field.format && field.width > 0 && f + 1 == field_count(row); break;
      }
      if (!fits || field.count == 0) return false;
      // each_value takes the count of field 0 as the number of rounds for every field of an
      // interleaved row. A shorter second field would be asked for places past the end of its
      // array, and a longer one would have its last values left out.
      if ((row.layout & kInterleaved) && field.count != row.fields[0].count) return false;
      values += field.count;
    }
    if (values > kMaxLineValues) return false;
  }
  return true;
}
// One message covers every refusal above, including a zero count, unequal interleaved counts and
// too many values. Heads, columns and repeated line numbers are not part of the check and have to
// be kept right by hand.
static_assert(table_is_sound(), "a field of the mark-file table does not fit its format");

}  // namespace

// The span refers to a constant array that lasts as long as the program, so callers may keep it or
// pointers to its rows.
std::span<const Row> mark_line_table() { return kMarkLines; }

// Searches from the top because the rows stand in writing order, not number order: 999 comes first
// and 51 stands before 18, so a binary search would miss lines. If a number stood in two rows,
// only the first would be found. Gaps in the numbering, such as 23 or 52, give null, so the result
// must be tested before use.
const Row* find_mark_line(int number) {
  for (const Row& row : kMarkLines) {
    if (row.number == number) return &row;
  }
  return nullptr;
}

}  // namespace mark_lines
