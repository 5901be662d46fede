/*
 * Packs deep-sky entries into binary or text buffers in memory and writes them as data files below
 * a root directory. LmpTileSet gathers variables, galaxies and objects by sky tile: add encodes an
 * entry at once and files it under its tile, and write later lays the tiles out in number order
 * and notes their offsets and lengths in a table. The free writers take a finished list instead
 * and build their files in one call. The edition number decides how tile entries store positions
 * and where nebula outlines go.
 */
#include "datagen/deepsky_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "catalogues/deepsky/ngc2000_nebula_layers.h"
#include "catalogues/deepsky/variable_deepsky_layer.h"
#include "catalogues/sky/region_loaders.h"
#include "catalogues/sky/sky_tiles.h"
#include "catalogues/user/user_overlays.h"
#include "datagen/gsc_writer.h"
#include "engine/drawing/packed_positions.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/bytes.h"

namespace datagen {

namespace {

constexpr double kAngle24PerRadian = 16777216.0 / angles::TWO_PI;
// Expected size of gscdata2.idx, whose last table has 4 bytes for each entry from 0 to
// TYCHO_TABLE_LAST_ENTRY inclusive. LmpTileSet::write keeps an index found on disk only if it has
// this size.
constexpr size_t kIndexSize = size_t(GSC_INDEX_TYCHO_TABLE) + 4 * size_t(TYCHO_TABLE_LAST_ENTRY + 1);
constexpr size_t kSmVarTable = 16;
constexpr size_t kSmVarEntry = 22;

// A failure to create the directory is not reported by itself: the open that follows then fails
// and gives false. An existing file is truncated.
bool write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put24(uint8_t* out, uint32_t v) { out[0] = uint8_t(v), out[1] = uint8_t(v >> 8), out[2] = uint8_t(v >> 16); }

// Four turns are added first because fmod keeps the sign of its argument, so angles down to -4
// turns come out positive. -PI/2 becomes three quarters of a turn, about 12582912. The mask folds
// a result of exactly 2^24 back to 0.
uint32_t angle24(double angle) {
  const int64_t v = int64_t(std::floor(std::fmod(angle + angles::TWO_PI * 4, angles::TWO_PI) * kAngle24PerRadian));
  return uint32_t(v & 0xFFFFFF);
}

// Packed units are 1e-5 degree, so 90 degrees is 9000000.
int32_t packed(double radians) { return int32_t(std::lround(radians * angles::DEGREES_PER_RADIAN * 1e5)); }

// Asks the tiling for a box over the whole sky with null output arrays, as just the returned
// number is wanted.
int count_tiles(int bands) {
  const PackedRaDec lo{0, -9000000}, hi{PACKED_FULL_CIRCLE, 9000000};
  return list_sky_tiles(&lo, &hi, bands, nullptr, nullptr);
}

}  // namespace

void encode_lmp_position(uint8_t out[6], double ra, double dec, int edition) {
  if (edition >= 7) {
    // In the chart's reversed RA, as the projection takes it.
    put24(out, angle24(angles::TWO_PI - ra));
    // Adding PI puts the equator at mid-range, about 8388608, so the stored value rises steadily
    // from south to north without passing through 0.
    put24(out + 3, angle24(dec + angles::PI));
    return;
  }
  double v[3];
  ephix::unit_vector(angles::TWO_PI - ra, dec, v);
  for (int i = 0; i < 3; ++i) {
    // The scale 32767 keeps -1 and 1 inside an int16. A component of -1 becomes -32767, stored as
    // the bytes 01 80 (hex).
    const int16_t c = int16_t(std::lround(v[i] * 32767.0));
    out[2 * i] = uint8_t(c), out[2 * i + 1] = uint8_t(uint16_t(c) >> 8);
  }
}

// Tries the codes in turn and compares logarithms, so the nearest code is the one with the
// smallest ratio error, not the smallest difference. On a tie the lower code stays: 2 tenths
// matches both code 2 (2 x 1) and code 17 (1 x 2) and gives 2. Zero, negative and NaN diameters
// give 0.
int size_code_for(double tenths) {
  if (!(tenths > 0.0)) return 0;
  int best = 1;
  double best_error = 1e300;
  for (int v = 1; v < 256; ++v) {
    // A code with a zero low half expands to 0, which has no finite logarithm.
    if (v % 16 == 0) continue;
    const double e = std::fabs(std::log(expand_size_code(v) / tenths));
    if (e < best_error) best_error = e, best = v;
  }
  return best;
}

// Compares plain differences, unlike size_code_for, so code 0 can take part. The lower code wins a
// tie.
int galaxy_axis_code(double units) {
  int best = 0;
  double best_error = 1e300;
  for (int v = 0; v < 256; ++v) {
    const double e = std::fabs(expand_galaxy_axis(v) - units);
    if (e < best_error) best_error = e, best = v;
  }
  return best;
}

LmpTileSet::LmpTileSet(int bands, int edition, bool new_layout)
    : bands_(bands), edition_(edition), tiles_(count_tiles(bands)), new_layout_(new_layout) {}

// Looks up a box one packed unit wide at the position and takes the first tile listed. The clamps
// leave room for the +1: declination +90 degrees is 9000000, lowered to 8999999 so that the box
// ends at the pole. RA is clamped, not wrapped, so it has to come in the range 0 to TWO_PI.
int LmpTileSet::tile_of(double ra, double dec) const {
  const int32_t r = std::clamp(packed(ra), 0, PACKED_FULL_CIRCLE - 1);
  const int32_t d = std::clamp(packed(dec), -9000000, 8999999);
  const PackedRaDec lo{r, d}, hi{r + 1, d + 1};
  SkyTileRect rects[4];
  return list_sky_tiles(&lo, &hi, bands_, nullptr, rects) >= 1 ? rects[0].number : -1;
}

// Fills part 0 of the tile, which data_[t] creates on first use. Entries keep the order in which
// they were added, and the star number is stored as its low 16 bits.
bool LmpTileSet::add(const LmpVariable& v) {
  const int t = tile_of(v.ra, v.dec);
  if (t < 0) return false;
  std::vector<uint8_t> e(LMP_VARIABLE_BYTES);
  encode_lmp_position(e.data(), v.ra, v.dec, edition_);
  e[6] = uint8_t(v.number), e[7] = uint8_t(v.number >> 8);
  e[8] = v.constellation, e[9] = v.type_index, e[10] = v.max_mag, e[11] = v.min_mag;
  data_[t].parts[0].push_back(e);
  return true;
}

// Fills part 1. The name number comes first here, so the position starts at byte 2, and the PGC
// number is spread over bytes 8, 9, 14 and, in the new layout, 15.
bool LmpTileSet::add(const LmpGalaxy& g) {
  const int t = tile_of(g.ra, g.dec);
  if (t < 0) return false;
  std::vector<uint8_t> e(new_layout_ ? LMP_GALAXY_BYTES_NEW : LMP_GALAXY_BYTES);
  e[0] = uint8_t(g.name_number), e[1] = uint8_t(uint16_t(g.name_number) >> 8);
  encode_lmp_position(e.data() + 2, g.ra, g.dec, edition_);
  e[8] = uint8_t(g.pgc), e[9] = uint8_t(g.pgc >> 8);
  e[10] = g.magnitude, e[11] = g.major, e[12] = g.minor, e[13] = g.pa;
  // One byte holds the suffix and PGC bits 16 and 17, as 3 x suffix, plus 2, plus 30. PGC 200000
  // has both bits set, so with suffix 1 the byte is 3 + 2 + 30 = 35. The suffix must stay below
  // 10, or 3 x suffix would run into the 30.
  int c = 3 * g.suffix + ((g.pgc >> 16) & 1 ? 2 : 0);
  if ((g.pgc >> 17) & 1) c += 30;
  e[14] = uint8_t(c);
  // The bits from 18 up have a place in the new layout only, so PGC numbers from 262144 on need
  // it.
  if (new_layout_) e[15] = uint8_t(int8_t(g.pgc >> 18));
  data_[t].parts[1].push_back(e);
  return true;
}

bool LmpTileSet::add(const LmpObject& o) {
  const int t = tile_of(o.ra, o.dec);
  if (t < 0) return false;
  std::vector<uint8_t> e(LMP_OBJECT_BYTES);
  encode_lmp_position(e.data(), o.ra, o.dec, edition_);
  e[6] = uint8_t(o.a), e[7] = uint8_t(o.a >> 8), e[8] = uint8_t(o.b), e[9] = uint8_t(o.b >> 8);
  e[10] = o.size_code, e[11] = o.magnitude, e[12] = o.code;
  data_[t].parts[2].push_back(e);
  return true;
}

// Creates the tile if it has no entries yet. A tile number outside 0 to tiles_ - 1 is stored, but
// write passes over it.
void LmpTileSet::append_raw(int tile, const std::vector<uint8_t>& bytes) {
  auto& raw = data_[tile].raw;
  raw.insert(raw.end(), bytes.begin(), bytes.end());
}

// Changes the count that tile_bytes puts out and leaves the entries alone. A negative count brings
// back the real one, and other part numbers are ignored.
void LmpTileSet::set_count(int tile, int part, int count) {
  if (part >= 0 && part < 3) data_[tile].counts[part] = count;
}

// Counts the entries added, whatever set_count or append_raw did to their tiles.
size_t LmpTileSet::object_count() const {
  size_t n = 0;
  for (const auto& [t, tile] : data_)
    for (const auto& part : tile.parts) n += part.size();
  return n;
}

// Puts out the three parts in fixed order, each behind its 16-bit count, and the raw bytes last. A
// tile without data still gets its counts, 6 bytes in the old layout and 8 in the new, so its
// length in the table is not 0.
std::vector<uint8_t> LmpTileSet::tile_bytes(int t) const {
  std::vector<uint8_t> out;
  const auto it = data_.find(t);
  const Tile empty;
  const Tile& tile = it == data_.end() ? empty : it->second;
  auto count = [&](int part) {
    return uint16_t(tile.counts[part] >= 0 ? tile.counts[part] : int(tile.parts[part].size()));
  };
  put16(out, count(0));
  for (const auto& e : tile.parts[0]) out.insert(out.end(), e.begin(), e.end());
  // The marker stands where the old layout has its galaxy count, so a reader meets it before the
  // longer galaxy entries.
  if (new_layout_) put16(out, LMP_NEW_LAYOUT);
  put16(out, count(1));
  for (const auto& e : tile.parts[1]) out.insert(out.end(), e.begin(), e.end());
  put16(out, count(2));
  for (const auto& e : tile.parts[2]) out.insert(out.end(), e.begin(), e.end());
  out.insert(out.end(), tile.raw.begin(), tile.raw.end());
  return out;
}

// Walks through the tile numbers from 0 to tiles_ - 1, empty ones included, as the tables are
// indexed by tile number. An offset is the file size just before the tile's bytes are appended, so
// the table entry must be filled before the insert.
bool LmpTileSet::write(const std::filesystem::path& root) const {
  if (bands_ == 18) {
    const std::filesystem::path index_path = root / "text" / "gscdata2.idx";
    std::vector<uint8_t> index;
    {
      // The inner block closes this stream before write_bytes truncates the same path.
      std::ifstream in(index_path, std::ios::binary);
      if (in) index.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A missing index, or one of another size, is replaced by a fresh one, so that the table
    // writes below stay within the buffer.
    if (index.size() != kIndexSize) index = GscIndex().bytes();
    std::vector<uint8_t> file;
    for (int t = 0; t < tiles_; ++t) {
      const std::vector<uint8_t> bytes = tile_bytes(t);
      put_u32le(&index[size_t(GSC_INDEX_LMP_TABLE) + 8 * size_t(t)], uint32_t(file.size()));
      put_u32le(&index[size_t(GSC_INDEX_LMP_TABLE) + 8 * size_t(t) + 4], uint32_t(bytes.size()));
      file.insert(file.end(), bytes.begin(), bytes.end());
    }
    // The data file goes first: if it fails, the index on disk is left as it was.
    return write_bytes(root / "variable" / "variable.lmp", file) && write_bytes(index_path, index);
  }
  // The zeroed table is reserved ahead of the data, so offsets count from the start of the file
  // and tile 0 begins at 16 + 22 x tiles_. The loop fills the first 8 bytes of each 22-byte entry
  // and leaves the rest zero.
  std::vector<uint8_t> file(kSmVarTable + kSmVarEntry * size_t(tiles_), 0);
  for (int t = 0; t < tiles_; ++t) {
    const std::vector<uint8_t> bytes = tile_bytes(t);
    put_u32le(&file[kSmVarTable + kSmVarEntry * size_t(t)], uint32_t(file.size()));
    put_u32le(&file[kSmVarTable + kSmVarEntry * size_t(t) + 4], uint32_t(bytes.size()));
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  return write_bytes(root / "variable" / "sm_var.lmp", file);
}

// RA is stored in 14400ths of a turn (tenths of a minute of time) and Dec in whole arcminutes,
// both as 16-bit numbers.
std::vector<uint8_t> rngc_record(int increment, double ra, double dec, int type_code, char suffix, uint8_t magnitude) {
  std::vector<uint8_t> r;
  long ra_word = std::lround(angles::wrap_two_pi(ra) * 14400.0 / angles::TWO_PI);
  // Rounding can reach a full turn: 359.99 degrees is 14399.6, rounds to 14400 and has to become
  // 0.
  if (ra_word >= 14400) ra_word -= 14400;
  put16(r, uint16_t(int16_t(ra_word)));
  put16(r, uint16_t(int16_t(std::lround(dec * angles::DEGREES_PER_RADIAN * 60.0))));
  r.push_back(uint8_t(int8_t(increment)));
  r.push_back(uint8_t(int8_t(type_code)));
  r.push_back(uint8_t(suffix));
  r.push_back(magnitude);
  return r;
}

// Objects carry no number of their own in the file, just the signed step from the record before,
// with 0 ahead of the first. The order must therefore be final before the steps are taken. The
// result is 0 for a failed write and also for an empty list.
size_t write_rngc(const std::filesystem::path& root, std::vector<RngcObject> objects) {
  std::stable_sort(objects.begin(), objects.end(), [](const RngcObject& a, const RngcObject& b) {
    return angles::wrap_two_pi(a.ra) < angles::wrap_two_pi(b.ra);
  });
  std::vector<uint8_t> file;
  long running = 0;
  size_t records = 0;
  for (const RngcObject& o : objects) {
    long step = o.number - running;
    // Splits a step that does not fit a signed byte. A first object numbered 300 gets two fillers
    // of 127 and then its own record with 46. The fillers take the object's position, so the RA
    // order holds.
    while (step > 127 || step < -128) {
      const int part = step > 0 ? 127 : -128;
      const auto filler = rngc_record(part, o.ra, o.dec, 0, ' ', 0);
      file.insert(file.end(), filler.begin(), filler.end());
      ++records;
      step -= part;
    }
    const auto r = rngc_record(int(step), o.ra, o.dec, o.type_code, o.suffix, o.magnitude);
    file.insert(file.end(), r.begin(), r.end());
    ++records;
    running = o.number;
  }
  return write_bytes(root / "ngc2000" / "rngc.gaz", file) ? records : 0;
}

// Stores the points as wrapped 24-bit angles and returns in box their limits as RA low, Dec low,
// RA high, Dec high, an order write_nebulae relies on when it joins boxes. An outline without
// points gives a box of zeros. The count field is 16 bits wide.
std::vector<uint8_t> encode_outline(const NebulaOutline& outline, int32_t box[4]) {
  std::vector<uint8_t> out;
  // RA unwrapped from the first point on, so that the box is continuous.
  int64_t ra_lo = 0, ra_hi = 0, dec_lo = 0, dec_hi = 0, previous = 0;
  std::vector<uint8_t> points;
  for (size_t i = 0; i < outline.points.size(); ++i) {
    const double chart_ra = angles::TWO_PI - outline.points[i].first;
    uint8_t p[6];
    const int64_t r = pack_angle24(angles::wrap_two_pi(chart_ra) -
                                   (angles::wrap_two_pi(chart_ra) > angles::PI ? angles::TWO_PI : 0.0));
    const int64_t d = pack_angle24(outline.points[i].second);
    put24(p, uint32_t(r & 0xFFFFFF));
    put24(p + 3, uint32_t(d & 0xFFFFFF));
    points.insert(points.end(), p, p + 6);
    // A jump of more than half a turn (2^23) from the previous point is taken as a crossing of the
    // seam, and a full turn is added or removed. After 8388000, a point at -8388000 counts as
    // 8389216, which makes the box 1216 units wide instead of nearly a full turn.
    int64_t u = r;
    if (i > 0) {
      while (u - previous > (int64_t(1) << 23)) u -= int64_t(1) << 24;
      while (previous - u > (int64_t(1) << 23)) u += int64_t(1) << 24;
    }
    previous = u;
    if (i == 0 || u < ra_lo) ra_lo = u;
    if (i == 0 || u > ra_hi) ra_hi = u;
    if (i == 0 || d < dec_lo) dec_lo = d;
    if (i == 0 || d > dec_hi) dec_hi = d;
  }
  box[0] = int32_t(ra_lo), box[1] = int32_t(dec_lo), box[2] = int32_t(ra_hi), box[3] = int32_t(dec_hi);
  put16(out, uint16_t(outline.points.size()));
  put16(out, uint16_t(outline.level));
  for (int i = 0; i < 4; ++i) put32(out, uint32_t(box[i]));
  out.insert(out.end(), points.begin(), points.end());
  return out;
}

// Encodes all outlines first, since the index entries in front need the joined boxes and data
// sizes.
bool write_nebulae(const std::filesystem::path& root, const std::vector<Nebula>& nebulae, int edition) {
  std::vector<uint8_t> index;
  put32(index, uint32_t(nebulae.size()));
  std::vector<std::vector<uint8_t>> data;
  std::vector<std::array<int32_t, 4>> boxes;
  for (const Nebula& n : nebulae) {
    std::vector<uint8_t> bytes;
    int32_t box[4] = {0, 0, 0, 0};
    bool first = true;
    for (const NebulaOutline& o : n.outlines) {
      int32_t b[4];
      const auto e = encode_outline(o, b);
      bytes.insert(bytes.end(), e.begin(), e.end());
      // The first outline's box replaces the zeros, which would otherwise pull the joined box out
      // to the origin.
      if (first) std::copy(b, b + 4, box);
      box[0] = std::min(box[0], b[0]), box[1] = std::min(box[1], b[1]);
      box[2] = std::max(box[2], b[2]), box[3] = std::max(box[3], b[3]);
      first = false;
    }
    bytes.insert(bytes.end(), n.raw.begin(), n.raw.end());
    data.push_back(bytes);
    boxes.push_back({box[0], box[1], box[2], box[3]});
  }
  // Outline data begins behind the count and the index entries, so NEBULA_INDEX_BYTES has to equal
  // what the loop below appends for each nebula: 24 bytes and the name field.
  const size_t header = 4 + NEBULA_INDEX_BYTES * nebulae.size();
  size_t offset = header;
  std::vector<uint8_t> tail;
  for (size_t i = 0; i < nebulae.size(); ++i) {
    for (int32_t v : boxes[i]) put32(index, uint32_t(v));
    put32(index, edition >= 7 ? 0u : uint32_t(offset));
    put32(index, uint32_t(data[i].size()));
    uint8_t name[NEBULA_NAME_BYTES] = {};
    // A longer name is cut and a shorter one padded with zeros; a name that fills the field has no
    // terminator. The .neb file uses the full name.
    std::copy_n(nebulae[i].name.begin(), std::min<size_t>(nebulae[i].name.size(), NEBULA_NAME_BYTES), name);
    index.insert(index.end(), name, name + NEBULA_NAME_BYTES);
    if (edition >= 7) {
      if (!write_bytes(root / "nebulae" / (nebulae[i].name + ".neb"), data[i])) return false;
    } else {
      tail.insert(tail.end(), data[i].begin(), data[i].end());
      offset += data[i].size();
    }
  }
  index.insert(index.end(), tail.begin(), tail.end());
  return write_bytes(root / "nebulae" / "nebulae.dat", index);
}

bool write_messier_names(const std::filesystem::path& root, const std::vector<MessierPlace>& places) {
  std::vector<std::string> lines(111);
  lines[0] = "Messier objects: RA (0.1 s of time), Dec (arcseconds), J2000";
  // Gives each number a line with zeros first, so that line n stays M n even when the list lacks
  // an object. A later duplicate replaces an earlier one.
  for (int m = 1; m <= 110; ++m) {
    char line[64];
    std::snprintf(line, sizeof line, "M%-3d  %ld %ld", m, 0L, 0L);
    lines[size_t(m)] = line;
  }
  for (const MessierPlace& p : places) {
    if (p.number < 1 || p.number > 110) continue;
    // One degree is 240 seconds of time, so 15 degrees gives 36000 tenths, one hour.
    const long ra = std::lround(angles::wrap_two_pi(p.ra) * angles::DEGREES_PER_RADIAN * 2400.0);
    const long dec = std::lround(p.dec * angles::DEGREES_PER_RADIAN * 3600.0);
    char line[64];
    std::snprintf(line, sizeof line, "M%-3d  %ld %ld", p.number, ra, dec);
    lines[size_t(p.number)] = line;
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return write_bytes(root / "text" / "messier.nam", std::vector<uint8_t>(text.begin(), text.end()));
}

bool write_ngc2000_records(const std::filesystem::path& root, const std::vector<Ngc2000Place>& places) {
  constexpr size_t kRecord = 102, kIc = 5386, kNgc = 7840;
  // Starts from blank records of fixed length, so a record's place follows from its number alone:
  // IC 1 is record 0 and NGC 1 is record 5386.
  std::vector<uint8_t> file((kIc + kNgc) * kRecord, ' ');
  for (size_t i = 0; i < kIc + kNgc; ++i) file[i * kRecord + 100] = '\r', file[i * kRecord + 101] = '\n';
  for (const Ngc2000Place& p : places) {
    if (p.number < 1 || (p.ic && size_t(p.number) > kIc) || (!p.ic && size_t(p.number) > kNgc)) continue;
    const size_t record = p.ic ? size_t(p.number) - 1 : kIc + size_t(p.number) - 1;
    const double hours = angles::wrap_two_pi(p.ra) * angles::DEGREES_PER_RADIAN / 15.0;
    // The degrees are taken without sign and the sign is printed separately, so that -0 degrees 30
    // minutes keeps its minus.
    double deg = std::fabs(p.dec) * angles::DEGREES_PER_RADIAN;
    int h = int(hours);
    double minutes = (hours - h) * 60.0;
    // From 59.95 on, one decimal would print as 60.0, so the minute carries into the hour, and
    // hour 24 becomes 0. The arcminutes below carry likewise from 59.5.
    if (minutes >= 59.95) minutes = 0.0, h = (h + 1) % 24;
    int d = int(deg);
    double arcmin = (deg - d) * 60.0;
    if (arcmin >= 59.5) arcmin = 0.0, ++d;
    char text[128];
    // The fixed widths make 33 characters, well short of the description at 49. The type is padded
    // or cut to three so that the later columns stay in place.
    std::snprintf(text, sizeof text, "%-5s%-4d %-3.3s%02d %04.1f  %c%02d %02d %4.1f", p.ic ? "I" : "", p.number,
                  p.type.c_str(), h, minutes, p.dec < 0 ? '-' : '+', d, int(std::lround(arcmin)), p.magnitude);
    // Copies the text without its terminator, and at most 100 characters, which keeps the line end
    // at 100 and 101 intact.
    std::copy_n(text, std::min<size_t>(std::char_traits<char>::length(text), 100),
                file.begin() + long(record * kRecord));
    constexpr size_t kDescription = 49, kDescriptionEnd = 99;
    std::copy_n(p.description.begin(), std::min(p.description.size(), kDescriptionEnd - kDescription),
                file.begin() + long(record * kRecord + kDescription));
  }
  return write_bytes(root / "ngc2000" / "ngc2000.dat", file);
}

}  // namespace datagen
