// The chart layer driver.
#include "engine/pipeline/layer_driver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/drawing/packed_positions.h"
#include "engine/drawing/star_discs.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/grids/grid_markings.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/sky/zoom.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/paths.h"

uint8_t* var_type_table = nullptr;

namespace {

// The layers of a program without its catalogue library.
int no_layer(ChartInfo* /*chart*/) { return -1; }
int no_box_layer(ChartInfo* /*chart*/, const PackedRaDec* /*lo*/, const PackedRaDec* /*hi*/) { return -1; }
int no_image_tiles(ChartInfo* /*chart*/, const PackedRaDec* /*lo*/, const PackedRaDec* /*hi*/) { return 0; }
int no_named_layer(ChartInfo* /*chart*/, const char* /*name*/) { return -1; }
int no_image_list(ChartInfo* /*chart*/, const char* /*list_name*/, int /*use_chart_range*/) { return -1; }
void no_label_flags(ChartInfo* /*chart*/) {}
int no_user_catalogues(ChartInfo* /*chart*/, const char* /*pattern*/) { return 0; }
int no_level_layer(ChartInfo* /*chart*/, const PackedRaDec* /*lo*/, const PackedRaDec* /*hi*/, int /*level*/) {
  return -1;
}
int no_parallax(ChartInfo* /*chart*/) { return 0; }
int no_usno_stars(ChartInfo* /*chart*/) { return 0; }

int no_object_search(ChartInfo* /*chart*/, int32_t /*code*/, const char* /*text*/, double* /*out*/) { return -1; }

int no_name_search(ChartInfo* /*chart*/, const char* /*text*/, double* /*out*/) { return -1; }
int no_image_cache(int /*capacity*/, const char* /*name*/) { return 0; }

int no_user_overlay(ChartInfo* /*chart*/, const int16_t* /*points*/, const char* /*text*/) { return 0; }

int no_user_overlay_file(ChartInfo* /*chart*/, int /*code*/) { return 0; }

int no_overlay_list(char* /*text*/, int /*index*/, int /*column*/) { return -2; }

int no_deepsky_symbol(ChartInfo* /*chart*/, int /*type*/, int /*x*/, int /*y*/, int /*r*/) { return 0; }

int no_usno_extraction(int /*drive*/, const char* /*list*/, double /*ra*/, double /*dec*/, double /*width*/,
                       double /*height*/, std::FILE* /*out*/, const char* /*prompt*/) {
  return -3;
}
int no_usno_discs(double /*dec*/, double /*height*/) { return 0; }
int no_list_entry(char* /*entry*/, size_t /*size*/, const char* /*list_name*/, const char* /*display_name*/) {
  return -1;
}
int no_catalogue_list(const char* /*list_file*/, const char* /*pattern*/, int /*all_flag*/) { return -1; }
int no_station_list(const char* /*code*/, char* line, size_t size) {
  if (line && size > 0) line[0] = '\0';
  return -1;
}
int no_overlay_polyline(const char* file, int /*colour*/, int count, const double* /*points*/,
                        const OverlayTicks* /*ticks*/) {
  debug_log("No user overlays: the %d points for %s are not written\n", count, file ? file : "");
  return -1;
}
int no_image_list_cycle(ChartInfo* /*chart*/, const char* /*list_name*/) { return -1; }
int no_dss_request(ChartInfo* /*chart*/, const double* /*position*/, const char* /*options*/, double /*width*/,
                   double /*height*/) {
  return -1;
}
int no_realsky_purge() { return -1; }
int no_realsky_index(const char* /*fits_name*/, int /*flag*/, double* /*centre*/) { return -1; }

int no_place(const char* /*text*/, double* /*latitude*/, double* /*longitude*/, int /*unused*/) { return -1; }

}  // namespace

