/*
 * Loads, merges and sorts line-based text files, and sorts string arrays and linked lists in
 * memory. The file readers pick their fields by fixed columns and check a line's length before
 * they touch a column. shell_sort_strings is the common sorter behind the comet list and
 * sort_file_lines; it moves pointers while the texts stay where they are. The remarks functions
 * meet through the contents of REMARKS_FILE_NAME, which they read and write back. The blocks from
 * load_hotkey_table and load_name_list come from the checked heap and pass to the caller.
 */
#include "engine/text/name_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_names.h"
#include "engine/text/remarks.h"
#include "engine/text/text_ids.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"

HotkeyEntry* hotkey_table = nullptr;

namespace {

constexpr int kHotkeyLineSize = 80;
constexpr size_t kHotkeyEntryColumn = 34;
constexpr size_t kModifierColumn = 25;
constexpr size_t kKeyColumn = 26;
constexpr size_t kCommandColumn = 30;

// Columns 0 to 26 of a replaced record stay as the target has them; the change line supplies the
// rest.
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
    // The state for this piece is saved before line_start is set for the next one. A piece without
    // '\n' marks the following piece as a continuation.
    const bool starts_line = line_start;
    line_start = length > 0 && line[length - 1] == '\n';
    // Past this test column 34 exists, so the column reads below stay inside the text.
    if (!starts_line || length <= kHotkeyEntryColumn) continue;
    if (line[0] == ' ' || line[kHotkeyEntryColumn] == ' ') continue;
    long key = number_at(line + kKeyColumn);
    const unsigned char modifier = static_cast<unsigned char>(line[kModifierColumn]);
    // Letter 'B' with key number 65 gives 65 + 2 x 256 = 577.
    if (modifier >= 'A') key += (modifier - 64) * 256L;
    // Narrowing comes before the zero test, so a sum of 65536, which is 0 in 16 bits, is skipped
    // as well.
    const auto code = static_cast<uint16_t>(key);
    if (code == 0) continue;  // 0 would end the table early
    // The limit is tested when a further valid entry has turned up, so a file with exactly
    // MAX_HOTKEYS entries logs nothing.
    if (count >= MAX_HOTKEYS) {
      debug_log("hotkey.dat: more than %d entries, the rest are left out\n", MAX_HOTKEYS);
      break;
    }
    take(code, static_cast<uint16_t>(number_at(line + kCommandColumn)));
    ++count;
  }
  return count;
}

// The lines of a text, each with its line end.
std::vector<std::string_view> split_lines(std::string_view text) {
  // The views point into the caller's buffer, which must outlive them.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    // "a\nb" gives "a\n" and "b": a last line without a line end runs to the end of the text.
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

// The record number of a record or change line (from column 1).
long record_number(std::string_view line) {
  if (line.size() < 2) return 0;
  // A view has no NUL at its end and strtol needs one, so up to 12 characters are copied first. A
  // line without digits there gives 0.
  const std::string digits(line.substr(1, 12));
  return number_at(digits.c_str());
}

bool has_line_end(std::string_view line) { return !line.empty() && line.back() == '\n'; }

constexpr int kNameListLineSize = 204;
constexpr int kCometColumn = 5;

// The entry text of a record line: columns column .. column + length - 1,
// trailing blanks removed.
std::string entry_of(const std::string& line, int column, int length) {
  // substr throws when it starts beyond the end, so a line that does not reach the column yields
  // an empty entry.
  std::string entry = line.size() > static_cast<size_t>(column) ? line.substr(column, length) : std::string();
  trim_right(entry);
  return entry;
}

// A negative key_col compares whole strings as object names; otherwise both keys start at the same
// column.
int compare_key(const char* a, const char* b, int key_col) {
  if (key_col < 0) return compare_object_names(a, b);
  const size_t la = std::strlen(a), lb = std::strlen(b);
  const char* ka = la > static_cast<size_t>(key_col) ? a + key_col : "";
  const char* kb = lb > static_cast<size_t>(key_col) ? b + key_col : "";
  // The line end is no part of the key.
  return compare_list_texts(ka, kb);
}

// n must be the number of nodes to take from head. The nodes are relinked in place and nothing is
// allocated.
ListNode* merge_sort(ListNode* head, int n, int (*cmp)(const ListNode*, const ListNode*)) {
  if (n < 2) {
    // Cutting the link here ends each run with null, which the merge loop relies on.
    if (head) head->next = nullptr;
    return head;
  }
  const int half = n / 2;
  ListNode* second = head;
  // The second half is found before the first is sorted, because sorting relinks the nodes this
  // walk follows.
  for (int i = 0; i < half; ++i) second = second->next;
  ListNode* a = merge_sort(head, half, cmp);
  ListNode* b = merge_sort(second, n - half, cmp);
  ListNode start{nullptr};
  ListNode* tail = &start;
  while (a && b) {
    // On a tie the node of the first half goes first, which keeps the sort stable.
    if (cmp(a, b) <= 0) {
      tail->next = a;
      a = a->next;
    } else {
      tail->next = b;
      b = b->next;
    }
    tail = tail->next;
  }
  // One run is used up; the remainder of the other is already in order and null-terminated, so it
  // is linked on whole.
  tail->next = a ? a : b;
  return start.next;
}

}  // namespace

