/*
 * Reads zone files of packed star records and serves two uses. The chart path picks the catalogues
 * from the settings, seeks to the first record near the field through an index, and then lists,
 * identifies or draws the records that fall in the chart's box. The extraction path cuts a box
 * into zone entries, gives each a record range from an index or accelerator file, and copies the
 * matching records unchanged. Sets of discs travel through the extraction as bit masks, so that
 * each step can drop what has been read. The two paths share the record decoding and the box units
 * of 0.01 arcsecond.
 */
#include "catalogues/stars/usno_layer.h"

#include <algorithm>
#include <climits>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogues/sky/sky_tiles.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/star_discs.h"
#include "engine/files/data_files.h"
#include "engine/grids/grid_markings.h"
#include "engine/marks/mark_files.h"
#include "engine/files/settings.h"
#include "engine/pipeline/chart_record.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"

namespace {

// Radians per 0.01 arcsecond.
constexpr double kRadiansPerUnit = angles::RADIANS_PER_ARCSECOND / 100.0;
// Records read at a time by the layer and by the extraction.
constexpr int kLayerChunk = 300;
constexpr int kExtractChunk = 1000;
// A zone file "zone0450.cat" shorter than this belongs to a small catalogue.
constexpr long kSmallCatalogueBytes = 100000000;
// Positions of the list pass: 0.1 arcsecond.
constexpr double kListPrecision = angles::RADIANS_PER_ARCSECOND / 10.0;
// The list heading.
constexpr int kListHeadingText = 1326;
// Disc numbers run from 0 to 11, the largest in kZoneDiscs, so a set of discs fits an int with bit
// d standing for disc d.
constexpr int kDiscCount = 12;

// The row is the edition, the column the zone: zone 6 (zone0450.cat) is on disc 1 in the first row
// and on disc 3 in the second.
constexpr std::array<std::array<int8_t, USNO_ZONE_COUNT>, 2> kZoneDiscs = {{
    {1, 1, 6, 5, 3, 2, 1, 4, 6, 5, 7, 10, 8, 7, 8, 9, 9, 4, 10, 3, 2, 6, 2, 3},   // A1.0
    {1, 1, 9, 7, 5, 4, 3, 2, 1, 6, 7, 10, 9, 8, 8, 11, 10, 11, 6, 4, 2, 3, 3, 2},  // A2.0
}};

// The catalogues of the layer, in the order they are tried.
struct UsnoCatalogue {
  const char* name;  // of its setting (name + "_PATH") and its index ("realsky\" name "0.idx")
  // RA bins per zone. The index holds bins + 1 entries for each zone, which sets the stride when
  // an entry is looked up.
  int bins;
};
// The order matters: a zone drawn from one catalogue is not drawn again from a later one.
constexpr UsnoCatalogue kCatalogues[] = {
    {"A1", USNO_BINS}, {"A2", USNO_BINS}, {"SA1", USNO_SMALL_BINS}, {"SA2", USNO_SMALL_BINS}};

// Set once a list pass has written its heading; a new pass (not the
// second walk of a field across RA 0) clears it.
bool list_heading_written = false;

// Saturates instead of wrapping, so a box edge computed in 64 bits stays on the right side of the
// sky when stored.
int32_t clamp_i32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Degrees to 0.01 arcsecond, truncated and held to what an int32 can take;
// a value that is no number gives 0.
int32_t degrees_to_units(double degrees) {
  const double v = std::trunc(degrees * USNO_UNITS_PER_DEGREE);
  // Only a NaN differs from itself. It must be caught here, because the clamp would let it through
  // and its cast to an integer is undefined.
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// "folder\name", with no second separator when the folder ends in one.
std::string in_folder(const std::string& folder, const char* name) {
  // An empty folder gives the bare name; a separator in front would make it a path from the root.
  if (folder.empty()) return name;
  const char last = folder.back();
  return folder + (last == '\\' || last == '/' ? "" : "\\") + name;
}

// The number in the name is 75 times the zone, in four digits: zone 6 gives zone0450.cat.
std::string zone_file_name(int zone) {
  char name[16];
  std::snprintf(name, sizeof name, "zone%04d.cat", 75 * zone);
  return name;
}

// Cuts the list at semicolons, trims blanks and drops empty pieces, so " C: ;; D:" gives "C:" and
// "D:". Callers use back() on the pieces without a test, which relies on none being empty.
std::vector<std::string> split_folders(const char* list) {
  std::vector<std::string> out;
  std::string current;
  // The loop has no end condition because the final NUL must first close the last piece like a
  // semicolon does.
  for (const char* p = list; ; ++p) {
    if (*p == ';' || *p == '\0') {
      while (!current.empty() && (current.back() == ' ' || current.back() == '\t')) current.pop_back();
      size_t start = current.find_first_not_of(" \t");
      if (start != std::string::npos) out.push_back(current.substr(start));
      current.clear();
      if (*p == '\0') break;
    } else {
      current += *p;
    }
  }
  return out;
}


// Entry i of an opened little-endian u32 index; false when the file does not
// reach it.
bool read_index_entry(std::FILE* index, int64_t i, uint32_t* out) {
  uint8_t bytes[4];
  if (i < 0 || std::fseek(index, static_cast<long>(4 * i), SEEK_SET) != 0) return false;
  if (std::fread(bytes, 1, 4, index) != 4) return false;
  *out = get_u32le(bytes);
  return true;
}

void write_list_line(ChartInfo* chart, const double pos[2], const UsnoMagnitudes& m) {
  // A hidden star returns before the heading is considered, so a pass that lists nothing writes no
  // heading either.
  if (hidden_by_ground(chart, pos)) return;
  std::FILE* out = chart->list_file;
  if (!list_heading_written) {
    list_heading_written = true;
    if (const char* heading = get_text_ptr(kListHeadingText); heading && *heading) {
      std::fprintf(out, "%s\n", heading);
      count_list_line(chart);
    }
  }
  char ra[40], dec[40];
  format_ra(ra, sizeof ra, pos[0] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, kListPrecision);
  format_angle(dec, sizeof dec, pos[1] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, kListPrecision);
  // Magnitudes are in tenths: 137 prints as 13.7. The combined value is 0 and prints as 0.0 when
  // either colour is not valid.
  std::fprintf(out, "%-14s %-14s %2d.%1d%c%2d.%1d %2d.%1d %c %3ld\n", ra, dec, m.red / 10, m.red % 10,
               m.quality ? '?' : ' ', m.blue / 10, m.blue % 10, m.combined / 10, m.combined % 10,
               m.flagged ? '*' : ' ', static_cast<long>(m.field));
  count_list_line(chart);
}

// Reads records first .. end - 1 of an opened zone file and copies those
// inside the entry's box to out.  The range is cut to the file.
void copy_zone_records(std::FILE* zone, const UsnoZoneEntry& e, std::FILE* out, const std::string& path) {
  const long size = platform::file_length(zone);
  // The division drops a partial record at the end of the file.
  const int64_t records = size > 0 ? size / USNO_RECORD_BYTES : 0;
  int64_t first = std::clamp<int64_t>(e.first_record, 0, records);
  // With first as the lower bound, a reversed range becomes empty. In a file of 1000 records, the
  // range 900-1200 is cut to 900-1000.
  int64_t end = std::clamp<int64_t>(e.end_record, first, records);
  if (e.first_record != first || e.end_record != end)
    debug_log("USNO-A: records %ld-%ld of %s cut to the %ld records of the file\n", long(e.first_record),
              long(e.end_record), path.c_str(), long(records));
  if (end <= first || std::fseek(zone, static_cast<long>(first * USNO_RECORD_BYTES), SEEK_SET) != 0) return;
  auto* buffer = static_cast<uint8_t*>(std::calloc(kExtractChunk, USNO_RECORD_BYTES));
  if (!buffer) return;
  while (first < end) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(kExtractChunk, end - first));
    const size_t got = std::fread(buffer, USNO_RECORD_BYTES, want, zone);
    for (size_t k = 0; k < got; ++k) {
      const uint8_t* bytes = buffer + USNO_RECORD_BYTES * k;
      const UsnoRecord r = decode_usno_record(bytes);
      // The record range is only as fine as the index bins, so each record is tested against the
      // exact box. The edges are exclusive, and the 64-bit comparison keeps a large unsigned
      // coordinate from turning negative.
      if (e.spd_low < int64_t(r.spd) && int64_t(r.spd) < e.spd_high && e.ra_low < int64_t(r.ra) &&
          int64_t(r.ra) < e.ra_high && out)
        std::fwrite(bytes, 1, USNO_RECORD_BYTES, out);
    }
    // A short read means the end of the file or an error. Without this exit a read of nothing
    // would leave first unchanged and the loop endless.
    if (got < want) break;
    first += int64_t(got);
  }
  std::free(buffer);
}

