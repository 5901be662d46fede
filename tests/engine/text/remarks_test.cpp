// The remarks file machinery, the apparent place and the description
// helpers of the engine alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/sky/apparent_places.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::read_file;

// Used both to turn tolerances into radians and to read differences in radians as arcseconds.
constexpr double kArcsecond = angles::RADIANS_PER_ARCSECOND;

// Creates the folder first, so a test can write straight into "text/". Binary mode keeps the mixed
// CR LF and LF ends that the notes tests compare. A failed open is a fatal failure, but it leaves
// only this function, not the test that called it.
void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// The remarks code works on process-wide variables and on files in the working folder. Each test
// therefore gets a temporary folder of its own, a zeroed chart and an empty service table, and
// sets only what it needs. A test that changes another global has to see to its reset.
class RemarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    set_data_dir_list(std::string("@;") + ZORVA_SOURCE_DIR + "/data/");
    // Tests rely on the zeros: flags, numbers and texts of the picked object that they do not set
    // count as absent.
    std::memset(&chart_, 0, sizeof chart_);
    // Body 3 is the Earth, and 2451545.0 is the epoch J2000. Tests that need another observer or
    // time change these afterwards.
    chart_.home_body = 3;
    chart_.jd = 2451545.0;
    INFO_TEXT_SERVICES = EMPTY_INFO_TEXT_SERVICES;
    // show_remarks does not write the same object twice in a row. Without this reset, an object
    // left over from an earlier test could keep the next test's first call from writing.
    std::memset(&LAST_REMARKS_OBJECT, 0, sizeof LAST_REMARKS_OBJECT);
    // The language letter is changed by some tests and put back in TearDown, which also runs when
    // an assertion has ended the test early.
    saved_letter_ = LANGUAGE_LETTER;
  }
  void TearDown() override {
    INFO_TEXT_SERVICES = EMPTY_INFO_TEXT_SERVICES;
    LANGUAGE_LETTER = saved_letter_;
    REMARKS_REFERENCE_JD = 0.0;
    DATA_DIR_LIST[0] = '\0';
    get_text_ptr(-1);
  }
  // Runs show_notes into "remarks.txt" and returns what it wrote.
  std::string notes(const char* name, const char* id, int* count = nullptr) {
    REMARKS_FILE = std::fopen("remarks.txt", "wb");
    const int n = show_notes(name, id);
    // The file has to be closed before it is read back, or buffered text could be missing from the
    // result.
    std::fclose(REMARKS_FILE);
    // A closed handle must not stay in the global: the print functions take a null pointer as the
    // sign that no text is open, and a later test asserts that it is null.
    REMARKS_FILE = nullptr;
    if (count) *count = n;
    return read_file("remarks.txt");
  }

  // Declared before here_, so on destruction the folder outlives the object that made it the
  // working folder.
  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  ChartInfo chart_;
  int saved_letter_ = 'e';
};

// Meeus, Astronomical Algorithms (2nd ed.), example 23.a: theta Persei at
// 2028 Nov 13.19 TD (JD 2462088.69).  Its J2000 place carried by the proper
// motion to the date is 41.054063, +49.227750 degrees (example 21.b); the
// mean place of date is 41.547214, +49.348483 and the apparent place
// 41.5599646, +49.3520685 (2h46m14.39s, +49d21'07.45"), nutation adding
// 15.843", 6.218" and aberration 30.045", 6.697" in RA and dec.
TEST_F(RemarksTest, ApparentPlaceOfThetaPerseiMatchesMeeus) {
  const double jd = 2462088.69;
  // Right ascension is handed over as a full turn minus the angle, so it runs the other way round.
  // The results come back in the same form and are turned again before they are compared.
  const double j2000[2] = {angles::TWO_PI - 41.054063 * angles::RADIANS_PER_DEGREE,
                           49.227750 * angles::RADIANS_PER_DEGREE};
  double apparent[2], mean[2];
  apparent_place(&chart_, apparent, mean, j2000, jd);
  const double tolerance = 0.1 * kArcsecond;
  // A step in right ascension covers less sky away from the equator, by the cosine of the
  // declination. With cos 49.35 degrees at about 0.65, the 0.1 arcsecond allowed on the sky
  // becomes about 0.15 in right ascension.
  const double cos_dec = std::cos(49.35 * angles::RADIANS_PER_DEGREE);
  EXPECT_NEAR(angles::TWO_PI - mean[0], 41.547214 * angles::RADIANS_PER_DEGREE, tolerance / cos_dec);
  EXPECT_NEAR(mean[1], 49.348483 * angles::RADIANS_PER_DEGREE, tolerance);
  EXPECT_NEAR(angles::TWO_PI - apparent[0], 41.5599646 * angles::RADIANS_PER_DEGREE, tolerance / cos_dec);
  EXPECT_NEAR(apparent[1], 49.3520685 * angles::RADIANS_PER_DEGREE, tolerance);
}