HotkeyEntry* load_hotkey_table() {
  std::FILE* file = open_local_copy("text\\hotkey.dat", "rb");
  if (!file) return nullptr;
  // The first pass only counts, so that the block can be allocated in one piece. A file without
  // entries still gives a table that holds just its end mark.
  const int count = scan_hotkeys(file, [](uint16_t, uint16_t) {});
  // An entry takes 4 bytes and the end mark only its 2-byte key: 3 entries need 14 bytes. Readers
  // must stop at key 0 without reading a command there.
  auto* table = static_cast<HotkeyEntry*>(MEM_CALLOC(static_cast<uint32_t>(count) * 4 + 2));
  if (table) {
    std::rewind(file);
    int filled = 0;
    scan_hotkeys(file, [&](uint16_t key, uint16_t command) {
      // The bound keeps the second pass inside the block even if it meets more entries than the
      // first one counted.
      if (filled < count) table[filled++] = {key, command};
    });
  }
  std::fclose(file);
  return table;
}

int merge_record_file(const char* target, const char* changes, int* unapplied) {
  // Cleared before the early returns, so a failed merge reports 0 rather than a stale number.
  if (unapplied) *unapplied = 0;
  uint32_t size = 0;
  char* change_text = load_whole_file(changes, &size);
  if (!change_text) return -1;
  // Frees the change text on every return below. The views in change_lines point into it, so it
  // has to live until the end of the function.
  struct FreeText {
    char* text;
    ~FreeText() { MEM_FREE(text); }
  } free_text{change_text};

  std::FILE* in = platform::open_file(target, "rb");
  if (!in) return -2;
  const std::vector<std::string_view> change_lines = split_lines({change_text, size});
  const bool add_mode = !change_lines.empty() && change_lines[0].starts_with('A');
  size_t scan = 1;  // the first change line not yet written or passed
  std::vector<bool> applied(change_lines.size(), false);

  std::string records;
  char line[kRecordLineSize];
  long count = 0;
  const char* count_line_end = "\r\n";
  if (std::fgets(line, sizeof line, in)) {
    count = number_at(line);
    // The line ends of the target's count line are used for the new count line and wherever a
    // record lacks its own.
    if (!std::strstr(line, "\r\n")) count_line_end = "\n";
  }
  while (std::fgets(line, sizeof line, in)) {
    std::string record(line);
    const long number = record_number(record);
    // In replace mode scan stays at 1, so the change lines may come in any order, and of several
    // with the same number the last one wins. In add mode the search moves on behind the last
    // match.
    for (size_t c = scan; c < change_lines.size(); ++c) {
      const std::string_view change = change_lines[c];
      if (record_number(change) != number) continue;
      if (add_mode) {
        for (size_t n = scan; n < c; ++n) {
          records.append(change_lines[n]);
          if (!has_line_end(change_lines[n])) records.append(count_line_end);
        }
        count += static_cast<long>(c - scan);
        for (size_t n = scan; n < c; ++n) applied[n] = true;
      }
      // The record is brought to exactly 27 columns, padded or cut, so the new text starts in its
      // column. The cut takes the old line end of a longer record with it.
      if (record.size() < kRecordTextColumn) record.resize(kRecordTextColumn, ' ');
      record.resize(kRecordTextColumn);
      if (change.size() > kRecordTextColumn) record.append(change.substr(kRecordTextColumn));
      if (!has_line_end(record)) record.append(count_line_end);
      applied[c] = true;
      if (add_mode) scan = c + 1;
    }
    records.append(record);
  }
  std::fclose(in);
  if (add_mode) {
    // New records behind the last matched change line go at the end.
    for (size_t n = scan; n < change_lines.size(); ++n) {
      // Blank lines at the end of the change file are not records: they are marked as dealt with
      // but not counted.
      if (change_lines[n].find_first_not_of(" \r\n") == std::string_view::npos) {
        applied[n] = true;
        continue;
      }
      records.append(change_lines[n]);
      if (!has_line_end(change_lines[n])) records.append(count_line_end);
      applied[n] = true;
      ++count;
    }
  }
  if (unapplied) {
    // Add mode has marked each line by now, so the result can be above 0 only in replace mode.
    for (size_t n = 1; n < change_lines.size(); ++n) {
      const bool blank = change_lines[n].find_first_not_of(" \r\n") == std::string_view::npos;
      if (!applied[n] && !blank) ++*unapplied;
    }
  }

  char head[32];
  // The count line is made last, since the insertions change the number. 37 is written as "0037".
  std::snprintf(head, sizeof head, "%04lu", static_cast<unsigned long>(count < 0 ? 0 : count));
  const std::string out = std::string(head) + count_line_end + records;
  return platform::write_whole_file(MERGE_RESULT_FILE, out) ? 0 : -3;
}

