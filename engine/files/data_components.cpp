/*
 * Copies the files of chosen components from a source folder, removes the listed files of
 * components not chosen, and writes a pick list with the chosen items marked. The install list
 * drives the first two: each line starts with a component code and holds a path from a fixed
 * column on. Paths pass install_path_is_safe before a file is copied or deleted. The pick list is
 * built separately from the component list, and its builder also gathers the code characters of
 * the chosen items.
 */
#include "engine/files/data_components.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"

namespace {

// The component list's lines are read up to this many characters.
constexpr size_t kComponentLineLimit = 88;

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A line as read, without its line end (LF, CR LF or a lone CR).
bool read_list_line(std::FILE* file, std::string& line, size_t limit, bool* too_long) {
  // The cap is one above the limit to leave room for the CR of a CR LF line end, so a line of
  // exactly limit characters still fits once the CR is dropped.
  if (!read_line_capped(file, line, limit + 1, too_long)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > limit && too_long) *too_long = true;
  return true;
}

// The path as a key that compares equal for every spelling of one file.
std::string path_key(std::string_view path) {
  // "Data/A.DAT" and "data\a.dat" both become "data\a.dat".
  std::string key;
  for (const char c : path) key += is_separator(c) ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

bool is_regular_file(std::string_view name) {
  const auto path = platform::map_path(name);
  struct stat st;
  return path && ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Works from the outermost folder inward, since mkdir needs the parent to exist. Its result is
// ignored: a folder already there simply fails. The last component has no separator after it and
// is left for the file.
void make_folders_of(std::string_view path) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (!is_separator(path[i])) continue;
    if (const auto folder = platform::map_path(path.substr(0, i))) ::mkdir(folder->c_str(), 0777);
  }
}

std::string source_path(const char* source_folder, std::string_view path) {
  std::string joined = source_folder ? source_folder : "";
  // No separator is added after a colon, so "a:" and "x.dat" join as "a:x.dat". A null or empty
  // folder leaves the path as it is.
  if (!joined.empty() && !is_separator(joined.back()) && joined.back() != ':') joined += '\\';
  joined += path;
  return joined;
}

}  // namespace

// Accepts only relative paths whose components are all non-empty and neither "." nor "..", without
// colons or control characters. A doubled or trailing separator yields an empty component and is
// refused too.
bool install_path_is_safe(const char* path) {
  if (!path || !*path || is_separator(path[0])) return false;
  std::string_view rest(path);
  while (true) {
    const size_t end = rest.find_first_of("\\/");
    const std::string_view component = rest.substr(0, end);
    if (component.empty() || component == "." || component == "..") return false;
    for (const char c : component) {
      if (c == ':' || static_cast<unsigned char>(c) < 32 || c == 127) return false;
    }
    if (end == std::string_view::npos) return true;
    rest = rest.substr(end + 1);
  }
}

// A code is one character, except that 'l' forms a pair with the character after it. With codes
// "l2a", lines starting "l2" or "a" match, but one starting "2" does not, because that 2 belongs
// to the pair.
int component_selected(const char* codes, const char* line) {
  if (!codes || !line || !line[0]) return 0;
  for (size_t i = 0; codes[i]; ++i) {
    const char c = codes[i];
    if (c != line[0]) continue;
    if (c == 'l') {
      if (codes[i + 1] == line[1]) return 1;
    } else if (i == 0 || codes[i - 1] != 'l') {
      return 1;
    }
  }
  return 0;
}

int install_file(const char* source_folder, const char* path) {
  if (!install_path_is_safe(path)) return -2;
  if (is_regular_file(path)) return 0;  // an installed file is not copied again
  const std::string source = source_path(source_folder, path);
  int result = copy_file(path, source);
  // The copy is retried once after creating the folders; a second failure is returned as it
  // stands.
  if (result == -2) {
    make_folders_of(path);
    result = copy_file(path, source);
  }
  return result;
}