TEST_F(RemarksTest, AnnualAberrationOfThetaPerseiMatchesMeeus) {
  // The ecliptic place of date of theta Persei (from its mean place of date
  // 41.547214, +49.348483 and the mean obliquity 23.436 degrees), turned back
  // to the equator after the correction: +30.045" in RA, +6.697" in dec.
  const double jd = 2462088.69;
  const double eps = 23.4360 * angles::RADIANS_PER_DEGREE;
  const double ra = 41.547214 * angles::RADIANS_PER_DEGREE, dec = 49.348483 * angles::RADIANS_PER_DEGREE;
  // Turns the direction vector about the x axis by the obliquity. The longitude comes from atan2
  // and so lies between -pi and pi, which is enough for a star near 41 degrees.
  auto to_ecliptic = [&](double a, double d, double out[2]) {
    const double x = std::cos(d) * std::cos(a), y = std::cos(d) * std::sin(a), z = std::sin(d);
    const double ye = y * std::cos(eps) + z * std::sin(eps), ze = -y * std::sin(eps) + z * std::cos(eps);
    out[0] = std::atan2(ye, x);
    out[1] = std::asin(ze);
  };
  // The opposite rotation. Without a correction in between, the two together give back the
  // starting place, so the differences measured below come from aberration alone.
  auto to_equator = [&](const double e[2], double* a, double* d) {
    const double x = std::cos(e[1]) * std::cos(e[0]), y = std::cos(e[1]) * std::sin(e[0]), z = std::sin(e[1]);
    const double yq = y * std::cos(eps) - z * std::sin(eps), zq = y * std::sin(eps) + z * std::cos(eps);
    *a = std::atan2(yq, x);
    *d = std::asin(zq);
  };
  double ecliptic[2];
  to_ecliptic(ra, dec, ecliptic);
  double correction[2];
  // The correction is an offset in ecliptic longitude and latitude, in radians, and is added to
  // the place by the caller.
  annual_aberration(jd, ecliptic, correction);
  const double moved[2] = {ecliptic[0] + correction[0], ecliptic[1] + correction[1]};
  double a = 0.0, d = 0.0;
  to_equator(moved, &a, &d);
  // This is the plain difference of the two right ascensions, not reduced by the cosine of the
  // declination, which is how the 30.045 arcseconds are meant.
  EXPECT_NEAR((a - ra) / kArcsecond, 30.045, 0.1);
  EXPECT_NEAR((d - dec) / kArcsecond, 6.697, 0.1);
}

// The sevens are marks: finding them unchanged shows that the apparent place was not written at
// all, not merely computed as zero. The mean place starts at 0 and has to change.
TEST_F(RemarksTest, ApparentPlaceForAnObserverOnMarsFillsOnlyTheMeanPlace) {
  chart_.home_body = 4;
  const double j2000[2] = {1.0, 0.5};
  double apparent[2] = {7.0, 7.0}, mean[2] = {0.0, 0.0};
  apparent_place(&chart_, apparent, mean, j2000, 2460000.5);
  EXPECT_EQ(apparent[0], 7.0);
  EXPECT_EQ(apparent[1], 7.0);
  EXPECT_NE(mean[0], 0.0);
}

