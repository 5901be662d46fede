// The deep-sky sections of the information text (NGC 2000 with SAC, the
// galaxy catalogues, nebulae and clusters, images, plates, markings and
// surface features) on small files of their formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogues/remarks/remarks_writers.h"
#include "catalogues/search/catalogue_readers.h"
#include "catalogues/search/record_lookups.h"
#include "datagen/compressed_text_writer.h"
#include "datagen/deepsky_remarks_writer.h"
#include "datagen/deepsky_writer.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "ephix/epochs.h"
#include "tests/catalogues/gsc_fixture.h"
#include "tests/catalogues/remarks/remarks_lines.h"

namespace {

using datagen::write_data_file;
// Positions in these tests are written in degrees as the catalogues give them. Multiplying by this
// factor gives the radians that the chart object, the NGC 2000 records and the expected PGC
// positions use.
constexpr double kDeg = angles::RADIANS_PER_DEGREE;

using remarks_testing::bytes_of;
using remarks_testing::count_of;
using remarks_testing::has_line;
using remarks_testing::lines_of;

// A cross-identification column: the text padded to 22 characters.
std::string column(const std::string& text) {
  // The two '^' marks around a catalogue name count towards the 22 characters but take no room
  // when shown, so a column is 20 wide to the reader. The resize would also cut a text longer than
  // 22, so expected identifications must stay shorter than that.
  std::string s = text;
  s.resize(22, ' ');
  return s;
}

// The line of show_position: "RA ... Dec ...".
bool is_position_line(const std::string& l) {
  // Both parts have to stand on one line. Lines with "(J2000)" are turned away because the NGC
  // 2000, SAC and RC3 sections print their own coordinates with that word, and such a line must
  // not pass for the common position line.
  return l.find("RA ") != std::string::npos && l.find("Dec ") != std::string::npos && l.find("(J2000)") == std::string::npos;
}


// Common base of the tests here. The inherited fixture supplies the chart, the work directory and
// the remarks helper that captures what a section writes; this class adds the registration of the
// catalogue sections and a writer for text files.
class DeepskyRemarksTest : public remarks_testing::RemarksChartTest {
 protected:
  // An override replaces the inherited set-up, so the base version must be called by hand. It goes
  // first, and the sections are registered once it is done.
  void SetUp() override {
    RemarksChartTest::SetUp();
    register_catalogue_remarks();
  }
  // Takes a path relative to the work directory and one string for each line. The text is turned
  // into file bytes before it is written, so a caller gives lines without their endings.
  void write_text(const std::string& path, const std::vector<std::string>& lines) {
    write(path, datagen::text_lines_bytes(lines));
  }
};

// ---------------------------------------------------------------- wrapped text

TEST_F(DeepskyRemarksTest, PiecesBreakAtBlanksAndCutWhatHasNone) {
  // One text, the width it is broken at and the exact lines expected. The second case is 4 + 57 =
  // 61 characters, one more than fits, so it breaks at its only blank and that blank vanishes. The
  // third gives 60 + 60 + 10 characters. The fourth shows that '^' marks do not reach the compared
  // lines.
  struct Case {
    std::string text;
    size_t width;
    std::vector<std::string> lines;
  };
  const std::string sixty(60, 'x');
  const Case cases[] = {
      {sixty, 60, {sixty}},
      {"aaa " + std::string(57, 'b'), 60, {"aaa", std::string(57, 'b')}},
      // No blank: cut at the width, nothing is dropped.
      {std::string(130, 'c'), 60, {std::string(60, 'c'), std::string(60, 'c'), "cccccccccc"}},
      {"one two ^three^", 8, {"one two", "three"}},
  };
  for (const Case& c : cases) {
    const auto lines = lines_of(remarks([&] { print_in_pieces(c.text, c.width); }));
    EXPECT_EQ(lines, c.lines) << c.text;
  }
  // A field-log line of 200 characters: three lines of at most 75.
  std::string line;
  // Nineteen words of nine letters with a blank each make 190 characters, and the last word of ten
  // brings the line to 200. Seven words fill 69 columns and an eighth would need 79, so a limit of
  // 75 gives rows of seven, seven and six words.
  for (int i = 0; i < 19; ++i) line += "abcdefghi ";
  line += "abcdefghij";
  const auto lines = lines_of(remarks([&] { print_wrapped_line(line.c_str()); }));
  ASSERT_EQ(lines.size(), 3u);
  std::string joined;
  for (const std::string& l : lines) {
    EXPECT_LE(l.size(), 75u);
    // Putting the pieces back together with single blanks must restore the input exactly. This
    // catches both a lost word and a blank left at either end of a piece, which the length check
    // alone would miss.
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, line);
  // A heading may start with a catalogue name or, after leading blanks, with the words for a kind
  // of object. "ICE" is the counterexample: it begins with the letters of IC but no number
  // follows, so it has to be taken as ordinary text.
  EXPECT_EQ(is_notes_heading("NGC 1981  open cluster"), 1);
  EXPECT_EQ(is_notes_heading("  Double Stars in the field"), 1);
  EXPECT_EQ(is_notes_heading("ICE on the mirror"), 0);
}

// ---------------------------------------------------------------- NGC 2000 and SAC

// The NGC 2000 records, the remark text, the notes and the SAC list of IC
// 434 and NGC 1976 (old SAC layout for one, version 7.2 for the other).
class Ngc2000Test : public DeepskyRemarksTest {
 protected:
  // Lays down all the files for IC 434 before each test. A test that needs another situation
  // removes or adds files afterwards, so each test starts from the same full set.
  void SetUp() override {
    DeepskyRemarksTest::SetUp();
    // The leading flag is true for an IC number and false for an NGC number. The flag keeps the
    // two numberings apart, since the same number can occur in both.
    ASSERT_TRUE(datagen::write_ngc2000_records(work_.path(),
                                               {{true, 434, 85.25 * kDeg, -2.4667 * kDeg, "Nb", 0.0},
                                                {false, 1976, 83.85 * kDeg, -5.45 * kDeg, "Nb", 4.0}}));
    // The remark of IC 434 is line 434 of the first block.
    std::vector<std::string> remark_lines(434, "");
    remark_lines[433] = "Bright nebula with the dark bay of the Horsehead; " + std::string(70, 'z') + " end";
    write_text("sac/ngc_rem.txt", remark_lines);
    // A line starting with '~' opens the notes of the object it names, and the next such line ends
    // them. The entry for 435 is there to show that reading stops in time.
    write_text("text/ic.not", {"~434", "Notes line of IC 434", "~435", "Not this one"});
    datagen::SacObject ic434;
    ic434.ic = true;
    ic434.number = 434;
    ic434.other = "Flame region";
    ic434.ra = "05 41.0";
    ic434.dec = "-02 24";
    // The leading blank is deliberate input: the section is expected to print "Magnitude 7.3" with
    // a single blank.
    ic434.magnitude = " 7.3";
    ic434.chart = "226";
    ic434.description = "vF, vL, extends south of zeta";
    ic434.kind = "E";
    ic434.notes = "Horsehead nebula B33 in front";
    // The last argument chooses the layout: false writes the older records for sac_60.dat, true
    // the version 7.2 records for sac_72.dat. It has to agree with the file name.
    write("sac/sac_60.dat", datagen::sac_file_bytes({ic434}, false));
  }
};

// Checks the parts in the order they are printed: position, remark, notes, then the SAC record.
// The first eight lines are compared by index because their order matters; the SAC lines are only
// searched for.
TEST_F(Ngc2000Test, Ic434WritesItsRecordRemarkNotesAndOldSacRecord) {
  // The chart keeps right ascension mirrored, as a full turn minus the angle. The 85.25 degrees
  // divided by 15 are 5.6833 hours, which is the 05h41.0m expected below.
  chart_->found.ra = angles::TWO_PI - 85.25 * kDeg;
  chart_->found.dec = -2.4667 * kDeg;
  // IC numbers are passed with 10000 added, so 10434 is IC 434 while plain 434 would be NGC 434.
  const std::string text = remarks([&] { show_ngc2000_notes(chart_, 10434); });
  const auto lines = lines_of(text);
  // An assertion rather than an expectation, since the checks below index into the lines and would
  // read past the end of a shorter result.
  ASSERT_GE(lines.size(), 10u) << text;
  EXPECT_EQ(lines[0], "^NGC 2000.0^");
  EXPECT_EQ(lines[1], "RA (J2000)  05h41.0m");
  // The fraction 0.4667 of a degree times 60 is 28 minutes, and the sign stays in front of the
  // padded degrees.
  EXPECT_EQ(lines[2], "Dec (J2000) -02 28'");
  EXPECT_EQ(lines[3], "");
  // The remark in pieces of at most 60: a word of 70 has no blank to break at.
  EXPECT_EQ(lines[4], "Bright nebula with the dark bay of the Horsehead;");
  EXPECT_EQ(lines[5], std::string(60, 'z'));
  EXPECT_EQ(lines[6], std::string(10, 'z') + " end");
  EXPECT_EQ(lines[7], "Notes line of IC 434");
  EXPECT_TRUE(has_line(lines, "^SAC deep-sky list^")) << text;
  EXPECT_TRUE(has_line(lines, "RA (J2000)  05 41.0"));
  EXPECT_TRUE(has_line(lines, "Magnitude 7.3"));
  EXPECT_TRUE(has_line(lines, "vF, vL, extends south of zeta"));
  EXPECT_TRUE(has_line(lines, "Horsehead nebula B33 in front"));
  EXPECT_TRUE(has_line(lines, "Flame region"));
  EXPECT_TRUE(has_line(lines, " apparent size E"));
  EXPECT_TRUE(has_line(lines, "Atlas chart 226"));
  // The notes of the following entry must be absent from the whole text, not just from the line
  // after the wanted note.
  EXPECT_EQ(text.find("Not this one"), std::string::npos);
}

// Covers the newer SAC layout, whose fields are placed into the lines of a template. The older
// heading must then be missing, which shows that the two ways of printing do not both run.
TEST_F(Ngc2000Test, ALongSacRecordIsPrintedByItsTemplateOnly) {
  // The set-up has put an older SAC file in place. It is removed so that the version 7.2 file is
  // the only SAC source for this test.
  std::filesystem::remove(work_.file("sac/sac_60.dat"));
  datagen::SacObject m42;
  m42.number = 1976;
  m42.other = "M 42";
  m42.type = "BRTNB";
  m42.constellation = "ORI";
  m42.ra = "05 35.3";
  m42.dec = "-05 23";
  m42.magnitude = "4.0";
  m42.size = "85 m";
  m42.size_min = "60 m";
  m42.description = "!!!, Theta Ori and the Great Nebula";
  write("sac/sac_72.dat", datagen::sac_file_bytes({m42}, true));
  const std::string text = remarks([&] { show_ngc2000_notes(chart_, 1976); });
  const auto lines = lines_of(text);
  EXPECT_TRUE(has_line(lines, "^SAC^ deep-sky list, version 7.2")) << text;
  EXPECT_TRUE(has_line(lines, "NGC 1976, also M 42"));
  EXPECT_TRUE(has_line(lines, "Type BRTNB in ORI"));
  // The two sizes come from separate fields and are joined in one line by the template.
  EXPECT_TRUE(has_line(lines, "Size 85 m x 60 m"));
  EXPECT_TRUE(has_line(lines, "!!!, Theta Ori and the Great Nebula"));
  EXPECT_FALSE(has_line(lines, "^SAC deep-sky list^")) << "the older layout's heading";
}

TEST_F(Ngc2000Test, MissingFilesLeaveTheirPartsOut) {
  // With its records, remarks, SAC list and notes all gone, the section must write nothing at all.
  // Even a heading left standing would make the comparison with the empty string fail.
  for (const char* f : {"ngc2000/ngc2000.dat", "sac/ngc_rem.txt", "sac/sac_60.dat", "text/ic.not"})
    std::filesystem::remove(work_.file(f));
  EXPECT_EQ(remarks([&] { show_ngc2000_notes(chart_, 10434); }), "");
}

// ---------------------------------------------------------------- PGC and its hand-overs

class PgcTest : public DeepskyRemarksTest {
 protected:
  // One galaxy used by several tests, with values chosen so that results can be worked out by
  // hand. Its own PGC number is among the identifications on purpose: the printed list has to
  // leave it out. A test may change its copy freely, since each call builds a new one.
  static datagen::PgcGalaxy m31() {
    datagen::PgcGalaxy g;
    g.number = 2557;
    g.ra_hours = 0.712314;
    g.dec_degrees = 41.26875;
    g.type = "Sb";
    g.magnitude = 4.36;
    g.log_diameter = 3.25;
    g.log_error = 0.03;
    g.ids = {"NGC 224", "MESS 31", "UGC 454", "PGC 2557", "CGCG 535-17 (x)"};
    return g;
  }
  // Edition 8: the index and the compressed file of long records.
  void write_edition8(const std::vector<datagen::PgcGalaxy>& galaxies) {
    // The edition is a global that decides which PGC files and record layout are read, so it must
    // be set before a lookup and must agree with the layout passed to pgc_record.
    data_edition = 8;
    std::vector<uint32_t> numbers;
    std::vector<std::string> records;
    for (const auto& g : galaxies) {
      // Numbers and records are filled in the same pass, so the position of a number in the index
      // is also the position of its record in the compressed file. Keep the two lists in step, or
      // a lookup returns another galaxy. The callers pass their galaxies in ascending order.
      numbers.push_back(static_cast<uint32_t>(g.number));
      records.push_back(datagen::pgc_record(g, datagen::PGC_LONG, 8));
    }
    write("pgc/pgc.idx", datagen::pgc_index_bytes(numbers));
    write("pgc/comp_pgc.dat", datagen::encode_compressed_text_file(records));
  }
};

// The index turns a PGC number into a record position counted from 0, or -1 when there is none.
TEST_F(PgcTest, TheIndexFindsItsFirstAndLastEntries) {
  write("pgc/pgc.idx", datagen::pgc_index_bytes({5, 17, 2557, 169653, 4000000}));
  // 2557 is the third number, so its position is 2. The first and last entries test the ends of
  // the search; 4 lies below the list, 18 falls in a gap and 4000001 lies above it, and all three
  // must give -1.
  const long cases[][2] = {{5, 0}, {17, 1}, {2557, 2}, {4000000, 4}, {4, -1}, {18, -1}, {4000001, -1}};
  for (const auto& c : cases) EXPECT_EQ(find_pgc_index(c[0]), c[1]) << c[0];
  // A truncated last entry is not read.
  std::vector<uint8_t> short_index = datagen::pgc_index_bytes({5, 17});
  // Six bytes hold the first entry whole but not the second, so 17 is no longer found although
  // part of its entry is there.
  short_index.resize(6);
  write("pgc/pgc.idx", short_index);
  EXPECT_EQ(find_pgc_index(17), -1);
  std::filesystem::remove(work_.file("pgc/pgc.idx"));
  // A missing index gives the same -1 as an unknown number, so a caller handles both in one way.
  EXPECT_EQ(find_pgc_index(5), -1);
}

// Tests the reading of the record first and the printed section after it, so a failure shows which
// of the two is at fault.
TEST_F(PgcTest, ALongRecordPrintsPositionDiameterAndCrossIdentifications) {
  write_edition8({m31()});
  char record[PGC_RECORD_BUFFER_BYTES];
  double position[2];
  ASSERT_EQ(read_pgc_record(2557, record, position), 0);
  // Measuring with strlen also shows that the record is terminated, at exactly the length of a
  // long record.
  EXPECT_EQ(std::strlen(record), 1275u);
  // The hours become degrees by the factor 15: 0.712314 x 15 = 10.68471. The result is then
  // mirrored like the chart's right ascension, ready for use as a chart position.
  EXPECT_NEAR(position[0], angles::TWO_PI - 0.712314 * 15.0 * kDeg, 1e-9);
  EXPECT_NEAR(position[1], 41.26875 * kDeg, 1e-9);
  // 2558 has no entry in the index, so the read fails with -1 instead of returning the nearest
  // galaxy.
  EXPECT_EQ(read_pgc_record(2558, record, position), -1);

  const std::string text = remarks([&] { show_pgc_remarks(chart_, 2557); });
  const auto lines = lines_of(text);
  EXPECT_TRUE(has_line(lines, "^PGC^ Catalogue of Principal Galaxies")) << text;
  EXPECT_TRUE(has_line(lines, "PGC 2557"));
  EXPECT_TRUE(has_line(lines, "Type Sb"));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), is_position_line)) << text;
  // 10^3.25 tenths of an arcminute, error 0.03 x D x ln 10 x 0.1.
  EXPECT_TRUE(has_line(lines, "Diameter 177.828\xC2\xB1" "12.284'")) << text;
  // Four printed fields (the PGC one is not), three to a line, 20 columns
  // each; ')' shows as '?'.
  EXPECT_TRUE(has_line(lines, "Other designations:"));
  EXPECT_TRUE(has_line(lines, column("^NGC^ 224") + column("^MESS^ 31") + column("^UGC^ 454"))) << text;
  EXPECT_TRUE(has_line(lines, column("^CGCG^ 535-17 (x?")));
  // The section runs once.
  EXPECT_EQ(remarks([&] { show_pgc_remarks(chart_, 2557); }, SECTION_PGC), "");
  // A damaged compressed file: no record, nothing written.
  std::vector<uint8_t> damaged = datagen::encode_compressed_text_file({datagen::pgc_record(m31(), datagen::PGC_LONG, 8)});
  // Half the bytes are cut away while the index still lists 2557. The lookup therefore succeeds
  // and the failure has to be noticed when the record is unpacked.
  damaged.resize(damaged.size() / 2);
  write("pgc/comp_pgc.dat", damaged);
  EXPECT_EQ(read_pgc_record(2557, record, position), -1);
  EXPECT_EQ(remarks([&] { show_pgc_remarks(chart_, 2557); }), "");
}

