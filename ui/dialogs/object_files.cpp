/*
 * Reads and edits lists of fixed-column text records: comet and asteroid elements, overlay
 * settings, user objects and cameras. An edit of the element or user-object list loads the file,
 * changes one record in memory and hands the whole text to platform::rewrite_file. Nothing is kept
 * between calls, so a record index refers to the file as it stands at that moment, and an
 * insertion or deletion shifts the indices after it. The overlay functions work on text the caller
 * supplies and do no file access. Formatters and parsers of one list share column numbers and have
 * to change together.
 */
#include "ui/dialogs/object_files.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "platform/files/atomic_file.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"

namespace {

constexpr const char* kTitle = "ZORVA";

// The name of month 1..12.
std::string month_name(int m) {
  // Month 1 maps to TEXT_FIRST_MONTH itself. A missing text gives an empty name, which
  // comet_month_of rejects by its three-letter test.
  const int n = TEXT_FIRST_MONTH - 1 + m;
  return get_text(n).value_or("");
}

}  // namespace

void chop_line_end(std::string& line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
}

bool read_line(std::FILE* file, std::string& line, int limit) {
  // A line longer than the limit is not lost: the next call returns its continuation. A complete
  // line is recognised by the line end still on it.
  std::vector<char> buffer(static_cast<size_t>(limit));
  if (!std::fgets(buffer.data(), limit, file)) return false;
  line = buffer.data();
  return true;
}

namespace {

// Every line of a text file, line ends removed.
bool read_all_lines(const char* name, std::vector<std::string>& lines) {
  std::FILE* file = platform::open_file(name, "rb");
  if (!file) return false;
  lines.clear();
  std::string line;
  // The file is open in binary mode, so a CR before the LF arrives too and chop_line_end takes off
  // both.
  while (read_line(file, line, 4096)) {
    chop_line_end(line);
    lines.push_back(line);
  }
  std::fclose(file);
  return true;
}

constexpr const char* kCometFile = "comets.dat";
constexpr const char* kNowCometFile = "now_comt.dat";

}  // namespace

// ---------------------------------------------------------------- the element file

int comet_month_of(const std::string& word) {
  int month = -1;
  for (int m = 1; m <= 12; ++m) {
    const std::string name = month_name(m);
    // Without the length tests an empty month text and an empty word would compare equal.
    if (name.size() >= 3 && word.size() >= 3 && strncasecmp(name.c_str(), word.c_str(), 3) == 0) month = m;
  }
  return month;
}

bool parse_comet_date(const std::string& text, double& day, int& month, long& year) {
  char word[64] = "";
  // "12.5 May 2001" reads as 12.5, "May" and 2001. The word runs to the next blank, so the year
  // must stand apart from the month; 63 leaves room for the terminating zero.
  if (std::sscanf(text.c_str(), "%lf%63s%ld", &day, word, &year) != 3) return false;
  month = comet_month_of(word);
  // %lf also accepts "nan" and "inf", which must not reach the file as a day.
  return month >= 1 && std::isfinite(day);
}

