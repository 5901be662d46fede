/*
 * Looks up a station's line by its three-character code, reading the list from the start on each
 * call and stopping at the first match. The numeric form only writes its code as text and hands
 * over to the character form.
 */
#include "catalogues/places.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/datafile.h"

namespace {

constexpr const char* kStationFile = "text\\stations.txt";

bool station_code_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

int find_observatory_line(const char* code, char* line, size_t size) {
  if (!code || !line || size == 0) return -1;
  line[0] = '\0';
  // The NUL of a shorter code fails this test, so nothing behind it is read.
  for (int i = 0; i < 3; ++i)
    if (!station_code_char(code[i])) return -1;
  std::FILE* file = open_data_file(kStationFile, "rb");
  if (!file) return -1;
  std::string text;
  int result = -2;
  while (read_line_capped(file, text, 200)) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    // A station line has its code first and points at columns 7 and 14.
    if (text.size() < 15 || text[7] != '.' || text[14] != '.') continue;
    if (std::strncmp(text.c_str(), code, 3) != 0) continue;
    // One byte is kept for the NUL; with size 1 the line comes back empty.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(line, text.data(), n);
    line[n] = '\0';
    result = 0;
    break;
  }
  std::fclose(file);
  return result;
}

int find_observatory_line(int code, char* line, size_t size) {
  if (code < 0 || code > 999) return -1;
  char text[8];
  // Leading zeros make the code match the list: 7 becomes "007".
  std::snprintf(text, sizeof text, "%03d", code);
  return find_observatory_line(text, line, size);
}
