/*
 * Draws the objects of user catalogues, keeps the list file of their definitions, and searches,
 * describes and changes single catalogues. A draw goes from the list to each named definition
 * file, from there to each definition that fits the chart, and then through the data file record
 * by record, starting near the chart's box when the data is sorted. Parsing a record leaves its
 * key position in the definition, and the box tests read it there, so a test must follow the parse
 * of its own record. An identify pass runs through the same drawing code but stores the hit in
 * chart->found, from which the remarks code later reads the record again. Changing options
 * rewrites the definition files and sets tdf_list_rebuild, so that the next draw makes the list
 * anew.
 */
#include "catalogues/user/user_catalogue_layer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalogues/deepsky/variable_deepsky_layer.h"
#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/drawing/device.h"
#include "engine/sky/projection_grid.h"
#include "engine/drawing/labels.h"
#include "engine/chart/layer_tables.h"
#include "engine/text/name_lists.h"
#include "engine/runtime/outside_programs.h"
#include "engine/sky/projection.h"
#include "engine/text/remarks.h"
#include "engine/drawing/star_discs.h"
#include "engine/drawing/symbols.h"
#include "engine/text/text_formats.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "engine/sky/zoom.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/atomic_file.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"

// Starts true so that the first draw makes the list. draw_tdf_catalogues clears it after a
// rebuild, whether or not the list could be written.
bool tdf_list_rebuild = true;