const ChartLayerTable EMPTY_CHART_LAYERS = {
    .draw_nebula_outlines = no_layer,
    .draw_image_tiles = no_image_tiles,
    .draw_image_list = no_image_list,
    .draw_eclipse_map = eclipse_map_layer,
    .draw_markings = draw_markings,
    .set_star_label_flags = no_label_flags,
    .draw_tdf_catalogues = no_user_catalogues,
    .draw_geo_map = no_level_layer,
    .compute_parallax_vector = no_parallax,
    .draw_gsc_stars = no_box_layer,
    .draw_tycho_level = no_level_layer,
    .draw_usno_catalogues = no_usno_stars,
    .draw_lmp_objects = no_level_layer,
    .draw_rngc_objects = no_layer,
    .draw_overlay = no_named_layer,
};

ChartLayerTable CHART_LAYERS = EMPTY_CHART_LAYERS;

const CatalogueServiceTable EMPTY_CATALOGUE_SERVICES = {
    .find_object = no_object_search,
    .touch_image_cache = no_image_cache,
    .add_drawn_overlay_element = no_user_overlay,
    .set_overlay_element_colour = no_user_overlay_file,
    .edit_overlay_list_field = no_overlay_list,
    .find_object_by_name = no_name_search,
    .draw_deepsky_symbol = no_deepsky_symbol,
    .extract_usno_a_with_disc_prompts = no_usno_extraction,
    .usno_a_discs_needed = no_usno_discs,
    .find_observatory_line = no_station_list,
    .append_overlay_polyline = no_overlay_polyline,
    .find_place_by_name = no_place,
    .read_fixed_record = [](const char*, char* out, size_t out_size, long, long, long) {
      if (out && out_size) out[0] = '\0';
      return -1;
    },
    .read_fixed_record_f = [](std::FILE*, char* out, size_t out_size, long, long, long) {
      if (out && out_size) out[0] = '\0';
      return -1;
    },
    .read_column_record = [](const char*, char*, size_t, int) { return -1; },
    .load_compressed_record = [](const char*, char*, size_t, int) { return -1; },
    .format_thousands = [](char* out, size_t out_size, double value) {
      if (out && out_size) std::snprintf(out, out_size, "%.0lf", value);
      return 0;
    },
    .cycle_image_list = no_image_list_cycle,
    .request_dss_image = no_dss_request,
    .purge_realsky_cache = no_realsky_purge,
    .add_plate_to_realsky_index = no_realsky_index,
    .add_list_entry = no_list_entry,
    .rebuild_tdf_list = no_catalogue_list,
    .layer_data_installed = [](int) { return 0; },
};

CatalogueServiceTable CATALOGUE_SERVICES = EMPTY_CATALOGUE_SERVICES;

