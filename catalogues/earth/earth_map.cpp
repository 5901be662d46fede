/*
 * Draws the Earth map from polyline files and a sorted text list of places, or hit-tests the same
 * shapes in an identify pass. The entry point is draw_geo_map: the first zoom step uses the flat
 * world outline, and later steps read the tiles of the box, rotate their vectors, project them and
 * join the points with lines. Places come from two text files merged by key, and each one is
 * listed, hit-tested or kept as a label. Kept labels share one pool at file level, which
 * draw_place_labels sorts, draws and empties, so every run of add_place_label calls has to end
 * with it.
 */
#include "catalogues/earth/earth_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "catalogues/sky/overlay_files.h"
#include "catalogues/sky/sky_tiles.h"
#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/packed_positions.h"
#include "engine/drawing/symbols.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/pipeline/chart_record.h"
#include "engine/runtime/block_arena.h"
#include "engine/runtime/trace.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/sky/zoom.h"
#include "engine/text/language_texts.h"
#include "engine/text/name_lists.h"
#include "ephix/angles.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"

namespace {

constexpr int kGeoKindColours[4] = {3, 2, 1, 5};
constexpr int kWorldKindColours[4] = {4, 1, 2, 3};
constexpr int kPlaceLabelColour = 15;
constexpr const char* kCitySymbol = "c5;E0,0,10;";
constexpr const char* kCapitalSymbol = "c5;E0,0,15;";
// Full size of a place symbol: 32 symbol units are this many pixels, so the
// default city disc has a radius of 3 pixels and the capital's of 4.
constexpr double kPlaceSymbolPixels = 10.0;
// A scale from which the orthographic map hides points at the limb itself.
constexpr double kLargeScale = 32000.0;
// Denominators below this hide the point (it lies far behind the viewer).
constexpr int64_t kMinDenominator = 3000;
// The largest int16, so that a clamped pixel also fits the 16-bit fields of PlaceLabel.
constexpr int kPixelLimit = 32767;
// Place lines are read to this many characters.
constexpr int kPlaceLine = 80;
// The world outline is read whole; a larger file is refused.
constexpr long kMaxWorldBytes = 32L * 1024 * 1024;
// The merge key codes of "# Ignore code #99".
constexpr long kIgnoreBelow = 99;
// Unused packed RA of a place that must fail the box test.
constexpr int32_t kNoPlace = -1;

int clamp_pixel(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kPixelLimit, kPixelLimit)); }

// The two map files have separate colour tables. A kind outside 0 to 3, negative ones included,
// takes the first entry.
int kind_colour(const int (&table)[4], int kind) { return table[kind >= 0 && kind < 4 ? kind : 0]; }

// ---------------------------------------------------------------- place labels

struct PlaceLabel {
  // The node has to stay the first member: the list functions pass ListNode pointers, which are
  // cast straight back to PlaceLabel.
  ListNode node;
  int16_t x, y, z;
  int8_t key;      // 2 x priority - capital flag
  int8_t capital;  // 1 for a capital
  // The start of a longer array: add_place_label allocates enough bytes behind it for the whole
  // name and its terminator.
  char name[1];
};

// The labels live inside the arena, so they are released all together and no label pointer may be
// used after free_place_pool.
struct PlacePool {
  StackBlock* arena = nullptr;
  ListNode* head = nullptr;
  int count = 0;
};
PlacePool place_pool;

void free_place_pool() {
  stack_free_all(place_pool.arena);
  place_pool = PlacePool{};
}

bool is_capital(const char* line) { return std::strlen(line) > 3 && (line[3] == 'n' || line[3] == 's'); }

// ---------------------------------------------------------------- place lines

// A place line with its merge key.
struct PlaceLine {
  char text[kPlaceLine + 1] = {};
  long longitude_key = 0;
  long code = 0;
  bool valid = false;
};