namespace {

constexpr int kAbortEvery = 50;
// Label texts: prefix, blank and name.
constexpr size_t kNameBufferChars = 67;
constexpr int kStarColourCode = 16;
constexpr int kLabelColour = 15;
constexpr int kEllipseType = 7;
constexpr int kStarType = 6;
// Steps per side: the chart is sampled at 9 by 9 points, its edges and corners included.
constexpr int kBoxPoints = 8;
// The width of the "%-23s" column in rebuild_tdf_list; a longer name would push the offset and
// title out of their fixed columns.
constexpr size_t kListNameChars = 23;
constexpr const char* kVariantLetters = "tabceisfdk";
constexpr int kRewriteLineChars = 219;

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 give where char is signed.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The name with the character after its first '.' replaced.
std::string variant_name(const std::string& name, char letter) {
  // "stars.tdf" with 'd' becomes "stars.ddf". A name without a dot, or with nothing after it,
  // comes back unchanged.
  std::string v = name;
  const size_t dot = v.find('.');
  if (dot != std::string::npos && dot + 1 < v.size()) v[dot + 1] = letter;
  return v;
}

// A definition file in the working folder, its language variant first: the
// file opened and its name in *opened.
std::FILE* open_definition_file(const std::string& name, bool t_to_e, std::string* opened) {
  if (LANGUAGE_LETTER != 'e') {
    char letter = static_cast<char>(LANGUAGE_LETTER);
    // With t_to_e set, the language letter 't' looks for the 'e' variant instead.
    if (t_to_e && letter == 't') letter = 'e';
    const std::string v = variant_name(name, letter);
    if (std::FILE* f = platform::open_file(v, "rb")) {
      *opened = v;
      return f;
    }
  }
  *opened = name;
  // *opened holds the plain name here even when this open fails, so callers must test the returned
  // file.
  return platform::open_file(name, "rb");
}

// The definition file named by a list line (column 56 to the first blank).
std::string listed_definition_name(const std::string& line) {
  // A line too short to hold a name gives an empty one, which the callers treat as no file.
  if (line.size() <= TDF_LIST_DEFINITION_COLUMN) return {};
  std::string name = line.substr(TDF_LIST_DEFINITION_COLUMN);
  const size_t blank = name.find_first_of(" \t\r\n");
  if (blank != std::string::npos) name.resize(blank);
  return name;
}

// strtol skips the blanks that right-align the number. A missing, unreadable or negative offset
// gives 0, the start of the file.
long listed_offset(const std::string& line) {
  if (line.size() <= TDF_LIST_OFFSET_COLUMN) return 0;
  const long v = std::strtol(line.c_str() + TDF_LIST_OFFSET_COLUMN, nullptr, 10);
  return v > 0 ? v : 0;
}

// True when a parsed key position lies before the box in the file's order.
bool before_box(const TdfDefinition& d, const double box[4]) {
  // The box is lowest RA, lowest Dec, highest RA, highest Dec. Sort 1 and -1 are RA falling and
  // rising, 2 and -2 Dec falling and rising. In a file of falling RA the records before the box
  // are those with a higher RA than its upper edge. An unsorted file has no such records.
  switch (d.sort) {
    case 1: return d.key_ra > box[2];
    case -1: return d.key_ra < box[0];
    case 2: return d.key_dec > box[3];
    case -2: return d.key_dec < box[1];
    default: return false;
  }
}

// True when a parsed key position lies past the box: the sorted file ends
// there for this chart.
bool past_box(const TdfDefinition& d, const double box[4]) {
  // The mirror of before_box: with sort 1 the RA falls, so once it is under the lower edge no
  // later record can be in the box.
  switch (d.sort) {
    case 1: return d.key_ra < box[0];
    case -1: return d.key_ra > box[2];
    case 2: return d.key_dec < box[1];
    case -2: return d.key_dec > box[3];
    default: return false;
  }
}

// A record that does not parse counts as not before the box, so the search never moves forward on
// the strength of it.
bool probe_before(TdfDefinition* d, const std::string& record, const double box[4]) {
  TdfRecordValues v;
  return parse_tdf_record(d, record, &v, nullptr) == 0 && before_box(*d, box);
}

// Reads the record at a byte position of a plain file, as the layer does.
bool record_at(std::FILE* f, TdfDefinition* d, long position, std::string* record) {
  if (std::fseek(f, position, SEEK_SET) != 0) return false;
  long bytes = 0;
  return read_tdf_record(f, d, 0, record, &bytes);
}

// Whether an open data file ends inside a record: a fixed-length file
// whose bytes past the header are not whole records (or fewer than the
// definition counts), a compressed file whose last record does not read,
// or a text file whose last line has no line end and does not read as a
// record.  Looks only at the file's length and its end, never scans it.
bool data_cut_inside_records(std::FILE* file, TdfDefinition* def) {
  const long length = platform::file_length(file);
  const long span = length > def->data_offset ? length - def->data_offset : 0;
  bool cut = false;
  uint8_t word[4];
  // A compressed file is known by its first word alone. If the word is there but no reader can be
  // made, the file counts as cut.
  if (std::fseek(file, 0, SEEK_SET) == 0 && std::fread(word, 1, 4, file) == 4 && get_u32le(word) == TDF_COMPRESSED_MAGIC) {
    open_tdf_compressed(file, def);
    if (!def->compressed) return true;
    std::string record;
    long bytes = 0;
    cut = def->record_count > 0 && !read_tdf_record(file, def, def->record_count - 1, &record, &bytes);
    close_tdf_compressed(def);
    // Opening took these two from the file's header; they are cleared again with the reader that
    // they belong to.
    def->record_count = 0;
    def->record_length = 0;
    return cut;
  }
  // With records of 80 bytes, 810 bytes of data leave 10 over and are cut. 800 bytes are 10 whole
  // records, which is still cut if the definition counts 12.
  if (def->record_length > 0) {
    const long records = span / def->record_length;
    return span % def->record_length != 0 || (def->record_count > 0 && records < def->record_count);
  }
  if (span == 0) return false;
  // One byte more than the longest record, so that the line end in front of a full-length last
  // record is still seen.
  const long back = std::min(span, static_cast<long>(TDF_RECORD_CHARS) + 1);
  std::string tail(static_cast<size_t>(back), '\0');
  if (std::fseek(file, length - back, SEEK_SET) != 0) return false;
  tail.resize(std::fread(tail.data(), 1, tail.size(), file));
  // A last line with its line end is taken as complete without parsing it.
  if (tail.empty() || tail.back() == '\n') return false;
  const size_t line_start = tail.rfind('\n');
  // A last line longer than a record is cut to one by the reader anyway.
  if (line_start == std::string::npos && back < span) return false;
  // Without any line end in the tail, the tail is the whole data and the record starts at its
  // first byte.
  std::string record = tail.substr(line_start == std::string::npos ? 0 : line_start + 1);
  if (const size_t zero = record.find('\0'); zero != std::string::npos) record.resize(zero);
  trim_right(record);
  TdfRecordValues v;
  // A last line that merely lacks its line end still parses and is no cut.
  return parse_tdf_record(def, record, &v, nullptr) != 0;
}

// Projects one object, drops it when it is off the chart, and then either records it as the
// identified object or draws its symbol and label. n is the record's number and p its byte
// position; one of them is kept to find the record again.
void draw_record(ChartInfo* chart, TdfDefinition* def, const TdfRecordValues& v, const std::string& name, int n,
                 long p) {
  double xy[2];
  const double radec[2] = {v.ra, v.dec};
  if (project_point(&chart->projection, xy, radec) != 0) return;
  const double scale = std::fabs(chart->projection.scale);
  // The size is a full diameter in radians, so 0.001 at a scale of 20000 gives a radius of 10.
  // Very small and sizeless objects get half a line width.
  double r = v.size * scale / 2.0;
  if (r < chart->line_width_unit / 2.0) r = chart->line_width_unit / 2.0;
  const double margin = r + def->tolerance * scale;
  // Written as a negated "inside" test so that a NaN coordinate, for which every comparison is
  // false, is dropped as well.
  if (!(xy[0] > -margin && xy[0] < chart->width + margin && xy[1] > -margin && xy[1] < chart->height + margin)) return;
  const int xi = static_cast<int>(xy[0]);
  // The projection's y grows upward and the device's downward.
  const int yi = chart->height - static_cast<int>(xy[1]);
  if (chart->identify_pass) {
    if (!hit_test_point(chart, xi, yi)) return;
    FoundObject& f = chart->found;
    f.ra = v.ra;
    f.dec = v.dec;
    // Kept in tenths, cut toward zero: 7.46 becomes 74.
    f.magnitude = static_cast<int32_t>(v.magnitude * 10.0);
    f.kind = 0;
    f.type = FOUND_USER_CATALOGUE_OBJECT;
    // The record number for a compressed file, the byte position for any other. show_tdf_remarks
    // makes the same choice when it reads the record back, so the two must agree.
    f.ids[0] = def->compressed ? n : static_cast<int32_t>(p);
    f.ids[1] = static_cast<int32_t>(def->definition_offset);
    // The name and, after its zero, the definition file's name.
    std::memset(f.text, 0, sizeof f.text);
    // The definition file's name takes its room first and the object's name gets the rest, because
    // the remarks need the file name to open it. The 2 leaves space for both terminating zeros.
    const size_t file_chars = std::min(def->definition_file.size(), sizeof f.text - 2);
    const size_t name_chars = std::min(name.size(), sizeof f.text - 2 - file_chars);
    std::memcpy(f.text, name.data(), name_chars);
    std::memcpy(f.text + name_chars + 1, def->definition_file.data(), file_chars);
    return;
  }
  OutputDevice* dev = chart->device;
  if (!dev) return;
  const bool symbol = def->has_symbol && !def->symbol.empty();
  if (symbol) draw_symbol(chart, def->symbol.c_str(), xi, yi, v.size, v.size2);
  const int t = def->symbol_type;
  if (t == kStarType) {
    if (v.magnitude > 0.0) {
      // The limit is in tenths: 95 and a magnitude of 8.5 give 95 - 85 = 10. When a disk is drawn
      // its returned size replaces r, so the label is placed by the disk.
      const int size_class = chart->star_mag_limit - static_cast<int>(v.magnitude * 10.0);
      // An object fainter than the chart's limit has no disk.
      if (size_class >= 0) r = draw_star(dev, xi, yi, size_class, kStarColourCode);
    }
    set_colour(dev, kLabelColour);
  } else if (t == kEllipseType) {
    double a = 0.0;
    int q = 0;
    if (v.size == 0.0) {
      // An object without a size gets its axis ratio from the chart's galaxy values, in 255ths,
      // with 255 when the first value is zero. The 64-bit product cannot overflow.
      const uint32_t first = chart->galaxy_size_values_2[0], second = chart->galaxy_size_values_2[1];
      q = first ? static_cast<int>(255ull * second / first) : 255;
    } else {
      // The position angle is turned with the chart and changes sign when the chart is mirrored in
      // this way, so that the ellipse keeps its direction on the sky.
      a = v.pa * angles::RADIANS_PER_DEGREE - chart->projection.rotation;
      if (chart->inversion & 2) a = -a;
      // The axis ratio in 255ths: sizes 0.002 and 0.001 give 127.
      q = static_cast<int>(v.size2 * 255.0 / v.size);
    }
    if (def->colour) set_colour(dev, def->colour);
    // r is already half the size: the semi-axis vector is r long, so that the
    // ellipse spans the object's size as the circle symbols do.
    const int ax = static_cast<int>(std::sin(a) * r), ay = static_cast<int>(std::cos(a) * r);
    draw_ellipse(dev, xi, yi, ax, ay, q);
    draw_ellipse(dev, xi, yi, ax, ay, -q);
  } else if (!(t == 0 && symbol)) {
    // Types 0 to 5 map to the even codes -76 to -66; types from 8 up map to 2 and up, since 6 and
    // 7 were handled above. Type 0 comes here only when the definition has no symbol text.
    draw_deepsky_symbol(chart, t <= 5 ? 2 * t - 76 : t - 6, xi, yi, static_cast<int>(r));
  }
  if (name.empty() || !def->labels) return;
  std::string label = def->has_prefix && !def->prefix.empty() ? def->prefix + " " + name : name;
  if (label.size() > kNameBufferChars) label.resize(kNameBufferChars);
  const int ri = static_cast<int>(r);
  // The low two bits of the alignment move the label sideways by half the radius. With a radius of
  // 10, value 0 gives xi + 5, 1 gives xi and 2 gives xi - 5. Bits 4 and 5 do the same for the
  // height, with the opposite sign.
  const int lx = xi - ((def->alignment & 3) - 1) * ri / 2;
  const int ly = yi + (((def->alignment >> 4) & 3) - 1) * ri / 2;
  place_label_colour(dev, label.c_str(), lx, ly, dev->colour_index, ri, ri);
}

}  // namespace