// Undoes the conversion of comet_entry_from_line: an asteroid entered with a = 2.5 and e = 0.2 is
// stored as q = 0.8 x 2.5 = 2, and reading divides by 0.8 to show 2.5 again.
std::string format_comet_record(const CometEntry& entry, const std::string& old_line) {
  std::string name = entry.name.substr(0, 41);
  // The old record's extras: an '@' table reference keeps its line after
  // the name, a periodic comet its 'P', a "Range: " window its text.
  if (old_line.size() > 42 && old_line[42] == '@') {
    // Only the name changes in such a record. Everything from column 41 on is copied, and the
    // entry's date and elements are not used.
    char head[48];
    std::snprintf(head, sizeof head, "%-41s", name.c_str());
    return head + old_line.substr(41);
  }
  double day = 0.0;
  int month = -1;
  long year = 0;
  // The result is not tested because write_comet_record has already refused a date that does not
  // parse; another caller has to make the same check first.
  parse_comet_date(entry.date, day, month, year);
  // An asteroid's entry is its semi-major axis; an open orbit (e >= 1) has
  // none and is entered as q.
  const double q = entry.asteroid && entry.e < 1.0 ? (1.0 - entry.e) * entry.q : entry.q;
  char kind = entry.asteroid ? 'A' : ' ';
  if (!entry.asteroid && old_line.size() > 152 && old_line[152] == 'P') kind = 'P';
  char line[400];
  // The widths put the day at column 42, the month at 52, the year at 55, the six elements from 60
  // and the kind letter at 152, where comet_entry_from_line looks for it. A number wider than its
  // field shifts the columns after it.
  std::snprintf(line, sizeof line,
                "%-41s %9.5lf %2d %4ld %11.7lf %11.7lf %11.7lf %11.7lf %11.7lf %11.7lf %6.1lf%7.1lf%6.2lf %c",
                name.c_str(), day, month, year, entry.m, q, entry.e, entry.i, entry.peri, entry.node, 2000.0, entry.h,
                entry.g, kind);
  std::string out = line;
  if (old_line.size() > 150) {
    // Searching from column 150 keeps a name that contains "Range:" from being taken for the
    // window.
    const size_t range = old_line.find("Range:", 150);
    if (range != std::string::npos) {
      // The window keeps the column it stood at, when that lies beyond the
      // kind letter.
      const size_t at = std::max(range, out.size() + 1);
      // After a line of 153 characters the window starts at 154 or later: one found at 160 stays
      // there, one at 153 moves to 154, so a blank follows the kind letter.
      out.resize(at, ' ');
      out += old_line.substr(range);
    }
  }
  return out;
}

namespace {

// The element file's count and records; false when it cannot be read.
bool read_comet_file(int& count, std::vector<std::string>& records) {
  std::vector<std::string> lines;
  if (!read_all_lines(kCometFile, lines)) return false;
  // A first line without a number counts as 0, and so does a negative count.
  count = lines.empty() ? 0 : std::atoi(lines[0].c_str());
  if (count < 0) count = 0;
  // May hold more or fewer lines than the count says, so callers check an index against both. The
  // test for an empty file keeps the start from passing the end.
  records.assign(lines.begin() + (lines.empty() ? 0 : 1), lines.end());
  return true;
}

// Rewrites the element file whole with CR LF line ends.
int rewrite_comet_file(int count, const std::vector<std::string>& records) {
  std::string error;
  const bool ok = platform::rewrite_file(
      kCometFile,
      [&](std::FILE* out) {
        std::fprintf(out, "%d\r\n", count);
        for (const std::string& r : records) std::fprintf(out, "%s\r\n", r.c_str());
        return true;
      },
      &error);
  if (!ok) {
    const std::string text = "comets.dat could not be saved: " + error;
    ShowMessageBox(kTitle, text.c_str());
    return -2;
  }
  // Done only after a successful rewrite; a failed one returns before this.
  platform::remove_file(kNowCometFile);
  return 0;
}

}  // namespace

bool read_comet_record(int index, std::string& line) {
  int count = 0;
  std::vector<std::string> records;
  if (!read_comet_file(count, records) || index < 0 || index >= count || index >= int(records.size())) return false;
  line = records[static_cast<size_t>(index)];
  return true;
}

int write_comet_record(const CometEntry& entry, int index) {
  double day = 0.0;
  int month = 0;
  long year = 0;
  // Checked before the file is touched, so a bad date changes nothing.
  if (!parse_comet_date(entry.date, day, month, year)) return -1;
  int count = 0;
  std::vector<std::string> records;
  if (!read_comet_file(count, records)) return -1;
  // Lines beyond the count are not records; they stay after them.
  const int held = std::min<int>(count, int(records.size()));
  // With a count of 3 over five lines, a new record becomes the fourth line, the count becomes 4
  // and the two surplus lines follow it.
  if (index < 0 || index >= held) {
    records.insert(records.begin() + held, format_comet_record(entry, ""));
    return rewrite_comet_file(held + 1, records);
  }
  records[size_t(index)] = format_comet_record(entry, records[size_t(index)]);
  return rewrite_comet_file(held, records);
}

