// The toolbar chooser's reader of the toolbar file and its rewrite of the
// marks: the first byte gives the marks to write (bit k for button k, then
// repeating), the rest is the file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "ui/menus/toolbar_chooser_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::enter_work_folder();
  if (size < 1) return 0;
  const uint8_t marks = data[0];
  fuzzing::write_file("toolbar.dat", data + 1, size - 1);

  std::FILE* in = std::fopen("toolbar.dat", "rb");
  if (!in) return 0;
  const std::vector<std::string> items = read_toolbar_list(in);
  std::fclose(in);
  if (items.size() > TOOLBAR_LIST_MAX) fuzzing::fail("more buttons listed than allowed");
  std::vector<bool> shown;
  for (const std::string& item : items) {
    if (item.size() < 2 || (item[0] != '*' && item[0] != ' ') || item[1] != ' ')
      fuzzing::fail("a list line without its mark");
    shown.push_back((marks >> (shown.size() % 8)) & 1);
  }

  in = std::fopen("toolbar.dat", "rb");
  std::FILE* out = std::fopen("toolbar.out", "wb");
  if (!in || !out) fuzzing::fail("the fuzz files do not open");
  if (!write_toolbar_marks(in, out, shown)) fuzzing::fail("the rewrite failed");
  std::fclose(in);
  std::fclose(out);
  // Only first characters change: the file keeps its size.
  in = std::fopen("toolbar.out", "rb");
  std::fseek(in, 0, SEEK_END);
  const long written = std::ftell(in);
  std::fclose(in);
  if (written != static_cast<long>(size - 1)) fuzzing::fail("the rewrite changed the file's size");
  return 0;
}