// Fills the box with lowest RA, lowest Dec, highest RA and highest Dec of the chart in the
// catalogue's equinox, so that records can be compared with it without precessing them.
void chart_box_at_epoch(ChartInfo* chart, double equinox, double box[4]) {
  // An earth map takes the whole globe, so no record is left out by its position.
  if (chart->earth_map_mode && chart->projection.linear_scale != 0.0) {
    box[0] = -angles::PI;
    box[1] = -angles::PI / 2.0;
    box[2] = angles::PI;
    box[3] = angles::PI / 2.0;
    return;
  }
  for (int i = 0; i <= kBoxPoints; ++i) {
    for (int j = 0; j <= kBoxPoints; ++j) {
      // Points inside the chart are sampled as well as the edges, since the extreme RA or Dec need
      // not lie at a corner.
      const double xy[2] = {chart->width * static_cast<double>(i) / kBoxPoints,
                            chart->height * static_cast<double>(j) / kBoxPoints};
      double radec[2];
      unproject_point(&chart->projection, radec, xy);
      // The RA stays on the turn about the chart's centre that the pass
      // uses (the wrap pass moves it by a turn), so that each part of a
      // field across 0 h is drawn in one pass.
      const double unprojected = radec[0];
      ephix::precess_ra_dec(radec, 2000.0, equinox);
      // If 6.30 comes back from precession as 0.02, the difference of -6.28 wraps to about 0.003
      // and the RA becomes 6.303 rather than jumping back a turn.
      radec[0] = unprojected + angles::wrap_pi(radec[0] - unprojected);
      if (i == 0 && j == 0) {
        box[0] = box[2] = radec[0];
        box[1] = box[3] = radec[1];
      } else {
        box[0] = std::min(box[0], radec[0]);
        box[2] = std::max(box[2], radec[0]);
        box[1] = std::min(box[1], radec[1]);
        box[3] = std::max(box[3], radec[1]);
      }
    }
  }
  // A pole that lies on the chart between the sample points: every RA meets
  // there (one turn from the lowest, so that no pass has a part twice), and
  // the box reaches the pole.
  for (const double pole : {angles::PI / 2.0, -angles::PI / 2.0}) {
    double p[2] = {0.0, pole};
    // The pole is that of the catalogue's equinox, so it goes back to J2000 before it can be
    // projected on the chart.
    ephix::precess_ra_dec(p, equinox, 2000.0);
    double xy[2];
    if (project_point(&chart->projection, xy, p) != 0) continue;
    if (xy[0] < 0.0 || xy[0] > chart->width || xy[1] < 0.0 || xy[1] > chart->height) continue;
    box[2] = box[0] + angles::TWO_PI;
    if (pole > 0) box[3] = pole;
    else box[1] = pole;
  }
}