// An identification in a PGC record can call the section of the other catalogue. Four galaxies
// with one identification each show which forms do so.
TEST_F(PgcTest, CrossIdentificationsHandOverToTheirSections) {
  struct Case {
    std::string id;
    long handed;  // the NGC 2000 number written, 0 none
  };
  // A component letter A counts as the object itself, while B names a companion and hands nothing
  // over. IC 342 arrives with 10000 added, as 10342.
  const Case cases[] = {{"NGC 4038B", 0}, {"NGC 4038A", 4038}, {"NGC 4038", 4038}, {"IC 342", 10342}};
  std::vector<datagen::PgcGalaxy> galaxies;
  for (size_t i = 0; i < std::size(cases); ++i) {
    datagen::PgcGalaxy g;
    // The galaxies get the numbers 100 to 103, ascending as the index lists them and easy to
    // rebuild from the loop counter below.
    g.number = 100 + static_cast<long>(i);
    g.ids = {cases[i].id};
    galaxies.push_back(g);
  }
  write_edition8(galaxies);
  // The right ascensions are far apart so that the printed hour tells which record was used: 3.15
  // radians are about 12.03 hours and 0.99 radians about 3.78 hours.
  ASSERT_TRUE(datagen::write_ngc2000_records(work_.path(), {{false, 4038, 3.15, -0.33, "Gx", 10.9},
                                                            {true, 342, 0.99, 1.19, "Gx", 9.1}}));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string text = remarks([&] { show_pgc_remarks(chart_, 100 + static_cast<long>(i)); });
    // Counting the heading catches a second hand-over as well as a missing one.
    EXPECT_EQ(count_of(text, "^NGC 2000.0^"), cases[i].handed ? 1 : 0) << cases[i].id << "\n" << text;
    if (cases[i].handed == 10342) { EXPECT_NE(text.find("RA (J2000)  03h"), std::string::npos) << text; }
    if (cases[i].handed == 4038) { EXPECT_NE(text.find("RA (J2000)  12h"), std::string::npos) << text; }
  }
}

