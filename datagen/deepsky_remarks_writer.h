// Writers of the records that the deep-sky sections of the information text
// read: the PGC galaxy records in their three layouts with the PGC index,
// the RC3 records, the SAC list, the UGC, MCG and ESO-Uppsala records, the
// cross-catalogue index "ngc2000\ngc2cats.idx", the nebula and cluster
// catalogues, the survey-plate catalogues and the field-log notes.
//
// The columns given here are the ones the program's canned templates
// (text\ecanned.dat) and its writers read; every column is counted from 0.
// Records are fixed-width texts, blank-filled; a field that does not fit
// its width is cut.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

// A blank record of `length` characters with each text put at its column.
std::string fixed_fields(size_t length, const std::vector<std::pair<size_t, std::string>>& fields);

// ---------------------------------------------------------------- PGC and RC3

enum PgcLayoutKind {
  PGC_SHORT,   // 607 characters: "pgc\tablep.dat", "pgc\pgc.dat"
  PGC_MEDIUM,  // 975 (data before edition 7) or 1055 characters: "pgc\comp_pgc.dat" before edition 8
  PGC_LONG,    // 1275 characters: "pgc\comp_pgc.dat" of edition 8
};

struct PgcGalaxy {
  long number = 0;
  double ra_hours = 0.0;  // J2000
  double dec_degrees = 0.0;
  std::string type;        // at 30 (short) or 20
  double magnitude = 0.0;  // at 40 (short) or 30; 0 none
  double log_diameter = 0.0;  // log10 of the diameter in tenths of an arcminute; 0 none
  double log_error = 0.0;     // its error; 0 none
  std::vector<std::string> ids;  // cross-identifications ("NGC 224", "UGC 454", "MCG 7-2-16"), one a field
  long rc3 = 0;                  // RC3 record number, 0 none
};
// Short: designation "PGC %ld" at 0, RA "hhmmss.s" at 12 (layout 2,2,4),
// dec "+ddmmss" at 20, type at 30, magnitude at 40, log diameter "%4.2f"
// at 109 (its point at 110), error ".dd" at 116, 12 identification fields
// of 16 from 409, RC3 number at 600 (data before edition 7).  Medium and
// long: designation at 0, type at 20, magnitude at 30, decimal RA hours and
// dec "%10.6f" at 48 and 58 (long: 58 and 68), log diameter "%9.2f" at 158
// (168) with its point at 164 (174), error at 174 (184), 19 fields of 20
// from 649 (26 from 749, 16 fields only in the 975-character records), RC3
// number at 969 (edition 6), 1049 (edition 7) or 1269 (long).
std::string pgc_record(const PgcGalaxy& galaxy, PgcLayoutKind layout, int edition);
// "pgc\pgc.idx": the numbers as 32-bit little-endian words.
std::vector<uint8_t> pgc_index_bytes(const std::vector<uint32_t>& numbers);

// A fixed RC3 record (432 characters): RA "hhmm" at 0 with seconds "ss.s"
// at 4, dec "+ddmmss" at 9, name at 16, type at 28, log diameter "%4.2f"
// at 42 (point at 43), error "%4.2f" at 47 (point at 48).
std::string rc3_fixed_record(int ra_h, int ra_m, double ra_s, const std::string& dec, const std::string& name,
                             const std::string& type, double log_diameter, double log_error);
// A compressed-file RC3 record (365 characters): name at 0, PGC designation
// at 16, type at 26, BT at 40, B-V at 46, radial velocity at 52.
std::string rc3_new_record(const std::string& name, const std::string& pgc, const std::string& type, double bt,
                           double bv, long velocity);
// RC3 record r (from 1) is record r - 1 of "galaxies\rc3\comp_rc3.dat"
// and of the fixed files: record (r - 1) mod 1200 of
// "galaxies\rc3\rc39b.NN", NN = (r - 1) / 1200.  Writes the fixed records
// by number into their files; false on a write failure.
bool write_rc3_fixed_files(const std::filesystem::path& root, const std::map<long, std::string>& records);

// ---------------------------------------------------------------- NGC 2000, SAC and field logs

// A SAC record of version 7.2 (251 characters): object "NGC 1976" / "IC  434"
// at 0 (the number in "%4d" at 4 or 3, a suffix letter after it), other
// names at 10, type at 28, constellation at 33, RA at 36, dec at 43,
// magnitude at 49, surface brightness at 53, atlas chart at 57, sizes at 62
// and 70, position angle at 78, class at 81, star count at 92, brightest
// star at 96, description at 105 and notes at 155.
struct SacObject {
  bool ic = false;
  int number = 0;
  std::string other, type, constellation, ra, dec, magnitude, chart, size, size_min, kind, description, notes;
};
std::string sac72_record(const SacObject& o);
// The older layout (238 characters): object at 0, other names at 18, RA at
// 47, dec at 55, magnitude at 62, atlas chart at 68, size text at 80, class
// at 131, notes at 165.
std::string sac60_record(const SacObject& o);
// A SAC file ("sac\sac_72.dat" of 251-character records, "sac\sac_60.dat"
// of 238) with each object's record where the search starts for it: record
// (n - 10) x 246 / 5328 + 560 for IC n, (n - 1) x 8162 / 7839 + 922 for NGC
// n (the next free one when two meet), blank records in between.
std::vector<uint8_t> sac_file_bytes(const std::vector<SacObject>& objects, bool version_72);