// Finds where reading may start in a sorted file: a record number for compressed and fixed-length
// data, a byte offset from data_offset for text lines. The result is the last position found to
// lie before the box, or 0 when even the first record does not. A plain file is left standing
// there; a compressed one is read by number and needs no position.
long seek_sorted_tdf(std::FILE* file, TdfDefinition* def, const double box[4]) {
  long f = 0;
  std::string record;
  long bytes = 0;
  if (def->compressed || def->record_length > 0) {
    long total = def->record_count;
    if (!def->compressed) {
      const long length = platform::file_length(file);
      const long records = length > def->data_offset ? (length - def->data_offset) / def->record_length : 0;
      // The definition's count is used only when the file really holds that many records.
      if (total <= 0 || total > records) total = records;
    }
    // The search assumes the first record lies before the box.
    bool first_before = false;
    if (total > 0) {
      if (def->compressed) first_before = read_tdf_record(file, def, 0, &record, &bytes);
      else first_before = record_at(file, def, def->data_offset, &record);
      first_before = first_before && probe_before(def, record, box);
    }
    if (first_before) {
      // Adds falling powers of two to f as long as the record reached is still before the box.
      // With 100 records of which 0 to 36 lie before it, 64 is refused, 32 taken, 16 and 8
      // refused, 4 taken, 2 and 1 refused, which ends at 36.
      for (long s = 1L << 26; s >= 1; s /= 2) {
        if (f + s >= total) continue;
        bool got = false;
        if (def->compressed) got = read_tdf_record(file, def, static_cast<int>(f + s), &record, &bytes);
        else got = record_at(file, def, def->data_offset + (f + s) * def->record_length, &record);
        // An unreadable or rejected record refuses the step. The search can then only stop too
        // early, which costs extra reading but loses no object.
        if (got && probe_before(def, record, box)) f += s;
      }
    }
    if (!def->compressed) std::fseek(file, def->data_offset + f * def->record_length, SEEK_SET);
    return f;
  }
  const long length = platform::file_length(file);
  const long span = length > def->data_offset ? length - def->data_offset : 0;
  // Room for about four of the longest records: 4 * 402 + 2 = 1610 bytes.
  std::vector<char> probe(4 * static_cast<size_t>(TDF_RECORD_CHARS) + 2);
  if (span > 0 && record_at(file, def, def->data_offset, &record) && probe_before(def, record, box)) {
    for (long s = 1L << 26; s >= 1; s /= 2) {
      if (f + s >= span) continue;
      // The rest of the line the probe landed in and the record after it,
      // from one read of a few records' length: a probe never runs on to
      // the end of a long line (nor of the file), and a record that does
      // not end within the read is none the probe can take.
      if (std::fseek(file, def->data_offset + f + s, SEEK_SET) != 0) continue;
      const size_t got = std::fread(probe.data(), 1, probe.size(), file);
      const std::string_view read(probe.data(), got);
      const size_t line_end = read.find('\n');
      if (line_end == std::string_view::npos) continue;
      // A probe at offset 1000 that meets the line end 30 bytes on takes the line starting at
      // 1031.
      const long q = f + s + static_cast<long>(line_end) + 1;
      // The probe landed in the last line, so there is no record after it to test.
      if (q >= span) continue;
      size_t record_end = read.find('\n', line_end + 1);
      if (record_end == std::string_view::npos) {
        if (got == probe.size()) continue;
        record_end = got;  // the last record, without a line end
      }
      // Cut to the length that read_tdf_record keeps, so the probe parses the same text as the
      // drawing loop will.
      record.assign(read.substr(line_end + 1, std::min(record_end - line_end - 1, size_t(TDF_RECORD_CHARS))));
      if (const size_t zero = record.find('\0'); zero != std::string::npos) record.resize(zero);
      // f moves to the start of the line, not to the probed byte, so that reading never begins
      // inside a record.
      if (probe_before(def, record, box)) f = q;
    }
  }
  // The seek also clears the end-of-file state that a probe near the end may have left.
  std::fseek(file, def->data_offset + f, SEEK_SET);
  return f;
}

