// The catalogue record lookups on small files of their formats.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/search/catalogue_readers.h"
#include "catalogues/search/object_search.h"
#include "catalogues/search/record_lookups.h"
#include "datagen/compressed_text_writer.h"
#include "engine/chart/chart.h"
#include "platform/files/bytes.h"
#include "tests/engine/chart_fixture.h"

namespace {

// Looks up records in small catalogue files that the tests write in each format, mostly at the
// first and last entries and just outside them, where a search can run off the file. Helpers build
// lines and records of exact width, since many readers find a record by its position alone. Most
// lookups fill a caller's buffer and return 0 or a negative code; the PPM search returns the
// record's index instead. The revised NGC search also keeps an index file in the working folder
// and compares its age with the text's, so those tests set modification times by hand.
std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// Sets a file's modification time to `seconds` from the epoch.
void set_mtime(const std::string& path, time_t seconds) {
  struct utimbuf t {
    seconds, seconds
  };
  // A failed ASSERT returns only from this helper; the calling test goes on.
  ASSERT_EQ(utime(path.c_str(), &t), 0);
}

class LookupTest : public ChartTest {};

TEST_F(LookupTest, FixedRecordOfLengthZeroTakesTheFirstLineWithItsLineEnd) {
  for (const char* end : {"\n", "\r\n"}) {
    std::string text;
    for (int i = 0; i < 3; ++i) text += std::string(83, char('a' + i)) + end;
    work_.write("lines.txt", text);
    char out[200];
    // Length 0 means the length is measured on the first line: 84 bytes with "\n", 85 with "\r\n".
    // Record 2 then starts at byte 168 or 170, the line of 'c'. A length that left out the line
    // end would drift further with each record.
    ASSERT_EQ(read_fixed_record("lines.txt", out, sizeof out, 0, 2, 0), 0) << std::strlen(end);
    EXPECT_EQ(out[0], 'c');
    EXPECT_EQ(std::strlen(out), 83 + std::strlen(end));
  }
  char small[40];
  // A record longer than the caller's buffer is refused, not overrun.
  EXPECT_EQ(read_fixed_record("lines.txt", small, sizeof small, 0, 1, 0), -3);
  EXPECT_EQ(read_fixed_record("lines.txt", small, sizeof small, 10, 100, 0), -3);
  EXPECT_EQ(read_fixed_record("missing.txt", small, sizeof small, 10, 0, 0), -1);
}

TEST_F(LookupTest, FixedAnglesAndThousands) {
  // Each format character is one field: 'c' takes the sign and a digit gives a width. "c23" splits
  // "-05 30" into "-", "05" and " 30", so the value is -(5 + 30/60) = -5.5. The sign applies to
  // the whole sum, and 'S' counts as minus.
  EXPECT_DOUBLE_EQ(parse_fixed_angle("c23", "-05 30"), -5.5);
  EXPECT_DOUBLE_EQ(parse_fixed_angle("c23", "S05 30"), -5.5);
  EXPECT_DOUBLE_EQ(parse_fixed_angle("c23", "+05 30"), 5.5);
  EXPECT_NEAR(parse_fixed_angle("235", "05 3432.10"), 5 + 34 / 60.0 + 32.1 / 3600.0, 1e-12);
  EXPECT_DOUBLE_EQ(parse_fixed_angle("22", "05"), 5.0);  // a short text ends the fields
  char out[32];
  // The values sit on both sides of a comma boundary, and a minus sign is not counted as a digit.
  const std::pair<double, const char*> cases[] = {{1234567, "1,234,567"}, {123, "123"},        {12, "12"},
                                                  {1234, "1,234"},        {123456, "123,456"}, {-1234, "-1,234"}};
  for (const auto& [v, text] : cases) {
    format_thousands(out, sizeof out, v);
    EXPECT_STREQ(out, text) << v;
  }
}

// "revngc.txt" lines: number at column 0, letter at 4, column 6 '1' or blank.
std::string rngc_line(int n, char letter, char flag, const char* rest) {
  char head[16];
  std::snprintf(head, sizeof head, "%4d%c %c", n, letter, flag);
  return std::string(head) + rest + "\r\n";
}

TEST_F(LookupTest, RevisedNgcFindsFirstAndLastLinesAndRoutesNgc7840ToNgc) {
  work_.make_folder("ngcic");
  work_.write("ngcic/revngc.txt", rngc_line(1, ' ', ' ', " first") + rngc_line(224, ' ', '1', " andromeda") +
                                      rngc_line(224, 'A', ' ', " companion") + rngc_line(500, ' ', '2', " skipped") +
                                      rngc_line(7840, ' ', ' ', " last"));
  work_.write("ngcic/revic.txt", rngc_line(1, ' ', ' ', " ic one") + rngc_line(5386, ' ', ' ', " ic last"));
  char out[RNGC_LINE_BYTES + 1];
  struct Case {
    long n;
    int suffix;
    int result;
    const char* text;
  };
  // Numbers above 7840 go to the IC file as n - 7840: 7841 is IC 1 and 13226 is IC 5386. A suffix
  // of 0 or a blank means no letter, and 'a' matches 'A'. The line for 500 has flag '2', so it is
  // not found.
  const Case cases[] = {
      {1, ' ', 0, "first"},   {224, 0, 0, "andromeda"}, {224, 'a', 0, "companion"},     {500, ' ', -2, nullptr},
      {7840, ' ', 0, "last"}, {7841, ' ', 0, "ic one"}, {7840 + 5386, 0, 0, "ic last"}, {2, ' ', -2, nullptr},
  };
  for (const Case& c : cases) {
    // Cleared so that a lookup that returns 0 without writing cannot pass on the previous case's
    // text.
    out[0] = '\0';
    EXPECT_EQ(find_rngc(c.n, c.suffix, out, sizeof out), c.result) << c.n;
    if (c.text) {
      EXPECT_NE(std::strstr(out, c.text), nullptr) << c.n << ": " << out;
    }
  }
  // The index was written once into the working folder, with no temporary
  // file left behind.
  EXPECT_EQ(work_.read("revngc.idx").size(), 4u * 7u);
  // Four of the five NGC lines have an accepted flag, hence four index entries of 7 bytes. The
  // iterator does not enter "ngcic", so the two files counted are the indexes of the two texts.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(work_.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST_F(LookupTest, RevisedNgcIndexIsRebuiltWhenOlderThanItsTextAndADamagedOneFindsNothing) {
  work_.make_folder("ngcic");
  work_.write("ngcic/revngc.txt", rngc_line(10, ' ', ' ', " old"));
  char out[RNGC_LINE_BYTES + 1];
  ASSERT_EQ(find_rngc(10, 0, out, sizeof out), 0);
  // Ageing the index makes the text clearly newer; two writes in quick succession could otherwise
  // carry the same time. Number 11 is found only if the index is rebuilt.
  set_mtime(work_.file("revngc.idx"), 1000000);
  work_.write("ngcic/revngc.txt", rngc_line(10, ' ', ' ', " new") + rngc_line(11, ' ', ' ', " more"));
  ASSERT_EQ(find_rngc(11, 0, out, sizeof out), 0);
  EXPECT_NE(std::strstr(out, "more"), nullptr);

  // An index newer than its text whose offsets point past the text.
  uint8_t entry[7];
  // An entry is a 2-byte number, a 1-byte suffix and a 4-byte offset into the text, low byte
  // first. The extra byte written after it leaves an incomplete second entry.
  put_le(entry, 10, 2);
  entry[2] = 0;
  put_le(entry + 3, 0x7FFFFFF0u, 4);
  work_.write("revngc.idx", std::string(reinterpret_cast<char*>(entry), 7) + "\x01");
  // With the text older than the index no rebuild happens, so the damaged entry is really used.
  // Number 10 is listed but its offset lies past the text; 12 is not listed at all.
  set_mtime(work_.file("ngcic/revngc.txt"), 1000000);
  EXPECT_EQ(find_rngc(10, 0, out, sizeof out), -2);
  EXPECT_EQ(find_rngc(12, 0, out, sizeof out), -2);
}

TEST_F(LookupTest, Ngc2000RecordNumbers) {
  // NGC n maps to 5385 + n, and IC numbers are passed with 10000 added, so 10001 is record 0. The
  // gap from 7841 to 10000 belongs to neither.
  EXPECT_EQ(ngc2000_record_index(1), 5386);
  EXPECT_EQ(ngc2000_record_index(7840), 13225);
  EXPECT_EQ(ngc2000_record_index(10001), 0);
  EXPECT_EQ(ngc2000_record_index(15386), 5385);
  EXPECT_EQ(ngc2000_record_index(0), -1);
  EXPECT_EQ(ngc2000_record_index(7841), -1);
  EXPECT_EQ(ngc2000_record_index(15387), -1);
  char out[NGC2000_RECORD_BYTES + 1];
  EXPECT_EQ(read_ngc2000_record(8000, out, sizeof out), -1);
}

// An MCG index entry and its data record.
std::string mcg_key(int zone, int field, int number) {
  // The remainders keep the field widths fixed, so a key with its blank and line end is always 13
  // bytes.
  char key[40];
  std::snprintf(key, sizeof key, "%c%02d-%02d-%03d \r\n", zone < 0 ? '-' : '+', std::abs(zone) % 100, field % 100,
                number % 1000);
  return key;
}

TEST_F(LookupTest, McgFindsTheFirstAndLastEntriesAndADamagedIndexEnds) {
  work_.make_folder("galaxies/mercg");
  // The index runs from the northernmost zone down, with numbers rising inside a field. Index
  // entry i belongs to data record i.
  const int keys[][3] = {{15, 1, 1}, {7, 2, 3}, {7, 2, 4}, {0, 5, 10}};
  std::string index;
  std::vector<std::string> records;
  for (const auto& k : keys) {
    index += mcg_key(k[0], k[1], k[2]);
    records.push_back(pad("MCG " + mcg_key(k[0], k[1], k[2]).substr(0, 10), MCG_RECORD_BYTES));
  }
  work_.write("galaxies/mercg/comp_mcg.idx", index);
  ASSERT_TRUE(datagen::write_data_file(work_.file("galaxies/mercg/comp_mcg.dat"),
                                       datagen::encode_compressed_text_file(records)));
  char out[MCG_RECORD_BYTES + 1];
  for (const auto& k : keys) {
    ASSERT_EQ(find_mcg(k[0], k[1], k[2], out, sizeof out), 0) << k[0] << " " << k[2];
    EXPECT_EQ(std::string(out, 14), "MCG " + mcg_key(k[0], k[1], k[2]).substr(0, 10));
  }
  EXPECT_EQ(find_mcg(7, 2, 5, out, sizeof out), -1);
  EXPECT_EQ(find_mcg(-3, 1, 1, out, sizeof out), -1);  // southern zones have no entries here
  EXPECT_EQ(find_mcg(16, 1, 1, out, sizeof out), -1);
  // An index of garbage ends at the file's end.
  work_.write("galaxies/mercg/comp_mcg.idx", std::string(13 * 50, '9'));
  EXPECT_EQ(find_mcg(7, 2, 3, out, sizeof out), -1);
}

TEST_F(LookupTest, PgcIdentificationRowsFirstAndLast) {
  work_.make_folder("pgc");
  std::string rows;
  // Rows are sorted by the first column, then the second. Four columns of six put the value
  // checked below at column 18.
  const long table[][4] = {{512, 340, 0, 101}, {512, 350, 0, 102}, {600, 10, 0, 103}};
  for (const auto& r : table) {
    char row[32];
    std::snprintf(row, sizeof row, "%6ld%6ld%6ld%6ld\n", r[0], r[1], r[2], r[3]);
    rows += row;
  }
  work_.write("pgc/idrom.dat", rows);
  // The edition is global state shared with other tests, so its old value is put back at the end.
  const int saved = data_edition;
  data_edition = 6;
  char out[32];
  for (const auto& r : table) {
    ASSERT_EQ(find_pgc_id(r[0], r[1], out, sizeof out, 0, 3), 0) << r[3];
    EXPECT_EQ(std::strtol(out + 18, nullptr, 10), r[3]);
  }
  EXPECT_EQ(find_pgc_id(512, 345, out, sizeof out, 0, 3), -1);
  // A slice beyond the file's rows.
  EXPECT_EQ(find_pgc_id(600, 10, out, sizeof out, 2, 100000), 0);
  data_edition = saved;
}

TEST_F(LookupTest, PpmStartsNearTheNumberAndStopsAtTheEnd) {
  work_.make_folder("ppm");
  std::string file(50 * 4, '\0');
  // The star number is a 4-byte little-endian value at byte 16 of each 50-byte record. Star i + 1
  // is record i, so finding star 4 returns 3.
  for (int i = 0; i < 4; ++i) put_le(reinterpret_cast<uint8_t*>(file.data()) + 50 * i + 16, i + 1, 4);
  work_.write("ppm/ppm.dat", file);
  uint8_t out[PPM_RECORD_BYTES];
  EXPECT_EQ(find_ppm(out, 1), 0);
  EXPECT_EQ(find_ppm(out, 4), 3);
  EXPECT_EQ(find_ppm(out, 5), -1);
  EXPECT_EQ(find_ppm(out, 0), -1);
  EXPECT_EQ(find_ppm(out, 800001), -1);
}

TEST_F(LookupTest, HdExtensionInterpolationStopsOnADamagedFile) {
  work_.make_folder("hd");
  auto hde = [](long n) {
    char r[64];
    std::snprintf(r, sizeof r, "%-10ld", n);
    std::string s = pad(r, 61);
    // Each replacement is as long as what it replaces, so the record stays 61 bytes.
    s.replace(20, 11, "05 34 32 10");
    s.replace(32, 11, "+22 00 52 0");
    return s;
  };
  std::string file;
  for (long n = 272151; n < 272161; ++n) file += hde(n);
  work_.write("hd/hde.dat", file);
  char out[62];
  double place[2];
  EXPECT_EQ(read_hd_record(out, 272151, place), 0);
  EXPECT_EQ(read_hd_record(out, 272160, place), 0);
  EXPECT_NEAR(place[1], (22 + 52 / 3600.0) * M_PI / 180.0, 1e-9);
  EXPECT_EQ(read_hd_record(out, 272161, place), -1);
  // From 1000000 on, the argument counts records instead of naming a star: 1000000 reads the first
  // of the ten, and 1000010 would be an eleventh.
  EXPECT_EQ(read_hde_record(1000000, out), 0);
  EXPECT_EQ(read_hde_record(1000010, out), -1);
  // Every record names the same number: the walk gives up, it never loops.
  std::string damaged;
  for (int i = 0; i < 10; ++i) damaged += hde(300000);
  work_.write("hd/hde.dat", damaged);
  EXPECT_EQ(read_hde_record(272155, out), -1);
  EXPECT_EQ(read_hde_record(100, out), -1);
}

TEST_F(LookupTest, SaoRecordFields) {
  uint8_t p[36] = {};
  put_le(p, static_cast<uint32_t>(-123456), 4);
  put_le(p + 4, 654321, 4);
  // The motion fills the upper 18 bits, so decoding must carry the sign down for -5 to survive.
  put_le(p + 8, static_cast<uint32_t>(-5) << 14, 4);
  // One word holds a spectrum letter in bits 0-7, the magnitude in bits 8-18 and the low 13 bits
  // of the HR number above them. Thirteen bits reach only 8191, so the top bit of the word at byte
  // 32 adds 8192: 1234 + 8192 = 9426. The spectrum "A0V" is gathered from bytes 24, 28 and 32.
  put_le(p + 24, 'A' | (650u << 8) | (1234u << 19), 4);
  p[28] = '0';
  put_le(p + 29, 4321, 2);
  p[31] = 0xF0;  // zone -16
  put_le(p + 32, 'V' | (0x800000u << 8), 4);
  SaoRecord r{};
  decode_sao_record(&r, p);
  EXPECT_EQ(r.ra, -123456);
  EXPECT_EQ(r.dec, 654321);
  EXPECT_EQ(r.pm_ra, -5);
  EXPECT_EQ(r.magnitude, 650);
  EXPECT_EQ(r.hr, 1234 + 8192);
  EXPECT_EQ(r.dm_number, 4321);
  EXPECT_EQ(r.dm_zone, -16);
  EXPECT_EQ(std::string(r.spectrum, 3), "A0V");
}

TEST_F(LookupTest, EsoUppsalaAndUgcFindTheirFirstAndLastRecords) {
  work_.make_folder("galaxies/esoupp");
  std::string eso;
  // Sorted by RA: 20000 seconds is written as 05h 33m 20s, and 86399 is the last second of the
  // day.
  const int galaxies[][3] = {{1, 10, 1}, {20000, 11, 2}, {86399, 12, 3}};  // RA seconds, field, number
  for (const auto& g : galaxies) {
    char r[64];
    std::snprintf(r, sizeof r, "%02d%02d%02d        %-7d%-7d", g[0] / 3600, g[0] / 60 % 60, g[0] % 60, g[1], g[2]);
    eso += pad(r, ESO_RECORD_BYTES);
  }
  work_.write("galaxies/esoupp/esoupp.dat", eso);
  char out[ESO_RECORD_BYTES + 1];
  for (const auto& g : galaxies) EXPECT_EQ(find_eso_uppsala(g[0], g[1], g[2], out, sizeof out), 0) << g[0];
  EXPECT_EQ(find_eso_uppsala(86400 + 1, 10, 1, out, sizeof out), 0);  // the RA wraps
  EXPECT_EQ(find_eso_uppsala(1, 10, 2, out, sizeof out), -1);

  work_.make_folder("galaxies/ugc");
  std::string ugc;
  for (int n : {1, 2, 2, 3}) {
    char r[16];
    // Number 2 appears twice, and only the third record gets the 'A'. A second argument of 1 asks
    // for that letter, so it finds number 2 but not number 1.
    std::snprintf(r, sizeof r, "    %-5d%c", n, ugc.size() == 2 * UGC_RECORD_BYTES ? 'A' : ' ');
    ugc += pad(r, UGC_RECORD_BYTES);
  }
  work_.write("galaxies/ugc/ugc.dat", ugc);
  char rec[UGC_RECORD_BYTES + 1];
  EXPECT_EQ(find_ugc(1, 0, rec, sizeof rec), 0);
  EXPECT_EQ(find_ugc(2, 1, rec, sizeof rec), 0);
  EXPECT_EQ(find_ugc(3, 0, rec, sizeof rec), 0);
  EXPECT_EQ(find_ugc(1, 1, rec, sizeof rec), -1);
  EXPECT_EQ(find_ugc(4, 0, rec, sizeof rec), -1);
  EXPECT_EQ(find_ugc(12922, 0, rec, sizeof rec), -1);
}

TEST_F(LookupTest, SacRecordsAreWalkedFromTheEstimate) {
  // NGC 1 is estimated at record 922, NGC 70 at 993; the records hold NGC
  // 1..80 from record 920 on, so the walks go forward and back.
  work_.make_folder("sac");
  // The 920 blank records put NGC n at record 919 + n, so NGC 70 is record 989.
  std::string sac(238 * 920, ' ');
  for (int n = 1; n <= 80; ++n) {
    char r[16];
    std::snprintf(r, sizeof r, "    %4d ", n);
    sac += pad(r, 238);
  }
  work_.write("sac/sac_60.dat", sac);
  char out[SAC_RECORD_BYTES + 1];
  EXPECT_EQ(find_sac_record(0, 1, 0, out, sizeof out), 0);
  EXPECT_EQ(find_sac_record(0, 70, 0, out, sizeof out), 0);
  EXPECT_EQ(std::strtol(out + 4, nullptr, 10), 70);
  EXPECT_NE(find_sac_record(0, 5, 'A', out, sizeof out), 0);
  EXPECT_EQ(find_sac_record(0, 7841, 0, out, sizeof out), -1);
  // The file does hold an NGC 9, but a first argument of 1 must not match it.
  EXPECT_EQ(find_sac_record(1, 9, 0, out, sizeof out), -1);
}

}  // namespace