// Digits of a line at a column, as a number (blanks skipped).
long digits_at(const char* line, size_t at, size_t n) {
  // A character that is not a digit is passed over and does not end the number, so "1 5" reads as
  // 15. Columns past the end of the line add nothing.
  long v = 0;
  const size_t length = std::strlen(line);
  for (size_t i = at; i < at + n && i < length; ++i)
    if (line[i] >= '0' && line[i] <= '9') v = v * 10 + (line[i] - '0');
  return v;
}

// The merge key: the number of columns 8-14 with column 12 read as '0'
// (sign, degrees and minutes of the longitude), then the code.  Column 12
// holds '*' afterwards.
void key_place_line(PlaceLine& p) {
  // A longitude of "+013*24" at column 8 is read as "+013024" and gives the key 13024; a '-'
  // longitude gives a negative key and so sorts earlier. The length test comes first because it
  // guarantees that columns 12 and 17 exist.
  const size_t length = std::strlen(p.text);
  p.valid = length > GEO_NAME_COLUMN;
  if (!p.valid) return;
  p.text[12] = '0';
  p.longitude_key = std::strtol(p.text + 8, nullptr, 10);
  p.text[12] = '*';
  p.code = std::strtol(p.text + GEO_CODE_COLUMN, nullptr, 10);
}

// The next place line of a file, '#' lines skipped; false at its end.
bool next_place_line(std::FILE* file, PlaceLine& p) {
  // A missing file counts as an empty one. Lines too short to hold a name are skipped, and after
  // false the contents of p are not a place to use.
  if (!file) return false;
  char buffer[kPlaceLine + 1];
  while (read_trimmed_line(buffer, sizeof buffer, file)) {
    if (buffer[0] == '#' || buffer[0] == '\0') continue;
    std::memcpy(p.text, buffer, sizeof p.text);
    key_place_line(p);
    if (p.valid) return true;
  }
  return false;
}

// A strict order: when neither line comes before the other their keys are equal, which is how the
// merge recognises a correction of the same place.
bool key_before(const PlaceLine& a, const PlaceLine& b) {
  return a.longitude_key != b.longitude_key ? a.longitude_key < b.longitude_key : a.code < b.code;
}

// The corrections file's header: what it makes of the main file.
struct Corrections {
  bool ignore_main = false;
  // Codes matched exactly; the special code 99 never enters this set but sets the flag below.
  std::set<long> ignored_codes;
  bool ignore_below_99 = false;
};

// Reads the corrections file's '#' header lines; its first place line, if
// any, into first.
Corrections read_corrections_header(std::FILE* file, PlaceLine& first, bool& have_first) {
  Corrections c;
  have_first = false;
  if (!file) return c;
  char buffer[kPlaceLine + 1];
  static constexpr char kIgnoreMain[] = "# Ignore GEONAMES";
  static constexpr char kIgnoreCode[] = "# Ignore code #";
  while (read_trimmed_line(buffer, sizeof buffer, file)) {
    if (buffer[0] == '\0') continue;
    if (buffer[0] != '#') {
      // This line has already been taken from the file, so it is handed back through first or it
      // would be lost. If it is too short to be valid, the next valid line takes its place.
      std::memcpy(first.text, buffer, sizeof first.text);
      key_place_line(first);
      have_first = first.valid || next_place_line(file, first);
      break;
    }
    if (std::strncmp(buffer, kIgnoreMain, sizeof kIgnoreMain - 1) == 0) c.ignore_main = true;
    if (std::strncmp(buffer, kIgnoreCode, sizeof kIgnoreCode - 1) == 0) {
      const long code = std::strtol(buffer + sizeof kIgnoreCode - 1, nullptr, 10);
      if (code == kIgnoreBelow) c.ignore_below_99 = true;
      else c.ignored_codes.insert(code);
    }
  }
  return c;
}

// The packed position of a place line: RA (true, 1e-5 degree) and dec.
PackedRaDec place_position(const char* line) {
  // A minute counts as 1666 units, a sixtieth of a degree rounded down: 13 degrees 24 minutes
  // gives 1300000 + 39984 = 1339984.
  const int32_t lon = static_cast<int32_t>(digits_at(line, 9, 3) * 100000 + digits_at(line, 13, 2) * 1666);
  int32_t lat = static_cast<int32_t>(digits_at(line, 1, 2) * 100000 + digits_at(line, 4, 2) * 1666);
  // The sign is applied to the finished sum, so that a latitude of 0 degrees and some minutes can
  // still be south.
  if (line[0] == '-') lat = -lat;
  // Packed RA runs against east longitude, so an east longitude is taken from the full circle and
  // a west one is used as it is.
  return {line[8] == '+' ? PACKED_FULL_CIRCLE - lon : lon, lat};
}

