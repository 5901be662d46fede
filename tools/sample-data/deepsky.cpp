/*
 * Turns an SQLite table of deep-sky objects into the sample's chart files. read_openngc fills a
 * list with one object per row, and that list is the only thing passed on to the two writers,
 * which can then run in either order. write_sample_deepsky sorts each object into several
 * collections in one pass (map tiles, number records, Messier places, cross-references, nebula
 * list) and writes them at the end. write_sample_messier_catalogue makes a separate catalogue of
 * the Messier objects alone. Positions stay in degrees in the list, and each writer converts them
 * to the units of its own format.
 */
#include "tools/sample-data/deepsky.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "catalogues/deepsky/ngc2000_nebula_layers.h"
#include "catalogues/deepsky/variable_deepsky_layer.h"
#include "datagen/compressed_text_writer.h"
#include "datagen/deepsky_remarks_writer.h"
#include "datagen/deepsky_writer.h"
#include "datagen/user_catalogue_writer.h"
#include "ephix/angles.h"

namespace sample_data {

namespace {

constexpr double kRadian = angles::RADIANS_PER_DEGREE;
// The index of a letter is its multiplier in the code: the blank at 0 stands for no suffix, A is 1
// and S is 7.
constexpr char kRevisedSuffixes[] = " ABCDEFS";
// The revised-list object codes start here; (code - 31) mod 11 is the type.
constexpr int kRevisedCode = 31;

// "NGC1976", "IC0434A": catalogue, number and suffix.
void parse_identifier(const char* id, OpenNgcObject* o) {
  // Stays null for any other catalogue, which leaves the number and suffix as they were;
  // write_sample_deepsky passes over objects whose number is not positive, except as Messier
  // places.
  const char* p = nullptr;
  if (std::strncmp(id, "NGC", 3) == 0) p = id + 3;
  else if (std::strncmp(id, "IC", 2) == 0) p = id + 2, o->ic = true;
  if (!p) return;
  char* end = nullptr;
  // Base 10 is given because the numbers are padded with zeros: "IC0434A" gives 434 and leaves end
  // at the "A".
  o->number = int(std::strtol(p, &end, 10));
  if (end && *end) {
    o->suffix = *end;
    // More than one character after the number cannot be held in suffix, so the flag keeps such an
    // object from passing for the one with the single letter.
    o->long_suffix = end[1] != '\0';
  }
}

// The revised-list code of an object: its type digit and suffix.
int revised_code(const OpenNgcObject& o) {
  // Digit 0 has returned before the table is read. A nebula with suffix A has digit 3 and so type
  // 2, giving 31 + 11 * 1 + 2 = 44.
  static constexpr int kTypeOfDigit[6] = {0, 4, 5, 2, 3, 1};  // digit -> (code - 31) mod 11
  const int digit = openngc_symbol_digit(o.kind);
  if (digit == 0) return 0;
  int letter = 0;
  if (o.suffix) {
    // The search starts after the blank, so a blank suffix is not accepted as a letter; the index
    // is still counted from the blank, which makes A 1 and not 0.
    const char* at = std::strchr(kRevisedSuffixes + 1, o.suffix);
    if (!at || o.long_suffix) return 0;
    letter = int(at - kRevisedSuffixes);
  }
  return kRevisedCode + 11 * letter + kTypeOfDigit[digit];
}

}  // namespace

// Nebulae and supernova remnants share digit 3. The result indexes kTypeOfDigit and kTypes, so a
// new digit needs an entry in both; 0 keeps an object out of the map tiles.
int openngc_symbol_digit(int kind) {
  switch (kind) {
    case 3: return 1;
    case 4: return 2;
    case 5:
    case 7: return 3;
    case 6: return 4;
    case 8: return 5;
    default: return 0;
  }
}

bool read_openngc(const std::string& path, std::vector<OpenNgcObject>* out, std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    *error = "cannot open " + path;
    // SQLite can hand back a connection even when opening fails, so it is closed here too.
    sqlite3_close(db);
    return false;
  }
  const char* sql =
      "SELECT type, ra, dec, magnitude, name, catalog_identifier, major_axis, minor_axis, position_angle, long_name "
      "FROM cat";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    *error = path + ": " + sqlite3_errmsg(db);
    // Closed only after the message has been copied, since sqlite3_errmsg reads it from the
    // connection.
    sqlite3_close(db);
    return false;
  }
  // Reads the current row of st and puts the given default in place of NULL, which SQLite would
  // otherwise turn into 0. Column numbers follow the order of the SELECT.
  auto real = [&](int column, double none) {
    return sqlite3_column_type(st, column) == SQLITE_NULL ? none : sqlite3_column_double(st, column);
  };
  while (sqlite3_step(st) == SQLITE_ROW) {
    OpenNgcObject o;
    o.kind = sqlite3_column_int(st, 0);
    o.ra = real(1, 0.0);
    o.dec = real(2, 0.0);
    o.magnitude = real(3, 0.0);
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
    const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(st, 5));
    // The blank is required, so "M 42" gives 42 while other names that merely begin with M are
    // passed over.
    if (name && name[0] == 'M' && name[1] == ' ') o.messier = std::atoi(name + 2);
    if (id) parse_identifier(id, &o);
    o.major = real(6, 0.0);
    o.minor = real(7, 0.0);
    // An angle of 0 is a real direction, so -1 marks a missing one.
    o.pa = real(8, -1.0);
    if (name) o.name = name;
    if (const auto* long_name = reinterpret_cast<const char*>(sqlite3_column_text(st, 9))) o.long_name = long_name;
    out->push_back(o);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (out->empty()) {
    *error = path + " holds no objects";
    return false;
  }
  return true;
}

