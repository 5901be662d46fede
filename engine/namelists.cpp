/*
 * Reads text files whose fields sit in fixed columns. load_hotkey_table runs one scanner over its
 * file twice, first to count the entries and then to fill a table of that size. merge_record_file
 * keeps the change file in memory as views into one loaded text, which must outlive them, and
 * streams the target past it. The merged records are gathered in a string because the count that
 * heads the result is known only at the end.
 */
#include "engine/namelists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/datafile.h"
#include "engine/heap.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

HOTKEY_ENTRY* hotkey_table = nullptr;

namespace {

constexpr int kHotkeyLineSize = 80;
constexpr size_t kHotkeyEntryColumn = 34;
constexpr size_t kModifierColumn = 25;
constexpr size_t kKeyColumn = 26;
constexpr size_t kCommandColumn = 30;

constexpr size_t kRecordTextColumn = 27;
constexpr int kRecordLineSize = 120;

long number_at(const char* text) { return std::strtol(text, nullptr, 10); }

// Reads the hotkey file once; for each entry line calls take(key, command).
// Returns the number of entry lines.
template <typename Take>
int scan_hotkeys(std::FILE* file, Take&& take) {
  char line[kHotkeyLineSize];
  int count = 0;
  bool line_start = true;
  while (std::fgets(line, sizeof line, file)) {
    const size_t length = std::strlen(line);
    const bool starts_line = line_start;
    // A piece that fgets cut short has no line end, so the next piece is known as a continuation
    // and skipped.
    line_start = length > 0 && line[length - 1] == '\n';
    if (!starts_line || length <= kHotkeyEntryColumn) continue;
    if (line[0] == ' ' || line[kHotkeyEntryColumn] == ' ') continue;
    long key = number_at(line + kKeyColumn);
    const unsigned char modifier = static_cast<unsigned char>(line[kModifierColumn]);
    // Modifier 'B' (66) with key number 65 gives 65 + 2 x 256 = 577.
    if (modifier >= 'A') key += (modifier - 64) * 256L;
    take(static_cast<uint16_t>(key), static_cast<uint16_t>(number_at(line + kCommandColumn)));
    ++count;
  }
  return count;
}

// The lines of a text, each with its line end.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

// The record number of a record or change line (from column 1).
long record_number(std::string_view line) {
  if (line.size() < 2) return 0;
  const std::string digits(line.substr(1, 12));
  return number_at(digits.c_str());
}

bool has_line_end(std::string_view line) { return !line.empty() && line.back() == '\n'; }

}  // namespace

HOTKEY_ENTRY* load_hotkey_table() {
  std::FILE* file = open_local_copy("text\\hotkey.dat", "rb");
  if (!file) return nullptr;
  const int count = scan_hotkeys(file, [](uint16_t, uint16_t) {});
  // Four bytes an entry, and two zero bytes for the key of the end entry; that entry has no
  // command field, so a reader must test key first.
  auto* table = static_cast<HOTKEY_ENTRY*>(MEM_CALLOC(static_cast<uint32_t>(count) * 4 + 2));
  if (table) {
    std::rewind(file);
    int filled = 0;
    scan_hotkeys(file, [&](uint16_t key, uint16_t command) {
      // The bound keeps the table whole if the second pass meets more entries than the first
      // counted.
      if (filled < count) table[filled++] = {key, command};
    });
  }
  std::fclose(file);
  return table;
}

int merge_record_file(const char* target, const char* changes) {
  uint32_t size = 0;
  char* change_text = load_whole_file(changes, &size);
  if (!change_text) return -1;
  struct FreeText {
    char* text;
    ~FreeText() { MEM_FREE(text); }
  } free_text{change_text};

  std::FILE* in = platform::open_file(target, "rb");
  if (!in) return -2;
  const std::vector<std::string_view> change_lines = split_lines({change_text, size});
  const bool add_mode = !change_lines.empty() && change_lines[0].starts_with('A');
  size_t scan = 1;  // the first change line not yet written or passed

  std::string records;
  char line[kRecordLineSize];
  long count = 0;
  const char* count_line_end = "\r\n";
  if (std::fgets(line, sizeof line, in)) {
    count = number_at(line);
    if (!std::strstr(line, "\r\n")) count_line_end = "\n";
  }
  while (std::fgets(line, sizeof line, in)) {
    std::string record(line);
    const long number = record_number(record);
    // Replace mode leaves scan at 1, so the changes may stand in any order and the last one for a
    // number wins. Add mode moves scan past each match, so its changes must follow the order of
    // the target's records.
    for (size_t c = scan; c < change_lines.size(); ++c) {
      const std::string_view change = change_lines[c];
      if (record_number(change) != number) continue;
      if (add_mode) {
        for (size_t n = scan; n < c; ++n) {
          records.append(change_lines[n]);
          if (!has_line_end(change_lines[n])) records.append(count_line_end);
        }
        count += static_cast<long>(c - scan);
      }
      // Padding and then cutting leaves exactly 27 characters, so the new text starts in its
      // column; the old line end goes with the old text.
      if (record.size() < kRecordTextColumn) record.resize(kRecordTextColumn, ' ');
      record.resize(kRecordTextColumn);
      if (change.size() > kRecordTextColumn) record.append(change.substr(kRecordTextColumn));
      if (!has_line_end(record)) record.append(count_line_end);
      if (add_mode) scan = c + 1;
    }
    records.append(record);
  }
  std::fclose(in);

  char head[32];
  std::snprintf(head, sizeof head, "%04lu", static_cast<unsigned long>(count < 0 ? 0 : count));
  const std::string out = std::string(head) + count_line_end + records;
  return platform::write_whole_file(MERGE_RESULT_FILE, out) ? 0 : -3;
}