bool comet_entry_from_line(const std::string& line, CometEntry& entry) {
  constexpr size_t kNumbersColumn = 42, kKindColumn = 152, kNameLength = 41;
  if (line.size() < kNumbersColumn) return false;
  double day = 0.0, m = 0.0, q = 0.0, e = 0.0, incl = 0.0, peri = 0.0, node = 0.0, equinox = 0.0, h = 0.0, g = 0.0;
  int month = 0, year = 0;
  // A line of exactly 42 characters leaves an empty string here and fails. An '@' reference at
  // column 42 fails at the first number, so such a record gives no entry.
  if (std::sscanf(line.c_str() + kNumbersColumn, "%lf%d%d%lf%lf%lf%lf%lf%lf%lf%lf%lf", &day, &month, &year, &m, &q, &e,
                  &incl, &peri, &node, &equinox, &h, &g) != 12)
    return false;
  if (month < 1 || month > 12) return false;
  CometEntry read;
  read.name = line.substr(0, kNameLength);
  // For an all-blank name the search returns npos, and npos + 1 wraps to 0, which erases the whole
  // name.
  read.name.erase(read.name.find_last_not_of(' ') + 1);
  read.asteroid = line.size() > kKindColumn && line[kKindColumn] == 'A';
  char date[96];
  // Uses the month name of the language texts, the same names parse_comet_date matches against
  // when the entry is saved.
  std::snprintf(date, sizeof date, "%.5lf %s %d", day, month_name(month).c_str(), year);
  read.date = date;
  read.m = m;
  // The asteroid law shows the semi-major axis; an open orbit has none and
  // keeps q.
  read.q = read.asteroid && e < 1.0 ? q / (1.0 - e) : q;
  read.e = e;
  read.i = incl;
  read.peri = peri;
  read.node = node;
  read.h = h;
  read.g = g;
  entry = read;
  return true;
}

int delete_comet_record(int index) {
  int count = 0;
  std::vector<std::string> records;
  if (!read_comet_file(count, records)) return -1;
  const int held = std::min<int>(count, int(records.size()));
  if (index < 0 || index >= held) return -1;
  records.erase(records.begin() + index);
  // The new count comes from the records really held: a count of 10 over eight lines becomes 7.
  return rewrite_comet_file(held - 1, records);
}

// ---------------------------------------------------------------- the overlay list

namespace {
// Columns count from the start of a record. The title end is inclusive, giving 30 characters, and
// the used length 52 is the high limit's column 49 plus its width 3.
constexpr size_t kOverlayNameLength = 12, kOverlayOnColumn = 13, kOverlayTitleColumn = 15, kOverlayTitleEnd = 44;
constexpr size_t kOverlayLowColumn = 45, kOverlayHighColumn = 49, kOverlayRecordUsed = 52, kLimitWidth = 3;
constexpr double kLargestOverlayLimit = 999.0;
}  // namespace

