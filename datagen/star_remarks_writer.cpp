/*
 * Lays out catalogue records of fixed length by writing fields at fixed offsets into a blank or
 * zeroed buffer. Text fields mostly go through put, which cuts them at the end of the record,
 * while callers cut or pad them to their own column width. Angles are rounded once to a whole
 * number of small units and then split, so that carries come out right. The Michigan index and the
 * Bright Star file are addressed by catalogue number and take their size from the last key of a
 * sorted map; the HD extension is a plain concatenation.
 */
#include "datagen/star_remarks_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "datagen/star_names_writer.h"
#include "engine/text/text_formats.h"
#include "platform/files/bytes.h"

namespace datagen {

namespace {

// Writes text into the record at `at`, within the record.
void put(std::string& record, size_t at, const std::string& text) {
  // This test must come first: past the end, the unsigned difference below would wrap round and
  // replace would throw.
  if (at >= record.size()) return;
  record.replace(at, std::min(text.size(), record.size() - at), text.substr(0, record.size() - at));
}

// Hours (or degrees) as whole units, minutes and seconds, rounded to a
// tenth of a second.
void sexagesimal(double value, long* whole, long* minutes, double* seconds, double unit = 0.1) {
  // The sign is dropped here, so callers that need one write it themselves from the original
  // value.
  const double a = std::fabs(value);
  // Rounding before the split lets the carry reach the larger units: 1.99999 hours is 71999.64
  // tenths, rounds to 72000 and gives 2h 0m 0.0s, not 1h 59m 60.0s.
  long tenths = std::lround(a * 3600.0 / unit);
  const long per_unit = std::lround(3600.0 / unit);
  *whole = tenths / per_unit;
  tenths %= per_unit;
  *minutes = tenths / std::lround(60.0 / unit);
  *seconds = (tenths % std::lround(60.0 / unit)) * unit;
}

// "hhmmss.s" of hours.
std::string hms_224(double hours) {
  long h, m;
  double s;
  sexagesimal(std::fmod(hours + 24.0, 24.0), &h, &m, &s);
  // The rounding in sexagesimal can still lift a time just below 24 hours to 24, hence the second
  // modulo.
  return printf_text("%02ld%02ld%04.1f", h % 24, m, s);
}

// "+ddmm.m" of degrees.
std::string dm_c24(double degrees) {
  // Tenths of a minute, 600 to the degree: 12.5 degrees is 7500, split into 12 and 30.0 and
  // written "+1230.0".
  const long tenths = std::lround(std::fabs(degrees) * 600.0);
  return printf_text("%c%02ld%04.1f", degrees < 0 ? '-' : '+', tenths / 600, (tenths % 600) / 10.0);
}

// "+ddmmss" of degrees.
std::string dms_c222(double degrees) {
  long d, m;
  double s;
  sexagesimal(degrees, &d, &m, &s, 1.0);
  return printf_text("%c%02ld%02ld%02ld", degrees < 0 ? '-' : '+', d, m, std::lround(s));
}

}  // namespace

// Starts from hd_record for the number, position and spectrum. The magnitude 0.0 passed there is a
// filler, since magnitude1 overwrites the same four characters at 29.
std::string hd_text_record(const HdFields& f) {
  std::string r = hd_record(f.hd, f.ra1900, f.dec1900, 0.0, f.spectral);
  put(r, 6, (f.dm_catalogue + "  ").substr(0, 2));
  std::string dm = f.dm;
  dm.resize(10, ' ');
  put(r, 8, dm);
  // Character 28 is the gap hd_record leaves between the declination (23-27) and the first
  // magnitude.
  r[28] = f.flag;
  std::string m1 = f.magnitude1, m2 = f.magnitude2;
  m1.resize(4, ' ');
  m2.resize(4, ' ');
  put(r, 29, m1);
  put(r, 35, m2);
  return r;
}

std::string hde_record(const HdeFields& f) {
  std::string r(61, ' ');
  put(r, 0, printf_text("%ld", f.number));
  put(r, 10, (f.spectral + "  ").substr(0, 2));
  put(r, 13, f.magnitude.substr(0, 4));
  // RA: hours 20-21, minutes 23-24, seconds 26-27, hundredths 29-30.
  const long hundredths = std::lround(std::fmod(f.ra + 360.0, 360.0) / 15.0 * 360000.0) % (24L * 360000);
  put(r, 20, printf_text("%02ld", hundredths / 360000));
  put(r, 23, printf_text("%02ld", hundredths / 6000 % 60));
  put(r, 26, printf_text("%02ld", hundredths / 100 % 60));
  put(r, 29, printf_text("%02ld", hundredths % 100));
  // Dec: sign 32, degrees 33-34, minutes 36-37, seconds 39-40, tenths 42.
  const long tenths = std::lround(std::fabs(f.dec) * 36000.0);
  // The sign comes from the value itself, not from the degrees, so a declination of -0.5 keeps its
  // minus in front of "00".
  r[32] = f.dec < 0 ? '-' : '+';
  put(r, 33, printf_text("%02ld", tenths / 36000));
  put(r, 36, printf_text("%02ld", tenths / 600 % 60));
  put(r, 39, printf_text("%02ld", tenths / 10 % 60));
  put(r, 42, printf_text("%1ld", tenths % 10));
  // Without motions, everything from character 44 on stays blank.
  if (f.motions) {
    r[44] = 'T';
    const long a = std::labs(f.pm_ra_mas), d = std::labs(f.pm_dec_mas);
    r[46] = f.pm_ra_mas < 0 ? '-' : '+';
    // Two digits of arcseconds and three of milliarcseconds: 1234 mas becomes "01234".
    put(r, 47, printf_text("%02ld%03ld", a / 1000 % 100, a % 1000));
    r[53] = f.pm_dec_mas < 0 ? '-' : '+';
    put(r, 54, printf_text("%02ld%03ld", d / 1000 % 100, d % 1000));
  }
  return r;
}

std::vector<uint8_t> encode_hde_file(const std::vector<HdeFields>& records) {
  std::vector<uint8_t> out;
  for (const HdeFields& f : records) {
    const std::string r = hde_record(f);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

std::vector<uint8_t> encode_michigan_index(const std::map<long, std::pair<uint16_t, uint16_t>>& words) {
  // The map is sorted, so its last key is the largest number. Entry 0 exists as well, so an empty
  // map gives one zero entry of four bytes.
  const long last = words.empty() ? 0 : words.rbegin()->first;
  std::vector<uint8_t> out(4 * static_cast<size_t>(last + 1), 0);
  for (const auto& [hd, w] : words) {
    if (hd < 0) continue;
    put_u16le(out.data() + 4 * hd, w.first);
    put_u16le(out.data() + 4 * hd + 2, w.second);
  }
  return out;
}

uint16_t michigan_w0(int volume, int remark_record) {
  // The volume less one takes the top two bits and the remark record the low 14: volume 2 with
  // record 5 gives 0x4005.
  return static_cast<uint16_t>(((volume - 1) & 3) << 14 | (remark_record & 0x3FFF));
}

int michigan_class_length(int volume) { return volume == 1 ? 107 : 127; }
int michigan_remark_length(int volume) {
  static constexpr int kLengths[4] = {315, 326, 255, 375};
  // A volume outside 1..4 takes the length of the nearest one.
  return kLengths[std::clamp(volume, 1, 4) - 1];
}

std::vector<uint8_t> encode_bsc_record(const BscFields& f) {
  std::vector<uint8_t> b(126, 0);
  put_i32le(b.data() + 0, f.hd);
  put_i32le(b.data() + 4, f.sao);
  // 2400 units to the degree are tenths of a second of time: 15 degrees, one hour, gives 36000.
  // The declination below is in whole arcseconds.
  put_i32le(b.data() + 16, static_cast<int32_t>(std::lround(std::fmod(f.ra + 360.0, 360.0) * 2400.0)));
  put_i32le(b.data() + 20, static_cast<int32_t>(std::lround(f.dec * 3600.0)));
  put_u16le(b.data() + 28, static_cast<uint16_t>(static_cast<int16_t>(f.magnitude)));
  put_u16le(b.data() + 40, static_cast<uint16_t>(static_cast<int16_t>(f.pm_ra)));
  put_u16le(b.data() + 42, static_cast<uint16_t>(static_cast<int16_t>(f.pm_dec)));
  // Shifted by one so that 0 can mean no parallax: 25 mas is stored as 26, a measured 0 as 1, and
  // -1 as 0.
  const int code = f.parallax >= 0 ? f.parallax + 1 : 0;
  put_u16le(b.data() + 44, static_cast<uint16_t>(static_cast<int16_t>(code)));
  put_u16le(b.data() + 56, f.dm_number);
  b[67] = static_cast<uint8_t>(f.parallax_flag);
  b[69] = static_cast<uint8_t>(f.dm_zone_code);
  std::string variable = f.variable, text = f.text;
  // resize both pads and cuts, so the copies below can read 10 and 23 bytes whatever the caller
  // gave. The second copy ends exactly at byte 126.
  variable.resize(10, ' ');
  text.resize(23, ' ');
  std::memcpy(b.data() + 93, variable.data(), 10);
  std::memcpy(b.data() + 103, text.data(), 23);
  return b;
}

// The catalogue is folded into the zone by an offset: CD -30 stays -30, CP -60 becomes -80 and BD
// +5 becomes 25. BD "-0" arrives as -1 and gives 19, apart from "+0" at 20. Any other catalogue
// name is treated as BD.
int8_t bsc_dm_zone_code(const std::string& catalogue, int signed_zone) {
  if (catalogue == "CD") return static_cast<int8_t>(signed_zone);
  if (catalogue == "CP") return static_cast<int8_t>(signed_zone - 20);
  return static_cast<int8_t>(signed_zone + 20);
}

std::vector<uint8_t> encode_bsc_file(const std::map<long, BscFields>& records) {
  const long last = records.empty() ? 0 : records.rbegin()->first;
  std::vector<uint8_t> out(126 * static_cast<size_t>(std::max(last, 0L)), 0);
  for (const auto& [hr, f] : records) {
    // HR 1 is the record at offset 0, so a lower number would be written before the buffer.
    if (hr < 1) continue;
    const std::vector<uint8_t> r = encode_bsc_record(f);
    std::copy(r.begin(), r.end(), out.begin() + 126 * (hr - 1));
  }
  return out;
}

std::string bsc_remarks_file(const std::vector<std::pair<long, std::vector<std::string>>>& remarks) {
  std::string out;
  for (const auto& [hr, lines] : remarks) {
    out += "~HR" + std::to_string(hr) + "\r\n";
    for (const std::string& line : lines) out += line + "\r\n";
  }
  // A closing "~" ends the last star's remarks, as the next "~HR" line does for the others.
  out += "~\r\n";
  return out;
}

std::string gcvs_line(int edition, const GcvsFields& f) {
  // The modulo holds the number to four digits and so the key to six characters, which keeps it
  // clear of the name column.
  const std::string key = printf_text("%02d%04ld", f.constellation, f.number % 10000);
  const std::string ra = hms_224(f.ra_hours), dec = f.dec_in_seconds ? dms_c222(f.dec) : dm_c24(f.dec);
  std::string r;
  if (edition < 7) {
    // Fields at 30 and later are two characters further in the widened
    // record the reader makes.
    r.assign(160, ' ');
    // Takes the widened column and writes two characters earlier: the type, at 68 there, goes to
    // 66 here.
    auto wide = [&](size_t at, const std::string& text) { put(r, at - 2, text); };
    put(r, 0, key);
    put(r, 7, f.name.substr(0, 9));
    put(r, 16, ra);
    put(r, 24, dec);
    wide(68, f.type.substr(0, 9));
    if (f.max_limit != ' ') r[77 - 2] = f.max_limit;
    wide(78, f.max.substr(0, 7));
    wide(87, f.min.substr(0, 8));
    if (f.system != ' ') r[96 - 2] = f.system;
    if (f.epoch_flag != ' ') r[119 - 2] = f.epoch_flag;
    wide(120, f.epoch.substr(0, 13));
    wide(133, f.period.substr(0, 11));
    wide(144, f.remark.substr(0, 18));
  } else if (edition == 7) {
    r.assign(170, ' ');
    put(r, 1, key);
    put(r, 8, f.name.substr(0, 10));
    put(r, 19, ra);
    put(r, 27, dec);
    put(r, 39, f.type.substr(0, 9));
    put(r, 49, f.max.substr(0, 7));
    put(r, 57, f.min.substr(0, 7));
    r[65] = f.system;
    put(r, 67, f.epoch.substr(0, 13));
    put(r, 81, f.period.substr(0, 16));
    // A cross-reference to the NSV has a column of its own, apart from other remarks. The edition
    // 8 layout makes the same choice with columns 39 and 116.
    if (f.remark.rfind("= NSV", 0) == 0) put(r, 147, f.remark.substr(0, 17));
    else put(r, 98, f.remark.substr(0, 17));
  } else {
    r.assign(140, ' ');
    put(r, 0, key);
    put(r, 7, f.name.substr(0, 10));
    put(r, 20, ra);
    put(r, 28, dec);
    if (f.remark.rfind("= NSV", 0) == 0) put(r, 39, f.remark.substr(0, 17));
    else put(r, 116, f.remark.substr(0, 17));
    put(r, 57, f.type.substr(0, 9));
    put(r, 67, f.max.substr(0, 7));
    put(r, 75, f.min.substr(0, 7));
    r[83] = f.system;
    put(r, 85, f.epoch.substr(0, 13));
    put(r, 99, f.period.substr(0, 16));
  }
  return r + "\r\n";
}

std::string nsv_record(int edition, const NsvFields& f) {
  std::string r;
  if (edition < 8) {
    r.assign(95, ' ');
    put(r, 0, printf_text("%5ld", f.number));
    // RA "233": hours, minutes, whole seconds; dec "c25": degrees and
    // minutes to a hundredth.
    long h, m;
    double s;
    // With a unit of one second the seconds come out whole, so the conversion below prints them
    // without a further carry.
    sexagesimal(std::fmod(f.ra_hours + 24.0, 24.0), &h, &m, &s, 1.0);
    put(r, 8, printf_text("%02ld%3ld%3ld", h % 24, m, std::lround(s)));
    // Hundredths of a minute, 6000 to the degree: -12.345 gives 74070, split into 12 and 20.70 and
    // written "-1220.70".
    const long hundredths = std::lround(std::fabs(f.dec) * 6000.0);
    put(r, 18, printf_text("%c%02ld%05.2f", f.dec < 0 ? '-' : '+', hundredths / 6000, (hundredths % 6000) / 100.0));
    put(r, 27, f.max.substr(0, 6));
    // The maximum fills 27-32 at most, so the uncertainty mark stands right behind its field.
    if (f.max_uncertain) r[33] = ':';
    put(r, 35, f.min.substr(0, 6));
    r[42] = f.system;
    put(r, 44, f.type.substr(0, 5));
    put(r, 50, f.spectral.substr(0, 10));
    put(r, 61, f.remark.substr(0, 34));
  } else {
    r.assign(88, ' ');
    put(r, 0, printf_text("%6ld", f.number));
    put(r, 8, hms_224(f.ra_hours));
    put(r, 16, dms_c222(f.dec));
    put(r, 24, f.type.substr(0, 9));
    put(r, 34, f.max.substr(0, 6));
    if (f.max_uncertain) r[40] = ':';
    put(r, 42, f.min.substr(0, 6));
    r[50] = f.system;
    put(r, 52, f.spectral.substr(0, 15));
    put(r, 68, f.remark.substr(0, 20));
  }
  return r + "\r\n";
}

std::string xindex_record(long nsv, const std::vector<std::string>& fields) {
  std::string r(182, ' ');
  put(r, 0, printf_text("%5ld", nsv));
  // Eleven fields of 16 from character 6 end exactly at 182; further fields are dropped.
  for (size_t i = 0; i < fields.size() && i < 11; ++i) put(r, 6 + 16 * i, fields[i].substr(0, 16));
  return r + "\r\n";
}

std::string var_type_line(const std::string& word, const std::string& description) {
  std::string line = word;
  // A word of 11 characters or more pushes the description along but keeps one blank before it.
  line.resize(std::max<size_t>(11, word.size() + 1), ' ');
  return line + description + "\r\n";
}

}  // namespace datagen