char** load_name_list(const char* file, int column, int length, int* count, bool* indexed) {
  if (count) *count = 0;
  if (indexed) *indexed = false;
  // The sum must stay below the line size, so that the wanted columns lie within what
  // read_list_line is asked to read.
  if (!file || column < 0 || length < 0 || column + length >= kNameListLineSize) return nullptr;
  std::FILE* in = open_text_file(file);
  if (!in) return nullptr;
  std::string line;
  read_list_line(in, line, kNameListLineSize - 1);
  long wanted = number_at(line.c_str());
  if (std::strncmp(file, "comets.dat", 10) == 0) wanted += 2;
  const bool comets = line.size() >= kCometColumn + 5 && line.compare(kCometColumn, 5, "Comet") == 0;
  if (wanted > MAX_LIST_ENTRIES) {
    debug_log("%s: %ld entries, only %d are listed\n", file, wanted, MAX_LIST_ENTRIES);
    wanted = MAX_LIST_ENTRIES;
  }
  std::vector<std::string> entries;
  // The file may hold fewer records than its count line says: the list
  // stops at its end.
  for (long i = 0; i < wanted && read_list_line(in, line, kNameListLineSize - 1); ++i) {
    if (line.size() > static_cast<size_t>(column + length)) line.resize(column + length);
    entries.push_back(entry_of(line, column, length));
  }
  std::fclose(in);

  const size_t extra = comets ? sizeof(int32_t) : 0;
  size_t space = entries.size() * sizeof(char*);
  for (const std::string& e : entries) space += e.size() + 1 + extra;
  // An empty list still gets a 1-byte block, so null is left to mean failure.
  auto* block = static_cast<char**>(MEM_ALLOC(static_cast<uint32_t>(space ? space : 1)));
  if (!block) return nullptr;
  // The texts start right behind the pointer array. With 8-byte pointers, the comet names "Abc"
  // and "De" take 16 + (4 + 3 + 1) + (4 + 2 + 1) = 31 bytes.
  char* text = reinterpret_cast<char*>(block + entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (comets) {
      const auto index = static_cast<int32_t>(i);
      // The index may fall on an unaligned address, so it is copied bytewise; name_list_index
      // reads it back the same way.
      std::memcpy(text, &index, sizeof index);
      text += sizeof index;
    }
    std::memcpy(text, entries[i].c_str(), entries[i].size() + 1);
    block[i] = text;
    text += entries[i].size() + 1;
  }
  int n = static_cast<int>(entries.size());
  if (comets && n > 1) {
    // Sorting rearranges the pointers alone, so the index in front of a text still names its
    // record in the file.
    shell_sort_strings(n, block, -1);
    int kept = 1;
    for (int i = 1; i < n; ++i) {
      // Equal names are neighbours after the sort, so comparing with the last kept entry is
      // enough: A, A, B becomes A, B with kept at 2. The dropped texts stay in the block without a
      // pointer in the counted part.
      if (compare_object_names(block[i], block[kept - 1]) != 0) block[kept++] = block[i];
    }
    n = kept;
  }
  if (count) *count = n;
  if (indexed) *indexed = comets;
  return block;
}

