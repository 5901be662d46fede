#include "engine/marks/mark_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "engine/chart/chart.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/grids/grid_markings.h"
#include "engine/marks/asteroid_numbering.h"
#include "engine/marks/mark_line_table.h"
#include "engine/marks/startup_globals.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/services/telescope_services.h"
#include "engine/sky/chart_time.h"
#include "engine/sky/zoom.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"

using namespace mark_lines;

int USNO_A2_FLAG = 0;

namespace {

// Lines longer than this are not the program's and are skipped.
constexpr size_t kLineLimit = 4096;
// Doubles in a mark file stay below this size: written with "%f" they keep
// to a few tens of characters.
constexpr double kLargestFileValue = 1e15;

// Bits of the display flag words that version-0 files used otherwise.
constexpr uint32_t kOldDisplayBits = 0x2000 | 0x100 | 0x80 | 0x40;

// Language texts 156 to 165: the time zones that files before version 702
// stored by number.
constexpr int kFirstOldZoneText = TEXT_OLD_TIME_ZONES_FIRST;
constexpr int kOldZoneCount = 10;

// The zoom levels a file may hold: 1 to 20, and the 0 of a chart that was
// never zoomed.  Applying a level far outside would overflow the magnitude
// shift of set_zoom.
constexpr double kLowestFileZoom = 0.0;
constexpr double kHighestFileZoom = 20.0;

// The magnitude limits (tenths) a file may hold: far beyond any object of
// the sky, and far enough inside the int range that the shifts of zooming
// cannot overflow them.
constexpr long long kMagLimitBound = 100000;

// The nine rows of line 72 (the bits of BesselianElements::unknown_rows).
constexpr uint16_t kAllEclipseRows = 0x1FF;

// The lines read after the others that one read keeps, at most: a file of
// the program's has eleven.
constexpr size_t kMaxLaterLines = 64;

// ---------------------------------------------------------------- names

// The file of a mark-file name: ".mar" added to a name without '.'; nullopt
// for a name that is too long.
std::optional<std::string> mark_file_path(const char* name) {
  if (!name || !*name || std::strlen(name) > MARK_FILE_NAME_LIMIT) return std::nullopt;
  std::string path = name;
  if (bare_name(path).find('.') == std::string_view::npos) path += ".mar";
  return path;
}

// ---------------------------------------------------------------- text helpers

// Appends the formatted text whole, however long: a value or a text cut
// here would lose the rest of its line (a caption its line end) and would
// no longer read back as what the chart held.
void append_v(std::string& out, const char* format, va_list args) {
  char text[512];
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  if (n > 0 && static_cast<size_t>(n) < sizeof text) {
    out.append(text, static_cast<size_t>(n));
  } else if (n > 0) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, again);
    out.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}

void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_v(out, format, args);
  va_end(args);
}

// One value by a format of the line table, which holds exactly one
// conversion of the value's type (checked when the table is compiled).
// The value is written whole: a double that "%f" writes with hundreds of
// digits must read back as itself.
template <typename T>
void append_value(std::string& out, const char* format, T value) {
  append(out, format, value);
}

// A value other than 0 by its format, or, when the format's decimals would
// write it as 0, with the decimals it needs to read back as itself.
void append_nonzero(std::string& out, const char* format, double value) {
  std::string text;
  append(text, format, value);
  if (std::strtod(text.c_str(), nullptr) == 0.0) {
    text.clear();
    append(text, "%.*f", 17 + static_cast<int>(std::ceil(-std::log10(std::fabs(value)))), value);
  }
  out += text;
}

void end_line(std::string& out) { out += "\r\n"; }

// A one-character value: a printable character as it is, anything else
// (the zero of "none" above all) as a blank, which reads back as 0.
int printable(int32_t c) { return c > ' ' && c < 127 ? c : ' '; }

// A text field of fixed width: its bytes up to the first NUL.
std::string_view field_text(const char* field, size_t width) { return {field, strnlen(field, width)}; }

// Copies text into a fixed-size field, cut (never inside a UTF-8
// character) to fit; a cut is reported to the debug log.  A cut text loses
// the blanks it then ends with, as a line read from a file does, so that
// the field reads back as written.
// The part of a text that a field of `width` bytes (with its NUL) keeps: a
// longer text is cut before a character it would split, and blanks and
// control characters before the cut go too.
std::string_view field_part(std::string_view text, size_t width) {
  size_t n = text.size() < width - 1 ? text.size() : width - 1;
  if (n < text.size()) {
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= ' ') --n;
  }
  return text.substr(0, n);
}

void copy_field(char* field, size_t width, std::string_view text, int number) {
  const std::string_view kept = field_part(text, width);
  if (kept.size() < text.size())
    debug_log("Mark file line %d: \"%.*s\" is cut to the %zu characters of its field", number,
              static_cast<int>(text.size()), text.data(), kept.size());
  if (!kept.empty()) std::memcpy(field, kept.data(), kept.size());
  field[kept.size()] = '\0';
}

// The next blank-separated word of a text, advancing it.
std::string_view next_word(std::string_view& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    text = {};
    return {};
  }
  size_t end = text.find_first_of(" \t", start);
  if (end == std::string_view::npos) end = text.size();
  std::string_view word = text.substr(start, end - start);
  text.remove_prefix(end);
  return word;
}

// One line of a mark file without its line end; NUL bytes (which old
// writers put where a character value was zero) read as blanks, and
// trailing blanks and control characters are cut.  *too_long is set for a
// line over kLineLimit bytes (the whole line is consumed).  False at the
// end of the file.
bool read_mark_line(std::FILE* file, std::string& line, bool* too_long) {
  if (!read_line_capped(file, line, kLineLimit, too_long)) return false;
  for (char& c : line) {
    if (c == '\0') c = ' ';
  }
  trim_right(line);
  return true;
}

// The number at the start of a line; -1 when it has none.
int line_number(const std::string& line) {
  if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) return -1;
  const long n = std::strtol(line.c_str(), nullptr, 10);
  return n > 100000 ? 100000 : static_cast<int>(n);
}

// The text of a line from a column ("" when the line is shorter).
const char* text_from(const std::string& line, size_t column) {
  return line.size() > column ? line.c_str() + column : "";
}

// Reads the blank-separated values of a line one by one.  A number must end
// at a blank or at the end of the line.
class Values {
 public:
  explicit Values(const char* text) : p_(text) {}

