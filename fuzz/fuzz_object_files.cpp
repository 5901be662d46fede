// The files behind the element editor, the user objects, the CCD frame and
// the overlay settings: the first byte chooses the record to replace and
// whether the user list is sorted (and the user object marked), the rest is written as "comets.dat",
// "user_obj.nam" and the camera list, and taken as an overlay list.  Every
// rewrite must leave a file that reads back with the count it wrote; the
// editor's fields of an element line format as a record again; an overlay
// record keeps its length and the columns between its fields.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/data_files.h"
#include "fuzz/fuzz_support.h"
#include "ui/dialogs/object_files.h"

namespace {

// The count line of a file, -1 when it does not open.
int count_line(const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (!file) return -1;
  int count = -1;
  if (std::fscanf(file, "%d", &count) != 1) count = -1;
  std::fclose(file);
  return count;
}

// A file's bytes; empty when it does not open.
std::string whole_file(const char* name) {
  std::string text;
  if (std::FILE* file = std::fopen(name, "rb")) {
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
    std::fclose(file);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    // The month names come from the language file of the data tree.
    set_data_dir_list(fuzzing::source_data_folder());
    // The files are written and rewritten for every input: in a folder in
    // memory, so that their flushes cost no disk work.
    fuzzing::enter_memory_work_folder();
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  const int index = (data[0] & 0x7F) - 1;
  const bool unsorted = data[0] & 0x80;
  fuzzing::write_file("comets.dat", data + 1, size - 1);
  fuzzing::write_file("user_obj.nam", data + 1, size - 1);
  std::filesystem::create_directories("text");
  fuzzing::write_file("text/ccds.nam", data + 1, size - 1);

  // The element file: every record formats again, and a save replaces or
  // appends one.
  CometEntry entry;
  entry.name = "C/2026 F1 (Fuzz)";
  entry.date = "12.5 March 2026";
  entry.q = 1.5;
  entry.e = 0.9;
  std::string line;
  int held = 0;
  while (held < 4096 && read_comet_record(held, line)) {
    if (format_comet_record(entry, line).size() < 41) fuzzing::fail("a record lost its name field");
    CometEntry shown;
    if (comet_entry_from_line(line, shown)) {
      if (shown.name.size() > 41) fuzzing::fail("an editor name beyond its columns");
      if (format_comet_record(shown, "").size() < 41) fuzzing::fail("the editor's fields do not format");
    }
    ++held;
  }
  if (write_comet_record(entry, index) == 0) {
    const int expected = index >= 0 && index < held ? held : held + 1;
    if (count_line("comets.dat") != expected) fuzzing::fail("the element file's count is not its records'");
    if (delete_comet_record(0) == 0 && count_line("comets.dat") != expected - 1)
      fuzzing::fail("a delete did not lower the count");
  }

  // Marking a user object changes one blank into '*' and nothing else.
  const std::string before(reinterpret_cast<const char*>(data + 1), size - 1);
  const int marked = mark_user_object(index);
  const std::string after = whole_file("user_obj.nam");
  if (after.size() != before.size()) fuzzing::fail("marking changed the file's length");
  size_t changed = 0;
  for (size_t k = 0; k < after.size() && k < before.size(); ++k) {
    if (after[k] == before[k]) continue;
    ++changed;
    if (before[k] != ' ' || after[k] != '*') fuzzing::fail("marking wrote something else than '*' over a blank");
  }
  if (changed != (marked == 0 ? 1u : 0u)) fuzzing::fail("marking changed a byte count other than its result says");
  fuzzing::write_file("user_obj.nam", data + 1, size - 1);

  // The user objects: positions read back, an added object raises the count.
  std::vector<std::string> records;
  if (read_user_objects(records)) {
    for (const std::string& r : records) {
      double ra = 0, dec = 0;
      user_object_position(r, ra, dec);
    }
    const std::string text = user_object_text("Fuzz object", -1.0, 0.5);
    if (text.size() != 57) fuzzing::fail("a user object is not 57 columns");
    if (add_user_object(text, unsorted) == 0) {
      std::vector<std::string> after;
      if (!read_user_objects(after) || after.size() != records.size() + 1)
        fuzzing::fail("an added user object is not counted");
      if (delete_user_object(0) != 0) fuzzing::fail("the first user object cannot be deleted");
    }
  }

  // The overlay list: the record of a name, edited in place.
  const std::string list(reinterpret_cast<const char*>(data + 1), size - 1);
  for (const char* name : {"constlin", "", "x"}) {
    OverlayListRecord record;
    if (!find_overlay_record(list, name, record)) continue;
    std::string edited = list;
    set_overlay_record(edited, record.offset, !record.on, record.low * 10.0, record.high + 1e6);
    if (edited.size() != list.size()) fuzzing::fail("an overlay record changed its length");
    if (edited[record.offset + 48] != list[record.offset + 48]) fuzzing::fail("column 48 was overwritten");
    if (edited.compare(0, record.offset, list, 0, record.offset) != 0) fuzzing::fail("a record before it changed");
  }

  // The camera list.
  for (const CcdCamera& camera : read_camera_list()) {
    double width = 0, height = 0;
    camera_field(camera, 100.0, true, width, height);
    if (camera.name.size() > 32) fuzzing::fail("a camera name beyond its columns");
  }
  return 0;
}
