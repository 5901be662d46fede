// The HD, Bright Star and variable-star sections of the information text,
// and their record readers, on small files of each format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogues/remarks/remarks_writers.h"
#include "catalogues/remarks/star_remarks_common.h"
#include "catalogues/search/catalogue_readers.h"
#include "datagen/compressed_text_writer.h"
#include "datagen/star_names_writer.h"
#include "datagen/star_remarks_writer.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "tests/support/temp_dir.h"

namespace {

// Splits at '\n' only, so a '\r' would stay on its line. A final line end adds no empty entry and
// an empty file gives an empty vector, which is how the tests see that a writer wrote nothing.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Base fixture of the three section tests. The writers work through globals (data edition, data
// directory list, service table, output file), so each test saves and resets them and keeps its
// data files in a temporary directory of its own.
class StarRemarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Makes the temporary directory the current one; remarks() relies on it, since it opens and
    // reads back "remarks.txt" by its bare name.
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    set_data_dir_list(std::string("@;") + ZORVA_SOURCE_DIR + "/data/");
    // chart_ is declared without an initialiser, so this gives each field that is not set below a
    // defined value of zero.
    std::memset(&chart_, 0, sizeof chart_);
    chart_.home_body = 3;
    // The Julian date of J2000.0, the same moment as the default epoch below. Tests of proper
    // motion or precession move one of the two away.
    chart_.jd = 2451545.0;
    chart_.default_epoch = 2000.0;
    chart_.default_epoch_kind = 'J';
    // The shift binds tighter than the '|', so this is 128 + 2 = 130: the value 2 from bit 6 up
    // and the value 2 in the lowest bits.
    chart_.format_flags_1 = 2 << 6 | 2;
    // Both globals are saved before register_catalogue_remarks() runs and before a derived SetUp
    // chooses its edition, so TearDown puts back the state from before the test.
    saved_edition_ = data_edition;
    saved_services_ = INFO_TEXT_SERVICES;
    register_catalogue_remarks();
  }
  void TearDown() override {
    data_edition = saved_edition_;
    INFO_TEXT_SERVICES = saved_services_;
    REMARKS_REFERENCE_JD = 0.0;
    DATA_DIR_LIST[0] = '\0';
    get_text_ptr(-1);
  }
  // Path is relative to the temporary directory. ASSERT_TRUE needs a void function and leaves only
  // this helper: after a failed write the calling test still runs on, with its failure recorded.
  void write(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(datagen::write_data_file(work_.file(path), bytes)) << path;
  }
  // Runs a writer into a fresh remarks file and returns its lines.
  template <typename F>
  std::vector<std::string> remarks(F writer) {
    // Forgets which sections earlier calls have written. Tests run several writers on the same
    // chart_, and a section already marked as shown could otherwise be missing from the next
    // result.
    chart_.remarks_sections = 0;
    // Mode "wb" empties the file, so the returned lines come from this call alone, and leaves line
    // ends as the writer made them.
    REMARKS_FILE = std::fopen("remarks.txt", "wb");
    writer();
    // Closing flushes the buffered output; it has to happen before the file is read back.
    std::fclose(REMARKS_FILE);
    REMARKS_FILE = nullptr;
    return lines_of(testing_support::read_file("remarks.txt"));
  }
  // Puts a line end behind each line, the last one too. A search for "Maximum magnitude 9.5\n"
  // therefore does not match "Maximum magnitude 9.5 (uncertain)".
  std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
  // Counts whole equal lines, not parts of lines: "^HD^ 10" does not count for "^HD^ 1". Each
  // comparison adds 0 or 1.
  int count_of(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const std::string& l : lines) n += l == line;
    return n;
  }

  // Members are destroyed in reverse order, so here_ goes before the directory it points into.
  // Keep work_ declared first.
  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  ChartInfo chart_;
  int saved_edition_ = 6;
  InfoTextServiceTable saved_services_{};
};

// ---------------------------------------------------------------- magnitudes

TEST(CatalogueMagnitudeTest, KeepsSignAndValue) {
  struct Case {
    long value;
    // Digits behind the point, and with them the scale of the value: 650 with 2 is 6.50, 95 with 1
    // is 9.5.
    int decimals;
    const char* text;
  };
  // The byte forms of the catalogues gave -2.5 for -1.5 and 0.72 for -0.72.
  const Case cases[] = {{-146, 2, "-1.46"}, {-72, 2, "-0.72"}, {-1, 2, "-0.01"}, {0, 2, "0.00"},
                        {650, 2, "6.50"},   {1450, 2, "14.50"}, {-15, 1, "-1.5"}, {-5, 1, "-0.5"},
                        {95, 1, "9.5"}};
  // The values -72, -1 and -5 matter most: their whole part is 0, so the minus sign would be lost
  // if it were taken from the whole part alone.
  for (const Case& c : cases) EXPECT_EQ(format_signed_hundredths(c.value, c.decimals), c.text) << c.value;
}

// ---------------------------------------------------------------- HD

