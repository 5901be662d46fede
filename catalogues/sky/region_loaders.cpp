#include "catalogues/sky/region_loaders.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/packed_positions.h"
#include "engine/files/data_files.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/chart_record.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/sky/projection.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"

// ---------------------------------------------------------------- open files

namespace {

// A file of pieces up to this size is read whole when it is opened, and its
// pieces are then copied from memory: a redraw takes more pieces than the
// region cache keeps, and each piece read from the file is a seek and a read.
constexpr long kHeldPieceFileBytes = 8L << 20;

// What tells one opening of a file from another: its stamp when it was
// opened, or, for a stamp that had not yet settled (a file just written may
// change again unseen), a number of that opening alone.
struct OpenedState {
  platform::FileStamp stamp;
  uint64_t opening = 0;  // 0 for a settled stamp
  bool operator==(const OpenedState&) const = default;
};
uint64_t openings = 0;

struct OpenFile {
  std::FILE* file = nullptr;
  long size = 0;
  int which = -1;  // zone band, lmp kind or Tycho kind; -1 none
  bool failed = false;
  std::string held;  // the whole file, when it is held (size bytes)
  bool is_held = false;
  OpenedState state;

  void close() {
    if (file) std::fclose(file);
    file = nullptr;
    size = 0;
    which = -1;
    failed = false;
    std::string().swap(held);
    is_held = false;
    state = OpenedState{};
  }
  // hold: the file is read whole now (pieces read at offsets); a file
  // streamed from its position (a GSC zone) is not.
  void take(std::FILE* f, int w, bool hold = true) {
    close();
    file = f;
    which = w;
    failed = f == nullptr;
    if (f) {
      // Stamped before it is read: a change while it is read gives the
      // next opening another stamp.
      state.stamp = platform::file_stamp(f);
      if (!platform::stamp_settled(state.stamp)) state.opening = ++openings;
    }
    if (f && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0) size = 0;
    if (hold && f && size > 0 && size <= kHeldPieceFileBytes && std::fseek(f, 0, SEEK_SET) == 0) {
      held.resize(size_t(size));
      is_held = std::fread(held.data(), 1, held.size(), f) == held.size();
      if (!is_held) std::string().swap(held);
    }
  }
};

OpenFile index_file;
OpenFile zone_file;
OpenFile lmp_file;
OpenFile tycho_file;

// The open TychoFilePass objects, and the Tycho kinds that one of them
// did not find (bit k for kind k).
int tycho_pass_depth = 0;
unsigned tycho_kinds_missing = 0;

// The source (catalogues/sky/region_cache.h) of a piece read from the data
// file with the index open as it is: the same number for the same file and
// index in the same states, whenever they were opened, and a number never
// given before for any other.  Numbers are not handed out again when the
// list is cleared.
struct SourceStates {
  const OpenFile* data;
  int which;
  OpenedState data_state, index_state;
};
std::vector<std::pair<SourceStates, RegionSource>> sources;
RegionSource last_source = 0;
constexpr size_t kSourcesListed = 256;

RegionSource piece_source(const OpenFile& data) {
  const OpenedState& index_state = index_file.state;
  for (const auto& [states, number] : sources) {
    if (states.data == &data && states.which == data.which && states.data_state == data.state &&
        states.index_state == index_state)
      return number;
  }
  if (sources.size() >= kSourcesListed) sources.clear();
  sources.push_back({{&data, data.which, data.state, index_state}, ++last_source});
  return last_source;
}

// Reads n bytes at offset, wholly within the file; false otherwise.
bool read_at(const OpenFile& f, long offset, void* out, size_t n) {
  if (!f.file || offset < 0 || offset > f.size || long(n) > f.size - offset) return false;
  if (f.is_held) {
    std::memcpy(out, f.held.data() + offset, n);
    return true;
  }
  if (std::fseek(f.file, offset, SEEK_SET) != 0) return false;
  return read_file_block(out, 1, n, f.file) == n;
}

// The pair {offset, length} at byte position in the file.
bool read_pair(const OpenFile& f, long position, uint32_t* offset, uint32_t* length) {
  uint8_t b[8];
  if (!read_at(f, position, b, sizeof b)) return false;
  *offset = get_u32le(b);
  *length = get_u32le(b + 4);
  return true;
}

bool span_in_file(const OpenFile& f, uint32_t offset, uint32_t length) {
  return int64_t(offset) + int64_t(length) <= int64_t(f.size);
}

// Offset-table entries first..first + n - 1 of the Tycho/Hipparcos table.
bool read_tycho_offsets(int first, int n, uint32_t* out) {
  if (first < 0 || first + n - 1 > TYCHO_TABLE_LAST_ENTRY) return false;
  std::FILE* index = open_region_index(0);
  if (!index) return false;
  uint8_t b[4 * 20];
  for (int done = 0; done < n;) {
    const int part = n - done < 20 ? n - done : 20;
    if (!read_at(index_file, GSC_INDEX_TYCHO_TABLE + 4L * (first + done), b, 4 * size_t(part))) return false;
    for (int i = 0; i < part; ++i) out[done + i] = get_u32le(b + 4 * i);
    done += part;
  }
  return true;
}

}  // namespace