long pgc_of_long_name(const std::string& long_name) {
  for (size_t at = long_name.find("PGC "); at != std::string::npos; at = long_name.find("PGC ", at + 1)) {
    // The letters must start a word; a match inside a longer word is skipped and the search goes
    // on one character later.
    if (at > 0 && long_name[at - 1] != ' ') continue;
    const long n = std::strtol(long_name.c_str() + at + 4, nullptr, 10);
    if (n > 0) return n;
  }
  return 0;
}

namespace {

// The description of an NGC 2000 record: the object's common name when it
// has one, its kind, its size and its magnitude, so that the information
// text of an object without a catalogue section of its own (a galaxy, the
// sample having no galaxy catalogue) says what it is.
std::string ngc2000_description(const OpenNgcObject& o) {
  std::string out;
  // Without a comma, find gives npos and substr takes the whole name. A first name containing a
  // digit is dropped below as a designation rather than a common name.
  const std::string first = o.long_name.substr(0, o.long_name.find(','));
  if (!first.empty() && first.find_first_of("0123456789") == std::string::npos) out = first + "; ";
  switch (o.kind) {
    case 3: out += "open cluster"; break;
    case 4: out += "globular cluster"; break;
    case 5: out += "nebula"; break;
    case 6: out += "planetary nebula"; break;
    case 7: out += "supernova remnant"; break;
    case 8: out += "galaxy"; break;
    default: out += "object"; break;
  }
  char text[64];
  // Returns a copy because both axes are formatted in the same buffer. Axes of 12.3 and 4 come out
  // as "12' x 4.0'".
  const auto size = [&](double arcmin) {
    std::snprintf(text, sizeof text, arcmin >= 10.0 ? "%.0f'" : "%.1f'", arcmin);
    return std::string(text);
  };
  if (o.major > 0.0) {
    out += ", " + size(o.major);
    if (o.minor > 0.0 && o.minor < o.major) out += " x " + size(o.minor);
  }
  if (o.magnitude > 0.0) {
    std::snprintf(text, sizeof text, ", mag %.1f", o.magnitude);
    out += text;
  }
  return out;
}

}  // namespace