class HdRemarksTest : public StarRemarksTest {
 protected:
  // Writes HD 1 to 4 in number order, each made by copying an earlier one, so a field that is not
  // set again is inherited. The expected lines in SectionsLineByLine depend on these inherited
  // values.
  void write_hd_fixture() {
    std::vector<std::string> records;
    datagen::HdFields first;
    first.hd = 1;
    first.ra1900 = 1.25;
    first.dec1900 = 67.5;
    first.dm_catalogue = "BD";
    first.dm = "+67    1";
    first.flag = '1';
    first.magnitude1 = datagen::hd_magnitude_field(9.45);
    first.magnitude2 = datagen::hd_magnitude_field(8.12);
    first.spectral = "K0";
    records.push_back(datagen::hd_text_record(first));
    // Keeps the zone text "+67    1" of HD 1, which is why the expected line of HD 2 reads "^C^
    // +67    1".
    datagen::HdFields bright = first;
    bright.hd = 2;
    bright.flag = ' ';
    bright.dm_catalogue = "C^";  // outside text loses its marks
    bright.magnitude1 = datagen::hd_magnitude_field(-1.46);
    // A blank field means no second magnitude; HD 2 and its copy HD 4 have no such line.
    bright.magnitude2 = "    ";
    bright.spectral = "A0";
    records.push_back(datagen::hd_text_record(bright));
    // Still carries the flag and the second magnitude 8.12 of HD 1. With the code "3" in the first
    // magnitude neither is shown: the one line about the combined light stands for them all.
    datagen::HdFields special = first;
    special.hd = 3;
    special.dm_catalogue.clear();
    special.dm.clear();
    special.magnitude1 = "3   ";
    special.spectral.clear();
    records.push_back(datagen::hd_text_record(special));
    datagen::HdFields last = bright;
    last.hd = 4;
    last.magnitude1 = datagen::hd_magnitude_field(11.0);
    records.push_back(datagen::hd_text_record(last));
    write("hd/hd_small.dat", datagen::encode_compressed_text_file(records));
  }
  // Michigan data of HD 1: volume 2, classification record 1 and remark
  // record 1.
  void write_michigan_fixture(const std::string& remark_text) {
    // Leads HD 1 to its Michigan data. Both record numbers count from 0 here, so each of the two
    // files below starts with a blank record 0 and has its text in record 1.
    write("hd/mhd.idx", datagen::encode_michigan_index({{1, {datagen::michigan_w0(2, 1), 1}}}));
    std::string classification = "     1  K0 III";
    // The type field is blank up to column 25. The words placed there are a marker: they must not
    // turn up in "Spectral type K0 III", which shows that the reader stops in front of them.
    classification.resize(25, ' ');
    classification += "cut here";
    classification.resize(127, ' ');
    write("hd/mhd2a.dat", datagen::encode_compressed_text_file({std::string(127, ' '), classification}));
    // The number is right-aligned in six columns and followed by a blank; the remark's own text
    // starts at column 7. Padding gives both records the same length of 326.
    std::string remark = "     1 " + remark_text;
    remark.resize(326, ' ');
    write("hd/mhd2b.dat", datagen::encode_compressed_text_file({std::string(326, ' '), remark}));
  }
};

TEST_F(HdRemarksTest, SectionsLineByLine) {
  // From edition 7 on, classifications and remarks are in separate files for each volume, the
  // layout write_michigan_fixture() produces.
  data_edition = 7;
  write_hd_fixture();
  // 120 characters with blanks, then a piece of 60 without one.
  const std::string words =
      "Spectrum shows strong lines of ionised calcium; the hydrogen lines are weak and the star is "
      "listed as a giant by two observers";
  write_michigan_fixture(words + " " + std::string(60, 'x'));
  struct Case {
    long hd;
    std::vector<std::string> lines;
  };
  // The remark is wrapped at 50 columns. "Spectrum ... calcium;" has 47 characters and " the"
  // would make 51, so the line ends there; the next one fills exactly 50. The 60 letters without a
  // blank are cut into 50 and 10. HD 2 to 4 are not in the Michigan index and end with their HD
  // lines.
  const Case cases[] = {
      {1,
       {"Henry Draper Catalogue", "^HD^ 1", "^BD^ +67    1", "HD magnitude 9.45",
        "   (the catalogue flags its magnitudes)", "Second HD magnitude 8.12",
        "   (the catalogue flags its magnitudes)", "Spectral type K0",
        "Michigan spectral catalogue: 1  K0 III", "Spectral type K0 III",
        "Spectrum shows strong lines of ionised calcium;", "the hydrogen lines are weak and the star is listed",
        "as a giant by two observers", std::string(50, 'x'), std::string(10, 'x')}},
      {2, {"Henry Draper Catalogue", "^HD^ 2", "^C^ +67    1", "HD magnitude -1.46", "Spectral type A0"}},
      {3, {"Henry Draper Catalogue", "^HD^ 3", "Magnitude: combined light of a double star"}},
      {4, {"Henry Draper Catalogue", "^HD^ 4", "^C^ +67    1", "HD magnitude 11.00", "Spectral type A0"}},
      // Past the last record: the heading alone.
      {5, {"Henry Draper Catalogue", "^HD^ 5"}},
  };
  for (const Case& c : cases) EXPECT_EQ(remarks([&] { show_hd_remarks(&chart_, c.hd); }), c.lines) << c.hd;
  // The marks '^' count towards the limit here, since the check uses the raw line length.
  for (const std::string& line : remarks([&] { show_hd_remarks(&chart_, 1); }))
    EXPECT_LE(line.size(), 50u) << line;

  // Damaged Michigan volumes leave their lines out.
  work_.write("hd/mhd2a.dat", "not a compressed text file");
  // The index still points HD 1 to volume 2, so both files are opened and must be refused by their
  // content.
  work_.write("hd/mhd2b.dat", std::string(40, '\xff'));
  const auto damaged = remarks([&] { show_hd_remarks(&chart_, 1); });
  // The first eight expected lines come from the HD file, the seven after them from Michigan. With
  // both volumes damaged exactly the eight must remain.
  EXPECT_EQ(std::vector<std::string>(damaged.begin(), damaged.begin() + 8),
            std::vector<std::string>(cases[0].lines.begin(), cases[0].lines.begin() + 8));
  EXPECT_EQ(damaged.size(), 8u) << joined(damaged);

  // Without any HD file.
  std::filesystem::remove_all(work_.file("hd"));
  // The files were read successfully before they were removed, so this also shows that no data
  // kept from the earlier calls is used.
  EXPECT_EQ(remarks([&] { show_hd_remarks(&chart_, 1); }),
            (std::vector<std::string>{"Henry Draper Catalogue", "^HD^ 1"}));
}