std::FILE* open_region_index(int close) {
  if (close) {
    index_file.close();
    return nullptr;
  }
  if (!index_file.file) index_file.take(open_local_copy("text\\gscdata2.idx", "rb"), 0);
  return index_file.file;
}

size_t read_file_block(void* buffer, size_t item_size, size_t item_count, std::FILE* file) {
  if (!file || !buffer) return 0;
  return std::fread(buffer, item_size, item_count, file);
}

std::FILE* seek_gsc_region(int n, uint32_t* length) {
  if (!length) {
    zone_file.close();
    return nullptr;
  }
  *length = 0;
  if (!open_region_index(0)) return nullptr;
  if (n < 1 || n > GSC_SMALL_REGION_COUNT) return nullptr;
  uint32_t offset, size;
  if (!read_pair(index_file, 8L * (n + 731), &offset, &size)) {
    debug_log("GSC index: no entry for region %d\n", n);
    return nullptr;
  }
  if (offset == 0 && size == 0) return nullptr;
  const int band = gsc_region_locate(n, nullptr);
  if (zone_file.which != band) {
    char name[16];
    std::snprintf(name, sizeof name, "gsc\\%s.lmp", GSC_ZONE_NAMES[band]);
    zone_file.take(open_data_file(name, "rb"), band, false);
  }
  if (!zone_file.file) return nullptr;
  if (size < uint32_t(GSC_HEADER_BYTES) || !span_in_file(zone_file, offset, size)) {
    debug_log("GSC region %d: %u bytes at %u do not fit in zone %s\n", n, size, offset, GSC_ZONE_NAMES[band]);
    return nullptr;
  }
  if (std::fseek(zone_file.file, long(offset), SEEK_SET) != 0) return nullptr;
  *length = size;
  return zone_file.file;
}

void close_region_files() {
  open_region_index(1);
  zone_file.close();
  lmp_file.close();
  tycho_file.close();
  tycho_kinds_missing = 0;
  free_region_cache();
}

// ---------------------------------------------------------------- GSC regions

namespace {

// Streams the entries of one small region through a buffer of up to 16383
// bytes.  The buffer keeps GSC_MAX_ENTRY_BYTES spare behind what it holds,
// so a decode near the end of the data never reads outside it; its length
// is then checked against the bytes that were really there.
class RegionStream {
 public:
  ~RegionStream() {
    if (buffer_) MEM_FREE(buffer_);
  }

  // 0, or -1 (damaged or too little memory; logged) after reading the header.
  int open(int n, std::FILE* file, uint32_t length) {
    n_ = n;
    file_ = file;
    uint8_t head[GSC_HEADER_BYTES];
    if (read_file_block(head, 1, sizeof head, file) != sizeof head) return damaged("short header");
    read_gsc_region_header(head, &header_);
    star_count_ = header_.star_count;
    header_.star_count = 0;
    // Every star has a first entry of 8 bytes at least.
    file_left_ = length - GSC_HEADER_BYTES;
    if (uint64_t(star_count_) * 8 > file_left_) return damaged("more stars than bytes");
    buffer_ = static_cast<uint8_t*>(alloc_largest(&size_, __LINE__, __FILE_NAME__));
    if (size_ < 64) {
      log_heap_failure("Ran out of memory trying to get %u bytes\n", size_);
      return -1;
    }
    capacity_ = size_ - GSC_MAX_ENTRY_BYTES;
    return refill();
  }

