/*
 * Maps a parameter number to the place in memory where its value lives for a given chart. A static
 * table built with field-offset macros gives each id a base, a type, a count and an offset, so a
 * parameter is added as data and needs no code of its own. A caller first looks up the row by id,
 * then passes that row to the width and address functions, which take it without a null check. The
 * table holds no values: addresses point into the live chart, its device or engine-wide tables, so
 * writing through them changes the original.
 */
#include "engine/chartparam.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "engine/bodies.h"
#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/palette.h"

namespace {

// The operand of sizeof is not evaluated, so std::declval can name a member, even a nested one
// such as projection.scale, without an object existing.
#define FIELD_SIZE(type, member) sizeof(std::declval<type&>().member)
#define ELEMENT_SIZE(type, member) sizeof(std::declval<type&>().member[0])

// A whole field of the record or of the device.
#define R(id, member, type)                                                                              \
  {                                                                                                      \
    id, PARAM_RECORD, PARAM_##type, static_cast<uint16_t>(FIELD_SIZE(CHART_INFO, member) / type##_SIZE), \
        offsetof(CHART_INFO, member)                                                                     \
  }
// The count comes from dividing the field's size by that of the stated type, so a single int gives
// 1 and an array of three gives 3. The type is typed by hand and has to match the field's
// elements, or the count and the width derived from it are wrong.
#define D(id, member, type)                                                                                 \
  {                                                                                                         \
    id, PARAM_DEVICE, PARAM_##type, static_cast<uint16_t>(FIELD_SIZE(OUTPUT_DEVICE, member) / type##_SIZE), \
        offsetof(OUTPUT_DEVICE, member)                                                                     \
  }
// One element of an array field.
#define RI(id, member, index, type)                                                                    \
  {                                                                                                    \
    id, PARAM_RECORD, PARAM_##type, 1,                                                                 \
        static_cast<uint32_t>(offsetof(CHART_INFO, member) + (index)*ELEMENT_SIZE(CHART_INFO, member)) \
  }
// The element's offset is the array's offset plus index times element size: index 1 of an array of
// 4-byte ints lies 4 bytes past its start. The index is not checked against the array's length.
#define DI(id, member, index, type)                                                                          \
  {                                                                                                          \
    id, PARAM_DEVICE, PARAM_##type, 1,                                                                       \
        static_cast<uint32_t>(offsetof(OUTPUT_DEVICE, member) + (index)*ELEMENT_SIZE(OUTPUT_DEVICE, member)) \
  }
// The pointer held in a field; bytes of the block that may be moved.
#define H(id, member, type, bytes) \
  { id, PARAM_HELD, PARAM_##type, bytes, offsetof(CHART_INFO, member) }

// The macros form these names by pasting _SIZE onto the type argument. BLOCK has none because held
// rows state their bytes directly. The values must agree with type_size in chart_param_width.
constexpr size_t I32_SIZE = 4, U32_SIZE = 4, F64_SIZE = 8, U16_SIZE = 2, TEXT_SIZE = 1;

}  // namespace

// Ids must be unique and no higher than CHART_PARAM_LAST_ID, since each is used as a subscript
// when the index is built. Lookup does not depend on row order. Ids 13 to 15, 18, 21, 79 and 143
// have no row. Row 87 is written out because it covers two doubles starting at found.ra. Held rows
// with 0 bytes hand out an address only.
const CHART_PARAM CHART_PARAM_IDS[CHART_PARAM_COUNT] = {
    D(1, colour_count, I32),
    R(2, jd, F64),
    R(3, width, I32),
    R(4, height, I32),
    R(5, zoom_level, F64),
    R(6, star_mag_limit, I32),
    R(7, cursor_readout, I32),
    R(8, format_flags_1, I32),
    R(9, projection.scale, F64),
    R(10, default_epoch_kind, I32),
    R(11, default_epoch, F64),
    R(12, whole_zoom_levels, I32),
    R(16, colour_by_spectrum, I32),
    D(17, outline_mode, I32),
    R(19, time_step, F64),
    R(20, list_mag_limit, I32),
    R(22, display_flags, U32),
    R(23, zoomed_in_flags, U32),
    R(24, mark2_flags, U32),
    R(25, mag_text, I32),
    DI(26, size_law, 0, I32),
    DI(27, size_law, 1, I32),
    RI(28, asteroid_limits, 0, U32),
    RI(29, asteroid_limits, 1, U32),
    R(30, label_value_1, I32),
    R(31, site_latitude, F64),
    R(32, site_longitude, F64),
    R(33, site_height, F64),
    R(34, scope_type, I32),
    R(35, inversion_angle, F64),
    R(36, aperture_list, F64),
    R(37, scope_timeout, I32),
    R(38, layer_flags, U32),
    R(39, legend_flags, I32),
    R(40, overlay_colour, I32),
    R(41, overlay_mode, I32),
    R(42, overlay_value_2, I32),
    R(43, overlay_selected, I32),
    R(44, overlay_value, I32),
    R(45, ccd_frame_flags, I32),
    R(46, frame_value_5, F64),
    R(47, view_offset, F64),
    R(48, scope_port, I32),
    R(49, drawn_centre, F64),
    RI(50, track_frequency, 0, I32),
    R(51, class_display.mode_words, I32),
    R(52, class_display.mag_limits, I32),
    R(53, anim_flags, U32),
    R(54, inversion, I32),
    R(55, view_value, I32),
    R(56, home_body, I32),
    R(57, julian_flag, I32),
    R(58, time_zone, F64),
    R(59, zenith_mode, I32),
    R(60, zoom_widths, I32),
    {61, PARAM_DATA_DIRS, PARAM_TEXT, DATA_DIR_LIST_SIZE, 0},
    H(62, device, BLOCK, sizeof(OUTPUT_DEVICE)),
    D(63, colour_mode, I32),
    R(64, found.type, I32),
    {65, PARAM_PALETTE, PARAM_U32, PALETTE_SIZE, 0},
    R(66, element_colours, I32),
    R(67, found.text, TEXT),
    R(68, found.kind, I32),
    RI(69, frame_values, 2, F64),
    RI(70, frame_values, 0, F64),
    R(71, projection.linear_scale, F64),
    D(72, output_kind, I32),
    R(73, print_margins, I32),
    R(74, class_display.first_colours, I32),
    R(75, class_display.second_colours, I32),
    D(76, true_colour, I32),
    RI(77, printer_values, 1, I32),
    RI(78, printer_values, 2, I32),
    RI(80, found.aux, 0, I32),
    R(81, grs_longitude, F64),
    R(82, projection.type, I32),
    R(83, legend_value_2, I32),
    R(84, planet_flags, I32),
    D(85, symbol_glyphs, I32),
    R(86, scope_cmd_delay, I32),
    {87, PARAM_RECORD, PARAM_F64, 2, offsetof(CHART_INFO, found.ra)},
    R(88, last_pick_position, F64),
    R(89, follow_object, I32),
    R(90, found.number, I32),
    RI(91, encoder_resolution, 0, U32),
    RI(92, encoder_resolution, 1, U32),
    R(93, ephem_columns, U32),
    R(94, ephem_value_2, I32),
    D(95, background_colour, U32),
    R(96, colour_mode_2, I32),
    H(97, eclipse_elements, BLOCK, sizeof(BESSELIAN_ELEMENTS)),
    R(98, earth_map_mode, I32),
    RI(99, background_colours, 0, U32),
    RI(100, background_colours, 1, U32),
    R(101, scope_baud, I32),
    R(102, geocentric, I32),
    R(103, temperature, F64),
    R(104, humidity, F64),
    R(105, pressure, F64),
    R(106, format_flags_2, I32),
    RI(107, background_colours, 2, U32),
    R(108, azimuth_convention, I32),
    R(109, data_drive, I32),
    H(110, tle_file_name, TEXT, 0),
    R(111, asteroid_epoch, I32),
    D(112, device_flags, I32),
    H(113, held_block, BLOCK, 0),
    R(114, outline_value_3, I32),
    R(115, outline_value_4, I32),
    R(116, anim_interval, F64),
    R(117, view_velocity, F64),
    R(118, view_acceleration, F64),
    R(119, view_time_origin, F64),
    R(120, legend_value_3, I32),
    R(121, outline_value_5, I32),
    RI(122, planet_values, 0, F64),
    RI(123, planet_contrast, 0, I32),
    RI(124, planet_contrast, 1, I32),
    RI(125, found.ids, 1, I32),
    R(126, found.hit_kind, I32),
    R(127, motion_line_days, F64),
    RI(128, ccd2_ints, 0, I32),
    RI(129, ccd2_ints, 1, I32),
    RI(130, ccd2_ints, 2, I32),
    R(131, ccd2_value, F64),
    R(132, display_limits, F64),
    R(133, zone_name, TEXT),
    RI(134, usno_a_values, 0, F64),
    RI(135, usno_a_values, 1, F64),
    R(136, home_object_name, TEXT),
    R(137, planet_contrast_value, F64),
    R(138, class_display.high_bounds, U16),
    R(139, class_display.low_bounds, U16),
    R(140, planet_map_rgb, U32),
    RI(141, anim_counts, 0, I32),
    RI(142, anim_counts, 1, I32),
    RI(144, galaxy_size_values, 0, U32),
    RI(145, track_frequency, 1, I32),
    R(146, aperture_count, I32),
    RI(147, image_limits, 0, I32),
    RI(148, image_limits, 1, I32),
    R(149, image_invert, I32),
    R(150, planet_map_value, I32),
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
  // One slot more than the last id, so an id subscripts the array directly; slot 0 belongs to no
  // parameter.
  std::array<int16_t, CHART_PARAM_LAST_ID + 1> index{};
  // Zero cannot mark an unused id, because it is the valid position of the first row, id 1.
  for (int16_t& entry : index) entry = -1;
  // Because of the gaps, position and id drift apart: id 12 is entry 11, but id 16 is entry 12 and
  // id 150 is entry 142.
  for (int i = 0; i < CHART_PARAM_COUNT; ++i) index[CHART_PARAM_IDS[i].id] = static_cast<int16_t>(i);
  return index;
}

}  // namespace

