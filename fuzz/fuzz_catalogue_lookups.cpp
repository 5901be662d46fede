// The readers of the object search and the star names: the input becomes,
// by its first byte, one of the files they read (the star-name table, the
// Durchmusterung table, the common-name and object-name lists, the
// double-star index, the revised NGC text and its index, the MCG index
// with the PGC identification rows, the HD extension, the overlay list) and
// is searched; its text is also read as a designation.  The overlay list is
// edited, its shown overlays drawn (the drawing of each is not registered:
// only the list is read) and a new user overlay named by the text is added
// to it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "catalogues/search/catalogue_readers.h"
#include "catalogues/search/object_search.h"
#include "catalogues/search/record_lookups.h"
#include "catalogues/search/star_names.h"
#include "catalogues/user/overlay_mark_lists.h"
#include "catalogues/user/pick_lists.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/commands/command_families.h"
#include "engine/commands/command_table.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "fuzz/fuzz_support.h"

namespace {
ChartInfo* chart = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& work = fuzzing::enter_work_folder();
  chart = CHART_TABLE[fuzzing::start_chart()];
  for (const char* folder : {"text", "dm", "crossid", "ngcic", "galaxies/mercg", "hd", "pgc"})
    std::filesystem::create_directories(work + "/" + folder);
  set_data_dir_list(fuzzing::source_data_folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  const std::string text = fuzzing::text_of(body, length < 64 ? length : 64);
  double out[2];
  char line[RNGC_LINE_BYTES + 1];
  switch (data[0] % 8) {
    case 0: {
      fuzzing::write_file("text/stars.gaz", body, length);
      std::filesystem::remove("stars.gaz");
      (void)find_bayer_star("alp Ori", out);
      (void)find_bayer_star("61 Cyg", out);
      int count = 0;
      if (BayerLabel* labels = get_bayer_labels(data[0] / 8 % 88, &count)) {
        for (int i = 0; i < count; ++i)
          if (strnlen(labels[i].label, sizeof labels[i].label) >= sizeof labels[i].label)
            fuzzing::fail("a label is not terminated");
        MEM_FREE(labels);
      }
      break;
    }
    case 1:
      fuzzing::write_file("dm/dm.dat", body, length);
      (void)find_dm_star("BD +5 100", out);
      (void)find_dm_star("CD -40 1", out);
      break;
    case 2:
      fuzzing::write_file("text/common2.nam", body, length);
      fuzzing::write_file("text/objects.nam", body, length);
      std::filesystem::remove("objects.nam");
      (void)find_object_by_name(nullptr, "Betelgeuse", out);
      (void)find_object_by_name(nullptr, text.c_str(), out);
      break;
    case 3:
      fuzzing::write_file("crossid/namesort.dat", body, length);
      (void)find_double_star("STF 1234", out);
      (void)find_double_star(text.c_str(), out);
      break;
    case 4:
      fuzzing::write_file("ngcic/revngc.txt", body, length);
      std::filesystem::remove("revngc.idx");
      (void)find_rngc(224, 0, line, sizeof line);
      // The same input as a damaged index of a small text.
      fuzzing::write_file("ngcic/revngc.txt", "   1    first\r\n");
      fuzzing::write_file("revngc.idx", body, length);
      (void)find_rngc(1, 0, line, sizeof line);
      break;
    case 5: {
      fuzzing::write_file("galaxies/mercg/comp_mcg.idx", body, length);
      char record[MCG_RECORD_BYTES + 1];
      (void)find_mcg(7, 2, 3, record, sizeof record);
      (void)find_mcg(-3, 1, 1, record, sizeof record);
      // The same input as the PGC identification rows, of both editions'
      // forms.
      fuzzing::write_file("pgc/idrom.dat", body, length);
      fuzzing::write_file("pgc/idrom.bin", body, length);
      char id[26];
      for (int edition : {6, 7}) {
        data_edition = edition;
        (void)find_pgc_id(7, 2, id, sizeof id, 1, 1 << 20);
        (void)find_pgc_id(-3, 1, id, sizeof id, 1 + data[0] / 8, 3);
      }
      data_edition = 6;
      break;
    }
    case 6: {
      fuzzing::write_file("hd/hde.dat", body, length);
      char record[62];
      (void)read_hde_record(272151 + data[0], record);
      (void)read_hd_record(record, 300000 + data[0], out);
      break;
    }
    default: {
      fuzzing::write_file("overlays.nam", body, length);
      char field[80] = "2.5";
      (void)edit_overlay_list_field(field, data[0] / 8 % 8 - 1, 45);
      char entry[32] = "user0000.uov";
      (void)add_list_entry(entry, sizeof entry, "overlays.nam", "Fuzzed");
      (void)remove_list_entry("overlays.nam", 4 + data[0] / 64);
      (void)parse_packed_position(text.c_str(), out);
      (void)parse_fixed_angle("c235", text.c_str());
      chart->overlay_selected = data[0] / 8 % 8 - 1;
      (void)draw_listed_overlays(chart, "overlays.nam");
      char name[64];
      std::snprintf(name, sizeof name, "%s", text.c_str());
      (void)run_display_command(chart, CMD_OVERLAY_NEW, name);
      for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() == ".uov") std::filesystem::remove(entry.path());
      break;
    }
  }
  return 0;
}
