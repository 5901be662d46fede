// The readers and writers of the deep-sky sections: the input becomes, by
// its first byte, one of the files they read (the PGC files and index, the
// RC3 files, the NGC 2000 records, the SAC lists, the cross-catalogue index,
// the UGC, MCG and ESO-Uppsala files, the nebula and cluster catalogues, the
// planetary-nebula and nebula lists, an image file, the plate catalogues
// and plate lists, a surface-feature file and the field logs), which is
// searched and written into a remarks file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "catalogues/images/image_layer.h"
#include "catalogues/remarks/remarks_writers.h"
#include "catalogues/search/catalogue_readers.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/text/remarks.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"

namespace {

// The one record every case works on. It outlives each input, so whatever a search stores in it
// stays there until the next run clears it.
ChartInfo chart;

// Mode "wb" empties the file, so the remarks of one input never pile up on those of the last. A
// failed open leaves REMARKS_FILE null, which close_remarks allows for.
void open_remarks() { REMARKS_FILE = std::fopen("remarks.txt", "wb"); }
void close_remarks() {
  if (REMARKS_FILE) std::fclose(REMARKS_FILE);
  REMARKS_FILE = nullptr;
}

// A writer's section with its bits cleared first.
template <typename F>
void section(F write) {
  // Some cases run two or more writers on the same chart. Without this reset, bits left by the
  // first would still be set when the next begins.
  chart.remarks_sections = 0;
  write();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& work = fuzzing::enter_work_folder();
  // create_directories also makes the parents: "clusters/open" provides "clusters" for
  // globular.dat, and "nebulae/hii" provides "nebulae" for neb.dat. A case that writes into a new
  // folder needs it added here.
  for (const char* folder :
       {"pgc", "galaxies/rc3", "galaxies/ugc", "galaxies/mercg", "galaxies/esoupp", "galaxies/clusters", "ngc2000",
        "sac", "nebulae/hii", "nebulae/ldn", "nebulae/lbn", "nebulae/pln", "nebulae/reflect", "clusters/open",
        "realsky", "vsop", "ngcic/fieldlog", "text"})
    std::filesystem::create_directories(work + "/" + folder);
  set_data_dir_list("@;" + fuzzing::source_data_folder());
  register_catalogue_remarks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is nothing to choose a case by. One byte is enough: the body is
  // then empty and the case writes empty files.
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  // The date and epoch have to be set after this, as it wipes the whole record.
  std::memset(&chart, 0, sizeof chart);
  chart.jd = epochs::J2000_JD;
  chart.default_epoch = 2000.0;
  chart.default_epoch_kind = 'J';
  // The low four bits of the first byte choose the case, the high four give a number from 1 to 16.
  // For example, 0x35 runs case 5 with pick 4.
  const long pick = 1 + data[0] / 16;
  open_remarks();
  switch (data[0] % 16) {
    case 0: {
      // data_edition lies outside the chart, so the memset does not reset it; each PGC case sets
      // its own.
      data_edition = 8;
      fuzzing::write_file("pgc/pgc.idx", body, length);
      (void)find_pgc_index(pick);
      fuzzing::write_file("pgc/comp_pgc.dat", body, length);
      char record[PGC_RECORD_BUFFER_BYTES];
      double position[2];
      // strnlen stops at the buffer's end and returns its full size when no zero byte was found.
      // Only a successful read is checked, because the buffer starts uninitialised.
      if (read_pgc_record(pick, record, position) == 0 && strnlen(record, sizeof record) >= sizeof record)
        fuzzing::fail("PGC record not terminated");
      section([&] { show_pgc_remarks(&chart, pick); });
      break;
    }
    // The edition follows from the case, not from pick: data[0] % 2 is the lowest bit of the case
    // number, so cases 1 and 3 use edition 7 and case 2 uses 6.
    case 1:
    case 2:
    case 3:
      // The older sources in turn: each is a file that the one before it
      // would have been read in place of.
      data_edition = 6 + data[0] % 2;
      fuzzing::write_file(data[0] % 16 == 1 ? "pgc/comp_pgc.dat" : data[0] % 16 == 2 ? "pgc/tablep.dat" : "pgc/pgc.dat",
                          body, length);
      fuzzing::write_file("galaxies/rc3/comp_rc3.dat", body, length);
      fuzzing::write_file("galaxies/rc3/rc39b.00", body, length);
      section([&] { show_pgc_remarks(&chart, pick); });
      section([&] { show_pgc_remarks(&chart, 1); });
      break;
    case 4:
      fuzzing::write_file("ngc2000/ngc2000.dat", body, length);
      fuzzing::write_file("sac/ngc_rem.txt", body, length);
      fuzzing::write_file("ngc2000/ngc2cats.idx", body, length);
      section([&] { show_ngc2000_notes(&chart, pick); });
      // These numbers, 10001 to 10016, lie above the last NGC number, 7840.
      section([&] { show_ngc2000_notes(&chart, 10000 + pick); });
      break;
    case 5:
      fuzzing::write_file(data[0] & 0x10 ? "sac/sac_60.dat" : "sac/sac_72.dat", body, length);
      section([&] { show_ngc2000_notes(&chart, 1 + pick % 7840); });
      // Removed so that a later input choosing sac_72.dat does not find this file beside it.
      // Removing a file that is not there is no error.
      std::filesystem::remove("sac/sac_60.dat");
      break;
    case 6:
      fuzzing::write_file("galaxies/ugc/ugc.dat", body, length);
      fuzzing::write_file("galaxies/esoupp/esoupp.dat", body, length);
      section([&] { show_ugc_remarks(&chart, pick); });
      section([&] { show_eso_remarks(&chart, pick * 37, 1, 1); });
      break;
    case 7:
      fuzzing::write_file("galaxies/mercg/comp_mcg.idx", body, length);
      fuzzing::write_file("galaxies/mercg/comp_mcg.dat", body, length);
      // With pick from 1 to 16 the first number runs from -4 to 11, so negative values and zero
      // are tried too.
      section([&] { show_mcg_remarks(&chart, static_cast<int>(pick % 21) - 5, 1, 1); });
      break;
    case 8: {
      static const char* const kFiles[] = {"nebulae/hii/hii.fit",         "nebulae/ldn/ldn.fit",
                                           "nebulae/lbn/lbn.fit",         "nebulae/pln/pln.fit",
                                           "nebulae/reflect/reflect.fit", "galaxies/clusters/richclus.dat",
                                           "galaxies/clusters/zwicky.dat"};
      // Runs parallel to kFiles: the code at k goes with the file at k, and the modulus 7 must
      // match both lengths. A pick of 9 gives k = 2, so lbn.fit is searched with code 3.
      static const int kCodes[] = {1, 2, 3, 4, 6, 7, 8};
      const size_t k = static_cast<size_t>(pick) % 7;
      fuzzing::write_file(kFiles[k], body, length);
      chart.found.number = static_cast<int32_t>(pick);
      // At most 16000048, which fits in 32 bits.
      chart.found.aux[2] = static_cast<int32_t>(pick) * 1000003;
      section([&] { show_deepsky_remarks(&chart, kCodes[k], pick); });
      break;
    }
    case 9:
      fuzzing::write_file("clusters/globular.dat", body, length);
      fuzzing::write_file(data[0] & 0x10 ? "clusters/open/openclu2.dat" : "clusters/open/openclus.dat", body, length);
      section([&] { show_deepsky_remarks(&chart, 30, pick); });
      section([&] { show_deepsky_remarks(&chart, 200, 1); });
      break;
    case 10:
      fuzzing::write_file("nebulae/pln/pk2", body, length);
      // The last name carries a number too large for a 32-bit integer.
      for (const char* name : {"NGC 6543", "IC 418", "PK 064.7+05.0", "M 57", "M 999999999999"})
        section([&] { show_pk_remarks(&chart, name); });
      break;
    case 11:
      fuzzing::write_file("nebulae/neb.dat", body, length);
      section([&] { show_nebula_list_remarks(&chart, pick); });
      break;
    case 12:
      fuzzing::write_file("image.fit", body, length);
      std::strcpy(chart.found.text, "image.fit");
      // A single writer call needs no section(), since the memset has already cleared the bits.
      show_image_header(&chart);
      break;
    case 13:
      fuzzing::write_file("realsky/south.cat", body, length);
      fuzzing::write_file("realsky/possi.cat", body, length);
      chart.found.aux[1] = static_cast<int32_t>(pick);
      // The sign puts the place north or south of the equator; the plate search below uses the
      // same declination.
      chart.found.dec = data[0] & 0x10 ? -0.5 : 0.5;
      show_realsky_plate_remarks(&chart);
      // The same bytes as the plate lists, searched for the plate nearest
      // the place.
      fuzzing::write_file("hi_comp.lis", body, length);
      fuzzing::write_file("hi_coms.lis", body, length);
      {
        char record[PLATE_RECORD_SIZE + 1];
        const double position[2] = {1.0, chart.found.dec};
        double centre[2];
        // The buffer has one byte more than a record, so a length above PLATE_RECORD_SIZE means no
        // terminator anywhere in it. A negative result is not checked.
        if (find_realsky_plate(record, position, centre) >= 0 && strnlen(record, sizeof record) > PLATE_RECORD_SIZE)
          fuzzing::fail("a plate record not terminated");
      }
      break;
    case 14: {
      fuzzing::write_file("vsop/planet04.fea", body, length);
      FoundObject f{};
      f.number = 4;
      // f starts zeroed and its last byte is never copied over, so the name stays terminated
      // however long the body is. This first search looks for the file's own opening bytes.
      std::memcpy(f.text, body, std::min(length, sizeof f.text - 1));
      show_planet_feature_remarks(&chart, &f);
      std::strcpy(f.text, "Olympus Mons");
      show_planet_feature_remarks(&chart, &f);
      break;
    }
    default: {
      fuzzing::write_file("ngcic/fieldlog/flg.dat", body, length);
      fuzzing::write_file("ngcic/fieldlog/ori.txt", body, length);
      std::filesystem::remove("flg.dat");  // the working-folder copy of the index
      const double position[2] = {4.8, -0.09};
      show_observer_notes(position, "NGC 1976");
      print_wrapped_line(fuzzing::text_of(body, length).c_str());
      break;
    }
  }
  // Every case leaves the switch by break to reach this. A return inside a case would leave the
  // file open, and the next open_remarks would overwrite its handle.
  close_remarks();
  return 0;
}