namespace {

constexpr double kArcsecond = angles::RADIANS_PER_ARCSECOND;

// A field whose RA bounds come within 1" of RA 0 (or 2 pi) gets a second
// pass with the centre moved by a whole turn.
constexpr double kWrapHigh = angles::TWO_PI - kArcsecond;
constexpr double kWrapLowCentre = angles::TWO_PI + kArcsecond;

// Tycho/Hipparcos levels: limits fainter than 8.5 start at level 0; brighter
// limits start one level higher per 1.5 magnitudes, from level 2.
constexpr int kTychoFaintLimit = 85;
constexpr int kTychoLastLevel = 4;

// The magnitude limit (tenths) from which the faint catalogues are read.
constexpr int kFaintStarLimit = 110;

// Lines of the overlay list are used up to this many characters.
constexpr int kOverlayLineChars = 70;

int first_tycho_level(int mag_limit) {
  if (mag_limit > kTychoFaintLimit) return 0;
  const int level = (kTychoFaintLimit - mag_limit) / 15 + 2;
  return level < kTychoLastLevel ? level : kTychoLastLevel;
}

// The pass again with the centre moved by `shift` (a whole turn).  Only
// what the pass itself changes is put back: the projection with its centre
// and bounds, and the pass and abort flags.  Whatever the layers found,
// counted or drew stays, so blocks that a layer reallocated in the second
// pass are never replaced by stale copies.
void run_wrap_pass(ChartInfo* chart, double shift) {
  const ProjectionInfo projection = chart->projection;
  const int32_t wrap_pass = chart->wrap_pass;
  const int32_t no_abort = chart->no_abort;
  chart->projection.centre_ra += shift;
  chart->wrap_pass = 1;
  draw_chart_layers(chart);
  chart->projection = projection;
  chart->wrap_pass = wrap_pass;
  chart->no_abort = no_abort;
}

// The star and deep-sky layers of the field.
void draw_sky_layers(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi) {
  OutputDevice* dev = chart->device;
  if (!poll_abort(chart)) CHART_LAYERS.compute_parallax_vector(chart);

  bool stars_done = false;
  if (chart->star_mag_limit >= kFaintStarLimit && (chart->layer_flags & LAYER_GSC) && !poll_abort(chart))
    stars_done = CHART_LAYERS.draw_gsc_stars(chart, lo, hi) == 0;

  if (dev) dev->spectral_colours = chart->colour_by_spectrum && dev->colour_count > 2;
  if (!stars_done) {
    for (int level = first_tycho_level(chart->star_mag_limit); level <= kTychoLastLevel; ++level) {
      if (level == 1) continue;
      if (poll_abort(chart)) break;
      if (CHART_LAYERS.draw_tycho_level(chart, lo, hi, level) == 0) break;
    }
  }
  if ((chart->list_file || chart->star_mag_limit >= kFaintStarLimit) && !poll_abort(chart))
    CHART_LAYERS.draw_usno_catalogues(chart);
  if (dev) dev->spectral_colours = 0;

  if (!poll_abort(chart)) {
    const int large = chart->zoom_step > 5;
    int result = CHART_LAYERS.draw_lmp_objects(chart, lo, hi, large);
    if (result == -3 && large) result = CHART_LAYERS.draw_lmp_objects(chart, lo, hi, 0);
    if (result != 0 && (class_shown(chart, CLASS_MESSIER) || class_shown(chart, CLASS_NGC)) && !poll_abort(chart))
      CHART_LAYERS.draw_rngc_objects(chart);
  }
  if (!chart->wrap_pass && !poll_abort(chart)) draw_listed_overlays(chart, OVERLAY_LIST_FILE);
}

// Reads one line of the overlay list, keeping at most kOverlayLineChars
// characters and dropping the rest of a longer line.  False at the end.
bool read_list_line(std::FILE* file, std::string& line) { return read_line_capped(file, line, kOverlayLineChars); }

double field_at(const std::string& line, size_t column) {
  return line.size() > column ? std::atof(line.c_str() + column) : 0.0;
}

}  // namespace

bool class_shown(const ChartInfo* chart, int class_index) {
  return (chart->class_display.mode_words[class_index] & 3) != 0;
}

int draw_chart_layers(ChartInfo* chart) {
  ProjectionInfo& proj = chart->projection;
  const double field = zoom_field_size(chart, chart->zoom_level);
  trace_text("   Setting up the projection...");
  init_projection(&proj);
  PackedRaDec lo, hi;
  pack_field_bounds(&proj, &lo, &hi);
  set_fuzziness_setting(get_setting("FUZZINESS"));

  const bool drawing = chart->identify_pass == 0;
  if (drawing && !chart->wrap_pass && (chart->outline_value_1 & 1) && !chart->earth_map_mode)
    CHART_LAYERS.draw_nebula_outlines(chart);

  if (!chart->wrap_pass) {
    chart->best_distance = 10000.0;
    if (chart->lower_bound == 0.0) chart->lower_bound = -1.0;
    hit_test_epsilon = 0.0;
    chart->found.hit_kind = -1;

    const auto& image_range = chart->display_limits[1];
    if (!chart->earth_map_mode) {
      if (image_range[0] <= field && field <= image_range[1] && (chart->layer_flags & LAYER_IMAGES)) {
        CHART_LAYERS.draw_image_tiles(chart, &lo, &hi);
        CHART_LAYERS.draw_image_list(chart, "realsky.dat", 0);
        CHART_LAYERS.draw_image_list(chart, "images.dat", 0);
      }
    } else if (chart->eclipse_elements) {
      if (drawing) {
        CHART_LAYERS.draw_eclipse_map(chart);
        chart->no_abort = 1;
      } else if (hit_test_point(chart, chart->found.click_x, chart->height - chart->found.click_y)) {
        chart->found.type = FOUND_ECLIPSE_MAP_POINT;
      }
    }
  }

  trace_text("Checking shutoff\n");
  if (!(chart->layer_flags & LAYER_CATALOGUES)) return 0;

  trace_text("Examining markings\n");
  if (!chart->wrap_pass) {
    trace_text("   Showing markings...");
    CHART_LAYERS.draw_markings(chart, &lo, &hi);
    trace_text(" markings shown\n");
    chart->drawn_overlay_bits = 0;
    CHART_LAYERS.set_star_label_flags(chart);
    set_view_vectors(chart);
  }

  CHART_LAYERS.draw_tdf_catalogues(chart, "*.tdf");
  chart->no_abort = 0;

  if (chart->earth_map_mode) {
    const int bands = chart->zoom_level < 4.0 ? 5 : chart->zoom_level <= 5.0 ? 10 : 36;
    CHART_LAYERS.draw_geo_map(chart, &lo, &hi, bands);
  } else {
    draw_sky_layers(chart, &lo, &hi);
  }

  if (!chart->wrap_pass) {
    if (proj.ra_max > kWrapHigh && proj.centre_ra < kWrapLowCentre) run_wrap_pass(chart, -angles::TWO_PI);
    if (proj.ra_min < kArcsecond && proj.centre_ra >= -kArcsecond) run_wrap_pass(chart, angles::TWO_PI);
  }
  trace_text(" DONE\n");
  return 0;
}

