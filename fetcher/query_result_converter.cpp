#include "fetcher/query_result_converter.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fetcher/decimal_number.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"

namespace {

constexpr int kFieldCount = 22;
constexpr std::array<size_t, kFieldCount> kFieldWidth = {14, 12, 12, 8, 8, 11, 13, 13, 10, 10, 5,
                                                         5,  5,  5,  5, 5, 5,  5,  6,  6,  6,  1};
// Field 0 is written left-justified in this many columns.
constexpr size_t kFirstFieldColumns = 15;
constexpr size_t kMagnitudeColumns = 8;

char band_letter(int field) {
  switch (field) {
    case 10: return 'F';
    case 12: return 'J';
    case 14: return 'V';
    case 16: return 'N';
    default: return 0;
  }
}

bool begins_with_blank(const std::string& field) { return !field.empty() && field[0] == ' '; }

// The decimal number at the start of a field (0 when there is none, or it
// is written otherwise, as "0x10").  The field is copied so that the number
// ends with the field.
double field_number(const std::string& field) { return decimal_number(field.c_str()).value_or(0.0); }

// "%6.2f" of a value, of which only the first six characters are kept.
std::string six_columns(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%6.2f", value);
  return std::string(text).substr(0, 6);
}

std::string right_justified(const std::string& field, size_t columns) {
  if (field.size() >= columns) return field;
  return std::string(columns - field.size(), ' ') + field;
}

}  // namespace

std::string convert_query_line(std::string_view line) {
  std::string out;
  std::string magnitude(kMagnitudeColumns, ' ');
  bool magnitude_taken = false;
  double x = 0;
  size_t pos = 0;
  std::string rest;
  bool converted_whole = true;
  for (int i = 0; i < kFieldCount; ++i) {
    const size_t tab = line.find('\t', pos);
    const bool followed_by_tab = tab != std::string_view::npos;
    std::string field(line.substr(pos, followed_by_tab ? tab - pos : std::string_view::npos));
    const size_t width = kFieldWidth[static_cast<size_t>(i)];
    // An over-long field shows as question marks of the field's width.
    if (field.size() > width) field.assign(width, '?');
    if (!followed_by_tab) {
      rest = field;
      converted_whole = false;
      break;
    }
    if (i >= 6 && i <= 9 && field == "0.00000000") field.assign(10, ' ');
    if (i >= 10 && i <= 19 && field.size() == 5 && field.compare(0, 3, "99.") == 0) field.assign(5, ' ');
    if (i == 18 && !begins_with_blank(field)) x = field_number(field);
    if (i == 19) {
      const bool derive = x != 0 && !begins_with_blank(field);
      field = derive ? six_columns((1 - field_number(field)) * x) : std::string(6, ' ');
    } else if (i == 20) {
      std::string angle(6, ' ');
      if (!begins_with_blank(field)) {
        double y = field_number(field) + 90;
        if (y >= 180) y -= 180;
        angle = six_columns(y);
      }
      field = angle;
    }
    if (const char band = band_letter(i); band && field.size() == 5 && field[2] == '.') {
      if (!magnitude_taken || i == 14) {
        magnitude = " " + field + band + " ";
        magnitude_taken = true;
      }
    }
    if (i == 0) {
      out += field;
      out.append(kFirstFieldColumns > field.size() ? kFirstFieldColumns - field.size() : 0, ' ');
    } else {
      out += right_justified(field, width + 1);
    }
    pos = tab + 1;
  }
  if (converted_whole) rest = std::string(line.substr(pos));
  out += magnitude;
  out += rest;
  return out;
}

namespace {

// Checks the answer's lines one at a time (each with its line end, if
// any) against the layout of the service's table.
class TableCheck {
 public:
  // False at the first line that is not the table's.
  bool take(std::string_view line) {
    ++number_;
    if (ended_) return true;
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < ' ' && byte != '\t' && byte != '\r' && byte != '\n') return false;
    }
    if (number_ == 2) return true;  // the line under the header
    if (number_ > 2 && line.substr(0, 5) == "[EOD]") {
      ended_ = true;
      return true;
    }
    const bool blank = line.find_first_not_of(" \r\n") == std::string_view::npos;
    return (number_ > 2 && blank) || line.find('\t') != std::string_view::npos;
  }
  // The answer has its header.
  bool whole() const { return number_ >= 1; }
  long number() const { return number_; }

 private:
  long number_ = 0;
  bool ended_ = false;
};