TEST_F(HdRemarksTest, OldMichiganTablesAreReadFromTheVolumeTable) {
  // Data below edition 7 keep both kinds in one table per volume.
  data_edition = 6;
  // HD 7 has classification record 2 and remark record 3 of volume 1. No HD file is written, so
  // the expected text goes from the heading straight to the Michigan lines.
  write("hd/mhd.idx", datagen::encode_michigan_index({{7, {datagen::michigan_w0(1, 2), 3}}}));
  // Classifications fill the table up to byte 3911040; after them there is room for three remark
  // records of 315 bytes.
  std::vector<uint8_t> table(3911040 + 3 * 315, ' ');
  const std::string classification = "     7  G2 V";
  // Classification record 2 lies at 14400 + 3 * 107 = 14721, one row further than its number
  // suggests, while remark record 3 lies at 3911040 + 2 * 315 = 3911670, counted from 1. The two
  // offsets must not be computed alike.
  std::copy(classification.begin(), classification.end(), table.begin() + 14400 + 107 * 3);
  const std::string remark = "     7 Solar type";
  std::copy(remark.begin(), remark.end(), table.begin() + 3911040 + 2 * 315);
  write("hd/mhd1.fit", table);
  const auto lines = remarks([&] { show_hd_remarks(&chart_, 7); });
  EXPECT_EQ(lines, (std::vector<std::string>{"Henry Draper Catalogue", "^HD^ 7", "Michigan spectral catalogue: 7  G2 V",
                                             "Spectral type G2 V", "Solar type"}));
}

TEST_F(HdRemarksTest, ExtensionStarsMoveByTheirMotionAlongTheParallel) {
  // Record 0 is HDE 272151 (the interpolating search starts there); record
  // 5 is 1000005.
  std::vector<datagen::HdeFields> records;
  for (int i = 0; i < 6; ++i) {
    datagen::HdeFields f;
    // Gives the numbers 272151, 1000001, 1000002 and so on to 1000005. The jump after the first
    // makes the search cope with numbers that are far from evenly spaced.
    f.number = i == 0 ? 272151 : 1000000 + i;
    f.ra = 150.0;  // 10h
    f.dec = 60.0;
    f.spectral = "B5";
    f.magnitude = "10.5";
    records.push_back(f);
  }
  records[5].motions = true;
  records[5].pm_ra_mas = 1000;  // 1"/yr along the parallel: 2"/yr of RA at dec 60
  records[5].pm_dec_mas = -500;
  write("hd/hde.dat", datagen::encode_hde_file(records));
  // A hundred Julian years after J2000, so the yearly motions are simply multiplied by 100.
  chart_.jd = 2451545.0 + 100 * 365.25;

  char record[62];
  double position[2];
  // Both ends of the file are read, and the number at the start of the record is compared, because
  // a search that stopped at a neighbour could still return success.
  ASSERT_EQ(read_hd_record(record, 272151, position), 0);
  EXPECT_EQ(std::string(record, 6), "272151");
  ASSERT_EQ(read_hd_record(record, 1000005, position), 0);
  EXPECT_EQ(std::string(record, 7), "1000005");

  const auto lines = remarks([&] { show_hd_remarks(&chart_, 1000005); });
  ASSERT_GE(lines.size(), 8u) << joined(lines);
  EXPECT_EQ(lines[0], "Henry Draper Catalogue");
  EXPECT_EQ(lines[1], "^HD^ 1000005");
  EXPECT_EQ(lines[2], "Spectral type B5");
  EXPECT_EQ(lines[3], "HD magnitude 10.5");
  // The motion is shown as the catalogue has it, along the parallel; only the moved position
  // divides it by cos 60 = 0.5.
  EXPECT_EQ(lines[4], "Proper motion in RA (times cos dec) +1.000\"/yr");
  EXPECT_EQ(lines[5], "Proper motion in dec -0.500\"/yr");
  EXPECT_NE(lines[6].find("10h00m00.000s"), std::string::npos) << lines[6];
  // 100 years: 200" of RA (13.333 s of time) and -50" of dec.
  EXPECT_NE(lines[7].find("Position at the chart's time (J2000):"), std::string::npos) << lines[7];
  EXPECT_NE(lines[7].find("10h00m13.333s"), std::string::npos) << lines[7];
  // 50" south of 60 00' 00" is 59 59' 10", so the borrow has to pass through both minutes and
  // degrees.
  EXPECT_NE(lines[7].find("59 59' 10.00\""), std::string::npos) << lines[7];
  // Without motions, no moved position.
  const auto still = remarks([&] { show_hd_remarks(&chart_, 1000004); });
  // Heading, number, spectral type, magnitude and catalogue position. The chart is still 100 years
  // from J2000, but a star without motions gets no line for that time.
  EXPECT_EQ(still.size(), 5u) << joined(still);
  // An extension number that is not in the file has the heading alone, unlike HD 5 in the test
  // above, which keeps its "^HD^" line.
  EXPECT_EQ(remarks([&] { show_hd_remarks(&chart_, 1000099); }), (std::vector<std::string>{"Henry Draper Catalogue"}));
  // A chart epoch other than J2000 adds the precessed place.
  chart_.default_epoch = 1950.0;
  chart_.default_epoch_kind = 'B';
  const auto b1950 = remarks([&] { show_hd_remarks(&chart_, 1000004); });
  ASSERT_EQ(b1950.size(), 6u) << joined(b1950);
  // rfind() with start 0 can match at the beginning only, so comparing it with 0 asks whether the
  // line starts with this text.
  EXPECT_EQ(b1950[5].rfind("Position for B1950.0:", 0), 0u) << b1950[5];
  // Precession at 10h and dec 60 is about 4.2 s of time a year, so 50 years back lead from 10h00m
  // to about 9h56.5m. The hour is padded with a blank.
  EXPECT_NE(b1950[5].find(" 9h56m"), std::string::npos) << b1950[5];
}