// The two sections can call each other, so without a record of what has been written they would
// repeat themselves. Both directions are tried and each heading may occur once.
TEST_F(PgcTest, NgcAndPgcHandOverToEachOtherOnce) {
  write_edition8({m31()});
  ASSERT_TRUE(datagen::write_ngc2000_records(work_.path(), {{false, 224, 10.68 * kDeg, 41.27 * kDeg, "Gx", 3.4}}));
  // This index links NGC 224 to PGC 2557. It is the way from the NGC side; the way back is the
  // "NGC 224" among the galaxy's identifications.
  write("ngc2000/ngc2cats.idx", datagen::ngc2cats_bytes({{224, {1, 2557}}}));
  // From the NGC side (the dispatcher sets the NGC 2000 bit) and from the
  // PGC side.
  const std::string from_ngc = remarks([&] { show_ngc2000_notes(chart_, 224); }, SECTION_NGC2000);
  // No section is marked as written here, so a single PGC heading in the result depends on the PGC
  // section marking itself before it hands over.
  const std::string from_pgc = remarks([&] { show_pgc_remarks(chart_, 2557); });
  for (const std::string& text : {from_ngc, from_pgc}) {
    EXPECT_EQ(count_of(text, "^NGC 2000.0^"), 1) << text;
    EXPECT_EQ(count_of(text, "^PGC^ Catalogue"), 1) << text;
  }
  // The section that was asked for must come first and the one it calls after it.
  EXPECT_LT(from_ngc.find("^NGC 2000.0^"), from_ngc.find("^PGC^"));
  EXPECT_LT(from_pgc.find("^PGC^"), from_pgc.find("^NGC 2000.0^"));
}