// The first directive of a prompt's remainder given value: %c as a
// character, %d as a number; "%%" is a percent sign and anything else is
// kept as it stands, so that no text is ever used as a format.
std::string substitute_value(const char* rest, int value) {
  std::string out;
  bool done = false;
  // Only one directive takes the value: "%c: %d" with 68 becomes "D: %d". A percent sign that ends
  // the text is copied as an ordinary character.
  for (const char* p = rest; *p; ++p) {
    if (*p != '%' || p[1] == '\0') {
      out += *p;
      continue;
    }
    const char kind = p[1];
    if (kind == '%') {
      out += '%';
    } else if (!done && kind == 'c') {
      out += static_cast<char>(value);
      done = true;
    } else if (!done && kind == 'd') {
      out += std::to_string(value);
      done = true;
    } else {
      out += '%';
      out += kind;
    }
    // Steps over the character after the percent sign, which has been dealt with above.
    ++p;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- the format

UsnoRecord decode_usno_record(const uint8_t b[USNO_RECORD_BYTES]) {
  // Big-endian, unlike the index files. The bytes are widened to unsigned before the shift, since
  // a top byte of 128 or more would overflow a signed int.
  auto be32 = [](const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
  };
  return UsnoRecord{be32(b), be32(b + 4), static_cast<int32_t>(be32(b + 8))};
}

// Takes the word apart by decimal digits. For -1123145132, red is 132, blue 145 and field 123; the
// leading 1 sets quality and the minus sign sets flagged. If both colours are valid, combined is
// (435 + 660 + 4) / 8 = 137.
UsnoMagnitudes usno_magnitudes(int32_t word) {
  // Negated in 64 bits, because the lowest int32 has no positive counterpart.
  const int64_t a = word < 0 ? -int64_t(word) : int64_t(word);
  UsnoMagnitudes m{};
  m.red = int(a % 1000);
  m.blue = int(a / 1000 % 1000);
  m.field = int(a / 1000000 % 1000);
  m.quality = a >= 1000000000;
  m.flagged = word < 0;
  const bool red = usno_mag_valid(m.red), blue = usno_mag_valid(m.blue);
  m.combined = red && blue ? (3 * m.blue + 5 * m.red + 4) / 8 : 0;
  // With red invalid this is blue, whether or not blue is valid, so the caller still has to test
  // it before use.
  m.shown = red && blue ? m.combined : red ? m.red : m.blue;
  return m;
}

int usno_zone_disc(int edition, int zone) {
  if (zone < 0 || zone >= USNO_ZONE_COUNT) return 0;
  return kZoneDiscs[edition ? 1 : 0][static_cast<size_t>(zone)];
}

// ---------------------------------------------------------------- the layer

void usno_chart_box(const ProjectionInfo* p, int32_t out[4]) {
  // The projection's RA is 360 degrees minus the record's, so the ends swap: 10 to 20 degrees on
  // the chart become 340 to 350 in the file.
  out[0] = degrees_to_units(360.0 - p->ra_max * angles::DEGREES_PER_RADIAN);
  out[1] = degrees_to_units(360.0 - p->ra_min * angles::DEGREES_PER_RADIAN);
  // The files count from the south pole: Dec -30 degrees becomes 60 degrees, and no valid Dec
  // gives a negative value.
  out[2] = degrees_to_units(90.0 + p->dec_min * angles::DEGREES_PER_RADIAN);
  out[3] = degrees_to_units(90.0 + p->dec_max * angles::DEGREES_PER_RADIAN);
}

// Reads from the file's current position and leaves the closing to the caller. With sequential 0
// the records must be in rising RA, since the first one past the box ends the pass; otherwise the
// whole file is read and any order will do.
void draw_usno_zone(ChartInfo* chart, std::FILE* file, int sequential) {
  auto* buffer = static_cast<uint8_t*>(MUST_FMALLOC(kLayerChunk * USNO_RECORD_BYTES));
  if (!buffer) return;
  const int upper_label = upper_mag_text_limit(chart);
  int32_t box[4];
  usno_chart_box(&chart->projection, box);
  const int limit = chart->list_file ? chart->list_mag_limit : chart->star_mag_limit;
  OutputDevice* dev = chart->device;

  bool last = false;
  while (!last) {
    const size_t n = std::fread(buffer, USNO_RECORD_BYTES, kLayerChunk, file);
    if (n == 0) break;
    for (size_t k = 0; k < n; ++k) {
      const UsnoRecord r = decode_usno_record(buffer + USNO_RECORD_BYTES * k);
      if (!sequential && int64_t(r.ra) > box[1]) {
        last = true;
        break;
      }
      if (!(box[0] < int64_t(r.ra) && int64_t(r.ra) < box[1] && box[2] < int64_t(r.spd) && int64_t(r.spd) < box[3]))
        continue;
      const UsnoMagnitudes m = usno_magnitudes(r.mag);
      if (!(usno_mag_drawable(m.shown) && m.shown <= limit)) continue;

      const double pos[2] = {angles::TWO_PI - r.ra * kRadiansPerUnit, r.spd * kRadiansPerUnit - angles::PI / 2.0};
      // Listed before the projection is tried, so a star inside the box is listed even if it has
      // no place on the chart.
      if (chart->list_file) write_list_line(chart, pos, m);

      double xy[2];
      if (project_point(&chart->projection, xy, pos) != 0) continue;
      const int x = static_cast<int>(std::trunc(xy[0]));
      // Projected y grows upwards and device rows grow downwards, hence the subtraction from the
      // height.
      const int row = chart->height - static_cast<int>(std::trunc(xy[1]));

      // Nothing is drawn in this pass. Each accepted hit overwrites the found object, so the last
      // one remains.
      if (chart->identify_pass) {
        if (hit_test_point(chart, x, row)) {
          FoundObject& f = chart->found;
          f.type = FOUND_USNO_A_STAR;
          f.magnitude = m.combined;
          f.aux[0] = m.blue;
          f.aux[1] = m.field;
          f.aux[2] = m.red;
          f.ra = pos[0];
          f.dec = pos[1];
        }
        continue;
      }
      if (!dev) continue;
      int colour = STAR_WHITE;
      if (dev->spectral_colours && usno_mag_valid(m.red) && usno_mag_valid(m.blue))
        colour = 2 * std::min(std::max(m.blue - m.red, 0), 29);
      const int radius = draw_star(dev, x, row, chart->star_mag_limit - m.shown, colour);
      // Only magnitudes strictly between the two limits get a label. It is in tenths without a
      // decimal point, so 13.7 reads 137.
      if (chart->mag_text != 0 && upper_label < m.shown && m.shown < chart->mag_text) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", m.shown);
        // The alignment belongs to the shared device, so it is put back after the label for
        // whatever is drawn next.
        const int align = dev->text_align;
        dev->text_align = 0x20;
        place_label_colour(dev, text, x, row, chart->element_colours[ELEMENT_STAR_NUMBER], radius, 0);
        dev->text_align = align;
      }
    }
  }
  MEM_FREE(buffer);
}

int draw_usno_catalogues(ChartInfo* chart) {
  if (!chart->wrap_pass) list_heading_written = false;
  if (std::FILE* extracted = platform::open_file("a10.dat", "rb")) {
    // Extracted records follow the order of the discs and zones, not RA alone, so the file is read
    // to its end.
    draw_usno_zone(chart, extracted, 1);
    std::fclose(extracted);
  }

  int32_t box[4];
  usno_chart_box(&chart->projection, box);
  // Kept across all folders and catalogues, so that a zone present in several places is drawn from
  // the first that works.
  std::array<bool, USNO_ZONE_COUNT> done{};
  for (const UsnoCatalogue& catalogue : kCatalogues) {
    const std::string key = std::string(catalogue.name) + "_PATH";
    const char* value = get_setting(key.c_str());
    if (!value || !*value) continue;
    const char* folders = value;
    // A leading digit means "magnitude;folders". With "12;D:\stars" the test is 120.5 against the
    // limit in tenths, so 121 passes and 120 does not. A number without a semicolon skips the
    // catalogue.
    if (*value >= '0' && *value <= '9') {
      const double threshold = std::atof(value);
      if (!(10.0 * threshold + 0.5 <= chart->star_mag_limit)) continue;
      const char* semicolon = std::strchr(value, ';');
      if (!semicolon) continue;
      folders = semicolon + 1;
    }

    std::FILE* index = nullptr;
    bool index_tried = false;
    const int bins = catalogue.bins;
    const int32_t bin_width = USNO_FULL_RA / bins;
    for (std::string folder : split_folders(folders)) {
      if (folder.back() != '\\') folder += '\\';
      for (int z = 0; z < USNO_ZONE_COUNT; ++z) {
        if (done[static_cast<size_t>(z)]) continue;
        if (!(int64_t(USNO_ZONE_SPD) * z < box[3] && box[2] < int64_t(USNO_ZONE_SPD) * (z + 1))) continue;
        std::FILE* zone = platform::open_file(folder + zone_file_name(z), "rb");
        if (!zone) continue;
        // The index is opened only once a zone file has been found, and tried once per catalogue
        // even if it is absent.
        if (!index_tried) {
          index_tried = true;
          index = open_local_copy("realsky\\" + std::string(catalogue.name) + "0.idx", "rb");
        }
        uint32_t first = 0;
        const int64_t bin = std::clamp<int64_t>(box[0] / bin_width, 0, bins);
        // Gives the first record of the bin that holds the box's low RA edge. The byte offset is
        // checked in 64 bits, because fseek takes a long that may be narrower.
        if (index && read_index_entry(index, int64_t(bins + 1) * z + bin, &first) &&
            uint64_t(first) * USNO_RECORD_BYTES <= uint64_t(LONG_MAX) &&
            std::fseek(zone, static_cast<long>(uint64_t(first) * USNO_RECORD_BYTES), SEEK_SET) == 0) {
          draw_usno_zone(chart, zone, 0);
          // Marked only after drawing, so a zone whose index or seek failed can still come from
          // another folder or catalogue.
          done[static_cast<size_t>(z)] = true;
        }
        std::fclose(zone);
      }
    }
    if (index) std::fclose(index);
  }
  return 0;
}

// ---------------------------------------------------------------- extraction

int usno_a_zone_list(UsnoZoneEntry* out, int32_t ra_centre, int32_t spd_centre, int32_t width, int32_t height) {
  // The caller's array must hold two entries per zone, since a box across RA 0 doubles the list.
  // The sums are 64-bit so that they cannot overflow.
  const int64_t ra_low = int64_t(ra_centre) - width / 2, ra_high = int64_t(ra_centre) + width / 2;
  const int64_t spd_low = int64_t(spd_centre) - height / 2, spd_high = int64_t(spd_centre) + height / 2;
  const int edition = USNO_A2_FLAG ? 1 : 0;
  int n = 0;
  for (int z = 0; z < USNO_ZONE_COUNT; ++z) {
    const int64_t zone_low = int64_t(USNO_ZONE_SPD) * z, zone_high = zone_low + USNO_ZONE_SPD;
    if (!(zone_low <= spd_high && spd_low < zone_high)) continue;
    // Declination is cut to the zone here, but RA keeps its overshoot, which the step for RA 0
    // needs.
    out[n++] = UsnoZoneEntry{clamp_i32(ra_low),
                             clamp_i32(ra_high),
                             clamp_i32(std::max(spd_low, zone_low)),
                             clamp_i32(std::min(spd_high, zone_high)),
                             0,
                             0,
                             z,
                             usno_zone_disc(edition, z)};
  }
  // A box across RA 0 is read a second time a turn away; one that passes
  // both ends already covers every RA once it is clamped.
  const bool below = ra_low < 0, above = ra_high > USNO_FULL_RA;
  // In degrees, a box of 357 to 361 gets a copy at -3 to 1. After the clamping below, the two read
  // 357 to 360 and 0 to 1.
  if (below != above) {
    const int64_t shift = below ? USNO_FULL_RA : -int64_t(USNO_FULL_RA);
    for (int i = 0, count = n; i < count; ++i) {
      UsnoZoneEntry copy = out[i];
      copy.ra_low = clamp_i32(int64_t(copy.ra_low) + shift);
      copy.ra_high = clamp_i32(int64_t(copy.ra_high) + shift);
      out[n++] = copy;
    }
  }
  for (int i = 0; i < n; ++i) {
    out[i].ra_low = std::clamp(out[i].ra_low, 0, USNO_FULL_RA);
    out[i].ra_high = std::clamp(out[i].ra_high, 0, USNO_FULL_RA);
  }
  // Sorting by disc brings the zones of one disc together, so they are read in one run. The stable
  // sort keeps an entry ahead of its copy across RA 0.
  std::stable_sort(out, out + n, [](const UsnoZoneEntry& a, const UsnoZoneEntry& b) {
    return a.disc != b.disc ? a.disc < b.disc : a.zone < b.zone;
  });
  return n;
}

// Fills the record range of each entry and returns 0, or returns -2 with the entries untouched
// when the index is absent, short or unreadable.
int read_usno_a_index(int count, UsnoZoneEntry* entries, int bins) {
  const bool small = bins == USNO_SMALL_BINS;
  const char* name = USNO_A2_FLAG ? (small ? "sa20.idx" : "a20.idx") : (small ? "sa10.idx" : "a10.idx");
  std::FILE* file = platform::open_file(name, "rb");
  if (!file) return -2;
  const int64_t needed = int64_t(bins + 1) * USNO_ZONE_COUNT;
  const long size = platform::file_length(file);
  if (size < 4 * needed) {
    debug_log("USNO-A: the index %s holds %ld bytes, %ld are needed\n", name, size, long(4 * needed));
    std::fclose(file);
    return -2;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(4 * needed));
  const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  if (!read) return -2;
  // The position is held inside the table, so a bad zone or bin cannot read past the buffer.
  auto entry = [&](int64_t i) { return get_u32le(bytes.data() + 4 * std::clamp<int64_t>(i, 0, needed - 1)); };
  const int64_t bw = USNO_FULL_RA / bins;
  for (int k = 0; k < count; ++k) {
    UsnoZoneEntry& e = entries[k];
    const int64_t low_bin = std::clamp<int64_t>(e.ra_low / bw, 0, bins);
    // Rounds the upper edge up to a whole bin. With bins 100 wide, a box of 250 to 600 gives bins
    // 2 and 6, and one ending at 601 gives 7. The extra entry of each zone closes its last bin.
    const int64_t high_bin = std::clamp<int64_t>((int64_t(e.ra_high) - 1 + bw) / bw, 0, bins);
    const int64_t i = int64_t(bins + 1) * e.zone + low_bin;
    e.first_record = clamp_i32(entry(i));
    e.end_record = clamp_i32(entry(i - low_bin + high_bin));
  }
  return 0;
}

int read_usno_a_acc(UsnoZoneEntry* entry, const char* zone_path) {
  // Cleared first, so that after a failure the range is empty and the copying step takes nothing.
  entry->first_record = entry->end_record = 0;
  std::string path(zone_path);
  if (path.size() < 3) return 1;
  path.replace(path.size() - 3, 3, "acc");
  std::FILE* file = platform::open_file(path, "rb");
  if (!file) return 1;
  // The numbers at offsets 5 and 17 of band line k; false for a short line
  // or a number that does not read.
  auto band = [file](int64_t ra, long* start, long* count) {
    // An RA of a full turn would fall one band past the end, so it is held to the last band.
    const int64_t k = std::clamp<int64_t>(ra / USNO_ACC_BAND_RA, 0, USNO_ACC_BANDS - 1);
    char line[USNO_ACC_LINE_BYTES + 1] = {};
    if (std::fseek(file, static_cast<long>(k * USNO_ACC_LINE_BYTES), SEEK_SET) != 0) return false;
    if (std::fread(line, 1, USNO_ACC_LINE_BYTES, file) != size_t(USNO_ACC_LINE_BYTES)) return false;
    char* end = nullptr;
    // The fields are copied apart so that a number filling the first one does not run on into the
    // second.
    const std::string first_field(line + 5, line + 17), second_field(line + 17, line + USNO_ACC_LINE_BYTES);
    *start = std::strtol(first_field.c_str(), &end, 10);
    if (end == first_field.c_str()) return false;
    *count = std::strtol(second_field.c_str(), &end, 10);
    if (end == second_field.c_str()) return false;
    return *start >= 1 && *count >= 0;
  };
  long low_start = 0, low_count = 0, high_start = 0, high_count = 0;
  const bool ok = band(entry->ra_low, &low_start, &low_count) && band(entry->ra_high, &high_start, &high_count);
  std::fclose(file);
  if (!ok) {
    debug_log("USNO-A: the accelerator file %s does not read\n", path.c_str());
    return 1;
  }
  // The file counts records from 1, the entry from 0 with an exclusive end. A low band starting at
  // 101 and a high band of 50 records starting at 501 give 100 and 550.
  entry->first_record = clamp_i32(int64_t(low_start) - 1);
  entry->end_record = clamp_i32(int64_t(high_start) - 1 + high_count);
  return 0;
}

// Without a folder it opens nothing and returns the mask of discs the box touches. With one it
// copies the box's records to out and returns the discs it read, plus USNO_SMALL_CATALOGUE if the
// files are the small kind.
int extract_usno_a_zones(const char* folder, double ra, double dec, double width, double height, std::FILE* out,
                         int discs_wanted) {
  std::array<UsnoZoneEntry, 2 * USNO_ZONE_COUNT> entries{};
  const int n = usno_a_zone_list(entries.data(), degrees_to_units(ra), degrees_to_units(dec + 90.0),
                                 degrees_to_units(width), degrees_to_units(height));
  int result = 0;
  if (!folder) {
    for (int i = 0; i < n; ++i) result |= (1 << entries[static_cast<size_t>(i)].disc) & discs_wanted;
    return result;
  }
  const std::string base(folder);
  // The full-size catalogue is assumed when the probe file is absent; the size decides which index
  // is read.
  int bins = USNO_BINS;
  if (std::FILE* probe = platform::open_file(in_folder(base, "zone0450.cat"), "rb")) {
    const long size = platform::file_length(probe);
    std::fclose(probe);
    if (size >= 0 && size < kSmallCatalogueBytes) {
      bins = USNO_SMALL_BINS;
      result = USNO_SMALL_CATALOGUE;
    }
  }
  const bool indexed = read_usno_a_index(n, entries.data(), bins) == 0;
  for (int i = 0; i < n; ++i) {
    UsnoZoneEntry& e = entries[static_cast<size_t>(i)];
    if (!((1 << e.disc) & discs_wanted)) continue;
    const std::string path = in_folder(base, zone_file_name(e.zone).c_str());
    // The result is not needed: a failure leaves an empty range.
    if (!indexed) read_usno_a_acc(&e, path.c_str());
    std::FILE* zone = platform::open_file(path, "rb");
    if (!zone) continue;
    copy_zone_records(zone, e, out, path);
    std::fclose(zone);
    // A disc counts as read once one of its zone files has opened, even if no star fell in the
    // box.
    result |= 1 << e.disc;
  }
  return result;
}

int usno_a_discs_needed(double dec, double height) {
  // Zones are bands of declination, so the RA and width do not affect the discs and any small
  // values serve.
  return extract_usno_a_zones(nullptr, 1.0, dec, 1.0, height, nullptr);
}

int usno_a_disc_list_text(int mask, const char* template_text, int value, char* out, size_t size) {
  std::vector<int> discs;
  for (int d = 0; d < kDiscCount; ++d)
    if (mask & (1 << d)) discs.push_back(d);
  std::string list;
  for (size_t i = 0; i < discs.size(); ++i) {
    // Two discs give "1 or 3", three give "1, 2, or 5".
    if (i > 0) list += discs.size() == 2 ? " or " : i + 1 == discs.size() ? ", or " : ", ";
    list += std::to_string(discs[i]);
  }
  const std::string text(template_text ? template_text : "");
  const size_t directive = text.find('%');
  // The list replaces the first directive and the value goes into the next: "Insert disc %s in
  // drive %c" with discs 1 and 3 and value 68 gives "Insert disc 1 or 3 in drive D". Without a
  // directive the list is appended.
  std::string result = text.substr(0, directive);
  if (!result.empty() && result.back() != ' ') result += ' ';
  result += list;
  if (directive != std::string::npos && directive + 2 <= text.size())
    result += substitute_value(text.c_str() + directive + 2, value);
  if (size > 0) {
    // A text too long for the buffer is cut, leaving room for the NUL.
    const size_t n = std::min(result.size(), size - 1);
    std::memcpy(out, result.data(), n);
    out[n] = '\0';
  }
  return 0;
}

int extract_usno_a_from_folders(const char* list, double ra, double dec, double width, double height,
                                std::FILE* out) {
  int needed = usno_a_discs_needed(dec, height);
  int result = 0;
  for (std::string folder : split_folders(list ? list : "")) {
    if (!needed) break;
    // A single letter is taken as a drive, "D" becoming "D:". Otherwise one trailing backslash is
    // dropped, as the separator is added when the path is built.
    if (folder.size() == 1) folder += ':';
    else if (folder.back() == '\\') folder.pop_back();
    const int read = extract_usno_a_zones(folder.c_str(), ra, dec, width, height, out, needed);
    // Discs already read leave the mask, so a later folder holding the same disc does not copy its
    // stars again.
    needed &= ~read;
    result |= read;
  }
  return result;
}

int extract_usno_a_with_disc_prompts(int drive, const char* list, double ra, double dec, double width, double height,
                                     std::FILE* out, const char* prompt_template) {
  // The catalogue-size flag shares the mask with the disc bits and must not count as a disc still
  // to be read.
  int needed = usno_a_discs_needed(dec, height) & ~USNO_SMALL_CATALOGUE;
  if (list && *list) needed &= ~extract_usno_a_from_folders(list, ra, dec, width, height, out);
  const char folder[3] = {static_cast<char>(drive), ':', '\0'};
  char title[8];
  std::snprintf(title, sizeof title, "A%d.0", USNO_A2_FLAG ? 2 : 1);
  // Drive 0: no disc drive, the folders were all there was.
  while (needed && drive > ' ') {
    // Only the discs still needed are read, so that a round never copies
    // the stars of a disc read before a second time.
    needed &= ~extract_usno_a_zones(folder, ra, dec, width, height, out, needed);
    if (!needed) break;
    char text[512];
    usno_a_disc_list_text(needed, prompt_template, drive, text, sizeof text);
    // Cancelling returns -3, but records copied from earlier discs stay in out.
    if (!AskOkCancel(title, text)) return -3;
  }
  return 0;
}
