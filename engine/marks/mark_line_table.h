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

struct ChartInfo;
struct OutputDevice;

namespace mark_lines {

// The column where the values of a line start.
constexpr size_t kValueColumn = 12;

// The kinds of value a mark file holds: how each is stored, written and read.
enum class Kind : uint8_t {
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

// The type each kind is stored in, in the order of Kind.
template <Kind K>
using Storage = std::tuple_element_t<static_cast<size_t>(K), std::tuple<int32_t, int16_t, uint16_t, uint32_t, uint32_t,
                                                                        uint8_t, double, double, int32_t, char>>;

// Where the fields of one line live: the chart, its device (a spare one
// when the chart has none) and, for a line written once per record, the
// record's index.
struct Place {
  ChartInfo* chart;
  OutputDevice* device;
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
struct Field {
  Kind kind;
  void* (*at)(const Place& place, size_t i);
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
struct Value {
  long long i;  // integers and characters
  double f;
  const char* text;  // a text value: text_size bytes
  size_t text_size;
  bool present;
};
static_assert(std::is_trivially_default_constructible_v<Value>);

// The most values one line holds (line 76: one per body).
constexpr size_t kMaxLineValues = 100;

struct Reading {
  ChartInfo* chart;  // null while the program-wide lines are read
  OutputDevice* device;
  int version = 0;
  int captions = 0;
  bool reapply_zoom = false;  // new zoom widths: the scale is derived again at the end
  bool trial = false;         // a read that only learns whether the lines read: no after-steps
  int range_text = 0;         // the field a line's check found out of its range (a language text)
};

struct Writing {
  std::string& out;
  ChartInfo* chart;
  OutputDevice* device;
  const char* description;
};

// What a line's check makes of its values once all are read.
enum class Adjust : uint8_t { STORE, REFUSE, DISCARD };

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
struct Row {
  int16_t number;
  const char* head;
  std::array<Field, 9> fields{};
  uint8_t layout = SPACED;
  uint8_t column = kValueColumn;
  uint8_t repeat = 0;
  uint8_t flags = 0;
  int16_t since_version = 0;  // read only from files of this version or later
  // May change the values read (version rules) or refuse them.
  Adjust (*adjust)(Reading& r, std::span<Value> values) = nullptr;
  // After the values are stored.
  void (*then)(Reading& r) = nullptr;
  bool (*read)(Reading& r, const std::string& line) = nullptr;
  void (*write)(Writing& w) = nullptr;
  // A line of its own: where two charts differ in its values, as
  // mark_file_difference says it (line is "line n"), or "".
  std::string (*difference)(const ChartInfo& a, const ChartInfo& b, const std::string& line) = nullptr;
};

constexpr size_t field_count(const Row& row) {
  size_t n = 0;
  while (n < row.fields.size() && row.fields[n].at) ++n;
  return n;
}

// Visits the values of a line in the order they are written; stops at the
// first visit that returns false.
template <typename Visit>
constexpr bool each_value(const Row& row, Visit visit) {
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
std::span<const Row> mark_line_table();

// The row of a line number; null for a number the table does not hold.
const Row* find_mark_line(int number);

// ---------------------------------------------------------------- what the rows name

// Checks and version rules of a line's values.
Adjust zoom_level_in_range(Reading& r, std::span<Value> values);
Adjust centre_ra_in_range(Reading& r, std::span<Value> values);
Adjust centre_dec_in_range(Reading& r, std::span<Value> values);
Adjust site_in_range(Reading& r, std::span<Value> values);
Adjust time_zone_in_range(Reading& r, std::span<Value> values);
Adjust chart_time_in_range(Reading& r, std::span<Value> values);
Adjust star_limit_in_range(Reading& r, std::span<Value> values);
Adjust marking_steps_in_range(Reading& r, std::span<Value> values);
Adjust old_display_bits(Reading& r, std::span<Value> values);
Adjust widths_in_arcseconds(Reading& r, std::span<Value> values);
Adjust relative_class_limits(Reading& r, std::span<Value> values);
Adjust size_law_in_tenths(Reading& r, std::span<Value> values);
Adjust video_mode_once(Reading& r, std::span<Value> values);

// Steps after a line's values are stored.
void zoom_again(Reading& r);
void set_class_colours_from_elements(Reading& r);
void number_asteroids(Reading& r);
void default_planet_contrast(Reading& r);

// The readers and writers of the lines of their own.
void write_description(Writing& w);
void write_created(Writing& w);
bool read_created(Reading& r, const std::string& line);
bool read_zone_name(Reading& r, const std::string& line);
bool read_data_folders(Reading& r, const std::string& line);
void write_printer(Writing& w);
bool read_printer(Reading& r, const std::string& line);
void write_apertures(Writing& w);
bool read_apertures(Reading& r, const std::string& line);
void write_captions(Writing& w);
bool read_caption(Reading& r, const std::string& line);
void write_tle_name(Writing& w);
bool read_tle_name(Reading& r, const std::string& line);
void write_eclipse_rows(Writing& w);
bool read_eclipse_row(Reading& r, const std::string& line);
bool read_display_limits(Reading& r, const std::string& line);

// Where two charts differ in the values of the lines of their own.
std::string printer_difference(const ChartInfo& a, const ChartInfo& b, const std::string& line);
std::string apertures_difference(const ChartInfo& a, const ChartInfo& b, const std::string& line);
std::string captions_difference(const ChartInfo& a, const ChartInfo& b, const std::string& line);
std::string tle_name_difference(const ChartInfo& a, const ChartInfo& b, const std::string& line);
std::string eclipse_rows_difference(const ChartInfo& a, const ChartInfo& b, const std::string& line);

}  // namespace mark_lines