// Without an index a galaxy is found by its place in the file, counted from 1. Each source puts a
// blank record first, so the galaxy is number 2 here whatever number its record was built with.
// The three stages depend on each other and cannot be reordered.
TEST_F(PgcTest, OlderDataReadTheirSourcesInTurnWithTheRc3Record) {
  // This test lowers the process-wide memory of the PGC sources, so it
  // walks the sources from the first to the last.
  data_edition = 6;
  datagen::PgcGalaxy g = m31();
  g.rc3 = 1201;  // the second fixed file's first record
  // 1. The compressed file of medium records, RC3 from comp_rc3.dat.
  write("pgc/comp_pgc.dat", datagen::encode_compressed_text_file({datagen::fixed_fields(975, {}),
                                                                   datagen::pgc_record(g, datagen::PGC_MEDIUM, 6)}));
  // RC3 numbers count from 1, so 1201 records are needed for the last one, at index 1200, to be
  // number 1201. The others are blank filler.
  std::vector<std::string> rc3(1201, datagen::fixed_fields(365, {}));
  rc3[1200] = datagen::rc3_new_record("NGC 224", "PGC 2557", ".SAS3..", 4.36, 0.92, -300);
  write("galaxies/rc3/comp_rc3.dat", datagen::encode_compressed_text_file(rc3));
  std::string text = remarks([&] { show_pgc_remarks(chart_, 2); });
  auto lines = lines_of(text);
  EXPECT_TRUE(has_line(lines, "^Third Reference Catalogue of Bright Galaxies^")) << text;
  EXPECT_TRUE(has_line(lines, "NGC 224 = PGC 2557"));
  EXPECT_TRUE(has_line(lines, "Radial velocity -300 km/s"));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), is_position_line)) << "a medium record has one";
  // The hexadecimal escapes are the UTF-8 bytes of the plus-minus sign. The literal is split after
  // them because the digits that follow would otherwise be read as part of the escape. The value
  // is 10^3.25 = 1778.28 tenths, or 177.828 minutes of arc.
  EXPECT_TRUE(has_line(lines, "Diameter 177.828\xC2\xB1" "12.284'"));
  // A blank record is no galaxy, and numbers past 169652 are not looked up.
  EXPECT_EQ(remarks([&] { show_pgc_remarks(chart_, 1); }), "");
  EXPECT_EQ(remarks([&] { show_pgc_remarks(chart_, 169653); }), "");

  // 2. Without it: the fixed records of "pgc\tablep.dat", short, with the
  // RC3 record of the fixed files (record r - 1 split into files of 1200).
  std::filesystem::remove(work_.file("pgc/comp_pgc.dat"));
  // The first 607 characters are a blank record, which moves the galaxy to place 2. The records
  // follow one another without separators, so each must have its full length.
  write("pgc/tablep.dat", bytes_of(datagen::fixed_fields(607, {}) + datagen::pgc_record(g, datagen::PGC_SHORT, 6)));
  // For record 1201, r - 1 is 1200; divided by 1200 this gives 1 with remainder 0, the first
  // record of the second file. A slip of one in either number would miss it.
  ASSERT_TRUE(datagen::write_rc3_fixed_files(
      work_.path(), {{1201, datagen::rc3_fixed_record(0, 40, 0.0, "+410000", "NGC 224", "Sb", 3.19, 0.02)}}));
  text = remarks([&] { show_pgc_remarks(chart_, 2); });
  lines = lines_of(text);
  for (const std::string& l : lines) EXPECT_FALSE(is_position_line(l)) << "a short record has no position line";
  EXPECT_TRUE(has_line(lines, "^Third Reference Catalogue of Bright Galaxies^")) << text;
  EXPECT_TRUE(has_line(lines, "RA (J2000)  00h40m00.0s"));
  EXPECT_TRUE(has_line(lines, "Name NGC 224"));
  // Here the diameter comes from the RC3 record: 10^3.19 = 1548.82 tenths make 154.882 minutes,
  // and 0.02 x 154.882 x ln 10 = 7.133. It differs from the 177.828 of the PGC record, which shows
  // whose value is printed.
  EXPECT_TRUE(has_line(lines, "Diameter 154.882\xC2\xB1" "7.133'"));
  EXPECT_TRUE(has_line(lines, column("^NGC^ 224") + column("^MESS^ 31") + column("^UGC^ 454")));
  // Edition 7 keeps no RC3 number in a short record.
  data_edition = 7;
  // The files are unchanged and still hold the RC3 number, so only the edition can make the RC3
  // section disappear.
  EXPECT_EQ(remarks([&] { show_pgc_remarks(chart_, 2); }).find("Third Reference"), std::string::npos);
  // Put back before the next checks, which still read the data as edition 6.
  data_edition = 6;
  // 73197 is the last number of the 607-character files.
  EXPECT_EQ(remarks([&] { show_pgc_remarks(chart_, 73198); }), "");

  // 3. Without both: the compressed 607-character records of "pgc\pgc.dat".
  std::filesystem::remove(work_.file("pgc/tablep.dat"));
  // Same short records as before but compressed, again with the blank one in first place.
  write("pgc/pgc.dat", datagen::encode_compressed_text_file({datagen::fixed_fields(607, {}),
                                                              datagen::pgc_record(g, datagen::PGC_SHORT, 6)}));
  char record[PGC_RECORD_BUFFER_BYTES];
  double position[2];
  ASSERT_EQ(read_pgc_record(2, record, position), 0);
  // The tolerance is one second of arc because 41.26875 degrees are 41 16' 07.5", which whole
  // seconds cannot express. The long record above is held to a far tighter limit.
  EXPECT_NEAR(position[1], 41.26875 * kDeg, 1.0 / 3600.0 * kDeg);
  // A blank record can be read but names no galaxy, so it is reported as not found.
  EXPECT_EQ(read_pgc_record(1, record, position), -1);
}