  // 1 with the next entry, 0 at the end, -1 damaged or stopped.
  int next(GscEntry* e, ChartInfo* abort_chart) {
    if (pos_ >= filled_ && file_left_ == 0) return 0;
    if (pos_ + 50 > filled_ && file_left_ > 0) {
      std::memmove(buffer_, buffer_ + pos_, filled_ - pos_);
      filled_ -= pos_;
      pos_ = 0;
      if (refill() != 0) return -1;
      if (abort_chart && poll_abort(abort_chart)) return -1;
    }
    const int len = decode_packed_star_record(e, &header_, buffer_ + pos_);
    if (uint32_t(len) > filled_ - pos_) return damaged("entry runs past the region's end");
    if (e->star_number < 1 || e->star_number > star_count_) return damaged("star number beyond the header's count");
    if (e->plate_index >= GSC_PLATE_COUNT) return damaged("plate index beyond the plate table");
    pos_ += uint32_t(len);
    return 1;
  }

  uint16_t star_count() const { return star_count_; }

 private:
  int refill() {
    uint32_t want = capacity_ - filled_;
    if (want > file_left_) want = file_left_;
    if (read_file_block(buffer_ + filled_, 1, want, file_) != want) return damaged("short read");
    filled_ += want;
    file_left_ -= want;
    return 0;
  }
  int damaged(const char* what) {
    debug_log("GSC region %d skipped: %s\n", n_, what);
    return -1;
  }

  int n_ = 0;
  std::FILE* file_ = nullptr;
  GscRegionHeader header_{};
  uint16_t star_count_ = 0;
  uint8_t* buffer_ = nullptr;
  uint32_t size_ = 0, capacity_ = 0, filled_ = 0, pos_ = 0, file_left_ = 0;
};

void clear_desc(GscRegionDesc* desc) {
  desc->star_count = 0;
  desc->block1 = nullptr;
  desc->block2 = nullptr;
  desc->has_data = 0;
}

uint16_t box_fraction(int32_t value, int32_t low, uint32_t width, uint32_t k) {
  if (value < low) return 0;
  const uint32_t d = uint32_t(int64_t(value) - low);
  if (d >= width) return 65535;
  return uint16_t((uint64_t(d) * k) >> 16);
}

}  // namespace

GscRegionDesc gsc_region_desc(int n) {
  GscRegionDesc d{};
  int32_t box[4] = {};
  d.band = gsc_region_bounds(box, n);
  d.ra_low = box[0];
  d.dec_low = box[1];
  d.ra_high = box[2];
  d.dec_high = box[3];
  d.region = n;
  return d;
}

int load_gsc_region(ChartInfo* chart, GscRegionDesc* desc) {
  // Only a small region's number is its key: any other would find another
  // file's piece in the cache.
  if (desc->region < 1 || desc->region > GSC_SMALL_REGION_COUNT) {
    clear_desc(desc);
    return -1;
  }
  if (region_cache_lookup(desc->region) == 0) {
    const RegionCache& s = region_cache_table[0];
    desc->star_count = s.count;
    desc->block1 = static_cast<GscStar*>(s.block1);
    desc->block2 = static_cast<GscStar*>(s.block2);
    desc->has_data = 1;
    return 0;
  }
  uint32_t length = 0;
  std::FILE* file = seek_gsc_region(desc->region, &length);
  if (!file || desc->ra_high <= desc->ra_low || desc->dec_high <= desc->dec_low) {
    clear_desc(desc);
    return -1;
  }
  const uint32_t w = uint32_t(desc->ra_high - desc->ra_low);
  const uint32_t h = uint32_t(desc->dec_high - desc->dec_low);
  const uint32_t kx = 0xFFFFFFFFu / w, ky = 0xFFFFFFFFu / h;

  RegionStream stream;
  if (stream.open(desc->region, file, length) != 0) {
    clear_desc(desc);
    return -1;
  }
  // N records: star numbers 1..count, and record 0 of block 2 unused.
  const uint32_t records = uint32_t(stream.star_count()) + 1;
  GscStar* block1 = nullptr;
  GscStar* block2 = nullptr;
  if (records <= GSC_BLOCK1_STARS) {
    block1 = static_cast<GscStar*>(MUST_FMALLOC(6 * records));
  } else {
    block1 = static_cast<GscStar*>(MUST_FMALLOC(6 * GSC_BLOCK1_STARS));
    block2 = static_cast<GscStar*>(MUST_FMALLOC(6 * records - 6 * GSC_BLOCK1_STARS));
  }
  auto drop = [&] {
    if (block1) MEM_FREE(block1);
    if (block2) MEM_FREE(block2);
    clear_desc(desc);
    return -1;
  };
  if (!block1 || (records > GSC_BLOCK1_STARS && !block2)) return drop();

  GscEntry e;
  uint32_t last = 0, sum = 0, entries = 0;
  int r;
  while ((r = stream.next(&e, chart)) == 1) {
    const uint32_t s = e.star_number;
    GscStar& star = s < GSC_BLOCK1_STARS ? block1[s - 1] : block2[s - GSC_BLOCK1_STARS];
    if (star.star_class == 0) {
      entries = 0;
      sum = 0;
      star.u = uint16_t(65535 - box_fraction(e.ra, desc->ra_low, w, kx));
      star.v = box_fraction(e.dec, desc->dec_low, h, ky);
    }
    if (e.magnitude != 0) sum += e.magnitude + 5u;
    ++entries;
    uint32_t mag = sum / (10 * entries);
    if (mag == 0 && sum != 0) mag = 1;
    star.magnitude = uint8_t(mag > 235 ? 235 : mag);
    if ((star.star_class >> 4) != 15) {
      if (e.star_class == 3) star.star_class = uint8_t(star.star_class + 1);
      else if (e.star_class == 0) star.star_class = uint8_t(star.star_class + 16);
      else star.star_class = uint8_t(0xF0 | (e.star_class & 15));
    }
    last = s;
  }
  if (r < 0) return drop();

  RegionCache& slot = fill_slot0();
  slot.key = desc->region;
  slot.band = desc->band;
  slot.count = last;
  slot.block1 = block1;
  slot.block2 = block2;
  desc->star_count = last;
  desc->block1 = block1;
  desc->block2 = block2;
  desc->has_data = 1;
  return 0;
}