// ---------------------------------------------------------------- Bright Star Catalogue

class BscRemarksTest : public StarRemarksTest {
 protected:
  void SetUp() override {
    // Must come first: it saves data_edition before the next line changes it, and it creates the
    // chart and directory used below.
    StarRemarksTest::SetUp();
    data_edition = 7;
    std::map<long, datagen::BscFields> stars;
    datagen::BscFields first;
    first.hd = 0;
    first.sao = 0;
    first.ra = 1.25;
    first.dec = 45.5;
    // Hundredths of a magnitude: 650 is shown as 6.50, and -72 and -146 below as -0.72 and -1.46.
    first.magnitude = 650;
    // Milliarcseconds a year, shared by all four stars through copying. The total is the root of
    // 12 * 12 + 5 * 5 = 169, which is 13, shown as 0.013" a year.
    first.pm_ra = -12;
    first.pm_dec = 5;
    first.dm_number = 123;
    first.dm_zone_code = datagen::bsc_dm_zone_code("BD", 0);
    first.text = "First";
    stars[1] = first;
    datagen::BscFields canopus = first;
    canopus.magnitude = -72;
    canopus.dm_number = 45;
    canopus.dm_zone_code = 18;  // BD -1
    canopus.parallax = 10;
    canopus.parallax_flag = 'D';
    // With the question mark the section ends in "Suspected variable star"; no designation is
    // looked up.
    canopus.variable = "VAR?";
    canopus.text = "alp Car";
    stars[499] = canopus;
    datagen::BscFields border = first;
    border.magnitude = -146;
    // A number of 0 stands for no Durchmusterung entry, so HR 500 has no line for it.
    border.dm_number = 0;
    // Makes the HD section follow that of HR 500. It needs the file from write_hd1(); the other
    // three stars have HD 0 and get no such section.
    border.hd = 1;
    // The '^' is a markup sign of the information text and is dropped from catalogue text: the
    // expected line is "Designation Border".
    border.text = "Bor^der";
    stars[500] = border;
    datagen::BscFields last = first;
    last.text = "Last";
    // The southern zones have a place for -0 (code 20 is +0, 19 is -0, 18 is -1), so the argument
    // -50 is shown as zone -49.
    last.dm_zone_code = datagen::bsc_dm_zone_code("CP", -50);
    stars[9110] = last;
    write("bsc/compbsc4.dat", datagen::encode_bsc_file(stars));
    // The remarks of 499 sit just before the block of 500.
    std::vector<std::pair<long, std::vector<std::string>>> notes = {
        {1, {"First star's remark"}}, {498, {"Not this one"}}, {499, {"Canopus line one", "line ^two^"}},
        {500, {"Border remark"}},     {9110, {"Last remark"}}};
    work_.write("bsc/rem.txt", datagen::bsc_remarks_file(notes));
    write_hd1();
  }
  // HD 1 with nothing but a magnitude, which keeps its section to three lines: heading, number and
  // magnitude.
  void write_hd1() {
    datagen::HdFields f;
    f.hd = 1;
    f.magnitude1 = datagen::hd_magnitude_field(-1.46);
    write("hd/hd_small.dat", datagen::encode_compressed_text_file({datagen::hd_text_record(f)}));
  }
  // The lines from the first to the line before the "^HR^" line.
  static std::vector<std::string> after_position(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    bool on = false;
    for (const std::string& l : lines) {
      // Collecting starts behind the total-motion line, which is itself left out, and goes on to
      // the end of the text. Without such a line the result is empty.
      if (l.rfind("Total proper motion", 0) == 0) {
        on = true;
        continue;
      }
      if (on) out.push_back(l);
    }
    return out;
  }
};

TEST_F(BscRemarksTest, SectionsLineByLine) {
  struct Case {
    long hr;
    std::string magnitude;
    std::vector<std::string> tail;  // after the motion lines
  };
  // HR 1 and 9110 are the ends of the catalogue, 499 and 500 the two sides of a remark block
  // border. An empty line separates the remarks from the data, and text for a variable star or an
  // HD number comes after the remarks.
  const Case cases[] = {
      {1, "Magnitude 6.50", {"^BD^ +0 123", "Designation First", "^HR^ #1   ^SAO^ #0   ^HD^ #0", "",
                             "First star's remark"}},
      {499, "Magnitude -0.72",
       {"^BD^ -1 45", "Designation alp Car", "^HR^ #499   ^SAO^ #0   ^HD^ #0", "^parallax^ +0.010 arcseconds (a dynamical parallax)", "",
        "Canopus line one", "line two", "Suspected variable star"}},
      {500, "Magnitude -1.46",
       {"Designation Border", "^HR^ #500   ^SAO^ #0   ^HD^ #1", "", "Border remark", "Henry Draper Catalogue",
        "^HD^ 1", "HD magnitude -1.46"}},
      {9110, "Magnitude 6.50",
       {"^CP^ -49 123", "Designation Last", "^HR^ #9110   ^SAO^ #0   ^HD^ #0", "", "Last remark"}},
  };
  for (const Case& c : cases) {
    const auto lines = remarks([&] { show_bsc_remarks(&chart_, c.hr); });
    ASSERT_GE(lines.size(), 6u) << c.hr;
    EXPECT_EQ(lines[0], "Bright Star Catalogue") << c.hr;
    EXPECT_EQ(lines[1], c.magnitude) << c.hr;
    EXPECT_EQ(lines[3], "Proper motion in RA (times cos dec) -0.012\"/yr") << joined(lines);
    EXPECT_EQ(lines[4], "Proper motion in dec +0.005\"/yr") << joined(lines);
    EXPECT_EQ(lines[5], "Total proper motion 0.013\"/yr") << joined(lines);
    EXPECT_EQ(after_position(lines), c.tail) << c.hr << "\n" << joined(lines);
  }
  // A record past the file's end, a cut last record and a missing file
  // write nothing at all.
  EXPECT_TRUE(remarks([&] { show_bsc_remarks(&chart_, 9111); }).empty());
  // Records have 126 bytes, so this leaves 116 bytes of record 9110. A part of a record must be
  // treated like a missing one, not shown with stale bytes at its end.
  std::filesystem::resize_file(work_.file("bsc/compbsc4.dat"), 126 * 9110 - 10);
  EXPECT_TRUE(remarks([&] { show_bsc_remarks(&chart_, 9110); }).empty());
  std::filesystem::remove(work_.file("bsc/compbsc4.dat"));
  EXPECT_TRUE(remarks([&] { show_bsc_remarks(&chart_, 1); }).empty());
}