// "ngc2000\ngc2cats.idx": a word per NGC 2000 number n (IC n as 10000 + n)
// at 4 n, the kind in its top byte and the catalogue number below (1 PGC,
// 2 LBN, 3 open cluster, 4 globular cluster, 6 nebula list line).
std::vector<uint8_t> ngc2cats_bytes(const std::map<long, std::pair<int, long>>& entries);

// ---------------------------------------------------------------- UGC, MCG, ESO-Uppsala

// UGC (83): "UGC" and the number "%5d" at 4, component letter at 9, RA
// B1950 "hhmm.m" at 10, dec "+ddmm" at 16, other name at 20, red sizes
// "%6.2f" "%5.2f" at 38 and 44, position angle at 49, type at 52, magnitude
// "%5.1f" at 64, blue sizes "%6.1f" "%5.2f" at 69 and 75.
constexpr size_t UGC_RECORD_LENGTH = 83;
struct UgcGalaxy {
  int number = 0;
  char component = ' ';
  double ra_hours = 0.0, dec_degrees = 0.0;  // B1950
  std::string other, type;
  double red_major = 0.0, red_minor = 0.0, blue_major = 0.0, blue_minor = 0.0;
  int pa = -1;
  double magnitude = 0.0;
};
std::string ugc_record(const UgcGalaxy& g);
// MCG (377): designation "MCG +07-02-016" at 0, name at 14, RA B1950
// "hhmmss" at 24, dec "+ddmm" at 31, magnitude at 36, description at 43.
std::string mcg_record(int zone, int field, int number, const std::string& name, double ra_hours, double dec_degrees,
                       const std::string& magnitude, const std::string& description);
// "galaxies\mercg\comp_mcg.idx": the 13-character keys of the records in
// the order of the data file.
std::string mcg_index_key(int zone, int field, int number);
// ESO-Uppsala (190): RA B1950 "hhmmss" at 0, dec "-ddmm.m" at 6, field and
// number "%7d" at 14 and 21, name at 28, sizes in tenths of an arcminute
// "%03d" at 73 and 77, position angle at 81, type at 89, remarks at 116,
// magnitude "%5.1f" at 176.
struct EsoGalaxy {
  double ra_hours = 0.0, dec_degrees = 0.0;  // B1950
  int field = 0, number = 0;
  std::string name, type, remarks;
  int major_tenths = -1, minor_tenths = -1, pa = -1;
  double magnitude = 0.0;
};
std::string eso_record(const EsoGalaxy& g);

// ---------------------------------------------------------------- nebulae and clusters

// A FITS ASCII table file of fixed records: an 11520-byte header (or none)
// in front of the records, each cut or padded to record_length.
std::vector<uint8_t> fits_table_bytes(const std::vector<std::string>& records, size_t record_length,
                                      size_t header_bytes = 11520);
// A text file of lines ended by CR LF.
std::vector<uint8_t> text_lines_bytes(const std::vector<std::string>& lines);

// "nebulae\neb.dat": an object line (its id at 0, name at 63, type at 10,
// size in arcminutes at 22, magnitude at 29) and a member line (its own id
// at 0, the object's id at 4, a mark at 8, its text at 70).
std::string nebula_list_line(long id, const std::string& name, const std::string& type, double size,
                             double magnitude);
std::string nebula_member_line(long id, long object_id, const std::string& text);
// "nebulae\pln\pk2": PK designation at 0, name at 11, diameter at 32, the
// catalogue letter ('N', 'I' or ' ') at 45 and the NGC or IC number at 48.
std::string pk2_line(const std::string& pk, const std::string& name, char catalogue, int number);
// "clusters\globular.dat": the number at 0, name at 11, other name at 20,
// magnitude "%5.2f" at 42, absolute magnitude "%6.2f" at 48, size "%4.1f"
// at 69, concentration "%4.2f" at 97, magnitude "%4.1f" at 109.
std::string globular_line(int number, const std::string& name, const std::string& other, double magnitude,
                          double absolute, double size, double concentration, double blue);
// An open-cluster record (516 or 536 characters): number at 0, name at 6,
// distance at 25, reddening at 32, diameter at 39, log age "%4.2f" at 76.
std::string open_cluster_record(size_t length, int number, const std::string& name, int distance, double reddening,
                                double diameter, double log_age);

// ---------------------------------------------------------------- plates and features

// A survey plate record (90 bytes south, 129 north): plate at 0, date at
// 6, emulsion at 16, exposure at 21, plate centre RA and dec at 26 and 36.
std::string plate_record(size_t length, const std::string& plate, const std::string& date,
                         const std::string& emulsion, int exposure, const std::string& ra, const std::string& dec);
// "realsky\south.cat" holding the two records of each field f at f x 90 - 52
// and 80460 bytes later; "realsky\possi.cat" with the two records of f
// from f x 258 - 159.  Records of fields not given are blank.
std::vector<uint8_t> south_plate_catalogue(const std::map<int, std::pair<std::string, std::string>>& fields);
std::vector<uint8_t> possi_plate_catalogue(const std::map<int, std::pair<std::string, std::string>>& fields);

// A line of "vsop\planetNN.fea": the feature's name at 6, its description
// at 101.
std::string feature_line(const std::string& name, const std::string& description);

}  // namespace datagen