int find_gsc_entries(ChartInfo* chart, int n, uint32_t s, GscEntry* out, int max_entries) {
  if (n < 1 || n > GSC_SMALL_REGION_COUNT) return -1;
  uint32_t length = 0;
  std::FILE* file = seek_gsc_region(n, &length);
  if (!file) return 0;
  RegionStream stream;
  if (stream.open(n, file, length) != 0) return 0;
  GscEntry e;
  int count = 0, r;
  while ((r = stream.next(&e, nullptr)) == 1) {
    if (e.magnitude == 0) continue;
    if (s == GSC_LIST_ALL) {
      if (chart && e.magnitude <= 10 * chart->list_mag_limit) list_gsc_entry(chart, n, &e);
    } else if (e.star_number == s && out && count < max_entries) {
      out[count++] = e;
    }
  }
  if (r < 0) return 0;
  return s == GSC_LIST_ALL ? 0 : count;
}

void list_gsc_entry(ChartInfo* chart, int region, const GscEntry* e) {
  if (!chart || !chart->list_file) return;
  PackedRaDec p{e->ra, e->dec};
  double radec[2], xy[2];
  unpack_ra_dec(radec, &p);
  if (project_point(&chart->projection, xy, radec) != 0) return;
  if (!(xy[0] >= 0 && xy[0] <= chart->width && xy[1] >= 0 && xy[1] <= chart->height)) return;
  if (hidden_by_ground(chart, radec)) return;
  // The catalogue's positions are whole units of 1e-5 degree.
  constexpr double precision = 1e-5 * angles::RADIANS_PER_DEGREE;
  constexpr double degrees = angles::DEGREES_PER_RADIAN;
  char ra_text[40], dec_text[40];
  format_ra(ra_text, sizeof ra_text, radec[0] * degrees, chart->format_flags_1, precision);
  format_angle(dec_text, sizeof dec_text, radec[1] * degrees, chart->format_flags_1, precision);
  char plate[5];
  std::memcpy(plate, e->plate_name, 4);
  plate[4] = '\0';
  for (char& c : plate) {
    if (c != '\0' && (c < ' ' || c == '^' || c > '~')) c = ' ';
  }
  std::fprintf(chart->list_file, "%4d %5d ", region, e->star_number);
  std::fprintf(chart->list_file, "%-14s %-14s %2d.%02d", ra_text, dec_text, e->magnitude / 100, e->magnitude % 100);
  std::fprintf(chart->list_file, " %2u %5s\n", unsigned(e->star_class), plate);
  count_list_line(chart);
}

// ---------------------------------------------------------------- variable-star and object tiles

uint8_t* load_lmp_region(int kind, int t, uint32_t* count) {
  uint32_t bytes = 0;
  return load_lmp_region(kind, t, count, &bytes);
}

