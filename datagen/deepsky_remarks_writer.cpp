/*
 * Builds, in memory, fixed-width catalogue records and the index and data files that hold them.
 * Most record functions turn numbers into text with the small format helpers, lay the required
 * texts out through fixed_fields, then add optional values with put only when they are present, so
 * that a missing value stays blank. Angles go through sexagesimal, which drops the sign, so
 * callers write it themselves. The byte functions join finished records, or place them at computed
 * offsets with blank filling between. Only write_rc3_fixed_files touches the disk; the others
 * return their result.
 */
#include "datagen/deepsky_remarks_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "datagen/compressed_text_writer.h"
#include "platform/files/bytes.h"

namespace datagen {

namespace {

std::string format(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}
// Taking a long lets callers pass an int as well: it is widened to what the "%ld" formats expect.
std::string format_long(const char* f, long v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// hh mm ss.s of hours (or dd mm ss of degrees) with the rounding carried.
void sexagesimal(double value, int tenths_digits, int* a, int* b, double* c) {
  const double scale = tenths_digits ? 36000.0 : 3600.0;
  // Rounding to the smallest unit comes before splitting, so a carry reaches every part: 1.99999
  // degrees is 7199.96 seconds, rounds to 7200 and gives 2 0 0, not 1 59 60. With tenths the unit
  // is 0.1 s: 12.5 hours is 450000, and a minute is 36000 / 60 = 600 units, giving 12 30 0.0.
  const long total = std::lround(std::fabs(value) * scale);
  const long per_unit = static_cast<long>(scale);
  *a = static_cast<int>(total / per_unit);
  *b = static_cast<int>(total % per_unit / (per_unit / 60));
  *c = static_cast<double>(total % (per_unit / 60)) / (tenths_digits ? 10.0 : 1.0);
}

// "+ddmmss" of degrees.
std::string dec_dms(double degrees) {
  int d, m;
  double s;
  sexagesimal(degrees, 0, &d, &m, &s);
  char b[16];
  // The sign comes from the value itself, because the whole degrees may be 0: -0.5 gives
  // "-003000".
  std::snprintf(b, sizeof b, "%c%02d%02d%02d", degrees < 0 ? '-' : '+', d, m, static_cast<int>(s));
  return b;
}

// A fraction written from its point: ".05".
std::string fraction(double v) {
  std::string s = format("%.2f", v);
  // Only a leading zero is dropped, so a value that rounds to 1 or more keeps its whole part: 0.05
  // gives ".05", 1.2 gives "1.20".
  if (s[0] == '0') s.erase(0, 1);
  return s;
}

// Overwrites in place and never lengthens the record: characters past its end are dropped, and a
// column beyond the end writes nothing. Nothing is cut at the next field, so callers limit the
// text themselves where it matters.
void put(std::string& record, size_t column, const std::string& text) {
  for (size_t i = 0; i < text.size() && column + i < record.size(); ++i) record[column + i] = text[i];
}

}  // namespace

// Fields are written in list order, so where two overlap the later one wins. The result has
// exactly `length` characters whatever the texts are.
std::string fixed_fields(size_t length, const std::vector<std::pair<size_t, std::string>>& fields) {
  std::string record(length, ' ');
  for (const auto& [column, text] : fields) put(record, column, text);
  return record;
}

// ---------------------------------------------------------------- PGC and RC3

std::string pgc_record(const PgcGalaxy& g, PgcLayoutKind layout, int edition) {
  const std::string name = format_long("PGC %ld", g.number);
  if (layout == PGC_SHORT) {
    int h, m, d, dm;
    double s, ds;
    sexagesimal(g.ra_hours, 1, &h, &m, &s);
    sexagesimal(g.dec_degrees, 0, &d, &dm, &ds);
    char ra[24];
    std::snprintf(ra, sizeof ra, "%02d%02d%04.1f", h, m, s);
    std::string r = fixed_fields(607, {{0, name}, {12, ra}, {20, dec_dms(g.dec_degrees)}, {30, g.type}});
    if (g.magnitude > 0) put(r, 40, format("%5.2f", g.magnitude));
    if (g.log_diameter > 0) put(r, 109, format("%4.2f", g.log_diameter));
    if (g.log_error > 0) put(r, 116, fraction(g.log_error));
    // Each identification is cut to 15 of its 16 columns, which keeps a blank between neighbours.
    // The twelfth field starts at 409 + 176 = 585 and its text ends at 599, just before the RC3
    // number at 600.
    for (size_t k = 0; k < g.ids.size() && k < 12; ++k) put(r, 409 + 16 * k, g.ids[k].substr(0, 15));
    if (g.rc3 > 0 && edition < 7) put(r, 600, format_long("%-7ld", g.rc3));
    return r;
  }
  const bool long_layout = layout == PGC_LONG;
  const size_t length = long_layout ? 1275 : edition < 7 ? 975 : 1055;
  // The long layout moves the position, diameter and error fields 10 columns to the right; name,
  // type and magnitude stay where they are.
  const size_t shift = long_layout ? 10 : 0;
  std::string r = fixed_fields(length, {{0, name}, {20, g.type}});
  if (g.magnitude > 0) put(r, 30, format("%5.2f", g.magnitude));
  put(r, 48 + shift, format("%10.6f", g.ra_hours));
  // The forced sign keeps dec at ten characters, as in "+41.269000", so it fills its field right
  // behind the RA, which ends one column before.
  put(r, 58 + shift, format("%+10.6f", g.dec_degrees));
  if (g.log_diameter > 0) put(r, 158 + shift, format("%9.2f", g.log_diameter));
  if (g.log_error > 0) put(r, 174 + shift, fraction(g.log_error));
  const size_t first = long_layout ? 749 : 649, width = long_layout ? 26 : 20;
  // The count must agree with the record length and the RC3 column. Before edition 7, 16 fields of
  // 20 from 649 end at 969, where the RC3 number takes the last 6 of 975 characters. In the other
  // two layouts 19 fields end at 1029 or 1243, one field width before the RC3 number.
  const size_t count = long_layout ? 19 : edition < 7 ? 16 : 19;
  for (size_t k = 0; k < g.ids.size() && k < count; ++k) put(r, first + width * k, g.ids[k].substr(0, width - 1));
  if (g.rc3 > 0) put(r, long_layout ? 1269 : edition < 7 ? 969 : 1049, format_long("%-6ld", g.rc3));
  return r;
}

// Entry i takes the four bytes from 4 * i, in the order given; nothing is sorted here, so the
// caller's order is the file's order.
std::vector<uint8_t> pgc_index_bytes(const std::vector<uint32_t>& numbers) {
  std::vector<uint8_t> bytes(numbers.size() * 4);
  for (size_t i = 0; i < numbers.size(); ++i) put_le(bytes.data() + 4 * i, numbers[i], 4);
  return bytes;
}

std::string rc3_fixed_record(int ra_h, int ra_m, double ra_s, const std::string& dec, const std::string& name,
                             const std::string& type, double log_diameter, double log_error) {
  char ra[24];
  // The zero-padded "%04.1f" keeps the seconds at four characters, so RA fills columns 0 to 7 and
  // leaves a blank before dec: 0 h 42 m 5.5 s gives "004205.5".
  std::snprintf(ra, sizeof ra, "%02d%02d%04.1f", ra_h, ra_m, ra_s);
  std::string r = fixed_fields(432, {{0, ra}, {9, dec}, {16, name}, {28, type}});
  if (log_diameter > 0) put(r, 42, format("%4.2f", log_diameter));
  if (log_error > 0) put(r, 47, format("%4.2f", log_error));
  return r;
}

// Unlike the fixed record, zero does not mean absent here: both magnitudes and the velocity are
// written whatever their value, so 0 appears as " 0.00".
std::string rc3_new_record(const std::string& name, const std::string& pgc, const std::string& type, double bt,
                           double bv, long velocity) {
  return fixed_fields(365, {{0, name},
                            {16, pgc},
                            {26, type},
                            {40, format("%5.2f", bt)},
                            {46, format("%5.2f", bv)},
                            {52, format_long("%7ld", velocity)}});
}

// Groups the records by file number first, then writes each file once. Numbers below 1 are
// skipped. A failed write stops the loop, and files written before it remain.
bool write_rc3_fixed_files(const std::filesystem::path& root, const std::map<long, std::string>& records) {
  std::map<long, std::vector<uint8_t>> files;
  for (const auto& [r, text] : records) {
    if (r < 1) continue;
    std::vector<uint8_t>& file = files[(r - 1) / 1200];
    // Record 1200 is the last slot of file 0, at 1199 * 432 = 517968; record 1201 starts file 1 at
    // offset 0.
    const size_t at = static_cast<size_t>((r - 1) % 1200) * 432;
    // Growing with blanks turns skipped numbers into blank records and pads a text shorter than
    // 432. A file ends at its highest record, not at a full 1200.
    if (file.size() < at + 432) file.resize(at + 432, ' ');
    std::copy_n(text.begin(), std::min<size_t>(text.size(), 432), file.begin() + static_cast<long>(at));
  }
  for (const auto& [k, bytes] : files) {
    char name[16];
    std::snprintf(name, sizeof name, "rc39b.%02ld", k);
    if (!write_data_file((root / "galaxies" / "rc3" / name).string(), bytes)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- NGC 2000, SAC

namespace {

std::string sac_object(const SacObject& o) {
  char b[16];
  std::snprintf(b, sizeof b, o.ic ? "IC %4d" : "NGC %4d", o.number);
  return b;
}

}  // namespace

// Only the description and notes are cut here, to 50 characters (105 to 154) and 96 (155 to the
// end). The other texts must already fit their columns, or they run into the next field.
std::string sac72_record(const SacObject& o) {
  return fixed_fields(251, {{0, sac_object(o)},
                            {10, o.other},
                            {28, o.type},
                            {33, o.constellation},
                            {36, o.ra},
                            {43, o.dec},
                            {49, o.magnitude},
                            {57, o.chart},
                            {62, o.size},
                            {70, o.size_min},
                            {81, o.kind},
                            {105, o.description.substr(0, 50)},
                            {155, o.notes.substr(0, 96)}});
}

// This layout has no place for the type, constellation and sizes of the object, so they are left
// out. The cuts keep the description out of column 130 and the class out of column 138.
std::string sac60_record(const SacObject& o) {
  return fixed_fields(238, {{0, sac_object(o)},
                            {18, o.other.substr(0, 18)},
                            {47, o.ra},
                            {55, o.dec},
                            {62, o.magnitude},
                            {68, o.chart},
                            {80, o.description.substr(0, 50)},
                            {131, o.kind.substr(0, 7)},
                            {165, o.notes.substr(0, 72)}});
}

// Works in two passes: it first gives each object a slot, then joins the slots. An empty string
// marks a free slot, so when two objects meet, the one earlier in the list keeps the computed
// place and the later one moves on.
std::vector<uint8_t> sac_file_bytes(const std::vector<SacObject>& objects, bool version_72) {
  const size_t length = version_72 ? 251 : 238;
  std::vector<std::string> records;
  for (const SacObject& o : objects) {
    // Multiplying before the integer division keeps the proportion: NGC 1976 gives 1975 * 8162 /
    // 7839 = 2056, plus 922 is record 2978; IC 434 gives 424 * 246 / 5328 = 19, plus 560 is record
    // 579. IC 1 to 9 make a small negative product that truncates to 0, so they start at 560.
    size_t at = static_cast<size_t>(o.ic ? (o.number - 10) * 246L / 5328 + 560 : (o.number - 1) * 8162L / 7839 + 922);
    while (at < records.size() && !records[at].empty()) ++at;
    if (records.size() <= at) records.resize(at + 1);
    records[at] = version_72 ? sac72_record(o) : sac60_record(o);
  }
  std::vector<uint8_t> bytes;
  for (std::string& r : records) {
    // Unused slots are empty strings and become blank records here, which keeps every record at
    // its number times the length.
    r.resize(length, ' ');
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  return bytes;
}

std::vector<uint8_t> ngc2cats_bytes(const std::map<long, std::pair<int, long>>& entries) {
  // The map is ordered, so its last key is the largest and sets the size. Numbers without an entry
  // stay zero words, and an empty map still gives one zero word.
  const long last = entries.empty() ? 0 : entries.rbegin()->first;
  std::vector<uint8_t> bytes(static_cast<size_t>(last + 1) * 4, 0);
  for (const auto& [n, entry] : entries) {
    if (n < 0) continue;
    // The number is masked to 24 bits so that it cannot spill into the kind: kind 1 with number
    // 2557 gives 0x010009FD.
    const uint32_t word = static_cast<uint32_t>(entry.first) << 24 | (static_cast<uint32_t>(entry.second) & 0xFFFFFF);
    put_le(bytes.data() + 4 * n, word, 4);
  }
  return bytes;
}

// ---------------------------------------------------------------- UGC, MCG, ESO

std::string ugc_record(const UgcGalaxy& g) {
  int h, m, d, dm;
  double s, ds;
  sexagesimal(g.ra_hours, 1, &h, &m, &s);
  sexagesimal(g.dec_degrees, 0, &d, &dm, &ds);
  char ra[16], dec[16];
  // Seconds become a decimal of the minute: 0 h 40 m 30 s gives "0040.5". Dec keeps whole minutes
  // and drops its seconds without rounding.
  std::snprintf(ra, sizeof ra, "%02d%04.1f", h, m + s / 60.0);
  std::snprintf(dec, sizeof dec, "%c%02d%02d", g.dec_degrees < 0 ? '-' : '+', d, dm);
  std::string r = fixed_fields(UGC_RECORD_LENGTH, {{0, "UGC"},
                                    {4, format_long("%5ld", g.number)},
                                    {9, std::string(1, g.component)},
                                    {10, ra},
                                    {16, dec},
                                    {22, g.other.substr(0, 15)},
                                    {52, g.type.substr(0, 7)}});
  // The two sizes are joined because their fields touch: six characters from 38, then five from
  // 44. The minor size is written whenever the major one is known.
  if (g.red_major > 0) put(r, 38, format("%6.2f", g.red_major) + format("%5.2f", g.red_minor));
  // An angle of 0 is a real value, so absence is marked by a negative number, not by zero as for
  // sizes and magnitude.
  if (g.pa >= 0) put(r, 49, format_long("%3ld", g.pa));
  if (g.magnitude > 0) put(r, 64, format("%5.1f", g.magnitude));
  if (g.blue_major > 0) put(r, 69, format("%6.1f", g.blue_major) + format("%5.2f", g.blue_minor));
  return r;
}

// The remainders hold the parts to 2, 2 and 3 digits, so the key is always 13 characters: ten of
// designation, a blank, CR and LF. Zone 7, field 2, number 16 starts with "+07-02-016"; only the
// zone gives a sign, and zone 0 counts as positive.
std::string mcg_index_key(int zone, int field, int number) {
  char key[40];
  std::snprintf(key, sizeof key, "%c%02d-%02d-%03d \r\n", zone < 0 ? '-' : '+', std::abs(zone) % 100,
                std::abs(field) % 100, std::abs(number) % 1000);
  return key;
}

std::string mcg_record(int zone, int field, int number, const std::string& name, double ra_hours, double dec_degrees,
                       const std::string& magnitude, const std::string& description) {
  int h, m, d, dm;
  double s, ds;
  sexagesimal(ra_hours, 0, &h, &m, &s);
  sexagesimal(dec_degrees, 0, &d, &dm, &ds);
  char ra[16], dec[16];
  std::snprintf(ra, sizeof ra, "%02d%02d%02d", h, m, static_cast<int>(s));
  std::snprintf(dec, sizeof dec, "%c%02d%02d", dec_degrees < 0 ? '-' : '+', d, dm);
  // The first ten characters of the index key are the designation without its line end, so record
  // and index agree. With "MCG " in front it fills columns 0 to 13, and the name follows directly.
  return fixed_fields(377, {{0, "MCG " + mcg_index_key(zone, field, number).substr(0, 10)},
                            {14, name.substr(0, 9)},
                            {24, ra},
                            {31, dec},
                            {36, magnitude},
                            {43, description}});
}

std::string eso_record(const EsoGalaxy& g) {
  int h, m, d, dm;
  double s, ds;
  sexagesimal(g.ra_hours, 0, &h, &m, &s);
  sexagesimal(g.dec_degrees, 0, &d, &dm, &ds);
  char ra[16], dec[16];
  std::snprintf(ra, sizeof ra, "%02d%02d%02d", h, m, static_cast<int>(s));
  // Dec carries tenths of a minute instead of seconds: 30 degrees 15 minutes 30 seconds south
  // gives "-3015.5".
  std::snprintf(dec, sizeof dec, "%c%02d%04.1f", g.dec_degrees < 0 ? '-' : '+', d, dm + ds / 60.0);
  std::string r = fixed_fields(190, {{0, ra},
                                     {6, dec},
                                     {14, format_long("%7ld", g.field)},
                                     {21, format_long("%7ld", g.number)},
                                     {28, g.name.substr(0, 13)},
                                     {89, g.type.substr(0, 26)},
                                     {116, g.remarks.substr(0, 26)}});
  // Zero is written as "000"; only a negative size leaves the field blank. The remainder keeps
  // three digits, so 25 tenths gives "025".
  if (g.major_tenths >= 0) put(r, 73, format_long("%03ld", g.major_tenths % 1000));
  if (g.minor_tenths >= 0) put(r, 77, format_long("%03ld", g.minor_tenths % 1000));
  if (g.pa >= 0) put(r, 81, format_long("%3ld", g.pa));
  if (g.magnitude > 0) put(r, 176, format("%6.1f", g.magnitude));
  return r;
}

// ---------------------------------------------------------------- nebulae and clusters

std::vector<uint8_t> fits_table_bytes(const std::vector<std::string>& records, size_t record_length,
                                      size_t header_bytes) {
  // The header starts all blank, so whatever the cards do not cover stays blanks. A header size of
  // 0 gives the records alone.
  std::vector<uint8_t> bytes(header_bytes, ' ');
  const char* cards[] = {"SIMPLE  =                    T", "BITPIX  =                    8", "NAXIS   =                    0",
                         "EXTEND  =                    T", "END"};
  size_t at = 0;
  for (const char* card : cards) {
    const std::string c(card);
    // A card that would not fit whole is left out along with those after it; all five need 400
    // bytes.
    if (at + 80 > header_bytes) break;
    std::copy(c.begin(), c.end(), bytes.begin() + static_cast<long>(at));
    at += 80;
  }
  for (const std::string& r : records) {
    std::string record = r.substr(0, record_length);
    record.resize(record_length, ' ');
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

// The last line gets its CR LF too, and an empty list gives no bytes.
std::vector<uint8_t> text_lines_bytes(const std::vector<std::string>& lines) {
  std::vector<uint8_t> bytes;
  for (const std::string& l : lines) {
    bytes.insert(bytes.end(), l.begin(), l.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  return bytes;
}

// Columns 4 to 9 stay blank here, while nebula_member_line puts the object's id and the "m" there;
// that tells the two kinds of line apart.
std::string nebula_list_line(long id, const std::string& name, const std::string& type, double size,
                             double magnitude) {
  std::string r = fixed_fields(77, {{0, format_long("%4ld", id)}, {10, type.substr(0, 11)}, {63, name.substr(0, 14)}});
  if (size > 0) put(r, 22, format("%6.1f", size));
  if (magnitude > 0) put(r, 29, format("%5.1f", magnitude));
  return r;
}

std::string nebula_member_line(long id, long object_id, const std::string& text) {
  return fixed_fields(85, {{0, format_long("%4ld", id)}, {4, format_long("%4ld", object_id)}, {8, "m"},
                           {70, text.substr(0, 15)}});
}

std::string pk2_line(const std::string& pk, const std::string& name, char catalogue, int number) {
  std::string r = fixed_fields(60, {{0, pk.substr(0, 10)}, {11, name.substr(0, 20)}, {45, std::string(1, catalogue)}});
  // The number is left-aligned, and 0 leaves its field blank.
  if (number > 0) put(r, 48, format_long("%-6ld", number));
  return r;
}

std::string globular_line(int number, const std::string& name, const std::string& other, double magnitude,
                          double absolute, double size, double concentration, double blue) {
  std::string r = fixed_fields(113, {{0, format_long("%ld", number)}, {11, name.substr(0, 8)}, {20, other.substr(0, 20)}});
  // These two are tested against zero, not for being positive, because magnitudes can be negative:
  // an absolute magnitude of -7.35 gives " -7.35". Exactly 0 counts as unknown.
  if (magnitude != 0) put(r, 42, format("%5.2f", magnitude));
  if (absolute != 0) put(r, 48, format("%6.2f", absolute));
  if (size > 0) put(r, 69, format("%4.1f", size));
  if (concentration > 0) put(r, 97, format("%4.1f", concentration));
  if (blue > 0) put(r, 109, format("%-4.1f", blue));
  return r;
}

// The numbers before the log age are written without padding, so they start exactly at their
// columns. The caller chooses the length; fields beyond it are dropped.
std::string open_cluster_record(size_t length, int number, const std::string& name, int distance, double reddening,
                                double diameter, double log_age) {
  std::string r = fixed_fields(length, {{0, format_long("%ld", number)}, {6, name.substr(0, 18)}});
  if (distance > 0) put(r, 25, format_long("%ld", distance));
  if (reddening > 0) put(r, 32, format("%.2f", reddening));
  if (diameter > 0) put(r, 39, format("%.1f", diameter));
  if (log_age > 0) put(r, 76, format("%4.2f", log_age));
  return r;
}

// ---------------------------------------------------------------- plates and features

std::string plate_record(size_t length, const std::string& plate, const std::string& date,
                         const std::string& emulsion, int exposure, const std::string& ra, const std::string& dec) {
  // The texts are cut to the full width of their fields, with no blank kept between them. The
  // exposure is not cut and has five columns, 21 to 25, before RA.
  return fixed_fields(length, {{0, plate.substr(0, 6)},
                               {6, date.substr(0, 10)},
                               {16, emulsion.substr(0, 5)},
                               {21, format_long("%ld", exposure)},
                               {26, ra.substr(0, 10)},
                               {36, dec.substr(0, 10)}});
}

namespace {

// Unlike put, this grows the buffer, filling any gap with blanks, so records can arrive in any
// order. The record is padded to its full length first and so replaces everything in its slot.
void place(std::vector<uint8_t>& bytes, size_t at, const std::string& record, size_t length) {
  if (bytes.size() < at + length) bytes.resize(at + length, ' ');
  std::string r = record.substr(0, length);
  r.resize(length, ' ');
  std::copy(r.begin(), r.end(), bytes.begin() + static_cast<long>(at));
}

}  // namespace

namespace {

// A plate catalogue: a header, then the two records of field f at
// first(f) and first(f) + second bytes.
std::vector<uint8_t> plate_catalogue(const std::map<int, std::pair<std::string, std::string>>& fields, size_t header,
                                     size_t length, size_t (*first)(size_t), size_t second) {
  // The header is blank. Field numbers below 1 are skipped, since the offset formulas count from 1
  // and would point before the first record.
  std::vector<uint8_t> bytes(header, ' ');
  for (const auto& [f, records] : fields) {
    if (f < 1) continue;
    const size_t at = first(static_cast<size_t>(f));
    place(bytes, at, records.first, length);
    place(bytes, at + second, records.second, length);
  }
  return bytes;
}

}  // namespace

std::vector<uint8_t> south_plate_catalogue(const std::map<int, std::pair<std::string, std::string>>& fields) {
  // Field 1 starts at 90 - 52 = 38, right after the header. The distance 80460 is 894 * 90, so all
  // first records come before the second ones, and field 895 would land on the second record of
  // field 1.
  return plate_catalogue(fields, 38, 90, [](size_t f) { return f * 90 - 52; }, 80460);
}

std::vector<uint8_t> possi_plate_catalogue(const std::map<int, std::pair<std::string, std::string>>& fields) {
  // Here the two records of a field lie side by side: 258 is 2 * 129, so field 1 has its pair at
  // 99 and 228, and field 2 starts at 357.
  return plate_catalogue(fields, 99, 129, [](size_t f) { return f * 258 - 159; }, 129);
}

// The description is appended behind the 101 fixed columns, not put into them, so it is never cut
// and the line length varies. The name is cut after 95 characters.
std::string feature_line(const std::string& name, const std::string& description) {
  return fixed_fields(101, {{6, name}}) + description;
}

}  // namespace datagen
