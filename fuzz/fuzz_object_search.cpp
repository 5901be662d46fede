// The files of the object search by catalogue and by name: the first byte
// of the input chooses the file (0 the supernovae "text\supernov.txt", 1
// the planetary nebulae "nebulae\pln\pk2", 2 the Barnard nebulae
// "text\barnard.doc", 3 the open-cluster aliases "clusters\open\alias.dat",
// 4 the Hipparcos variable names "hipp\hip_va_1" and "_2", 5 the Abell
// nebulae "text\abell.nam", 6 the double-star discoverer codes
// "text\double.nam" with the name index "crossid\namesort.dat", 7 the SAO
// number index "sao\index.sao", which is the SAO records "sao\sao.lmp"
// too), the text up to the first line end is searched for, and so is a
// designation of that catalogue (two SAO numbers, so that the SAO reader's
// one kept record never spares it a read); the rest is the file.
//
// A place found is a place on the sky: a right ascension of the circle and
// a finite declination.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogues/search/object_search.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "ephix/angles.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Catalogue {
  const char* file;   // the bare name, in the working folder
  int32_t code;       // the search code, or 0
  const char* known;  // a designation searched for besides the input's text
};

const Catalogue kCatalogues[] = {
    {"supernov.txt", 0x100B, "1987A"},      {"pk2", 0x1027, "096.4+29.9"}, {"barnard.doc", 0x1029, "33"},
    {"alias.dat", 0x1033, "Collinder 399"}, {"hip_va_1", 0, "R And"},      {"abell.nam", 0x102A, "39"},
    {"double.nam", 0, "STF 1234"},          {"index.sao", 0x1001, "5"},
};

void check_place(int result, const double place[2]) {
  if (result != 0) return;
  if (!(place[0] >= 0.0 && place[0] <= angles::TWO_PI) || !std::isfinite(place[1]))
    fuzzing::fail("a place found that is no place on the sky");
}

void search(const Catalogue& c, const char* text) {
  double place[2] = {0.0, 0.0};
  if (c.code) {
    check_place(find_object(nullptr, c.code, text, place), place);
  } else if (c.file[0] == 'h') {
    const long hip = find_hipparcos_variable_name(text);
    if (hip < -1) fuzzing::fail("a Hipparcos number below -1");
  } else {
    check_place(find_object_by_name(nullptr, text, place), place);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The files live in the working folder alone.
  set_data_dir_list(fuzzing::enter_work_folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Catalogue& c = kCatalogues[data[0] % (sizeof kCatalogues / sizeof kCatalogues[0])];
  const std::string rest = std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t end = rest.find('\n');
  const std::string text = fuzzing::text_of(reinterpret_cast<const uint8_t*>(rest.data()),
                                            end == std::string::npos ? std::min<size_t>(rest.size(), 40) : end);
  const std::string file = end == std::string::npos ? std::string() : rest.substr(end + 1);
  fuzzing::write_file(c.file, file);
  if (c.file[0] == 'h') fuzzing::write_file("hip_va_2", file);
  if (c.file[0] == 'd') fuzzing::write_file("namesort.dat", file);
  const bool sao = c.code == 0x1001;
  if (sao) fuzzing::write_file("sao.lmp", file);

  search(c, text.c_str());
  search(c, c.known);
  if (sao) search(c, "6");

  std::remove(c.file);
  std::remove("hip_va_2");
  std::remove("namesort.dat");
  std::remove("sao.lmp");
  return 0;
}