// The parallax code is the parallax plus 1 in milliarcseconds with its sign;
// the line gives the catalogue's arcseconds, and a code of 0 or no flag no
// line at all.
TEST_F(BscRemarksTest, ParallaxInTheCataloguesArcseconds) {
  const struct {
    int16_t code;
    char flag;
    const char* line;  // nullptr: no parallax line
  } cases[] = {
      {9, ' ', "^parallax^ +0.008 arcseconds"},
      {1, ' ', "^parallax^ +0.000 arcseconds"},
      {-4, ' ', "^parallax^ -0.003 arcseconds"},
      {1773, 'D', "^parallax^ +1.772 arcseconds (a dynamical parallax)"},
      {0, ' ', nullptr},
      {9, '\0', nullptr},
  };
  for (const auto& c : cases) {
    datagen::BscFields f;
    f.text = "Star";
    f.parallax_flag = c.flag;
    std::vector<uint8_t> bytes = datagen::encode_bsc_file({{1, f}});
    // The code is put straight into the record, low byte first, so the test does not depend on how
    // the encoder forms it. Going through uint16_t gives negative codes their two's complement
    // bytes: -4 is 0xFFFC, stored as FC FF. HR 1 is the first record, so its offsets are those of
    // the file.
    bytes[44] = static_cast<uint8_t>(static_cast<uint16_t>(c.code) & 0xFF);
    bytes[45] = static_cast<uint8_t>(static_cast<uint16_t>(c.code) >> 8);
    write("bsc/compbsc4.dat", bytes);
    const auto lines = remarks([&] { show_bsc_remarks(&chart_, 1); });
    int parallax_lines = 0;
    for (const std::string& l : lines) parallax_lines += l.rfind("^parallax^", 0) == 0;
    if (c.line) {
      EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.line) != lines.end()) << c.code << "\n" << joined(lines);
      EXPECT_EQ(parallax_lines, 1) << c.code;
    } else {
      EXPECT_EQ(parallax_lines, 0) << c.code << "\n" << joined(lines);
    }
  }
}

TEST_F(BscRemarksTest, RemarkBlocksComeFromTheFileAndFollowItsChanges) {
  auto text = [&](long hr) {
    // The name has a backslash although the file was written as "bsc/rem.txt"; both forms have to
    // reach the same file.
    return remarks([&] { show_bsc_remarks_text(hr, "bsc\\rem.txt"); });
  };
  EXPECT_EQ(text(499), (std::vector<std::string>{"Canopus line one", "line two"}));
  EXPECT_EQ(text(500), (std::vector<std::string>{"Border remark"}));
  // HR 2 lies between stars that have remarks, and 9500 lies past the last one; neither may return
  // a neighbour's text.
  EXPECT_TRUE(text(2).empty());
  EXPECT_TRUE(text(9500).empty());
  // Another file, with a long header: the table is built again.
  std::string header(3000, 'h');
  // The header moves every block by more than 3000 bytes, so offsets kept from the first file
  // would point to wrong places. HR 1501 follows 1500 to show where the remark of 1500 ends.
  work_.write("bsc/rem.txt", header + "\r\n" +
                                 datagen::bsc_remarks_file({{499, {"new 499"}}, {1500, {"new 1500"}}, {1501, {"x"}}}));
  EXPECT_EQ(text(499), (std::vector<std::string>{"new 499"}));
  EXPECT_EQ(text(1500), (std::vector<std::string>{"new 1500"}));
  EXPECT_TRUE(text(1000).empty());
}

TEST(BscZoneTest, ZoneCodesNameTheirCatalogues) {
  struct Case {
    int code;
    const char* catalogue;
    char sign;
    int zone;
  };
  // The sample codes follow 20 + zone for BD north and 19 - zone for BD south, -1 - zone for CD
  // and -21 - zone for CP. So -10 is BD -29, -23 is CD -22 and -70 is CP -49. The sign is separate
  // from the zone because -0 and +0 are different zones.
  const Case cases[] = {{20, "BD", '+', 0}, {18, "BD", '-', 1}, {19, "BD", '-', 0}, {-10, "BD", '-', 29},
                        {-23, "CD", '-', 22}, {-58, "CD", '-', 57}, {-70, "CP", '-', 49}};
  for (const Case& c : cases) {
    // Starting values that no case expects, so an output that is not set fails the test.
    const char* catalogue = "";
    char sign = 0;
    int zone = -99;
    bsc_dm_zone(c.code, &catalogue, &sign, &zone);
    EXPECT_STREQ(catalogue, c.catalogue) << c.code;
    EXPECT_EQ(sign, c.sign) << c.code;
    EXPECT_EQ(zone, c.zone) << c.code;
  }
}