// Handles one place line of the merge; false when the pass should stop.
void use_place_line(ChartInfo* chart, const PlaceLine& p, bool hidden, const PackedRaDec* lo,
                    const PackedRaDec* hi) {
  const char* line = p.text;
  PackedRaDec packed = place_position(line);
  // An RA of -1 fails the strict lower bound of the next test, provided the box does not begin
  // below -1.
  if (hidden) packed.ra = kNoPlace;
  if (!(lo->ra < packed.ra && packed.ra < hi->ra && lo->dec < packed.dec && packed.dec < hi->dec)) return;
  const char* name = line + GEO_NAME_COLUMN;
  if (name[0] == '#' || line[7] == '9' || line[GEO_CODE_COLUMN] == '9') return;
  const int limit = chart->label_option;
  // A lower digit means a more important place. Lines without a digit count as 7 and appear only
  // from limit 7 upwards.
  if (place_priority(line) > limit) return;
  double position[2];
  unpack_ra_dec(position, &packed);
  int x = 0, y = 0;
  if (project_to_pixel(chart, position, &x, &y) != 0) return;
  if (x < 0 || x >= chart->width || y < 0 || y >= chart->height) return;

  if (chart->list_file) {
    if (chart->list_mag_limit < 0) return;
    char shown[kPlaceLine + 1];
    copy_list_text(shown, sizeof shown, name);
    const double ra = position[0] * angles::DEGREES_PER_RADIAN, dec = position[1] * angles::DEGREES_PER_RADIAN;
    // The link form also carries the east longitude, turned back from RA into 0 to 360: an RA of
    // 346.6 gives 720 - 346.6 = 373.4, and so 13.4. A limit above 0 selects the plain form, and a
    // negative one has already returned.
    if (chart->list_mag_limit == 0)
      std::fprintf(chart->list_file, "^%8.3lf%8.3lf %s//gr%.3lf,%.3lf^\n", ra, dec, shown, std::fmod(720.0 - ra, 360.0),
                   dec);
    else std::fprintf(chart->list_file, "%9.3lf%8.3lf %s\n", ra, dec, shown);
    count_list_line(chart);
  } else if (chart->identify_pass) {
    if (hit_test_point(chart, x, y)) {
      chart->found.type = FOUND_STATION;
      chart->found.ra = position[0];
      chart->found.dec = position[1];
      // The whole place line is stored here, not just the name as in a listing, so its columns
      // stay available.
      copy_list_text(chart->found.text, sizeof chart->found.text, line);
    }
  } else {
    add_place_label(line, x, y, 0);
    // Flushing at this count bounds the pool. Priority order therefore holds only within one
    // batch: a later batch is labelled after an earlier one, however important its places are.
    if (place_pool.count >= GEO_LABEL_FLUSH) draw_place_labels(chart);
  }
}

}  // namespace

std::string geo_corrections_name() {
  std::string name = "geo\\zgeo_err.dat";
  // Index 4 is the 'z' after the backslash, a placeholder for the language letter.
  name[4] = static_cast<char>(LANGUAGE_LETTER);
  return name;
}

int place_priority(const char* line) {
  if (!line || std::strlen(line) < 8) return 7;
  return line[7] >= '0' && line[7] <= '9' ? line[7] - '0' : 7;
}