TEST_F(RemarksTest, DateMacrosAreExpandedWithinTheirBuffer) {
  // A macro holds an epoch, a period in days and a number of further periods. From 2450000.5 in
  // steps of 10 days, the first date after this reference is 2450020.5, the result for 0; a 1 adds
  // one more period and gives 2450030.5. An earlier date such as 2450010.5 is passed over.
  REMARKS_REFERENCE_JD = 2450015.0;
  struct Case {
    const char* line;
    // The size given to the function, which counts the terminating zero. "Min $JD2450000,1,0$ UT"
    // takes exactly 23 bytes, so it fits as it stands, but its expansion does not and the line has
    // to stay unchanged.
    size_t size;
    const char* expected;
  };
  // JD 2450020.5 is 1995 Oct 30 0:00 UT, 2450030.5 Nov 9.
  const Case cases[] = {
      {"Next minimum $JD2450000.5,10,0$ UT\n", 80, "Next minimum 30 Oct 1995 00:00 UT\n"},
      {"$JD2450000.5,10,1$", 80, " 9 Nov 1995 00:00"},
      {"$JD2450000.5,10,0$ and $JD2450000.5,10,1$.", 80, "30 Oct 1995 00:00 and  9 Nov 1995 00:00."},
      // An unclosed macro leaves the line as it stands, the closed one too.
      {"$JD2450000.5,10,0$ then $JD2450000.5,10,1 ", 80, "$JD2450000.5,10,0$ then $JD2450000.5,10,1 "},
      // Numbers that make no date stay.
      {"bad $JDx,y,z$ macro", 80, "bad $JDx,y,z$ macro"},
      {"zero $JD2450000.5,0,0$ period", 80, "zero $JD2450000.5,0,0$ period"},
      // Expanded, the line needs 25 bytes.
      {"Min $JD2450000,1,0$ UT", 23, "Min $JD2450000,1,0$ UT"},
      {"Min $JD2450000.5,10,0$ UT", 27, "Min 30 Oct 1995 00:00 UT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    char line[128];
    // Fills the whole array, so that the byte just behind the stated size can be tested for an
    // overrun afterwards.
    std::memset(line, 'x', sizeof line);
    std::strcpy(line, c.line);
    expand_jd_macros("any", line, c.size);
    EXPECT_STREQ(line, c.expected);
    EXPECT_EQ(line[c.size], 'x') << "nothing written past the buffer";
  }
}

// A line starting with "~" names an id, and several in a row share the text that follows, so M31
// and NGC224 give the same lines. The id is compared without regard to case but in full: M31 must
// not pick up M31A, nor M3 pick up M31. The "^" marks around a link are left out of the result.
TEST_F(RemarksTest, NotesSectionsMatchTheWholeIdAndReadTheContinuations) {
  write_text(std::filesystem::path(work_.path()) / "text/galaxy.not",
             "~M31\r\n~NGC224\r\nThe Andromeda galaxy.\r\nA link ^made//gp3^ here.\r\n~M31A\r\nNot this one.\r\n"
             "~M3\r\nA globular.\r\n");
  write_text(std::filesystem::path(work_.path()) / "text/galaxy.no1", "~NGC224\nSecond file.\n");
  // There is no galaxy.no2, so the reading of continuations ends after .no1 and this text must not
  // appear.
  write_text(std::filesystem::path(work_.path()) / "text/galaxy.no3", "~NGC224\nAfter a gap.\n");
  int count = 0;
  EXPECT_EQ(notes("galaxy", "ngc224", &count), "The Andromeda galaxy.\r\nA link made//gp3 here.\r\nSecond file.\n");
  // Counts the lines written over both files: two from galaxy.not and one from galaxy.no1.
  EXPECT_EQ(count, 3);
  // The continuation file has only an NGC224 heading, so the same galaxy asked for as M31 gets two
  // lines instead of three.
  EXPECT_EQ(notes("galaxy", "M31"), "The Andromeda galaxy.\r\nA link made//gp3 here.\r\n");
  EXPECT_EQ(notes("galaxy", "M3"), "A globular.\r\n");
  EXPECT_EQ(notes("galaxy", "M32", &count), "");
  EXPECT_EQ(count, 0);
}

// The language letter goes in front of the name and the result is cut to eight characters: "d" and
// "asteroid" become "dasteroi". When that file has the object, the plain file is not added to it.
// With the letter 'e' the plain name is used.
TEST_F(RemarksTest, NotesOfTheLanguageComeFirstWithTheirShortenedName) {
  write_text(std::filesystem::path(work_.path()) / "text/asteroid.not", "~433\nEnglish.\n");
  write_text(std::filesystem::path(work_.path()) / "text/dasteroi.not", "~433\nDeutsch.\n");
  LANGUAGE_LETTER = 'd';
  EXPECT_EQ(notes("asteroid", "433"), "Deutsch.\n");
  LANGUAGE_LETTER = 'e';
  EXPECT_EQ(notes("asteroid", "433"), "English.\n");
}

// Both print functions have to accept a call with no file open and report 0 instead of writing
// through the null handle.
TEST_F(RemarksTest, NothingIsWrittenWhileNoTextIsOpen) {
  ASSERT_EQ(REMARKS_FILE, nullptr);
  EXPECT_EQ(remarks_printf("%s", "lost"), 0);
  EXPECT_EQ(remarks_print_outside("lost"), 0);
}

// Counts the calls of the body writer.
int body_texts = 0;
void count_body_text(ChartInfo* /*chart*/) {
  ++body_texts;
  // Prints through the shared file, so the text appears only if show_remarks has opened the file
  // before it calls the writer.
  remarks_printf("Body text\n");
}

// show_remarks remembers what it wrote last. A repeated call for the same object returns 1 as
// before but calls no writer; a change of the time, the language letter or the data folder list
// makes it write again, which the counter follows from 1 to 4.
TEST_F(RemarksTest, TheSameObjectIsWrittenOnceUntilTimeLanguageOrDataChange) {
  INFO_TEXT_SERVICES.show_planet_remarks = count_body_text;
  body_texts = 0;
  chart_.found.type = FOUND_BODY;
  chart_.found.number = 5;
  EXPECT_EQ(show_remarks(&chart_), 1);
  EXPECT_EQ(read_file("remarks.txt"), "Body text\n");
  // With the file deleted, a second write would have to create it again, which tells a skipped
  // write from one that merely produced the same text.
  std::filesystem::remove(std::filesystem::path(work_.path()) / "remarks.txt");
  EXPECT_EQ(show_remarks(&chart_), 1);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(work_.path()) / "remarks.txt")) << "left untouched";
  EXPECT_EQ(body_texts, 1);

  chart_.jd += 1.0;
  show_remarks(&chart_);
  EXPECT_EQ(body_texts, 2) << "a new time writes again";
  LANGUAGE_LETTER = 'f';
  show_remarks(&chart_);
  EXPECT_EQ(body_texts, 3) << "a new language writes again";
  // Only the folder list differs from the call before; object, time and language are unchanged.
  set_data_dir_list(std::string("@;X:\\zorva\\;") + ZORVA_SOURCE_DIR + "/data/");
  show_remarks(&chart_);
  EXPECT_EQ(body_texts, 4) << "a new data set writes again";
  // The reference for the date macros follows the chart's time with each text that is written.
  EXPECT_EQ(REMARKS_REFERENCE_JD, chart_.jd);
  EXPECT_EQ(REMARKS_FILE, nullptr);
}