// ---------------------------------------------------------------- variable stars

class VariableRemarksTest : public StarRemarksTest {
 protected:
  void SetUp() override {
    StarRemarksTest::SetUp();
    // Two lines share the key EA: a type's description may go on over several lines, and all of
    // them have to be shown. XY, used by the star in Leo, is left out on purpose of this table.
    work_.write("variable/var_type.dat",
                datagen::var_type_line("EA", "Algol-type eclipsing binary") +
                    datagen::var_type_line("EA", "   (second line)") +
                    datagen::var_type_line("DM", "Detached main-sequence system") +
                    datagen::var_type_line("M", "Mira variable"));
  }
  // GCVS lines of R And (1 1), the star of Leo with the file key 4 and the
  // last star (Vul 1).
  void write_gcvs(int edition) {
    datagen::GcvsFields first;
    first.constellation = 1;
    first.number = 1;
    first.name = "R And";
    first.ra_hours = 0.375;
    first.dec = 38.3;
    first.type = "M";
    first.max = "5.8";
    first.min = "15.2";
    first.system = 'V';
    first.epoch = "43955.000";
    first.epoch_flag = '<';
    first.period = "409.33";
    first.remark = "S3,5e-S8,8e";
    // Inherits the maximum, epoch, epoch flag and period of R And, which the edition checks expect
    // for this star too.
    datagen::GcvsFields leo = first;
    leo.constellation = 45;
    leo.number = 4;
    leo.name = "U Leo";
    leo.ra_hours = 9.5;
    leo.dec = -10.25;
    leo.dec_in_seconds = true;
    // Three types joined by '/' and '+'; each part is looked up by itself.
    leo.type = "EA/DM+XY";
    // A value in brackets is an amplitude, not a minimum. The edition 6 text says "Amplitude 0.8",
    // the later ones keep the brackets in the minimum line.
    leo.min = "(0.8)";
    leo.system = 'B';
    // This cross-reference makes the section of NSV 12345 follow, so a test that shows this star
    // needs an NSV file reaching that number.
    leo.remark = "= NSV 12345";
    datagen::GcvsFields last = first;
    last.constellation = 88;
    last.number = 1;
    last.name = "R Vul";
    // Numbers written with a point and no decimals.
    last.epoch = "44839.";
    last.period = "2335.";
    last.epoch_flag = ' ';
    std::string text;
    for (const auto* f : {&first, &leo, &last}) text += datagen::gcvs_line(edition, *f);
    // The GCVS file changes its name with edition 7, the NSV file below with edition 8; edition 7
    // therefore pairs gcvs4.dat with nsv3.dat.
    work_.write(edition < 7 ? "variable/gcvs3.dat" : "variable/gcvs4.dat", text);
  }
  // NSV records 1..count (record i for listed number i + 1; the older
  // editions' record 10359 is the gap).
  void write_nsv(int edition, long count) {
    std::string text;
    for (long i = 0; i < count; ++i) {
      datagen::NsvFields f;
      const long listed = i + 1;
      // In the older editions listed numbers run one ahead of the catalogue's own behind the gap:
      // listed 10361 is NSV 10360. From edition 8 on they are equal.
      f.number = edition < 8 ? nsv_number_of_listed_for(listed) : listed;
      if (edition < 8 && listed == 10360) f.number = 99999;  // the gap
      f.ra_hours = 5.5;
      f.dec = 7.4;
      f.max = "9.5";
      // The mark is tied to the listed number, so the same record is NSV 10361 in the older
      // editions and NSV 10362 in edition 8.
      f.max_uncertain = listed == 10362;
      f.min = "10.1";
      f.system = 'V';
      f.type = "EA";
      f.spectral = "K0";
      f.remark = "remark " + std::to_string(f.number);
      text += datagen::nsv_record(edition, f);
    }
    work_.write(edition < 8 ? "variable/nsv3.dat" : "variable/nsv4.dat", text);
  }
  static long nsv_number_of_listed_for(long listed) { return listed > 10360 ? listed - 1 : listed; }
};

TEST_F(VariableRemarksTest, FindGcvsStarSearchesEveryEditionsFile) {
  for (int edition : {6, 7, 8}) {
    SCOPED_TRACE(edition);
    data_edition = edition;
    write_gcvs(edition);
    char record[GCVS_RECORD_BYTES];
    double position[2];
    ASSERT_EQ(find_gcvs_star(record, 1, 1, position), 0);
    // The position's first value runs against right ascension, so it is taken from a full circle
    // before comparing. 0.375 h times 15 is 5.625 degrees.
    EXPECT_NEAR(angles::TWO_PI - position[0], 0.375 * 15.0 * angles::RADIANS_PER_DEGREE, 1e-6);
    EXPECT_NEAR(position[1], 38.3 * angles::RADIANS_PER_DEGREE, 1e-6);
    // 9121 is the file's 4 outside Ophiuchus (40).
    ASSERT_EQ(find_gcvs_star(record, 45, 9121, position), 0);
    EXPECT_NEAR(angles::TWO_PI - position[0], 9.5 * 15.0 * angles::RADIANS_PER_DEGREE, 1e-6);
    EXPECT_NEAR(position[1], -10.25 * angles::RADIANS_PER_DEGREE, 1e-6);
    EXPECT_EQ(find_gcvs_star(record, 88, 1, position), 0);
    // The file has no star in constellation 40; the match on 9121 must not ignore the
    // constellation.
    EXPECT_NE(find_gcvs_star(record, 40, 9121, position), 0);
    EXPECT_NE(find_gcvs_star(record, 45, 5, position), 0);
    EXPECT_NE(find_gcvs_star(record, 2, 1, position), 0);
    // A damaged file: a first line longer than a record may be, or one
    // without its line end.
    work_.write(edition < 7 ? "variable/gcvs3.dat" : "variable/gcvs4.dat", std::string(300, '0') + "\r\n");
    // A file that is there but cannot be read as records gives a positive result; a missing file,
    // further down, gives -1.
    EXPECT_GT(find_gcvs_star(record, 1, 1, position), 0);
    work_.write(edition < 7 ? "variable/gcvs3.dat" : "variable/gcvs4.dat", "010001 no line end");
    EXPECT_GT(find_gcvs_star(record, 1, 1, position), 0);
    std::filesystem::remove_all(work_.file("variable"));
    EXPECT_EQ(find_gcvs_star(record, 1, 1, position), -1);
  }
}

