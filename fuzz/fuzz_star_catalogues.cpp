// The readers of the star catalogue sections: the input becomes, by its
// first byte, one of the files they read (the PPM records, the Hipparcos
// catalogue, the ACT motions, the Tycho extension values, the PPM
// double-star index, a GSC cross-identification index, a sorted annex file,
// the double-star name list and the 1996 double-star records) and is read.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "catalogues/remarks/remarks_writers.h"
#include "catalogues/search/catalogue_readers.h"
#include "catalogues/search/record_lookups.h"
#include "catalogues/stars/tycho_record.h"
#include "datagen/compressed_text_writer.h"
#include "engine/files/data_files.h"
#include "fuzz/fuzz_support.h"

// Runs once before the first input. The subfolders must exist before any input is written, because
// write_file opens by path and creates no folders, and a failed open ends the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& work = fuzzing::enter_work_folder();
  for (const char* folder : {"ppm", "hipp", "wds", "sorted"}) std::filesystem::create_directories(work + "/" + folder);
  set_data_dir_list(fuzzing::source_data_folder());
  // A 2001 double-star record for the name list to be written into.
  std::string record(102, ' ');
  // The name fills offsets 11 to 17 of a record of 102 blanks. The file is written here once and
  // no input replaces it.
  std::memcpy(record.data() + 11, "STF 123", 7);
  const auto bytes = datagen::encode_compressed_text_file({record});
  fuzzing::write_file("wds/wds2001.dat", bytes.data(), bytes.size());
  return 0;
}

// The first byte carries two choices: its remainder by 9 picks the file and its quotient, 0 to 28,
// varies the record asked for. Byte 20 gives case 2 with pick 2, so the ACT reader is asked for
// region 2, number 3.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  const int pick = data[0] / 9;
  switch (data[0] % 9) {
    case 0: {
      fuzzing::write_file("ppm/ppm.dat", body, length);
      uint8_t record[PPM_RECORD_BYTES];
      for (long n : {1L, 2L, 3L + pick}) {
        // The record starts uninitialised, so a position is computed from it only after a lookup
        // that succeeded.
        if (find_ppm(record, n) >= 0) {
          double out[2];
          ppm_position_at_date(out, record, 2460000.5);
        }
      }
      break;
    }
    case 1: {
      fuzzing::write_file("hipp/hip_comp.dat", body, length);
      char record[HIP_RECORD_BUFFER];
      double position[2];
      for (long n : {1L, 2L, 1L + pick}) {
        // strnlen stops at the buffer's size, so a missing NUL shows as a length equal to it
        // without reading beyond. A failed read promises nothing about the buffer.
        if (read_hip_record(n, record, position) == 0 && strnlen(record, sizeof record) >= sizeof record)
          fuzzing::fail("a Hipparcos record is not terminated");
      }
      break;
    }
    case 2: {
      fuzzing::write_file("act.dat", body, length);
      ActRecord act;
      for (int region : {1, 2, 9537, pick}) (void)read_act_record(region, 1 + pick % 3, &act);
      break;
    }
    case 3: {
      fuzzing::write_file("hipp/tyc_ext.dat", body, length);
      TychoStar star;
      // Cleared once, not per region, so a later read starts from what an earlier one left.
      std::memset(&star, 0, sizeof star);
      for (int region : {1, 2, 9537, pick}) (void)read_tycho_extension(region, 1 + pick % 3, &star);
      break;
    }
    case 4:
      fuzzing::write_file("wds/ppm2wds.idx", body, length);
      for (long n : {0L, 1L, 100L, 1000L * pick}) (void)find_ppm_double(n);
      break;
    case 5:
      fuzzing::write_file("ppm/gsc2ppm.idx", body, length);
      for (int region : {1, 2, 9537, pick}) (void)find_gsc_cross_reference("ppm\\gsc2ppm.idx", region, 1, 150);
      break;
    case 6: {
      fuzzing::write_file("sorted/annex", body, length);
      char small[8], large[200];
      for (const char* key : {"     1", "    10", "999999", ""}) {
        (void)search_sorted_text_file("sorted\\annex", small, sizeof small, key);
        // The result is ignored on purpose: the buffer starts uninitialised, and must hold a NUL
        // even when no line matches or the line is longer than 7 characters.
        if (strnlen(small, sizeof small) >= sizeof small) fuzzing::fail("the buffer is not terminated");
        (void)search_sorted_text_file("sorted\\annex", large, sizeof large, key);
        if (strnlen(large, sizeof large) >= sizeof large) fuzzing::fail("the buffer is not terminated");
      }
      break;
    }
    case 7:
      fuzzing::write_file("double.nam", body, length);
      // Record 1 is the blank one stored at start-up, so only the name list varies between inputs.
      show_wds2001_remarks(1);
      break;
    default:
      fuzzing::write_file("wds/wdscat.dat", body, length);
      for (long r : {1L, 2L, 1L + pick}) show_wds96_remarks(r);
      break;
  }
  return 0;
}
