/*
 * Builds, sizes and releases the chart record and takes down the engine's shared state.
 * init_chart_record clears the record, hangs a new device on it and sets the defaults; when it
 * fails, the parts already built stay for free_chart_record to release. That function sets the
 * pointers it frees to null, so the record holds no stale addresses. shutdown_engine releases the
 * global tables and caches and, among them, the contents of the chart.
 */
#include "engine/pipeline/chart_record.h"

#include <cstring>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/labels.h"
#include "engine/files/data_files.h"
#include "engine/marks/asteroid_numbering.h"
#include "engine/marks/mark_files.h"
#include "engine/text/name_lists.h"
#include "engine/files/settings.h"
#include "engine/marks/startup_globals.h"
#include "engine/files/theory_buffer.h"
#include "engine/pipeline/redraw.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection_grid.h"
#include "engine/sky/zoom.h"
#include "engine/text/language_texts.h"

void count_list_line(ChartInfo* chart) { ++chart->list_pass_count; }

int init_chart_record(ChartInfo* chart) {
  // The commands of every chart run the redraw's passes through their table.
  register_chart_passes();
  // The globals are read only while the directory list is empty, so later charts share them. This
  // must come before the data drive is taken from that list.
  if (!DATA_DIR_LIST[0] && read_startup_globals() != 0) return -1;

  auto* device = static_cast<OutputDevice*>(MUST_CALLOC(sizeof(OutputDevice)));
  // The clearing has to come before the device is attached, or it would wipe the pointer.
  std::memset(chart, 0, sizeof *chart);
  chart->device = device;
  device->font_bitmap = load_bitmap_font("bitfont");
  device->cell_width = 8;
  device->cell_height = 16;
  device->colour_count = 16;
  device->symbol_glyphs = 1;
  device->transparent_text = 1;
  device->real_font = 1;

  chart->eclipse_cell_divisor = 50;
  // The result is not used, so a chart is also made when no asteroid data can be found.
  setup_asteroid_numbering(chart);
  chart->data_drive = static_cast<unsigned char>(DATA_DIR_LIST[0]);

  chart->planet_values = {30.0, 30.0};
  chart->usno_a_values = {10.0, 10.0};
  chart->image_cache_size = 10;
  chart->anim_counts = {10, 10};
  chart->projection.type = PROJECTION_STEREOGRAPHIC;
  chart->background_colours[0] = 0xFFFFFF;
  chart->background_colours[2] = 128;
  chart->outline_value_3 = 31;
  chart->outline_value_4 = 247;
  chart->panning_step = 0.5;
  chart->legend_value_3 = 31;
  chart->display_limits = {{{19.0, 181.0}, {0.0, 20.0}, {0.0, 20.0}}};
  chart->image_limits = {1500, 10000};
  chart->label_option = 7;
  chart->planet_map_value = 30;
  chart->zoom_widths = ZOOM_WIDTHS;
  for (MarkingInfo& marking : chart->markings) marking.pixel_step = DEFAULT_MARKING_PIXEL_STEP;
  for (uint16_t& bound : chart->class_display.high_bounds) bound = 18000;
  chart->planet_map_rgb = {65535, 65535, 65535};
  chart->inversion_angle = 0.0;
  chart->whole_zoom_levels = 1;
  chart->overlay_colour = 15;
  chart->ephem_columns = 31;
  chart->encoder_resolution = {2000, 2000};
  chart->scope_baud = 9600;

  set_tle_file_name(chart, "bright.tle");
  if (!chart->tle_file_name) return -1;

  update_list_index(0);
  update_list_index(1);
  return 0;
}

void free_chart_record(ChartInfo* chart) {
  if (!chart) return;
  build_fastproj_grid(nullptr, nullptr, nullptr);
  MOVING_BODIES.draw_asteroids(chart, chart->jd, -1);
  MOVING_BODIES.draw_comets(chart, chart->jd, -1);

  MEM_FREE(chart->satellite_block);
  chart->satellite_block = nullptr;
  for (char*& caption : chart->captions) {
    MEM_FREE(caption);
    caption = nullptr;
  }
  // The label list may still refer to the device.
  place_label(chart->device, nullptr, 0, 0, 0, 0, 0);

  // The bitmap hangs on the device and must go first; the device is null when the start-up globals
  // could not be read for a zeroed record.
  if (chart->device) {
    MEM_FREE(chart->device->font_bitmap);
    chart->device->font_bitmap = nullptr;
  }
  MEM_FREE(chart->eclipse_elements);
  chart->eclipse_elements = nullptr;
  MEM_FREE(chart->tycho_block);
  chart->tycho_block = nullptr;
  MEM_FREE(chart->device);
  chart->device = nullptr;
  MEM_FREE(chart->tle_file_name);
  chart->tle_file_name = nullptr;
  MEM_FREE(chart->satellite_magnitudes);
  chart->satellite_magnitudes = nullptr;
  chart->satellite_magnitudes_size = 0;
}

void shutdown_engine(ChartInfo* chart) {
  MEM_FREE(hotkey_table);
  hotkey_table = nullptr;
  clear_cache();
  // The cache size is read from the chart here, so this call has to stay ahead of
  // free_chart_record.
  CATALOGUE_SERVICES.touch_image_cache(chart ? chart->image_cache_size : 0, nullptr);
  // Repeats as long as a call returns 0; the first other value ends the loop.
  while (release_cache_memory() == 0) {}
  load_vsop(0);
  // This releases what the record owns; the memory of the record itself remains the caller's to
  // free.
  free_chart_record(chart);
  MEM_FREE(var_type_table);
  var_type_table = nullptr;
  get_text_ptr(-1);
  MEM_FREE(body_table);
  body_table = nullptr;
  MOVING_BODIES.get_observer_object_loc(nullptr, 0.0, nullptr);
  get_setting(nullptr);
  forget_startup_file_source();
}

int set_chart_pixel_size(ChartInfo* chart, int width, int height) {
  chart->width = width;
  chart->height = height;
  if (OutputDevice* device = chart->device) {
    device->width = width;
    device->height = height;
    device->origin_x = 0;
    device->origin_y = 0;
  }
  ProjectionInfo& proj = chart->projection;
  proj.offset_x = 0.0;
  proj.offset_y = 0.0;
  // Dividing by 2.0 keeps the half pixel: a width of 801 puts the centre at 400.5.
  proj.centre_x = width / 2.0;
  proj.centre_y = height / 2.0;
  proj.left = 0.0;
  proj.bottom = 0.0;
  proj.right = width;
  proj.top = height;
  // A relative change of 0.0 keeps the zoom level but derives the scale again, so it must follow
  // the new size.
  set_zoom(chart, 0.0, 1);
  return 0;
}
