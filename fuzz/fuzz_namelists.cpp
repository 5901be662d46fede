// The list files, the hotkey file and the line sort: the input is a list
// file read for the list picker (its first byte picks the column and the
// width), the hotkey file, a change file merged into a record file, and a
// file whose lines are sorted in place.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/text/name_lists.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories(fuzzing::enter_work_folder() + "/text");
  set_data_dir_list(fuzzing::source_data_folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int column = data[0] % 64;
  const int width = 1 + data[0] / 4 % 80;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;

  fuzzing::write_file("text/list.nam", body, length);
  int count = -1;
  if (char** list = load_name_list("list.nam", column, width, &count)) {
    for (int k = 0; k < count; ++k) {
      if (std::strlen(list[k]) > static_cast<size_t>(width)) fuzzing::fail("an entry is wider than asked");
    }
    MEM_FREE(list);
  }

  fuzzing::write_file("text/hotkey.dat", body, length);
  if (HotkeyEntry* table = load_hotkey_table()) {
    int n = 0;
    while (table[n].key != 0) ++n;
    if (n > MAX_HOTKEYS) fuzzing::fail("the hotkey table grew past its cap");
    MEM_FREE(table);
  }

  fuzzing::write_file("toolbar.dat", "0002\r\n 10                        ten\r\n 12                        twelve\r\n");
  fuzzing::write_file("tool_add.dat", body, length);
  int unapplied = 0;
  (void)merge_record_file("toolbar.dat", "tool_add.dat", &unapplied);

  fuzzing::write_file("sorted.txt", body, length);
  if (std::FILE* file = std::fopen("sorted.txt", "rb+")) {
    if (sort_file_lines(file, 1 + data[0], data[0] % 3, column % 8 - 1) == 0) {
      std::fseek(file, 0, SEEK_END);
      if (std::ftell(file) != static_cast<long>(length)) fuzzing::fail("sorting changed the file's length");
    }
    std::fclose(file);
  }
  return 0;
}
