// User catalogue definitions (".tdf" files) and their records.
//
// A definition is the run of lines of a definition file up to the first line
// that begins "end".  Lines starting with '#' or a control character are
// skipped; every other line is matched, without regard to case, against the
// keywords (field keywords "ra h", "ra m", "ra s", "de d", "de m", "de s",
// "size", "sizm", "sizs", "mag ", "text", "siz2", "pa  " with a 1-based start
// column and a width from column 4; "title ", "file ", "pref ", "type ",
// "color", "shown ", "mag lim ", "field ", "sort ", "nlines", "line size ",
// "offset ", "ralimit ", "declimit ", "epoch ", "toler ", "resize ",
// "units", "shutoff ", "turnon ", "go to ", "goto sp", "goto ca",
// "label s", "align ", "is geo", "pm_ra_unit ", "pm_de_unit ",
// "pm_de_sec").  Template lines ('~') are read by the remarks formatter.
//
// A catalogue's data file holds one record per object: text lines,
// fixed-length records without line ends, or a compressed text-record file.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

struct CompressedTextHandle;

// Field indexes of a record.
enum TdfField : int {
  TDF_RA_H = 0,
  TDF_RA_M = 1,
  TDF_RA_S = 2,
  TDF_DE_D = 3,
  TDF_DE_M = 4,
  TDF_DE_S = 5,
  TDF_SIZE = 6,
  TDF_SIZE_M = 7,
  TDF_SIZE_S = 8,
  TDF_MAG = 9,
  TDF_NAME = 10,
  TDF_SIZE2 = 11,
  TDF_PA = 12,
};
constexpr int TDF_FIELD_COUNT = 15;
constexpr int TDF_UNIT_COUNT = 7;

// Name flags.
constexpr int TDF_SEARCH_COLLAPSE = 1;  // "goto sp"
constexpr int TDF_SEARCH_UPPER = 2;     // "goto ca"
constexpr int TDF_LABEL_COLLAPSE = 4;   // "label s"

// Resize factor that selects logarithmic sizes.
constexpr double TDF_LOG_SIZES = -999.0;
// The largest field when the definition names none, tenths of a degree.
constexpr int TDF_DEFAULT_LARGEST_FIELD = 1800;
// Texts of a definition (file, prefix, symbol, title, its file's name) take
// at most this many bytes together, each with its terminating zero; a text
// that would not fit is cut.
constexpr size_t TDF_STRING_AREA = 200;
constexpr size_t TDF_TITLE_CHARS = 39;
// The longest text record read, and the record buffer's least size.
constexpr int TDF_RECORD_CHARS = 402;
// Fixed-length and compressed records are kept up to this many bytes.
constexpr size_t TDF_LONGEST_RECORD = 32768;
// Definition file lines are read up to this many characters.
constexpr int TDF_DEFINITION_LINE_CHARS = 199;
// The first word of a compressed text-record file.
constexpr uint32_t TDF_COMPRESSED_MAGIC = 0x30C71A3E;

struct TdfDefinition {
  std::array<int32_t, TDF_FIELD_COUNT> start{};  // 0-based start column
  std::array<int32_t, TDF_FIELD_COUNT> width{};  // 0: the field is absent
  std::array<int32_t, TDF_UNIT_COUNT> units{};   // scale codes of fields 0..5; 6: implied decimals of the magnitude
  int32_t shutoff_char = 0, turnon_char = 0;
  int32_t shutoff_column = 0, turnon_column = 0;  // 1-based, 0 none
  int32_t geographic = 0;
  // The texts, each bounded so that together they fit TDF_STRING_AREA.
  std::string data_file, title, symbol, prefix, definition_file;
  bool has_data_file = false, has_title = false, has_symbol = false, has_prefix = false;
  double key_ra = 0.0, key_dec = 0.0;  // last parsed record, own equinox, reversed RA
  double area_low_ra = 0.0, area_low_dec = 0.0, area_high_ra = 0.0, area_high_dec = 0.0;
  double equinox = 2000.0;
  double resize = 0.0;
  double tolerance = 0.0;  // radians
  double pm_ra_unit = 0.0, pm_de_unit = 0.0;
  int32_t data_offset = 0;
  long definition_offset = 0;
  int32_t record_count = 0;
  int32_t pm_per_second = 0;
  int32_t record_length = 0;
  int32_t symbol_type = 0, colour = 0, display_mode = 0, sort = 0, alignment = 0;
  int32_t search_column = 0, search_width = 0;  // 1-based
  int32_t name_flags = 0;
  int32_t mag_limit = 0;  // tenths
  int32_t largest_field = TDF_DEFAULT_LARGEST_FIELD, smallest_field = 0;
  int32_t labels = 0;
  CompressedTextHandle* compressed = nullptr;  // owned; see close_tdf_compressed
};

// One parsed record.
struct TdfRecordValues {
  double ra = 0.0;  // reversed RA, J2000 (geographic: longitude in -pi..pi)
  double dec = 0.0;
  double size = 0.0;  // radians
  double magnitude = 0.0;
  double size2 = 0.0;  // radians
  double pa = 0.0;     // degrees, as read
};

// Reads the next definition from the file's position: 0 when its "end" line
// was read, -1 when the file ended first (the definition is then not to be
// used).
int parse_tdf_definition(std::FILE* file, TdfDefinition* def);

// Opens a data file "rb": a name beginning with '!' through the data-file
// search without its first three characters, any other in the working
// folder.  Null when it does not open.
// A data file of more than TDF_DATA_FILE_SIZE_LIMIT bytes is not opened (the
// user is told once, the file and the limit named).
constexpr long TDF_DATA_FILE_SIZE_LIMIT = 128L << 20;
std::FILE* open_tdf_data_file(const std::string& name);

// When the open file is a compressed text-record file, keeps its reader in
// the definition and takes the record count and length from its header.
// The file's position is not kept.
void open_tdf_compressed(std::FILE* file, TdfDefinition* def);
// Frees the definition's compressed reader (if any).
void close_tdf_compressed(TdfDefinition* def);

// Parses one record (trailing blanks cut): 0 with the values (and the name,
// when given) filled, -1 when it is rejected.  Stores the record's key
// position in the definition.
int parse_tdf_record(TdfDefinition* def, const std::string& record, TdfRecordValues* values, std::string* name);

// The text without leading blanks and with each run of blanks made one.
std::string collapse_blanks(const std::string& in);

// Reads one record of an open data file into `record` (trailing blanks cut):
// record n of a compressed file, the next record-length bytes of a
// fixed-length file, else the next line (at most TDF_RECORD_CHARS
// characters; the rest of a longer line is dropped).  *bytes gets the
// record's length in the file.  False at the end of the data.
bool read_tdf_record(std::FILE* file, TdfDefinition* def, int n, std::string* record, long* bytes);