uint8_t* load_lmp_region(int kind, int t, uint32_t* count, uint32_t* bytes) {
  if (bytes) *bytes = 0;
  if (!count) {
    lmp_file.close();
    return nullptr;
  }
  *count = 0;
  if ((kind != LMP_VARIABLE && kind != LMP_SM_VAR) || t < 0) return nullptr;
  // A tile beyond its file's key range would be served the cached piece of
  // another file under the same key.
  const int32_t key_base = kind == LMP_VARIABLE ? REGION_KEY_VARIABLE_LMP : REGION_KEY_SM_VAR_LMP;
  const int32_t key_end = kind == LMP_VARIABLE ? REGION_KEY_SM_VAR_LMP : REGION_KEY_TYCHO;
  if (t >= key_end - key_base) return nullptr;
  const int32_t key = key_base + t;
  // The file and the index are opened first: a cached piece serves only
  // while they are what it was read from.  Without them nothing can be in
  // the cache: the table is not made.
  if (lmp_file.which != kind || !lmp_file.file) {
    lmp_file.take(kind == LMP_VARIABLE ? open_data_file("variable\\variable.lmp", "rb")
                                       : open_local_copy("variable\\sm_var.lmp", "rb"),
                  kind);
  }
  if (!lmp_file.file || !open_region_index(0)) return nullptr;
  const RegionSource source = piece_source(lmp_file);
  if (region_cache_lookup(key, source) == 0) {
    *count = region_cache_table[0].count;
    if (bytes) *bytes = region_cache_table[0].piece_count - 2;
    return static_cast<uint8_t*>(region_cache_table[0].block1) + 2;
  }
  uint32_t offset, length;
  bool ok;
  if (kind == LMP_VARIABLE) {
    const long at = GSC_INDEX_LMP_TABLE + 8L * t;
    ok = at + 8 <= GSC_INDEX_TYCHO_TABLE && read_pair(index_file, at, &offset, &length);
  } else {
    ok = read_pair(lmp_file, 16 + 22L * t, &offset, &length);
  }
  if (!ok) return nullptr;
  if (length < 2 || !span_in_file(lmp_file, offset, length)) {
    debug_log("Object tile %d of file %d skipped: %u bytes at %u\n", t, kind, length, offset);
    return nullptr;
  }
  uint8_t* block = static_cast<uint8_t*>(MUST_FMALLOC(length));
  if (!block) return nullptr;
  if (!read_at(lmp_file, long(offset), block, length)) {
    MEM_FREE(block);
    return nullptr;
  }
  RegionCache& slot = fill_slot0(source, length);
  slot.key = key;
  slot.count = get_u16le(block);
  slot.block1 = block;
  slot.piece_count = length;
  *count = slot.count;
  if (bytes) *bytes = length - 2;
  return block + 2;
}

// ---------------------------------------------------------------- Tycho/Hipparcos pieces

TychoFilePass::TychoFilePass() {
  if (tycho_pass_depth++ == 0) tycho_kinds_missing = 0;
}

TychoFilePass::~TychoFilePass() {
  if (--tycho_pass_depth == 0) tycho_kinds_missing = 0;
}

std::FILE* open_tycho_file(int kind) {
  if (kind == tycho_file.which && tycho_file.file) return tycho_file.file;
  const unsigned bit = kind == 0 || kind == 1 ? 1u << kind : 0u;
  if (tycho_pass_depth > 0 && (tycho_kinds_missing & bit)) return nullptr;
  tycho_file.close();
  if (kind == 0) tycho_file.take(open_data_file("hipp\\lg_tycho.lmp", "rb"), 0);
  else if (kind == 1) tycho_file.take(open_local_copy("hipp\\sm_tycho.lmp", "rb"), 1);
  else tycho_kinds_missing = 0;
  if (tycho_pass_depth > 0 && !tycho_file.file) tycho_kinds_missing |= bit;
  return tycho_file.file;
}