// Takes the answer's lines one at a time (each with its line end, if any)
// and hands on the converted data lines; false once the data have ended.
class QueryLineConverter {
 public:
  bool take(std::string_view line, std::string* converted) {
    converted->clear();
    if (++line_number_ <= 2) return true;
    if (line.substr(0, 5) == "[EOD]") return false;
    *converted = convert_query_line(line);
    // A last line without its line end gets one, so that the next answer
    // added to the catalogue starts on a line of its own.
    if (converted->empty() || converted->back() != '\n') *converted += '\n';
    return true;
  }

 private:
  int line_number_ = 0;
};

// The next line of a file with its line end; false at the end of the file.
bool read_line(std::FILE* in, std::string* line) {
  line->clear();
  int c = 0;
  while ((c = std::fgetc(in)) != EOF) {
    *line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !line->empty();
}

bool copy_file_contents(std::FILE* from, std::FILE* to) {
  char block[4096];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, from)) > 0) {
    if (std::fwrite(block, 1, got, to) != got) return false;
  }
  return std::ferror(from) == 0;
}

}  // namespace

bool is_query_table(std::string_view answer, long* line) {
  TableCheck check;
  size_t pos = 0;
  while (pos < answer.size()) {
    const size_t end = answer.find('\n', pos);
    const size_t next = end == std::string_view::npos ? answer.size() : end + 1;
    if (!check.take(answer.substr(pos, next - pos))) {
      *line = check.number();
      return false;
    }
    pos = next;
  }
  *line = 1;
  return check.whole();
}

std::string convert_query_text(std::string_view answer) {
  std::string out;
  std::string converted;
  QueryLineConverter converter;
  size_t pos = 0;
  while (pos < answer.size()) {
    const size_t end = answer.find('\n', pos);
    const size_t next = end == std::string_view::npos ? answer.size() : end + 1;
    if (!converter.take(answer.substr(pos, next - pos), &converted)) break;
    out += converted;
    pos = next;
  }
  return out;
}

int ConvertQueryResult(const char* output, const char* input, const char* mode) {
  std::FILE* in = platform::open_file(input, "rb");
  if (!in) {
    std::fprintf(stderr, "skyfetch: cannot open the query result %s\n", input);
    return CONVERT_INPUT_FAILED;
  }
  // Only the service's table goes into the catalogue (an answer can be up
  // to a gigabyte: it is read twice rather than held).
  {
    TableCheck check;
    std::string line;
    bool table = true;
    while (table && read_line(in, &line)) table = check.take(line);
    if (std::ferror(in)) {
      std::fclose(in);
      std::fprintf(stderr, "skyfetch: cannot read the query result %s\n", input);
      return CONVERT_INPUT_FAILED;
    }
    if (!table || !check.whole()) {
      std::fclose(in);
      std::fprintf(stderr, "skyfetch: the answer is not the service's table (line %ld); nothing is added to %s\n",
                   check.whole() ? check.number() : 1L, output);
      return CONVERT_NOT_A_TABLE;
    }
    std::rewind(in);
  }
  platform::AtomicFile out(output);
  bool ok = out.ok();
  if (ok && mode && mode[0] == 'a') {
    if (std::FILE* old = platform::open_file(output, "rb")) {
      ok = copy_file_contents(old, out.file());
      std::fclose(old);
    }
  }
  QueryLineConverter converter;
  std::string line;
  std::string converted;
  while (ok && read_line(in, &line) && converter.take(line, &converted)) {
    ok = std::fwrite(converted.data(), 1, converted.size(), out.file()) == converted.size();
  }
  const bool read_failed = std::ferror(in) != 0;
  std::fclose(in);
  if (read_failed) {
    std::fprintf(stderr, "skyfetch: cannot read the query result %s\n", input);
    return CONVERT_INPUT_FAILED;
  }
  if (!ok || !out.commit()) {
    std::fprintf(stderr, "skyfetch: cannot write %s: %s\n", output, out.error().c_str());
    return CONVERT_OUTPUT_FAILED;
  }
  return 0;
}
