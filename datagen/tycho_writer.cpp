/*
 * Encodes stars as variable-length records and sorts them into numbered pieces of sky on five
 * levels of detail. add_star encodes a star once and appends the same bytes to one piece on every
 * level whose magnitude cut it passes. write then joins the pieces in number order into two files
 * and notes their offsets in an index shared with other data. The pieces stay in memory, so write
 * takes whatever has been added up to that call.
 */
#include "datagen/tycho_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "catalogues/sky/region_loaders.h"
#include "catalogues/sky/sky_tiles.h"
#include "datagen/gsc_writer.h"
#include "engine/drawing/packed_positions.h"
#include "platform/files/atomic_file.h"
#include "platform/files/bytes.h"

namespace datagen {
namespace {

// A motion value of a HIP star: an i16, or the escape and an i32.
void put_hip_motion(std::vector<uint8_t>& out, int32_t v) {
  // The escape value itself takes the long form too, otherwise a reader would mistake a plain
  // motion of that size for the marker.
  if (v >= -32768 && v < TYCHO_HIP_MOTION_ESCAPE) {
    append_u16le(out, v);
  } else {
    append_u16le(out, TYCHO_HIP_MOTION_ESCAPE);
    append_u32le(out, v);
  }
}

// A motion value of a star without a HIP number.
void put_small_motion(std::vector<uint8_t>& out, int32_t v) {
  // The first byte decides the form: a small motion stands for itself, while an escape announces
  // two or four more bytes.
  if (v >= -TYCHO_SMALL_MOTION_LIMIT && v <= TYCHO_SMALL_MOTION_LIMIT) {
    append_u8(out, v);
  } else if (v >= -32768 && v <= 32767) {
    append_u8(out, TYCHO_MOTION_I16_ESCAPE);
    append_u16le(out, v);
  } else {
    append_u8(out, TYCHO_MOTION_I32_ESCAPE);
    append_u32le(out, v);
  }
}

// Whole mas/yr of a motion in 0.01 mas/yr, rounded half away from zero.
int32_t whole_mas(int32_t v) { return v >= 0 ? (v + 50) / 100 : -((-v + 50) / 100); }

bool write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // The error code keeps a failure here from throwing; the result returned is that of the write
  // alone.
  std::filesystem::create_directories(path.parent_path(), ec);
  return platform::write_whole_file(path.string(),
                                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The number (from 1) of the tile of an n-band tiling that holds the point.
int tile_of(int32_t ra, int32_t dec, int bands) {
  // The search box is one unit wide, starting at the point, and the first tile listed is taken. 0
  // means none, which add_star treats as no place on that level.
  const PackedRaDec lo{ra, dec}, hi{ra + 1, dec + 1};
  SkyTileRect rects[4];
  return list_sky_tiles(&lo, &hi, bands, nullptr, rects) >= 1 ? rects[0].number_plus_one : 0;
}

// Levels that each file holds, with the table entries of their pieces.
struct LevelFile {
  int first_level, last_level;
  const char* name;
};
constexpr LevelFile kFiles[] = {{0, 2, "lg_tycho.lmp"}, {3, 4, "sm_tycho.lmp"}};

}  // namespace

// Tries all 64 codes and keeps the one that expands nearest to v. The strict comparison leaves the
// lower code on a tie. Six bits are enough for the result, so two codes fit into one u16 of an
// edition 8 record.
int compress_error_code(int v) {
  int best = 0;
  for (int c = 1; c < 64; ++c)
    if (std::abs(expand_error_code(c) - v) < std::abs(expand_error_code(best) - v)) best = c;
  return best;
}

bool encode_tycho_record(std::vector<uint8_t>& out, const TychoStar& s, int edition) {
  // Any other edition is written in the layout of edition 6.
  if (edition != 7 && edition != 8) edition = 6;
  // These numbers are stored in 24 bits, and the HIP number shares its field with the name bit.
  // All the refusals come before the first byte is written, so a rejected star leaves out as it
  // was.
  if (s.ppm > 0xFFFFFF || s.hd > 0xFFFFFF || s.sao > 0xFFFFFF || s.hip > TYCHO_HIP_NUMBER_MASK) return false;
  if (edition == 8 && (s.ra_epoch < -128 || s.ra_epoch > 127 || s.dec_epoch < -128 || s.dec_epoch > 127)) return false;
  // TYCHO_SPECTRUM_MORE is merged into the first spectral byte, so the characters have to stay
  // within seven bits.
  if (uint8_t(s.spectral[0]) > 127 || uint8_t(s.spectral[1]) > 127) return false;

  const bool has_ident = s.ident[0] || s.ident[1] || s.ident[2];
  const bool bright = s.bright_star || s.flamsteed || s.bayer || s.superscript || s.constellation;
  const bool named = s.name[0] != '\0';
  uint8_t flags = 0;
  if (has_ident) flags |= TYCHO_HAS_IDENT;
  if (s.ppm) flags |= TYCHO_HAS_PPM;
  if (s.hip) flags |= TYCHO_HAS_HIP;
  if (s.hd) flags |= TYCHO_HAS_HD;
  if (bright) flags |= TYCHO_HAS_BRIGHT_STAR;
  if (s.sao) flags |= TYCHO_HAS_SAO;
  if (s.spectral[0]) flags |= TYCHO_HAS_SPECTRUM;
  // With a HIP number the name is announced by a bit in that number instead, so this flag is for
  // the other stars alone.
  if (named && !s.hip) flags |= TYCHO_HAS_NAME;

  std::vector<uint8_t> r;
  append_u16le(r, s.region);
  append_u16le(r, s.number);
  // The VT code takes the low six bits and the BT code the next six: 5 and 3 give 5 + 192 = 197.
  // They stand where the other editions keep the magnitude.
  if (edition == 8) append_u16le(r, compress_error_code(s.vt_error) | (compress_error_code(s.bt_error) << 6));
  else append_u16le(r, s.magnitude);
  append_u32le(r, s.ra);
  append_u32le(r, s.dec);
  append_u8(r, flags);
  if (edition >= 7)
    for (int16_t v : {s.parallax, s.parallax_error, s.ra_error, s.dec_error, s.bt, s.vt}) append_u16le(r, v);
  if (edition == 8) {
    append_u8(r, s.ra_epoch);
    append_u8(r, s.dec_epoch);
  }
  if (has_ident)
    for (uint8_t c : s.ident) append_u8(r, c);
  if (s.ppm) append_u24le(r, s.ppm);
  if (s.hip) append_u24le(r, s.hip | (named ? TYCHO_HIP_NAME_BIT : 0));
  if (named) {
    // Stops at the terminator or after TYCHO_NAME_CHARS characters, so a name that fills its array
    // needs no terminator of its own.
    for (const char* c = s.name; *c && c < s.name + TYCHO_NAME_CHARS; ++c) append_u8(r, uint8_t(*c));
    append_u8(r, 0);
  }
  const int32_t motions[4] = {s.pm_ra, s.pm_dec, s.pm_ra_error, s.pm_dec_error};
  for (int i = 0; i < (edition == 6 ? 2 : 4); ++i) {
    // HIP stars keep motions in 0.01 mas/yr. For the others the two motions are rounded to whole
    // mas, 149 to 1 and -150 to -2, while their errors go in unchanged.
    if (s.hip) put_hip_motion(r, motions[i]);
    else put_small_motion(r, i < 2 ? whole_mas(motions[i]) : motions[i]);
  }
  if (s.hd) append_u24le(r, s.hd);
  if (bright) {
    append_u16le(r, s.bright_star);
    append_u8(r, s.flamsteed);
    append_u8(r, s.bayer);
    append_u8(r, s.superscript);
    append_u8(r, s.constellation);
  }
  if (s.sao) append_u24le(r, s.sao);
  if (s.spectral[0]) {
    append_u8(r, s.spectral[0] | (s.spectral[1] ? TYCHO_SPECTRUM_MORE : 0));
    if (s.spectral[1]) append_u8(r, s.spectral[1]);
  }
  out.insert(out.end(), r.begin(), r.end());
  return true;
}

TychoDataSet::TychoDataSet(int edition, TychoLevelCuts cuts) : edition_(edition), cuts_(cuts) {}

bool TychoDataSet::add_star(const TychoStar& s) {
  int32_t where[4];
  // A region that cannot be located refuses the star before anything is stored.
  if (gsc_region_locate(s.region, where) < 0) return false;
  std::vector<uint8_t> record;
  if (!encode_tycho_record(record, s, edition_)) return false;
  // The level cut is taken on the magnitude the files give.
  TychoStar decoded;
  // Edition 8 records do not carry s.magnitude, so the decoded value can differ from it.
  decode_compressed_star_record(record.data(), &decoded, edition_);
  // Brings the star to the units tile_of works in. The stored declination has an offset: 900000000
  // becomes 0.
  const int32_t ra = int32_t(s.ra / 100), dec = int32_t(s.dec / 100) - 9000000;
  // One piece number per level: the region itself, then where[1] for two levels, then tiles of the
  // 6-band and 4-band tilings.
  const int numbers[5] = {s.region, where[1], where[1], tile_of(ra, dec, 6), tile_of(ra, dec, 4)};
  for (int level = 0; level < 5; ++level) {
    // A star too faint for a level, or without a tile there, is left out of that level alone. The
    // result is true even if no level takes it.
    if (decoded.magnitude > cuts_.magnitude[level] || numbers[level] < 1) continue;
    std::vector<uint8_t>& piece = pieces_[level][numbers[level]];
    piece.insert(piece.end(), record.begin(), record.end());
    ++counts_[level];
  }
  return true;
}

// Adds bytes to a piece as they are, without decoding them or changing star_count. A level outside
// 0..4 is ignored.
void TychoDataSet::append_raw(int level, int number, const std::vector<uint8_t>& bytes) {
  if (level < 0 || level > 4) return;
  std::vector<uint8_t>& piece = pieces_[level][number];
  piece.insert(piece.end(), bytes.begin(), bytes.end());
}

int TychoDataSet::empty_pieces(int level) const {
  if (level < 1 || level > 4) return 0;
  int empty = 0;
  for (int n = 1; n <= TYCHO_LEVEL_PIECES[level]; ++n) {
    // A piece counts as empty both when it was never created and when it was created with no
    // bytes.
    const auto it = pieces_[level].find(n);
    if (it == pieces_[level].end() || it->second.empty()) ++empty;
  }
  return empty;
}

size_t TychoDataSet::star_count(int level) const { return level >= 0 && level < 5 ? counts_[level] : 0; }

bool TychoDataSet::write(const std::filesystem::path& root) const {
  // The index: the one already written, when it has the full size.
  const std::filesystem::path index_path = root / "text" / "gscdata2.idx";
  const size_t index_size = size_t(GSC_INDEX_TYCHO_TABLE) + 4 * size_t(TYCHO_TABLE_LAST_ENTRY + 1);
  std::vector<uint8_t> index;
  {
    std::ifstream in(index_path, std::ios::binary);
    if (in) index.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // An index of the right size is kept, so entries outside the Tycho table survive; a missing one
  // or one of another size is replaced by a fresh one.
  if (index.size() != index_size) index = GscIndex().bytes();

  for (const LevelFile& f : kFiles) {
    std::vector<uint8_t> bytes;
    for (int level = f.first_level; level <= f.last_level; ++level) {
      for (int n = 1; n <= TYCHO_LEVEL_PIECES[level]; ++n) {
        // Every piece gets its start offset, even an empty one, whose start then equals the next
        // entry. Offsets count from the start of the piece's own file, so they begin again at 0
        // for level 3.
        put_u32le(&index[size_t(GSC_INDEX_TYCHO_TABLE) + 4 * size_t(TYCHO_LEVEL_BASE[level] + n)],
                  uint32_t(bytes.size()));
        const auto it = pieces_[level].find(n);
        if (it != pieces_[level].end()) bytes.insert(bytes.end(), it->second.begin(), it->second.end());
      }
      // The end of the level's last piece.
      put_u32le(
          &index[size_t(GSC_INDEX_TYCHO_TABLE) + 4 * size_t(TYCHO_LEVEL_BASE[level] + TYCHO_LEVEL_PIECES[level] + 1)],
          uint32_t(bytes.size()));
    }
    // The index is written last, so a failure here leaves the index on disk as it was.
    if (!write_bytes(root / "hipp" / f.name, bytes)) return false;
  }
  return write_bytes(index_path, index);
}

bool write_common_names(const std::filesystem::path& root, std::vector<std::pair<uint32_t, std::string>> names) {
  // Orders by number and then by name; several names for one number all stay, each on its own
  // line.
  std::sort(names.begin(), names.end());
  std::string text;
  for (const auto& [hip, name] : names) {
    char number[16];
    // Seven digits and a blank put the name at character 8 for numbers of up to seven digits.
    std::snprintf(number, sizeof number, "%7u ", unsigned(hip));
    text += number + name + "\r\n";
  }
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  return write_bytes(root / "text" / "comm_lab.nam", bytes);
}

}  // namespace datagen