TEST_F(VariableRemarksTest, GcvsSectionsOfEachEdition) {
  data_edition = 8;
  // Written once before the loop, as edition 8 has a file of its own. The loop's older editions
  // need one record more, 12346, because the gap takes one and NSV 12345 is listed as 12346.
  write_nsv(8, 12345);
  for (int edition : {6, 7, 8}) {
    SCOPED_TRACE(edition);
    data_edition = edition;
    write_gcvs(edition);
    if (edition < 8) write_nsv(edition, 12346);
    const auto lines = remarks([&] { show_gcvs_remarks(&chart_, 45, 4); });
    ASSERT_GE(lines.size(), 3u) << joined(lines);
    EXPECT_EQ(lines[0], "General Catalogue of Variable Stars");
    // The type's words, each looked up; one without lines is shown alone.
    const std::vector<std::string> types = {"Variability type:", "   Algol-type eclipsing binary",
                                            "      (second line)", "   Detached main-sequence system", "   XY"};
    // The second line of EA keeps its own three blanks behind the three of the indent, which makes
    // six.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 7), types) << joined(lines);
    const std::string all = joined(lines);
    if (edition == 6) {
      EXPECT_NE(all.find("Maximum magnitude 5.8\n"), std::string::npos) << all;
      EXPECT_NE(all.find("Amplitude 0.8\n"), std::string::npos) << all;
      EXPECT_NE(all.find("Photometric system: B\n"), std::string::npos) << all;
      EXPECT_NE(all.find("Epoch of maximum (JD - 2400000): before 43955.000\n"), std::string::npos) << all;
    } else {
      EXPECT_NE(all.find("Designation U Leo\n"), std::string::npos) << all;
      EXPECT_NE(all.find("Maximum magnitude 5.8\n"), std::string::npos) << all;
      EXPECT_NE(all.find("Minimum magnitude (0.8)\n"), std::string::npos) << all;
    }
    // Every edition gives the period.
    EXPECT_NE(all.find("Period 409.33 days\n"), std::string::npos) << all;
    // The NSV star of the cross-reference follows, once.
    EXPECT_EQ(count_of(lines, "^NSV^ 12345"), 1) << all;
    EXPECT_LT(all.find("General Catalogue"), all.find("^NSV^ 12345"));
    if (edition < 8) {
      EXPECT_NE(all.find("Minimum magnitude 10.1"), std::string::npos) << all;
    }
  }
  // R And: the oldest edition's fixed columns.
  data_edition = 6;
  write_gcvs(6);
  const std::string all = joined(remarks([&] { show_gcvs_remarks(&chart_, 1, 1); }));
  for (const char* line : {"   Mira variable\n", "Maximum magnitude 5.8\n", "Minimum magnitude 15.2\n",
                           "Photometric system: visual\n", "Spectral type S3,5e-S8,8e\n"})
    EXPECT_NE(all.find(line), std::string::npos) << line << all;
  EXPECT_EQ(all.find("NSV"), std::string::npos) << all;
  // The epoch and the period without a point that has no decimals behind it.
  const std::string vul = joined(remarks([&] { show_gcvs_remarks(&chart_, 88, 1); }));
  // The file has "44839." and "2335."; the bare point is dropped. The blank epoch flag also leaves
  // out the word "before".
  for (const char* line : {"Epoch of maximum (JD - 2400000): 44839\n", "Period 2335 days\n"})
    EXPECT_NE(vul.find(line), std::string::npos) << line << vul;
  // A star that is not in the file writes nothing.
  EXPECT_TRUE(remarks([&] { show_gcvs_remarks(&chart_, 2, 1); }).empty());
}

