// The readers and writers of the HD, Bright Star and variable-star sections:
// the input becomes, by its first byte, one of the files they read (the
// Bright Star records or remarks, the GCVS or NSV file of an edition, the
// NSV cross-index, the Michigan index and volumes, the HD text file, the
// variability type file, or the SAO star's indexes of its double-star and
// PPM records), which is searched and written into a remarks file.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "catalogues/remarks/remarks_writers.h"
#include "catalogues/search/catalogue_readers.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/text/remarks.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"

namespace {

ChartInfo chart;

void open_remarks() { REMARKS_FILE = std::fopen("remarks.txt", "wb"); }
void close_remarks() {
  if (REMARKS_FILE) std::fclose(REMARKS_FILE);
  REMARKS_FILE = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& work = fuzzing::enter_work_folder();
  for (const char* folder : {"bsc", "variable", "hd", "ppm"}) std::filesystem::create_directories(work + "/" + folder);
  set_data_dir_list(fuzzing::source_data_folder());
  register_catalogue_remarks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  std::memset(&chart, 0, sizeof chart);
  chart.jd = epochs::J2000_JD;
  chart.default_epoch = 2000.0;
  data_edition = 6 + data[0] / 8 % 3;
  const long pick = 1 + data[0] / 24;
  char record[GCVS_RECORD_BYTES];
  double position[2];
  open_remarks();
  switch (data[0] % 8) {
    case 0: {
      fuzzing::write_file("bsc/compbsc4.dat", body, length);
      BscRecord b{};
      if (read_bsc_record(pick, &b) == 0 && strnlen(b.variable, sizeof b.variable) >= sizeof b.variable)
        fuzzing::fail("designation not terminated");
      show_bsc_remarks(&chart, 1);
      chart.remarks_sections = 0;
      show_bsc_remarks(&chart, pick);
      break;
    }
    case 1:
      fuzzing::write_file("bsc/rem.txt", body, length);
      show_bsc_remarks_text(pick * 37, "bsc\\rem.txt");
      show_bsc_remarks_text(499, "bsc\\rem.txt");
      break;
    case 2:
      fuzzing::write_file(data_edition < 7 ? "variable/gcvs3.dat" : "variable/gcvs4.dat", body, length);
      (void)find_gcvs_star(record, 1, pick, position);
      show_gcvs_remarks(&chart, 45, 4);
      break;
    case 3: {
      fuzzing::write_file(data_edition < 8 ? "variable/nsv3.dat" : "variable/nsv4.dat", body, length);
      char nsv[NSV_RECORD_BYTES];
      (void)read_nsv_position(nsv, pick, position);
      show_nsv_remarks(&chart, 1);
      break;
    }
    case 4: {
      fuzzing::write_file("variable/xindex.dat", body, length);
      char x[NSV_XINDEX_RECORD_BYTES + 1];
      (void)find_nsv_cross_index(pick, x, sizeof x);
      (void)find_nsv_cross_index(1481 * pick, x, sizeof x);
      break;
    }
    case 5:
      fuzzing::write_file("hd/mhd.idx", body, length);
      fuzzing::write_file("hd/mhd2a.dat", body, length);
      fuzzing::write_file("hd/mhd2b.dat", body, length);
      fuzzing::write_file("hd/mhd1.fit", body, length);
      show_hd_remarks(&chart, pick);
      break;
    case 6:
      fuzzing::write_file("hd/hd_small.dat", body, length);
      fuzzing::write_file("hd/hde.dat", body, length);
      show_hd_remarks(&chart, pick);
      show_hd_remarks(&chart, 1000000 + pick);
      break;
    default:
      if (pick % 2) {
        fuzzing::write_file("variable/var_type.dat", body, length);
        print_var_type_text("EA/DM+BY:", 9);
      } else {
        // The SAO star's indexes of its double-star and PPM records.
        fuzzing::write_file("ppm/sao2wds.idx", body, length);
        fuzzing::write_file("ppm/saoindex", body, length);
        show_sao_remarks(&chart, pick / 2);
      }
      break;
  }
  close_remarks();
  return 0;
}
