/*
 * Connects the catalogue code to the chart engine by filling the engine's tables of function
 * pointers. The chart layers and the catalogue services are assigned as whole tables, while the
 * menu-label and information-text tables have single members set. Small local adapters stand where
 * a plain pointer would not do: one tests for installed data by opening files, one chooses between
 * two overlay readers by file name, and one reshapes a return value. The engine can reach these
 * functions through the tables only after register_catalogue_layers has run.
 */
#include "catalogues/chart_layers.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogues/earth/earth_map.h"
#include "catalogues/stars/gsc_layer.h"
#include "catalogues/images/image_layer.h"
#include "catalogues/sky/overlay_files.h"
#include "catalogues/user/user_catalogue_layer.h"
#include "catalogues/stars/tycho_layer.h"
#include "catalogues/stars/usno_layer.h"
#include "catalogues/deepsky/variable_deepsky_layer.h"
#include "catalogues/search/object_search.h"
#include "catalogues/user/overlay_mark_lists.h"
#include "catalogues/search/record_lookups.h"
#include "catalogues/deepsky/ngc2000_nebula_layers.h"
#include "catalogues/user/pick_lists.h"
#include "catalogues/earth/places.h"
#include "catalogues/sky/gsc_regions.h"
#include "catalogues/remarks/remarks_writers.h"
#include "catalogues/sky/sky_tiles.h"
#include "catalogues/images/survey_plates.h"
#include "catalogues/search/compressed_text_records.h"
#include "catalogues/user/user_overlays.h"
#include "engine/grids/grid_markings.h"
#include "engine/services/moving_bodies.h"
#include "engine/files/data_files.h"
#include "engine/text/remarks.h"
#include "engine/commands/menu_labels.h"

namespace {

// Existence is tested by opening for reading, so a file that is present but cannot be opened
// counts as missing.
bool data_file_found(const std::string& name) {
  std::FILE* file = open_data_file(name, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

int layer_data_installed(int layer) {
  switch (layer) {
    case LAYER_DATA_GSC:
      // The stars come in zone files; one found is enough.
      for (const char* zone : GSC_ZONE_NAMES) {
        // The first zone file that opens ends the search; with none installed, one open is tried
        // for each zone name.
        if (data_file_found(std::string("gsc\\") + zone + ".lmp")) return 1;
      }
      return 0;
    case LAYER_DATA_NEBULA_OUTLINES: return data_file_found(NEBULA_OUTLINE_INDEX) ? 1 : 0;
    // A layer code without a case of its own is reported as not installed.
    default: return 0;
  }
}

bool user_overlay_name(const char* name) {
  // Four characters are needed before name[n - 4] may be read. The last one is free and case is
  // ignored: "a.uo1" and "A.UOX" match, "a.uo" does not, as its dot is three from the end. The
  // casts keep tolower from receiving a negative char.
  const size_t n = std::strlen(name);
  return n >= 4 && name[n - 4] == '.' && std::tolower(static_cast<unsigned char>(name[n - 3])) == 'u' &&
         std::tolower(static_cast<unsigned char>(name[n - 2])) == 'o';
}

// An overlay of the chart's list: a user's ".uo?" file is drawn by the user
// overlays, any other name by the overlay files.
int draw_chart_overlay(ChartInfo* chart, const char* name) {
  // The null and empty tests come first because user_overlay_name calls strlen; such a name is
  // passed on to draw_overlay unchanged.
  if (name && *name && user_overlay_name(name)) return draw_user_overlay(chart, name);
  return draw_overlay(chart, name);
}

}  // namespace

// Designated initialisers must follow the order in which ChartLayerTable declares its members, so
// a new layer goes in at its declared place.
const ChartLayerTable DEFAULT_CHART_LAYERS = {
    .draw_nebula_outlines = draw_nebula_outlines,
    .draw_image_tiles = draw_image_tiles,
    .draw_image_list = draw_image_list,
    .draw_eclipse_map = eclipse_map_layer,
    .draw_markings = draw_markings,
    .set_star_label_flags = set_star_label_flags,
    .draw_tdf_catalogues = draw_tdf_catalogues,
    .draw_geo_map = draw_geo_map,
    .compute_parallax_vector = compute_parallax_vector,
    .draw_gsc_stars = draw_gsc_stars,
    .draw_tycho_level = draw_tycho_level,
    .draw_usno_catalogues = draw_usno_catalogues,
    .draw_lmp_objects = draw_lmp_objects,
    .draw_rngc_objects = draw_rngc_objects,
    .draw_overlay = draw_chart_overlay,
};

void register_catalogue_layers() {
  CHART_LAYERS = DEFAULT_CHART_LAYERS;
  // The whole structure is replaced, so a service set earlier by other code does not survive this
  // call. The cast on find_observatory_line fixes the exact signature that the table receives.
  CATALOGUE_SERVICES = {
      .find_object = find_object,
      .touch_image_cache = touch_image_cache,
      .add_drawn_overlay_element = add_drawn_overlay_element,
      .set_overlay_element_colour = set_overlay_element_colour,
      .edit_overlay_list_field = edit_overlay_list_field,
      .find_object_by_name = find_object_by_name,
      .draw_deepsky_symbol = draw_deepsky_symbol,
      .extract_usno_a_with_disc_prompts = extract_usno_a_with_disc_prompts,
      .usno_a_discs_needed = usno_a_discs_needed,
      .find_observatory_line = static_cast<int (*)(const char*, char*, size_t)>(find_observatory_line),
      .append_overlay_polyline = append_track_polyline,
      .find_place_by_name = lookup_site_by_name,
      .read_fixed_record = read_fixed_record,
      .read_fixed_record_f = read_fixed_record_f,
      .read_column_record = read_column_record,
      .load_compressed_record = load_compressed_record,
      .format_thousands = format_thousands,
      .cycle_image_list = cycle_image_list,
      .request_dss_image = request_dss_image,
      .purge_realsky_cache = purge_realsky_cache,
      .add_plate_to_realsky_index = add_plate_to_realsky_index,
      .add_list_entry = add_list_entry,
      .rebuild_tdf_list = rebuild_tdf_list,
      .layer_data_installed = layer_data_installed,
  };
  MENU_LABEL_SERVICES.find_realsky_plate = find_realsky_plate;
  register_catalogue_remarks();
  INFO_TEXT_SERVICES.atlas_pages_26_473 = atlas_pages_26_473;
  INFO_TEXT_SERVICES.atlas_page_516 = atlas_page_516;
  // The table entry reports success as 0, so a result of zero or more from moon_atlas_chart, say
  // 7, becomes 0 and a negative one becomes -1. The lambda captures nothing, which lets it convert
  // to a plain function pointer.
  INFO_TEXT_SERVICES.moon_atlas_chart = [](double lon, double lat, char* out, size_t size) {
    return moon_atlas_chart(lon, lat, out, size) >= 0 ? 0 : -1;
  };
}
