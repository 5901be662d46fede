/*
 * Edits list files of fixed-length records by loading the whole file into a List, changing it in
 * memory and writing it back through platform::rewrite_file. The count line sets the record
 * length, so a record must be exactly as long as that line, line end included. Adding and removing
 * run read_list, change the records and finish with write_list, which renews the count and sorts;
 * the field edit writes the records back in the order read. The block-wise file writer at the end
 * shares nothing with the lists.
 */
#include "catalogues/user/overlay_mark_lists.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/sky/chart_time.h"
#include "engine/text/name_lists.h"
#include "engine/text/text_formats.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"

namespace {

// Columns count from 0: the file name fills 0..11, 13 holds '*' or a blank, and the display name
// starts at 15. In a marks list the name may run up to the '!' in column 51; in other lists it
// ends before the field size at 45.
constexpr size_t kNameColumn = 15;
constexpr size_t kMarkFlagColumn = 51;
constexpr size_t kCountLineLimit = 79;

// A list file in memory: its count line and its records, each with its
// line end.
struct List {
  // Its length is the record length, so edits to it must replace characters one for one.
  std::string count_line;
  std::vector<std::string> records;  // the first `count` records of the file
  size_t record_length = 0;
  int count = 0;
};

// The first letter after the last backslash decides alone, in either case.
bool is_marks(const char* list_name) {
  const char* base = std::strrchr(list_name, '\\');
  base = base ? base + 1 : list_name;
  return std::tolower(static_cast<unsigned char>(base[0])) == 'm';
}

// Reads the count line and count records; false when the file does not
// open or its count line is not one.
bool read_list(const char* list_name, List& list) {
  std::FILE* f = platform::open_file(list_name, "rb");
  if (!f) return false;
  char line[kCountLineLimit + 1];
  bool ok = std::fgets(line, sizeof line, f) != nullptr;
  if (ok) {
    list.count_line = line;
    list.record_length = list.count_line.size();
    list.count = std::atoi(line);
    // fgets stops after 79 characters, so a longer count line arrives without its line feed and is
    // refused here.
    ok = list.record_length > kMarkFlagColumn + 1 && list.count >= 0 && list.count_line.back() == '\n';
  }
  std::vector<char> record(list.record_length);
  for (int i = 0; ok && i < list.count; ++i) {
    // A partial record at the end of the file counts as absent.
    if (std::fread(record.data(), 1, record.size(), f) != record.size()) {
      // A count above the records present: the list holds what it has.
      list.count = i;
      break;
    }
    list.records.emplace_back(record.data(), record.size());
  }
  std::fclose(f);
  if (!ok) debug_log("List %s: no count line", list_name);
  return ok;
}

// These leading records are left out of the sort, and remove_list_entry refuses their indexes.
int fixed_records(const char* list_name) { return is_marks(list_name) ? 2 : 4; }

// Sorts the records after the fixed ones on the display name and writes
// the list, count line first.
bool write_list(const char* list_name, List& list) {
  // min keeps the start of the sort inside the vector when the list is shorter than its fixed
  // part.
  const int fixed = std::min(fixed_records(list_name), list.count);
  // The key runs from column 15 to the end of the record, so between equal names the columns
  // behind them decide. Case is ignored, and full ties keep their order.
  std::stable_sort(list.records.begin() + fixed, list.records.end(), [](const std::string& a, const std::string& b) {
    const std::string ka = a.size() > kNameColumn ? a.substr(kNameColumn) : std::string();
    const std::string kb = b.size() > kNameColumn ? b.substr(kNameColumn) : std::string();
    return strcasecmp(ka.c_str(), kb.c_str()) < 0;
  });
  char count[16];
  // The count overwrites exactly four characters, 12 as "0012", so the count line keeps its length
  // and with it the record length.
  std::snprintf(count, sizeof count, "%04d", std::clamp(list.count, 0, 9999));
  list.count_line.replace(0, 4, count);
  std::string error;
  const bool ok = platform::rewrite_file(
      list_name,
      [&](std::FILE* out) {
        std::fputs(list.count_line.c_str(), out);
        for (const std::string& r : list.records) std::fwrite(r.data(), 1, r.size(), out);
        return true;
      },
      &error);
  if (!ok) debug_log("Cannot rewrite %s: %s", list_name, error.c_str());
  return ok;
}

// The field size v (hundredths of a degree) in three characters.
std::string field_width_text(long v) {
  char text[16];
  // Digits are cut, not rounded: 12345 gives "123", 1234 gives " 12", 259 gives "2.5" and 50 gives
  // ".50". The result must be three characters, as it replaces three in a record.
  if (v >= 100000) std::snprintf(text, sizeof text, "999");  // 1000 degrees and more do not fit
  else if (v >= 1000) std::snprintf(text, sizeof text, "%3ld", v / 100);
  else if (v >= 100) std::snprintf(text, sizeof text, "%ld.%ld", v / 100, (v / 10) % 10);
  else std::snprintf(text, sizeof text, ".%02ld", v < 0 ? 0 : v);
  return text;
}

}  // namespace