int add_place_label(const char* line, int x, int y, int z) {
  const char* name = std::strlen(line) > GEO_NAME_COLUMN ? line + GEO_NAME_COLUMN : "";
  // The arena is created with the first label after a flush, since draw_place_labels gives it up
  // each time.
  if (!place_pool.arena) place_pool.arena = stack_block_new(LABEL_ARENA_BLOCK);
  constexpr size_t kAlign = alignof(PlaceLabel);
  size_t bytes = offsetof(PlaceLabel, name) + std::strlen(name) + 1;
  // Rounded up to a multiple of the alignment, so the sizes handed to the arena keep whole
  // alignment steps: with an alignment of 8, 27 bytes become 32.
  bytes = (bytes + kAlign - 1) / kAlign * kAlign;
  auto* label = static_cast<PlaceLabel*>(stack_alloc(place_pool.arena, static_cast<uint32_t>(bytes)));
  std::memset(label, 0, bytes);
  label->x = static_cast<int16_t>(std::clamp(x, -kPixelLimit, kPixelLimit));
  label->y = static_cast<int16_t>(std::clamp(y, -kPixelLimit, kPixelLimit));
  label->z = static_cast<int16_t>(z);
  label->capital = is_capital(line) ? 1 : 0;
  // A capital sorts just ahead of the other places of its priority but behind every place of a
  // better one: priority 2 gives 3 for a capital and 4 for a city, while a priority 1 city has 2.
  label->key = static_cast<int8_t>(2 * place_priority(line) - label->capital);
  std::strcpy(label->name, name);
  label->node.next = place_pool.head;
  place_pool.head = &label->node;
  ++place_pool.count;
  return 0;
}

int compare_place_labels(const ListNode* a, const ListNode* b) {
  const auto* p = reinterpret_cast<const PlaceLabel*>(a);
  const auto* q = reinterpret_cast<const PlaceLabel*>(b);
  if (p->key != q->key) return p->key - q->key;
  return std::strcmp(p->name, q->name);
}

int kept_place_labels() { return place_pool.count; }

void draw_place_labels(ChartInfo* chart) {
  if (!place_pool.head) {
    free_place_pool();
    return;
  }
  std::string city, capital;
  // CAPITAL_SYM counts only together with CITY_SYM. With CITY_SYM alone, capital stays empty and
  // capitals get the city symbol; without it both defaults apply.
  if (const char* s = get_setting("CITY_SYM"); s && *s) {
    city = s;
    if (const char* c = get_setting("CAPITAL_SYM"); c && *c) capital = c;
  } else {
    city = kCitySymbol;
    capital = kCapitalSymbol;
  }
  // The pool was built by pushing in front; put it back in the order the
  // places came before sorting, so that equal keys keep file order.
  ListNode* reversed = nullptr;
  // From here on place_pool.head no longer points at the start of the list, so nothing may be
  // added to the pool until it is freed at the end.
  for (ListNode* n = place_pool.head; n;) {
    ListNode* next = n->next;
    n->next = reversed;
    reversed = n;
    n = next;
  }
  ListNode* head = sort_list(reversed, compare_place_labels);
  OutputDevice* dev = chart ? chart->device : nullptr;
  if (dev) {
    const double scale = std::fabs(chart->projection.scale);
    // Dividing by the scale keeps the symbol at the same pixel size at every zoom. A scale of 0
    // gives size 0 instead of a division by zero.
    const double size = scale > 0.0 ? kPlaceSymbolPixels / scale : 0.0;
    for (ListNode* n = head; n; n = n->next) {
      const auto* p = reinterpret_cast<const PlaceLabel*>(n);
      // The symbol is drawn only when the label call returns 1, and the sorted order gives the
      // more important places their turn first.
      if (place_label_colour(dev, p->name, p->x, p->y, kPlaceLabelColour, 0, 0) != 1) continue;
      const std::string& symbol = p->capital && !capital.empty() ? capital : city;
      draw_symbol(chart, symbol.c_str(), p->x, p->y, size, 0.0);
    }
  }
  // The pool is emptied even when there is no device, in which case the kept labels are dropped
  // undrawn.
  free_place_pool();
}