// The writers as they are called, each guarded by its section bit the way
// the catalogue writers are, and crossing over to the others.
std::string written;
// section() gets no chart from its callers and marks the sections through this pointer. It has to
// be set before the first writer that calls section() runs.
ChartInfo* writing_chart = nullptr;
void section(const char* name, uint32_t bit) {
  written += name;
  written += ' ';
  writing_chart->remarks_sections |= bit;
}
// The HD writer leaves its bit to its callers.
void write_hd(ChartInfo* /*chart*/, long /*hd*/) { section("HD", SECTION_HD); }
// Declared ahead because the PPM and SAO writers call each other.
void write_sao(ChartInfo* chart, long /*sao*/);
void write_ppm(ChartInfo* chart, long ppm) {
  // This test, with the bit set before crossing over, is what ends the mutual calls: PPM calls
  // SAO, SAO calls PPM again, and that second call returns here at once.
  if (chart->remarks_sections & SECTION_PPM) return;
  section("PPM", SECTION_PPM);
  // The PPM writer calls the SAO and HD writers of its star.
  write_sao(chart, ppm);
  // write_hd does not look at its own bit, so the caller has to; otherwise HD would be listed
  // twice.
  if (!(chart->remarks_sections & SECTION_HD)) write_hd(chart, 1);
}
void write_sao(ChartInfo* chart, long sao) {
  if (chart->remarks_sections & SECTION_SAO) return;
  section("SAO", SECTION_SAO);
  write_ppm(chart, sao);
}
void write_gsc(ChartInfo* chart, int /*region*/, long /*number*/) {
  if (chart->remarks_sections & SECTION_GSC) return;
  section("GSC", SECTION_GSC);
  write_ppm(chart, 1);
}
void write_bsc(ChartInfo* chart, long /*hr*/) {
  if (chart->remarks_sections & SECTION_BSC) return;
  section("BSC", SECTION_BSC);
}
// Leaves no section bit, so the text appears as often as show_remarks calls it. The Tycho, GCVS
// and NSV writers below do the same.
void write_hip(ChartInfo* /*chart*/, long /*hip*/) { written += "HIP "; }
void write_tycho(ChartInfo* /*chart*/) { written += "TYC "; }
void write_gcvs(ChartInfo* /*chart*/, int c, long n) {
  written += "GCVS" + std::to_string(c) + "/" + std::to_string(n) + " ";
}
void write_nsv(ChartInfo* /*chart*/, long n) { written += "NSV" + std::to_string(n) + " "; }
// The letter last passed to read_rngc. The deep-sky test resets it to 0 for each case, so 0
// afterwards means that no RNGC record was asked for.
int rngc_letter = 0;
int read_rngc(long number, char letter, char* out, size_t size) {
  rngc_letter = letter;
  std::snprintf(out, size, "record %ld", number);
  written += "RNGC ";
  return 0;
}
void write_ngc2000(ChartInfo* /*chart*/, long n) { written += "NGC2000/" + std::to_string(n) + " "; }
void write_deepsky(ChartInfo* /*chart*/, int c, long n) {
  written += "DSO" + std::to_string(c) + "/" + std::to_string(n) + " ";
}
void write_planetary(ChartInfo* /*chart*/, const char* name) { written += std::string("PN/") + name + " "; }
void write_nebula_list(ChartInfo* /*chart*/, long n) { written += "NEB/" + std::to_string(n) + " "; }