// Draws one definition's objects. Returns 0 also when the field size or the area rules the
// catalogue out, and -1 only when its data file does not open.
int draw_tdf_objects(ChartInfo* chart, TdfDefinition* def) {
  // Tenths of a degree, the unit of the definition's field limits.
  const int field = static_cast<int>(zoom_field_size(chart, chart->zoom_level) * 10.0);
  if (field < def->smallest_field || field > def->largest_field) return 0;
  double box[4];
  chart_box_at_epoch(chart, def->equinox, box);
  box[0] -= def->tolerance;
  box[1] -= def->tolerance;
  box[2] += def->tolerance;
  box[3] += def->tolerance;
  // When the catalogue's area does not meet the box, the data file is not even opened.
  if (box[0] > def->area_high_ra || box[2] < def->area_low_ra || box[1] > def->area_high_dec ||
      box[3] < def->area_low_dec)
    return 0;
  std::FILE* file = open_tdf_data_file(def->data_file);
  if (!file) return -1;
  // This must come before the search and the seek, which choose their way by def->compressed, and
  // it moves the file's position.
  open_tdf_compressed(file, def);
  long start = def->data_offset;
  int n = 0;
  if (def->sort != 0) {
    const long found = seek_sorted_tdf(file, def, box);
    if (def->compressed || def->record_length > 0) {
      n = static_cast<int>(found);
      if (!def->compressed) start += found * def->record_length;
    } else {
      start += found;
    }
  }
  if (!def->compressed) std::fseek(file, start, SEEK_SET);
  if (def->resize == 0.0) def->resize = 1.0;
  if (chart->device) chart->device->text_align = def->alignment;
  double limit = 0.0;
  // Mode 2 uses the definition's limit as it is; mode 3 adds it to the chart's star limit, so -10
  // with a chart limit of 95 gives 8.5. A limit of 0 lets every magnitude through.
  if (def->display_mode >= 2) limit = def->mag_limit / 10.0;
  if (def->display_mode == 3) limit += chart->star_mag_limit / 10.0;
  long p = def->compressed ? 0 : start;
  std::string record, name;
  // Rejected records only clear `drawn` and do not skip the rest of the loop, because p must move
  // on by the length of each record to stay right for the next one.
  for (;; ++n) {
    long bytes = 0;
    if (!read_tdf_record(file, def, n, &record, &bytes)) break;
    if (def->record_count > 0 && n >= def->record_count) break;
    bool drawn = true;
    // A column beyond the record's end reads as 0, and trailing blanks have been cut, so a blank
    // column at the end of a line reads as 0 too.
    const auto column_char = [&](int column) {
      return column >= 1 && static_cast<size_t>(column) <= record.size() ? static_cast<signed char>(record[column - 1])
                                                                         : 0;
    };
    if (def->shutoff_column && column_char(def->shutoff_column) == def->shutoff_char) drawn = false;
    if (def->turnon_column && column_char(def->turnon_column) != def->turnon_char) drawn = false;
    TdfRecordValues v;
    if (drawn) {
      if (parse_tdf_record(def, record, &v, &name) != 0) {
        // With a limit in force, an object of magnitude 0 is treated as having none and is left
        // out.
        drawn = false;
      } else if (limit != 0.0 && (v.magnitude == 0.0 || v.magnitude > limit)) {
        drawn = false;
      } else {
        // Tested only after a successful parse, since it reads the key that the parse stored.
        if (past_box(*def, box)) break;
        // Only the Dec is compared here; objects outside in RA are dropped by draw_record after
        // projection.
        if (def->key_dec < box[1] || def->key_dec > box[3]) drawn = false;
      }
    }
    // A stop leaves by break, so that the file, the reader and the text alignment below are still
    // put back.
    if (n % kAbortEvery == 0 && poll_abort(chart) != 0) break;
    if (drawn) draw_record(chart, def, v, name, n, p);
    p += bytes;
  }
  std::fclose(file);
  close_tdf_compressed(def);
  if (chart->device) chart->device->text_align = 0;
  return 0;
}

// Draws the definitions of one file that fit the chart. Returns -1 when the file does not open,
// else the result of the last definition drawn, or 0 when there was none.
int draw_tdf_catalogue(ChartInfo* chart, const char* definition_file) {
  std::string opened;
  std::FILE* file = open_definition_file(definition_file, true, &opened);
  if (!file) return -1;
  int result = 0;
  TdfDefinition def;
  while (parse_tdf_definition(file, &def) == 0) {
    // Geographic catalogues go on earth maps only and the others on sky charts only. Mode 0 is a
    // hidden catalogue.
    if (def.display_mode == 0 || (def.geographic != 0) != (chart->earth_map_mode != 0)) continue;
    // Only files sorted by RA are searched and ended by RA, so only they can miss the part beyond
    // the turn. The others were drawn whole in the first pass.
    if (chart->wrap_pass && def.sort != 1 && def.sort != -1) continue;
    // draw_record copies this name into the identified object, so it must be the variant really
    // opened.
    def.definition_file = opened;
    result = draw_tdf_objects(chart, &def);
    if (poll_abort(chart) != 0) break;
  }
  close_tdf_compressed(&def);
  std::fclose(file);
  return result;
}

// The pattern matters only when the list is rebuilt. Returns 0 in every case, even without a list.
int draw_tdf_catalogues(ChartInfo* chart, const char* pattern) {
  if (tdf_list_rebuild) {
    rebuild_tdf_list(TDF_LIST_FILE, pattern, 0);
    tdf_list_rebuild = false;
  }
  // Read from memory while the list is unchanged: every redraw reads it.
  std::FILE* list = platform::open_held_file(TDF_LIST_FILE);
  if (!list) return 0;
  std::string line, previous;
  bool first = true;
  while (read_line_capped(list, line, 300)) {
    // The first line of the list is the count of entries.
    if (first) {
      first = false;
      continue;
    }
    std::string name = line.size() > TDF_LIST_DEFINITION_COLUMN
                           ? line.substr(TDF_LIST_DEFINITION_COLUMN, TDF_LIST_OFFSET_COLUMN + 2 - TDF_LIST_DEFINITION_COLUMN)
                           : std::string();
    trim_right(name);
    // The list is sorted by definition file, so a file with several definitions stands on adjacent
    // lines. It is drawn once, as draw_tdf_catalogue goes through all its definitions.
    if (name.empty() || name == previous) continue;
    previous = name;
    draw_tdf_catalogue(chart, name.c_str());
    if (poll_abort(chart) != 0) break;
  }
  std::fclose(list);
  return 0;
}