bool find_overlay_record(const std::string& list, const std::string& name, OverlayListRecord& out) {
  // The first line's length, line end included, is the step between records: if it is 54, the
  // records start at 54, 108 and so on, at positions 1, 2 and up.
  const size_t first_end = list.find('\n');
  if (first_end == std::string::npos) return false;
  const size_t record = first_end + 1;
  // A record shorter than the columns read would reach into the next one.
  if (record < kOverlayRecordUsed) return false;
  // A name shorter than 12 characters is treated as padded with zeros, so "M31" matches "M31"
  // followed by blanks but not "M310". Case matters.
  auto matches = [&](size_t at) {
    for (size_t i = 0; i < kOverlayNameLength; ++i) {
      const unsigned char a = i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
      const unsigned char b = static_cast<unsigned char>(list[at + i]);
      if (a <= ' ' && b <= ' ') return true;
      if (a != b) return false;
    }
    return true;
  };
  int position = 1;
  // Only the used columns must be present, so the last record may lack its line end.
  for (size_t at = record; at + kOverlayRecordUsed <= list.size(); at += record, ++position) {
    if (!matches(at)) continue;
    out.offset = at;
    out.position = position;
    out.on = list[at + kOverlayOnColumn] == '*';
    out.title = list.substr(at + kOverlayTitleColumn, kOverlayTitleEnd - kOverlayTitleColumn + 1);
    out.title.erase(out.title.find_last_not_of(' ') + 1);
    // Cut to three characters first, because atof on the running text could read on into the
    // following columns.
    out.low = std::atof(list.substr(at + kOverlayLowColumn, kLimitWidth).c_str());
    out.high = std::atof(list.substr(at + kOverlayHighColumn, kLimitWidth).c_str());
    return true;
  }
  return false;
}

std::string overlay_limit_text(double value) {
  // Three columns hold at most 999; a size is never negative.
  const double held = std::clamp(std::isfinite(value) ? value : 0.0, 0.0, kLargestOverlayLimit);
  // Works in whole hundredths and cuts off rather than rounds: 12.7 gives " 12", 2.57 gives "2.5",
  // 0.25 gives ".25" and 0 gives ".00". Each branch yields exactly three characters.
  const long v = static_cast<long>(held * 100.0);
  char text[32];
  if (v >= 1000) {
    std::snprintf(text, sizeof text, "%3ld", v / 100);
  } else if (v >= 100) {
    std::snprintf(text, sizeof text, "%ld.%ld", v / 100, (v / 10) % 10);
  } else {
    std::snprintf(text, sizeof text, ".%02ld", v);
  }
  return text;
}

void set_overlay_record(std::string& list, size_t offset, bool on, double low, double high) {
  if (offset + kOverlayRecordUsed > list.size()) return;
  list[offset + kOverlayOnColumn] = on ? '*' : ' ';
  // Old and new text are both three characters long, so the records behind this one keep their
  // offsets.
  list.replace(offset + kOverlayLowColumn, kLimitWidth, overlay_limit_text(low));
  list.replace(offset + kOverlayHighColumn, kLimitWidth, overlay_limit_text(high));
}

// ---------------------------------------------------------------- the user-object file

namespace {

// 30 columns of name, 14 of RA and 13 of Dec. With the number and blank in front a line has 61
// characters, which fits kLineLimit together with its CR LF.
constexpr size_t kRecordText = 57;
constexpr size_t kNameColumns = 30;
constexpr int kFormatWord = 0x73CF;
constexpr double kOneArcsecond = angles::RADIANS_PER_ARCSECOND;
constexpr int kLineLimit = 100;

// Writes the records, renumbered from 0, under their count.
int write_user_objects(const std::vector<std::string>& texts) {
  std::string error;
  const bool ok = platform::rewrite_file(
      USER_OBJECT_LIST_FILE,
      [&](std::FILE* out) {
        std::fprintf(out, "%d\r\n", static_cast<int>(texts.size()));
        // The remainder keeps the number within three columns: record 1000 is numbered 0 again,
        // and its text still starts at column 4, where text_of cuts.
        for (size_t k = 0; k < texts.size(); ++k)
          std::fprintf(out, "%3d %s\r\n", static_cast<int>(k % 1000), texts[k].c_str());
        return true;
      },
      &error);
  if (!ok) {
    const std::string text = "user_obj.nam could not be saved: " + error;
    ShowMessageBox(kTitle, text.c_str());
    return -1;
  }
  return 0;
}

// A record's text: the line from its fifth character.
std::string text_of(const std::string& line) { return line.size() > 4 ? line.substr(4) : std::string(); }

}  // namespace