// Only GSC is reached directly among the linked catalogues: it calls PPM, which calls SAO and then
// HD. When show_remarks gets to those three itself, their bits are set and nothing is repeated.
TEST_F(RemarksTest, TychoStarSectionsComeOnceInTheirOrder) {
  InfoTextServiceTable& t = INFO_TEXT_SERVICES;
  t.show_hipparcos_remarks = write_hip;
  t.show_tycho_extension_remarks = write_tycho;
  t.show_gsc_remarks = write_gsc;
  t.show_ppm_remarks = write_ppm;
  t.show_sao_remarks = write_sao;
  t.show_hd_remarks = write_hd;
  t.show_bsc_remarks = write_bsc;
  t.show_gcvs_remarks = write_gcvs;
  t.show_nsv_remarks = write_nsv;
  writing_chart = &chart_;
  written.clear();
  FoundObject& f = chart_.found;
  f.type = FOUND_TYCHO_STAR;
  f.ids[0] = 113271;  // SAO
  f.ids[1] = 149643;  // PPM
  f.ids[2] = 39801;   // HD
  f.ids[3] = 27989;   // HIP
  f.number = 2061;    // HR
  // A positive value here is a constellation number, with the star's number in the next field. A
  // negative value is an NSV number with its sign changed, so -2061 further down selects NSV 2061
  // instead of the GCVS.
  f.aux[2] = 60;      // GCVS: constellation Ori, star 1
  f.aux[3] = 1;
  show_remarks(&chart_);
  EXPECT_EQ(written, "HIP TYC GSC PPM SAO HD BSC GCVS60/1 ");
  written.clear();
  f.aux[2] = -2061;
  // An id of 0 means that the star is not in that catalogue, so the HIP section is dropped. That
  // the other sections appear again shows that the section bits are cleared for each new text.
  f.ids[3] = 0;
  show_remarks(&chart_);
  EXPECT_EQ(written, "TYC GSC PPM SAO HD BSC NSV2061 ");
}

