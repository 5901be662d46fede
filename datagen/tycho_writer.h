// Writers of the Tycho/Hipparcos star data: the packed records, the level
// files "hipp\lg_tycho.lmp" (levels 0-2) and "hipp\sm_tycho.lmp" (levels 3
// and 4), their offset table in the piece index "text\gscdata2.idx", and
// the common-name list "text\comm_lab.nam".
//
// The encoder picks for every value the shortest form the format has, so
// that data made here decodes to what was given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalogues/stars/tycho_record.h"

namespace datagen {

// Appends the packed record of the star for a data edition (6, 7 or 8).
// Edition 8 takes the magnitude from BT and VT (the star's magnitude field
// is not written) and the errors of BT and VT as the nearest 6-bit codes.
// A star without a HIP number keeps its proper motions in whole mas/yr
// (rounded).  False, with nothing appended, when a value does not fit its
// field (a PPM, HD or SAO number above 24 bits, a HIP number above 20 bits,
// an epoch code beyond a byte, a spectral character above 127).
bool encode_tycho_record(std::vector<uint8_t>& out, const TychoStar& star, int edition);

// The 6-bit code whose expanded value (expand_error_code) is nearest to v.
int compress_error_code(int v);

// Each level holds every star not fainter (magnitude in hundredths) than
// its cut.
struct TychoLevelCuts {
  int16_t magnitude[5];
};
constexpr TychoLevelCuts ALL_STARS_AT_EVERY_LEVEL = {{32767, 32767, 32767, 32767, 32767}};

// The stars of a data set, cut into the pieces of the five levels.
class TychoDataSet {
 public:
  explicit TychoDataSet(int edition = 8, TychoLevelCuts cuts = ALL_STARS_AT_EVERY_LEVEL);
  // Adds a star to the pieces it belongs to: level 0 by its GSC region
  // (1..9537, the small region that holds it), levels 1 and 2 by that
  // region's large region, levels 3 and 4 by the tile of the 6-band and the
  // 4-band tiling that holds its position.  Stars keep the order in which
  // they are added.  False when the star cannot be coded or its region is
  // not a small region.
  bool add_star(const TychoStar& star);
  // Adds bytes as they stand to the end of a piece (damaged data for tests).
  void append_raw(int level, int number, const std::vector<uint8_t>& bytes);
  // Pieces of level 1..4 that hold no star (the layer reads an empty piece
  // as a missing one).
  int empty_pieces(int level) const;
  // Stars in the pieces of a level.
  size_t star_count(int level) const;

  // Writes root/hipp/lg_tycho.lmp and root/hipp/sm_tycho.lmp, and sets the
  // Tycho/Hipparcos table of root/text/gscdata2.idx: an index already there
  // (from the GSC writer, which makes the file anew) keeps its other
  // tables; else a new index with empty ones is made.  False on a write
  // failure.
  bool write(const std::filesystem::path& root) const;

 private:
  int edition_;
  TychoLevelCuts cuts_;
  // level -> piece number -> bytes
  std::map<int, std::vector<uint8_t>> pieces_[5];
  size_t counts_[5] = {};
};

// Writes root/text/comm_lab.nam: one line per HIP number in increasing
// order, the number in 7 characters, a blank and the name ("%7u %s", CR
// LF).  False on a write failure.
bool write_common_names(const std::filesystem::path& root, std::vector<std::pair<uint32_t, std::string>> names);

}  // namespace datagen
