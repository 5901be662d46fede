// Writers of user catalogues: definition files (".tdf") and their data files
// in the three record forms the chart reads (text lines, fixed-length
// records without line ends, compressed text records).
//
// The records the writer makes have fixed columns, which its definition
// names (1-based start, width):
//   name 1 10, RA hours 12 2, minutes 15 2, seconds 18 4, declination sign
//   and degrees 23 3, arc-minutes 27 2, arc-seconds 30 2, magnitude 33 4
//   (one decimal), size 38 6 and
//   second size 45 6 (arc-minutes), position angle 52 3, type letter 56.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct TdfObject {
  std::string name;
  double ra_hours = 0.0;
  double dec_degrees = 0.0;
  double magnitude = 0.0;  // 0: none (written blank)
  double size_arcmin = 0.0;
  double size2_arcmin = 0.0;
  double pa = 0.0;
  char kind = ' ';  // free letter at column 56
};

enum TdfRecordForm { TDF_TEXT_RECORDS, TDF_FIXED_RECORDS, TDF_COMPRESSED_RECORDS };

// The length of a fixed-length record the writer makes.
constexpr int TDF_WRITER_RECORD_LENGTH = 58;

// One record in the writer's columns (without a line end).
std::string tdf_record(const TdfObject& object);

// The objects in a sort order of the definitions: 0 as given, 1 by
// increasing RA, -1 by decreasing RA, 2 by decreasing declination, -2 by
// increasing declination.
std::vector<TdfObject> sorted_tdf_objects(std::vector<TdfObject> objects, int sort);

// The bytes of a data file of the objects, in the order given: text lines
// (LF), records of TDF_WRITER_RECORD_LENGTH bytes, or a compressed text file.
std::vector<uint8_t> tdf_data_file(const std::vector<TdfObject>& objects, TdfRecordForm form);

// What a definition written by tdf_definition says beyond the columns.
struct TdfDefinitionText {
  std::string title;
  std::string data_file;
  int shown = 1;
  int sort = 0;
  TdfRecordForm form = TDF_TEXT_RECORDS;
  std::string type = "type 4";  // the "type" line
  std::string prefix;           // "pref" text, none when empty
  std::vector<std::string> extra_lines;  // written before "end" (options, templates)
};

// The text of one definition in the writer's columns, ending with "end".
std::string tdf_definition(const TdfDefinitionText& d);

}  // namespace datagen
