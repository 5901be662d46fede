// The event tables: the index "event/events.dat" and the tables it names,
// and the working folder's own tables, as the pick list and the copy into
// the remarks file read them.  The input's first byte says where the index
// ends and the table begins.  The pick list's count matches its lines; the
// copy holds the table's lines that do not begin with ';', without '^'.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/files/data_files.h"
#include "fuzz/fuzz_support.h"
#include "solar/events/event_tables.h"

namespace {

std::string read_text(const char* name) {
  std::string text;
  if (std::FILE* f = std::fopen(name, "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& work = fuzzing::enter_work_folder();
  std::filesystem::create_directories(work + "/data/event");
  set_data_dir_list(work + "/data");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t split = 1 + std::min<size_t>(data[0], size - 1);
  fuzzing::write_file("data/event/events.dat", data + 1, split - 1);
  fuzzing::write_file("data/event/a.etb", data + split, size - split);
  fuzzing::write_file("own.etb", data + split, size - split);

  const int count = list_event_tables();
  const std::string list = read_text("z.nam");
  if (list.size() < 5 || std::stoi(list.substr(0, 4)) != count) fuzzing::fail("count line differs from the count");
  int lines = 0;
  for (size_t k = 5; k < list.size(); ++k) lines += list[k] == '\n';
  // A title holds no line end of its own, so each entry is one line.
  if (lines != count) fuzzing::fail("an entry of the pick list is not one line");

  // The table's lines that do not begin with ';', each ended by its line end.
  const std::string table(reinterpret_cast<const char*>(data + split), size - split);
  size_t kept_line_ends = 0;
  for (size_t start = 0; start < table.size();) {
    const size_t end = table.find('\n', start);
    if (end == std::string::npos) break;
    if (table[start] != ';') ++kept_line_ends;
    start = end + 1;
  }
  for (const char* path : {"event/a.etb", "own.etb"}) {
    if (copy_event_table(path) != 0) fuzzing::fail("a table that is there was not copied");
    const std::string copied = read_text("remarks.txt");
    if (copied.size() > table.size()) fuzzing::fail("the copy is longer than the table");
    if (copied.find('^') != std::string::npos) fuzzing::fail("a mark went into the remarks file");
    if (copied.find('\0') != std::string::npos) fuzzing::fail("a zero byte went into the remarks file");
    if (static_cast<size_t>(std::count(copied.begin(), copied.end(), '\n')) != kept_line_ends)
      fuzzing::fail("the copy has other lines than the table's without ';'");
  }
  return 0;
}
