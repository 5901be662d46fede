// The readers of the menu bar's files.  The first byte of an input picks
// the reader, the rest is the file: 0 the menu file, 1 the toolbar file, 2
// a toolbar bitmap, 3 a bitmap pack (its entry "zoomin.bmp" looked up and
// decoded), 4 the chart-button file.
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "ui/menus/menu_files.h"

namespace {

// Going through a real file gives the readers a stream they can seek in. The result is null if the
// open fails; otherwise the caller closes it.
std::FILE* file_of(const uint8_t* data, size_t size) {
  fuzzing::write_file("input.dat", data, size);
  return std::fopen("input.dat", "rb");
}

void check_menu(std::FILE* file, bool languages) {
  MenuFileSource source;
  // Each text is just its number in digits, so no language files are needed here.
  source.text = [](int n) { return std::to_string(n); };
  source.language_present = [languages](int) { return languages; };
  int depth = 0;
  for (const MenuEntry& e : read_menu_file(file, source)) {
    // The && lets depth change only on an opening or closing entry. It is raised before the
    // comparison, so exactly MENU_MAX_DEPTH open levels still pass.
    if (e.kind == MENU_OPEN && ++depth > MENU_MAX_DEPTH) fuzzing::fail("pull-downs nest too deep");
    if (e.kind == MENU_CLOSE && --depth < 0) fuzzing::fail("a pull-down closed that was not open");
    if (e.kind == MENU_COMMAND && (e.id <= 0 || e.id == MENU_PRINT_PREVIEW_OLD))
      fuzzing::fail("a command item without a command");
  }
  if (depth != 0) fuzzing::fail("a pull-down left open");
}

// A null image counts as a refused bitmap and passes; only a decoded one is measured.
void check_bitmap(const std::string& bytes, bool night) {
  const QImage image = decode_toolbar_bitmap(bytes, night);
  if (!image.isNull() && (image.width() > TOOLBAR_BITMAP_MAX_SIDE || image.height() > TOOLBAR_BITMAP_MAX_SIDE))
    fuzzing::fail("a toolbar bitmap larger than allowed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t which = data[0];
  ++data;
  --size;
  std::FILE* file = file_of(data, size);
  if (!file) return 0;
  switch (which % 5) {
    // Bit 3 of the same byte is the option: 5 and 10 both pick the menu, but only 10 has languages
    // present.
    case 0: check_menu(file, which & 8); break;
    case 1:
      for (bool earth_map : {false, true}) {
        // The second pass must start at the top again, as the first has moved the file position.
        std::rewind(file);
        for (const ToolbarButton& b : read_toolbar_file(file, earth_map)) {
          if (b.bitmap.empty() || b.bitmap.find(' ') != std::string::npos) fuzzing::fail("a picture name with a blank");
        }
      }
      break;
    case 2: {
      std::string bytes;
      if (read_bitmap_bytes(file, 0, bytes)) check_bitmap(bytes, which & 8);
      break;
    }
    case 3: {
      long bytes = 0;
      const long offset = FindInBitmapPack(file, "zoomin.bmp", &bytes);
      // Here size no longer counts the selector byte, so it is the pack's length. With size 100
      // and offset 60, 40 bytes pass and 41 fail.
      if (bytes > 0 && (offset <= 0 || offset + bytes > static_cast<long>(size)))
        fuzzing::fail("an entry outside the pack");
      std::string picture;
      if (bytes > 0 && std::fseek(file, offset, SEEK_SET) == 0 && read_bitmap_bytes(file, bytes, picture))
        check_bitmap(picture, false);
      break;
    }
    case 4:
      if (read_chart_buttons(file).size() > CHART_BUTTON_MAX) fuzzing::fail("more chart buttons than kept");
      break;
  }
  std::fclose(file);
  return 0;
}