std::string user_object_text(const std::string& name, double ra, double dec) {
  // Encoded before it is cut, since the columns count bytes of the code page and a cut in UTF-8
  // could split a character.
  std::string text = platform::encode_from_utf8(name, platform::CodePage::Oem437);
  if (text.size() > kNameColumns) text.resize(kNameColumns);
  text.resize(kRecordText, ' ');
  char ra_text[40] = "", dec_text[40] = "";
  format_ra(ra_text, sizeof ra_text, ra * angles::DEGREES_PER_RADIAN, kFormatWord, kOneArcsecond);
  format_angle(dec_text, sizeof dec_text, dec * angles::DEGREES_PER_RADIAN, kFormatWord, kOneArcsecond);
  // Equal lengths are taken out and put in, so the Dec stays at column 44 whatever length the
  // formatted RA has.
  text.replace(30, std::min<size_t>(std::strlen(ra_text), 14), ra_text, std::min<size_t>(std::strlen(ra_text), 14));
  text.replace(44, std::min<size_t>(std::strlen(dec_text), 13), dec_text, std::min<size_t>(std::strlen(dec_text), 13));
  text.resize(kRecordText, ' ');
  // A line break in the name would otherwise split the record. The unsigned cast spares code page
  // characters above 127, which are negative where char is signed.
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  }
  return text;
}

bool read_user_objects(std::vector<std::string>& records) {
  records.clear();
  std::FILE* file = platform::open_file(USER_OBJECT_LIST_FILE, "rb");
  if (!file) return false;
  char line[kLineLimit];
  int count = 0;
  if (std::fgets(line, sizeof line, file)) count = std::atoi(line);
  for (int k = 0; k < count && std::fgets(line, sizeof line, file); ++k) {
    line[std::strcspn(line, "\r\n")] = '\0';
    records.emplace_back(line);
  }
  std::fclose(file);
  return true;
}

int add_user_object(const std::string& text, bool unsorted) {
  std::vector<std::string> records;
  // The result is ignored on purpose of the flow: a list that does not open leaves no records, and
  // the new one is then written alone.
  read_user_objects(records);
  std::vector<std::string> texts;
  for (const std::string& r : records) texts.push_back(text_of(r));
  auto at = texts.end();
  if (!unsorted) {
    // Compares bytes, so capitals sort before small letters, and a text equal to existing ones
    // goes after them. The list is not re-sorted; the place is right only if it was in order.
    at = std::find_if(texts.begin(), texts.end(),
                      [&](const std::string& t) { return std::strcmp(t.c_str(), text.c_str()) > 0; });
  }
  texts.insert(at, text);
  return write_user_objects(texts);
}

int delete_user_object(int s) {
  std::vector<std::string> records;
  if (!read_user_objects(records) || s < 0 || s >= static_cast<int>(records.size())) return -1;
  records.erase(records.begin() + s);
  std::vector<std::string> texts;
  for (const std::string& r : records) texts.push_back(text_of(r));
  return write_user_objects(texts);
}

void user_object_position(const std::string& line, double& ra, double& dec) {
  auto number = [&](size_t column) { return column < line.size() ? std::atof(line.c_str() + column) : 0.0; };
  // Line columns are the record text's plus 4, so the RA at 30 is found at 34. 6 h 30 m 0 s gives
  // 6.5 hours and a stored RA of -97.5 degrees in radians.
  const double hours = number(34) + number(37) / 60.0 + number(40) / 3600.0;
  ra = -15.0 * hours * angles::RADIANS_PER_DEGREE;
  // The sign is read apart from the degrees, since 0 degrees 30 minutes south would lose it in a
  // number of zero; here it becomes -0.5.
  const char sign = line.size() > 48 ? line[48] : ' ';
  double degrees = number(49) + number(52) / 60.0 + number(55) / 3600.0;
  if (sign == 'S' || sign == '-') degrees = -degrees;
  dec = degrees * angles::RADIANS_PER_DEGREE;
}

