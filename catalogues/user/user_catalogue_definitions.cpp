/*
 * Reads a text definition that says where the values stand in the records of a data file, then
 * uses it to fetch records and turn them into positions, magnitudes, sizes and names.
 * parse_tdf_definition passes its lines to apply_keyword, which fills a TdfDefinition; when
 * open_tdf_compressed obtains a handle, the record count and length come from the compressed
 * file's header instead. read_tdf_record yields the text of one record and parse_tdf_record
 * converts it by the definition's columns and units. The definition carries the state between
 * calls: it owns the compressed handle and holds the position of the record parsed last in key_ra
 * and key_dec.
 */
#include "catalogues/user/user_catalogue_definitions.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "catalogues/search/compressed_text_records.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"

namespace {

// The lowered copy of a line is this long, so numbers read from that copy must stand within it.
constexpr int kKeywordChars = 19;
// A wider field is cut to this many characters before it is converted.
constexpr int kFieldChars = 79;
constexpr int kCompressedIndexSpan = 1024;

struct FieldKeyword {
  const char* word;
  int field;
};
// The words are four characters long, padded with blanks if need be, because read_field looks for
// the numbers from column 4.
constexpr FieldKeyword kFieldKeywords[] = {
    {"ra h", TDF_RA_H}, {"ra m", TDF_RA_M},   {"ra s", TDF_RA_S},     {"de d", TDF_DE_D}, {"de m", TDF_DE_M},
    {"de s", TDF_DE_S}, {"size", TDF_SIZE},   {"sizm", TDF_SIZE_M},   {"sizs", TDF_SIZE_S}, {"text", TDF_NAME},
    {"siz2", TDF_SIZE2}, {"pa  ", TDF_PA},
};

bool starts(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }

// The line from column n, or "" when it is shorter.
const char* from(const std::string& line, size_t n) { return n < line.size() ? line.c_str() + n : ""; }

// A missing or unreadable number gives 0.
int int_at(const std::string& line, size_t n) { return static_cast<int>(std::strtol(from(line, n), nullptr, 10)); }
double double_at(const std::string& line, size_t n) { return std::strtod(from(line, n), nullptr); }

// Two integers of a text; missing ones are 0.
void two_ints(const char* text, int* a, int* b) {
  // When no number is found, strtol leaves end at the start of the text, so the second call reads
  // the same place and also gives 0.
  char* end = nullptr;
  *a = static_cast<int>(std::strtol(text, &end, 10));
  *b = static_cast<int>(std::strtol(end, nullptr, 10));
}

void two_doubles(const char* text, double* a, double* b) {
  char* end = nullptr;
  *a = std::strtod(text, &end);
  *b = std::strtod(end, nullptr);
}

size_t used_area(const TdfDefinition& d) {
  // One more than its size is counted for a text, for a closing zero byte.
  size_t n = 0;
  for (const std::string* s : {&d.data_file, &d.title, &d.symbol, &d.prefix, &d.definition_file}) n += s->size() + 1;
  return n;
}

// Stores a text of the definition, cut so that all its texts fit the area.
void store_text(TdfDefinition* d, std::string* where, bool* flag, const std::string& text) {
  // The old value of this text is about to be replaced and does not count; where must therefore
  // point at one of the texts of d. If the others leave no room, the text becomes empty but its
  // flag is still set.
  const size_t others = used_area(*d) - (where->size() + 1);
  const size_t room = TDF_STRING_AREA > others + 1 ? TDF_STRING_AREA - others - 1 : 0;
  *where = text.substr(0, room);
  if (flag) *flag = true;
}

// Reads a line of a definition file: at most TDF_DEFINITION_LINE_CHARS
// characters kept, trailing blanks and control characters cut.
bool read_definition_line(std::FILE* file, std::string* line) {
  if (!read_line_capped(file, *line, TDF_DEFINITION_LINE_CHARS)) return false;
  trim_right(*line);
  return true;
}

// A field keyword's start column and width, from column 4.  A start
// column of 0 or below names no column: the field is then absent.
void read_field(TdfDefinition* d, const std::string& key, int field) {
  int column = 0, width = 0;
  two_ints(from(key, 4), &column, &width);
  if (column <= 0 || width <= 0) column = width = 0;
  // The definition counts columns from 1 and the code from 0: "mag 12 4" gives start 11 and width
  // 4.
  d->start[static_cast<size_t>(field)] = column > 0 ? column - 1 : 0;
  d->width[static_cast<size_t>(field)] = width;
}

void apply_keyword(TdfDefinition* d, const std::string& line) {
  // Keywords are matched in lower case on this copy, while texts are taken from the line itself
  // and keep their capitals. The tests that follow do not exclude one another, so one line can set
  // several values.
  std::string key = line.substr(0, kKeywordChars);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const FieldKeyword& k : kFieldKeywords)
    if (starts(key, k.word)) read_field(d, key, k.field);
  // "mag lim" also begins with "mag " and would otherwise be taken for the columns of the
  // magnitude.
  if (starts(key, "mag ") && !starts(key, "mag lim")) read_field(d, key, TDF_MAG);
  // The name columns serve for searching until a "go to" line names others, in whichever order the
  // two come. Unlike start, search_column keeps counting from 1.
  if (starts(key, "text") && d->search_column == 0) {
    int column = 0, width = 0;
    two_ints(from(key, 4), &column, &width);
    if (column > 0 && width > 0) {
      d->search_column = column;
      d->search_width = width;
    }
  }
  if (starts(key, "title ")) store_text(d, &d->title, &d->has_title, std::string(from(line, 6)).substr(0, TDF_TITLE_CHARS));
  if (starts(key, "file ")) {
    // A single letter and a blank before the name tie the line to one language: "file e stars.dat"
    // counts only when the language letter is 'e', "file stars.dat" in any language.
    if (line.size() > 6 && line[6] == ' ') {
      if (std::tolower(static_cast<unsigned char>(line[5])) == LANGUAGE_LETTER)
        store_text(d, &d->data_file, &d->has_data_file, from(line, 7));
    } else {
      store_text(d, &d->data_file, &d->has_data_file, from(line, 5));
    }
  }
  if (starts(key, "pref ")) store_text(d, &d->prefix, &d->has_prefix, from(line, 5));
  if (starts(key, "type ")) {
    if (key.size() > 5 && key[5] == 's') store_text(d, &d->symbol, &d->has_symbol, from(line, 6));
    else d->symbol_type = int_at(line, 5);
  }
  if (starts(key, "color")) d->colour = int_at(line, 5);
  if (starts(key, "shown ")) {
    const int v = int_at(line, 6);
    // The low two bits are the display mode and the next one turns the labels off: 6 means mode 2
    // without labels.
    d->display_mode = v & 3;
    d->labels = (v & 4) ? 0 : 1;
  }
  if (starts(key, "mag lim ")) d->mag_limit = int_at(line, 8);
  if (starts(key, "field ")) two_ints(from(line, 6), &d->smallest_field, &d->largest_field);
  if (starts(key, "sort ")) d->sort = int_at(line, 5);
  if (starts(key, "nlines")) d->record_count = std::max(0, int_at(line, 6));
  // A length of 0, which a negative number also gives, makes read_tdf_record read line by line.
  if (starts(key, "line size ")) d->record_length = std::max(0, int_at(line, 10));
  if (starts(key, "offset ")) d->data_offset = std::max(0, int_at(line, 7));
  // Stored in hours as written; parse_tdf_definition converts the limits once all lines are read.
  if (starts(key, "ralimit ")) two_doubles(from(line, 8), &d->area_low_ra, &d->area_high_ra);
  if (starts(key, "declimit ")) two_doubles(from(line, 9), &d->area_low_dec, &d->area_high_dec);
  if (starts(key, "epoch ")) d->equinox = double_at(line, 6);
  if (starts(key, "toler ")) d->tolerance = double_at(line, 6) * angles::RADIANS_PER_DEGREE;
  if (starts(key, "resize ")) d->resize = double_at(line, 7);
  // The digit selects the entry and the number after it is the unit code; entry 6 is the power of
  // ten that divides the magnitude.
  if (starts(key, "units") && line.size() > 5 && line[5] >= '0' && line[5] <= '6')
    d->units[static_cast<size_t>(line[5] - '0')] = int_at(line, 6);
  if (starts(key, "shutoff ") && line.size() > 8) {
    // The character follows the keyword's blank directly, in its own case, and its column number
    // comes right after it.
    d->shutoff_char = static_cast<signed char>(line[8]);
    d->shutoff_column = int_at(line, 9);
  }
  if (starts(key, "turnon ") && line.size() > 8) {
    d->turnon_char = static_cast<signed char>(line[8]);
    d->turnon_column = int_at(line, 9);
  }
  if (starts(key, "go to ")) two_ints(from(key, 6), &d->search_column, &d->search_width);
  if (starts(key, "goto sp")) d->name_flags |= TDF_SEARCH_COLLAPSE;
  if (starts(key, "goto ca")) d->name_flags |= TDF_SEARCH_UPPER;
  if (starts(key, "label s")) d->name_flags |= TDF_LABEL_COLLAPSE;
  if (starts(key, "align ")) d->alignment = int_at(line, 6);
  if (starts(key, "is geo")) d->geographic = 1;
  if (starts(key, "pm_ra_unit ")) d->pm_ra_unit = double_at(line, 11);
  if (starts(key, "pm_de_unit ")) d->pm_de_unit = double_at(line, 11);
  if (starts(key, "pm_de_sec")) d->pm_per_second = 1;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

size_t skip_blanks(const std::string& s, size_t i) {
  while (i < s.size() && is_blank(s[i])) ++i;
  return i;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int parse_tdf_definition(std::FILE* file, TdfDefinition* def) {
  *def = TdfDefinition{};
  // These defaults cover the whole sky, for definitions that set no limits.
  def->area_low_ra = 0.0;
  def->area_high_ra = 24.0;
  def->area_low_dec = -90.0;
  def->area_high_dec = 90.0;
  // Taken before the first line is read, so it marks where this definition begins in the file.
  def->definition_offset = file ? std::ftell(file) : 0;
  if (def->definition_offset < 0) def->definition_offset = 0;
  if (!file) return -1;
  std::string line;
  // Stays -1 unless an "end" line is met, though what was read until then is kept and converted.
  // Reading stops at "end", leaving the file at the line after it.
  int result = -1;
  while (read_definition_line(file, &line)) {
    if (starts(line, "end")) {
      result = 0;
      break;
    }
    if (line.empty() || line[0] == '#' || static_cast<unsigned char>(line[0]) < 32) continue;
    apply_keyword(def, line);
  }
  // The RA limits in hours become the reversed RA: the upper limit gives
  // the low value.
  const double low_hours = def->area_low_ra, high_hours = def->area_high_ra;
  // Limits of 2 and 5 hours become 19 and 22 hours, in radians. The copies are needed because the
  // first assignment overwrites a value that the second one uses.
  def->area_low_ra = (24.0 - high_hours) * angles::PI / 12.0;
  def->area_high_ra = (24.0 - low_hours) * angles::PI / 12.0;
  def->area_low_dec *= angles::RADIANS_PER_DEGREE;
  def->area_high_dec *= angles::RADIANS_PER_DEGREE;
  return result;
}

std::FILE* open_tdf_data_file(const std::string& name) {
  if (name.empty()) return nullptr;
  // After a leading '!' the name proper starts at the fourth character and goes to open_data_file;
  // with nothing there, no file is opened.
  std::FILE* file = name[0] == '!' ? (name.size() > 3 ? open_data_file(name.substr(3), "rb") : nullptr)
                                   : platform::open_file(name, "rb");
  if (file && refuse_over_size(file, bare_name(name[0] == '!' ? name.substr(3) : name), TDF_DATA_FILE_SIZE_LIMIT)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

void open_tdf_compressed(std::FILE* file, TdfDefinition* def) {
  // The file is rewound and read here, so its position has changed even when it turns out not to
  // be compressed.
  if (!file || std::fseek(file, 0, SEEK_SET) != 0) return;
  uint8_t word[4];
  if (std::fread(word, 1, 4, file) != 4 || get_u32le(word) != TDF_COMPRESSED_MAGIC) return;
  uint32_t header[2] = {0, 0};
  CompressedTextHandle* h = open_compressed_text(file, kCompressedIndexSpan, header);
  if (!h) return;
  // An earlier handle is released only now, when the new one exists; on the returns above the
  // definition is unchanged.
  close_tdf_compressed(def);
  def->compressed = h;
  // The header words are unsigned, and larger values are capped to fit the signed fields.
  def->record_count = header[0] > INT32_MAX ? INT32_MAX : static_cast<int32_t>(header[0]);
  def->record_length = header[1] > INT32_MAX ? INT32_MAX : static_cast<int32_t>(header[1]);
}

void close_tdf_compressed(TdfDefinition* def) {
  // Clearing the pointer afterwards makes a second close harmless.
  if (def->compressed) MEM_FREE(def->compressed);
  def->compressed = nullptr;
}

// Leading blanks go and a run of spaces becomes one, at the end too: "  M  31 " gives "M 31 ".
std::string collapse_blanks(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  size_t i = skip_blanks(in, 0);
  bool blank = false;
  for (; i < in.size(); ++i) {
    if (in[i] == ' ') {
      blank = true;
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += in[i];
  }
  if (blank) out += ' ';
  return out;
}

int parse_tdf_record(TdfDefinition* def, const std::string& record, TdfRecordValues* values, std::string* name) {
  *values = TdfRecordValues{};
  if (name) name->clear();
  const auto& start = def->start;
  const auto& width = def->width;
  // A record that ends before the start of a position field is refused; a missing magnitude, size
  // or name is accepted.
  for (int i = 0; i <= TDF_DE_S; ++i)
    if (width[static_cast<size_t>(i)] > 0 && record.size() < static_cast<size_t>(start[static_cast<size_t>(i)]))
      return -1;
  const bool geo = def->geographic != 0;
  double ra = 0.0, dec = 0.0;
  bool west = false, south = false;
  for (int i = 0; i <= TDF_PA; ++i) {
    const size_t at = static_cast<size_t>(start[static_cast<size_t>(i)]);
    const int w = width[static_cast<size_t>(i)];
    if (w <= 0 || at >= record.size()) continue;
    // The copy stops at the record's end.
    const std::string field = record.substr(at, std::min(static_cast<size_t>(std::min(w, kFieldChars)), record.size() - at));
    const size_t first = skip_blanks(field, 0);
    // Hours and minutes must begin like a number, while blank seconds count as 0. Declination
    // degrees may begin with a letter for the sign and are checked in their own case below.
    if (i <= TDF_DE_S && i != TDF_DE_D && !geo) {
      const bool seconds = i == TDF_RA_S || i == TDF_DE_S;
      if (first >= field.size()) {
        if (!seconds) return -1;
      } else {
        const char c = field[first];
        if (!is_digit(c) && c != '.' && c != '-' && c != '+') return -1;
      }
    }
    double value = std::strtod(field.c_str(), nullptr);
    switch (i) {
      case TDF_RA_H: {
        size_t p = first;
        if (geo && p < field.size()) {
          const char c = field[p];
          if (c == 'W' || c == 'w' || c == '-') {
            west = true;
            ++p;
          } else if (c == 'E' || c == 'e' || c == '+') {
            ++p;
          }
          value = std::strtod(field.c_str() + p, nullptr);
        }
        size_t q = p;
        // One sign or point may stand before the first digit, so "-5" and ".5" pass, while a blank
        // field or a lone sign is refused.
        if (q < field.size() && (field[q] == '-' || field[q] == '.' || field[q] == '+')) ++q;
        if (q >= field.size() || !is_digit(field[q])) return -1;
        break;
      }
      case TDF_RA_M:
      // As fractions the parts simply add up: 5 h 30 m gives 5.5.
      case TDF_DE_M: value /= 60.0; break;
      case TDF_RA_S:
      case TDF_DE_S: value /= 3600.0; break;
      case TDF_DE_D: {
        size_t p = first;
        if (p < field.size()) {
          const char c = field[p];
          // The sign is kept aside until minutes and seconds are added. For "-00 30" the degrees
          // are zero and could not carry it, and the result must be -0.5.
          if (c == 'S' || c == 's' || c == '-') {
            south = true;
            ++p;
          } else if (c == 'N' || c == 'n' || c == '+') {
            ++p;
          }
        }
        p = skip_blanks(field, p);
        value = std::strtod(field.c_str() + p, nullptr);
        if (p < field.size() && field[p] == '.') ++p;
        if (p >= field.size() || !is_digit(field[p])) return -1;
        break;
      }
      case TDF_SIZE: values->size = value; break;
      case TDF_SIZE_M: values->size += value / 60.0; break;
      case TDF_SIZE_S: values->size += value / 3600.0; break;
      // With a units entry of 2, a field of 1234 gives 12.34.
      case TDF_MAG: values->magnitude = value / std::pow(10.0, def->units[6]); break;
      case TDF_NAME:
        if (name) {
          std::string n = field;
          trim_right(n);
          n.erase(0, skip_blanks(n, 0));
          if (def->name_flags & TDF_LABEL_COLLAPSE) n = collapse_blanks(n);
          *name = n;
        }
        break;
      case TDF_SIZE2:
        values->size2 = value;
        // The second size has no unit keyword of its own and follows the columns defined for the
        // first.
        if (width[TDF_SIZE_M] > 0) values->size2 /= 60.0;
        if (width[TDF_SIZE_S] > 0) values->size2 /= 3600.0;
        break;
      case TDF_PA: values->pa = value; break;
      default: break;
    }
    if (i <= TDF_DE_S) {
      const int code = def->units[static_cast<size_t>(i)];
      const bool hours = i <= TDF_RA_S;
      // Unit codes: -1 is radians, -2 turns degrees of RA into hours, -3 is milliarcseconds, and a
      // positive n sets n implied decimals, so 523 with code 1 is 52.3.
      if (code == -1) value *= hours ? 12.0 / angles::PI : angles::DEGREES_PER_RADIAN;
      else if (code == -2) value /= 15.0;
      else if (code == -3) {
        // 54000000 milliarcseconds make an hour of RA and 3600000 a degree. A declination field of
        // 324000000 is 90 degrees, which added to the -90 below gives 0.
        value /= hours ? 54000000.0 : 3600000.0;
        // Milliarcseconds of declination count from the south pole.
        if (!hours) dec = -90.0;
      } else if (code > 0) value *= std::pow(10.0, -code);
      if (hours) ra += value;
      else dec += value;
    }
  }
  if (west) ra = -ra;
  // Geographic longitude is in degrees, with west negative, and is wrapped; RA in hours is
  // reversed, 6 h becoming 18 h, in radians.
  if (geo) def->key_ra = angles::wrap_pi(ra * angles::RADIANS_PER_DEGREE);
  else def->key_ra = (24.0 - ra) * angles::PI / 12.0;
  def->key_dec = dec * angles::RADIANS_PER_DEGREE;
  if (south) def->key_dec = -def->key_dec;
  // Precession works on a copy, so key_ra and key_dec keep the catalogue's own equinox while
  // values receives the position for 2000.0.
  double pos[2] = {def->key_ra, def->key_dec};
  if (!geo && def->equinox != 2000.0) ephix::precess_ra_dec(pos, def->equinox, 2000.0);
  values->ra = pos[0];
  values->dec = pos[1];
  if (def->resize == TDF_LOG_SIZES) {
    // The size is the logarithm of tenths of an arcminute: 2 gives 100 / 600 degree, or 10
    // arcminutes. The second value is the logarithm of the axis ratio, so it divides the size just
    // computed.
    values->size = std::pow(10.0, values->size) / 600.0;
    values->size2 = values->size / std::pow(10.0, values->size2);
  } else if (def->resize != 0.0) {
    values->size *= def->resize;
    values->size2 *= def->resize;
  }
  values->size *= angles::RADIANS_PER_DEGREE;
  values->size2 *= angles::RADIANS_PER_DEGREE;
  // Without a second size the object counts as round.
  if (values->size2 == 0.0) values->size2 = values->size;
  return 0;
}

bool read_tdf_record(std::FILE* file, TdfDefinition* def, int n, std::string* record, long* bytes) {
  record->clear();
  *bytes = 0;
  // Only this branch uses n. The other two read on from the file's current place, so the caller
  // has to position the file.
  if (def->compressed) {
    if (n < 0 || (def->record_count > 0 && n >= def->record_count)) return false;
    const size_t length = std::min(static_cast<size_t>(std::max(def->record_length, 0)), TDF_LONGEST_RECORD);
    std::string buffer(std::max<size_t>(length, 1), ' ');
    const int got = read_compressed_record(def->compressed, buffer.data(), length, n);
    if (got < 0) return false;
    // No more than the buffer's length is taken, whatever count comes back.
    record->assign(buffer.data(), std::min(static_cast<size_t>(got), length));
    *bytes = static_cast<long>(record->size());
  } else if (def->record_length > 0) {
    // A record longer than the buffer is cut; the file moves past it all.
    const size_t length = static_cast<size_t>(def->record_length);
    std::string buffer(std::min(length, TDF_LONGEST_RECORD), '\0');
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    if (got == 0) return false;
    buffer.resize(got);
    long skipped = 0;
    if (got == buffer.size() && length > got) {
      const long here = std::ftell(file);
      const long end = platform::file_length(file);
      // The skip ends at the end of the file, so the byte count never includes bytes that are not
      // there.
      skipped = std::min(static_cast<long>(length - got), end > here ? end - here : 0L);
      std::fseek(file, here + skipped, SEEK_SET);
    }
    // A record ends at its first zero byte, as a text does.
    const size_t zero = buffer.find('\0');
    *bytes = static_cast<long>(got) + skipped;
    record->assign(buffer, 0, zero == std::string::npos ? got : zero);
  } else {
    int c = 0;
    long count = 0;
    while ((c = std::fgetc(file)) != EOF) {
      // Dropped characters and the line feed count too, so the total is the distance the file has
      // moved.
      ++count;
      if (c == '\n') break;
      if (record->size() < static_cast<size_t>(TDF_RECORD_CHARS)) record->push_back(static_cast<char>(c));
    }
    // Nothing read means the end of the file; an empty line has its line feed counted and gives an
    // empty record.
    if (count == 0) return false;
    *bytes = count;
    const size_t zero = record->find('\0');
    if (zero != std::string::npos) record->resize(zero);
  }
  // Trimming comes after the byte count is set and does not change it.
  trim_right(*record);
  return true;
}