int name_list_index(const char* entry) {
  int32_t index = 0;
  // Valid only for entries of a list loaded with indexed set; in other lists the bytes before a
  // text belong to something else.
  std::memcpy(&index, entry - sizeof index, sizeof index);
  return index;
}

void shell_sort_strings(int n, char** strings, int key_col) {
  if (n < 2 || !strings) return;
  // The gaps run 1, 4, 13, 40 and so on. For n = 10 the loop stops at 13, and the division below
  // then gives passes with gaps 4 and 1.
  int gap = 1;
  while (gap < n) gap = 3 * gap + 1;
  while ((gap /= 3) > 0) {
    for (int s = 0; s < gap; ++s) {
      int at = s;
      while (at + gap < n) {
        // Equal strings are not swapped, which the walk needs to come to an end. Their order can
        // still change in passes with a wider gap, so the sort is not stable.
        if (compare_key(strings[at], strings[at + gap], key_col) > 0) {
          std::swap(strings[at], strings[at + gap]);
          // After a swap the smaller string is followed back along its chain until it fits or
          // reaches the chain's start; then the walk goes forward again.
          if (at - gap >= s) {
            at -= gap;
            continue;
          }
        }
        at += gap;
      }
    }
  }
}

namespace {

// The magnitude of a line of the object listing; lines without one come
// after every magnitude.
double listed_magnitude(const std::string& line) {
  // The magnitude starts in column 29 + 1 + 2 x 15 = 60.
  if (line.size() <= LISTING_MAGNITUDE_COLUMN) return HUGE_VAL;
  char* end = nullptr;
  const double m = std::strtod(line.c_str() + LISTING_MAGNITUDE_COLUMN, &end);
  // Text that is no number, and a parsed "nan" or "inf", count as no magnitude. A NaN would break
  // the ordering that stable_sort requires.
  return end == line.c_str() + LISTING_MAGNITUDE_COLUMN || !std::isfinite(m) ? HUGE_VAL : m;
}

// The heading of the columns of the object listing's lines, without a line
// end; fixed_on: it begins with the '!' that turns the fixed font on, in
// place of the name's first blank.
std::string object_listing_heading(bool fixed_on) {
  const auto text = [](int n) {
    const char* t = get_text_ptr(n);
    return t ? t : "";
  };
  char heading[160];
  // With the '!' in front the name field is 28 wide instead of 29, so the later headings keep
  // their columns.
  std::snprintf(heading, sizeof heading, "%s%-*s %-*s %-*s %s", fixed_on ? "!" : "", LISTING_NAME_WIDTH - (fixed_on ? 1 : 0),
                text(TEXT_OBJECT_HEADING), LISTING_POSITION_WIDTH, text(TEXT_RA_HEADING), LISTING_POSITION_WIDTH,
                text(TEXT_DEC_HEADING), text(TEXT_MAGNITUDE_HEADING));
  return heading;
}

// A star's line of the listing: its region and number in fields of 4 and 5
// ("%4d %5d "), as the star catalogues write them.
bool is_star_listing_line(const std::string& line) {
  // " 123  4567 x" passes: both numbers are right-aligned, so blanks may come before the digits
  // but the last place of a field must be a digit.
  if (line.size() < 12 || line[4] != ' ' || line[10] != ' ') return false;
  const auto digits = [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k)
      if (line[k] != ' ' && !std::isdigit(static_cast<unsigned char>(line[k]))) return false;
    return std::isdigit(static_cast<unsigned char>(line[to - 1])) != 0;
  };
  return digits(0, 4) && digits(5, 10);
}

