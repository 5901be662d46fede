/*
 * Lists the toolbar file's buttons with their marks and copies the file with new marks. Both
 * directions split the input through read_line, which keeps a line's ending apart so that the copy
 * can repeat it byte for byte. Item i of the list and shown[i] stand for the same line after the
 * count line, so the caller must keep the order.
 */
#include "ui/menus/toolbar_chooser_file.h"

#include <cstdlib>

namespace {

// One line without its line end (LF, CR LF or a lone CR at the end of the
// file); false at the end of the file.  ending receives what ended it.
bool read_line(std::FILE* file, std::string& line, std::string& ending) {
  line.clear();
  ending.clear();
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') {
      ending = "\n";
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
    ending.insert(0, "\r");
  }
  // An empty line has still consumed its LF and counts as read; only EOF before any byte gives
  // false.
  return any;
}

}  // namespace

std::vector<std::string> read_toolbar_list(std::FILE* file) {
  std::vector<std::string> items;
  if (!file) return items;
  std::string line, ending;
  if (!read_line(file, line, ending)) return items;
  long count = std::strtol(line.c_str(), nullptr, 10);
  if (count < 0) count = 0;
  if (count > TOOLBAR_LIST_MAX) count = TOOLBAR_LIST_MAX;
  while (static_cast<long>(items.size()) < count && read_line(file, line, ending)) {
    const bool shown = !line.empty() && line[0] == ' ';
    std::string item = shown ? "* " : "  ";
    // A line of 30 characters adds its last 3; one of 27 or fewer is listed as the mark and blank
    // alone.
    if (line.size() > TOOLBAR_TEXT_COLUMN) item += line.substr(TOOLBAR_TEXT_COLUMN);
    items.push_back(std::move(item));
  }
  return items;
}

std::string mark_toolbar_item(const std::string& item, bool shown) {
  std::string marked = item.empty() ? std::string(2, ' ') : item;
  marked[0] = shown ? '*' : ' ';
  return marked;
}

bool write_toolbar_marks(std::FILE* in, std::FILE* out, const std::vector<bool>& shown) {
  if (!in || !out) return false;
  std::string line, ending;
  size_t index = 0;
  bool first = true;
  while (read_line(in, line, ending)) {
    if (!first) {
      if (index < shown.size() && !line.empty()) line[0] = shown[index] ? ' ' : '#';
      // Empty lines use up an index too, because read_toolbar_list gives them an item.
      ++index;
    }
    first = false;
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) return false;
    if (std::fwrite(ending.data(), 1, ending.size(), out) != ending.size()) return false;
  }
  // fgetc returns EOF for a read error as well, so the loop's end alone does not prove a whole
  // copy.
  return !std::ferror(in) && !std::ferror(out);
}