// Writes one line for each usable definition in the files that match the pattern. Without all_flag
// the hidden definitions are left out. Returns -1 only when the list cannot be written; files that
// cannot be used are reported and passed over.
int rebuild_tdf_list(const char* list_file, const char* pattern, int all_flag) {
  std::vector<std::string> lines;
  char found[FIND_NAME_SIZE];
  FindHandle* search = find_first_file(pattern, 0, found);
  for (int more = search ? 0 : 1; more == 0; more = find_next_file(search, found)) {
    const std::string name = found;
    std::string opened;
    std::FILE* file = nullptr;
    if (LANGUAGE_LETTER != 'e') {
      opened = variant_name(name, static_cast<char>(LANGUAGE_LETTER));
      file = platform::open_file(opened, "rb");
    }
    if (!file) {
      opened = name;
      file = platform::open_file(name, "rb");
    }
    if (!file) {
      report_refused_file(name, get_text(TEXT_CANNOT_BE_READ).value_or("it cannot be read"));
      continue;
    }
    // The readers of the list find the definition file's name and the
    // offset at fixed columns: a longer name cannot be listed.
    if (opened.size() > kListNameChars || opened.find(' ') != std::string::npos) {
      debug_log("User catalogue %s: the name is too long for %s", opened.c_str(), list_file);
      std::fclose(file);
      continue;
    }
    // For files of this name the data file is neither looked for nor checked.
    const bool fetched = starts_with_ignoring_case(name, "skyfetch.");
    std::string last_title;
    bool have_title = false;
    TdfDefinition def;
    long definitions = 0;
    while (parse_tdf_definition(file, &def) == 0) {
      // Counted before the filters below, so that a file whose definitions are all hidden is not
      // reported as holding none.
      ++definitions;
      // Definitions in a row with the same title give a single line, that of the first.
      if (have_title && def.title == last_title) continue;
      last_title = def.title;
      have_title = true;
      if (!all_flag && def.display_mode == 0) continue;
      if (!fetched) {
        std::FILE* data = open_tdf_data_file(def.data_file);
        if (!data) {
          report_refused_file(def.data_file, format_text(TEXT_TDF_DATA_FILE_MISSING, "%s", opened.c_str())
                                                 .value_or("the user catalogue " + opened + " names it, and it does not open"));
          continue;
        }
        // A data file cut inside its records draws the objects before the
        // cut; the user hears once that the rest is missing.
        TdfDefinition probe = def;
        // The test works on a copy because it changes the counts and the key position. The copy
        // must not share the reader, which the definition owns.
        probe.compressed = nullptr;
        if (data_cut_inside_records(data, &probe))
          report_file_once("cut " + def.data_file,
                           format_text(TEXT_TDF_DATA_FILE_CUT, "%s %s", def.data_file.c_str(), opened.c_str())
                               .value_or("The user-catalogue data file " + def.data_file + ", which " + opened +
                                         " names, is cut inside its records: only the objects before the cut are drawn."));
        std::fclose(data);
      }
      char line[400];
      // Counting from 0, the definition file's name starts at 56, the offset at 80, the mark at 90
      // and the title at 92. The data file's name is cut to 55 characters so that these columns
      // hold.
      std::snprintf(line, sizeof line, "%-55.55s %-23s %9ld %c %s\n", def.data_file.c_str(), opened.c_str(),
                    def.definition_offset, def.display_mode ? '*' : ' ', def.title.c_str());
      lines.emplace_back(line);
    }
    std::fclose(file);
    // A file of this pattern that defines nothing (junk, or cut inside its
    // first definition) draws nothing: the user hears which.
    if (definitions == 0)
      report_refused_file(opened, get_text(TEXT_TDF_NO_DEFINITION).value_or("it holds no user-catalogue definition that can be read"));
  }
  find_close(search);
  std::vector<char*> keys;
  // The pointers stay good because no line is added or changed after this; the sort orders the
  // pointers only.
  for (std::string& l : lines) keys.push_back(l.data());
  shell_sort_strings(static_cast<int>(keys.size()), keys.data(),
                     static_cast<int>(all_flag ? TDF_LIST_TITLE_COLUMN : TDF_LIST_DEFINITION_COLUMN));
  const bool ok = platform::rewrite_file(list_file, [&](std::FILE* out) {
    std::fprintf(out, "%04d\n", static_cast<int>(keys.size()));
    for (const char* k : keys) std::fputs(k, out);
    return true;
  });
  return ok ? 0 : -1;
}

// Opens the listed name as it stands, without trying variants, because the offset in the line
// belongs to that very file. Returns -1 when the name, the file or the definition cannot be read.
int read_listed_tdf_definition(const std::string& list_line, TdfDefinition* def) {
  *def = TdfDefinition{};
  const std::string name = listed_definition_name(list_line);
  std::FILE* file = name.empty() ? nullptr : platform::open_file(name, "rb");
  if (!file) return -1;
  int result = -1;
  if (std::fseek(file, listed_offset(list_line), SEEK_SET) == 0) result = parse_tdf_definition(file, def);
  def->definition_file = name;
  std::fclose(file);
  return result;
}

int get_tdf_display_options(std::string* list_line, TdfDisplayOptions* options) {
  TdfDefinition def;
  const int result = read_listed_tdf_definition(*list_line, &def);
  // The options are filled even when the read failed, so callers must look at the result before
  // using them.
  options->display_mode = def.display_mode;
  options->labels = def.labels;
  options->mag_limit = def.mag_limit;
  options->smallest_field = def.smallest_field;
  options->largest_field = def.largest_field;
  options->has_name = def.width[TDF_NAME] > 0;
  options->has_magnitude = def.width[TDF_MAG] > 0;
  // A symbol text of "c12" gives colour 12; any other symbol gives 0.
  options->symbol_colour =
      def.has_symbol && !def.symbol.empty() && def.symbol[0] == 'c' ? std::atoi(def.symbol.c_str() + 1) : 0;
  // A line that ends before its title is padded with blanks to the title column and gets the title
  // from the definition.
  if (result == 0 && list_line->size() <= TDF_LIST_TITLE_COLUMN) {
    list_line->resize(TDF_LIST_TITLE_COLUMN, ' ');
    *list_line += def.title;
  }
  return result;
}

// Reads the definition afresh and replaces only the options in it, so that its title still finds
// the place to rewrite.
int set_tdf_display_options(const std::string& list_line, const TdfDisplayOptions& options) {
  TdfDefinition def;
  if (read_listed_tdf_definition(list_line, &def) != 0) return -1;
  // Only modes 0 to 3 are stored, because the "shown" line uses 4 to say that labels are off.
  def.display_mode = options.display_mode & 3;
  def.labels = options.labels;
  def.mag_limit = options.mag_limit;
  def.smallest_field = options.smallest_field;
  def.largest_field = options.largest_field;
  def.colour = options.symbol_colour;
  return write_tdf_display_options(list_line, def);
}