uint8_t* load_tycho_region(int level, int number, uint32_t* bytes) {
  if (!bytes) {
    open_tycho_file(-1);
    return nullptr;
  }
  *bytes = 0;
  if (level == 0) return load_tycho_small_region(number, bytes);
  if (level < 1 || level > 4 || number < 1 || number > TYCHO_LEVEL_PIECES[level]) return nullptr;
  const int i = TYCHO_LEVEL_BASE[level] + number;
  const int32_t key = REGION_KEY_TYCHO + i;
  // The file and the index first: a cached piece serves only while they
  // are what it was read from.
  if (!open_tycho_file(level <= 2 ? 0 : 1) || !open_region_index(0)) return nullptr;
  const RegionSource source = piece_source(tycho_file);
  if (region_cache_lookup(key, source) == 0) {
    *bytes = region_cache_table[0].count;
    return static_cast<uint8_t*>(region_cache_table[0].block1);
  }
  uint32_t ends[2];
  if (!read_tycho_offsets(i, 2, ends)) return nullptr;
  if (ends[1] < ends[0] || !span_in_file(tycho_file, ends[0], ends[1] - ends[0])) {
    debug_log("Tycho piece %d of level %d skipped: bytes %u to %u\n", number, level, ends[0], ends[1]);
    return nullptr;
  }
  const uint32_t size = ends[1] - ends[0];
  if (size == 0) return nullptr;
  uint8_t* block = static_cast<uint8_t*>(MUST_FMALLOC(size + 2));
  if (!block) return nullptr;
  if (!read_at(tycho_file, long(ends[0]), block, size)) {
    MEM_FREE(block);
    return nullptr;
  }
  RegionCache& slot = fill_slot0(source, size + 2);
  slot.key = key;
  slot.count = size;
  slot.block1 = block;
  *bytes = size;
  return block;
}

uint8_t* load_tycho_small_region(int n, uint32_t* bytes) {
  *bytes = 0;
  int32_t where[4];
  if (gsc_region_locate(n, where) < 0) return nullptr;
  const int k = where[2], m = where[3], pieces = m * m;
  const int32_t key = REGION_KEY_TYCHO + where[1];
  constexpr uint32_t kBlockLimit = 65000;

  if (!open_region_index(0) || !open_tycho_file(0)) return nullptr;
  const RegionSource source = piece_source(tycho_file);
  if (region_cache_lookup(key, source) != 0) {
    uint32_t offsets[17];
    if (!read_tycho_offsets(n - k, pieces + 1, offsets)) return nullptr;
    for (int i = 0; i < pieces; ++i) {
      if (offsets[i + 1] < offsets[i]) {
        debug_log("Tycho large region %d skipped: offsets out of order\n", where[1]);
        return nullptr;
      }
    }
    if (!span_in_file(tycho_file, offsets[0], offsets[pieces] - offsets[0])) {
      debug_log("Tycho large region %d skipped: beyond the file\n", where[1]);
      return nullptr;
    }
    uint8_t* blocks[16] = {};
    int block_count = 0;
    bool ok = true;
    for (int first = 0; first < pieces && ok;) {
      int end = first + 1;
      while (end < pieces && offsets[end + 1] - offsets[first] <= kBlockLimit) ++end;
      const uint32_t size = offsets[end] - offsets[first];
      uint8_t* block = static_cast<uint8_t*>(MUST_FMALLOC(size + 2));
      if (!block || !read_at(tycho_file, long(offsets[first]), block, size)) ok = false;
      blocks[block_count++] = block;
      first = end;
    }
    if (!ok) {
      for (int i = 0; i < block_count; ++i) {
        if (blocks[i]) MEM_FREE(blocks[i]);
      }
      return nullptr;
    }
    auto* table = static_cast<uint8_t**>(MUST_CALLOC(sizeof(uint8_t*) * uint32_t(block_count)));
    auto* kept = static_cast<uint32_t*>(MUST_CALLOC(4 * uint32_t(pieces + 1)));
    std::memcpy(table, blocks, sizeof(uint8_t*) * size_t(block_count));
    std::memcpy(kept, offsets, 4 * size_t(pieces + 1));
    RegionCache& slot = fill_slot0(source, offsets[pieces] - offsets[0] + 2 * uint32_t(block_count));
    slot.key = key;
    slot.piece_count = uint32_t(block_count);
    slot.block_table = table;
    slot.offsets = kept;
  }
  RegionCache& slot = region_cache_table[0];
  const uint32_t* off = slot.offsets;
  int first = 0;
  uint32_t b = 0;
  for (; b < slot.piece_count; ++b) {
    int end = first + 1;
    while (end < pieces && off[end + 1] - off[first] <= kBlockLimit) ++end;
    if (k < end) break;
    first = end;
  }
  if (b >= slot.piece_count) return nullptr;
  *bytes = off[k + 1] - off[k];
  slot.count = *bytes;
  return slot.block_table[b] + (off[k] - off[first]);
}