int remove_installed_file(const char* path) {
  if (!install_path_is_safe(path)) return -1;
  const auto mapped = platform::map_path(path);
  struct stat st;
  // lstat looks at a symbolic link itself, so unlink below removes the link and leaves its target.
  if (!mapped || ::lstat(mapped->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  if (::unlink(mapped->c_str()) != 0) return -1;
  // The folders it leaves empty, innermost first; the first that still
  // holds something (or cannot go) ends the walk.
  const std::string_view whole(path);
  for (size_t end = whole.size(); end-- > 0;) {
    if (!is_separator(whole[end])) continue;
    const auto folder = platform::map_path(whole.substr(0, end));
    if (!folder || ::rmdir(folder->c_str()) != 0) break;
  }
  return 0;
}

// Returns -3 when neither list opens, otherwise 0, even if single files fail. Null or empty codes
// choose nothing, so removal is then tried for every accepted entry.
int install_components(const char* source_folder, const char* codes) {
  std::FILE* list = platform::open_file(source_path(source_folder, INSTALL_FILE_LIST), "rb");
  if (!list) list = platform::open_file(INSTALL_LOCAL_FILE_LIST, "rb");
  if (!list) return -3;
  struct Entry {
    std::string path;
    bool chosen;
  };
  std::vector<Entry> entries;
  std::string line;
  bool too_long = false;
  while (read_list_line(list, line, INSTALL_LINE_LIMIT, &too_long)) {
    if (line.size() < 2 || line[0] == ';' || static_cast<unsigned char>(line[0]) <= ' ') continue;
    if (too_long || line.size() <= static_cast<size_t>(INSTALL_PATH_COLUMN)) {
      debug_log("Install list: line skipped, too %s\n", too_long ? "long" : "short");
      continue;
    }
    std::string path = line.substr(INSTALL_PATH_COLUMN);
    if (!install_path_is_safe(path.c_str())) {
      debug_log("Install list: line skipped, its path leaves the folder\n");
      continue;
    }
    entries.push_back(Entry{std::move(path), component_selected(codes, line.c_str()) != 0});
  }
  std::fclose(list);

  // The chosen paths are gathered before any file is touched: a file shared by a chosen and an
  // unchosen component must stay, whichever line comes first.
  std::set<std::string> needed;
  for (const Entry& e : entries) {
    if (e.chosen) needed.insert(path_key(e.path));
  }
  for (const Entry& e : entries) {
    if (e.chosen) {
      const int result = install_file(source_folder, e.path.c_str());
      if (result != 0) debug_log("Install: '%s' not installed (%d)\n", e.path.c_str(), result);
    } else if (!needed.count(path_key(e.path))) {
      remove_installed_file(e.path.c_str());
    }
  }
  return 0;
}

// Reads a right-aligned number from the first three columns: " 12" gives 12, and "1 2" stops at
// the inner blank and gives 1.
int install_item_number(const char* line) {
  int number = 0;
  for (int i = 0; i < 3 && line[i]; ++i) {
    if (std::isdigit(static_cast<unsigned char>(line[i]))) number = number * 10 + (line[i] - '0');
    else if (line[i] != ' ' || number > 0) break;
  }
  return number;
}

// Codes are appended to codes_out without clearing it. When the component list cannot be opened, a
// pick list with count "00" is still written and -1 returned.
int build_install_list(uint32_t selected, std::string* codes_out, uint32_t group_mask) {
  std::string text = "00\r\n";
  int count = 0;
  std::FILE* list = open_text_file(INSTALL_COMPONENT_LIST);
  if (list) {
    std::string line;
    bool too_long = false;
    read_list_line(list, line, kComponentLineLimit, &too_long);  // the header
    while (read_list_line(list, line, kComponentLineLimit, &too_long)) {
      if (!line.empty() && line[0] == '#') break;
      // Eight characters are needed because columns 3 to 7 are indexed below.
      if (line.size() < 8 || !std::isdigit(static_cast<unsigned char>(line[3]))) continue;
      const int group = line[3] - '0';
      if (!((group_mask >> group) & 1u)) continue;
      // Numbers wrap at 32 to stay within the mask, so items 1 and 33 share bit 1.
      const unsigned bit = static_cast<unsigned>(install_item_number(line.c_str()) % 32);
      const bool chosen = ((selected >> bit) & 1u) != 0;
      if (count == INSTALL_PICK_MAX) break;
      line[7] = chosen ? '*' : ' ';
      text += line + "\r\n";
      ++count;
      if (chosen && codes_out) {
        if (line[4] != ' ') *codes_out += line[4];
        if (line[5] != ' ') *codes_out += line[5];
      }
    }
    std::fclose(list);
  } else {
    debug_log("Cannot open the component list %s\n", INSTALL_COMPONENT_LIST);
  }
  // Replaces the "00" placeholder with the two-digit count; 7 items give "07".
  text[0] = static_cast<char>('0' + count / 10);
  text[1] = static_cast<char>('0' + count % 10);
  std::string error;
  if (!platform::write_whole_file(INSTALL_PICK_LIST, text, &error)) {
    debug_log("Cannot write %s: %s\n", INSTALL_PICK_LIST, error.c_str());
    return -2;
  }
  return list ? 0 : -1;
}