// Three galaxy catalogues with different ways to a record: UGC starts from the place its number
// gives, MCG goes through an index of keys, and ESO is asked for by field and number. Each part
// also asks for an object that is not there.
TEST_F(PgcTest, UgcMcgAndEsoSections) {
  datagen::UgcGalaxy u;
  u.number = 454;
  u.ra_hours = 0.6667;
  u.dec_degrees = 41.0;
  u.other = "M 31";
  u.type = "Sb";
  u.red_major = 190.0;
  u.red_minor = 60.0;
  u.blue_major = 180.0;
  u.blue_minor = 63.0;
  u.pa = 35;
  u.magnitude = 4.4;
  datagen::UgcGalaxy a = u;
  // The copy differs only by its component letter and is written before the plain record. The line
  // "UGC   454" must still appear, so a component in front must not hide the galaxy itself.
  a.component = 'A';
  // UGC n is looked for from record n - 1 on.
  std::string ugc;
  // The 453 blank records put the first galaxy record at place 454, which is where the search for
  // UGC 454 is expected to come upon it.
  for (int i = 0; i < 453; ++i) ugc += datagen::fixed_fields(datagen::UGC_RECORD_LENGTH, {});
  write("galaxies/ugc/ugc.dat", bytes_of(ugc + datagen::ugc_record(a) + datagen::ugc_record(u)));
  write_text("text/ugc.not", {"~454", "UGC note"});
  std::string text = remarks([&] { show_ugc_remarks(chart_, 454); });
  auto lines = lines_of(text);
  EXPECT_TRUE(has_line(lines, "UGC   454")) << text;
  EXPECT_TRUE(has_line(lines, "Other name M 31"));
  EXPECT_TRUE(has_line(lines, "Size (blue) 180.0' x 63.00'"));
  EXPECT_TRUE(has_line(lines, "Size (red) 190.00' x 60.00'"));
  EXPECT_TRUE(has_line(lines, "Position angle 35 deg"));
  EXPECT_TRUE(has_line(lines, "Type Sb"));
  EXPECT_TRUE(has_line(lines, "Blue magnitude 4.4"));
  EXPECT_TRUE(has_line(lines, "UGC note"));
  // Not in the file: the notes only.
  write_text("text/ugc.not", {"~455", "UGC note 455"});
  // The record file is still there but ends before 455. The notes are looked up separately, so
  // they print alone, without a heading.
  EXPECT_EQ(lines_of(remarks([&] { show_ugc_remarks(chart_, 455); })), std::vector<std::string>{"UGC note 455"});

  // One key in the index goes with one record in the compressed file, in the same order. The key
  // is made of the same three numbers as the record.
  write("galaxies/mercg/comp_mcg.idx", bytes_of(datagen::mcg_index_key(7, 2, 16)));
  write("galaxies/mercg/comp_mcg.dat", datagen::encode_compressed_text_file({datagen::mcg_record(
                                           7, 2, 16, "And neb^", 0.6667, 41.0, "4.4", "giant spiral")}));
  text = remarks([&] { show_mcg_remarks(chart_, 7, 2, 16); });
  lines = lines_of(text);
  EXPECT_TRUE(has_line(lines, "MCG +07-02-016")) << text;
  EXPECT_TRUE(has_line(lines, "And neb")) << "outside text keeps no mark";
  EXPECT_TRUE(has_line(lines, "Description giant spiral"));
  // The number 17 has no key in the index, so the section stays empty and does not fall back to a
  // neighbour.
  EXPECT_EQ(remarks([&] { show_mcg_remarks(chart_, 7, 2, 17); }), "");

  datagen::EsoGalaxy e;
  e.ra_hours = 0.5;
  e.dec_degrees = -45.5;
  e.field = 350;
  e.number = 40;
  e.name = "Cartwheel";
  // Sizes are stored in tenths of a minute of arc: 123 prints as 12.3 and 45 as 04.5, with the
  // leading zero kept.
  e.major_tenths = 123;
  e.minor_tenths = 45;
  e.pa = 17;
  e.type = "Ring galaxy";
  e.remarks = "collisional ring";
  e.magnitude = 15.2;
  write("galaxies/esoupp/esoupp.dat", bytes_of(datagen::eso_record(e)));
  text = remarks([&] { show_eso_remarks(chart_, 1800, 350, 40); });
  lines = lines_of(text);
  EXPECT_TRUE(has_line(lines, "ESO 350-40")) << text;
  EXPECT_TRUE(has_line(lines, "Other name Cartwheel"));
  EXPECT_TRUE(has_line(lines, "Size 12.3' x 04.5'"));
  EXPECT_TRUE(has_line(lines, "Position angle 17 deg"));
  EXPECT_TRUE(has_line(lines, "Type Ring galaxy"));
  EXPECT_TRUE(has_line(lines, "Remarks collisional ring"));
  // The field is right but the number is not, so both have to match before anything is written.
  EXPECT_EQ(remarks([&] { show_eso_remarks(chart_, 1800, 350, 41); }), "");
}

// ---------------------------------------------------------------- nebulae and clusters

