#include "engine/markfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/heap.h"
#include "engine/interfac.h"
#include "engine/palette.h"
#include "engine/texts.h"
#include "engine/time_scales.h"
#include "engine/trace.h"
#include "engine/zoom.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "solar/drawcom.h"
#include "solar/ovlfuncs.h"
#include "solar/planets.h"
#include "telescope/scope.h"

int16_t VIDEO_MODE = -1;
int USNO_A2_FLAG = 0;

namespace {

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
constexpr double RADIANS_PER_DEGREE = 0.017453292519943295;

constexpr size_t VALUE_COLUMN = 12;
// Lines longer than this are not the program's and are skipped.
constexpr size_t LINE_LIMIT = 4096;

// Bits of the display flag words that version-0 files used otherwise.
constexpr uint32_t OLD_DISPLAY_BITS = 0x2000 | 0x100 | 0x80 | 0x40;

// Language texts 156 to 165: the time zones that files before version 702
// stored by number.
constexpr int FIRST_OLD_ZONE_TEXT = 156;
constexpr int OLD_ZONE_COUNT = 10;

const char STARTUP_FILE[] = "startup.mar";
const char THEORY_FILE[] = "vsop\\vsop.bin";

// ---------------------------------------------------------------- names

// The file of a mark-file name: ".mar" added to a name without '.'; nullopt
// for a name that is too long.
std::optional<std::string> mark_file_path(const char* name) {
  // "sky" becomes "sky.mar", while "sky.old" stays as it is. The dot is looked for in the bare
  // name, not in the whole path. The callers turn nullopt into their own failure codes, 1 for
  // writing and -1 for reading.
  if (!name || !*name || std::strlen(name) > MARK_FILE_NAME_LIMIT) return std::nullopt;
  std::string path = name;
  if (bare_name(path).find('.') == std::string_view::npos) path += ".mar";
  return path;
}

// ---------------------------------------------------------------- writing

void append_v(std::string& out, const char* format, va_list args) {
  // vsnprintf returns the length the text would have had, not what it stored, so the length is
  // bounded by the buffer: a text of 600 characters is appended as its first 511. A negative
  // result, an encoding error, appends nothing.
  char text[512];
  const int n = std::vsnprintf(text, sizeof text, format, args);
  if (n > 0) out.append(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
}

void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_v(out, format, args);
  va_end(args);
}

void end_line(std::string& out) { out += "\r\n"; }

// One whole line.
void line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void line(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_v(out, format, args);
  va_end(args);
  end_line(out);
}

// A one-character value: a printable character as it is, anything else
// (the zero of "none" above all) as a blank, which reads back as 0.
int printable(int32_t c) { return c > ' ' && c < 127 ? c : ' '; }

// A text field of fixed width: its bytes up to the first NUL.
std::string_view field_text(const char* field, size_t width) { return {field, strnlen(field, width)}; }

std::string mark_file_text(const CHART_INFO* chart, const char* description) {
  const OUTPUT_DEVICE* device = chart->device;
  // A chart without a device still gets its device lines, with the zeros of this empty record, so
  // the set of lines does not depend on the device.
  const OUTPUT_DEVICE none{};
  if (!device) device = &none;
  std::string out;

  if (description && *description) line(out, "999 name    %s", description);
  // Written before the lines whose meaning depends on the version, because the reader applies the
  // version only to lines that come after this one.
  line(out, "998 created %lf %d", get_current_jd(), MARK_FILE_VERSION);
  // Angles are radians in memory and degrees in the file. %lf keeps six decimals, so an angle is
  // rounded to a millionth of a degree, which is 0.0036 arcseconds.
  line(out, "1  ra       %lf", chart->projection.centre_ra * DEGREES_PER_RADIAN);
  line(out, "2  dec      %lf", chart->projection.centre_dec * DEGREES_PER_RADIAN);
  line(out, "3  level    %lf", chart->zoom_level);
  line(out, "4  mag0     %d %d", chart->star_mag_limit, chart->fixed_mag_limits);
  line(out, "5  markings %x", chart->display_flags);
  line(out, "6  automark %x", chart->zoomed_in_flags);
  line(out, "11 lat/lon  %lf %lf %d", chart->site_longitude * DEGREES_PER_RADIAN,
       chart->site_latitude * DEGREES_PER_RADIAN, chart->geocentric);
  line(out, "12 zenith   %d", chart->zenith_mode);
  line(out, "13 strfmt   %d %d", chart->format_flags_1, chart->format_flags_2);
  // The kind and the epoch are written without a gap: kind J with 2000 gives "J2000.000000", and
  // kind 0 gives a blank in the same column. The reader relies on the kind being exactly one
  // character.
  line(out, "14 defepoch %c%lf", printable(chart->default_epoch_kind), chart->default_epoch);
  line(out, "15 timezone %.3lf", chart->time_zone);
  line(out, "16 currtime %lf", chart->jd);
  // The length is passed to the format with the text, since a field that is filled to its full
  // width may have no NUL to stop at.
  const std::string_view zone = field_text(chart->zone_name, sizeof chart->zone_name);
  line(out, "17 zonename %.*s", static_cast<int>(zone.size()), zone.data());
  line(out, "51 language %c %d", printable(LANGUAGE_LETTER), TEXT_VARIANT);
  const std::string_view folders = field_text(DATA_DIR_LIST, sizeof DATA_DIR_LIST);
  line(out, "18 drive    %.*s", static_cast<int>(folders.size()), folders.data());
  line(out, "19 julian   %d", chart->julian_flag);
  const std::string_view home = field_text(chart->home_object_name, sizeof chart->home_object_name);
  // The body number is padded to three characters, so that a blank follows at column 15 and the
  // name starts at column 16, where the reader takes it.
  line(out, "20 home     %3d %.*s", chart->home_body, static_cast<int>(home.size()), home.data());
  line(out, "21 inversn  %d %lf", chart->inversion, chart->inversion_angle * DEGREES_PER_RADIAN);
  // An empty printer name or port is written as "!", so that the values
  // after it keep their places.
  std::string printer(field_text(chart->printer_name, sizeof chart->printer_name));
  std::string port(field_text(chart->printer_port, sizeof chart->printer_port));
  if (printer.empty()) printer = "!";
  if (port.empty()) port = "!";
  line(out, "22 printer  %d %d %s %s %d %d", chart->printer_box[0], chart->printer_box[1], printer.c_str(),
       port.c_str(), chart->printer_extra[0], chart->printer_extra[1]);
  line(out, "24 testflag %x", chart->layer_flags);
  for (int k = 0; k < MARKING_COUNT; ++k) {
    const MARKING_INFO& m = chart->markings[static_cast<size_t>(k)];
    // The index comes first, so the reader can place each marking by itself; a damaged line costs
    // one marking and does not shift the others.
    line(out, "25 marking  %d  %d %d %d %c%lf %lf %lf %d %.2lf", k, m.auto_step, m.style, m.frame,
         printable(m.epoch_kind), m.epoch, m.long_step, m.lat_step, m.colour, m.pixel_step);
  }
  out += "26 ap dia   ";
  // Ten is also the most that the reader takes from this line.
  const int apertures = chart->aperture_count < 0 ? 0 : chart->aperture_count > 10 ? 10 : chart->aperture_count;
  for (int i = 0; i < apertures; ++i) append(out, " %lf", chart->aperture_list[static_cast<size_t>(i)]);
  end_line(out);
  line(out, "27 mark2    %x", chart->mark2_flags);
  line(out, "28 altitude %.2lf", chart->site_height);
  line(out, "29 mag rang %d", device->star_size_count);
  line(out, "30 az convn %d", chart->azimuth_convention);
  line(out, "31 margins  %d %d %d %d", chart->print_margins[0], chart->print_margins[1], chart->print_margins[2],
       chart->print_margins[3]);
  line(out, "32 rescale  %lf", chart->rescale);
  out += "33 sizes    ";
  for (int32_t width : chart->zoom_widths) append(out, "%ld ", static_cast<long>(width));
  end_line(out);
  out += "34 colors   ";
  for (int32_t colour : chart->element_colours) append(out, "%d ", colour);
  end_line(out);
  line(out, "35 legend   %ld %d %d", static_cast<long>(chart->legend_flags), chart->legend_value_2,
       chart->legend_value_3);
  // Empty captions are left out and the reader fills its slots from the front, so a caption behind
  // an empty slot moves forward when the file is read back.
  for (const char* caption : chart->captions) {
    if (caption && *caption) line(out, "36 caption  %s", caption);
  }
  line(out, "37 Frame    %lf %lf %lf %lf %lf %d", chart->frame_values[0], chart->frame_values[1],
       chart->frame_values[2], chart->frame_values[3], chart->frame_value_5, chart->ccd_frame_flags);
  line(out, "40 view off %lf %lf %lf", chart->view_offset[0], chart->view_offset[1], chart->view_offset[2]);
  line(out, "41 ast a li %lu %lu %ld", static_cast<unsigned long>(chart->asteroid_limits[0]),
       static_cast<unsigned long>(chart->asteroid_limits[1]), static_cast<long>(chart->asteroid_epoch));
  line(out, "42 lx200 pr %d", chart->scope_port);
  line(out, "43 track fr %d %d", chart->track_frequency[0], chart->track_frequency[1]);
  line(out, "44 col spec %d", chart->colour_by_spectrum);
  // Entry 0 is written last; the slot list of the reader repeats this order, and the two must
  // change together.
  line(out, "45 dpi, inv %d %d %d %d", chart->printer_values[1], chart->printer_values[2], chart->printer_values[3],
       chart->printer_values[0]);
  out += "46 data     ";
  for (int c = 0; c < CLASS_COUNT; ++c)
    append(out, "%d %d ", chart->class_display.mode_words[c], chart->class_display.mag_limits[c]);
  end_line(out);
  // Thirteen decimals for the step, because with the usual six a step below half a millionth would
  // be written as zero.
  line(out, "47 anim spd %.13lf %lf %lf %d %d %d", chart->time_step, chart->anim_interval, chart->anim_value,
       chart->anim_int, chart->anim_counts[0], chart->anim_counts[1]);
  line(out, "48 outlined %d %d %d %d %d", device->outline_mode, chart->outline_value_1, chart->outline_value_3,
       chart->outline_value_4, chart->outline_value_5);
  line(out, "49 lx delay %d %d %d %d %d", chart->scope_timeout, chart->scope_cmd_delay, chart->scope_baud,
       scope_globals.second_protocol_value, scope_globals.second_baud);
  line(out, "50 enc syst %d", chart->scope_type);
  line(out, "53 curs rdt %d", chart->cursor_readout);
  line(out, "54 starsize %d %d", device->size_law[0], device->size_law[1]);
  line(out, "55 mag text %d", chart->mag_text);
  line(out, "56 ast labe %d %d %d %d %d", chart->label_value_1, chart->label_value_2, chart->earth_map_mode,
       chart->label_value_4, chart->label_option);
  line(out, "57 video    %d", VIDEO_MODE);
  line(out, "58 gsc ppm  %d", chart->gsc_ppm_value);
  line(out, "59 gal size %u %u %lu %lu", chart->galaxy_size_values_2[0], chart->galaxy_size_values_2[1],
       static_cast<unsigned long>(chart->galaxy_size_values[0]),
       static_cast<unsigned long>(chart->galaxy_size_values[1]));
  line(out, "60 GRS lon  %lf", chart->grs_longitude);
  out += "61 quickinf ";
  for (int32_t value : chart->quick_info_values) append(out, "%d ", value);
  end_line(out);
  out += "62 datacols ";
  for (int c = 0; c < CLASS_COUNT; ++c)
    append(out, "%d %d ", chart->class_display.first_colours[c], chart->class_display.second_colours[c]);
  end_line(out);
  line(out, "63 real CD  %c", printable(chart->data_drive));
  line(out, "64 line var %.3lf", chart->motion_line_days);
  line(out, "65 cometcrc %8lx", static_cast<unsigned long>(COMET_CHECKSUM));
  line(out, "66 color mo %d %d %06lx %06lx %06lx", device->colour_mode, chart->colour_mode_2,
       static_cast<unsigned long>(chart->background_colours[0]),
       static_cast<unsigned long>(chart->background_colours[1]),
       static_cast<unsigned long>(chart->background_colours[2]));
  line(out, "67 projecti %d", chart->projection.type);
  line(out, "68 planets  %d %d %lf %lf", chart->planet_flags, chart->planet_count_value, chart->planet_values[0],
       chart->planet_values[1]);
  if (chart->tle_file_name && *chart->tle_file_name) line(out, "69 TLE name %s", chart->tle_file_name);
  line(out, "70 encoders %u %u", chart->encoder_resolution[0], chart->encoder_resolution[1]);
  // Only one bit of the device flags is stored, as 0 or 2; the reader takes any non-zero value as
  // set and leaves the other bits of the device alone.
  line(out, "71 ephemer  %lx %d %d %d", static_cast<unsigned long>(chart->ephem_columns), chart->ephem_value_2,
       chart->whole_zoom_levels, device->device_flags & 2);
  if (const BESSELIAN_ELEMENTS* elements = chart->eclipse_elements) {
    for (int k = 0; k < 8; ++k) {
      append(out, "72 ecl elem %d  ", k);
      // There is no blank in the format: the field width of 13 keeps neighbours apart. With eight
      // decimals that leaves at least one blank for values above -100 and below 1000, for example
      // "-12.34567890" with its 12 characters.
      for (double value : elements->poly[k]) append(out, "%13.8lf", value);
      end_line(out);
    }
    line(out, "72 ecl elem 8  %lf   %d", elements->t0, chart->eclipse_flag);
  }
  line(out, "73 temp/hum %.2lf %lf %lf %d %d", chart->temperature, chart->humidity, chart->pressure,
       chart->image_limits[0], chart->image_limits[1]);
  line(out, "74 A1.0/2.0 %d %lf %lf", USNO_A2_FLAG, chart->usno_a_values[0], chart->usno_a_values[1]);
  line(out, "75 panning  %lf", chart->panning_step);
  out += "76 pl maps  ";
  for (uint8_t choice : PLANET_MAP_CHOICES) append(out, "%x ", static_cast<unsigned>(choice));
  end_line(out);
  line(out, "77 view vel %lf %lf %lf", chart->view_velocity[0], chart->view_velocity[1], chart->view_velocity[2]);
  line(out, "78 view acc %lf %lf %lf %lf", chart->view_acceleration[0], chart->view_acceleration[1],
       chart->view_acceleration[2], chart->view_time_origin);
  line(out, "79 pl contr %d %d %.2lf %d", chart->planet_contrast[0], chart->planet_contrast[1],
       chart->planet_contrast_value, chart->planet_map_value);
  line(out, "80 CCD2     %d %d %d %lf", chart->ccd2_ints[0], chart->ccd2_ints[1], chart->ccd2_ints[2],
       chart->ccd2_value);
  out += "81 disp lim";
  for (const auto& range : chart->display_limits) append(out, " %.2lf %.2lf", range[0], range[1]);
  end_line(out);
  if (chart->eclipse_elements) {
    for (int i = 0; i < 2; ++i) {
      const auto n = static_cast<size_t>(i);
      line(out, "82 ecl obj  %d %d %ld %lf %lf", i, chart->selected_kinds[n],
           static_cast<long>(chart->selected_numbers[n]), chart->selected_positions[n][0],
           chart->selected_positions[n][1]);
    }
  }
  out += "83 data low";
  for (uint16_t bound : chart->class_display.low_bounds) append(out, " %d", bound);
  end_line(out);
  out += "84 data hi ";
  for (uint16_t bound : chart->class_display.high_bounds) append(out, " %d", bound);
  end_line(out);
  out += "85 rgbs    ";
  for (uint32_t rgb : chart->planet_map_rgb) append(out, " %06lx", static_cast<unsigned long>(rgb));
  end_line(out);
  line(out, "86 cache    %d %d", chart->image_cache_size, chart->image_invert);
  return out;
}

// ---------------------------------------------------------------- reading lines

// One line of a mark file without its line end; NUL bytes (which old
// writers put where a character value was zero) read as blanks, and
// trailing blanks and control characters are cut.  *too_long is set for a
// line over LINE_LIMIT bytes (the whole line is consumed).  False at the
// end of the file.
bool read_mark_line(std::FILE* file, std::string& line, bool* too_long) {
  if (!read_line_capped(file, line, LINE_LIMIT, too_long)) return false;
  // Must happen before the line is used through c_str(), where a NUL would end the text and hide
  // the values behind it.
  for (char& c : line) {
    if (c == '\0') c = ' ';
  }
  trim_right(line);
  return true;
}

// The number at the start of a line; -1 when it has none.
int line_number(const std::string& line) {
  // Only the leading digits count, so "12abc" gives 12. The cap keeps a huge number from wrapping
  // into a valid one in the cast: with a 64-bit long, 4294967297 would otherwise become 1.
  if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) return -1;
  const long n = std::strtol(line.c_str(), nullptr, 10);
  return n > 100000 ? 100000 : static_cast<int>(n);
}