int add_list_entry(char* entry, size_t size, const char* list_name, const char* display_name) {
  if (!entry || size == 0 || !list_name || !display_name) return -1;
  List list;
  if (!read_list(list_name, list)) return -1;
  const bool marks = is_marks(list_name);
  const size_t name_length = std::strlen(display_name);
  // 36 characters for a mark, 30 for an overlay.
  const size_t name_room = (marks ? kMarkFlagColumn : 45) - kNameColumn;
  if (marks) {
    for (const std::string& r : list.records) {
      // A matching beginning is not enough, since "Moon" also begins "Moon base"; the name columns
      // behind it must be blank too.
      if (r.size() < kMarkFlagColumn || strncasecmp(r.c_str() + kNameColumn, display_name, name_length) != 0) continue;
      bool rest_blank = true;
      for (size_t c = kNameColumn + name_length; c < kMarkFlagColumn; ++c) rest_blank = rest_blank && r[c] == ' ';
      if (!rest_blank) continue;
      const size_t blank = r.find(' ');
      const std::string file = r.substr(0, std::min(blank, size_t{12}));
      std::snprintf(entry, size, "%s", file.c_str());
      return 0;
    }
  }
  char file[64];
  std::snprintf(file, sizeof file, "%s", entry);
  if (make_unique_file_name(display_name, file, sizeof file) == 0) return -1;
  std::snprintf(entry, size, "%s", file);
  const std::string line_end = list.count_line.size() >= 2 && list.count_line[list.count_line.size() - 2] == '\r'
                                   ? std::string("\r\n")
                                   : std::string("\n");
  // The blank body is shorter by the line end, so that body and line end together make up
  // record_length.
  std::string record(list.record_length - line_end.size(), ' ');
  const std::string name12 = std::string(file).substr(0, 12);
  record.replace(0, name12.size(), name12);
  record[13] = '*';
  // The same number of characters goes out and in, so a long name is cut and the columns behind it
  // do not shift.
  record.replace(kNameColumn, std::min(name_length, name_room), display_name, std::min(name_length, name_room));
  // An overlay gets its two field sizes instead, "180" at column 45 and "0.0" at 49, the columns
  // that edit_overlay_list_field rewrites.
  if (marks) record[kMarkFlagColumn] = '!';
  else record.replace(45, 7, "180 0.0");
  list.records.push_back(record + line_end);
  ++list.count;
  debug_log("Adding line to '%s': %d entries, reclen %d", list_name, list.count, static_cast<int>(list.record_length));
  return write_list(list_name, list) ? 0 : -1;
}

int remove_list_entry(const char* list_name, int index) {
  if (!list_name) return -1;
  List list;
  if (!read_list(list_name, list)) return -1;
  if (index < fixed_records(list_name) || index >= list.count) return -1;
  std::string file = list.records[static_cast<size_t>(index)].substr(0, 12);
  while (!file.empty() && file.back() == ' ') file.pop_back();
  // Only a bare file name of the working folder is deleted.
  if (is_bare_file_name(file)) platform::remove_file(file);
  else if (!file.empty()) debug_log("List %s: '%s' is not a file of the working folder", list_name, file.c_str());
  // The last record fills the gap; the sort in write_list puts it back in its place.
  list.records[static_cast<size_t>(index)] = list.records.back();
  list.records.pop_back();
  --list.count;
  return write_list(list_name, list) ? 0 : -1;
}

int edit_overlay_list_field(char* text, int index, int column) {
  if (column != 0 && column != 13 && column != 45 && column != 49) return -1;
  constexpr const char* kList = "overlays.nam";
  List list;
  if (!read_list(kList, list)) return -2;
  if (index < -1 || index >= list.count) return -3;
  // Index -1 addresses the count line, whose columns are edited like those of a record.
  std::string& record = index == -1 ? list.count_line : list.records[static_cast<size_t>(index)];
  if (column == 0) {
    if (text) std::snprintf(text, kCountLineLimit + 1, "%s", record.c_str());
    return 0;
  }
  if (static_cast<size_t>(column) + 3 > record.size()) return -3;
  if (column == 13) {
    // '*' has code 42 and a blank 32, so 74 minus either gives the other.
    record[13] = static_cast<char>(74 - record[13]);  // '*' and blank swap
  } else {
    if (!text) return -1;
    const double seconds = parse_angle_size(text);
    // 36 arcseconds are a hundredth of a degree: 5400 becomes 150, written as "1.5".
    const long v = std::lround(seconds / 36.0);
    const std::string width = field_width_text(v);
    record.replace(static_cast<size_t>(column), 3, width.substr(0, 3));
  }
  // The count line keeps its place; the records keep their order.
  std::string error;
  const bool ok = platform::rewrite_file(
      kList,
      [&](std::FILE* out) {
        std::fputs(list.count_line.c_str(), out);
        for (const std::string& r : list.records) std::fwrite(r.data(), 1, r.size(), out);
        return true;
      },
      &error);
  return ok ? 0 : -2;
}

size_t write_file_block(const void* buffer, size_t size, size_t count, std::FILE* file) {
  if (size == 0 || count == 0 || !buffer || !file) return 0;
  uint32_t block_size = 0;
  char* block = static_cast<char*>(alloc_largest(&block_size, __LINE__, __FILE_NAME__));
  if (!block || block_size == 0) return 0;
  const char* p = static_cast<const char*>(buffer);
  size_t left = size * count, written = 0;
  while (left > 0) {
    const size_t piece = std::min<size_t>(left, block_size);
    std::memcpy(block, p + written, piece);
    const size_t n = std::fwrite(block, 1, piece, file);
    written += n;
    left -= n;
    // A short write is tried again from the first unwritten byte; only a write of nothing ends the
    // loop.
    if (n == 0) break;
  }
  MEM_FREE(block);
  // The division drops a partly written item: 10 bytes of 4-byte items count as 2.
  return written / size;
}
