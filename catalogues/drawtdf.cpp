/*
 * Runs a line-based text template against one fixed-column record. A line's column and width
 * decide whether the line is used and which part of the record fills its "%s". Position tokens are
 * replaced first, then the field goes in, and the result is appended to the caller's buffer or,
 * when that is null, sent to the remarks or notes.
 */
#include "catalogues/drawtdf.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/datafile.h"
#include "engine/remarks.h"
#include "engine/textfmt.h"
#include "engine/texts.h"
#include "ephix/angles.h"

int draw_tdf_catalogues(CHART_INFO* /*chart*/, const char* /*pattern*/) {
  // TODO: not yet built
  return 0;
}

int show_tdf_remarks(CHART_INFO* /*chart*/, char* /*text*/, size_t /*size*/) {
  // TODO: not yet built
  return 0;
}

namespace {

constexpr int kTemplateLineChars = 99;

// Replaces the position tokens of a template line.
void replace_position_tokens(std::string& line, const double* position) {
  for (size_t i = 0; (i = line.find('%', i)) != std::string::npos;) {
    size_t length = 0;
    int decimals = 4;
    char what = 0;
    if (i + 1 < line.size() && (line[i + 1] == 'R' || line[i + 1] == 'D')) {
      what = line[i + 1];
      length = 2;
    } else if (i + 2 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '7' &&
               (line[i + 2] == 'R' || line[i + 2] == 'D')) {
      decimals = line[i + 1] - '0';
      what = line[i + 2];
      length = 3;
    }
    if (!what) {
      // Steps over the next character too, so "%s" stays for substitute and the R of "%%R" is not
      // taken for a token.
      i += 2;
      continue;
    }
    char value[48] = "";
    if (position) {
      // The digit counts decimals of a degree: "%2R" gives 0.01 degree, passed as about 0.000175
      // radian, though the angle itself goes in degrees.
      const double precision = std::pow(10.0, -decimals) * angles::RADIANS_PER_DEGREE;
      if (what == 'R') format_ra(value, sizeof value, position[0] * angles::DEGREES_PER_RADIAN, 0x86, precision);
      else format_angle(value, sizeof value, position[1] * angles::DEGREES_PER_RADIAN, 0x86, precision);
    }
    line.replace(i, length, value);
    i += std::strlen(value);
  }
}

// The template text with its first "%s" replaced by the field.
std::string substitute(const std::string& format, const std::string& field) {
  std::string out = format;
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, field);
  return out;
}

std::string trim(const std::string& s) {
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  return s.substr(first, last - first);
}

void append_bounded(char* text, size_t size, const std::string& add) {
  const size_t have = strnlen(text, size);
  if (have + 1 >= size) return;
  size_t n = std::min(add.size(), size - have - 1);
  // A cut must not split a UTF-8 character: with room for 3 bytes, "abé" (4 bytes) would end
  // inside the é, so n steps back to 2 and "ab" is added.
  if (n < add.size())
    while (n > 0 && (static_cast<unsigned char>(add[n]) & 0xC0) == 0x80) --n;
  std::memcpy(text + have, add.data(), n);
  text[have + n] = '\0';
}

}  // namespace

int format_record_template(char* text, size_t size, const char* record, std::FILE* file, const double* position,
                           int own_template) {
  if (!file) return 0;
  const std::string rec = record ? record : "";
  bool went_to_top = false;
  char buffer[kTemplateLineChars + 1];
  while (read_trimmed_line(buffer, sizeof buffer, file)) {
    if (std::strncmp(buffer, "end", 3) == 0) break;
    if (std::strncmp(buffer, "go_to_top", 9) == 0) {
      // Once only: a second one would repeat the template without end.
      if (went_to_top) break;
      went_to_top = true;
      // When reading began partway into the file, this also runs the lines before that point; an
      // "end" met on the way still stops it.
      std::rewind(file);
      continue;
    }
    if (buffer[0] != '~') continue;
    // The length counts once the marks are gone: "~&" leaves no kind.
    std::string line = own_template ? std::string(buffer) : copy_without_marks(buffer);
    if (line.size() < 2 || line[0] != '~') continue;
    replace_all(line, "\\n", "\n");
    const char kind = line[1];
    int column = 0, width = 0;
    {
      // Fixed places: "~c 12  5  Mag %s" has kind c, column 12 (counted from 1), width 5, the test
      // character at index 8 and the text from index 10.
      const std::string numbers = line.substr(2, std::min<size_t>(6, line.size() - 2));
      if (std::sscanf(numbers.c_str(), "%d %d", &column, &width) < 1) column = 0;
    }
    const char test = line.size() > 8 ? line[8] : ' ';
    std::string format = line.size() > 10 ? line.substr(10) : std::string();
    // Done before the field goes in, so a percent sign in the record's data is never read as a
    // token.
    replace_position_tokens(format, position);

    std::string field;
    bool use = false;
    if (column == 0) {
      use = true;
    } else if (column > 0 && static_cast<size_t>(column) <= rec.size()) {
      // Width 0 compares a single character and leaves the field empty, so a "%s" then vanishes.
      if (width == 0) {
        use = rec[static_cast<size_t>(column) - 1] == test;
      } else if (width > 0) {
        field = copy_without_marks(trim(rec.substr(static_cast<size_t>(column) - 1, static_cast<size_t>(width))));
        use = !field.empty();
      }
    }
    if (!use) continue;
    // Kind b is used with or without a buffer, c only with one, r and n only without.
    if (!text) {
      if (kind == 'r' || kind == 'b') remarks_printf("%s", substitute(format, field).c_str());
      else if (kind == 'n') show_notes(trim(format).c_str(), field.c_str());
    } else if (kind == 'c' || kind == 'b') {
      append_bounded(text, size, substitute(format, field));
    }
  }
  return 0;
}