const CHART_PARAM* find_chart_param(int id) {
  // Built on the first call and kept for all later ones.
  static const std::array<int16_t, CHART_PARAM_LAST_ID + 1> index = build_param_index();
  // The range tests must come before index[id], which would otherwise read outside the array.
  if (id < CHART_PARAM_FIRST_ID || id > CHART_PARAM_LAST_ID || index[id] < 0) return nullptr;
  return &CHART_PARAM_IDS[index[id]];
}

// Multiplies the size of one value by the row's count: id 87 gives 8 * 2 = 16 bytes, while id 110,
// a held text with count 0, gives 0.
uint32_t chart_param_width(const CHART_PARAM* param) {
  // Subscripted by PARAM_TYPE, so the order must follow that enum: I32, U32, F64, U16, TEXT,
  // BLOCK. A new type needs its size here at the same position.
  static constexpr uint32_t type_size[] = {4, 4, 8, 2, 1, 1};
  return type_size[param->type] * param->count;
}

// Resolves the row's base first and then applies the offset, which counts bytes, hence the char
// pointers. The chart must not be null for the record, device and held bases; the two engine-wide
// tables ignore both chart and offset.
void* chart_param_address(CHART_INFO* chart, const CHART_PARAM* param) {
  switch (param->base) {
    case PARAM_RECORD: return reinterpret_cast<char*>(chart) + param->offset;
    // The device is tested before the offset is added; otherwise a chart without a device would
    // yield a small non-null address that passes a caller's null test.
    case PARAM_DEVICE: return chart->device ? reinterpret_cast<char*>(chart->device) + param->offset : nullptr;
    case PARAM_HELD: {
      void* held;
      // Held fields have differing pointer types, so the pointer's bytes are copied out rather
      // than read through a cast to void**. A null pointer in the record is returned as null.
      std::memcpy(&held, reinterpret_cast<char*>(chart) + param->offset, sizeof held);
      return held;
    }
    case PARAM_DATA_DIRS: return DATA_DIR_LIST;
    case PARAM_PALETTE: return DISPLAY_PALETTE;
  }
  // Reached only when base holds a value outside the enumerators handled above.
  return nullptr;
}
