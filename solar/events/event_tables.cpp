// The event tables: the pick list of the tables and the copy of one into the
// remarks file.
#include "solar/events/event_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "engine/text/name_lists.h"
#include "engine/text/remarks.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_search.h"
#include "platform/files/paths.h"

namespace {

constexpr const char* kMessageTitle = "ZORVA";

}  // namespace

namespace {

constexpr int kIndexLineChars = 80;
constexpr int kTitleLineChars = 79;

std::string table_extension(int letter) { return std::string(".") + static_cast<char>(letter) + "tb"; }

// The title of an open table: the text from column 3 of its first line
// that begins with ';' and the language letter or 'e', with a line end of
// its own.  False when it has none.
bool read_title(std::FILE* file, int letter, std::string& title) {
  std::string line;
  while (read_line_capped(file, line, kTitleLineChars)) {
    if (line.size() < 2 || line[0] != ';' || (line[1] != letter && line[1] != 'e')) continue;
    title = line.size() > 3 ? line.substr(3) : std::string();
    // One line of the pick list: no control character may end it early.
    for (char& c : title)
      if (static_cast<unsigned char>(c) < ' ') c = ' ';
    trim_right(title);
    title += "\n";
    return true;
  }
  return false;
}

bool working_folder_has(const std::string& name) {
  std::FILE* f = platform::open_file(name, "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// The working folder's files whose name ends in ".etb" (letter case not
// counted), as they are named.
std::vector<std::string> working_folder_tables() {
  std::vector<std::string> names;
  if (const auto found = platform::list_matching("*.etb")) {
    for (const std::string& name : *found) {
      if (name.size() > 4 && platform::is_plain_file(name)) names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

int list_event_tables() {
  const int letter = LANGUAGE_LETTER ? LANGUAGE_LETTER : 'e';
  const std::string ext = table_extension(letter);
  const std::string english = table_extension('e');
  // The user interface cuts a chosen line at its first blank: a path of 20
  // characters or more keeps a blank behind it, though its title then
  // stands further right.
  struct Entry {
    std::string line;
    std::string title;
  };
  std::vector<Entry> entries;
  auto add_entry = [&](const std::string& path, const std::string& title) {
    std::string line = path;
    line.resize(std::max<size_t>(path.size() + 1, EVENT_PICK_TITLE_COLUMN), ' ');
    entries.push_back({line + title, title});
  };

  debug_log("Getting event table data\n");
  if (std::FILE* index = open_data_file(EVENT_TABLE_INDEX, "rb")) {
    char name_line[kIndexLineChars];
    while (read_trimmed_line(name_line, sizeof name_line, index)) {
      std::string name(name_line);
      if (name.empty()) continue;
      if (name.size() > EVENT_TABLE_NAME_CHARS) name.resize(EVENT_TABLE_NAME_CHARS);
      debug_log("  looking for '%s'\n", name.c_str());
      // A table of the working folder is listed with the folder's own.
      if (working_folder_has(name + ext) || working_folder_has(name + english)) continue;
      std::string path = "event\\" + name + ext;
      debug_log("  Now on CD: '%s'\n", path.c_str());
      std::FILE* table = open_data_file(path, "rb");
      if (!table && letter != 'e') {
        path = "event\\" + name + english;
        debug_log("  Let's try: '%s'\n", path.c_str());
        table = open_data_file(path, "rb");
      }
      if (!table) continue;
      std::string title;
      if (read_title(table, letter, title)) {
        debug_log("  got '%s'\n", path.c_str());
        add_entry(path, title);
      }
      std::fclose(table);
    }
    std::fclose(index);
  }

  for (const std::string& found : working_folder_tables()) {
    std::string name = found;
    name[name.size() - 3] = static_cast<char>(letter);
    std::FILE* table = platform::open_file(name, "rb");
    if (!table) {
      name = found;
      table = platform::open_file(name, "rb");
    }
    debug_log("  found_it = %d; '%s'\n", table ? 1 : 0, name.c_str());
    if (!table) continue;
    std::string title;
    if (read_title(table, letter, title)) add_entry(name, title);
    std::fclose(table);
  }

  // By title, letter case not counted: the name lists' sort on the titles,
  // each of which knows its entry.
  std::vector<char*> titles;
  std::unordered_map<const char*, const Entry*> entry_of;
  for (Entry& entry : entries) {
    titles.push_back(entry.title.data());
    entry_of[entry.title.data()] = &entry;
  }
  shell_sort_strings(static_cast<int>(titles.size()), titles.data(), 0);
  std::string error;
  const bool written = platform::rewrite_file(
      EVENT_PICK_LIST,
      [&](std::FILE* out) {
        std::fprintf(out, "%04d\n", static_cast<int>(titles.size()));
        for (const char* title : titles) std::fputs(entry_of[title]->line.c_str(), out);
        return true;
      },
      &error);
  if (!written) {
    debug_log("%s cannot be written: %s\n", EVENT_PICK_LIST, error.c_str());
    const auto message = format_text(2246, "%s", EVENT_PICK_LIST);
    if (message) ShowMessageBox(kMessageTitle, message->c_str());
    return 0;
  }
  return static_cast<int>(entries.size());
}

int copy_event_table(const char* path) {
  std::FILE* out = std::fopen("remarks.txt", "wb");
  if (!out) {
    debug_log("remarks.txt cannot be written\n");
    return -2;
  }
  // The remarks file no longer holds the text of the last object.
  LAST_REMARKS_OBJECT.found.type = -1;
  std::FILE* table = path ? open_data_file(path, "rb") : nullptr;
  if (!table) {
    std::fclose(out);
    return -1;
  }
  // Line by line, whatever their length: only a line's own first
  // character makes it a comment.  Marks and zero bytes are left out.
  bool line_start = true;
  bool comment = false;
  for (int c; (c = std::fgetc(table)) != EOF;) {
    if (line_start) comment = c == ';';
    line_start = c == '\n';
    if (comment || c == '^' || c == '\0') continue;
    std::fputc(c, out);
  }
  std::fclose(table);
  std::fclose(out);
  return 0;
}