int draw_geo_names(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi) {
  std::FILE* main_file = open_data_file(GEO_NAMES_FILE, "rb");
  if (!main_file) return -1;
  std::FILE* corrections_file = open_local_copy(geo_corrections_name(), "rb");
  PlaceLine main_line, correction;
  bool have_correction = false;
  const Corrections c = read_corrections_header(corrections_file, correction, have_correction);
  bool have_main = !c.ignore_main && next_place_line(main_file, main_line);
  int polled = 0;
  // Merges two files that must both be sorted by key. With main keys 5 and 9 and corrections 7 and
  // 9, the order is main 5, correction 7, main 9, and the correction 9 is dropped.
  while (have_main || have_correction) {
    // The abort poll runs once in 256 places. After an abort the files are still closed and the
    // labels kept so far are still drawn.
    if ((++polled & 255) == 0 && poll_abort(chart)) break;
    if (have_main && (!have_correction || !key_before(correction, main_line))) {
      // Equal keys: the main line is used and the correction dropped.
      if (have_correction && !key_before(main_line, correction)) have_correction = next_place_line(corrections_file, correction);
      // A hidden main line still takes its turn in the merge, so it also uses up a correction with
      // an equal key. Corrections themselves are never hidden by the header codes.
      const bool hidden = c.ignored_codes.count(main_line.code) || (c.ignore_below_99 && main_line.code < kIgnoreBelow);
      use_place_line(chart, main_line, hidden, lo, hi);
      have_main = next_place_line(main_file, main_line);
    } else {
      use_place_line(chart, correction, false, lo, hi);
      have_correction = next_place_line(corrections_file, correction);
    }
  }
  std::fclose(main_file);
  if (corrections_file) std::fclose(corrections_file);
  draw_place_labels(chart);
  return 0;
}

int draw_world_outline(ChartInfo* chart) {
  std::FILE* file = open_data_file(GEO_WORLD_FILE, "rb");
  if (!file) return 0;
  const long length = platform::file_length(file);
  std::vector<uint8_t> data;
  if (length > 0 && length <= kMaxWorldBytes) {
    data.resize(static_cast<size_t>(length));
    // After a short read the data is emptied, so the record loop below draws nothing rather than
    // part of a file.
    if (std::fread(data.data(), 1, data.size(), file) != data.size()) data.clear();
  } else if (length > kMaxWorldBytes) {
    debug_log("%s: %ld bytes is too large a world outline\n", GEO_WORLD_FILE, length);
  }
  std::fclose(file);

  const int width = chart->width, height = chart->height;
  int map_w = width, map_h = height;
  // Fits the largest 5:3 map into the chart: 1000 x 500 pixels gives a map 833 wide and 500 high,
  // 1000 x 800 one 1000 wide and 600 high.
  if (width > 0 && static_cast<double>(height) / width <= 0.6) map_w = 5 * height / 3;
  else map_h = 3 * width / 5;
  OutputDevice* dev = chart->device;
  const bool identify = chart->identify_pass != 0;
  size_t pos = 0;
  for (int record = 0; pos + 4 <= data.size(); ++record) {
    const int n = get_i16le(data.data() + pos);
    // The cast to unsigned keeps the shift from carrying the sign into the kind.
    const int kind = static_cast<uint16_t>(get_i16le(data.data() + pos + 2)) >> 8;
    pos += 4;
    // Comparing with the bytes that remain, instead of adding to pos, avoids overflow. A bad count
    // also hides where the next record starts, so reading ends here.
    if (n < 0 || static_cast<size_t>(n) * 4 > data.size() - pos) {
      debug_log("%s: record %d of %d points runs past the end of the file\n", GEO_WORLD_FILE, record, n);
      break;
    }
    if (!identify && dev) set_colour(dev, kind_colour(kWorldKindColours, kind));
    int px = 0, py = 0;
    for (int i = 0; i < n; ++i, pos += 4) {
      const int64_t lon = get_i16le(data.data() + pos), lat = get_i16le(data.data() + pos + 2);
      // The full range of 65536 units spans the map width: on a map 833 pixels wide, longitude
      // 16384 (90 degrees) lies 208 pixels from the centre.
      const int x = clamp_pixel(((map_w * lon) >> 16) + width / 2);
      const int y = clamp_pixel(height / 2 - ((map_h * lat) >> 16));
      if (identify) {
        if (i > 0 && hit_test_segment(chart, px, py, x, y)) {
          chart->found.type = FOUND_EARTH_MAP_FEATURE;
          chart->found.ids[0] = record;
          // The -1 marks a hit in the world outline, whose ids[0] is a record number; draw_geo_map
          // stores a tile entry here instead.
          chart->found.aux[0] = -1;
          chart->found.kind = kind;
        }
      } else if (dev) {
        if (i == 0) move_to(dev, x, y);
        else line_to(dev, x, y);
      }
      px = x;
      py = y;
    }
  }
  return 0;
}