int mark_user_object(int index) {
  if (index < 0) return 1;
  std::FILE* file = platform::open_file(USER_OBJECT_LIST_FILE, "rb");
  if (!file) return 1;
  std::string text;
  char block[4096];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
  std::fclose(file);
  // The count line, then the records; a count past the file's lines stops
  // at its last line.
  size_t at = text.find('\n');
  if (at == std::string::npos || index >= std::atoi(text.c_str())) return 1;
  // Each step moves to the next line end, so after index steps the record starts just behind the
  // position; for index 0 that is the end of the count line.
  for (int k = 0; k < index && at != std::string::npos; ++k) at = text.find('\n', at + 1);
  if (at == std::string::npos || at + 1 >= text.size()) return 1;
  const size_t start = at + 1;
  size_t end = text.find_first_of("\r\n", start);
  if (end == std::string::npos) end = text.size();
  const size_t length = end - start;
  size_t mark = std::string::npos;
  // Column 4 skips the number, whose padding could hold two blanks. In "  0 M31   " the mark lands
  // at column 7, directly after the name.
  for (size_t c = 4; c + 2 < length && mark == std::string::npos; ++c) {
    if (text[start + c] == ' ' && text[start + c + 1] == ' ') mark = start + c;
  }
  if (mark == std::string::npos) return 1;
  // One byte replaces another, so no column or line moves.
  text[mark] = '*';
  std::string error;
  if (!platform::rewrite_file(USER_OBJECT_LIST_FILE, [&](std::FILE* out) { return std::fwrite(text.data(), 1, text.size(), out) == text.size(); },
                              &error)) {
    const std::string message = "user_obj.nam could not be saved: " + error;
    ShowMessageBox(kTitle, message.c_str());
    return -1;
  }
  return 0;
}

// ---------------------------------------------------------------- the camera list

std::vector<CcdCamera> read_camera_list() {
  std::vector<CcdCamera> cameras;
  std::FILE* file = open_text_file("ccds.nam");
  if (!file) return cameras;
  char line[200];
  if (!std::fgets(line, sizeof line, file)) {
    std::fclose(file);
    return cameras;
  }
  const int count = std::atoi(line);
  for (int k = 0; k < count && std::fgets(line, sizeof line, file); ++k) {
    line[std::strcspn(line, "\r\n")] = '\0';
    CcdCamera c;
    c.name.assign(line, std::min<size_t>(std::strlen(line), 32));
    c.name.erase(c.name.find_last_not_of(' ') + 1);
    // A shorter line has no numbers, and reading at 44 would pick up remains of an earlier line in
    // the buffer. Such a camera stays in the list with zeros.
    if (std::strlen(line) > 44) {
      std::sscanf(line + 44, "%lf %lf %d %d %d", &c.pixel_width, &c.pixel_height, &c.across, &c.down, &c.number);
    }
    cameras.push_back(c);
  }
  std::fclose(file);
  return cameras;
}

void camera_field(const CcdCamera& camera, double focal_length, bool metric, double& width, double& height) {
  // The pixel sizes are in micrometres, so the focal length is brought to the same unit.
  const double f = focal_length * (metric ? 1000.0 : 25400.0);  // micrometres
  if (f == 0.0) {
    width = height = 0.0;
    return;
  }
  // Chip size over focal length, taken as the angle itself without an arctangent: 1000 pixels of
  // 10 micrometres at 1000 mm give 10000 / 1000000 radian, about 0.573 degrees.
  width = camera.across * camera.pixel_width * angles::DEGREES_PER_RADIAN / f;
  height = camera.down * camera.pixel_height * angles::DEGREES_PER_RADIAN / f;
}