TEST_F(DeepskyRemarksTest, EachCatalogueCodeReadsItsFileFirstAndLast) {
  // One row for each catalogue code: the file, its record length and the bytes before the first
  // record, the object numbers at both ends, a function that builds a record, and a line expected
  // from the last one. The headers of 11520 bytes are four FITS blocks of 2880. For codes 1 and 4
  // the object numbers do not start at 1, so they test the shift from number to place.
  struct Case {
    int code;
    const char* path;
    size_t length;
    size_t header;
    long first, last;  // object numbers of the first and the last record
    std::string (*record)(long number);
    const char* line;  // a line the section prints for the last record
  };
  const Case cases[] = {
      {1, "nebulae/hii/hii.fit", 60, 0, -239, -237,
       [](long n) { return datagen::fixed_fields(60, {{0, std::to_string(n + 500)}, {5, "12"}}); },
       "Diameter 12'"},
      {2, "nebulae/ldn/ldn.fit", 92, 11520, 1, 3,
       [](long n) { return datagen::fixed_fields(92, {{0, std::to_string(n)}, {5, "0.25"}, {13, "6"}}); },
       "Opacity class 6"},
      {3, "nebulae/lbn/lbn.fit", 62, 11520, 1, 3,
       [](long n) { return datagen::fixed_fields(62, {{0, std::to_string(n)}, {5, "90"}, {10, "60"}}); },
       "Size 90' x 60'"},
      {4, "nebulae/pln/pln.fit", 52, 11520, 2001, 2003,
       [](long n) {
         // The last digit of the object number goes into the name, so the three records differ
         // from one another.
         return datagen::fixed_fields(52, {{0, "064+05.0" + std::to_string(n % 10)}, {27, "006.0"}, {33, "<"},
                                           {34, "123"}});
       },
       "Magnitude of the central star 123"},
      {6, "nebulae/reflect/reflect.fit", 82, 11520, 1, 3,
       [](long n) {
         return datagen::fixed_fields(82, {{0, std::to_string(n)}, {5, "BD"}, {7, "+22 1234"}, {16, "123456"},
                                           {35, "B2V"}, {45, "6.5"}});
       },
       "Magnitude 6.5"},
      {7, "galaxies/clusters/richclus.dat", 142, 0, 1, 3,
       [](long n) {
         return datagen::fixed_fields(142, {{0, std::to_string(n)}, {49, "4"}, {115, "0.0231"}, {127, "2"}});
       },
       "Redshift 0.0231"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> records;
    for (long n = c.first; n <= c.last; ++n) records.push_back(c.record(n));
    write(c.path, datagen::fits_table_bytes(records, c.length, c.header));
    // A size in tenths: 125 becomes the 12.5' of a rich cluster. It comes from the found object
    // and not from the file, which is why code 7 still prints two lines when its file is missing.
    chart_->found.aux[2] = 125;
    // Reading both ends catches a wrong header length or a shift by one, either of which would
    // move one end outside the records.
    for (long n : {c.first, c.last}) {
      const std::string text = remarks([&] { show_deepsky_remarks(chart_, c.code, n); });
      const auto lines = lines_of(text);
      ASSERT_GE(lines.size(), 2u) << c.code << " " << n << "\n" << text;
      EXPECT_TRUE(is_position_line(lines[0])) << text;
      if (n == c.last) { EXPECT_TRUE(has_line(lines, c.line)) << c.code << "\n" << text; }
    }
    // Past the end, a last record cut short, and without the file: the
    // position line (and a rich cluster's size).
    const std::string past = remarks([&] { show_deepsky_remarks(chart_, c.code, c.last + 1); });
    // One past the last number finds no record. What stays is the position line, and for code 7
    // the size from the found object.
    EXPECT_EQ(lines_of(past).size(), c.code == 7 ? 2u : 1u) << c.code << "\n" << past;
    std::vector<uint8_t> cut = datagen::fits_table_bytes(records, c.length, c.header);
    // A single missing byte is enough: an incomplete last record must count as absent and not be
    // printed in part.
    cut.resize(cut.size() - 1);
    write(c.path, cut);
    const std::string short_record = remarks([&] { show_deepsky_remarks(chart_, c.code, c.last); });
    EXPECT_EQ(lines_of(short_record).size(), c.code == 7 ? 2u : 1u) << c.code << "\n" << short_record;
    std::filesystem::remove(work_.file(c.path));
    const std::string missing = remarks([&] { show_deepsky_remarks(chart_, c.code, c.first); });
    EXPECT_EQ(lines_of(missing).size(), c.code == 7 ? 2u : 1u) << c.code;
    if (c.code == 7) { EXPECT_TRUE(has_line(lines_of(missing), "Diameter 12.5'")); }
  }
  // The section is written once.
  EXPECT_EQ(remarks([&] { show_deepsky_remarks(chart_, 3, 1); }, SECTION_DEEPSKY), "");
}

// Several lines of the file may carry the same number, so the search must go on after the first
// match instead of stopping there.
TEST_F(DeepskyRemarksTest, GlobularLinesOfOneNumberAllPrint) {
  write_text("clusters/globular.dat",
             {datagen::globular_line(5, "NGC 5904", "M 5", 5.65, -8.81, 23.0, 1.8, 6.4),
              datagen::globular_line(5, "NGC 5904", "second line", 5.7, 0.0, 0.0, 0.0, 0.0),
              datagen::globular_line(6, "NGC 6121", "M 4", 5.6, -7.2, 36.0, 1.6, 6.0)});
  const std::string text = remarks([&] { show_deepsky_remarks(chart_, 30, 5); });
  const auto lines = lines_of(text);
  // The heading is printed for each matching line, hence two for number 5.
  EXPECT_EQ(count_of(text, "^Globular clusters^"), 2) << text;
  EXPECT_TRUE(has_line(lines, "Also M 5"));
  EXPECT_TRUE(has_line(lines, "Also second line"));
  EXPECT_TRUE(has_line(lines, "Integrated magnitude 5.65"));
  EXPECT_TRUE(has_line(lines, "Absolute magnitude -8.81"));
  EXPECT_TRUE(has_line(lines, "apparent size 23.0'"));
  EXPECT_TRUE(has_line(lines, "Central concentration 1.8"));
  EXPECT_TRUE(has_line(lines, "Blue magnitude 6.4"));
  // The shorter second line has no magnitude of its own at 109.
  EXPECT_EQ(count_of(text, "Blue magnitude"), 1);
  // The line of number 6 follows directly and must not be taken along.
  EXPECT_EQ(text.find("M 4"), std::string::npos);
}

// The age is kept in the file as a logarithm to base 10 and printed in full with only its first
// two digits kept.
TEST_F(DeepskyRemarksTest, OpenClusterAgeHasTwoDigitsAndTheFileIsChosenPerCall) {
  // Only the second file: its record and template.
  write("clusters/open/openclus.dat",
        bytes_of(datagen::open_cluster_record(536, 1, "Blanco 1", 269, 0.01, 70.0, 8.25)));
  std::string text = remarks([&] { show_deepsky_remarks(chart_, 200, 1); });
  auto lines = lines_of(text);
  // 10^8.25 = 177,827,941.
  EXPECT_TRUE(has_line(lines, "Age 170,000,000 years")) << text;
  EXPECT_TRUE(has_line(lines, "Name Blanco 1"));
  // Once the first file is there a later section reads it.
  write("clusters/open/openclu2.dat",
        bytes_of(datagen::open_cluster_record(516, 1, "Collinder 2", 100, 0.5, 5.0, 6.5)));
  // The older choice still exists on disk, so this also shows that the new file is preferred and
  // that the earlier choice was not remembered. The code differs from the call above but belongs
  // to open clusters too.
  text = remarks([&] { show_deepsky_remarks(chart_, 246, 1); });
  lines = lines_of(text);
  EXPECT_TRUE(has_line(lines, "Name Collinder 2")) << text;
  // 10^6.5 is 3,162,277. The third digit is a 6, so rounding would give 3,200,000; the expected
  // text shows that further digits are cut off.
  EXPECT_TRUE(has_line(lines, "Age 3,100,000 years"));
  // Codes without a catalogue section print the position only.
  for (int code : {5, 10, 100, 180, 244, 245}) EXPECT_EQ(lines_of(remarks([&] { show_deepsky_remarks(chart_, code, 1); })).size(), 1u) << code;
}

// The section takes a name as text and must recognise four ways of writing it. The list itself
// stores a PK name and an NGC or IC number, marked 'N' or 'I'.
TEST_F(DeepskyRemarksTest, PlanetaryNebulaeAreFoundByNgcIcPkAndMessierNames) {
  write_text("nebulae/pln/pk2", {datagen::pk2_line("096.4+29.9", "Cat's Eye", 'N', 6543),
                                 datagen::pk2_line("215.2-24.2", "", 'I', 418),
                                 datagen::pk2_line("063.1+13.9", "Ring", 'N', 6720)});
  // The notes are filed under the PK name, so they are found whatever name the caller used.
  write_text("text/pk2.not", {"~063.1+13.9", "Ring notes"});
  struct Case {
    const char* name;
    const char* line;  // "" for no match
  };
  // M 57 is NGC 6720, so a Messier name must first be translated to reach the Ring entry. M 111
  // lies beyond the Messier list and NGC 7000 is not in the file; both must leave the text empty.
  const Case cases[] = {{"NGC 6543", "Name Cat's Eye"}, {"IC 418", "PK 215.2-24.2"},
                        {"PK 063.1+13.9", "Name Ring"}, {"M 57", "Ring notes"},
                        {"M 111", ""},                  {"NGC 7000", ""}};
  for (const Case& c : cases) {
    const std::string text = remarks([&] { show_pk_remarks(chart_, c.name); });
    if (*c.line) EXPECT_TRUE(has_line(lines_of(text), c.line)) << c.name << "\n" << text;
    else EXPECT_EQ(text, "") << c.name;
  }
  // With its bit already set the section writes nothing, though the name would match.
  EXPECT_EQ(remarks([&] { show_pk_remarks(chart_, "NGC 6543"); }, SECTION_PLANETARY), "");
}

TEST_F(DeepskyRemarksTest, NebulaListMembersShareLinesOfFive) {
  std::vector<std::string> list = {datagen::nebula_list_line(10, "Orion complex", "Nebula", 90.0, 4.0)};
  // Six members are one more than a row holds, so the last one has to start a second row.
  for (int i = 1; i <= 6; ++i) list.push_back(datagen::nebula_member_line(10 + i, 10, "Member " + std::to_string(i)));
  list.push_back(datagen::nebula_list_line(20, "Other", "Nebula", 1.0, 0.0));
  list.push_back(datagen::nebula_member_line(21, 20, "Not of 10"));
  write_text("nebulae/neb.dat", list);
  write_text("text/neb.not", {"~Orion complex", "Complex notes"});
  const std::string text = remarks([&] { show_nebula_list_remarks(chart_, 1); });
  const auto lines = lines_of(text);
  EXPECT_TRUE(has_line(lines, "Orion complex")) << text;
  EXPECT_TRUE(has_line(lines, "Members:"));
  // Each name is padded to 14 characters, so "Member 1" is followed by six blanks. The full row
  // ends right after its fifth name, while the unfinished row keeps its padding.
  EXPECT_TRUE(has_line(lines, "Member 1      Member 2      Member 3      Member 4      Member 5"));
  EXPECT_TRUE(has_line(lines, "Member 6      ")) << "the last row ends its line";
  EXPECT_TRUE(has_line(lines, "Complex notes"));
  // The members of the second list entry follow in the same file and differ only by the number of
  // their owner.
  EXPECT_EQ(text.find("Not of 10"), std::string::npos);
  // Line 0 and a line past the end belong to no object.
  EXPECT_EQ(remarks([&] { show_nebula_list_remarks(chart_, 0); }), "");
  // The file has nine lines, so 10 is the first number past its end.
  EXPECT_EQ(remarks([&] { show_nebula_list_remarks(chart_, 10); }), "");
  EXPECT_NE(remarks([&] { show_nebula_list_remarks(chart_, 8); }).find("Other"), std::string::npos);
}

// When the NGC section hands over to the nebula list, the line must come from the index and not
// from the object last found on the chart.
TEST_F(DeepskyRemarksTest, TheIndexNumberOfANebulaListHandOverIsUsed) {
  ASSERT_TRUE(datagen::write_ngc2000_records(work_.path(), {{false, 1976, 1.46, -0.094, "Nb", 4.0}}));
  write("ngc2000/ngc2cats.idx", datagen::ngc2cats_bytes({{1976, {6, 2}}}));
  write_text("nebulae/neb.dat", {datagen::nebula_list_line(1, "First", "Nebula", 1.0, 0.0),
                                 datagen::nebula_list_line(2, "Second", "Nebula", 2.0, 0.0)});
  chart_->found.aux[0] = 1;  // another object's line
  const std::string text = remarks([&] { show_ngc2000_notes(chart_, 1976); });
  EXPECT_NE(text.find("Second"), std::string::npos) << text;
  EXPECT_EQ(text.find("First"), std::string::npos) << text;
}

// ---------------------------------------------------------------- images, plates, markings, features

TEST_F(DeepskyRemarksTest, ImageHeadersOfFitsAndCameraFiles) {
  // Builds a header of exactly 36 cards, one full FITS block: SIMPLE, the comment cards 2 to 35
  // and END.
  std::string fits;
  auto card = [](const std::string& text) {
    std::string c = text;
    // FITS cards have a fixed 80 characters and no line endings, so without the padding all the
    // following cards would shift.
    c.resize(80, ' ');
    return c;
  };
  fits += card("SIMPLE  =                    T / ^standard^");
  for (int i = 2; i <= 35; ++i) fits += card("COMMENT card " + std::to_string(i));
  fits += card("END");
  // Lies after END and must not be printed, so the reader has to stop at the END card and not at
  // the end of the file.
  fits += card("AFTER   = 'not a header card'");
  work_.write("img.fit", fits);
  std::snprintf(chart_->found.text, sizeof chart_->found.text, "%s", "img.fit");
  std::string text = remarks([&] { show_image_header(chart_); });
  auto lines = lines_of(text);
  ASSERT_EQ(lines.size(), 36u) << text;
  // The '^' marks in the card are removed, because text taken from a file must not form a link.
  // The trailing blanks of the card are gone as well.
  EXPECT_EQ(lines[0], "SIMPLE  =                    T / standard");
  EXPECT_EQ(lines[35], "END");

  // A camera header is plain text that ends with the line "End". The control character before
  // "Height" and the blanks after 765 must vanish, and the data after the header must not be
  // shown.
  work_.write("cam.st7", "ST-7 Image\r\n\x01Height = 510\r\nWidth = 765   \r\nEnd\r\nbinary after");
  std::snprintf(chart_->found.text, sizeof chart_->found.text, "%s", "cam.st7");
  lines = lines_of(remarks([&] { show_image_header(chart_); }));
  EXPECT_EQ(lines, (std::vector<std::string>{"ST-7 Image", "Height = 510", "Width = 765", "End"}));

  // A GIF, or raw pixels, has no header: one line says so, so that the text
  // is not empty (which would read as a missing help page); so does a file
  // that no longer opens. A name cannot make a link.
  work_.write("oth^er.bin", "GIF89a");
  std::snprintf(chart_->found.text, sizeof chart_->found.text, "%s", "oth^er.bin");
  EXPECT_EQ(remarks([&] { show_image_header(chart_); }),
            "other.bin has no FITS or camera header to show: it is a GIF image or raw pixels.\n");
  std::snprintf(chart_->found.text, sizeof chart_->found.text, "%s", "missing.fit");
  EXPECT_EQ(remarks([&] { show_image_header(chart_); }),
            "missing.fit cannot be opened: only the outline of the image is drawn.\n");
}

// Whether a plate comes from the southern or the northern catalogue depends on both declination
// and field number, so the cases sit on either side of each limit.
TEST_F(DeepskyRemarksTest, PlatesComeFromTheSouthernOrNorthernCatalogue) {
  // The two catalogues differ in record length, 90 and 129 characters, so the length is a
  // parameter while the contents stay the same apart from the name.
  auto plate = [](size_t length, const char* name) {
    return datagen::plate_record(length, name, "1984-11-22", "IIIaJ", 60, "05 40 00", "-02 00 00");
  };
  write("realsky/south.cat",
        datagen::south_plate_catalogue({{1, {plate(90, "S1a"), plate(90, "S1b")}},
                                        {606, {plate(90, "S606a"), plate(90, "S606b")}}}));
  write("realsky/possi.cat",
        datagen::possi_plate_catalogue({{1, {plate(129, "N1a"), plate(129, "N1b")}},
                                        {607, {plate(129, "N607a"), plate(129, "N607b")}},
                                        {606, {plate(129, "N606a"), plate(129, "N606b")}}}));
  struct Case {
    double dec_degrees;
    int field;
    const char* first;
    const char* second;
  };
  // The south needs a declination below 7.5 degrees and a field up to 606. The first two cases
  // meet both conditions; 7.5 itself, field 607 and 40 degrees each break one and lead to the
  // north. Field 606 stands after 607 in the northern file, so it must be found by its number.
  const Case cases[] = {{7.49, 1, "S1a", "S1b"},     {-30.0, 606, "S606a", "S606b"}, {7.5, 1, "N1a", "N1b"},
                        {-30.0, 607, "N607a", "N607b"}, {40.0, 606, "N606a", "N606b"}};
  for (const Case& c : cases) {
    chart_->found.ra = 1.0;
    // The limit is given directly in radians, so the comparison is made at the exact value and
    // does not hang on how the multiplication rounds.
    chart_->found.dec = c.dec_degrees == 7.5 ? 0.1308996938995747 : c.dec_degrees * kDeg;
    chart_->found.aux[1] = c.field;
    const std::string text = remarks([&] { show_realsky_plate_remarks(chart_); });
    const auto lines = lines_of(text);
    EXPECT_TRUE(is_position_line(lines[0])) << text;
    EXPECT_TRUE(has_line(lines, std::string("Plate ") + c.first + ", taken 1984-11-22")) << c.dec_degrees << text;
    EXPECT_TRUE(has_line(lines, std::string("Plate ") + c.second + ", taken 1984-11-22")) << text;
    EXPECT_TRUE(has_line(lines, "Emulsion IIIaJ, exposure 60 min"));
  }
  // A field past the catalogue's end: the position only.
  chart_->found.aux[1] = 900;
  // The position line does not depend on the catalogue, so it remains when no plate is found.
  EXPECT_EQ(lines_of(remarks([&] { show_realsky_plate_remarks(chart_); })).size(), 1u);
}

TEST_F(DeepskyRemarksTest, MarkingsCopyTheirHelpPageAndTheFrameItsCamera) {
  chart_->found.type = FOUND_MARKING;
  // Marking numbers count from 0 while the page counts from 1, so number 3 is described as grid 4.
  chart_->found.number = 3;
  std::string text = remarks([&] { show_marking_remarks(chart_); });
  EXPECT_NE(text.find("This line belongs to grid 4."), std::string::npos) << text;
  EXPECT_EQ(text.find("Camera"), std::string::npos);

  // Number 11 is the CCD frame. It alone uses the camera set below, so that setting has no effect
  // on the grid text above.
  chart_->found.number = 11;
  // Selects the camera whose name, pixel size and pixel counts are expected below.
  chart_->ccd2_ints[2] = 2;
  text = remarks([&] { show_marking_remarks(chart_); });
  auto lines = lines_of(text);
  EXPECT_NE(text.find("This rectangle is the CCD frame"), std::string::npos) << text;
  EXPECT_TRUE(has_line(lines, "Camera CCD 1530x1020, 9 um")) << text;
  EXPECT_TRUE(has_line(lines, "Pixels of 9.00 x 9.00 micrometres"));
  EXPECT_TRUE(has_line(lines, "1530 x 1020 pixels"));
  // A camera the list does not hold: no camera line.
  chart_->ccd2_ints[2] = 99;
  // A selection outside the list must drop the camera lines and not read an entry beyond its end.
  EXPECT_EQ(remarks([&] { show_marking_remarks(chart_); }).find("Camera"), std::string::npos);
}

// Covers the limit of 60 characters, names that begin alike, and the separate notes files.
TEST_F(DeepskyRemarksTest, FeatureDescriptionsBreakAfterSixtyCharacters) {
  const std::string sixty = std::string(29, 'a') + " " + std::string(30, 'b');       // 60 characters
  const std::string sixty_one = std::string(29, 'a') + " " + std::string(31, 'b');   // 61
  // "Olympus" followed by a blank also begins "Olympus Mons": the shorter
  // name's line comes first.
  write_text("vsop/planet04.fea", {datagen::feature_line("Olympus", sixty_one),
                                   datagen::feature_line("Olympus Mons", sixty),
                                   datagen::feature_line("Tharsis ^Montes^", "A ridge")});
  // Both lengths leave 101 characters in front of the description, since 161 - 60 and 162 - 61
  // agree. They pin the position where the description begins, so a change in the writer shows up
  // here first.
  ASSERT_EQ(datagen::feature_line("Olympus Mons", sixty).size(), 161u);
  ASSERT_EQ(datagen::feature_line("Olympus", sixty_one).size(), 162u);
  // The two notes files hold different texts for "Olympus". The short name must take its notes
  // from this one, and "Olympus Mons" from the other, where the entry "Not these" would betray a
  // wrong choice.
  write_text("text/plane04.not", {"~Olympus", "Short-name notes"});
  write_text("text/planet04.not", {"~Olympus Mons", "Long-name notes", "~Olympus", "Not these"});
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  // The 60 characters stay on one line, and the 61 break at their blank into 29 and 31. Without
  // notes the description ends the text, with '^' removed from the name. A feature the file does
  // not hold still prints its name.
  const Case cases[] = {
      {"Olympus Mons", {"Olympus Mons", sixty, "Long-name notes"}},
      {"Olympus", {"Olympus", std::string(29, 'a'), std::string(31, 'b'), "Short-name notes"}},
      {"Tharsis ^Montes^", {"Tharsis Montes", "A ridge"}},
      {"Arsia", {"Arsia"}},
  };
  for (const Case& c : cases) {
    // A local object is handed over by pointer, separate from the one in the chart. The braces set
    // its other fields to zero, so nothing carries over from the case before.
    FoundObject f{};
    f.type = FOUND_SURFACE_FEATURE;
    // The planet number selects the files: 4 leads to planet04.fea and to the notes with 04 in
    // their names.
    f.number = 4;
    std::snprintf(f.text, sizeof f.text, "%s", c.name);
    EXPECT_EQ(lines_of(remarks([&] { show_planet_feature_remarks(chart_, &f); })), c.lines) << c.name;
  }
}

}  // namespace