int draw_geo_map(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, int bands) {
  const char* pick_setting = get_setting("PICK_GEO");
  const bool pick = pick_setting && *pick_setting;
  const double field = zoom_field_size(chart, chart->zoom_level);
  const bool identify = chart->identify_pass != 0;
  if (chart->zoom_step == 1) {
    // The flat outline is left out of the wrap pass, and an identify pass tests it only when
    // PICK_GEO is set.
    if (!chart->wrap_pass && (!identify || pick)) draw_world_outline(chart);
    return 0;
  }
  // An identify pass tests the places first, without the field limits that govern drawing them at
  // the end; the lines are tested only with PICK_GEO.
  if (identify) {
    draw_geo_names(chart, lo, hi);
    if (!pick) return 0;
  }
  // The first call only counts the tiles, and the second fills an array of that size, so both need
  // the same box and bands.
  const int count = list_sky_tiles(lo, hi, bands, nullptr, nullptr);
  if (count <= 0) return -1;
  std::vector<int16_t> tiles(static_cast<size_t>(count));
  list_sky_tiles(lo, hi, bands, tiles.data(), nullptr);

  std::FILE* file = open_data_file(GEO_TILE_FILE, "rb");
  if (!file) return -1;
  const long file_size = platform::file_length(file);
  uint8_t header[GEO_TILE_ENTRIES * 4];
  if (file_size < static_cast<long>(sizeof header) || std::fread(header, 1, sizeof header, file) != sizeof header) {
    debug_log("%s: the tile index is cut short\n", GEO_TILE_FILE);
    std::fclose(file);
    return -1;
  }
  auto offset_of = [&](int entry) { return static_cast<long>(get_u32le(header + 4 * entry)); };

  const ProjectionInfo& proj = chart->projection;
  const int64_t S = static_cast<int64_t>(std::trunc(proj.scale + 0.5));
  const bool large = std::fabs(proj.scale) >= kLargeScale;
  const int half_w = chart->width / 2, half_h = chart->height / 2;
  OutputDevice* dev = chart->device;
  std::vector<uint8_t> points(static_cast<size_t>(GEO_MAX_POINTS) * GEO_POINT_BYTES);

  int previous_entry = -1;
  for (const int16_t tile : tiles) {
    if (poll_abort(chart)) break;
    const int entry = geo_tile_entry(bands, tile);
    // Tiles 1652 and 1653 of 36 bands both map to entry 1812. Comparing with the previous entry
    // keeps it from being drawn twice, as long as the two follow each other in the list.
    if (entry < 0 || entry >= GEO_TILE_ENTRIES || entry == previous_entry) continue;
    previous_entry = entry;
    const long start = offset_of(entry);
    long end = entry + 1 < GEO_TILE_ENTRIES ? offset_of(entry + 1) : file_size;
    if (end <= start) continue;
    if (start < static_cast<long>(sizeof header) || end > file_size) {
      debug_log("%s: tile entry %d (%ld to %ld) lies outside the file of %ld bytes\n", GEO_TILE_FILE, entry, start, end,
                file_size);
      // A tile that starts inside the file but ends beyond it is still read, up to the end of the
      // file.
      if (start < static_cast<long>(sizeof header) || start >= file_size) continue;
      end = file_size;
    }
    if (std::fseek(file, start, SEEK_SET) != 0) continue;
    long at = start;
    while (at + GEO_RECORD_HEADER <= end) {
      uint8_t head[GEO_RECORD_HEADER];
      if (std::fread(head, 1, sizeof head, file) != sizeof head) break;
      const int n = get_i16le(head);
      const int kind = static_cast<int8_t>(head[2]);
      // Measured from the start of the tile; together with the entry number it locates the record
      // again after a hit.
      const long record_offset = at - start;
      at += GEO_RECORD_HEADER;
      // The count has to fit both the points buffer and the rest of the tile. Since records follow
      // each other without an index, a bad count ends this tile and the next one goes on.
      if (n < 0 || n > GEO_MAX_POINTS || static_cast<long>(n) * GEO_POINT_BYTES > end - at) {
        debug_log("%s: tile entry %d, record at %ld: %d points do not fit the record buffer or the tile\n", GEO_TILE_FILE,
                  entry, record_offset, n);
        break;
      }
      const size_t bytes = static_cast<size_t>(n) * GEO_POINT_BYTES;
      if (std::fread(points.data(), 1, bytes, file) != bytes) break;
      at += static_cast<long>(bytes);
      if (!identify && dev) set_colour(dev, kind_colour(kGeoKindColours, kind));
      int px = 0, py = 0;
      for (int i = 0; i < n; ++i) {
        const uint8_t* p = points.data() + static_cast<size_t>(i) * GEO_POINT_BYTES;
        const int16_t in[3] = {get_i16le(p), get_i16le(p + 2), get_i16le(p + 4)};
        int16_t r[3];
        rotate_fixed_vector(chart->orientation_vectors.data(), r, in);
        // Component 0 is the depth towards the viewer, 1 runs to the right and 2 upwards. The
        // formulas below treat 16384 as a length of 1.
        const int64_t d = r[0], x = r[1], y = r[2];
        bool hidden = false;
        int64_t sx = 0, sy = 0;
        if (proj.type == PROJECTION_ORTHOGRAPHIC) {
          sx = (x * S) >> 14;
          sy = (y * S) >> 14;
          hidden = large ? d < 1 : d < 0;
        } else if (proj.type == PROJECTION_AZIMUTHAL_EQUIDISTANT && !large) {
          int ax = 0, ay = 0;
          project_overlay_azeq(r, static_cast<int>(std::clamp<int64_t>(S, INT32_MIN, INT32_MAX)), &ax, &ay);
          // Y is computed as half_h - sy below, so the sign is turned here to cancel that
          // subtraction.
          sx = ax;
          sy = -static_cast<int64_t>(ay);
        } else {
          // For the other projections q is (1 + depth) / 2 in units of 16384: 16384 at the centre
          // and 8192 at 90 degrees from it, which doubles the offset there. The azimuthal
          // equidistant projection also comes this way at large scales.
          int64_t q = proj.type == PROJECTION_GNOMONIC ? d : d / 2 + 8192;
          if (q < kMinDenominator) {
            q = kMinDenominator;
            hidden = true;
          }
          sx = x * S / q;
          sy = y * S / q;
        }
        const int X = clamp_pixel(half_w + sx), Y = clamp_pixel(half_h - sy);
        if (identify) {
          // Only the current point's hidden flag counts, which tests the same segments that the
          // drawing branch below draws.
          if (i > 0 && !hidden && hit_test_segment(chart, px, py, X, Y)) {
            chart->found.type = FOUND_EARTH_MAP_FEATURE;
            chart->found.ids[0] = static_cast<int32_t>(record_offset);
            chart->found.aux[0] = entry;
            chart->found.kind = kind;
          }
        } else if (dev) {
          // A hidden point only moves the pen, so a line stops at its last visible point; when it
          // comes back into view it starts from the hidden point's position.
          if (i == 0 || hidden) move_to(dev, X, Y);
          else line_to(dev, X, Y);
        }
        px = X;
        py = Y;
      }
    }
  }
  std::fclose(file);
  const auto& places = chart->display_limits[2];
  // Places are drawn after the lines, and only while the field size lies within this pair of
  // limits.
  if (!identify && places[0] <= field && field <= places[1]) draw_geo_names(chart, lo, hi);
  return 0;
}