// The text of a line from a column ("" when the line is shorter).
const char* text_from(const std::string& line, size_t column) {
  // The pointer leads into the line itself and is valid only while that string is neither changed
  // nor destroyed.
  return line.size() > column ? line.c_str() + column : "";
}

// Reads the blank-separated values of a line one by one.  A number must end
// at a blank or at the end of the line.
class Values {
 public:
  // Only the pointer is kept, so the text has to outlive the object. Each read starts where the
  // last successful parse ended, and an output is written only when its value is accepted.
  explicit Values(const char* text) : p_(text) {}

  // Parsed in 64 bits first, so that 3000000000 is refused instead of wrapping to a negative
  // number. The position has then already moved past the refused value, so a caller should give
  // the line up.
  bool i32(int32_t& out) {
    long long v;
    if (!integer(v, 10) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  // Going through a signed parse lets "-1" be seen as negative and refused; strtoul would turn it
  // into a large positive number.
  bool u32(uint32_t& out) {
    long long v;
    if (!integer(v, 10) || v < 0 || v > UINT32_MAX) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  bool i64(long long& out) { return integer(out, 10); }
  // Eight digits fit: "ffffff90" is 4294967184, below the limit. As base 16 is passed to strtoll,
  // a leading "0x" is accepted too.
  bool hex(uint32_t& out) {
    long long v;
    if (!integer(v, 16) || v < 0 || v > UINT32_MAX) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  // strtod also accepts "inf" and "nan" and gives infinity for an overflow such as 1e999; the
  // finite test refuses these.
  bool f64(double& out) {
    skip_blanks();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(p_, &end);
    if (end == p_ || !ends_value(end) || !std::isfinite(v)) return false;
    out = v;
    p_ = end;
    return true;
  }
  // The character right after the next blank (the one-character values
  // written as "%c" behind a blank); the value that follows it starts right
  // behind it.
  bool character_after_blank(int32_t& out) {
    // Blanks are not skipped here, because the second of two blanks is itself the value for none.
    // From " J2000.0" it takes J and leaves "2000.0"; from "  2000.0" it takes 0 and leaves the
    // same rest.
    if (*p_ != ' ' || p_[1] == '\0') return false;
    out = p_[1] == ' ' ? 0 : static_cast<unsigned char>(p_[1]);
    p_ += 2;
    return true;
  }
  // Lets a caller tell a value that is absent, and may be optional, from one that is there but
  // cannot be read.
  bool at_end() {
    skip_blanks();
    return *p_ == '\0';
  }
  const char* rest() const { return p_; }

 private:
  // Without this test "1.5" would read as the integer 1, and "12abc" as 12, and the damage would
  // go unnoticed.
  static bool ends_value(const char* end) { return *end == '\0' || *end == ' ' || *end == '\t'; }
  void skip_blanks() {
    while (*p_ == ' ' || *p_ == '\t') ++p_;
  }
  bool integer(long long& out, int base) {
    skip_blanks();
    char* end = nullptr;
    // strtoll sets errno on a range error but does not clear it on success, so an old ERANGE would
    // make a good value fail.
    errno = 0;
    const long long v = std::strtoll(p_, &end, base);
    if (end == p_ || errno == ERANGE || !ends_value(end)) return false;
    out = v;
    p_ = end;
    return true;
  }

  const char* p_;
};

// The values of a line, read into their fields only when all of them can
// be read.
struct SLOT {
  enum KIND { I32, U32, HEX, F64, DEGREES } kind;
  void* at;
};
// Each of these makers takes a reference of the exact type, so the kind and the field behind the
// untyped pointer agree. read_slots depends on that when it casts back.
SLOT i32_slot(int32_t& field) { return {SLOT::I32, &field}; }
SLOT u32_slot(uint32_t& field) { return {SLOT::U32, &field}; }
SLOT hex_slot(uint32_t& field) { return {SLOT::HEX, &field}; }
SLOT f64_slot(double& field) { return {SLOT::F64, &field}; }
SLOT degrees_slot(double& field) { return {SLOT::DEGREES, &field}; }

bool read_slots(Values& values, std::initializer_list<SLOT> slots) {
  union VALUE {
    int32_t i;
    uint32_t u;
    double f;
  };
  // A list of more slots than this fails as a whole; the longest one in read_chart_line has six.
  VALUE read[24];
  size_t n = 0;
  for (const SLOT& slot : slots) {
    if (n == std::size(read)) return false;
    VALUE& v = read[n++];
    bool ok = false;
    switch (slot.kind) {
      case SLOT::I32: ok = values.i32(v.i); break;
      case SLOT::U32: ok = values.u32(v.u); break;
      case SLOT::HEX: ok = values.hex(v.u); break;
      case SLOT::F64:
      case SLOT::DEGREES: ok = values.f64(v.f); break;
    }
    if (!ok) return false;
  }
  // The second pass walks the same list in the same order, so each value meets its own slot again.
  // Degrees become radians only here, 180 giving 3.14159.
  n = 0;
  for (const SLOT& slot : slots) {
    const VALUE& v = read[n++];
    switch (slot.kind) {
      case SLOT::I32: *static_cast<int32_t*>(slot.at) = v.i; break;
      case SLOT::U32:
      case SLOT::HEX: *static_cast<uint32_t*>(slot.at) = v.u; break;
      case SLOT::F64: *static_cast<double*>(slot.at) = v.f; break;
      case SLOT::DEGREES: *static_cast<double*>(slot.at) = v.f * RADIANS_PER_DEGREE; break;
    }
  }
  return true;
}

// Integers into out, all or none.
bool read_i32s(Values& values, std::span<int32_t> out) {
  int32_t read[2 * CLASS_COUNT];
  if (out.size() > std::size(read)) return false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (!values.i32(read[i])) return false;
  }
  std::copy(read, read + out.size(), out.begin());
  return true;
}

// n values of one kind into a temporary array; false when any is missing.
template <typename T, size_t N, typename READ>
bool read_array(Values& values, T (&out)[N], size_t n, READ read) {
  // The values before a failure have already been written to out, so callers pass a local array
  // and copy it once the result is true.
  for (size_t i = 0; i < n; ++i) {
    if (!read(values, out[i])) return false;
  }
  return true;
}

// Copies text into a fixed-size field, cut (never inside a UTF-8
// character) to fit.  A cut text loses the blanks it then ends with, as a
// line read from a file does, so that the field reads back as written.
void copy_field(char* field, size_t width, std::string_view text) {
  // The width must be at least 1, for the NUL. With a width of 5, "abc" followed by a two-byte
  // character is 5 bytes long: the cut at 4 would fall inside that character, so it moves back to
  // 3 and "abc" remains.
  size_t n = text.size() < width - 1 ? text.size() : width - 1;
  if (n < text.size()) {
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= ' ') --n;
  }
  if (n) std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// The next blank-separated word of a text, advancing it.
std::string_view next_word(std::string_view& text) {
  // The word is a view into the caller's text, not a copy. From "  a b" it returns "a" and leaves
  // " b"; an empty result means that no word is left.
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

// ---------------------------------------------------------------- reading the chart lines

struct MARK_READER {
  CHART_INFO* chart;
  OUTPUT_DEVICE* device;
  int version = 0;
  // The captions stored so far, which is also the next slot to fill.
  int captions = 0;
  bool reapply_zoom = false;  // new zoom widths: the scale is derived again at the end
};

bool read_zone_name(MARK_READER& r, const std::string& line) {
  CHART_INFO* chart = r.chart;
  if (r.version >= 702) {
    copy_field(chart->zone_name, sizeof chart->zone_name, text_from(line, VALUE_COLUMN));
    return true;
  }
  // Zone 3 stands for text 159, whose first four characters are dropped. A number outside the
  // list, or a text too short to have a rest, clears the name but still counts as a line that was
  // read.
  Values values(text_from(line, VALUE_COLUMN));
  int32_t n;
  if (!values.i32(n)) return false;
  std::string name;
  if (n >= 0 && n < OLD_ZONE_COUNT) {
    // texts: 156-165
    if (auto zone = get_text(FIRST_OLD_ZONE_TEXT + n); zone && zone->size() > 4) name = zone->substr(4);
  }
  copy_field(chart->zone_name, sizeof chart->zone_name, name);
  return true;
}

bool read_printer(CHART_INFO* chart, const std::string& line) {
  Values values(text_from(line, VALUE_COLUMN));
  int32_t box[2];
  if (!values.i32(box[0]) || !values.i32(box[1])) return false;
  // The names are words rather than numbers, so the rest of the line is split by hand from where
  // the box values ended.
  std::string_view rest = values.rest();
  std::string_view words[4];
  int count = 0;
  while (count < 4 && !(words[count] = next_word(rest)).empty()) ++count;
  // Files whose port was empty have only three values after the box.
  std::string_view name, port;
  std::string_view extras[2];
  // The count of words decides what the second one is: a port when there are four, the first extra
  // value when there are three. Further words are not looked at.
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
    // A view has no NUL at its end, which Values needs, so the word is copied into a string first.
    std::string number(extras[i]);
    Values v(number.c_str());
    if (!v.i32(extra[i])) return false;
  }
  if (name == "!") name = {};
  if (port == "!") port = {};
  // The chart is touched only now that every number has been read. The two names are still views
  // into the line, which has not changed since.
  chart->printer_box = {box[0], box[1]};
  copy_field(chart->printer_name, sizeof chart->printer_name, name);
  copy_field(chart->printer_port, sizeof chart->printer_port, port);
  chart->printer_extra = {extra[0], extra[1]};
  return true;
}

bool read_marking(CHART_INFO* chart, const std::string& line) {
  Values values(text_from(line, VALUE_COLUMN));
  int32_t k;
  if (!values.i32(k) || k < 0 || k >= MARKING_COUNT) return false;
  // Works on a copy, so that a line that breaks off halfway leaves the chart's marking whole.
  MARKING_INFO m = chart->markings[static_cast<size_t>(k)];
  if (!values.i32(m.auto_step) || !values.i32(m.style) || !values.i32(m.frame)) return false;
  if (!values.character_after_blank(m.epoch_kind)) return false;
  // The epoch follows its kind directly.
  Values epoch(values.rest());
  if (!epoch.f64(m.epoch) || !epoch.f64(m.long_step) || !epoch.f64(m.lat_step) || !epoch.i32(m.colour) ||
      !epoch.f64(m.pixel_step))
    return false;
  chart->markings[static_cast<size_t>(k)] = m;
  return true;
}

void set_class_colours_from_elements(CHART_INFO* chart) {
  std::array<int32_t, 20>& colours = chart->element_colours;
  // A zero in these two entries counts as not set and is replaced in the chart's own table.
  if (colours[17] == 0) colours[17] = 5;
  if (colours[16] == 0) colours[16] = 15;
  CLASS_DISPLAY& classes = chart->class_display;
  for (int c = 0; c < CLASS_COUNT; ++c) {
    int32_t colour = colours[3];
    if (c == 8) colour = colours[2];
    if (c == 4 || c == 10) colour = colours[0];
    if (c == 5 || c == 6) colour = 15;
    classes.first_colours[c] = colour;
    classes.second_colours[c] = colour;
  }
}

bool read_eclipse_row(CHART_INFO* chart, const std::string& line) {
  Values values(text_from(line, VALUE_COLUMN));
  int32_t k;
  if (!values.i32(k) || k < 0 || k > 8) return false;
  double row[4];
  int32_t flag = chart->eclipse_flag;
  if (k < 8) {
    if (!read_array(values, row, 4, [](Values& v, double& x) { return v.f64(x); })) return false;
  } else {
    if (!values.f64(row[0])) return false;
    // The flag may be missing, and the chart then keeps its own; a flag that is present but
    // unreadable fails the line.
    if (!values.at_end() && !values.i32(flag)) return false;
  }
  if (!chart->eclipse_elements) {
    chart->eclipse_elements = static_cast<BESSELIAN_ELEMENTS*>(MUST_CALLOC(sizeof(BESSELIAN_ELEMENTS)));
  }
  BESSELIAN_ELEMENTS* elements = chart->eclipse_elements;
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
void read_display_limits(CHART_INFO* chart, const std::string& line) {
  const char* p = text_from(line, VALUE_COLUMN - 1);
  for (int i = 0; i < 6; ++i) {
    while (*p == ' ') ++p;
    // Stops at the end of the text, and at a sign or a point too, since these characters sort
    // below the digits; a negative number therefore ends the list.
    if (static_cast<unsigned char>(*p) <= '/') return;
    char* end = nullptr;
    const double value = std::strtod(p, &end);
    if (end == p || !std::isfinite(value)) return;
    // The values run pair by pair: i = 3 goes to entry 1 of range 1. Each is stored at once, so
    // limits that come before a bad one stay changed, and the line is not reported as damaged.
    chart->display_limits[static_cast<size_t>(i / 2)][static_cast<size_t>(i % 2)] = value;
    p = end;
  }
}

bool read_bounds(uint16_t (&bounds)[CLASS_COUNT], const std::string& line) {
  Values values(text_from(line, VALUE_COLUMN - 1));
  // Read in 32 bits and checked before narrowing, since 65536 would otherwise become a bound of 0.
  int32_t read[CLASS_COUNT];
  for (int32_t& value : read) {
    if (!values.i32(value) || value < 0 || value > UINT16_MAX) return false;
  }
  for (int c = 0; c < CLASS_COUNT; ++c) bounds[c] = static_cast<uint16_t>(read[c]);
  return true;
}

// One numbered line; false when its values cannot be read (the fields keep
// what they held).
bool read_chart_line(MARK_READER& r, int number, const std::string& line) {
  CHART_INFO* chart = r.chart;
  OUTPUT_DEVICE* device = r.device;
  // Without a device the values meant for it are still parsed, and so checked, and then dropped
  // with this local record.
  OUTPUT_DEVICE spare{};
  if (!device) device = &spare;
  Values values(text_from(line, VALUE_COLUMN));
  // Both helpers share the one reader of the line, so they go on behind values that a case has
  // already taken, as case 82 does after its index.
  auto all = [&values](std::initializer_list<SLOT> slots) { return read_slots(values, slots); };
  auto i32s = [&values](std::span<int32_t> out) { return read_i32s(values, out); };

  switch (number) {
    case 998: {
      double created;
      int32_t version;
      if (!values.f64(created) || !values.i32(version)) return false;
      // Acts on the lines that follow; those already read are not converted again.
      r.version = version;
      return true;
    }
    case 1: return all({degrees_slot(chart->projection.centre_ra)});
    case 2: return all({degrees_slot(chart->projection.centre_dec)});
    case 3: return all({f64_slot(chart->zoom_level)});
    case 4: return all({i32_slot(chart->star_mag_limit), i32_slot(chart->fixed_mag_limits)});
    case 5:
    case 6: {
      uint32_t& flags = number == 5 ? chart->display_flags : chart->zoomed_in_flags;
      if (!all({hex_slot(flags)})) return false;
      // The mask is 0x21c0, so flags of 21c3 become 3.
      if (r.version == 0) flags &= ~OLD_DISPLAY_BITS;
      return true;
    }
    case 11:
      return all(
          {degrees_slot(chart->site_longitude), degrees_slot(chart->site_latitude), i32_slot(chart->geocentric)});
    case 12: return all({i32_slot(chart->zenith_mode)});
    case 13: return all({i32_slot(chart->format_flags_1), i32_slot(chart->format_flags_2)});
    case 14: {
      // The kind is one character (a blank for none), the epoch follows it
      // directly.
      const int kind = line.size() > VALUE_COLUMN ? static_cast<unsigned char>(line[VALUE_COLUMN]) : ' ';
      // Column 12 belongs to the kind even when it is blank, so the number is parsed from column
      // 13 on.
      Values epoch(text_from(line, VALUE_COLUMN + 1));
      double value;
      if (!epoch.f64(value)) return false;
      chart->default_epoch_kind = kind == ' ' ? 0 : kind;
      chart->default_epoch = value;
      return true;
    }
    case 15: return all({f64_slot(chart->time_zone)});
    case 16: return all({f64_slot(chart->jd)});
    case 17: return read_zone_name(r, line);
    case 19: return all({i32_slot(chart->julian_flag)});
    case 20: {
      int32_t body;
      if (!values.i32(body)) return false;
      chart->home_body = body;
      // More than four characters means that something follows the three-character number and its
      // blank, so the name can be taken from column 16. A shorter line clears the old name.
      const char* name = std::strlen(text_from(line, VALUE_COLUMN)) > 4 ? text_from(line, 16) : "";
      copy_field(chart->home_object_name, sizeof chart->home_object_name, name);
      return true;
    }
    case 21: return all({i32_slot(chart->inversion), degrees_slot(chart->inversion_angle)});
    case 22: return read_printer(chart, line);
    case 24: return all({hex_slot(chart->layer_flags)});
    case 25: return read_marking(chart, line);
    case 26: {
      // Any count up to ten is accepted and the first value that cannot be read ends the list
      // without an error; an empty line sets the count to 0.
      double apertures[10];
      int n = 0;
      while (n < 10 && values.f64(apertures[n])) ++n;
      for (int i = 0; i < n; ++i) chart->aperture_list[static_cast<size_t>(i)] = apertures[i];
      chart->aperture_count = n;
      return true;
    }
    case 27: return all({hex_slot(chart->mark2_flags)});
    case 28: return all({f64_slot(chart->site_height)});
    case 29: return all({i32_slot(device->star_size_count)});
    case 30: return all({i32_slot(chart->azimuth_convention)});
    case 31: return i32s(chart->print_margins);
    case 32: return all({f64_slot(chart->rescale)});
    case 33: {
      long long widths[21];
      for (long long& width : widths) {
        if (!values.i64(width)) return false;
        // Older files hold thousandths; a width that cannot be one is damage.
        if (r.version < 603) {
          // The range is tested before the multiplication, so that the product fits 32 bits. In a
          // version 602 file 1500 becomes 1500000.
          if (width < INT32_MIN / 1000 || width > INT32_MAX / 1000) return false;
          width *= 1000;
        }
        if (width < INT32_MIN || width > INT32_MAX) return false;
      }
      // Copied only when all 21 are good, so the chart does not end up with a mixture of old and
      // new widths.
      for (size_t i = 0; i < 21; ++i) chart->zoom_widths[i] = static_cast<int32_t>(widths[i]);
      r.reapply_zoom = true;
      return true;
    }
    case 34:
      if (!i32s(chart->element_colours)) return false;
      set_class_colours_from_elements(chart);
      return true;
    case 35:
      return all({i32_slot(chart->legend_flags), i32_slot(chart->legend_value_2), i32_slot(chart->legend_value_3)});
    case 36: {
      const char* text = text_from(line, VALUE_COLUMN);
      // An empty caption, or one for which no slot is left, is passed over and not reported as
      // damage.
      if (r.captions >= static_cast<int>(chart->captions.size()) || !*text) return true;
      const size_t length = std::strlen(text);
      // The chart owns the copy; read_mar_file releases it with MEM_FREE before it reads the next
      // file, so it has to come from the same allocator.
      auto* copy = static_cast<char*>(MEM_ALLOC(static_cast<uint32_t>(length + 1)));
      if (!copy) return false;
      std::memcpy(copy, text, length + 1);
      chart->captions[static_cast<size_t>(r.captions++)] = copy;
      return true;
    }
    case 37:
      return all({f64_slot(chart->frame_values[0]), f64_slot(chart->frame_values[1]), f64_slot(chart->frame_values[2]),
                  f64_slot(chart->frame_values[3]), f64_slot(chart->frame_value_5), i32_slot(chart->ccd_frame_flags)});
    case 40:
    case 77:
    case 78: {
      // The three vectors have the same layout and share this code; the number picks the target.
      std::array<double, 3>& vector = number == 40   ? chart->view_offset
                                      : number == 77 ? chart->view_velocity
                                                     : chart->view_acceleration;
      double read[3];
      if (!read_array(values, read, 3, [](Values& v, double& x) { return v.f64(x); })) return false;
      double origin = chart->view_time_origin;
      if (!values.at_end() && !values.f64(origin)) return false;
      vector = {read[0], read[1], read[2]};
      chart->view_time_origin = origin;
      return true;
    }
    case 41:
      if (!all({u32_slot(chart->asteroid_limits[0]), u32_slot(chart->asteroid_limits[1]),
                i32_slot(chart->asteroid_epoch)}))
        return false;
      // Called after the new limits and epoch are in the chart, so that it works with them and not
      // with the old ones.
      setup_asteroid_numbering(chart);
      return true;
    case 42: return all({i32_slot(chart->scope_port)});
    case 43: return i32s(chart->track_frequency);
    case 44: return all({i32_slot(chart->colour_by_spectrum)});
    case 45:
      return all({i32_slot(chart->printer_values[1]), i32_slot(chart->printer_values[2]),
                  i32_slot(chart->printer_values[3]), i32_slot(chart->printer_values[0])});
    case 46: {
      int32_t read[2 * CLASS_COUNT];
      if (!i32s(read)) return false;
      CLASS_DISPLAY& classes = chart->class_display;
      for (int c = 0; c < CLASS_COUNT; ++c) {
        int32_t mode = read[2 * c];
        long long limit = read[2 * c + 1];
        if (r.version < 701) {
          // Older files kept the class limits relative to the star limit.
          limit += chart->star_mag_limit;
          // A mode of 2 in the low two bits becomes 0; modes 1 and 3 and the higher bits are kept.
          if ((mode & 3) == 2) mode &= ~2;
        }
        classes.mode_words[c] = mode;
        classes.mag_limits[c] = static_cast<int32_t>(limit < INT32_MIN   ? INT32_MIN
                                                     : limit > INT32_MAX ? INT32_MAX
                                                                         : limit);
      }
      return true;
    }
    case 47:
      return all({f64_slot(chart->time_step), f64_slot(chart->anim_interval), f64_slot(chart->anim_value),
                  i32_slot(chart->anim_int), i32_slot(chart->anim_counts[0]), i32_slot(chart->anim_counts[1])});
    case 48:
      return all({i32_slot(device->outline_mode), i32_slot(chart->outline_value_1), i32_slot(chart->outline_value_3),
                  i32_slot(chart->outline_value_4), i32_slot(chart->outline_value_5)});
    case 49:
      return all({i32_slot(chart->scope_timeout), i32_slot(chart->scope_cmd_delay), i32_slot(chart->scope_baud),
                  i32_slot(scope_globals.second_protocol_value), i32_slot(scope_globals.second_baud)});
    case 50: return all({i32_slot(chart->scope_type)});
    case 53: return all({i32_slot(chart->cursor_readout)});
    case 54: {
      int32_t law[2];
      if (!i32s(law)) return false;
      if (r.version < 605) {
        // Older files kept the law in tenths.
        for (int32_t& value : law) {
          // Refuses a value whose tenfold would not fit 32 bits; a stored 25 becomes 250.
          if (value < INT32_MIN / 10 || value > INT32_MAX / 10) return false;
          value *= 10;
        }
      }
      device->size_law = {law[0], law[1]};
      return true;
    }
    case 55: return all({i32_slot(chart->mag_text)});
    case 56:
      return all({i32_slot(chart->label_value_1), i32_slot(chart->label_value_2), i32_slot(chart->earth_map_mode),
                  i32_slot(chart->label_value_4), i32_slot(chart->label_option)});
    case 58: return all({i32_slot(chart->gsc_ppm_value)});
    case 59:
      return all({u32_slot(chart->galaxy_size_values_2[0]), u32_slot(chart->galaxy_size_values_2[1]),
                  u32_slot(chart->galaxy_size_values[0]), u32_slot(chart->galaxy_size_values[1])});
    case 60: return all({f64_slot(chart->grs_longitude)});
    case 61: return i32s(chart->quick_info_values);
    case 62: {
      int32_t read[2 * CLASS_COUNT];
      if (!i32s(read)) return false;
      for (int c = 0; c < CLASS_COUNT; ++c) {
        chart->class_display.first_colours[c] = read[2 * c];
        chart->class_display.second_colours[c] = read[2 * c + 1];
      }
      return true;
    }
    case 63:
      // In files up to version 601 the line is accepted but not used, and the chart keeps its
      // drive.
      if (r.version > 601) {
        const int drive = line.size() > VALUE_COLUMN ? static_cast<unsigned char>(line[VALUE_COLUMN]) : ' ';
        chart->data_drive = drive == ' ' ? 0 : drive;
      }
      return true;
    case 64: return all({f64_slot(chart->motion_line_days)});
    case 66:
      return all({i32_slot(device->colour_mode), i32_slot(chart->colour_mode_2), hex_slot(chart->background_colours[0]),
                  hex_slot(chart->background_colours[1]), hex_slot(chart->background_colours[2])});
    case 67: return all({i32_slot(chart->projection.type)});
    case 68:
      return all({i32_slot(chart->planet_flags), i32_slot(chart->planet_count_value), f64_slot(chart->planet_values[0]),
                  f64_slot(chart->planet_values[1])});
    case 69:
      if (const char* name = text_from(line, VALUE_COLUMN); *name) set_tle_file_name(chart, name);
      return true;
    case 70: return all({u32_slot(chart->encoder_resolution[0]), u32_slot(chart->encoder_resolution[1])});
    case 71: {
      int32_t device_bit = 0;
      if (!all({hex_slot(chart->ephem_columns), i32_slot(chart->ephem_value_2), i32_slot(chart->whole_zoom_levels),
                i32_slot(device_bit)}))
        return false;
      // Only this one bit changes, so the other flags of the device survive the reading of a file.
      device->device_flags = device_bit ? device->device_flags | 2 : device->device_flags & ~2;
      return true;
    }
    case 72: return chart->earth_map_mode ? read_eclipse_row(chart, line) : true;
    case 73:
      return all({f64_slot(chart->temperature), f64_slot(chart->humidity), f64_slot(chart->pressure),
                  i32_slot(chart->image_limits[0]), i32_slot(chart->image_limits[1])});
    case 74: return all({i32_slot(USNO_A2_FLAG), f64_slot(chart->usno_a_values[0]), f64_slot(chart->usno_a_values[1])});
    case 75: return all({f64_slot(chart->panning_step)});
    case 76: {
      // Older writers wrote each byte sign-extended ("ffffff90"): the low
      // byte is the choice.
      uint32_t read[BODY_COUNT];
      for (uint32_t& choice : read) {
        if (!values.hex(choice)) return false;
      }
      // The choices are shared by the whole program, so a file read into one chart changes them
      // for the other charts as well. They are replaced only when all of them could be read.
      for (int i = 0; i < BODY_COUNT; ++i) PLANET_MAP_CHOICES[i] = static_cast<uint8_t>(read[i] & 0xFF);
      return true;
    }
    case 79:
      if (!all({i32_slot(chart->planet_contrast[0]), i32_slot(chart->planet_contrast[1]),
                f64_slot(chart->planet_contrast_value), i32_slot(chart->planet_map_value)}))
        return false;
      // A contrast of zero counts as not set.
      if (chart->planet_contrast_value == 0.0) chart->planet_contrast_value = 10.0;
      return true;
    case 80:
      return all({i32_slot(chart->ccd2_ints[0]), i32_slot(chart->ccd2_ints[1]), i32_slot(chart->ccd2_ints[2]),
                  f64_slot(chart->ccd2_value)});
    case 81: read_display_limits(chart, line); return true;
    case 82: {
      // While the chart has no eclipse elements the line is accepted and ignored.
      if (!chart->eclipse_elements) return true;
      int32_t i;
      if (!values.i32(i) || (i != 0 && i != 1)) return false;
      const auto n = static_cast<size_t>(i);
      return all({i32_slot(chart->selected_kinds[n]), i32_slot(chart->selected_numbers[n]),
                  f64_slot(chart->selected_positions[n][0]), f64_slot(chart->selected_positions[n][1])});
    }
    case 83: return read_bounds(chart->class_display.low_bounds, line);
    case 84: return read_bounds(chart->class_display.high_bounds, line);
    case 85:
      return all(
          {hex_slot(chart->planet_map_rgb[0]), hex_slot(chart->planet_map_rgb[1]), hex_slot(chart->planet_map_rgb[2])});
    case 86: return all({i32_slot(chart->image_cache_size), i32_slot(chart->image_invert)});
    default:
      // Lines of the whole program (18, 51, 57, 65) and numbers this
      // version does not know.
      return true;
  }
}

// ---------------------------------------------------------------- start-up globals

// The language letter is taken from the start-up file once; a letter of 0
// asks for it again.
bool language_read = false;

// Handles the lines that read_chart_line passes over, so loading an ordinary mark file leaves the
// folders, the language and the video mode alone.
bool read_global_line(int number, const std::string& line) {
  switch (number) {
    case 18: {
      std::string list = text_from(line, VALUE_COLUMN);
      if (list.size() > DATA_DIR_LIST_SIZE - 1) list.resize(DATA_DIR_LIST_SIZE - 1);
      // An empty list keeps the program's own data tree.
      if (list.size() == 1) list += ":\\";
      // Ends the list with a backslash: "D" has become "D:\" above and stays so, and "D:\data"
      // becomes "D:\data\".
      if (!list.empty() && list.back() != '\\') list += '\\';
      set_data_dir_list(list);
      return true;
    }
    case 51: {
      // The letter in column 12 is taken by read_startup_globals itself, in its first pass, so
      // only the number behind it is read here.
      Values values(text_from(line, VALUE_COLUMN + 1));
      int32_t variant;
      if (!values.i32(variant)) return false;
      TEXT_VARIANT = variant;
      return true;
    }
    case 57: {
      Values values(text_from(line, VALUE_COLUMN));
      int32_t mode;
      if (!values.i32(mode) || mode < INT16_MIN || mode > INT16_MAX) return false;
      // A mode that was set before the start-up file is read wins over the one in the file.
      if (VIDEO_MODE == -1) VIDEO_MODE = static_cast<int16_t>(mode);
      return true;
    }
    case 65: {
      Values values(text_from(line, VALUE_COLUMN));
      uint32_t checksum;
      if (!values.hex(checksum)) return false;
      COMET_CHECKSUM = checksum;
      return true;
    }
    default: return true;
  }
}

void report_damaged_line(const char* file, long index, int number) {
  debug_log("Mark file %s: line %ld (number %d) cannot be read; its values are left as they were", file, index, number);
}

}  // namespace

int write_mar_file(CHART_INFO* chart, const char* name, const char* description) {
  const std::optional<std::string> path = mark_file_path(name);
  if (!path) return 1;
  std::string error;
  // The text is complete in memory before the file writer is called, so nothing has been written
  // yet while the chart is being read out.
  if (!platform::write_whole_file(*path, mark_file_text(chart, description), &error)) {
    debug_log("Mark file %s cannot be written: %s", path->c_str(), error.c_str());
    return 1;
  }
  return 0;
}

int read_mar_file(CHART_INFO* chart, const char* name) {
  const std::optional<std::string> path = mark_file_path(name);
  if (!path) return -1;
  std::FILE* file = platform::open_file(*path, "rb");
  if (!file) return -1;
  for (char*& caption : chart->captions) {
    MEM_FREE(caption);
    caption = nullptr;
  }

  MARK_READER reader{chart, chart->device};
  std::string line;
  bool too_long = false;
  for (long index = 1; read_mark_line(file, line, &too_long); ++index) {
    const int number = line_number(line);
    if (number < 1 || number == 999 || number > 998 || (number > 86 && number < 998)) continue;
    // The length is tested first, so that a line that was cut is never parsed as if it were whole.
    if (too_long || !read_chart_line(reader, number, line)) report_damaged_line(path->c_str(), index, number);
  }
  std::fclose(file);

  // Only once every line is in: the whole-levels switch of line 71 must be
  // the file's own when the level is applied again, or a fractional level
  // would be rounded by the switch of the chart the file is read into.
  if (reader.reapply_zoom) set_zoom(chart, 0.0, 1);
  // Zero counts as not set for these two values, whether it came from the file or was in the chart
  // before.
  if (chart->scope_timeout == 0) chart->scope_timeout = 15;
  if (chart->gsc_ppm_value == 0) chart->gsc_ppm_value = 150;
  if (reader.version < 604) {
    chart->temperature = 20.0;
    chart->humidity = 20.0;
    chart->pressure = 1.0;
  }
  return 0;
}

int read_startup_globals() {
  // A first start uses the start-up file of the data folders; the program
  // writes its own copy in the working folder at exit.
  copy_from_data_path(STARTUP_FILE);
  std::FILE* file = platform::open_file(STARTUP_FILE, "rb");
  if (!file) return -1;

  set_heap_error_handler(report_memory_problem);
  // Allocated on the first call only; a later call keeps the table and what it holds.
  if (!body_table) body_table = static_cast<BODY_RECORD*>(MUST_CALLOC(BODY_COUNT * sizeof(BODY_RECORD)));

  std::string line;
  bool too_long = false;
  if (!language_read || LANGUAGE_LETTER == 0) {
    int letter = 'e';
    while (read_mark_line(file, line, &too_long)) {
      if (line_number(line) != 51) continue;
      if (line.size() > VALUE_COLUMN && line[VALUE_COLUMN] != ' ')
        letter = static_cast<unsigned char>(line[VALUE_COLUMN]);
      break;
    }
    // A table loaded in another language is dropped.
    if (letter != LANGUAGE_LETTER) get_text_ptr(-1);
    LANGUAGE_LETTER = letter;
    OEM_TEXT_FLAG = oem_flag_of(letter);
    language_read = true;
    std::rewind(file);
  }

  for (long index = 1; read_mark_line(file, line, &too_long); ++index) {
    const int number = line_number(line);
    if (number != 18 && number != 51 && number != 57 && number != 65) continue;
    if (too_long || !read_global_line(number, line)) report_damaged_line(STARTUP_FILE, index, number);
  }
  std::fclose(file);
  for (CHART_INFO* chart : CHART_TABLE) {
    if (chart) chart->data_drive = static_cast<unsigned char>(DATA_DIR_LIST[0]);
  }

  int result = 0;
  // The file is opened only to see whether it is there. If it is not, the result is -2, but the
  // settings read above stay in force.
  if (std::FILE* theory = open_data_file(THEORY_FILE, "rb")) {
    std::fclose(theory);
  } else {
    result = -2;
  }
  // Comes last, when the letter and the text variant from the file are both set.
  refresh_language_names();
  return result;
}

// Trailing blanks and control characters are cut, and the chart gets its own copy.
void set_tle_file_name(CHART_INFO* chart, const char* name) {
  size_t length = std::strlen(name);
  while (length > 0 && static_cast<unsigned char>(name[length - 1]) <= ' ') --length;
  auto* copy = static_cast<char*>(MEM_ALLOC(static_cast<uint32_t>(length + 1)));
  if (!copy) return;
  std::memcpy(copy, name, length);
  copy[length] = '\0';
  // The old name is released only after the copy is made, so name may point into it, and a failed
  // allocation leaves the chart with its old name.
  MEM_FREE(chart->tle_file_name);
  chart->tle_file_name = copy;
}
