// The line table of mark files: the numbered lines a mark file holds, in
// the order they are written.  Each row gives a line's fields (where each
// value lives, its kind and its format), its layout, and the functions
// that check its values, follow their storing, or read and write a line
// that is not plain fields.  Those functions, and the reading and writing
// of the lines by the table, are mark_files.cpp's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>

struct CHART_INFO;
struct OUTPUT_DEVICE;

namespace mark_lines {

// The column where the values of a line start.
constexpr size_t kValueColumn = 12;

// The kinds of value a mark file holds: how each is stored, written and read.
enum class KIND : uint8_t {
  I32,      // int32_t, decimal
  I16,      // int16_t, decimal
  U16,      // uint16_t, decimal
  U32,      // uint32_t, decimal
  HEX,      // uint32_t, hexadecimal
  HEX8,     // uint8_t, hexadecimal; the low byte is read (older writers sign-extended it)
  F64,      // double
  DEGREES,  // double kept in radians, written in degrees
  CHAR,     // int32_t holding a character; a blank stands for 0
  TEXT,     // a char array; the rest of the line
};

// The type each kind is stored in, in the order of KIND.
template <KIND K>
using STORAGE = std::tuple_element_t<static_cast<size_t>(K), std::tuple<int32_t, int16_t, uint16_t, uint32_t, uint32_t,
                                                                        uint8_t, double, double, int32_t, char>>;

// Where the fields of one line live: the chart, its device (a spare one
// when the chart has none) and, for a line written once per record, the
// record's index.
struct PLACE {
  CHART_INFO* chart;
  OUTPUT_DEVICE* device;
  size_t index;
};

// Field flags.
constexpr uint8_t kOptional = 1;    // may be missing at the end of the line: the field keeps its value
constexpr uint8_t kNotWritten = 2;  // read when present, never written
constexpr uint8_t kNotRead = 4;     // written; its place is passed over when the line is read
// F64 only: a value other than 0 is never written as 0 (the reader takes
// 0 for "none given" and puts the default in its place); one too small
// for the format's decimals gets as many as it needs.
constexpr uint8_t kNeverZero = 8;

// One field of a line: count values of one kind.  at(place, i) is the
// place of value i; format (one printf conversion) writes each value.
struct FIELD {
  KIND kind;
  void* (*at)(const PLACE& place, size_t i);
  const char* format;
  uint8_t count = 1;
  uint8_t flags = 0;
  // Written before the field when it is not the first of its line; null
  // for one blank.  "" joins the field to the one before it.
  const char* separator = nullptr;
  int32_t mask = 0;   // I32 only: the bits the field keeps (written as value & mask; read as set or clear)
  uint8_t width = 0;  // TEXT only: the size of the array, with its NUL
};

// A value of a line read and not yet stored: the values of a line are
// stored only when all of them can be read.  The members are plain, so
// that the hundred values one line can hold are not cleared for every line
// read; read_value sets every member of each value it reads.
struct VALUE {
  long long i;  // integers and characters
  double f;
  const char* text;  // a text value: text_size bytes
  size_t text_size;
  bool present;
};
static_assert(std::is_trivially_default_constructible_v<VALUE>);

// The most values one line holds (line 76: one per body).
constexpr size_t kMaxLineValues = 100;

struct READING {
  CHART_INFO* chart;  // null while the program-wide lines are read
  OUTPUT_DEVICE* device;
  int version = 0;
  int captions = 0;
  bool reapply_zoom = false;  // new zoom widths: the scale is derived again at the end
  bool trial = false;         // a read that only learns whether the lines read: no after-steps
  int range_text = 0;         // the field a line's check found out of its range (a language text)
};

struct WRITING {
  std::string& out;
  CHART_INFO* chart;
  OUTPUT_DEVICE* device;
  const char* description;
};

// What a line's check makes of its values once all are read.
enum class ADJUST : uint8_t { STORE, REFUSE, DISCARD };

// Line layouts.
constexpr uint8_t SPACED = 0;     // one blank between values
constexpr uint8_t kTrailing = 1;  // a blank after every value
// With kTrailing: the values of the fields taken in turn (field 0 value 0,
// field 1 value 0, field 0 value 1, ...).
constexpr uint8_t kInterleaved = 2;

// Line flags.
constexpr uint8_t kProgramWide = 1;  // read only by read_program_wide_lines
constexpr uint8_t kWithEclipse = 2;  // written and read only while the chart has eclipse elements
constexpr uint8_t kAfterOthers = 4;  // read once every other line is in, whatever their order

// One numbered line.  head is written before the values (the number, the
// tag and the blanks up to where the values start); the values are read
// from column.  A line with repeat > 0 is written for records 0 to
// repeat - 1, each line's first value the record's index.  Lines whose
// values are not plain fields have their own read or write (or both).
struct ROW {
  int16_t number;
  const char* head;
  std::array<FIELD, 9> fields{};
  uint8_t layout = SPACED;
  uint8_t column = kValueColumn;
  uint8_t repeat = 0;
  uint8_t flags = 0;
  int16_t since_version = 0;  // read only from files of this version or later
  // May change the values read (version rules) or refuse them.
  ADJUST (*adjust)(READING& r, std::span<VALUE> values) = nullptr;
  // After the values are stored.
  void (*then)(READING& r) = nullptr;
  bool (*read)(READING& r, const std::string& line) = nullptr;
  void (*write)(WRITING& w) = nullptr;
  // A line of its own: where two charts differ in its values, as
  // mark_file_difference says it (line is "line n"), or "".
  std::string (*difference)(const CHART_INFO& a, const CHART_INFO& b, const std::string& line) = nullptr;
};

constexpr size_t field_count(const ROW& row) {
  size_t n = 0;
  while (n < row.fields.size() && row.fields[n].at) ++n;
  return n;
}

// Visits the values of a line in the order they are written; stops at the
// first visit that returns false.
template <typename VISIT>
constexpr bool each_value(const ROW& row, VISIT visit) {
  const size_t n = field_count(row);
  if (row.layout & kInterleaved) {
    for (size_t i = 0; n && i < row.fields[0].count; ++i) {
      for (size_t f = 0; f < n; ++f) {
        if (!visit(row.fields[f], i)) return false;
      }
    }
    return true;
  }
  for (size_t f = 0; f < n; ++f) {
    for (size_t i = 0; i < row.fields[f].count; ++i) {
      if (!visit(row.fields[f], i)) return false;
    }
  }
  return true;
}

// The rows, in the order the lines are written.
std::span<const ROW> mark_line_table();

// The row of a line number; null for a number the table does not hold.
const ROW* find_mark_line(int number);

// ---------------------------------------------------------------- what the rows name

// Checks and version rules of a line's values.
ADJUST zoom_level_in_range(READING& r, std::span<VALUE> values);
ADJUST centre_ra_in_range(READING& r, std::span<VALUE> values);
ADJUST centre_dec_in_range(READING& r, std::span<VALUE> values);
ADJUST site_in_range(READING& r, std::span<VALUE> values);
ADJUST time_zone_in_range(READING& r, std::span<VALUE> values);
ADJUST chart_time_in_range(READING& r, std::span<VALUE> values);
ADJUST star_limit_in_range(READING& r, std::span<VALUE> values);
ADJUST marking_steps_in_range(READING& r, std::span<VALUE> values);
ADJUST old_display_bits(READING& r, std::span<VALUE> values);
ADJUST widths_in_arcseconds(READING& r, std::span<VALUE> values);
ADJUST relative_class_limits(READING& r, std::span<VALUE> values);
ADJUST size_law_in_tenths(READING& r, std::span<VALUE> values);
ADJUST video_mode_once(READING& r, std::span<VALUE> values);

// Steps after a line's values are stored.
void zoom_again(READING& r);
void set_class_colours_from_elements(READING& r);
void number_asteroids(READING& r);
void default_planet_contrast(READING& r);

// The readers and writers of the lines of their own.
void write_description(WRITING& w);
void write_created(WRITING& w);
bool read_created(READING& r, const std::string& line);
bool read_zone_name(READING& r, const std::string& line);
bool read_data_folders(READING& r, const std::string& line);
void write_printer(WRITING& w);
bool read_printer(READING& r, const std::string& line);
void write_apertures(WRITING& w);
bool read_apertures(READING& r, const std::string& line);
void write_captions(WRITING& w);
bool read_caption(READING& r, const std::string& line);
void write_tle_name(WRITING& w);
bool read_tle_name(READING& r, const std::string& line);
void write_eclipse_rows(WRITING& w);
bool read_eclipse_row(READING& r, const std::string& line);
bool read_display_limits(READING& r, const std::string& line);

// Where two charts differ in the values of the lines of their own.
std::string printer_difference(const CHART_INFO& a, const CHART_INFO& b, const std::string& line);
std::string apertures_difference(const CHART_INFO& a, const CHART_INFO& b, const std::string& line);
std::string captions_difference(const CHART_INFO& a, const CHART_INFO& b, const std::string& line);
std::string tle_name_difference(const CHART_INFO& a, const CHART_INFO& b, const std::string& line);
std::string eclipse_rows_difference(const CHART_INFO& a, const CHART_INFO& b, const std::string& line);

}  // namespace mark_lines
