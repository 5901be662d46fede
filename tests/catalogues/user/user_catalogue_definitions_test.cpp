/*
 * Checks the path from a catalogue definition to the values of its records: the definition text is
 * parsed, the data file it names is opened, and records are read one at a time and parsed by the
 * columns the definition gave. The TdfDefinition is shared by all these steps; it also holds the
 * state of a compressed file and the key position of the last record parsed, so it must outlive
 * the reading. Positions come back in radians with right ascension reversed, as 2 pi less the true
 * value, except for places on the Earth. Damaged input is expected to give an error result, a cut
 * record or a null file.
 */
#include "catalogues/user/user_catalogue_definitions.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/user/user_catalogue_layer.h"
#include "datagen/compressed_text_writer.h"
#include "datagen/user_catalogue_writer.h"
#include "engine/files/data_files.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "tests/support/temp_dir.h"

namespace {

using datagen::TdfObject;

constexpr double kDeg = angles::RADIANS_PER_DEGREE;

// The definition of a text, read from a temporary file.
int read_definition(const std::string& text, TdfDefinition* def) {
  // The folder lasts until the function returns, so the file is closed before it goes. Every call
  // parses a fresh file from its start.
  testing_support::TempDir dir;
  dir.write("d.tdf", text);
  std::FILE* f = std::fopen(dir.file("d.tdf").c_str(), "rb");
  EXPECT_NE(f, nullptr);
  const int result = parse_tdf_definition(f, def);
  std::fclose(f);
  return result;
}

// Undoes the reversal: a stored value of pi gives (2 pi - pi) * 12 / pi = 12 hours.
double true_ra_hours(double reversed) { return (angles::TWO_PI - reversed) * 12.0 / angles::PI; }

// ---------------------------------------------------------------- definitions

TEST(TdfDefinition, KeywordsAreReadWithoutRegardToCase) {
  // The keywords mix upper and lower case on purpose. The "~r" line must be passed over although
  // it holds numbers, and reading must stop at "end", or the last title would replace the first.
  TdfDefinition d;
  ASSERT_EQ(read_definition("# a comment\n"
                            "TITLE  Sample objects\n"
                            "MAG LIM 120\n"
                            "Mag  20 4\n"
                            "ra h 1 2\n"
                            "text 30 8\n"
                            "go to 40 5\n"
                            "Shown 6\n"
                            "field 5 300\n"
                            "ralimit 2 4\n"
                            "declimit -10 20\n"
                            "units6 1\n"
                            "units9 4\n"
                            "turnon  X12\n"
                            "type sc3;e0,0,20\n"
                            "GOTO CASE\n"
                            "~r  1  5  not a keyword\n"
                            "end\n"
                            "title never read\n",
                            &d),
            0);
  // One blank after the keyword is taken as the separator; the second belongs to the title.
  EXPECT_EQ(d.title, " Sample objects");
  EXPECT_EQ(d.mag_limit, 120);
  // Columns count from 1 in the definition and from 0 in the program, so 20 becomes 19.
  EXPECT_EQ(d.start[TDF_MAG], 19);
  EXPECT_EQ(d.width[TDF_MAG], 4);
  EXPECT_EQ(d.start[TDF_RA_H], 0);
  // "text" sets the search field only when "go to" has not: here it came first.
  EXPECT_EQ(d.search_column, 40);
  EXPECT_EQ(d.search_width, 5);
  // "Shown" joins two settings: 4 is added to the display mode when labels are off, so 6 is mode 2
  // without labels.
  EXPECT_EQ(d.display_mode, 2);
  EXPECT_EQ(d.labels, 0);
  EXPECT_EQ(d.smallest_field, 5);
  EXPECT_EQ(d.largest_field, 300);
  // Reversal swaps the two limits: 2 h to 4 h true becomes 24 - 4 = 20 h up to 24 - 2 = 22 h.
  EXPECT_NEAR(d.area_low_ra, 20.0 * angles::PI / 12.0, 1e-12);
  EXPECT_NEAR(d.area_high_ra, 22.0 * angles::PI / 12.0, 1e-12);
  EXPECT_NEAR(d.area_low_dec, -10.0 * kDeg, 1e-12);
  EXPECT_EQ(d.units[6], 1);
  // The letter and the column are written together, "X12"; unlike the field starts, this column is
  // kept as written.
  EXPECT_EQ(d.turnon_char, 'X');
  EXPECT_EQ(d.turnon_column, 12);
  // The leading 's' only says that a symbol string follows and is not part of it.
  EXPECT_EQ(d.symbol, "c3;e0,0,20");
  EXPECT_EQ(d.name_flags, TDF_SEARCH_UPPER);
}

TEST(TdfDefinition, DefaultsDamagedValuesAndMissingEnd) {
  struct Case {
    const char* text;
    int result;
    int ra_start, ra_width, records, offset, largest;
  };
  // A field with a bad start or width is dropped as a whole: "ra h 3 -2" leaves the start at 0
  // too. When "end" is missing the result is -1, yet the values read so far stay in the
  // definition. 1800 is the largest field when no "field" line sets one.
  const Case cases[] = {
      {"end\n", 0, 0, 0, 0, 0, 1800},
      // A start column of 0, negative counts and offsets name nothing.
      {"ra h 0 5\nnlines -4\noffset -100\nend\n", 0, 0, 0, 0, 0, 1800},
      {"ra h 3 -2\nend\n", 0, 0, 0, 0, 0, 1800},
      {"ra h 3 2\nnlines 7\noffset 12\nfield 0 50\nend\n", 0, 2, 2, 7, 12, 50},
      // No "end": the file ends first.
      {"ra h 3 2\n", -1, 2, 2, 0, 0, 1800},
      {"", -1, 0, 0, 0, 0, 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TdfDefinition d;
    EXPECT_EQ(read_definition(c.text, &d), c.result);
    EXPECT_EQ(d.start[TDF_RA_H], c.ra_start);
    EXPECT_EQ(d.width[TDF_RA_H], c.ra_width);
    EXPECT_EQ(d.record_count, c.records);
    EXPECT_EQ(d.data_offset, c.offset);
    EXPECT_EQ(d.largest_field, c.largest);
    EXPECT_EQ(d.equinox, 2000.0);
  }
}

TEST(TdfDefinition, LanguageFileLinesAndBoundedTexts) {
  // The language letter is a global that other tests read as well, so it is put back after use.
  const int saved = LANGUAGE_LETTER;
  const std::string text = "file f french.dat\nfile plain.dat\nend\n";
  TdfDefinition d;
  LANGUAGE_LETTER = 'e';
  // The letter after "file" limits the line to one language: with 'e' the French line is passed
  // over and the plain one counts.
  ASSERT_EQ(read_definition(text, &d), 0);
  EXPECT_EQ(d.data_file, "plain.dat");
  LANGUAGE_LETTER = 'f';
  // With 'f' the French line applies and, coming second, replaces the plain name.
  ASSERT_EQ(read_definition("file plain.dat\nfile f french.dat\nend\n", &d), 0);
  EXPECT_EQ(d.data_file, "french.dat");
  LANGUAGE_LETTER = saved;

  // Titles are cut to 39 characters; all texts together stay in the area.
  const std::string long_text(190, 'x');
  ASSERT_EQ(read_definition("title " + std::string(60, 't') + "\nfile " + long_text + "\npref " + long_text + "\nend\n", &d),
            0);
  EXPECT_EQ(d.title.size(), TDF_TITLE_CHARS);
  // The 3 allows one extra byte for each of the three texts. Both long texts have 190 characters,
  // so the sum is tested under pressure.
  EXPECT_LE(d.title.size() + d.data_file.size() + d.prefix.size() + 3, TDF_STRING_AREA);
  EXPECT_FALSE(d.data_file.empty());
  // A name that was cut must still be the beginning of what was written.
  EXPECT_EQ(long_text.compare(0, d.data_file.size(), d.data_file), 0);
}

// ---------------------------------------------------------------- records

struct RecordCase {
  // The two coordinates are compared only when the result is 0; the rejected cases leave them at
  // 0.
  const char* definition;
  const char* record;
  int result;
  double ra_hours, dec_degrees;
};

TEST(TdfRecord, CoordinatesSignsAndScaleCodes) {
  // Fits "12 30 00.0 +45 30 00": hours in columns 1 and 2, minutes from 4, seconds from 7, then
  // the sign and degrees in 12 to 14, minutes from 16 and seconds from 19.
  const char* sexagesimal = "ra h 1 2\nra m 4 2\nra s 7 4\nde d 12 3\nde m 16 2\nde s 19 2\nend\n";
  // The scale codes worked out: 187.5 degrees / 15 is 12.5 h, and 1.5707963 radians are 90 degrees
  // or 6 h. 162000000 milliarcseconds / 3600000 are 45 degrees or 3 h, while 32400000 are 9
  // degrees, less 90 gives -81. With implied decimals, "1250" at code 2 reads 12.50 and "-125" at
  // code 1 reads -12.5.
  const RecordCase cases[] = {
      {sexagesimal, "12 30 00.0 +45 30 00", 0, 12.5, 45.5},
      // The sign comes from the text: -0 degrees 30 minutes is -0.5.
      {sexagesimal, "01 00 00.0  -0 30 00", 0, 1.0, -0.5},
      {sexagesimal, "01 00 00.0 S 1 30 00", 0, 1.0, -1.5},
      {sexagesimal, "01 00 00.0 +45 30", -1, 0, 0},
      // A record that ends where the seconds start has zero seconds; one that
      // ends before them is rejected.
      {"ra h 1 2\nra m 4 2\nra s 7 4\nend\n", "06 30 ", 0, 6.5, 0.0},
      {"ra h 1 2\nra m 4 2\nra s 7 4\nend\n", "06 30", -1, 0, 0},
      {sexagesimal, "AB 30 00.0 +45 30 00", -1, 0, 0},
      {sexagesimal, "12 xx 00.0 +45 30 00", -1, 0, 0},
      {sexagesimal, "12 30 00.0 +xx 30 00", -1, 0, 0},
      {sexagesimal, "12 30 00.0 -   30 00", -1, 0, 0},
      {sexagesimal, "+  30 00.0 +45 30 00", -1, 0, 0},
      // Degrees of RA (scale code -2) and radians.
      {"ra h 1 10\nunits0 -2\nde d 12 10\nend\n", "187.5      -20.25", 0, 12.5, -20.25},
      {"ra h 1 10\nunits0 -1\nde d 12 10\nunits3 -1\nend\n", "1.5707963   0.5235988", 0, 6.0, 30.0},
      // Milliarcseconds: the declination counts from the south pole.
      {"ra h 1 10\nunits0 -3\nde d 12 10\nunits3 -3\nend\n", "162000000  32400000", 0, 3.0, -81.0},
      // Implied decimals.
      {"ra h 1 4\nunits0 2\nde d 6 4\nunits3 1\nend\n", "1250 -125", 0, 12.5, -12.5},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(std::string(c.definition) + "|" + c.record);
    TdfDefinition d;
    ASSERT_EQ(read_definition(c.definition, &d), 0);
    TdfRecordValues v;
    ASSERT_EQ(parse_tdf_record(&d, c.record, &v, nullptr), c.result);
    if (c.result != 0) continue;
    EXPECT_NEAR(true_ra_hours(v.ra), c.ra_hours, 1e-6);
    EXPECT_NEAR(v.dec, c.dec_degrees * kDeg, 1e-7);
    // Parsing also leaves the key position in the definition. Without an "epoch" line the equinox
    // is 2000, so no precession separates the two.
    EXPECT_NEAR(d.key_dec, v.dec, 1e-12);
  }
}

TEST(TdfRecord, SizesMagnitudesNamesAndGeographicPlaces) {
  TdfDefinition d;
  ASSERT_EQ(read_definition("ra h 1 2\nde d 4 3\nsize 8 4\nsiz2 13 4\nresize -999\nmag  18 3\nunits6 1\n"
                            "text 22 12\nlabel sp\npa   35 3\nend\n",
                            &d),
            0);
  TdfRecordValues v;
  std::string name;
  ASSERT_EQ(parse_tdf_record(&d, "10 +20 1.0  0.3  123  NGC   1 2    45", &v, &name), 0);
  // Logarithmic sizes: 10^1 tenths of an arc-minute, an axis ratio 10^0.3.
  EXPECT_NEAR(v.size, 1.0 / 60.0 * kDeg, 1e-12);
  // The second size is the first divided by the ratio: 1' / 10^0.3 is about 0.5'.
  EXPECT_NEAR(v.size2, v.size / std::pow(10.0, 0.3), 1e-12);
  // Code 1 in "units6" implies one decimal, so "123" is 12.3.
  EXPECT_NEAR(v.magnitude, 12.3, 1e-12);
  // The 12 columns hold blanks before, inside and after the name; "label sp" takes off the outer
  // ones and leaves one between words.
  EXPECT_EQ(name, "NGC 1 2");
  EXPECT_EQ(v.pa, 45.0);

  ASSERT_EQ(read_definition("is geo\nra h 1 6\nde d 8 6\nend\n", &d), 0);
  ASSERT_EQ(parse_tdf_record(&d, "W74.0  40.7", &v, nullptr), 0);
  // Longitudes on the Earth are not reversed: east is positive and west negative. East 200 goes
  // beyond 180 and comes back as 200 - 360 = -160.
  EXPECT_NEAR(v.ra, -74.0 * kDeg, 1e-12);
  EXPECT_NEAR(v.dec, 40.7 * kDeg, 1e-12);
  ASSERT_EQ(parse_tdf_record(&d, "E200.0 s 10", &v, nullptr), 0);
  EXPECT_NEAR(v.ra, -160.0 * kDeg, 1e-12);
  EXPECT_NEAR(v.dec, -10.0 * kDeg, 1e-12);
}

TEST(TdfRecord, AnOlderEquinoxIsPrecessedToJ2000) {
  TdfDefinition d;
  ASSERT_EQ(read_definition("ra h 1 2\nra m 4 4\nde d 9 3\nde m 13 2\nepoch 1950.0\nend\n", &d), 0);
  TdfRecordValues v;
  // Polaris, B1950 1h 48.8m +89 02': about 2h 31.8m +89 15.8' in J2000.
  ASSERT_EQ(parse_tdf_record(&d, "01 48.8 +89 02", &v, nullptr), 0);
  // The tolerance looks wide because right ascension changes fast near the pole: 0.05 h is 0.75
  // degrees of it, but at this declination only about 0.01 degrees on the sky.
  EXPECT_NEAR(true_ra_hours(v.ra), 2.0 + 31.8 / 60.0, 0.05);
  EXPECT_NEAR(v.dec / kDeg, 89.0 + 15.8 / 60.0, 0.01);
  // The key position stays in the catalogue's own equinox.
  EXPECT_NEAR(true_ra_hours(d.key_ra), 1.0 + 48.8 / 60.0, 1e-9);
}

TEST(TdfRecord, CollapseBlanks) {
  // Leading blanks go, and each later run becomes one blank, including the run at the end.
  EXPECT_EQ(collapse_blanks("   a   b c  "), "a b c ");
  EXPECT_EQ(collapse_blanks(""), "");
  EXPECT_EQ(collapse_blanks("ab"), "ab");
}

// ---------------------------------------------------------------- the three record forms

std::vector<TdfObject> some_objects() {
  // Beta has neither magnitude nor sizes, Gamma lies just short of 24 h and close to the pole, and
  // Delta's -0.25 degrees keeps its sign only if "-0" degrees is read from the text.
  return {
      {"Alpha", 10.0, 20.0, 5.5, 3.0, 1.5, 30.0, 'G'},
      {"Beta", 2.25, -33.5, 0.0, 0.0, 0.0, 0.0, 'O'},
      {"Gamma", 23.9999, 89.75, 11.2, 120.0, 60.0, 170.0, 'N'},
      {"Delta", 0.0, -0.25, 3.1, 0.5, 0.0, 0.0, 'C'},
  };
}

TEST(TdfDataFiles, EachRecordFormReadsBackWhatWasWritten) {
  const datagen::TdfRecordForm forms[] = {datagen::TDF_TEXT_RECORDS, datagen::TDF_FIXED_RECORDS,
                                          datagen::TDF_COMPRESSED_RECORDS};
  const std::vector<TdfObject> objects = some_objects();
  for (const datagen::TdfRecordForm form : forms) {
    SCOPED_TRACE(form);
    testing_support::TempDir dir;
    // The definition and data files are opened by bare name, so the temporary folder has to be the
    // current one.
    testing_support::ScopedCurrentDir here(dir.path());
    datagen::TdfDefinitionText text;
    text.title = "Forms";
    text.data_file = "forms.dat";
    text.form = form;
    dir.write("forms.tdf", datagen::tdf_definition(text));
    ASSERT_TRUE(datagen::write_data_file(dir.file("forms.dat"), datagen::tdf_data_file(objects, form)));
    TdfDefinition d;
    std::FILE* f = std::fopen("forms.tdf", "rb");
    ASSERT_EQ(parse_tdf_definition(f, &d), 0);
    std::fclose(f);
    std::FILE* data = open_tdf_data_file(d.data_file);
    ASSERT_NE(data, nullptr);
    // Called for every form; it fills d.compressed only when the data really are compressed, and
    // the record reader then goes by that. It needs the definition already parsed and the data
    // file open.
    open_tdf_compressed(data, &d);
    EXPECT_EQ(d.compressed != nullptr, form == datagen::TDF_COMPRESSED_RECORDS);
    std::fseek(data, d.data_offset, SEEK_SET);
    std::string record, name;
    long bytes = 0, position = 0;
    size_t n = 0;
    for (; read_tdf_record(data, &d, static_cast<int>(n), &record, &bytes); ++n) {
      ASSERT_LT(n, objects.size());
      TdfRecordValues v;
      ASSERT_EQ(parse_tdf_record(&d, record, &v, &name), 0) << record;
      const TdfObject& o = objects[n];
      EXPECT_EQ(name, o.name);
      // The tolerances follow the written digits: a tenth of a second of time here and one
      // arc-second in declination.
      EXPECT_NEAR(true_ra_hours(v.ra), o.ra_hours, 0.1 / 3600.0);
      EXPECT_NEAR(v.dec / kDeg, o.dec_degrees, 1.0 / 3600.0);
      EXPECT_NEAR(v.magnitude, o.magnitude, 1e-9);
      EXPECT_NEAR(v.size / kDeg * 60.0, o.size_arcmin, 0.01);
      // A second size of 0 means a round object and reads back as the first size.
      EXPECT_NEAR(v.size2 / kDeg * 60.0, o.size2_arcmin != 0.0 ? o.size2_arcmin : o.size_arcmin, 0.01);
      EXPECT_EQ(v.pa, std::round(o.pa));
      position += bytes;
    }
    EXPECT_EQ(n, objects.size());
    // The byte counts of text and fixed records must add up to the place in the file, since
    // callers can keep them as record offsets. Compressed records are addressed by number, so
    // their sum is not compared.
    if (form != datagen::TDF_COMPRESSED_RECORDS) {
      EXPECT_EQ(position, std::ftell(data));
    }
    // The compressed state is released before the file it was opened on.
    close_tdf_compressed(&d);
    std::fclose(data);
  }
}

TEST(TdfDataFiles, DamagedDataEndsTheReadingCleanly) {
  testing_support::TempDir dir;
  testing_support::ScopedCurrentDir here(dir.path());
  TdfDefinition d;
  long bytes = 0;
  std::string record;
  // A text line longer than the record buffer is cut; the next line follows.
  dir.write("long.dat", std::string(1000, 'x') + "\nnext\n");
  std::FILE* f = open_tdf_data_file("long.dat");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(read_tdf_record(f, &d, 0, &record, &bytes));
  EXPECT_EQ(record.size(), static_cast<size_t>(TDF_RECORD_CHARS));
  // The count covers the whole line, 1000 characters and the line end, although the record was
  // cut; otherwise the offsets of later records would be wrong.
  EXPECT_EQ(bytes, 1001);
  ASSERT_TRUE(read_tdf_record(f, &d, 1, &record, &bytes));
  EXPECT_EQ(record, "next");
  EXPECT_FALSE(read_tdf_record(f, &d, 2, &record, &bytes));
  std::fclose(f);

  // A fixed-length file cut inside its last record gives that part.
  d.record_length = 10;
  dir.write("fixed.dat", "0123456789abc");
  f = open_tdf_data_file("fixed.dat");
  ASSERT_TRUE(read_tdf_record(f, &d, 0, &record, &bytes));
  EXPECT_EQ(record, "0123456789");
  ASSERT_TRUE(read_tdf_record(f, &d, 1, &record, &bytes));
  EXPECT_EQ(record, "abc");
  EXPECT_FALSE(read_tdf_record(f, &d, 2, &record, &bytes));
  std::fclose(f);

  // A record longer than the buffer is cut and the next starts after it.
  d.record_length = 40000;
  // Two records of exactly 40000 bytes: the second is 6 letters and 39994 blanks, and the blanks
  // are taken off on reading.
  dir.write("huge.dat", std::string(40000, 'h') + "second" + std::string(39994, ' '));
  f = open_tdf_data_file("huge.dat");
  ASSERT_TRUE(read_tdf_record(f, &d, 0, &record, &bytes));
  EXPECT_EQ(record.size(), TDF_LONGEST_RECORD);
  EXPECT_EQ(bytes, 40000);
  ASSERT_TRUE(read_tdf_record(f, &d, 1, &record, &bytes));
  EXPECT_EQ(record, "second");
  EXPECT_FALSE(read_tdf_record(f, &d, 2, &record, &bytes));
  std::fclose(f);

  // A compressed file whose header claims more records than its index
  // holds is not taken as one; a good one stops at its count.
  std::vector<uint8_t> bytes_of = datagen::encode_compressed_text_file({"one", "two"});
  ASSERT_TRUE(datagen::write_data_file(dir.file("good.cmp"), bytes_of));
  // These bytes belong to the record count in the header. Two records are stored, so the raised
  // count cannot agree with the index.
  bytes_of[4] = 0xFF;
  bytes_of[5] = 0xFF;
  ASSERT_TRUE(datagen::write_data_file(dir.file("bad.cmp"), bytes_of));
  TdfDefinition c;
  f = open_tdf_data_file("bad.cmp");
  // A refused file must leave the definition untouched, which lets the same one serve for the good
  // file below.
  open_tdf_compressed(f, &c);
  EXPECT_EQ(c.compressed, nullptr);
  EXPECT_EQ(c.record_count, 0);
  std::fclose(f);
  f = open_tdf_data_file("good.cmp");
  open_tdf_compressed(f, &c);
  ASSERT_NE(c.compressed, nullptr);
  EXPECT_EQ(c.record_count, 2);
  ASSERT_TRUE(read_tdf_record(f, &c, 1, &record, &bytes));
  EXPECT_EQ(record, "two");
  // The index is checked at both ends: with a count of 2, neither 2 nor -1 gives a record.
  EXPECT_FALSE(read_tdf_record(f, &c, 2, &record, &bytes));
  EXPECT_FALSE(read_tdf_record(f, &c, -1, &record, &bytes));
  close_tdf_compressed(&c);
  std::fclose(f);

  EXPECT_EQ(open_tdf_data_file("missing.dat"), nullptr);
  EXPECT_EQ(open_tdf_data_file(""), nullptr);
  EXPECT_EQ(open_tdf_data_file("!C:"), nullptr);
}

// The message box callback is a plain function and cannot capture a local, so the texts are
// gathered here; the test empties the list before use.
std::vector<std::string> refusals;
void record_refusal(const char*, const char* text) { refusals.emplace_back(text); }

// A data file of a gigabyte (sparse here) is not opened, and the user is
// told once which file and what it may hold; one at the limit opens.
TEST(TdfDataFiles, ADataFileOverItsLimitIsRefusedWithAMessage) {
  testing_support::TempDir dir;
  testing_support::ScopedCurrentDir here(dir.path());
  dir.write("big.dat", "");
  // 1L << 30 is 1073741824, the size that the message below has to name.
  std::filesystem::resize_file(dir.file("big.dat"), 1L << 30);
  dir.write("edge.dat", "");
  std::filesystem::resize_file(dir.file("edge.dat"), TDF_DATA_FILE_SIZE_LIMIT);
  register_message_box(record_refusal);
  forget_checked_working_copies();
  refusals.clear();
  // The file is asked for twice, yet one message is expected: the second refusal is silent.
  EXPECT_EQ(open_tdf_data_file("big.dat"), nullptr);
  EXPECT_EQ(open_tdf_data_file("big.dat"), nullptr);
  std::FILE* edge = open_tdf_data_file("edge.dat");
  EXPECT_NE(edge, nullptr);
  if (edge) std::fclose(edge);
  // The callback is taken out again so that later tests do not add to this list.
  register_message_box(nullptr);
  EXPECT_EQ(refusals, std::vector<std::string>{"The file big.dat is not read: 1073741824 bytes are more than the " +
                                               std::to_string(TDF_DATA_FILE_SIZE_LIMIT) + " bytes this file may hold."});
}

}  // namespace