namespace {

// The lines that store a definition's display options.
void write_option_lines(std::FILE* out, const TdfDefinition& def) {
  // Default limits are not written. As the old lines are dropped in the copy, a missing line
  // brings the default back.
  if (def.smallest_field != 0 || def.largest_field != TDF_DEFAULT_LARGEST_FIELD)
    std::fprintf(out, "field %d %d\r\n", def.smallest_field, def.largest_field);
  if (def.mag_limit != 0) std::fprintf(out, "mag lim %d\r\n", def.mag_limit);
  // Mode 2 gives "shown 2" with labels and "shown 6" without.
  std::fprintf(out, "shown %d\r\n", def.display_mode + (def.labels ? 0 : 4));
}

// Copies a definition file with the definition of def.title given the
// options; false when no definition of that title is in it.
bool rewrite_definition_file(std::FILE* in, std::FILE* out, const TdfDefinition& def, bool* matched) {
  std::string line;
  // `inside` holds from the matching title to the "end" line; `shown` tells whether the options
  // have already been written for this definition.
  bool inside = false, shown = false;
  while (read_line_capped(in, line, kRewriteLineChars)) {
    trim_right(line);
    const std::string key = lower(line.substr(0, kRewriteLineChars));
    if (!inside) {
      // The title is cut to the length a definition keeps, or a longer one in the file would never
      // match.
      if (key.starts_with("title ") && line.substr(std::min<size_t>(6, line.size())).substr(0, TDF_TITLE_CHARS) == def.title) {
        inside = true;
        shown = false;
        *matched = true;
      }
    } else if (key.starts_with("field ") || key.starts_with("mag lim ")) {
      continue;
    } else if (key.starts_with("shown ")) {
      // The new options take the place of the old "shown" line.
      write_option_lines(out, def);
      shown = true;
      continue;
    } else if (key.starts_with("type sc") && def.colour != 0) {
      // The text from the semicolon on is kept: "type sc4;x" with colour 12 becomes "type sc12;x".
      // Colour 0 leaves the line as it was.
      const size_t semicolon = line.find(';');
      std::fprintf(out, "type sc%d%s\r\n", def.colour, semicolon == std::string::npos ? "" : line.c_str() + semicolon);
      continue;
    } else if (line.starts_with("end")) {
      // A definition without a "shown" line gets its options just before the end.
      if (!shown) write_option_lines(out, def);
      inside = false;
    }
    std::fprintf(out, "%s\r\n", line.c_str());
  }
  if (inside && !shown) write_option_lines(out, def);
  // A read error gives false, so that a partial copy does not replace the file.
  return !std::ferror(in);
}

}  // namespace

// Gives the options to each language variant of the file that holds a definition of the same
// title. Succeeds when at least one file was rewritten.
int write_tdf_display_options(const std::string& list_line, const TdfDefinition& def) {
  const std::string name = listed_definition_name(list_line);
  if (name.empty()) return -1;
  int rewritten = 0;
  std::vector<std::string> done;
  for (const char* l = kVariantLetters; *l; ++l) {
    std::string v = name;
    for (size_t i = 0; i + 1 < v.size(); ++i)
      if (v[i] == '.') v[i + 1] = *l;
    // Different letters can give the same name, as with a name that has no dot, and each file is
    // to be rewritten once.
    if (std::find(done.begin(), done.end(), v) != done.end()) continue;
    done.push_back(v);
    std::FILE* in = platform::open_file(v, "rb");
    if (!in) continue;
    bool matched = false;
    // The copy is made first; the file is replaced only when it held the
    // definition and every write succeeded.
    const bool ok = platform::rewrite_file(v, [&](std::FILE* out) {
      return rewrite_definition_file(in, out, def, &matched) && matched;
    });
    std::fclose(in);
    if (ok) {
      ++rewritten;
      // The new lines can change the file's length and so move the definitions after them, which
      // makes the listed offsets out of date.
      tdf_list_rebuild = true;
    }
  }
  return rewritten ? 0 : -1;
}

// Reads the catalogue from its start until a record's search field equals the name, and gives that
// record's position. Returns -1 when nothing matches or the definition names no search column.
int find_in_tdf_catalogue(const std::string& list_line, const char* name, double position[2]) {
  TdfDefinition def;
  if (read_listed_tdf_definition(list_line, &def) != 0) return -1;
  if (def.search_column <= 0 || def.search_width <= 0) return -1;
  // Both the wanted name and the record's field go through this, so they are compared in the same
  // form.
  const auto normal = [&](std::string s) {
    if (def.name_flags & TDF_SEARCH_COLLAPSE) s = collapse_blanks(s);
    if (def.name_flags & TDF_SEARCH_UPPER) s = upper(s);
    return s;
  };
  std::string wanted = name ? name : "";
  trim_right(wanted);
  wanted = normal(wanted);
  std::FILE* file = open_tdf_data_file(def.data_file);
  if (!file) return -1;
  open_tdf_compressed(file, &def);
  if (!def.compressed) std::fseek(file, def.data_offset, SEEK_SET);
  int result = -1;
  std::string record;
  for (int n = 0;; ++n) {
    long bytes = 0;
    if (!read_tdf_record(file, &def, n, &record, &bytes)) break;
    if (def.record_count > 0 && n >= def.record_count) break;
    const size_t at = static_cast<size_t>(def.search_column - 1);
    // A record too short to reach the search column cannot match, and substr would throw beyond
    // its end.
    if (at >= record.size()) continue;
    std::string field = record.substr(at, static_cast<size_t>(def.search_width));
    trim_right(field);
    if (normal(field) != wanted) continue;
    TdfRecordValues v;
    // A matching record that is rejected does not end the search; a later one may still match.
    if (parse_tdf_record(&def, record, &v, nullptr) == 0) {
      position[0] = v.ra;
      position[1] = v.dec;
      result = 0;
      break;
    }
  }
  std::fclose(file);
  close_tdf_compressed(&def);
  return result;
}