TEST_F(VariableRemarksTest, NsvGapIsCountedOnce) {
  data_edition = 7;
  // 10363 records with one gap end at NSV 10362, the highest number read below.
  write_nsv(7, 10363);
  char record[NSV_RECORD_BYTES];
  double position[2];
  // Catalogue numbers: 10359 is record 10358; 10360 and 10361 are records
  // 10360 and 10361 (record 10359 is the gap).
  for (long n : {1L, 10359L, 10360L, 10361L, 10362L}) {
    ASSERT_EQ(read_nsv_position(record, n, position), 0) << n;
    EXPECT_EQ(std::strtol(record, nullptr, 10), n) << n;
  }
  EXPECT_NEAR(angles::TWO_PI - position[0], 5.5 * 15.0 * angles::RADIANS_PER_DEGREE, 1e-5);
  EXPECT_NEAR(position[1], 7.4 * angles::RADIANS_PER_DEGREE, 1e-5);
  // The results tell two failures apart: -1 for a number outside 1 to 14811, and -2 for a valid
  // number whose record lies past the end of this short file.
  EXPECT_EQ(read_nsv_position(record, 0, position), -1);
  EXPECT_EQ(read_nsv_position(record, 14812, position), -1);
  EXPECT_EQ(read_nsv_position(record, 14811, position), -2);

  // The found objects' listed numbers: 10361 is NSV 10360, 10362 is 10361.
  for (const auto& [listed, nsv] : {std::pair{10361L, 10360L}, std::pair{10362L, 10361L}}) {
    const auto lines = remarks([&] { show_nsv_remarks(&chart_, listed); });
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Catalogue of suspected variable stars");
    EXPECT_EQ(lines[1], "^NSV^ " + std::to_string(nsv));
    // Record 10362 is the one written as uncertain, so this line also proves that the right side
    // of the gap was read.
    EXPECT_EQ(lines[3], listed == 10362 ? "Maximum magnitude 9.5 (uncertain)" : "Maximum magnitude 9.5");
    EXPECT_EQ(lines[4], "Minimum magnitude 10.1");
    EXPECT_EQ(lines[5], "Photometric system: visual");
    EXPECT_EQ(lines[6], "Variability type:");
  }
  // Edition 8 has no gap.
  data_edition = 8;
  write_nsv(8, 10362);
  for (long n : {10360L, 10361L}) {
    ASSERT_EQ(read_nsv_position(record, n, position), 0);
    EXPECT_EQ(std::strtol(record, nullptr, 10), n);
  }
  const std::string all = joined(remarks([&] { show_nsv_remarks(&chart_, 10361); }));
  EXPECT_NE(all.find("^NSV^ 10361\n"), std::string::npos) << all;
  EXPECT_NE(all.find("Maximum magnitude 9.5\n"), std::string::npos) << all;
  EXPECT_NE(all.find("Remark remark 10361\n"), std::string::npos) << all;
  // A missing file keeps the heading lines.
  std::filesystem::remove_all(work_.file("variable"));
  EXPECT_EQ(remarks([&] { show_nsv_remarks(&chart_, 5); }),
            (std::vector<std::string>{"Catalogue of suspected variable stars", "^NSV^ 5"}));
}

TEST_F(VariableRemarksTest, CrossIndexFindsEveryBlockAndEachSectionOnce) {
  data_edition = 8;
  std::string xindex;
  // Close neighbours at 1480 and 1481 and at the end of the range, with wide gaps between, so that
  // a search landing in the wrong part of the index is noticed.
  const std::vector<long> numbers = {2, 1480, 1481, 3000, 9000, 14809, 14810, 14811};
  for (long n : numbers) {
    std::vector<std::string> fields = {"HD 1", "SAO 308", "BS 500"};
    if (n != 2) fields = {"HD " + std::to_string(n)};
    xindex += datagen::xindex_record(n, fields);
  }
  work_.write("variable/xindex.dat", xindex);
  char record[NSV_XINDEX_RECORD_BYTES + 1];
  for (long n : numbers) {
    ASSERT_EQ(find_nsv_cross_index(n, record, sizeof record), 0) << n;
    EXPECT_EQ(std::strtol(record, nullptr, 10), n);
  }
  // Numbers before the first entry, between entries and behind the last one all have to give -2
  // and not the nearest record.
  for (long n : {1L, 3L, 1482L, 14812L}) EXPECT_EQ(find_nsv_cross_index(n, record, sizeof record), -2) << n;

  // NSV 2: HD 1 and BS 500, whose record names HD 1 again.
  write_nsv(8, 3);
  std::map<long, datagen::BscFields> stars;
  // HD 1 can now be reached in two ways, from the cross-index line and from the Bright Star
  // record. This is what the count of one below tests.
  stars[500].hd = 1;
  stars[500].magnitude = 200;
  write("bsc/compbsc4.dat", datagen::encode_bsc_file(stars));
  datagen::HdFields hd;
  hd.hd = 1;
  hd.magnitude1 = datagen::hd_magnitude_field(2.0);
  write("hd/hd_small.dat", datagen::encode_compressed_text_file({datagen::hd_text_record(hd)}));
  const auto lines = remarks([&] { show_nsv_remarks(&chart_, 2); });
  const std::string all = joined(lines);
  // Each field takes 16 columns: "HD 1" is followed by 12 blanks, "SAO 308" by 9.
  EXPECT_NE(all.find("Cross-identifications:\nHD 1            SAO 308         BS 500\n"), std::string::npos) << all;
  EXPECT_EQ(count_of(lines, "^HD^ 1"), 1) << all;
  EXPECT_EQ(count_of(lines, "Bright Star Catalogue"), 1) << all;
  EXPECT_LT(all.find("^HD^ 1"), all.find("Bright Star Catalogue"));

  // A file that changes is indexed again.
  work_.write("variable/xindex.dat", datagen::xindex_record(5000, {"HD 5"}));
  EXPECT_EQ(find_nsv_cross_index(5000, record, sizeof record), 0);
  // NSV 2 was found in the earlier file, so an index kept from it would still return a record
  // here.
  EXPECT_EQ(find_nsv_cross_index(2, record, sizeof record), -2);
}

TEST_F(VariableRemarksTest, BrightStarDesignationsLeadToTheirVariableSections) {
  data_edition = 8;
  write_gcvs(8);
  write_nsv(8, 3);
  std::map<long, datagen::BscFields> stars;
  // A full designation is resolved to its GCVS star, whose section follows directly. "VAR" on the
  // next line says that the star varies but names none, so one plain line is all it gets.
  stars[1].variable = "R And";
  stars[2].variable = "VAR";
  write("bsc/compbsc4.dat", datagen::encode_bsc_file(stars));
  const std::string r_and = joined(remarks([&] { show_bsc_remarks(&chart_, 1); }));
  EXPECT_NE(r_and.find("Variable star R And\nGeneral Catalogue of Variable Stars\n"), std::string::npos) << r_and;
  const std::string var = joined(remarks([&] { show_bsc_remarks(&chart_, 2); }));
  EXPECT_NE(var.find("Variable star\n"), std::string::npos) << var;
  EXPECT_EQ(var.find("General Catalogue"), std::string::npos) << var;
}

}  // namespace
