/*
 * Maps numeric parameter ids to the storage behind them, so that code holding only an id can reach
 * a chart setting and learn its width in bytes. A static table gives each id a base, an element
 * type, a count and a byte offset. A lookup turns the id into a table entry through an index built
 * once from that table. The entry then goes to the other two functions, one giving the byte width
 * and one resolving the base against a particular chart. Both dereference the entry unchecked, so
 * the lookup's null result has to be tested first.
 */
#include "engine/pipeline/parameter_table.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/services/moving_bodies.h"

namespace {

// The operand of sizeof is never evaluated, so no object is needed. Going through an expression
// rather than a qualified name lets nested members such as projection.scale work, and an array
// member keeps its full size instead of decaying to a pointer.
#define FIELD_SIZE(type, member) sizeof(std::declval<type&>().member)
// Subscripting requires an array member, so naming a scalar in RI or DI fails to compile.
#define ELEMENT_SIZE(type, member) sizeof(std::declval<type&>().member[0])

// A whole field of the record or of the device.
#define R(id, member, type)                                                                             \
  {                                                                                                     \
    id, PARAM_RECORD, PARAM_##type, static_cast<uint16_t>(FIELD_SIZE(ChartInfo, member) / type##_SIZE), \
        offsetof(ChartInfo, member)                                                                     \
  }
// The count is the field size divided by the element size, so a field of three doubles gives 24 /
// 8 = 3. The division drops any remainder, so a type wider than the field would give a count of 0.
// The offset counts from the start of OutputDevice and means nothing relative to the chart record.
#define D(id, member, type)                                                                                \
  {                                                                                                        \
    id, PARAM_DEVICE, PARAM_##type, static_cast<uint16_t>(FIELD_SIZE(OutputDevice, member) / type##_SIZE), \
        offsetof(OutputDevice, member)                                                                     \
  }
// One element of an array field.
#define RI(id, member, index, type)                                                                  \
  {                                                                                                  \
    id, PARAM_RECORD, PARAM_##type, 1,                                                               \
        static_cast<uint32_t>(offsetof(ChartInfo, member) + (index)*ELEMENT_SIZE(ChartInfo, member)) \
  }
// The count is fixed at 1, so the entry covers the chosen element and not those after it. The step
// comes from the array's own element type, not from the type argument: with 4-byte elements, index
// 1 lands 4 bytes past the start of the array.
#define DI(id, member, index, type)                                                                        \
  {                                                                                                        \
    id, PARAM_DEVICE, PARAM_##type, 1,                                                                     \
        static_cast<uint32_t>(offsetof(OutputDevice, member) + (index)*ELEMENT_SIZE(OutputDevice, member)) \
  }
// The pointer held in a field; bytes of the block that may be moved.
#define H(id, member, type, bytes) \
  { id, PARAM_HELD, PARAM_##type, bytes, offsetof(ChartInfo, member) }

// The macros paste these names together from their type argument, so each must match the suffix of
// a PARAM_ type. BLOCK has no size here, which keeps it out of R and D; H takes its byte count
// directly.
constexpr size_t I32_SIZE = 4, U32_SIZE = 4, F64_SIZE = 8, U16_SIZE = 2, TEXT_SIZE = 1;

}  // namespace

// Entries are found by id, so their order is free, but each id should appear once. Surplus entries
// fail to compile, while missing ones would leave zeroed entries at the end. PARAM_FOUND_RA_DEC is
// written by hand because it spans two doubles starting at found.ra, and so depends on the second
// lying directly behind the first. Held entries with a count of 0 still yield their pointer but
// report a width of 0.
const ChartParam CHART_PARAM_IDS[CHART_PARAM_COUNT] = {
    D(PARAM_COLOURS, colour_count, I32),
    R(PARAM_JD, jd, F64),
    R(PARAM_WIDTH, width, I32),
    R(PARAM_HEIGHT, height, I32),
    R(PARAM_ZOOM_LEVEL, zoom_level, F64),
    R(PARAM_STAR_MAG_LIMIT, star_mag_limit, I32),
    R(PARAM_CURSOR_READOUT, cursor_readout, I32),
    R(PARAM_FORMAT_FLAGS_1, format_flags_1, I32),
    R(PARAM_PROJECTION_SCALE, projection.scale, F64),
    R(PARAM_DEFAULT_EPOCH_KIND, default_epoch_kind, I32),
    R(PARAM_DEFAULT_EPOCH, default_epoch, F64),
    R(PARAM_WHOLE_ZOOM_LEVELS, whole_zoom_levels, I32),
    R(PARAM_COLOUR_BY_SPECTRUM, colour_by_spectrum, I32),
    D(PARAM_OUTLINE_MODE, outline_mode, I32),
    R(PARAM_TIME_STEP, time_step, F64),
    R(PARAM_LIST_MAG_LIMIT, list_mag_limit, I32),
    R(PARAM_DISPLAY_FLAGS, display_flags, U32),
    R(PARAM_ZOOMED_IN_FLAGS, zoomed_in_flags, U32),
    R(PARAM_MARK2_FLAGS, mark2_flags, U32),
    R(PARAM_MAG_TEXT, mag_text, I32),
    DI(PARAM_STAR_SIZE_LAW_1, size_law, 0, I32),
    DI(PARAM_STAR_SIZE_LAW_2, size_law, 1, I32),
    RI(PARAM_ASTEROID_LIMIT_1, asteroid_limits, 0, U32),
    RI(PARAM_ASTEROID_LIMIT_2, asteroid_limits, 1, U32),
    R(PARAM_LABEL_VALUE_1, label_value_1, I32),
    R(PARAM_SITE_LATITUDE, site_latitude, F64),
    R(PARAM_SITE_LONGITUDE, site_longitude, F64),
    R(PARAM_SITE_HEIGHT, site_height, F64),
    R(PARAM_SCOPE_TYPE, scope_type, I32),
    R(PARAM_INVERSION_ANGLE, inversion_angle, F64),
    R(PARAM_APERTURE_LIST, aperture_list, F64),
    R(PARAM_SCOPE_TIMEOUT, scope_timeout, I32),
    R(PARAM_LAYER_FLAGS, layer_flags, U32),
    R(PARAM_LEGEND_FLAGS, legend_flags, I32),
    R(PARAM_OVERLAY_COLOUR, overlay_colour, I32),
    R(PARAM_OVERLAY_MODE, overlay_mode, I32),
    R(PARAM_OVERLAY_VALUE_2, overlay_value_2, I32),
    R(PARAM_OVERLAY_SELECTED, overlay_selected, I32),
    R(PARAM_OVERLAY_VALUE, overlay_value, I32),
    R(PARAM_CCD_FRAME_FLAGS, ccd_frame_flags, I32),
    R(PARAM_FRAME_VALUE_5, frame_value_5, F64),
    R(PARAM_VIEW_OFFSET, view_offset, F64),
    R(PARAM_SCOPE_PORT, scope_port, I32),
    R(PARAM_DRAWN_CENTRE, drawn_centre, F64),
    RI(PARAM_TRACK_FREQUENCY_1, track_frequency, 0, I32),
    R(PARAM_CLASS_MODE_WORDS, class_display.mode_words, I32),
    R(PARAM_CLASS_MAG_LIMITS, class_display.mag_limits, I32),
    R(PARAM_ANIM_FLAGS, anim_flags, U32),
    R(PARAM_INVERSION, inversion, I32),
    R(PARAM_VIEW_VALUE, view_value, I32),
    R(PARAM_HOME_BODY, home_body, I32),
    R(PARAM_JULIAN_FLAG, julian_flag, I32),
    R(PARAM_TIME_ZONE, time_zone, F64),
    R(PARAM_ZENITH_MODE, zenith_mode, I32),
    R(PARAM_ZOOM_WIDTHS, zoom_widths, I32),
    {PARAM_DATA_DIR_LIST, PARAM_DATA_DIRS, PARAM_TEXT, DATA_DIR_LIST_SIZE, 0},
    H(PARAM_OUTPUT_DEVICE, device, BLOCK, sizeof(OutputDevice)),
    D(PARAM_COLOUR_MODE, colour_mode, I32),
    R(PARAM_FOUND_TYPE, found.type, I32),
    {PARAM_DISPLAY_PALETTE, PARAM_PALETTE, PARAM_U32, PALETTE_SIZE, 0},
    R(PARAM_ELEMENT_COLOURS, element_colours, I32),
    R(PARAM_FOUND_TEXT, found.text, TEXT),
    R(PARAM_FOUND_KIND, found.kind, I32),
    RI(PARAM_FRAME_VALUE_3, frame_values, 2, F64),
    RI(PARAM_FRAME_VALUE_1, frame_values, 0, F64),
    R(PARAM_PROJECTION_LINEAR_SCALE, projection.linear_scale, F64),
    D(PARAM_OUTPUT_KIND, output_kind, I32),
    R(PARAM_PRINT_MARGINS, print_margins, I32),
    R(PARAM_CLASS_FIRST_COLOURS, class_display.first_colours, I32),
    R(PARAM_CLASS_SECOND_COLOURS, class_display.second_colours, I32),
    D(PARAM_TRUE_COLOUR, true_colour, I32),
    RI(PARAM_PRINTER_DPI_X, printer_values, 1, I32),
    RI(PARAM_PRINTER_DPI_Y, printer_values, 2, I32),
    RI(PARAM_FOUND_AUX_1, found.aux, 0, I32),
    R(PARAM_GRS_LONGITUDE, grs_longitude, F64),
    R(PARAM_PROJECTION_TYPE, projection.type, I32),
    R(PARAM_LEGEND_VALUE_2, legend_value_2, I32),
    R(PARAM_PLANET_FLAGS, planet_flags, I32),
    D(PARAM_SYMBOL_GLYPHS, symbol_glyphs, I32),
    R(PARAM_SCOPE_CMD_DELAY, scope_cmd_delay, I32),
    {PARAM_FOUND_RA_DEC, PARAM_RECORD, PARAM_F64, 2, offsetof(ChartInfo, found.ra)},
    R(PARAM_LAST_PICK_POSITION, last_pick_position, F64),
    R(PARAM_FOLLOW_OBJECT, follow_object, I32),
    R(PARAM_FOUND_NUMBER, found.number, I32),
    RI(PARAM_ENCODER_RESOLUTION_1, encoder_resolution, 0, U32),
    RI(PARAM_ENCODER_RESOLUTION_2, encoder_resolution, 1, U32),
    R(PARAM_EPHEM_COLUMNS, ephem_columns, U32),
    R(PARAM_EPHEM_VALUE_2, ephem_value_2, I32),
    D(PARAM_BACKGROUND_COLOUR, background_colour, U32),
    R(PARAM_COLOUR_MODE_2, colour_mode_2, I32),
    H(PARAM_ECLIPSE_ELEMENTS, eclipse_elements, BLOCK, sizeof(BesselianElements)),
    R(PARAM_EARTH_MAP, earth_map_mode, I32),
    RI(PARAM_BACKGROUND_COLOURS_1, background_colours, 0, U32),
    RI(PARAM_BACKGROUND_COLOURS_2, background_colours, 1, U32),
    R(PARAM_SCOPE_BAUD, scope_baud, I32),
    R(PARAM_GEOCENTRIC, geocentric, I32),
    R(PARAM_TEMPERATURE, temperature, F64),
    R(PARAM_HUMIDITY, humidity, F64),
    R(PARAM_PRESSURE, pressure, F64),
    R(PARAM_FORMAT_FLAGS_2, format_flags_2, I32),
    RI(PARAM_BACKGROUND_COLOURS_3, background_colours, 2, U32),
    R(PARAM_AZIMUTH_CONVENTION, azimuth_convention, I32),
    R(PARAM_DATA_DRIVE, data_drive, I32),
    H(PARAM_TLE_FILE_NAME, tle_file_name, TEXT, 0),
    R(PARAM_ASTEROID_EPOCH, asteroid_epoch, I32),
    D(PARAM_DEVICE_FLAGS, device_flags, I32),
    H(PARAM_HELD_BLOCK, held_block, BLOCK, 0),
    R(PARAM_OUTLINE_VALUE_3, outline_value_3, I32),
    R(PARAM_OUTLINE_VALUE_4, outline_value_4, I32),
    R(PARAM_ANIM_INTERVAL, anim_interval, F64),
    R(PARAM_VIEW_VELOCITY, view_velocity, F64),
    R(PARAM_VIEW_ACCELERATION, view_acceleration, F64),
    R(PARAM_VIEW_TIME_ORIGIN, view_time_origin, F64),
    R(PARAM_LEGEND_VALUE_3, legend_value_3, I32),
    R(PARAM_OUTLINE_VALUE_5, outline_value_5, I32),
    RI(PARAM_PLANET_VALUE_1, planet_values, 0, F64),
    RI(PARAM_PLANET_CONTRAST_LOW, planet_contrast, 0, I32),
    RI(PARAM_PLANET_CONTRAST_HIGH, planet_contrast, 1, I32),
    RI(PARAM_FOUND_ID_2, found.ids, 1, I32),
    R(PARAM_FOUND_HIT_KIND, found.hit_kind, I32),
    R(PARAM_MOTION_LINE_DAYS, motion_line_days, F64),
    RI(PARAM_CCD2_INT_1, ccd2_ints, 0, I32),
    RI(PARAM_CCD2_INT_2, ccd2_ints, 1, I32),
    RI(PARAM_CCD2_INT_3, ccd2_ints, 2, I32),
    R(PARAM_CCD2_VALUE, ccd2_value, F64),
    R(PARAM_DISPLAY_LIMITS, display_limits, F64),
    R(PARAM_ZONE_NAME, zone_name, TEXT),
    RI(PARAM_USNO_A_VALUE_1, usno_a_values, 0, F64),
    RI(PARAM_USNO_A_VALUE_2, usno_a_values, 1, F64),
    R(PARAM_HOME_OBJECT_NAME, home_object_name, TEXT),
    R(PARAM_PLANET_CONTRAST_VALUE, planet_contrast_value, F64),
    R(PARAM_CLASS_HIGH_BOUNDS, class_display.high_bounds, U16),
    R(PARAM_CLASS_LOW_BOUNDS, class_display.low_bounds, U16),
    R(PARAM_PLANET_MAP_RGB, planet_map_rgb, U32),
    RI(PARAM_ANIM_COUNT_1, anim_counts, 0, I32),
    RI(PARAM_ANIM_COUNT_2, anim_counts, 1, I32),
    RI(PARAM_GALAXY_SIZE_VALUE_1, galaxy_size_values, 0, U32),
    RI(PARAM_TRACK_FREQUENCY_2, track_frequency, 1, I32),
    R(PARAM_APERTURE_COUNT, aperture_count, I32),
    RI(PARAM_IMAGE_LIMIT_1, image_limits, 0, I32),
    RI(PARAM_IMAGE_LIMIT_2, image_limits, 1, I32),
    R(PARAM_IMAGE_INVERT, image_invert, I32),
    R(PARAM_PLANET_MAP_VALUE, planet_map_value, I32),
};

#undef R
#undef D
#undef RI
#undef DI
#undef H
#undef FIELD_SIZE
#undef ELEMENT_SIZE

namespace {

// Entry index by id, -1 for the ids that name no parameter.
constexpr std::array<int16_t, CHART_PARAM_LAST_ID + 1> build_param_index() {
  std::array<int16_t, CHART_PARAM_LAST_ID + 1> index{};
  // Zero is a real position, that of the first entry, so unused ids need a negative mark.
  for (int16_t& entry : index) entry = -1;
  // Ids are used as subscripts unchecked, so every id in the table must lie within 0 to
  // CHART_PARAM_LAST_ID. If an id occurred twice, the later entry would win.
  for (int i = 0; i < CHART_PARAM_COUNT; ++i) index[CHART_PARAM_IDS[i].id] = static_cast<int16_t>(i);
  return index;
}

}  // namespace

// The result points into the static table, so it stays valid for the whole run and is not the
// caller's to free.
const ChartParam* find_chart_param(int id) {
  // Built once and reused by later calls, which makes a lookup a single array access instead of a
  // search through the table.
  static const std::array<int16_t, CHART_PARAM_LAST_ID + 1> index = build_param_index();
  // The range tests must come before the subscript, since short-circuiting is what keeps an
  // out-of-range id from reading outside the array.
  if (id < CHART_PARAM_FIRST_ID || id > CHART_PARAM_LAST_ID || index[id] < 0) return nullptr;
  return &CHART_PARAM_IDS[index[id]];
}

// Multiplies the element size by the count: a parameter of two doubles gives 8 * 2 = 16 bytes.
uint32_t chart_param_width(const ChartParam* param) {
  // Indexed by the entry's type, so the order must follow the values of the PARAM_ type constants.
  // The sizes must also agree with the _SIZE constants above, because the counts were obtained by
  // dividing by those; a new type needs both.
  static constexpr uint32_t type_size[] = {4, 4, 8, 2, 1, 1};
  return type_size[param->type] * param->count;
}

// The pointer refers to live storage, so writing through it changes the chart, its device or the
// shared tables directly. It carries no type or length; those come from the same entry.
void* chart_param_address(ChartInfo* chart, const ChartParam* param) {
  switch (param->base) {
    // Offsets are in bytes, hence the cast to char* before adding.
    case PARAM_RECORD: return reinterpret_cast<char*>(chart) + param->offset;
    // The device is tested first because adding an offset to a null pointer would produce an
    // address that no longer compares as null.
    case PARAM_DEVICE: return chart->device ? reinterpret_cast<char*>(chart->device) + param->offset : nullptr;
    case PARAM_HELD: {
      void* held;
      // The field holds a pointer of some other type, so its bytes are copied rather than read
      // through a void** that would break the aliasing rules. The offset locates the pointer
      // itself, not the data it points to. A null field comes back as null, and a pointer fetched
      // earlier goes stale once the field is changed.
      std::memcpy(&held, reinterpret_cast<char*>(chart) + param->offset, sizeof held);
      return held;
    }
    // This list and the palette below are globals: the chart and the offset play no part, and a
    // change made through one chart is seen by all.
    case PARAM_DATA_DIRS: return DATA_DIR_LIST;
    case PARAM_PALETTE: return DISPLAY_PALETTE;
  }
  // Reached only when the base matches none of the cases.
  return nullptr;
}