// Shows the remarks on the object that the identify pass left in chart->found, or with a buffer
// given writes the short text there. Returns 0 in every case; when something cannot be read the
// text stays empty.
int show_tdf_remarks(ChartInfo* chart, char* text, size_t size) {
  const FoundObject& found = chart->found;
  if (text && size) text[0] = '\0';
  const size_t name_end = strnlen(found.text, sizeof found.text);
  // The definition file's name follows the first zero; without room for it there is nothing to
  // open.
  if (name_end + 1 >= sizeof found.text) return 0;
  const std::string definition_file(found.text + name_end + 1, strnlen(found.text + name_end + 1, sizeof found.text - name_end - 1));
  std::FILE* file = platform::open_file(definition_file, "rb");
  if (!file) return 0;
  TdfDefinition def;
  const long offset = found.ids[1] > 0 ? found.ids[1] : 0;
  if (std::fseek(file, offset, SEEK_SET) != 0 || parse_tdf_definition(file, &def) != 0) {
    std::fclose(file);
    return 0;
  }
  std::string record;
  bool have = false;
  if (std::FILE* data = open_tdf_data_file(def.data_file)) {
    open_tdf_compressed(data, &def);
    long bytes = 0;
    if (def.compressed) have = read_tdf_record(data, &def, found.ids[0], &record, &bytes);
    else have = std::fseek(data, found.ids[0], SEEK_SET) == 0 && read_tdf_record(data, &def, 0, &record, &bytes);
    close_tdf_compressed(&def);
    std::fclose(data);
  }
  // Parsing the definition read past its template lines, so the file goes back to the definition's
  // start for the formatter.
  if (have && std::fseek(file, offset, SEEK_SET) == 0) {
    const double position[2] = {found.ra, found.dec};
    format_record_template(text, size, record.c_str(), file, position, 0);
  }
  std::fclose(file);
  return 0;
}

namespace {

constexpr int kTemplateLineChars = 99;

// Replaces the position tokens of a template line.
void replace_position_tokens(std::string& line, const double* position) {
  // Handles "%R" and "%D" with 4 decimals, and "%2R" and the like with a digit from 0 to 7.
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
      // Steps over the sign and the character after it, which leaves "%s" in place for substitute.
      i += 2;
      continue;
    }
    char value[48] = "";
    if (position) {
      // The precision is a decimal part of a degree in radians: 2 decimals give 0.01 degree, about
      // 0.000175.
      const double precision = std::pow(10.0, -decimals) * angles::RADIANS_PER_DEGREE;
      if (what == 'R') format_ra(value, sizeof value, position[0] * angles::DEGREES_PER_RADIAN, 0x86, precision);
      else format_angle(value, sizeof value, position[1] * angles::DEGREES_PER_RADIAN, 0x86, precision);
    }
    // Without a position the token is replaced by nothing. The search goes on after the inserted
    // value, not within it.
    line.replace(i, length, value);
    i += std::strlen(value);
  }
}

// The template text with its first "%s" replaced by the field.
std::string substitute(const std::string& format, const std::string& field) {
  // A plain replacement rather than a printf call, so percent signs elsewhere in the template or
  // in the field have no effect.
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

// Appends what fits and keeps the text terminated; a full buffer stays as it is.
void append_bounded(char* text, size_t size, const std::string& add) {
  const size_t have = strnlen(text, size);
  if (have + 1 >= size) return;
  size_t n = std::min(add.size(), size - have - 1);
  // A cut is moved back to the start of a UTF-8 character: with room for one byte of a two-byte
  // letter, n goes from 1 to 0 and none of it is written.
  if (n < add.size())
    while (n > 0 && (static_cast<unsigned char>(add[n]) & 0xC0) == 0x80) --n;
  std::memcpy(text + have, add.data(), n);
  text[have + n] = '\0';
}

}  // namespace

// Goes through the template lines from the file's position to the "end" line and fills them from
// the record. With a null text the result goes to the remarks and notes, otherwise it is appended
// to the buffer.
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
      // The column and width stand in the six characters after the kind, the test character at
      // index 8 and the text from index 10. Without a number the column is 0; with one number
      // alone the width stays 0.
      const std::string numbers = line.substr(2, std::min<size_t>(6, line.size() - 2));
      if (std::sscanf(numbers.c_str(), "%d %d", &column, &width) < 1) column = 0;
    }
    const char test = line.size() > 8 ? line[8] : ' ';
    std::string format = line.size() > 10 ? line.substr(10) : std::string();
    // Done before the record's field is put in, so that a percent sign in the data is not taken
    // for a token.
    replace_position_tokens(format, position);

    std::string field;
    bool use = false;
    // Column 0 is a line that does not depend on the record.
    if (column == 0) {
      use = true;
    } else if (column > 0 && static_cast<size_t>(column) <= rec.size()) {
      if (width == 0) {
        // With width 0 the line is used only when the record has the test character in that
        // column, and "%s" is replaced by nothing.
        use = rec[static_cast<size_t>(column) - 1] == test;
      } else if (width > 0) {
        // A field that is blank in the record drops the whole line, so no label stands without its
        // value.
        field = copy_without_marks(trim(rec.substr(static_cast<size_t>(column) - 1, static_cast<size_t>(width))));
        use = !field.empty();
      }
    }
    if (!use) continue;
    if (!text) {
      // Kind 'b' appears both here and in the buffer, 'r' and 'n' only here, 'c' only in the
      // buffer.
      if (kind == 'r' || kind == 'b') remarks_printf("%s", substitute(format, field).c_str());
      else if (kind == 'n') show_notes(trim(format).c_str(), field.c_str());
    } else if (kind == 'c' || kind == 'b') {
      append_bounded(text, size, substitute(format, field));
    }
  }
  return 0;
}
