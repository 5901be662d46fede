/*
 * Encodes star, double-star and plate data into fixed binary or text layouts. Record encoders
 * place each field at a set offset, and the file encoders put those records at positions derived
 * from catalogue numbers, build indexes that point to them, or group ready-made entries by sky
 * region. Binary numbers are little-endian, while text fields are cut or blank-padded so that
 * neighbours never shift. The functions keep no state between calls, so the record positions given
 * to an index must match the order in which the data file was written.
 */
#include "datagen/star_catalogue_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "catalogues/search/catalogue_readers.h"
#include "catalogues/sky/gsc_regions.h"
#include "datagen/compressed_text_writer.h"
#include "platform/files/bytes.h"

namespace datagen {

namespace {

constexpr size_t kSaoHeaderBytes = 16106;
constexpr long kSaoLastNumber = 258997;
constexpr size_t kPlateHeaderBytes = 28800;
constexpr size_t kPlateRecordBytes = 115;

// Puts text into line at from, cut or blank-padded to width.
void put_text(std::string& line, size_t from, size_t width, const std::string& text) {
  for (size_t i = 0; i < width; ++i) line[from + i] = i < text.size() ? text[i] : ' ';
}

std::string printf_string(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

// Bytes not assigned below, such as byte 43, stay zero. Signed fields are cast to unsigned types
// of the same width, which keeps their bit patterns.
std::vector<uint8_t> encode_ppm_record(const PpmStar& s) {
  std::vector<uint8_t> r(PPM_RECORD_BYTES, 0);
  put_i32le(r.data(), s.ra_ms);
  put_i32le(r.data() + 4, s.dec_cas);
  put_i32le(r.data() + 8, s.sao);
  put_i32le(r.data() + 12, s.hd);
  put_i32le(r.data() + 16, static_cast<int32_t>(s.number));
  put_u16le(r.data() + 20, s.dm);
  put_u16le(r.data() + 22, s.agk_cp);
  put_u16le(r.data() + 24, s.gsc_region);
  put_u16le(r.data() + 26, s.gsc_number);
  put_u16le(r.data() + 28, s.gsc_separation);
  put_u16le(r.data() + 30, static_cast<uint16_t>(s.pm_ra));
  put_u16le(r.data() + 32, static_cast<uint16_t>(s.pm_dec));
  put_u16le(r.data() + 34, s.epoch_ra);
  put_u16le(r.data() + 36, s.epoch_dec);
  // The offset of 20 makes room for bright stars: magnitude 9.5 is stored as 115 and -2.0 as 0.
  // One byte therefore covers -2.0 to 23.5.
  r[38] = static_cast<uint8_t>(std::lround(s.magnitude * 10.0) + 20);
  r[39] = static_cast<uint8_t>(s.spectral.size() > 0 ? s.spectral[0] : ' ');
  r[40] = static_cast<uint8_t>(s.spectral.size() > 1 ? s.spectral[1] : ' ');
  r[41] = s.dm_catalogue;
  r[42] = static_cast<uint8_t>(s.dm_zone);
  r[44] = s.flags;
  r[45] = s.ra_error;
  r[46] = s.dec_error;
  r[47] = s.pm_ra_error;
  r[48] = s.pm_dec_error;
  r[49] = static_cast<uint8_t>(s.agk_zone);
  return r;
}

// The largest number fixes the file's size, and an empty list gives an empty file. If a number
// occurs twice, the later star replaces the earlier.
std::vector<uint8_t> encode_ppm_file(const std::vector<PpmStar>& stars) {
  long last = 0;
  for (const PpmStar& s : stars) last = std::max(last, s.number);
  std::vector<uint8_t> out(PPM_RECORD_BYTES * static_cast<size_t>(last), 0);
  for (long n = 1; n <= last; ++n) put_i32le(out.data() + PPM_RECORD_BYTES * static_cast<size_t>(n - 1), static_cast<int32_t>(n));
  for (const PpmStar& s : stars) {
    // Record n starts at PPM_RECORD_BYTES (n - 1), so a number below 1 would land before the
    // buffer.
    if (s.number < 1) continue;
    const std::vector<uint8_t> r = encode_ppm_record(s);
    std::copy(r.begin(), r.end(), out.begin() + static_cast<long>(PPM_RECORD_BYTES) * (s.number - 1));
  }
  return out;
}

std::vector<uint8_t> encode_sao_record(const SaoRecord& s) {
  std::vector<uint8_t> p(SAO_PACKED_BYTES, 0);
  put_i32le(p.data(), s.ra);
  put_i32le(p.data() + 4, s.dec);
  // The motion occupies the upper 18 bits, so its sign bit becomes that of the word and an
  // arithmetic shift right by 14 recovers it. The shift is done unsigned because the motion can be
  // negative: -1 becomes FFFFC000 hex.
  put_i32le(p.data() + 8, static_cast<int32_t>(static_cast<uint32_t>(s.pm_ra) << 14));
  put_i32le(p.data() + 12, static_cast<int32_t>(static_cast<uint32_t>(s.pm_dec) << 14));
  // Bit 23 is reserved for the HR number, so whatever the caller has there is masked off. HR 9000
  // is stored as 808 with this bit set, since its own field holds just 13 bits.
  uint32_t flags = s.flags & 0x7FFFFF;
  uint32_t hr = s.hr;
  if (hr >= 8192) {
    hr -= 8192;
    flags |= 0x800000;
  }
  // From the low end: 8 bits of the first spectrum character, 11 bits of magnitude, 13 bits of HR
  // number. Masking the magnitude keeps it from spilling into the HR bits.
  const uint32_t w24 = static_cast<uint8_t>(s.spectrum[0]) | (uint32_t(s.magnitude & 0x7FF) << 8) | ((hr & 0x1FFF) << 19);
  put_le(p.data() + 24, w24, 4);
  p[28] = static_cast<uint8_t>(s.spectrum[1]);
  put_u16le(p.data() + 29, s.dm_number);
  p[31] = static_cast<uint8_t>(static_cast<int8_t>(s.dm_zone));
  // The third spectrum character takes the low byte and the 24 flag bits the three above it, which
  // ends the record at byte 36.
  put_le(p.data() + 32, static_cast<uint8_t>(s.spectrum[2]) | (flags << 8), 4);
  return p;
}

std::pair<std::vector<uint8_t>, std::vector<uint8_t>> encode_sao_files(const std::map<long, SaoRecord>& records) {
  std::vector<uint8_t> index(3 * (kSaoLastNumber + 1), 0);
  std::vector<uint8_t> lmp(kSaoHeaderBytes, 0);
  // r counts the records written, not the SAO numbers, so a skipped number leaves no gap in the
  // data. The index gives each number's record position in three bytes; the byte offset is the
  // data header plus SAO_PACKED_BYTES times that position.
  long r = 0;
  for (const auto& [n, record] : records) {
    if (n < 1 || n > kSaoLastNumber) continue;
    put_le(index.data() + 3 * n, static_cast<uint64_t>(r), 3);
    const std::vector<uint8_t> p = encode_sao_record(record);
    lmp.insert(lmp.end(), p.begin(), p.end());
    ++r;
  }
  return {index, lmp};
}

std::vector<uint8_t> encode_number_index(const std::map<long, int32_t>& entries) {
  // The map is ordered, so its last key is the largest. Numbers without an entry hold 0, and an
  // empty map still yields the single slot for number 0.
  const long last = entries.empty() ? 0 : entries.rbegin()->first;
  std::vector<uint8_t> out(4 * (last + 1), 0);
  for (const auto& [n, value] : entries) {
    if (n >= 0) put_i32le(out.data() + 4 * n, value);
  }
  return out;
}

std::vector<uint8_t> encode_ppm_double_index(const std::map<long, int32_t>& entries) {
  std::vector<uint8_t> out;
  // The map's ascending order is what makes the pairs sorted by PPM number.
  for (const auto& [ppm, record] : entries) {
    uint8_t e[8];
    put_i32le(e, static_cast<int32_t>(ppm));
    put_i32le(e + 4, record);
    out.insert(out.end(), e, e + 8);
  }
  return out;
}

// Each table slot holds the number of entries before its region, counted in entries and not bytes,
// so the entries of one file must share one size. With two entries in region 1, none in region 2
// and one in region 3, the table starts 0, 2, 2, 3; equal start and end mark region 2 as empty.
// Regions outside the table's range are not written.
std::vector<uint8_t> encode_region_entry_file(const std::map<int, std::vector<std::vector<uint8_t>>>& entries) {
  std::vector<uint8_t> table(REGION_ENTRY_TABLE_BYTES, 0);
  std::vector<uint8_t> body;
  int32_t count = 0;
  for (int region = 1; region <= GSC_SMALL_REGION_COUNT; ++region) {
    put_i32le(table.data() + 4 * (region - 1), count);
    const auto it = entries.find(region);
    if (it == entries.end()) continue;
    for (const std::vector<uint8_t>& e : it->second) {
      body.insert(body.end(), e.begin(), e.end());
      ++count;
    }
  }
  // This extra slot gives the last region its end.
  put_i32le(table.data() + 4 * GSC_SMALL_REGION_COUNT, count);
  table.insert(table.end(), body.begin(), body.end());
  return table;
}

std::vector<uint8_t> gsc_cross_entry(uint16_t gsc_number, uint16_t separation, int32_t number) {
  std::vector<uint8_t> e(GSC_CROSS_ENTRY_BYTES, 0);
  put_u16le(e.data(), gsc_number);
  put_u16le(e.data() + 2, separation);
  put_i32le(e.data() + 4, number);
  return e;
}

// Packs both motions into one integer. The RA motion plus 44764 must lie in 0..100967 so that it
// stays the remainder of a division by 100968. For motions 100 and -5 the value is 5 x 100968 +
// 44864 = 549704, which divides back into 5 and 44864. The declination's sign is lost in the
// absolute value and goes into bit 14 of its error word, leaving the error 14 bits.
std::vector<uint8_t> act_entry(int16_t star, int32_t pm_ra, int32_t pm_dec, int16_t pm_ra_error,
                               uint16_t pm_dec_error) {
  std::vector<uint8_t> e(ACT_ENTRY_BYTES, 0);
  const int32_t a = std::abs(pm_dec) * 100968 + (pm_ra + 44764);
  put_i32le(e.data(), a);
  put_u16le(e.data() + 4, static_cast<uint16_t>(pm_ra_error));
  put_u16le(e.data() + 6, static_cast<uint16_t>((pm_dec_error & 0x3FFF) | (pm_dec < 0 ? 0x4000 : 0)));
  put_u16le(e.data() + 8, static_cast<uint16_t>(star));
  return e;
}

std::vector<uint8_t> tycho_extension_entry(const TychoExtension& x) {
  std::vector<uint8_t> e(TYCHO_EXTENSION_ENTRY_BYTES, 0);
  put_u16le(e.data(), static_cast<uint16_t>(x.star));
  put_u16le(e.data() + 2, static_cast<uint16_t>(x.parallax));
  put_u16le(e.data() + 4, static_cast<uint16_t>(x.parallax_error));
  e[6] = x.pm_ra_error;
  e[7] = x.pm_dec_error;
  e[8] = x.ra_error;
  e[9] = x.dec_error;
  put_u16le(e.data() + 10, static_cast<uint16_t>(x.bt));
  put_u16le(e.data() + 12, static_cast<uint16_t>(x.vt));
  e[14] = x.bt_error;
  e[15] = x.vt_error;
  return e;
}

std::vector<uint8_t> encode_plate_table(const std::vector<Plate>& plates) {
  // The header is all blanks, and columns that no field below covers stay blank too.
  std::vector<uint8_t> out(kPlateHeaderBytes, ' ');
  for (const Plate& p : plates) {
    std::string r(kPlateRecordBytes, ' ');
    put_text(r, 9, 4, p.id);
    put_text(r, 16, 10, p.text);
    put_text(r, 27, 16, p.when);
    put_text(r, 46, 3, p.exposure);
    put_text(r, 52, 8, p.label);
    // The newline is the last of the 115 bytes, not an addition to them, so record k starts at
    // 28800 + 115 k.
    r[kPlateRecordBytes - 1] = '\n';
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

// The fields adjoin without separators and fill all 86 characters, so a reader can split them by
// column only.
std::string wds96_record(const WdsPair& p) {
  std::string r(86, ' ');
  put_text(r, 0, 10, p.designation);
  put_text(r, 10, 7, p.discoverer);
  put_text(r, 17, 5, p.components);
  put_text(r, 22, 4, p.first_year);
  put_text(r, 26, 4, p.last_year);
  put_text(r, 30, 4, p.observations);
  put_text(r, 34, 3, p.first_angle);
  put_text(r, 37, 3, p.last_angle);
  put_text(r, 40, 5, p.first_separation);
  put_text(r, 45, 5, p.last_separation);
  put_text(r, 50, 5, p.magnitude_a);
  put_text(r, 55, 5, p.magnitude_b);
  put_text(r, 60, 9, p.spectral);
  put_text(r, 69, 4, p.pm_ra);
  put_text(r, 73, 4, p.pm_dec);
  put_text(r, 77, 8, p.dm);
  put_text(r, 85, 1, p.notes);
  return r;
}

// Unlike the 1996 layout, a blank column separates the fields, except between the two proper
// motions at 82 and 86.
std::string wds2001_record(const WdsPair& p) {
  std::string r(102, ' ');
  put_text(r, 0, 10, p.designation);
  put_text(r, 11, 7, p.discoverer);
  put_text(r, 18, 5, p.components);
  put_text(r, 24, 4, p.first_year);
  put_text(r, 29, 4, p.last_year);
  put_text(r, 34, 4, p.observations);
  put_text(r, 39, 3, p.first_angle);
  put_text(r, 43, 3, p.last_angle);
  put_text(r, 47, 5, p.first_separation);
  put_text(r, 53, 5, p.last_separation);
  put_text(r, 59, 5, p.magnitude_a);
  put_text(r, 65, 5, p.magnitude_b);
  put_text(r, 71, 10, p.spectral);
  put_text(r, 82, 4, p.pm_ra);
  put_text(r, 86, 4, p.pm_dec);
  put_text(r, 91, 8, p.dm);
  put_text(r, 100, 2, p.notes);
  return r;
}

// The code is cut to three characters, so character 3 stays blank and the name starts at 4
// whatever the code's length.
std::string double_name_line(const std::string& code, const std::string& name) {
  std::string line(4, ' ');
  put_text(line, 0, 3, code);
  return line + name + "\r\n";
}

std::string hip_record(const HipStar& s) {
  std::string r(HIP_RECORD_CHARS, ' ');
  r[0] = 'H';
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%6ld", s.hip);
  put_text(r, 8, 6, buffer);
  // Hours and minutes are truncated and the seconds take what remains: 101.25 degrees is 6.75
  // hours, written "06 45 00.00".
  const double ra_hours = s.ra / 15.0;
  const int h = static_cast<int>(ra_hours), m = static_cast<int>((ra_hours - h) * 60.0);
  std::snprintf(buffer, sizeof buffer, "%02d %02d %05.2f", h, m, (ra_hours - h - m / 60.0) * 3600.0);
  put_text(r, 17, 11, buffer);
  // The split works on the absolute value and the sign is written apart, because a whole-degree
  // part of 0 could not carry it: -0.5 becomes "-00 30 00.0".
  const double a = std::fabs(s.dec);
  const int d = static_cast<int>(a), dm = static_cast<int>((a - d) * 60.0);
  std::snprintf(buffer, sizeof buffer, "%c%02d %02d %04.1f", s.dec < 0 ? '-' : '+', d, dm, (a - d - dm / 60.0) * 3600.0);
  put_text(r, 29, 11, buffer);
  // A value not known leaves its field blank.
  auto number = [&r](size_t at, size_t width, const char* format, double value) {
    if (!std::isnan(value)) put_text(r, at, width, printf_string(format, value));
  };
  number(41, 5, "%5.2f", s.v);
  // Without the degrees these columns stay blank, and the sexagesimal fields above are the
  // record's only position.
  if (s.with_degrees) {
    number(51, 12, "%12.8f", s.ra);
    number(64, 12, "%+12.8f", s.dec);
  }
  number(79, 7, "%7.2f", s.parallax);
  number(87, 8, "%8.2f", s.pm_ra);
  number(96, 8, "%8.2f", s.pm_dec);
  number(105, 6, "%6.2f", s.ra_error);
  number(112, 6, "%6.2f", s.dec_error);
  number(119, 6, "%6.2f", s.parallax_error);
  number(126, 6, "%6.2f", s.pm_ra_error);
  number(133, 6, "%6.2f", s.pm_dec_error);
  // B-V defaults to NaN, so the field is blank unless the caller sets it.
  number(245, 6, "%6.3f", s.b_v);
  r[323] = s.variability_annex;
  r[346] = s.multiple_annex;
  put_text(r, 435, 12, s.spectral);
  return r;
}

// Slots start out blank and are filled by number, so the list may come in any order and gaps keep
// their place. Numbers below 1 are dropped, and a repeated number keeps its last star.
std::vector<uint8_t> encode_hip_file(const std::vector<HipStar>& stars) {
  long last = 0;
  for (const HipStar& s : stars) last = std::max(last, s.hip);
  std::vector<std::string> records(static_cast<size_t>(last), std::string(HIP_RECORD_CHARS, ' '));
  for (const HipStar& s : stars) {
    if (s.hip >= 1) records[static_cast<size_t>(s.hip - 1)] = hip_record(s);
  }
  return encode_compressed_text_file(records);
}

// Every line takes length + 2 bytes, so line k starts at k (length + 2). Nothing is sorted here; a
// caller that needs sorted lines must pass them in that order.
std::string fixed_line_file(const std::vector<std::string>& lines, size_t length) {
  std::string out;
  for (const std::string& text : lines) {
    std::string line(length, ' ');
    put_text(line, 0, length, text);
    out += line + "\r\n";
  }
  return out;
}

}  // namespace datagen
