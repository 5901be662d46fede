/*
 * Keeps the data folders as one ';'-separated string and cuts an entry out of it on each request,
 * so a changed list takes effect at the next call. The name helpers work on views and copy
 * nothing.
 */
#include "engine/runtime/data_folders.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/files/working_folder.h"

char data_dir_list[DATA_DIR_LIST_SIZE] = "";

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

void set_data_dir_list(std::string_view list) {
  size_t n = std::min(list.size(), static_cast<size_t>(DATA_DIR_LIST_SIZE - 1));
  std::memcpy(data_dir_list, list.data(), n);
  data_dir_list[n] = '\0';
}

int get_data_dir(std::string& out, int n) {
  if (n < 0) return -1;
  std::string_view list(data_dir_list);
  if (list.empty()) {
    // The fallback counts as entry 0 alone, so a caller stepping n upward until -1 stops after one
    // folder.
    if (n != 0) return -1;
    out = platform::default_data_folder();
    if (out.empty() || !is_separator(out.back())) out += '/';
    return 0;
  }
  size_t start = 0;
  // With "A;;@", n = 1 puts start at 2, where the next ';' also stands: the entry is empty and
  // becomes "\". n = 3 finds no further ';' and gives -1.
  for (int i = 0; i < n; ++i) {
    size_t semi = list.find(';', start);
    if (semi == std::string_view::npos) return -1;
    start = semi + 1;
  }
  size_t end = list.find(';', start);
  std::string_view entry = list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  if (entry == "@") {
    out.clear();
  } else {
    out = std::string(entry);
    if (out.empty() || out.back() != '\\') out += '\\';
  }
  return 0;
}

std::string_view bare_name(std::string_view path) {
  size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}