// A line of the objects' layout: a name, then the right ascension from the
// column after the name's field.
bool is_object_listing_line(const std::string& line) {
  return line.size() > LISTING_NAME_WIDTH + 1 && line[0] != ' ' && line[LISTING_NAME_WIDTH] == ' ';
}

// The object listing by magnitude, written over itself: a line of column
// headings that turns the fixed font on (a line that begins with '!'), so
// that the columns stand under one another, then the lines by magnitude.
void sort_listing_by_magnitude(std::FILE* file) {
  std::vector<std::string> lines;
  char buffer[MAX_SORTED_LINE + 1];
  while (std::fgets(buffer, sizeof buffer, file)) lines.emplace_back(buffer);
  if (lines.empty()) return;
  // The last line may move up in the sort and would otherwise run into the line after it.
  if (!has_line_end(lines.back())) lines.back() += '\n';
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return listed_magnitude(a) < listed_magnitude(b); });
  const std::string heading = object_listing_heading(true);
  // The heading takes the line end of the listing's lines.
  const std::string& first = lines.front();
  std::string out = std::string(heading) + (first.size() > 1 && first[first.size() - 2] == '\r' ? "\r\n" : "\n");
  for (const std::string& line : lines) out += line;
  // The new content is longer than the old by at least the heading, so it covers the old content
  // completely.
  std::rewind(file);
  std::fwrite(out.data(), 1, out.size(), file);
  std::fflush(file);
}

}  // namespace

int head_object_listing() {
  std::FILE* file = std::fopen(REMARKS_FILE_NAME, "r+b");
  if (!file) return -1;
  std::vector<std::string> objects, stars, others;
  const char* star_heading = get_text_ptr(TEXT_STAR_LIST_HEADING);
  const std::string star_heading_line = star_heading ? star_heading : "";
  char buffer[MAX_SORTED_LINE + 1];
  std::string line_end = "\n";
  bool first = true;
  while (std::fgets(buffer, sizeof buffer, file)) {
    std::string line = buffer;
    if (first && line.size() > 1 && line[line.size() - 2] == '\r') line_end = "\r\n";
    first = false;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A star heading already in the listing is dropped, because one is put above the stars below.
    if (!star_heading_line.empty() && line == star_heading_line) continue;
    // The star test comes first: a star's line starts with a digit or blank and could also pass as
    // an object's line.
    if (is_star_listing_line(line)) stars.push_back(line);
    else if (is_object_listing_line(line)) objects.push_back(line);
    else others.push_back(line);
  }
  // The whole listing in the fixed font (the one '!' turns it on), each
  // kind of line under the heading of its columns.
  std::string out;
  if (!objects.empty()) {
    out += object_listing_heading(true) + line_end;
    for (const std::string& l : objects) out += l + line_end;
  }
  if (!stars.empty()) {
    if (!out.empty()) out += line_end;
    // The '!' is added here only when no objects' heading has brought it already.
    out += (out.empty() ? "!" : "") + star_heading_line + line_end;
    for (const std::string& l : stars) out += l + line_end;
  }
  if (!others.empty() && !out.empty()) out += line_end;
  for (const std::string& l : others) out += l + line_end;
  std::fclose(file);
  // A short write makes the callback return false, and the function then returns -1.
  const bool ok = platform::rewrite_file(REMARKS_FILE_NAME, [&](std::FILE* rewritten) {
    return std::fwrite(out.data(), 1, out.size(), rewritten) == out.size();
  });
  return ok ? 0 : -1;
}

