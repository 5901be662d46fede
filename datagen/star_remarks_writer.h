// Writers of the catalogue files behind the HD, Bright Star and
// variable-star sections of the information text: the HD record with its
// cross-identification and flags, the HD extension "hd\hde.dat", the
// Michigan index and volumes, the Bright Star records "bsc\compbsc4.dat"
// and remarks "bsc\rem.txt", the GCVS and NSV files of each data edition,
// the NSV cross-index "variable\xindex.dat" and the variability type file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

// An HD record (46 characters) with every field the HD section reads.
struct HdFields {
  long hd = 0;
  double ra1900 = 0.0;  // degrees
  double dec1900 = 0.0;
  std::string dm_catalogue;  // "BD", "CD", ...
  std::string dm;            // zone and number, up to 10 characters
  char flag = ' ';           // '1': the magnitudes are flagged
  std::string magnitude1 = "    ";  // four characters: hd_magnitude_field, or "2" .. "5" for a special case
  std::string magnitude2 = "    ";
  std::string spectral;
};
std::string hd_text_record(const HdFields& f);

// An HD extension record (61 characters).
struct HdeFields {
  long number = 0;
  double ra = 0.0;  // J2000, degrees
  double dec = 0.0;
  std::string spectral;   // two characters
  std::string magnitude;  // up to four characters ("10.5"), blank for none
  bool motions = false;
  long pm_ra_mas = 0;  // RA times cos dec, mas a year
  long pm_dec_mas = 0;
};
std::string hde_record(const HdeFields& f);
// The bytes of "hd\hde.dat": the records one after another.
std::vector<uint8_t> encode_hde_file(const std::vector<HdeFields>& records);

// The Michigan index "hd\mhd.idx": the words w0 and w1 of each HD number
// (zero for the others, up to the largest number given).
std::vector<uint8_t> encode_michigan_index(const std::map<long, std::pair<uint16_t, uint16_t>>& words);
uint16_t michigan_w0(int volume, int remark_record);
// The record lengths of volume 1..4: classification and remark.
int michigan_class_length(int volume);
int michigan_remark_length(int volume);

// A Bright Star record (126 bytes).
struct BscFields {
  int32_t hd = 0;
  int32_t sao = 0;
  double ra = 0.0;  // J2000, degrees
  double dec = 0.0;
  int magnitude = 0;  // hundredths
  int pm_ra = 0;      // RA times cos dec, mas a year
  int pm_dec = 0;
  int parallax = -1;  // mas; below 0: none
  char parallax_flag = 0;
  uint16_t dm_number = 0;
  int8_t dm_zone_code = 0;
  std::string variable;  // up to 10 characters
  std::string text;      // up to 23 characters
};
std::vector<uint8_t> encode_bsc_record(const BscFields& f);
// The DM zone code of a catalogue ("BD", "CD", "CP") and a signed zone
// (south below 0 as -1 - zone, so "-0" is -1).
int8_t bsc_dm_zone_code(const std::string& catalogue, int signed_zone);
// The bytes of "bsc\compbsc4.dat": record HR - 1 for each HR given (zeros
// between).
std::vector<uint8_t> encode_bsc_file(const std::map<long, BscFields>& records);
// "bsc\rem.txt": for each HR its "~HR n" line and its remark lines (CR LF).
std::string bsc_remarks_file(const std::vector<std::pair<long, std::vector<std::string>>>& remarks);

// A GCVS record of the data edition (below 7, 7, 8) as a line with CR LF;
// all lines of one edition have the same length.  The file key is the
// constellation (1..88) and the number as the file keys it.
struct GcvsFields {
  int constellation = 1;
  long number = 1;
  std::string name;
  double ra_hours = 0.0;  // B1950
  double dec = 0.0;       // degrees
  bool dec_in_seconds = false;  // "c222" instead of "c24"
  std::string type;
  char max_limit = ' ';  // oldest edition: ')' before the maximum
  std::string max;
  std::string min;       // may hold '(' ')' for an amplitude
  char system = ' ';
  char epoch_flag = ' ';  // '(' '<' '>'
  std::string epoch;      // "2440000.000": character 5 is the '.'
  std::string period;
  std::string remark;  // "= NSV 12345", or a spectral type
};
std::string gcvs_line(int edition, const GcvsFields& f);

// An NSV record of the data edition (97 bytes below 8, 90 from 8) with
// CR LF.
struct NsvFields {
  long number = 1;
  double ra_hours = 0.0;  // B1950
  double dec = 0.0;       // degrees
  std::string max;
  bool max_uncertain = false;
  std::string min;
  char system = ' ';
  std::string type;
  std::string spectral;
  std::string remark;
};
std::string nsv_record(int edition, const NsvFields& f);

// A record of "variable\xindex.dat" (184 characters, CR LF included): the
// NSV number and up to 11 fields of 16 characters (a prefix "SAO", "HD ",
// "BS " and a number from character 3).
std::string xindex_record(long nsv, const std::vector<std::string>& fields);

// A line of the variability type file: the word, blanks to character 11 and
// the description.
std::string var_type_line(const std::string& word, const std::string& description);

}  // namespace datagen
