// Writers of the deep-sky data: the variable-star and object files
// "variable\variable.lmp" (with its tile table in "text\gscdata2.idx") and
// "variable\sm_var.lmp", the NGC 2000 file "ngc2000\rngc.gaz", the nebula
// outlines "nebulae\nebulae.dat" (and "nebulae\%s.neb"), the Messier list
// "text\messier.nam" and the NGC 2000 records "ngc2000\ngc2000.dat".
//
// Positions are given as true J2000 RA and Dec in radians.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace datagen {

// The 6 position bytes of an entry for a data edition: three direction
// cosines in the chart's reversed RA (edition 6) or two 24-bit angles.
void encode_lmp_position(uint8_t out[6], double ra, double dec, int edition);

// The size code (v mod 16) 2^(v div 16) nearest to a diameter in tenths of
// an arcminute (at least 1 for a diameter above 0).
int size_code_for(double tenths);
// The galaxy axis code whose expansion (units of 0.6 arcsecond) is nearest.
int galaxy_axis_code(double units);

struct LmpVariable {
  double ra, dec;
  int number;             // GCVS sequence number or NSV number
  uint8_t constellation;  // 1..88, or 'Z' for an NSV star
  uint8_t type_index;
  uint8_t max_mag, min_mag;  // tenths
};

struct LmpGalaxy {
  double ra, dec;
  int name_number;  // -n IC n, n NGC n, 10000 + n UGC n, 0 none
  long pgc;
  uint8_t magnitude;     // tenths, 0 none
  uint8_t major, minor;  // axis codes
  uint8_t pa;            // 1/256 of a turn
  int suffix;            // 0 none, 1 'A', 2 'B' ...
};

struct LmpObject {
  double ra, dec;
  uint16_t a, b;
  uint8_t size_code;
  uint8_t magnitude;
  uint8_t code;
};

// The tiles of one object file.
class LmpTileSet {
 public:
  // bands 18 for variable.lmp, 10 for sm_var.lmp.
  LmpTileSet(int bands, int edition, bool new_layout = true);
  // Each is added to the tile that holds its position; false when none does.
  bool add(const LmpVariable& v);
  bool add(const LmpGalaxy& g);
  bool add(const LmpObject& o);
  // Bytes put after a tile's data as they stand (damaged data for tests).
  void append_raw(int tile, const std::vector<uint8_t>& bytes);
  // Replaces a part count (0 variables, 1 galaxies, 2 objects) of a tile by
  // a wrong one (damaged data for tests).
  void set_count(int tile, int part, int count);
  int tile_count() const { return tiles_; }
  int tile_of(double ra, double dec) const;
  size_t object_count() const;
  // The bytes of tile t as the loader reads them, the count in front.
  std::vector<uint8_t> tile_bytes(int t) const;
  // variable.lmp: root/variable/variable.lmp and its table in
  // root/text/gscdata2.idx (an index already there keeps its other tables);
  // sm_var.lmp: root/variable/sm_var.lmp with its own table.
  bool write(const std::filesystem::path& root) const;

 private:
  struct Tile {
    std::vector<std::vector<uint8_t>> parts[3];
    int counts[3] = {-1, -1, -1};
    std::vector<uint8_t> raw;
  };
  int bands_, edition_, tiles_;
  bool new_layout_;
  std::map<int, Tile> data_;
};

// One record of "ngc2000\rngc.gaz".
struct RngcObject {
  long number;  // NGC n, or 7840 + n for IC n
  double ra, dec;
  int type_code;  // its last digit: 1 open cluster ... 5 galaxy, 6 cluster with nebula
  char suffix;    // ' ' for none
  uint8_t magnitude;
};
// Writes the records in RA order; running-number steps wider than a byte
// get records of type code 0 in between.  Returns the records written.
size_t write_rngc(const std::filesystem::path& root, std::vector<RngcObject> objects);
// The 8 bytes of one record (the increment given).
std::vector<uint8_t> rngc_record(int increment, double ra, double dec, int type_code, char suffix, uint8_t magnitude);

struct NebulaOutline {
  int level;                                      // shade 0..12
  std::vector<std::pair<double, double>> points;  // true RA, Dec
};
struct Nebula {
  std::string name;
  std::vector<NebulaOutline> outlines;
  std::vector<uint8_t> raw;  // bytes put after the outlines as they stand
};
// Edition 6 keeps the outlines in nebulae.dat itself; later editions in one
// "nebulae\%s.neb" file per nebula.
bool write_nebulae(const std::filesystem::path& root, const std::vector<Nebula>& nebulae, int edition);
std::vector<uint8_t> encode_outline(const NebulaOutline& outline, int32_t box[4]);

// "text\messier.nam": a heading, then line n for M n: "M%-3d  " and the RA
// in tenths of a second of time and the Dec in arcseconds from column 6.
struct MessierPlace {
  int number;
  double ra, dec;
};
bool write_messier_names(const std::filesystem::path& root, const std::vector<MessierPlace>& places);

// "ngc2000\ngc2000.dat": 102-byte records, IC 1-5386 then NGC 1-7840; a
// record the list does not give is blank.
struct Ngc2000Place {
  bool ic;
  int number;
  double ra, dec;
  std::string type;  // a short class text
  double magnitude;  // 0 none
  std::string description;  // from character 49, at most 50 characters
};
bool write_ngc2000_records(const std::filesystem::path& root, const std::vector<Ngc2000Place>& places);

}  // namespace datagen