int draw_listed_overlays(ChartInfo* chart, const char* list_path) {
  // The working folder's list, else (none could be made there, or a folder
  // stands in its place) the data folder's with the built-in overlays; read
  // from memory while it is unchanged, since every redraw reads it.
  check_working_copy(list_path);
  std::FILE* list = open_held_data_file(list_path);
  if (!list) return 0;
  if (refuse_over_size(list, bare_name(list_path), LIST_FILE_SIZE_LIMIT)) {
    std::fclose(list);
    return 0;
  }
  double level = std::trunc(chart->zoom_level + 0.5);
  if (!(level >= 0.0)) level = 0.0;  // also a level that is not a number
  if (level > 20.0) level = 20.0;
  const double field = chart->zoom_widths[static_cast<size_t>(level)] * angles::DEGREES_PER_MILLIARCSECOND;
  const int selected = chart->overlay_selected < FIRST_USER_OVERLAY ? -1 : chart->overlay_selected;

  std::string line;
  read_list_line(list, line);
  const long count = std::strtol(line.c_str(), nullptr, 10);
  for (long index = 0; index < count && read_list_line(list, line); ++index) {
    const bool marked = line.size() > 13 && line[13] == '*';
    if (!marked && index != selected) continue;
    std::string name = line.substr(0, 13);
    name.erase(name.find_last_not_of(' ') + 1);
    const double smallest = field_at(line, 49);
    const double largest = field_at(line, 45);
    if (poll_abort(chart)) break;
    if ((smallest <= field && field <= largest) || index == selected) CHART_LAYERS.draw_overlay(chart, name.c_str());
  }
  std::fclose(list);
  return 0;
}

void set_view_vectors(ChartInfo* chart) {
  const ProjectionInfo& proj = chart->projection;
  auto& [u, e, n] = chart->view_vectors;
  ephix::unit_vector(proj.centre_ra, proj.centre_dec, u.data());
  ephix::unit_vector(proj.centre_ra + angles::HALF_PI, 0.0, e.data());
  ephix::unit_vector(proj.centre_ra + angles::PI, angles::HALF_PI - proj.centre_dec, n.data());
  if (proj.rotation != 0.0) {
    const double c = std::cos(proj.rotation), s = std::sin(proj.rotation);
    for (int i = 0; i < 3; ++i) {
      const double east = e[i], north = n[i];
      e[i] = east * c + north * s;
      n[i] = north * c - east * s;
    }
  }
  if (chart->inversion & 2)
    for (double& v : e) v = -v;
  for (int k = 0; k < 9; ++k)
    chart->orientation_vectors[k] = static_cast<int16_t>(std::trunc(chart->view_vectors[k / 3][k % 3] * 32767.0));
}