bool write_sample_deepsky(const std::string& root, const std::vector<OpenNgcObject>& objects, int edition,
                          std::string* summary) {
  datagen::LmpTileSet large(18, edition), small(10, edition);
  std::vector<datagen::RngcObject> rngc;
  std::vector<datagen::Ngc2000Place> records;
  std::vector<datagen::MessierPlace> messier;
  const OpenNgcObject* ngc5866 = nullptr;
  size_t drawn = 0;
  // The other catalogues of the NGC 2000 numbers, and the nebula list.
  std::map<long, std::pair<int, long>> cross;
  std::vector<std::string> nebula_list;
  for (const OpenNgcObject& o : objects) {
    const double ra = o.ra * kRadian, dec = o.dec * kRadian;
    // Done before the number test below, so a Messier object with no NGC or IC number still gets
    // its place.
    if (o.messier >= 1 && o.messier <= 110) messier.push_back({o.messier, ra, dec});
    if (!o.ic && o.number == 5866 && !o.suffix) ngc5866 = &o;
    if (o.number <= 0) continue;
    // Tenths of a magnitude in one byte: 8.4 becomes 84. The upper limit keeps the rounded value
    // within 255, and 0 means unknown.
    const uint8_t magnitude =
        o.magnitude > 0.0 && o.magnitude < 25.5 ? uint8_t(std::lround(o.magnitude * 10.0)) : uint8_t(0);
    const int digit = openngc_symbol_digit(o.kind);
    if (!o.long_suffix && (o.suffix == 0 || (o.suffix >= 'A' && o.suffix <= 'Z')))
      rngc.push_back({o.ic ? RNGC_IC_BASE + o.number : o.number, ra, dec, digit, o.suffix ? o.suffix : ' ', magnitude});
    if (!o.suffix) {
      static const char* const kTypes[] = {"", "OC", "Gb", "Nb", "Pl", "Gx"};
      records.push_back({o.ic, o.number, ra, dec, kTypes[digit], o.magnitude, ngc2000_description(o)});
      // IC numbers are moved up by 10000 so that they cannot meet NGC numbers in the one map: IC
      // 434 is filed under 10434.
      const long n = o.ic ? 10000L + o.number : o.number;
      const long pgc = pgc_of_long_name(o.long_name);
      if (o.kind == 8 && pgc > 0 && pgc <= 0xFFFFFF) {
        cross[n] = {1, pgc};
      } else if ((o.kind == 5 || o.kind == 7) && o.major > 0.0) {
        // Lines are counted from 1, and the number is taken before the line is appended. The
        // cross-reference stores it, so the list must be written in this order.
        const long line = long(nebula_list.size()) + 1;
        nebula_list.push_back(
            datagen::nebula_list_line(line, o.name, o.kind == 5 ? "Nebula" : "Remnant", o.major, o.magnitude));
        cross[n] = {6, line};
      }
    }
    // Stricter than the record test above: a suffix such as G can enter the rngc list but has no
    // revised code, so that object gets no tile entry.
    const int code = revised_code(o);
    if (code == 0) continue;
    datagen::LmpObject entry{};
    entry.ra = ra, entry.dec = dec;
    entry.b = uint16_t(o.ic ? RNGC_IC_BASE + o.number : o.number);
    entry.size_code = uint8_t(datagen::size_code_for(o.major * 10.0));
    entry.magnitude = magnitude;
    entry.code = uint8_t(code);
    if (digit == 5 && o.major > 0.0) {
      // A galaxy with axes: the minor axis's size code and the position
      // angle in 1/256 of a turn.
      const double minor = o.minor > 0.0 ? o.minor : o.major;
      // A quarter turn, 90 degrees, becomes 64. The mask brings a value rounded up to 256 back to
      // 0, so it cannot spill into the size code in the high byte.
      const int pa = o.pa >= 0.0 ? int(std::lround(o.pa * 256.0 / 360.0)) & 255 : 0;
      entry.a = uint16_t(datagen::size_code_for(minor * 10.0) << 8 | pa);
    }
    // An entry the large set refuses is neither counted nor offered to the small one.
    if (!large.add(entry)) continue;
    ++drawn;
    // The small set takes objects of known magnitude 11.5 or brighter, and Messier objects
    // whatever their magnitude.
    if ((magnitude > 0 && magnitude <= 115) || o.messier) small.add(entry);
  }
  // M102 is NGC 5866 in the cross-reference.
  bool have102 = false;
  for (const auto& m : messier) have102 |= m.number == 102;
  if (!have102 && ngc5866) messier.push_back({102, ngc5866->ra * kRadian, ngc5866->dec * kRadian});

  const std::filesystem::path r(root);
  const size_t rngc_records = datagen::write_rngc(r, rngc);
  // The chain stops at the first failure; files written before it stay, and the summary is left
  // unset.
  if (!large.write(r) || !small.write(r) || rngc_records == 0 || !datagen::write_ngc2000_records(r, records) ||
      !datagen::write_messier_names(r, messier) ||
      !datagen::write_data_file((r / "ngc2000" / "ngc2cats.idx").string(), datagen::ngc2cats_bytes(cross)) ||
      !datagen::write_data_file((r / "nebulae" / "neb.dat").string(), datagen::text_lines_bytes(nebula_list)))
    return false;
  char text[200];
  std::snprintf(text, sizeof text,
                "%zu deep-sky objects (%zu in the wide-field file), %zu NGC 2000 records, %zu Messier places, "
                "%zu cross-catalogue words, %zu nebula-list lines",
                drawn, small.object_count(), rngc_records, messier.size(), cross.size(), nebula_list.size());
  *summary = text;
  return true;
}

bool write_sample_messier_catalogue(const std::string& root, const std::vector<OpenNgcObject>& objects) {
  std::vector<datagen::TdfObject> messier;
  for (const OpenNgcObject& o : objects) {
    if (o.messier < 1 || o.messier > 110) continue;
    datagen::TdfObject t;
    t.name = "M" + std::to_string(o.messier);
    // 15 degrees of right ascension make one hour, so 83.85 degrees becomes 5.59.
    t.ra_hours = o.ra / 15.0;
    t.dec_degrees = o.dec;
    t.magnitude = o.magnitude;
    t.size_arcmin = o.major;
    t.size2_arcmin = o.minor;
    // The -1 of a missing angle becomes 0 here.
    t.pa = o.pa > 0.0 ? o.pa : 0.0;
    switch (o.kind) {
      case 3: t.kind = 'O'; break;
      case 4: t.kind = 'C'; break;
      case 6: t.kind = 'P'; break;
      case 8: t.kind = 'G'; break;
      default: t.kind = 'N'; break;
    }
    messier.push_back(t);
  }
  return datagen::write_data_file(root + "/usercat/messier.dat",
                                  datagen::tdf_data_file(datagen::sorted_tdf_objects(messier, 1), datagen::TDF_TEXT_RECORDS));
}

}  // namespace sample_data
