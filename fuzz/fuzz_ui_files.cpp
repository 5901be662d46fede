// The window program's readers of its own files, on the offscreen
// platform: the first byte of the input chooses the file the rest becomes,
// the others are the shipped ones:
//   0  the menu file "text\win_menu.dat", built into a menu bar;
//   1  the toolbar file "text\toolbar.dat": its buttons appended to the menu
//      bar with their pictures, then listed and written back by the toolbar
//      chooser (answered with OK);
//   2  the first bitmap pack "text\bitmaps.lmp", which the shipped toolbar's
//      pictures come from (else a pack of two of them of the data writers);
//   3  the chart-button file "legend.dat", whose buttons are looked up;
//   4  the hint file "text\etoolbar.dat", whose hints of a few buttons are
//      asked for;
//   5  the pending toolbar additions "tool_add.dat", merged into the
//      toolbar file as the program does at start-up.
#include <QApplication>
#include <QByteArray>
#include <QMenuBar>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "datagen/bitmap_pack_writer.h"
#include "datagen/image_writer.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/name_lists.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/qt_application.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs/toolbar_dialog.h"
#include "ui/forms/dialog_services.h"
#include "ui/menus/menu_bar.h"
#include "ui/commands/view_commands.h"
#include "ui/commands/mouse.h"
#include "ui/application.h"
#include "ui/window/window_state.h"

namespace {

const char* const kFiles[] = {"win_menu.dat", "toolbar.dat", "bitmaps.lmp", "legend.dat", "etoolbar.dat", "tool_add.dat"};
std::string data_folder;
// A pack of two of the shipped toolbar's pictures (the data tree holds no
// pack; the build makes one).
std::string pack;
std::string picture;

// One input: the file of that kind with those bytes, read as the program
// reads it.
void read_files(int kind, const uint8_t* bytes, size_t size) {
  // The working folder's copies go: the shipped files serve, but for the
  // one the input becomes.
  for (const char* file : kFiles) std::remove(file);
  std::remove(MERGE_RESULT_FILE);
  if (kind != 2) fuzzing::write_file("bitmaps.lmp", pack);
  // The picture of a button named with '$' ("text\picture.bmp").
  fuzzing::write_file("picture.bmp", picture);
  fuzzing::write_file(kFiles[kind], bytes, size);
  MenuFileName = DEFAULT_MENU_FILE;
  ToolbarMode = 1;

  switch (kind) {
    case 0:
    case 1:
    case 2: {
      QMenuBar bar;
      (void)BuildMenuBar(&bar);
      (void)AppendToolbarItems(&bar);
      if (kind == 1) {
        set_dialog_script([](const DialogRequest&) {
          DialogAnswer answer;
          answer.ok = true;
          return answer;
        });
        ToolbarDialog chooser;
        (void)chooser.run();
        set_dialog_script({});
      }
      LoadToolbarBitmap(nullptr);
      break;
    }
    case 3: {
      int left = 0, right = 0, middle = 0;
      for (int id : {1, 2, 3, 5, 8, 13, 100, 1000}) (void)LookupLegendButton(id, &left, &right, &middle);
      LookupLegendButton(-9999, nullptr, nullptr, nullptr);
      break;
    }
    case 4:
      for (int id : {2002, 2057, 2101, 32771, 7}) (void)hover_hint_text(id, id + 1, 0);
      break;
    default:
      copy_file("toolbar.dat", data_folder + "/text/toolbar.dat");
      merge_pending_toolbar_additions();
      if (!std::filesystem::exists("toolbar.dat")) fuzzing::fail("the toolbar file went with the merge");
      break;
  }
}

}  // namespace

// The font configuration library keeps what it finds for a character in
// caches of its own that the leak checker cannot follow; its blocks are no
// leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  fuzzing::start_application<QApplication>("fuzz_ui_files");
  fuzzing::start_chart();
  data_folder = fuzzing::source_data_folder();
  LANGUAGE_LETTER = 'e';
  const std::string bmp = datagen::bmp_file_bytes(3, 2, {0xFFFFFF, 0x4080C0}, {0, 1, 0, 1, 1, 1});
  pack = datagen::bitmap_pack_bytes({{"north.bmp", bmp}, {"zoomin.bmp", bmp}});
  picture = bmp;
  // Each kind once with the shipped files, so that what Qt loads on its
  // first use (fonts, styles) is loaded before the inputs come.
  const std::string shipped[6] = {testing_support::read_file(data_folder + "/text/win_menu.dat"),
                                  testing_support::read_file(data_folder + "/text/toolbar.dat"), pack,
                                  testing_support::read_file(data_folder + "/legend.dat"),
                                  testing_support::read_file(data_folder + "/text/toolbar.dat"), "0\r\n"};
  for (int kind = 0; kind < 6; ++kind)
    read_files(kind, reinterpret_cast<const uint8_t*>(shipped[kind].data()), shipped[kind].size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  read_files(data[0] % 6, data + 1, size - 1);
  return 0;
}
