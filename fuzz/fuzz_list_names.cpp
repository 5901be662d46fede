// The translation of the names of the mark and overlay lists: the first
// byte of the input chooses the language letter, the rest is, split at the
// first two NULs, the name table "text/swapname.dat", the mark list
// "marks.nam" and the overlay list "overlays.nam".
//
// Names are exchanged for names of the same width in place, so a list that
// is rewritten keeps its length and its every line end.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<size_t> line_ends(const std::string& text) {
  std::vector<size_t> ends;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ends.push_back(i);
  }
  return ends;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  set_data_dir_list(fuzzing::enter_work_folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int letter = "efgdsijm"[data[0] % 8];
  std::string parts[3];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (size_t from = 0, k = 0; k < 3; ++k) {
    const size_t end = k < 2 ? rest.find('\0', from) : std::string::npos;
    parts[k] = rest.substr(std::min(from, rest.size()), end == std::string::npos ? std::string::npos : end - from);
    if (end == std::string::npos) break;
    from = end + 1;
  }
  fuzzing::write_file("swapname.dat", parts[0]);
  fuzzing::write_file(MARK_LIST_FILE, parts[1]);
  fuzzing::write_file(OVERLAY_LIST_FILE, parts[2]);

  if (translate_list_names(letter) != 0) fuzzing::fail("the name table was written but did not read");
  for (int k = 1; k < 3; ++k) {
    const std::string after = testing_support::read_file(k == 1 ? MARK_LIST_FILE : OVERLAY_LIST_FILE);
    if (after.size() != parts[k].size() || line_ends(after) != line_ends(parts[k]))
      fuzzing::fail("a translated list changed its length or its lines");
  }
  return 0;
}