TEST_F(RemarksTest, DeepSkyObjectsReachTheirCatalogueByClass) {
  InfoTextServiceTable& t = INFO_TEXT_SERVICES;
  t.read_rngc_record = read_rngc;
  t.show_ngc2000_notes = write_ngc2000;
  t.show_deepsky_remarks = write_deepsky;
  t.show_pk_remarks = write_planetary;
  t.show_nebula_list_remarks = write_nebula_list;
  // The object class decides which writers are called. Classes 31, 52 and 108 read an RNGC record,
  // with a different letter each; 119 goes to the deep-sky writer alone, 244 looks up the name in
  // text, and 245 uses the list number in aux[0].
  struct Case {
    int object_class;
    // An NGC number is passed on to the NGC 2000 notes as it is and an IC number with 10000 added,
    // so IC 434 becomes 10434. With both at 0 the notes are not called.
    int ic, ngc;
    const char* expected;
    char letter;
  };
  const Case cases[] = {
      {31, 0, 0, "RNGC DSO31/7 ", ' '},
      {52, 0, 224, "RNGC DSO52/7 NGC2000/224 ", 'A'},
      {108, 434, 0, "RNGC DSO108/7 NGC2000/10434 ", 'S'},
      {119, 0, 0, "DSO119/7 ", 0},
      {244, 0, 0, "PN/M57 ", 0},
      {245, 0, 0, "NEB/88 ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object_class);
    written.clear();
    rngc_letter = 0;
    // Clears what the case before left behind, so an IC or NGC number cannot carry over.
    std::memset(&chart_.found, 0, sizeof chart_.found);
    chart_.found.type = FOUND_DEEPSKY_OBJECT;
    chart_.found.aux[1] = c.object_class;
    chart_.found.aux[0] = 88;
    chart_.found.number = 7;
    chart_.found.ids[0] = c.ic;
    chart_.found.ids[1] = c.ngc;
    std::strcpy(chart_.found.text, "M57");
    show_remarks(&chart_);
    EXPECT_EQ(written, c.expected);
    EXPECT_EQ(rngc_letter, c.letter);
  }
}

int dates = 0;
void count_date(ChartInfo* /*chart*/) { ++dates; }

// Both services share one counter. Two calls for each type give 4, where a body repeated in the
// same way would be written only once.
TEST_F(RemarksTest, DatesAndAlmanacsAreWrittenEveryTime) {
  INFO_TEXT_SERVICES.show_date_text = count_date;
  INFO_TEXT_SERVICES.show_almanac = count_date;
  dates = 0;
  chart_.found.type = FOUND_DATE;
  show_remarks(&chart_);
  show_remarks(&chart_);
  chart_.found.type = FOUND_DAILY_ALMANAC;
  show_remarks(&chart_);
  show_remarks(&chart_);
  EXPECT_EQ(dates, 4);
}

TEST_F(RemarksTest, DistanceInMilesUsesTheStatuteMile) {
  // London (51.5074 N, 0.1278 W) to Paris (48.8566 N, 2.3522 E): 344 km on
  // a sphere of 6378 km, 213.7 statute miles.
  chart_.earth_map_mode = 1;
  // Longitude comes first, then latitude, both in radians, with east positive.
  const double london[2] = {-0.1278 * angles::RADIANS_PER_DEGREE, 51.5074 * angles::RADIANS_PER_DEGREE};
  const double paris[2] = {2.3522 * angles::RADIANS_PER_DEGREE, 48.8566 * angles::RADIANS_PER_DEGREE};
  char text[200];
  ASSERT_EQ(distance_text(&chart_, london, paris, text, sizeof text), 0);
  EXPECT_NEAR(std::atof(text), 344.0, 1.0) << text;
  EXPECT_NE(std::strstr(text, " km"), nullptr) << text;
  // This bit switches the distance from kilometres to miles: 344 km divided by 1.609344 is about
  // 213.7.
  chart_.format_flags_2 = 0x10;
  ASSERT_EQ(distance_text(&chart_, london, paris, text, sizeof text), 0);
  EXPECT_NEAR(std::atof(text), 213.7, 0.5) << text;
  EXPECT_NE(std::strstr(text, " mi"), nullptr) << text;
  // The same point twice has no distance: the text is left alone.
  std::strcpy(text, "kept");
  EXPECT_EQ(distance_text(&chart_, paris, paris, text, sizeof text), -1);
  EXPECT_STREQ(text, "kept");
}

// For a star the messier field holds the number of the Greek letter, so 12 gives mu, and suffix
// adds the index in "mu2". The return value is the Flamsteed number. Without a Greek letter that
// number becomes the name itself, and a blank constellation code gives 0 and an empty text.
TEST_F(RemarksTest, BayerAndFlamsteedDesignations) {
  FoundObject f = {};
  std::memcpy(f.catalogue_code, "Ori", 3);
  f.messier = 12;
  f.suffix = 2;
  f.flamsteed = 17;
  char text[64];
  EXPECT_EQ(bayer_flamsteed_name(&f, text, sizeof text), 17);
  EXPECT_STREQ(text, "mu2 Ori (fl. 17)\n");
  f.messier = 0;
  bayer_flamsteed_name(&f, text, sizeof text);
  EXPECT_STREQ(text, "17 Ori\n");
  f.catalogue_code[0] = ' ';
  EXPECT_EQ(bayer_flamsteed_name(&f, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
}

// Adds a helper that runs the description on the fixture's chart. Tests fill chart_.found and
// compare the whole text, so an extra or missing line shows as well.
class DescribeTest : public RemarksTest {
 protected:
  std::string describe() {
    char text[400];
    // The buffer starts without any zero byte, so the text ends properly only if the function
    // terminates it.
    std::memset(text, 'x', sizeof text);
    describe_picked_object(&chart_, text, sizeof text);
    return text;
  }
};

// A picked element of a user overlay is described under the overlay's title
// from the overlay list: the working folder's, else (none could be made
// there) the data folder's.
TEST_F(DescribeTest, AUserOverlayTitleComesFromTheListThatIsThere) {
  // Replaces the folder list from SetUp, so the overlay list in the temporary data folder is the
  // one found.
  set_data_dir_list("@;" + work_.file("data") + "/");
  work_.write("data/overlays.nam", "0001\r\npicks.uov     * Picked things from data     180 0.0\r\n");
  chart_.found.type = FOUND_USER_OVERLAY_ELEMENT;
  chart_.found.kind = 0;
  // The text field holds two strings one behind the other, the overlay's file name and the label
  // of the element. memcpy with sizeof copies both; strcpy would stop after the first.
  const char area[] = "picks.uov\0a label";
  std::memcpy(chart_.found.text, area, sizeof area);
  EXPECT_EQ(describe(), "Picked things from data\na label");
  work_.write("overlays.nam", "0001\r\npicks.uov     * Picked things here          180 0.0\r\n");
  EXPECT_EQ(describe(), "Picked things here\na label");
}

// The two halves of the class byte are read separately. In 0x21 they are the plates that show a
// star, 2, and those that do not, 1. A high half of F marks an oddball whose type is the low half,
// 3 for 0xF3. Magnitudes are in tenths, so 105 reads as 10.5.
TEST_F(DescribeTest, GscClassBytes) {
  chart_.found.type = FOUND_GSC_STAR;
  chart_.found.aux[0] = 4774;
  chart_.found.number = 12;
  chart_.found.kind = 0xF3;
  EXPECT_EQ(describe(), "Oddball: type 3\nGSC 4774 12");
  chart_.found.kind = 0x21;
  chart_.found.magnitude = 105;
  EXPECT_EQ(describe(), "mag 10.5\nStar on 2 plates, non-star on 1\nGSC 4774 12");
}

TEST_F(DescribeTest, NgcClassTextsComeFromTheirOwnTable) {
  chart_.found.type = FOUND_NGC2000_OBJECT;
  chart_.found.number = 224;
  chart_.found.messier = 31;
  chart_.found.kind = 25;
  EXPECT_EQ(describe(), "M-31 (NGC 224)\nGalaxy");
  chart_.found.messier = 0;
  chart_.found.kind = 9;
  EXPECT_EQ(describe(), "NGC 224\nOther object") << "not the altitude text";
  // A class without a text of its own adds no line; only the designation is left.
  chart_.found.kind = -3;
  EXPECT_EQ(describe(), "NGC 224");
  // The layer numbers IC n as 7840 + n.
  chart_.found.number = 7840 + 434;
  chart_.found.suffix = ' ';
  EXPECT_EQ(describe(), "IC 434");
}

// Editions below 8 list NSV n as n + 1 from 10360 on (the NSV file's
// record number); edition 8 lists the catalogue numbers.
TEST(NsvNumbersTest, ListedNumbersAndCatalogueNumbersAgree) {
  // The edition is a global that other tests read too. The checks in the loop are EXPECT and not
  // ASSERT, so the line that restores it is always reached.
  const int saved = data_edition;
  struct Case {
    int edition;
    long nsv, listed;
  };
  const Case cases[] = {{7, 1, 1},         {7, 10359, 10359}, {7, 10360, 10361}, {7, 10361, 10362},
                        {6, 14811, 14812}, {8, 10360, 10360}, {8, 10361, 10361}, {8, 14811, 14811}};
  for (const Case& c : cases) {
    data_edition = c.edition;
    // Both directions are tested with the same pair, so the two functions have to be exact
    // inverses on each side of the step at 10360.
    EXPECT_EQ(nsv_listed_number(c.nsv), c.listed) << c.edition << " " << c.nsv;
    EXPECT_EQ(nsv_number_of_listed(c.listed), c.nsv) << c.edition << " " << c.listed;
  }
  data_edition = saved;
}

TEST_F(DescribeTest, VariableStarsKeepToTheirTables) {
  chart_.found.type = FOUND_VARIABLE_STAR;
  // With this code the number is taken as a listed NSV number, not as a GCVS star. The same 10361
  // is therefore NSV 10360 in edition 7 and NSV 10361 in edition 8.
  chart_.found.catalogue_code[0] = 'Z';
  chart_.found.number = 10361;
  data_edition = 7;
  EXPECT_EQ(describe(), "NSV 10360\nSuspected variable star (NSV)");
  data_edition = 8;
  EXPECT_EQ(describe(), "NSV 10361\nSuspected variable star (NSV)");
  data_edition = 6;
  // A constellation byte past the table and a type index past the type file
  // add nothing of theirs.
  chart_.found.catalogue_code[0] = static_cast<char>(200);
  std::strcpy(chart_.found.text, "RR");
  chart_.found.aux[1] = 5000;
  chart_.found.magnitude = 72;
  // The second brightness has two meanings. The 80 is fainter than the maximum of 72 and reads as
  // a minimum of 8.0; the 12 set below is smaller than 72, cannot be a minimum, and reads as an
  // amplitude of 1.2.
  chart_.found.aux[0] = 80;
  EXPECT_EQ(describe(), "RR\nGCVS variable star\nmax. mag 7.2\nmin. mag 8.0");
  chart_.found.aux[0] = 12;
  EXPECT_EQ(describe(), "RR\nGCVS variable star\nmax. mag 7.2\namplitude 1.2 mag");
}

// The kind selects the form: 0 describes the constellation named by the text, 1 a boundary with
// both its neighbours, and 2 only the general line, even though the text still holds two
// abbreviations. Letter case does not matter, and the neighbours come out as Orion, Taurus
// although the text has them the other way round.
TEST_F(DescribeTest, ConstellationFiguresAndBoundariesNameTheirConstellations) {
  chart_.found.type = FOUND_OVERLAY_ELEMENT;
  std::strcpy(chart_.found.text, "ori");
  EXPECT_EQ(describe(), "Orion\nOrionis\nHunter");
  chart_.found.kind = 1;
  std::strcpy(chart_.found.text, "Tau Ori");
  EXPECT_EQ(describe(), "Boundary between the constellations\nOrion\nOrionis\nHunter\nTaurus\nTauri\nBull");
  chart_.found.kind = 2;
  EXPECT_EQ(describe(), "Constellation figure");
}

// The labels of the constellation-name overlay are the constellations'
// whole names: such a label names its own constellation, not those whose
// abbreviation its first letters spell.
TEST_F(DescribeTest, ANameLabelDescribesItsConstellationOnly) {
  chart_.found.type = FOUND_OVERLAY_ELEMENT;
  chart_.found.kind = 0;
  const struct {
    const char* label;
    const char* want;
  } cases[] = {
      {"CRATER", "Crater\nCrateris\nCup"},  // not Corona Australis (CrA)
      {"LEO MINOR", "Leo Minor\nLeonis Minoris\nLittle Lion"},  // not Leo
      {"Canis Major", "Canis Major\nCanis Majoris\nGreat Dog"},
      {"SERPENS CAPUT", "Serpens\nSerpentis\nSerpent"},  // a part: by its abbreviation
      {"CrA", "Corona Australis\nCoronae Australis\nSouthern Crown"},
  };
  for (const auto& c : cases) {
    // Clears the whole field and not just the start, so nothing of a longer label such as "SERPENS
    // CAPUT" remains behind the short "CrA".
    std::memset(chart_.found.text, 0, sizeof chart_.found.text);
    std::strcpy(chart_.found.text, c.label);
    EXPECT_EQ(describe(), c.want) << c.label;
  }
}

TEST_F(DescribeTest, TheDescriptionIsCutAtACharacterBoundary) {
  chart_.found.type = FOUND_BODY;
  std::strcpy(chart_.found.text, "J\xc3\xbcpiter");
  // "mag 99.0", the line end and "J" take 10 bytes and the terminating zero one more. The twelfth
  // byte could hold only the first half of the two-byte letter, so it has to stay unused.
  char text[12];
  describe_picked_object(&chart_, text, 12);
  // "mag 99.0\nJ" and then the two bytes of the u with diaeresis do not fit.
  EXPECT_STREQ(text, "mag 99.0\nJ");
}

TEST_F(DescribeTest, ZoomCaptionsDropThePluralForOneUnit) {
  chart_.whole_zoom_levels = 1;
  // Widths are in thousandths of an arcsecond and are indexed by the zoom level: 3600000 is 3600
  // arcseconds or 1 degree, 5400000 is 1.5 degrees, and 720000 is 12 arcminutes. Below one degree
  // the smaller unit is used, and only a value of exactly 1 is tested for the singular.
  chart_.zoom_widths[3] = 3600000;
  chart_.zoom_widths[4] = 5400000;
  chart_.zoom_widths[5] = 720000;
  char text[80];
  format_zoom_level_text(&chart_, text, sizeof text, 3.0);
  EXPECT_STREQ(text, "Level 3: 1 degree");
  format_zoom_level_text(&chart_, text, sizeof text, 4.0);
  EXPECT_STREQ(text, "Level 4: 1.5 degrees");
  format_zoom_level_text(&chart_, text, sizeof text, 5.0);
  EXPECT_STREQ(text, "Level 5: 12 arcminutes");
}

}  // namespace