  bool i32(int32_t& out) {
    long long v;
    if (!integer(v, 10) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  bool u32(uint32_t& out) {
    long long v;
    if (!integer(v, 10) || v < 0 || v > UINT32_MAX) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  bool hex(uint32_t& out) {
    long long v;
    if (!integer(v, 16) || v < 0 || v > UINT32_MAX) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  bool f64(double& out) {
    skip_blanks();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(p_, &end);
    // A value the writer could not write back in its fixed-point form
    // (which would run to hundreds of digits) is damage, like a non-number.
    if (end == p_ || !ends_value(end) || !std::isfinite(v) || std::fabs(v) >= kLargestFileValue) return false;
    out = v;
    p_ = end;
    return true;
  }
  // The character where the values stand (a blank at the end of the line).
  int32_t character_here() {
    const int32_t c = *p_ ? static_cast<unsigned char>(*p_) : ' ';
    if (*p_) ++p_;
    return c;
  }
  // The character right after the next blank (the one-character values
  // written as "%c" behind a blank); the value that follows it starts right
  // behind it.
  bool character_after_blank(int32_t& out) {
    if (*p_ != ' ' || p_[1] == '\0') return false;
    out = static_cast<unsigned char>(p_[1]);
    p_ += 2;
    return true;
  }
  // The rest of the line, after the one blank that separates it from the
  // value before it.
  std::string_view text_after_blank() {
    if (*p_ == ' ') ++p_;
    std::string_view text(p_);
    p_ += text.size();
    return text;
  }
  bool at_end() {
    skip_blanks();
    return *p_ == '\0';
  }
  const char* rest() const { return p_; }

 private:
  static bool ends_value(const char* end) { return *end == '\0' || *end == ' ' || *end == '\t'; }
  void skip_blanks() {
    while (*p_ == ' ' || *p_ == '\t') ++p_;
  }
  bool integer(long long& out, int base) {
    skip_blanks();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(p_, &end, base);
    if (end == p_ || errno == ERANGE || !ends_value(end)) return false;
    out = v;
    p_ = end;
    return true;
  }

  const char* p_;
};

// ---------------------------------------------------------------- reading and writing values

bool read_value(Values& values, const Field& field, bool after_separator, Value& v) {
  v = Value{};
  v.present = true;
  if ((field.flags & kOptional) && values.at_end()) {
    v.present = false;
    return true;
  }
  int32_t i32 = 0;
  uint32_t u32 = 0;
  bool ok = false;
  switch (field.kind) {
    case Kind::I32: ok = values.i32(i32); break;
    case Kind::I16: ok = values.i32(i32) && i32 >= INT16_MIN && i32 <= INT16_MAX; break;
    case Kind::U16: ok = values.i32(i32) && i32 >= 0 && i32 <= UINT16_MAX; break;
    case Kind::U32: ok = values.u32(u32); break;
    case Kind::HEX:
    case Kind::HEX8: ok = values.hex(u32); break;
    case Kind::F64:
    case Kind::DEGREES: ok = values.f64(v.f); break;
    case Kind::CHAR:
      if (after_separator) {
        ok = values.character_after_blank(i32);
      } else {
        i32 = values.character_here();
        ok = true;
      }
      if (i32 == ' ') i32 = 0;
      break;
    case Kind::TEXT: {
      const std::string_view text = after_separator ? values.text_after_blank() : std::string_view(values.rest());
      v.text = text.data();
      v.text_size = text.size();
      ok = true;
      break;
    }
  }
  const bool is_unsigned = field.kind == Kind::U32 || field.kind == Kind::HEX || field.kind == Kind::HEX8;
  v.i = is_unsigned ? static_cast<long long>(u32) : static_cast<long long>(i32);
  return ok;
}

void store_value(const Field& field, const Place& place, size_t i, const Value& v, int number) {
  if (!v.present || (field.flags & kNotRead)) return;
  void* at = field.at(place, i);
  switch (field.kind) {
    case Kind::I32: {
      auto& value = *static_cast<int32_t*>(at);
      if (field.mask) {
        value = v.i ? value | field.mask : value & ~field.mask;
      } else {
        value = static_cast<int32_t>(v.i);
      }
      break;
    }
    case Kind::I16: *static_cast<int16_t*>(at) = static_cast<int16_t>(v.i); break;
    case Kind::U16: *static_cast<uint16_t*>(at) = static_cast<uint16_t>(v.i); break;
    case Kind::U32:
    case Kind::HEX: *static_cast<uint32_t*>(at) = static_cast<uint32_t>(v.i); break;
    case Kind::HEX8: *static_cast<uint8_t*>(at) = static_cast<uint8_t>(v.i & 0xFF); break;
    case Kind::F64: *static_cast<double*>(at) = v.f; break;
    case Kind::DEGREES: *static_cast<double*>(at) = v.f * angles::RADIANS_PER_DEGREE; break;
    case Kind::CHAR: *static_cast<int32_t*>(at) = static_cast<int32_t>(v.i); break;
    case Kind::TEXT:
      copy_field(static_cast<char*>(at), field.width, std::string_view(v.text, v.text_size), number);
      break;
  }
}

void write_value(std::string& out, const Field& field, const Place& place, size_t i) {
  const void* at = field.at(place, i);
  switch (field.kind) {
    case Kind::I32: {
      const int32_t value = *static_cast<const int32_t*>(at);
      append_value(out, field.format, field.mask ? value & field.mask : value);
      break;
    }
    case Kind::I16: append_value(out, field.format, static_cast<int>(*static_cast<const int16_t*>(at))); break;
    case Kind::U16: append_value(out, field.format, static_cast<int>(*static_cast<const uint16_t*>(at))); break;
    case Kind::U32:
    case Kind::HEX: append_value(out, field.format, static_cast<unsigned>(*static_cast<const uint32_t*>(at))); break;
    case Kind::HEX8: append_value(out, field.format, static_cast<unsigned>(*static_cast<const uint8_t*>(at))); break;
    case Kind::F64: {
      const double value = *static_cast<const double*>(at);
      if ((field.flags & kNeverZero) && value != 0.0) {
        append_nonzero(out, field.format, value);
      } else {
        append_value(out, field.format, value);
      }
      break;
    }
    case Kind::DEGREES:
      append_value(out, field.format, *static_cast<const double*>(at) * angles::DEGREES_PER_RADIAN);
      break;
    case Kind::CHAR: append_value(out, field.format, printable(*static_cast<const int32_t*>(at))); break;
    case Kind::TEXT: out += field_text(static_cast<const char*>(at), field.width); break;
  }
}

// Reads the plain fields of a line: all of them, or none when one is
// missing, out of range or refused by the line's check.
bool read_fields(Reading& r, const Row& row, const std::string& line) {
  OutputDevice spare{};
  Place place{r.chart, r.device ? r.device : &spare, 0};
  Values values(text_from(line, row.column));
  bool first = true;
  if (row.repeat) {
    int32_t k;
    if (!values.i32(k) || k < 0 || k >= row.repeat) return false;
    place.index = static_cast<size_t>(k);
    first = false;
  }
  std::array<Value, kMaxLineValues> read;  // the first n are set by read_value
  size_t n = 0;
  const bool all = each_value(row, [&](const Field& field, size_t i) {
    const bool joined = i == 0 && field.separator && !*field.separator;
    const bool after_separator = !first && !joined;
    first = false;
    return read_value(values, field, after_separator, read[n++]);
  });
  if (!all) return false;
  if (row.adjust) {
    switch (row.adjust(r, std::span<Value>(read.data(), n))) {
      case Adjust::STORE: break;
      case Adjust::REFUSE: return false;
      case Adjust::DISCARD: return true;
    }
  }
  n = 0;
  each_value(row, [&](const Field& field, size_t i) {
    store_value(field, place, i, read[n++], row.number);
    return true;
  });
  if (row.then && !r.trial) row.then(r);
  return true;
}

void write_fields(Writing& w, const Row& row) {
  OutputDevice spare{};
  const int records = row.repeat ? row.repeat : 1;
  for (int k = 0; k < records; ++k) {
    const Place place{w.chart, w.device ? w.device : &spare, static_cast<size_t>(k)};
    w.out += row.head;
    bool first = true;
    if (row.repeat) {
      append(w.out, "%d", k);
      first = false;
    }
    each_value(row, [&](const Field& field, size_t i) {
      if (field.flags & kNotWritten) return true;
      if (!(row.layout & kTrailing) && !first) w.out += i == 0 && field.separator ? field.separator : " ";
      first = false;
      write_value(w.out, field, place, i);
      if (row.layout & kTrailing) w.out += ' ';
      return true;
    });
    end_line(w.out);
  }
}

// A value of a line refused unless it lies within lowest to highest; the
// language text names the field and its range.
Adjust value_in_range(Reading& r, double value, double lowest, double highest, int text) {
  if (value >= lowest && value <= highest) return Adjust::STORE;
  r.range_text = text;
  return Adjust::REFUSE;
}

}  // namespace

// The checks, version rules, after-steps and readers and writers of their
// own that the rows of the line table name.
namespace mark_lines {

// ---------------------------------------------------------------- version rules and checks

Adjust zoom_level_in_range(Reading& r, std::span<Value> values) {
  const double level = values[0].f;
  if (level >= kLowestFileZoom && level <= kHighestFileZoom) return Adjust::STORE;
  debug_log("Mark file line 3: the zoom level %g is outside %g to %g", level, kLowestFileZoom, kHighestFileZoom);
  r.range_text = TEXT_MARK_LEVEL_RANGE;
  return Adjust::REFUSE;
}

// The centre's right ascension and declination (degrees), the site
// (longitude, latitude), the time zone (hours) and the chart's time.
Adjust centre_ra_in_range(Reading& r, std::span<Value> values) {
  return value_in_range(r, values[0].f, -360.0, 360.0, TEXT_MARK_RA_RANGE);
}
Adjust centre_dec_in_range(Reading& r, std::span<Value> values) {
  return value_in_range(r, values[0].f, -90.0, 90.0, TEXT_MARK_DEC_RANGE);
}
Adjust site_in_range(Reading& r, std::span<Value> values) {
  if (value_in_range(r, values[0].f, -360.0, 360.0, TEXT_MARK_SITE_RANGE) == Adjust::REFUSE) return Adjust::REFUSE;
  return value_in_range(r, values[1].f, -90.0, 90.0, TEXT_MARK_SITE_RANGE);
}
Adjust time_zone_in_range(Reading& r, std::span<Value> values) {
  return value_in_range(r, values[0].f, -24.0, 24.0, TEXT_MARK_ZONE_RANGE);
}
Adjust chart_time_in_range(Reading& r, std::span<Value> values) {
  if (chart_date_in_range(values[0].f)) return Adjust::STORE;
  r.range_text = TEXT_MARK_TIME_RANGE;
  return Adjust::REFUSE;
}

Adjust star_limit_in_range(Reading&, std::span<Value> values) {
  const long long limit = values[0].i;
  if (limit >= -kMagLimitBound && limit <= kMagLimitBound) return Adjust::STORE;
  debug_log("Mark file line 4: the magnitude limit %lld is outside %lld to %lld", limit, -kMagLimitBound,
            kMagLimitBound);
  return Adjust::REFUSE;
}

// A grid step below one unit of 1e-5 degree is 0 once truncated, which no
// grid can be drawn with; such a line (or one beyond any grid) is refused.
// Steps of 0 are those of a record that was never given any.
Adjust marking_steps_in_range(Reading&, std::span<Value> values) {
  const double long_step = values[5].f, lat_step = values[6].f;
  if ((long_step == 0.0 && lat_step == 0.0) || grid_steps_valid(long_step, lat_step)) return Adjust::STORE;
  debug_log("Mark file line 25: the grid steps %g and %g are outside %g to %g", long_step, lat_step, MIN_GRID_STEP,
            MAX_GRID_STEP);
  return Adjust::REFUSE;
}

Adjust old_display_bits(Reading& r, std::span<Value> values) {
  if (r.version == 0) values[0].i &= ~static_cast<long long>(kOldDisplayBits);
  return Adjust::STORE;
}

// Older files kept the zoom widths in arcseconds.
Adjust widths_in_arcseconds(Reading& r, std::span<Value> values) {
  if (r.version >= 603) return Adjust::STORE;
  for (Value& v : values) {
    v.i *= 1000;
    if (v.i < INT32_MIN || v.i > INT32_MAX) return Adjust::REFUSE;
  }
  return Adjust::STORE;
}

// Older files kept the class limits relative to the star limit.  Every
// limit is held within kMagLimitBound.
Adjust relative_class_limits(Reading& r, std::span<Value> values) {
  for (size_t c = 0; c < CLASS_COUNT; ++c) {
    Value& mode = values[2 * c];
    Value& limit = values[2 * c + 1];
    if (r.version < 701) {
      limit.i += r.chart->star_mag_limit;
      if ((mode.i & 3) == 2) mode.i &= ~2LL;
    }
    limit.i = std::clamp(limit.i, -kMagLimitBound, kMagLimitBound);
  }
  return Adjust::STORE;
}

// Older files kept the star-size law in tenths.
Adjust size_law_in_tenths(Reading& r, std::span<Value> values) {
  if (r.version >= 605) return Adjust::STORE;
  for (Value& v : values) {
    if (v.i < INT32_MIN / 10 || v.i > INT32_MAX / 10) return Adjust::REFUSE;
    v.i *= 10;
  }
  return Adjust::STORE;
}

// The video mode of the first start-up file read stays.
Adjust video_mode_once(Reading&, std::span<Value>) { return VIDEO_MODE == -1 ? Adjust::STORE : Adjust::DISCARD; }

void zoom_again(Reading& r) { r.reapply_zoom = true; }

void set_class_colours_from_elements(Reading& r) {
  ChartInfo* chart = r.chart;
  std::array<int32_t, 20>& colours = chart->element_colours;
  if (colours[17] == 0) colours[17] = 5;
  if (colours[16] == 0) colours[16] = 15;
  ClassDisplay& classes = chart->class_display;
  for (int c = 0; c < CLASS_COUNT; ++c) {
    int32_t colour = colours[3];
    if (c == 8) colour = colours[2];
    if (c == 4 || c == 10) colour = colours[0];
    if (c == 5 || c == 6) colour = 15;
    classes.first_colours[c] = colour;
    classes.second_colours[c] = colour;
  }
}

void number_asteroids(Reading& r) { setup_asteroid_numbering(r.chart); }

void default_planet_contrast(Reading& r) {
  if (r.chart->planet_contrast_value == 0.0) r.chart->planet_contrast_value = 10.0;
}

// ---------------------------------------------------------------- lines of their own

void write_description(Writing& w) {
  if (w.description && *w.description) append(w.out, "999 name    %s\r\n", w.description);
}

void write_created(Writing& w) { append(w.out, "998 created %lf %d\r\n", get_current_jd(), MARK_FILE_VERSION); }

bool read_created(Reading& r, const std::string& line) {
  Values values(text_from(line, kValueColumn));
  double created;
  int32_t version;
  // No program wrote a version below 0: such a file would apply none of
  // the lines of any later version, and is taken as damaged instead.
  if (!values.f64(created) || !values.i32(version) || version < 0) return false;
  r.version = version;
  return true;
}

bool read_zone_name(Reading& r, const std::string& line) {
  ChartInfo* chart = r.chart;
  if (r.version >= 702) {
    copy_field(chart->zone_name, sizeof chart->zone_name, text_from(line, kValueColumn), 17);
    return true;
  }
  Values values(text_from(line, kValueColumn));
  int32_t n;
  if (!values.i32(n)) return false;
  std::string name;
  if (n >= 0 && n < kOldZoneCount) {
    if (auto zone = get_text(kFirstOldZoneText + n); zone && zone->size() > 4) name = zone->substr(4);
  }
  copy_field(chart->zone_name, sizeof chart->zone_name, name, 17);
  return true;
}

bool read_data_folders(Reading&, const std::string& line) {
  std::string list = text_from(line, kValueColumn);
  if (list.size() > DATA_DIR_LIST_SIZE - 1) {
    debug_log("Mark file line 18: the data-folder list is cut to %d characters", DATA_DIR_LIST_SIZE - 1);
    list.resize(DATA_DIR_LIST_SIZE - 1);
  }
  // An empty list keeps the program's own data tree.
  if (list.size() == 1) list += ":\\";
  if (!list.empty() && list.back() != '\\') list += '\\';
  set_data_dir_list(list);
  return true;
}

// An empty printer name or port is written as "!", so that the values
// after it keep their places.
void write_printer(Writing& w) {
  const ChartInfo* chart = w.chart;
  std::string printer(field_text(chart->printer_name, sizeof chart->printer_name));
  std::string port(field_text(chart->printer_port, sizeof chart->printer_port));
  if (printer.empty()) printer = "!";
  if (port.empty()) port = "!";
  append(w.out, "22 printer  %d %d %s %s %d %d\r\n", chart->printer_box[0], chart->printer_box[1], printer.c_str(),
         port.c_str(), chart->printer_extra[0], chart->printer_extra[1]);
}

bool read_printer(Reading& r, const std::string& line) {
  ChartInfo* chart = r.chart;
  Values values(text_from(line, kValueColumn));
  int32_t box[2];
  if (!values.i32(box[0]) || !values.i32(box[1])) return false;
  std::string_view rest = values.rest();
  std::string_view words[4];
  int count = 0;
  while (count < 4 && !(words[count] = next_word(rest)).empty()) ++count;
  // Files whose port was empty have only three values after the box.
  std::string_view name, port;
  std::string_view extras[2];
  if (count == 4) {
    name = words[0];
    port = words[1];
    extras[0] = words[2];
    extras[1] = words[3];
  } else if (count == 3) {
    name = words[0];
    extras[0] = words[1];
    extras[1] = words[2];
  } else {
    return false;
  }
  int32_t extra[2];
  for (int i = 0; i < 2; ++i) {
    std::string number(extras[i]);
    Values v(number.c_str());
    if (!v.i32(extra[i])) return false;
  }
  // The placeholder is told by what the field keeps: "!" and control
  // characters cut away is the placeholder too, as it is written again.
  if (field_part(name, sizeof chart->printer_name) == "!") name = {};
  if (field_part(port, sizeof chart->printer_port) == "!") port = {};
  chart->printer_box = {box[0], box[1]};
  copy_field(chart->printer_name, sizeof chart->printer_name, name, 22);
  copy_field(chart->printer_port, sizeof chart->printer_port, port, 22);
  chart->printer_extra = {extra[0], extra[1]};
  return true;
}

// The aperture list: as many values as are in use, at most ten.
void write_apertures(Writing& w) {
  const ChartInfo* chart = w.chart;
  w.out += "26 ap dia   ";
  const int apertures = chart->aperture_count < 0 ? 0 : chart->aperture_count > 10 ? 10 : chart->aperture_count;
  for (int i = 0; i < apertures; ++i) append(w.out, " %lf", chart->aperture_list[static_cast<size_t>(i)]);
  end_line(w.out);
}

bool read_apertures(Reading& r, const std::string& line) {
  ChartInfo* chart = r.chart;
  Values values(text_from(line, kValueColumn));
  double apertures[10];
  int n = 0;
  while (n < 10 && values.f64(apertures[n])) ++n;
  for (int i = 0; i < n; ++i) chart->aperture_list[static_cast<size_t>(i)] = apertures[i];
  chart->aperture_count = n;
  return true;
}

// One line per caption in use, in slot order; read into the slots in turn.
void write_captions(Writing& w) {
  for (const char* caption : w.chart->captions) {
    if (caption && *caption) append(w.out, "36 caption  %s\r\n", caption);
  }
}

bool read_caption(Reading& r, const std::string& line) {
  ChartInfo* chart = r.chart;
  const char* text = text_from(line, kValueColumn);
  if (r.captions >= static_cast<int>(chart->captions.size()) || !*text) return true;
  const size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(MEM_ALLOC(static_cast<uint32_t>(length + 1)));
  if (!copy) return false;
  std::memcpy(copy, text, length + 1);
  chart->captions[static_cast<size_t>(r.captions++)] = copy;
  return true;
}

void write_tle_name(Writing& w) {
  const ChartInfo* chart = w.chart;
  if (chart->tle_file_name && *chart->tle_file_name) append(w.out, "69 TLE name %s\r\n", chart->tle_file_name);
}

bool read_tle_name(Reading& r, const std::string& line) {
  if (const char* name = text_from(line, kValueColumn); *name) set_tle_file_name(r.chart, name);
  return true;
}

// The eclipse elements, when the chart has them: the eight polynomial rows,
// then the reference time with the eclipse flag; of elements read from a
// file only the rows it held.
void write_eclipse_rows(Writing& w) {
  const BesselianElements* elements = w.chart->eclipse_elements;
  if (!elements) return;
  for (int k = 0; k < 8; ++k) {
    if (elements->unknown_rows & (1u << k)) continue;
    append(w.out, "72 ecl elem %d  ", k);
    for (double value : elements->poly[k]) {
      // Columns of 13; a value wider than its column still gets a blank
      // before it, or it would run into the one before.
      char text[64];
      std::snprintf(text, sizeof text, "%13.8lf", value);
      if (text[0] != ' ') w.out += ' ';
      w.out += text;
    }
    end_line(w.out);
  }
  if (!(elements->unknown_rows & (1u << 8)))
    append(w.out, "72 ecl elem 8  %lf   %d\r\n", elements->t0, w.chart->eclipse_flag);
}

// A row of the eclipse elements, read only into a chart that is an Earth
// map once the whole file is in; the record is made when the chart has
// none, with every row unknown until read.  Row 8 is the reference time,
// which becomes the chart's time too.
bool read_eclipse_row(Reading& r, const std::string& line) {
  ChartInfo* chart = r.chart;
  if (!chart->earth_map_mode) return true;
  Values values(text_from(line, kValueColumn));
  int32_t k;
  if (!values.i32(k) || k < 0 || k > 8) return false;
  double row[4];
  int32_t flag = chart->eclipse_flag;
  if (k < 8) {
    for (double& value : row) {
      if (!values.f64(value)) return false;
    }
  } else {
    if (!values.f64(row[0])) return false;
    if (!values.at_end() && !values.i32(flag)) return false;
  }
  if (!chart->eclipse_elements) {
    chart->eclipse_elements = static_cast<BesselianElements*>(MUST_CALLOC(sizeof(BesselianElements)));
    chart->eclipse_elements->unknown_rows = kAllEclipseRows;
  }
  BesselianElements* elements = chart->eclipse_elements;
  elements->unknown_rows &= static_cast<uint16_t>(~(1u << k));
  if (k < 8) {
    std::memcpy(elements->poly[k], row, sizeof row);
  } else {
    elements->t0 = row[0];
    chart->jd = row[0];
    chart->eclipse_flag = flag;
  }
  return true;
}

// The six display limits: each is read only while its text starts with a
// digit; from the first that does not, the rest keep their values.
bool read_display_limits(Reading& r, const std::string& line) {
  const char* p = text_from(line, kValueColumn - 1);
  for (int i = 0; i < 6; ++i) {
    while (*p == ' ') ++p;
    if (static_cast<unsigned char>(*p) <= '/') return true;
    char* end = nullptr;
    const double value = std::strtod(p, &end);
    if (end == p || !std::isfinite(value)) return true;
    r.chart->display_limits[static_cast<size_t>(i / 2)][static_cast<size_t>(i % 2)] = value;
    p = end;
  }
  return true;
}

}  // namespace mark_lines

namespace {

// One line of a chart; false when its values cannot be read (the fields
// keep what they held).
bool read_row(Reading& r, const Row& row, const std::string& line) {
  if (r.version < row.since_version) return true;
  if ((row.flags & kWithEclipse) && !r.chart->eclipse_elements) return true;
  if (row.read) return row.read(r, line);
  return read_fields(r, row, line);
}

void report_damaged_line(const char* file, long index, int number) {
  debug_log("Mark file %s: line %ld (number %d) cannot be read; its values are left as they were", file, index, number);
}

}  // namespace

std::string mark_file_text(ChartInfo* chart, const char* description) {
  std::string out;
  Writing w{out, chart, chart->device, description};
  for (const Row& row : mark_line_table()) {
    if (row.flags & kWithEclipse && !chart->eclipse_elements) continue;
    if (row.write) {
      row.write(w);
    } else {
      write_fields(w, row);
    }
  }
  return out;
}

namespace {

// The decimals a "%f" format writes: 6, or the precision it gives.
int written_decimals(const char* format) {
  const char* dot = std::strchr(format, '.');
  return dot ? std::atoi(dot + 1) : 6;
}

// Whether two doubles are the same to the decimals they are written with
// (and the rounding of reading the text back).
bool same_to_decimals(double a, double b, int decimals) {
  if (a == b) return true;
  const double tolerance = 0.5 * std::pow(10.0, -decimals) * (1.0 + 1e-9) + 1e-15 * std::max(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <= tolerance;
}

std::string text_or_empty(const char* text) { return text ? text : ""; }

// The difference of value i of a field, value n of its line, or "".
std::string field_difference(const Row& row, const Field& field, const Place& a, const Place& b, size_t i, size_t n) {
  const void* x = field.at(a, i);
  const void* y = field.at(b, i);
  bool same = true;
  switch (field.kind) {
    case Kind::I32: {
      const int32_t mask = field.mask ? field.mask : -1;
      same = (*static_cast<const int32_t*>(x) & mask) == (*static_cast<const int32_t*>(y) & mask);
      break;
    }
    case Kind::I16: same = *static_cast<const int16_t*>(x) == *static_cast<const int16_t*>(y); break;
    case Kind::U16: same = *static_cast<const uint16_t*>(x) == *static_cast<const uint16_t*>(y); break;
    case Kind::U32:
    case Kind::HEX: same = *static_cast<const uint32_t*>(x) == *static_cast<const uint32_t*>(y); break;
    case Kind::HEX8: same = *static_cast<const uint8_t*>(x) == *static_cast<const uint8_t*>(y); break;
    case Kind::F64:
    case Kind::DEGREES: {
      const double scale = field.kind == Kind::DEGREES ? angles::DEGREES_PER_RADIAN : 1.0;
      same = same_to_decimals(*static_cast<const double*>(x) * scale, *static_cast<const double*>(y) * scale,
                              written_decimals(field.format));
      break;
    }
    // What the file can hold of a character: a printable one, or none.
    case Kind::CHAR:
      same = printable(*static_cast<const int32_t*>(x)) == printable(*static_cast<const int32_t*>(y));
      break;
    case Kind::TEXT:
      same = field_text(static_cast<const char*>(x), field.width) == field_text(static_cast<const char*>(y), field.width);
      break;
  }
  if (same) return {};
  // The two values as the file writes them.
  std::string values;
  write_value(values, field, a, i);
  values += " and ";
  write_value(values, field, b, i);
  return "line " + std::to_string(row.number) + " value " + std::to_string(n) + ": " + values;
}

}  // namespace

// Where two charts differ in the values of the lines that have readers of
// their own: line ("line n") with what differs, or "".
namespace mark_lines {

std::string printer_difference(const ChartInfo& a, const ChartInfo& b, const std::string& line) {
  if (a.printer_box != b.printer_box || a.printer_extra != b.printer_extra ||
      field_text(a.printer_name, sizeof a.printer_name) != field_text(b.printer_name, sizeof b.printer_name) ||
      field_text(a.printer_port, sizeof a.printer_port) != field_text(b.printer_port, sizeof b.printer_port))
    return line;
  return {};
}

std::string apertures_difference(const ChartInfo& a, const ChartInfo& b, const std::string& line) {
  const int n = std::clamp(a.aperture_count, 0, 10);
  if (n != b.aperture_count) return line + ": " + std::to_string(n) + " and " + std::to_string(b.aperture_count);
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    if (!same_to_decimals(a.aperture_list[i], b.aperture_list[i], 6)) return line + " value " + std::to_string(i);
  }
  return {};
}

std::string captions_difference(const ChartInfo& a, const ChartInfo& b, const std::string& line) {
  std::vector<std::string> x, y;
  for (const char* c : a.captions) {
    if (c && *c) x.emplace_back(c);
  }
  for (const char* c : b.captions) {
    if (c && *c) y.emplace_back(c);
  }
  return x == y ? std::string() : line;
}

std::string tle_name_difference(const ChartInfo& a, const ChartInfo& b, const std::string& line) {
  return text_or_empty(a.tle_file_name) == text_or_empty(b.tle_file_name) ? std::string() : line;
}

std::string eclipse_rows_difference(const ChartInfo& a, const ChartInfo& b, const std::string& line) {
  const BesselianElements* x = a.eclipse_elements;
  const BesselianElements* y = b.eclipse_elements;
  if (!x || !y) return !x == !y ? std::string() : line + ": elements on one side only";
  if (x->unknown_rows != y->unknown_rows) return line + ": other rows";
  for (int k = 0; k < 8; ++k) {
    if (x->unknown_rows & (1u << k)) continue;
    for (int i = 0; i < 4; ++i) {
      if (!same_to_decimals(x->poly[k][i], y->poly[k][i], 8)) return line + " row " + std::to_string(k);
    }
  }
  if (!(x->unknown_rows & (1u << 8)) && (!same_to_decimals(x->t0, y->t0, 6) || a.eclipse_flag != b.eclipse_flag))
    return line + " row 8";
  return {};
}

}  // namespace mark_lines

std::string mark_file_difference(const ChartInfo& a, const ChartInfo& b) {
  auto& x = const_cast<ChartInfo&>(a);
  auto& y = const_cast<ChartInfo&>(b);
  OutputDevice spare_x{}, spare_y{};
  for (const Row& row : mark_line_table()) {
    if (row.flags & kProgramWide) continue;
    if ((row.flags & kWithEclipse) && (!a.eclipse_elements || !b.eclipse_elements)) continue;
    if (!field_count(row)) {
      if (!row.difference) continue;
      if (std::string d = row.difference(a, b, "line " + std::to_string(row.number)); !d.empty()) return d;
      continue;
    }
    const int records = row.repeat ? row.repeat : 1;
    for (int k = 0; k < records; ++k) {
      const Place pa{&x, x.device ? x.device : &spare_x, static_cast<size_t>(k)};
      const Place pb{&y, y.device ? y.device : &spare_y, static_cast<size_t>(k)};
      std::string d;
      size_t n = 0;  // the value's place on its line (after a record's index)
      each_value(row, [&](const Field& field, size_t i) {
        if (field.flags & (kNotWritten | kNotRead)) return true;
        d = field_difference(row, field, pa, pb, i, n++);
        return d.empty();
      });
      if (!d.empty()) return row.repeat ? d + " of record " + std::to_string(k) : d;
    }
  }
  return {};
}

namespace {
std::string last_write_error;
}  // namespace

const std::string& mark_file_write_error() { return last_write_error; }

namespace {

using Damage = MarkFileDamage::Kind;
using DamageFound = MarkFileDamage;
// What was wrong with the last file read_mar_file or check_mar_file refused.
DamageFound last_damage;

// The index (from 1) of the first line with something in it when that line
// does not start with a line number; 0 otherwise.
long first_line_not_numbered(std::string_view text) {
  long index = 1;
  for (size_t at = 0; at < text.size(); ++index) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const size_t first = line.find_first_not_of(std::string_view(" \t\r\0", 4));
    if (first == std::string_view::npos) continue;
    return first == 0 && std::isdigit(static_cast<unsigned char>(line[0])) ? 0 : index;
  }
  return 0;
}

// Loads a whole mark file: a plain file, not empty, no longer than any
// mark file is, starting with a numbered line and ending with a line end.
bool load_mark_text(std::FILE* file, std::string& text, DamageFound& damage) {
  struct stat st {};
  if (::fstat(fileno(file), &st) != 0) {
    damage = {Damage::NOT_READ};
  } else if (S_ISDIR(st.st_mode)) {
    damage = {Damage::FOLDER};
  } else if (!S_ISREG(st.st_mode)) {
    damage = {Damage::NOT_PLAIN};
  } else if (st.st_size > MARK_FILE_SIZE_LIMIT) {
    damage = {Damage::TOO_LARGE, static_cast<long long>(st.st_size)};
  } else if (!read_rest_of_file(file, text)) {
    damage = {Damage::NOT_READ};
  } else if (static_cast<long long>(text.size()) > MARK_FILE_SIZE_LIMIT) {
    damage = {Damage::TOO_LARGE, static_cast<long long>(text.size())};
  } else if (text.empty()) {
    damage = {Damage::EMPTY};
  } else if (const long first = first_line_not_numbered(text); first > 0) {
    // Not a mark file at all (random bytes, another kind of file).
    damage = {Damage::NOT_A_LINE, first};
  } else if (text.back() != '\n') {
    // Every line the writer puts down ends with CR LF: a file that stops
    // inside one was cut short.
    damage = {Damage::CUT_SHORT};
  } else {
    return true;
  }
  return false;
}

// The lines of a loaded mark file one by one, as read_mark_line gives
// them from a file.
class MarkLines {
 public:
  explicit MarkLines(std::string_view text) : rest_(text) {}
  bool next(std::string& line, bool* too_long) {
    if (rest_.empty()) return false;
    size_t end = rest_.find('\n');
    if (end == std::string_view::npos) end = rest_.size();
    const std::string_view whole = rest_.substr(0, end);
    rest_.remove_prefix(end < rest_.size() ? end + 1 : end);
    *too_long = whole.size() > kLineLimit;
    line.assign(whole.substr(0, kLineLimit));
    for (char& c : line) {
      if (c == '\0') c = ' ';
    }
    trim_right(line);
    return true;
  }

 private:
  std::string_view rest_;
};

// A copy of a chart that a file is read into first, to learn whether it
// reads whole before the chart itself is touched: the values of the chart
// and its device, none of the chart's own allocations, and the program-wide
// values put back when it goes.
class TrialChart {
 public:
  explicit TrialChart(const ChartInfo& chart)
      : chart_(chart), device_(chart.device ? *chart.device : OutputDevice{}) {
    chart_.device = &device_;
    chart_.captions.fill(nullptr);
    chart_.tle_file_name = nullptr;
    if (chart.eclipse_elements) {
      elements_ = *chart.eclipse_elements;
      chart_.eclipse_elements = &elements_;
    }
  }
  ~TrialChart() {
    for (char* caption : chart_.captions) MEM_FREE(caption);
    MEM_FREE(chart_.tle_file_name);
    if (chart_.eclipse_elements != &elements_) MEM_FREE(chart_.eclipse_elements);
    saved_.restore();
  }
  TrialChart(const TrialChart&) = delete;
  TrialChart& operator=(const TrialChart&) = delete;

  ChartInfo* chart() { return &chart_; }

 private:
  ProgramWideValues saved_;
  ChartInfo chart_;
  OutputDevice device_;
  BesselianElements elements_{};
};

struct LaterLine {
  long index;
  const Row* row;
  std::string line;
};

// Reads the lines of a loaded file into r.chart.  A trial (damage given)
// stops at the first damage and records it; lines of the whole program are
// read too, for their damage only.  Otherwise a line that cannot be read
// only goes to the debug log.
bool read_chart_lines(Reading& r, std::string_view text, const char* path, DamageFound* damage) {
  const auto damaged = [&](Damage kind, long index, int number) {
    const int range_text = r.range_text;
    r.range_text = 0;
    if (damage) {
      *damage = {kind, index, number, range_text};
    } else {
      report_damaged_line(path, index, number);
    }
  };
  std::vector<LaterLine> later;
  MarkLines lines(text);
  std::string line;
  bool too_long = false;
  long known_lines = 0;
  long index = 1;
  for (; lines.next(line, &too_long); ++index) {
    if (line.empty() && !too_long) continue;
    const int number = line_number(line);
    if (number < 0 || too_long) {
      damaged(Damage::NOT_A_LINE, index, number);
      if (damage) return false;
      continue;
    }
    const Row* row = find_mark_line(number);
    // The description and numbers this version does not know are passed
    // over.  The lines of the whole program are the start-up reader's; a
    // trial reads them for their damage (the data-folder list, which any
    // text is, is left alone).
    if (!row || (!row->read && !field_count(*row))) continue;
    if (row->number != 998) ++known_lines;
    if (row->flags & kProgramWide) {
      if (damage && !row->read && !read_fields(r, *row, line)) {
        damaged(Damage::BAD_LINE, index, number);
        return false;
      }
      continue;
    }
    if (row->flags & kAfterOthers) {
      if (later.size() < kMaxLaterLines) {
        later.push_back({index, row, line});
        continue;
      }
      damaged(Damage::BAD_LINE, index, number);
      if (damage) return false;
      continue;
    }
    if (!read_row(r, *row, line)) {
      damaged(Damage::BAD_LINE, index, number);
      if (damage) return false;
    }
  }
  // The eclipse rows follow the Earth-map switch the file leaves, and the
  // selected objects the elements, wherever their lines stand.
  for (const Row& row : mark_line_table()) {
    for (const LaterLine& l : later) {
      if (l.row != &row || read_row(r, row, l.line)) continue;
      damaged(Damage::BAD_LINE, l.index, row.number);
      if (damage) return false;
    }
  }
  if (known_lines == 0) {
    if (damage) *damage = {Damage::NO_KNOWN_LINE};
    return false;
  }
  return true;
}

// Loads the file and reads it into a trial copy of the chart: true when it
// reads whole, else last_damage says why.
bool mark_file_reads_whole(const ChartInfo& chart, std::FILE* file, const char* path, std::string& text) {
  last_damage = {};
  const bool loaded = load_mark_text(file, text, last_damage);
  std::fclose(file);
  if (loaded) {
    TrialChart trial(chart);
    Reading reader{trial.chart(), trial.chart()->device};
    reader.trial = true;
    if (read_chart_lines(reader, text, path, &last_damage)) return true;
  }
  debug_log("Mark file %s is not used: %s", path, mark_file_read_error().c_str());
  return false;
}

// A mark file that is a folder, a FIFO or a device is not opened (and so
// cannot hold the program): it is damage of its kind.
bool refused_as_not_plain() {
  if (errno == EISDIR) last_damage = {Damage::FOLDER};
  else if (errno == platform::NOT_A_REGULAR_FILE) last_damage = {Damage::NOT_PLAIN};
  else return false;
  return true;
}

std::FILE* open_mark_file(const std::string& path) {
  // A working folder that could take no copy of the start-up file (or holds
  // a damaged one that could not be moved aside) reads the data folders'.
  if (path == STARTUP_FILE && !startup_file_source().empty()) return platform::open_file(startup_file_source(), "rb");
  return platform::open_file(path, "rb");
}

}  // namespace

ProgramWideValues::ProgramWideValues()
    : scope(scope_globals),
      usno_a2(USNO_A2_FLAG),
      video_mode(VIDEO_MODE),
      comet_checksum(COMET_CHECKSUM),
      text_variant(TEXT_VARIANT) {
  static_assert(sizeof planet_maps == sizeof PLANET_MAP_OPTIONS);
  std::memcpy(planet_maps.data(), PLANET_MAP_OPTIONS, sizeof PLANET_MAP_OPTIONS);
}

void ProgramWideValues::restore() const {
  scope_globals = scope;
  USNO_A2_FLAG = usno_a2;
  std::memcpy(PLANET_MAP_OPTIONS, planet_maps.data(), sizeof PLANET_MAP_OPTIONS);
  VIDEO_MODE = video_mode;
  COMET_CHECKSUM = comet_checksum;
  TEXT_VARIANT = text_variant;
}

std::string describe_mark_file_damage(const MarkFileDamage& d) {
  const auto text = [](int n, const char* english) { return get_text(n).value_or(english); };
  const long index = static_cast<long>(d.where);
  switch (d.kind) {
    case Damage::NONE: return {};
    case Damage::NOT_READ: return text(3063, "it cannot be read");
    case Damage::FOLDER: return text(3064, "it is a folder, not a file");
    case Damage::NOT_PLAIN: return text(3065, "it is not a plain file");
    case Damage::TOO_LARGE: {
      const long size = static_cast<long>(d.where);
      return format_text(3066, "%ld", size).value_or(std::to_string(size) + " bytes are far more than a mark file holds");
    }
    case Damage::EMPTY: return text(3067, "it is empty");
    case Damage::CUT_SHORT: return text(3068, "it ends inside a line: the file was cut short");
    case Damage::NOT_A_LINE:
      return format_text(3069, "%ld", index).value_or("line " + std::to_string(index) + " is not a line of a mark file");
    case Damage::BAD_LINE:
      if (d.range_text) {
        const std::string field = get_text(d.range_text).value_or("");
        if (auto said = format_text(TEXT_MARK_LINE_OUT_OF_RANGE, "%ld %d %s", index, d.number, field.c_str())) return *said;
      }
      return format_text(3070, "%ld %d", index, d.number)
          .value_or("line " + std::to_string(index) + " (number " + std::to_string(d.number) +
                    ") holds values that cannot be read");
    case Damage::NO_KNOWN_LINE: return text(3071, "it holds none of the numbered lines of a mark file");
  }
  return {};
}

int read_mar_file(ChartInfo* chart, const char* name) {
  last_damage = {};
  const std::optional<std::string> path = mark_file_path(name);
  if (!path) return MARK_FILE_NOT_OPENED;
  std::FILE* file = open_mark_file(*path);
  if (!file) return refused_as_not_plain() ? MARK_FILE_DAMAGED : MARK_FILE_NOT_OPENED;
  // Nothing of a file that does not read whole is taken.
  std::string text;
  if (!mark_file_reads_whole(*chart, file, path->c_str(), text)) return MARK_FILE_DAMAGED;
  for (char*& caption : chart->captions) {
    MEM_FREE(caption);
    caption = nullptr;
  }
  Reading reader{chart, chart->device};
  read_chart_lines(reader, text, path->c_str(), nullptr);

  // Only once every line is in: the whole-levels switch of line 71 must be
  // the file's own when the level is applied again, or a fractional level
  // would be rounded by the switch of the chart the file is read into.
  // Applying the level only gives the scale: the magnitude limits stay those
  // the file gave, even where the level moves (0 becomes 1, a fraction is
  // rounded under whole levels).
  if (reader.reapply_zoom) {
    const int32_t fixed = chart->fixed_mag_limits;
    chart->fixed_mag_limits = 1;
    set_zoom(chart, 0.0, 1);
    chart->fixed_mag_limits = fixed;
  }
  if (chart->scope_timeout == 0) chart->scope_timeout = 15;
  if (chart->gsc_ppm_value == 0) chart->gsc_ppm_value = 150;
  if (reader.version < 604) {
    chart->temperature = 20.0;
    chart->humidity = 20.0;
    chart->pressure = 1.0;
  }
  return 0;
}

int check_mar_file(const char* name) {
  last_damage = {};
  const std::optional<std::string> path = mark_file_path(name);
  if (!path) return MARK_FILE_NOT_OPENED;
  std::FILE* file = platform::open_file(*path, "rb");
  if (!file) return refused_as_not_plain() ? MARK_FILE_DAMAGED : MARK_FILE_NOT_OPENED;
  static const ChartInfo blank{};
  std::string text;
  return mark_file_reads_whole(blank, file, path->c_str(), text) ? 0 : MARK_FILE_DAMAGED;
}

MarkFileDamage mark_file_damage() { return last_damage; }

std::string mark_file_read_error() { return describe_mark_file_damage(last_damage); }

int mark_file_language_letter(std::FILE* file) {
  const size_t column = find_mark_line(51)->column;
  std::string line;
  bool too_long = false;
  int letter = 'e';
  while (read_mark_line(file, line, &too_long)) {
    if (line_number(line) != 51) continue;
    if (line.size() > column && line[column] != ' ') letter = static_cast<unsigned char>(line[column]);
    break;
  }
  return letter;
}

void read_program_wide_lines(std::FILE* file, const char* name) {
  Reading reader{nullptr, nullptr};
  std::string line;
  bool too_long = false;
  for (long index = 1; read_mark_line(file, line, &too_long); ++index) {
    const int number = line_number(line);
    const Row* row = find_mark_line(number);
    if (!row || !(row->flags & kProgramWide)) continue;
    if (too_long || !read_row(reader, *row, line)) report_damaged_line(name, index, number);
  }
}

void set_tle_file_name(ChartInfo* chart, const char* name) {
  size_t length = std::strlen(name);
  while (length > 0 && static_cast<unsigned char>(name[length - 1]) <= ' ') --length;
  auto* copy = static_cast<char*>(MEM_ALLOC(static_cast<uint32_t>(length + 1)));
  if (!copy) return;
  std::memcpy(copy, name, length);
  copy[length] = '\0';
  MEM_FREE(chart->tle_file_name);
  chart->tle_file_name = copy;
}

int write_mar_file(ChartInfo* chart, const char* name, const char* description) {
  last_write_error.clear();
  const std::optional<std::string> path = mark_file_path(name);
  if (!path) {
    last_write_error = "the mark file name '" + std::string(name ? name : "") + "' cannot be used";
    return 1;
  }
  const std::string text = mark_file_text(chart, description);
  // A file the next read would refuse (a value that is not a number, or
  // out of its range) is not written: the file there stays as it was.
  {
    TrialChart trial(*chart);
    Reading reader{trial.chart(), trial.chart()->device};
    reader.trial = true;
    DamageFound damage;
    if (!read_chart_lines(reader, text, path->c_str(), &damage)) {
      const std::string reason = describe_mark_file_damage(damage);
      last_write_error = format_text(TEXT_MARK_FILE_NOT_READ_BACK, "%s %s", path->c_str(), reason.c_str())
                             .value_or(*path + " is not written: " + reason);
      debug_log("Mark file %s is not written: %s", path->c_str(), reason.c_str());
      return 1;
    }
  }
  if (!platform::write_whole_file(*path, text, &last_write_error)) {
    debug_log("Mark file %s cannot be written: %s", path->c_str(), last_write_error.c_str());
    return 1;
  }
  return 0;
}