int sort_remarks_listing(int mode) {
  std::FILE* file = std::fopen(REMARKS_FILE_NAME, "r+b");
  if (!file) return -1;
  if (mode == -1) {
    sort_listing_by_magnitude(file);
    std::fclose(file);
    return 0;
  }
  struct SortMode {
    int mode, header_lines, key_column;
  };
  // Mode, header lines left in place, key column.
  static constexpr SortMode kModes[] = {{-2, 1, 23}, {0, 0, 17}, {1, 1, 17}};
  for (const SortMode& m : kModes) {
    // At most 9999 lines are sorted; lines behind them keep their place.
    if (m.mode == mode) sort_file_lines(file, 9999, m.header_lines, m.key_column);
  }
  std::fclose(file);
  return 0;
}

int sort_file_lines(std::FILE* fp, int count, int skip, int key_col) {
  if (!fp || count <= 0) return 0;
  if (count > MAX_SORTED_LINES) {
    debug_log("sort: %d lines asked for, at most %d are sorted\n", count, MAX_SORTED_LINES);
    return -1;
  }
  char buffer[MAX_SORTED_LINE + 1];
  for (int i = 0; i < skip && std::fgets(buffer, sizeof buffer, fp); ++i) {}
  const long start = std::ftell(fp);
  if (start < 0) return -1;
  std::vector<std::string> lines;
  // The size is tested before reading, so no line beyond count is taken from the file.
  while (static_cast<int>(lines.size()) < count && std::fgets(buffer, sizeof buffer, fp)) {
    const size_t n = std::strlen(buffer);
    // A full buffer without '\n' means the line goes on; a last line of exactly 299 characters
    // without a line end is refused too.
    if (n == MAX_SORTED_LINE && buffer[n - 1] != '\n') {
      debug_log("sort: a line longer than %d characters, nothing sorted\n", MAX_SORTED_LINE);
      std::fseek(fp, start, SEEK_SET);
      return -1;
    }
    lines.emplace_back(buffer, n);
  }
  // The pointers are collected once lines is complete, as a growing vector would move its strings
  // and leave them dangling.
  std::vector<char*> pointers;
  pointers.reserve(lines.size());
  for (std::string& line : lines) pointers.push_back(line.data());
  shell_sort_strings(static_cast<int>(pointers.size()), pointers.data(), key_col);
  if (std::fseek(fp, start, SEEK_SET) != 0) return -1;
  // A last line without a line end sorts like the others and the new last
  // line gives its line end up, so the total length stays the same.
  const bool open_end = !lines.empty() && !has_line_end(lines.back());
  std::string out;
  for (char* p : pointers) {
    out += p;
    // "b\nc\na" becomes "a\nb\nc\n" and loses its final '\n' below: 5 bytes before and after, so
    // what follows in the file is not overwritten.
    if (open_end && !has_line_end(out)) out += '\n';
  }
  if (open_end && has_line_end(out)) out.pop_back();
  if (std::fwrite(out.data(), 1, out.size(), fp) != out.size()) return -1;
  std::fflush(fp);
  return 0;
}

ListNode* sort_list(ListNode* head, int (*cmp)(const ListNode*, const ListNode*)) {
  int n = 0;
  // The list must end in null; its length steers how merge_sort splits it.
  for (ListNode* p = head; p; p = p->next) ++n;
  if (n < 2) return head;
  return merge_sort(head, n, cmp);
}

