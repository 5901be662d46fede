// Encoder alignment and the outside scope program, run with our own
// "scope" and aligner programs in a temporary working folder.
#include "telescope/aligner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/sky/chart_time.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "telescope/scope_marker.h"
#include "telescope/scope_protocols.h"
#include "tests/telescope/telescope_chart_test.h"

namespace {

constexpr double kDeg = angles::RADIANS_PER_DEGREE;
constexpr double kArcmin = angles::RADIANS_PER_ARCMINUTE;

// (reversed RA, dec) of an RA and a dec in degrees.
std::vector<double> sky(double ra_degrees, double dec_degrees) { return {-ra_degrees * kDeg, dec_degrees * kDeg}; }

double angle_gap(double a, double b) { return std::remainder(a - b, angles::TWO_PI); }

// The lines of a text that start with their letter, by letter.
std::map<char, std::string> lines_by_letter(const std::string& text) {
  std::map<char, std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out[text[start]] = text.substr(start, end - start);
    start = end + 1;
  }
  return out;
}

std::string letters_of(const std::string& text) {
  std::string out;
  for (const auto& [letter, line] : lines_by_letter(text)) out += letter;
  return out;
}

class AlignerTest : public TelescopeChartTest {
 protected:
  void SetUp() override {
    TelescopeChartTest::SetUp();
    settings();
    chart_->site_longitude = 10 * kDeg;
    chart_->site_latitude = 50 * kDeg;
    chart_->encoder_resolution = {4000, 4000};
    set_chart_param_int(0, PARAM_SCOPE_TIMEOUT, 2);
    set_chart_param_int(0, PARAM_SCOPE_PORT, 2);
  }
  // Our programs by their absolute paths, or another scope program.
  void settings(const std::string& scope_program = ZORVA_SCOPE_PROGRAM) {
    write_settings("SCOPE_PROGRAM=" + scope_program + "\nALIGNER_PROGRAM=" + std::string(ZORVA_ALIGNER_PROGRAM) + "\n");
  }
  // A shell script in the folder "bin" as the scope program.
  void scope_script(const std::string& body) {
    work_.write("bin/fake_scope", "#!/bin/sh\n" + body);
    ::chmod(work_.file("bin/fake_scope").c_str(), 0755);
    settings(work_.file("bin/fake_scope"));
  }
  // A new "align.dat" without stars, as the mount set-up writes it.
  void new_alignment(int mount_type, int count = 0) {
    char header[120];
    std::snprintf(header, sizeof header, "%d %lf %lf %d %d %d\n", count, 50.0, 10.0, 4000, 4000, mount_type);
    work_.write(ALIGN_DAT, header);
  }
  void find(const std::vector<double>& star) {
    chart_->found.ra = star[0];
    chart_->found.dec = star[1];
  }
  bool exists(const char* name) const { return ::access(work_.file(name).c_str(), F_OK) == 0; }
};

TEST(FitCubic, GivesTheCubicThroughItsFourValues) {
  const double cubics[][4] = {{2, -3, 0.5, 0.25}, {0, 0, 0, 0}, {-7.5, 1, 0, 0}, {100, 0, -2, 0}, {1, 2, 3, -4}};
  for (const auto& want : cubics) {
    double values[4], got[4];
    for (int t = 0; t < 4; ++t) values[t] = want[0] + want[1] * t + want[2] * t * t + want[3] * t * t * t;
    fit_cubic(values, got);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
  }
}

TEST_F(AlignerTest, TheAlignmentFileKeepsOnlyTheStarsItHolds) {
  AlignData none = read_align_dat();
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.mount_type, MOUNT_NONE);
  EXPECT_EQ(none.encoder_1.size(), 1u) << "the spare slot";

  // The header claims five stars; two lines follow, the third is damaged.
  work_.write(ALIGN_DAT, "5 50.0 10.0 4000 3600 1\n1 2 30 40\n3 4 -30 350\n5 six 7 8\n9 10 11 12\n");
  AlignData data = read_align_dat();
  ASSERT_EQ(data.count, 2);
  EXPECT_EQ(data.file_count, 5);
  EXPECT_EQ(data.mount_type, MOUNT_ALT_AZ);
  EXPECT_EQ(data.resolution_2, 3600);
  EXPECT_NEAR(data.site_latitude, 50 * kDeg, 1e-15);
  ASSERT_EQ(data.sky_b.size(), 3u);
  EXPECT_NEAR(data.sky_a[1], -30 * kDeg, 1e-15);
  EXPECT_NEAR(data.sky_b[1], 350 * kDeg, 1e-15);

  ASSERT_EQ(write_align_dat(data), 0);
  EXPECT_EQ(work_.read(ALIGN_DAT),
            "2 50.000000 10.000000 4000.000000 3600.000000 1\n1.000000 2.000000 30.000000 40.000000\n"
            "3.000000 4.000000 -30.000000 350.000000\n");

  for (const char* damaged : {"two 1 2 3 4 5\n", "3 50 10 4000\n", "\n"}) {
    work_.write(ALIGN_DAT, damaged);
    data = read_align_dat();
    EXPECT_EQ(data.count, 0) << damaged;
    EXPECT_EQ(data.mount_type, MOUNT_NONE) << damaged;
  }
  work_.write(ALIGN_DAT, "-1 50 10 0 0 3\n");
  data = read_align_dat();
  EXPECT_EQ(data.count, 0);
  EXPECT_EQ(data.file_count, -1);
}

TEST_F(AlignerTest, NearestStarMappingFoldsEncoderTurnsBeforeTakingTheSenses) {
  // An RA-reading mount (sky b is the chart's reversed RA).  From star 1 to
  // star 2 encoder 1 went from 100 to 3900: 200 counts back across the turn,
  // as the RA went 18 degrees back.
  work_.write(ALIGN_DAT, "2 50 10 4000 4000 3\n100 1000 10 30\n3900 1100 19 12\n");
  double position[2] = {0, 0};
  // 100 counts below star 1 on encoder 1: 9 degrees less of sky b.
  ASSERT_EQ(encoders_to_sky(chart_, 0, 1000, position), 0);
  EXPECT_NEAR(angle_gap(position[0], 21 * kDeg), 0, 1e-9);
  EXPECT_NEAR(position[1], 10 * kDeg, 1e-9);
  // Near star 2 it is the one matched.
  ASSERT_EQ(encoders_to_sky(chart_, 3850, 1110, position), 0);
  EXPECT_NEAR(angle_gap(position[0], (12 - 4.5) * kDeg), 0, 1e-9);
  EXPECT_NEAR(position[1], 19.9 * kDeg, 1e-9);
  // No position: into the chart centre.
  ASSERT_EQ(encoders_to_sky(chart_, 0, 1000, nullptr), 0);
  EXPECT_NEAR(angle_gap(chart_->projection.centre_ra, 21 * kDeg), 0, 1e-9);

  // No counts per turn gives no scale.
  chart_->encoder_resolution = {0, 4000};
  EXPECT_EQ(encoders_to_sky(chart_, 0, 1000, position), -1);
  chart_->encoder_resolution = {4000, 4000};
  // One star is not enough.
  work_.write(ALIGN_DAT, "1 50 10 4000 4000 3\n100 1000 10 30\n");
  EXPECT_EQ(encoders_to_sky(chart_, 0, 1000, position), -1);
}

TEST_F(AlignerTest, AStarNeedsAMountType) {
  find(sky(30, 20));
  EXPECT_EQ(add_alignment_star(chart_, 1, 2), -1);
  EXPECT_FALSE(exists(ALIGN_DAT));
}

// The whole run for each mount type: two Align presses with our aligner,
// then a go-to through our scope program, whose encoder answer is mapped
// back to the target.
TEST_F(AlignerTest, AlignmentAndSlewRunThroughOurPrograms) {
  const std::vector<double> star_1 = sky(30, 20), star_2 = sky(60, 40), target = sky(45, 30);
  for (int type : {MOUNT_EQUATORIAL_HA, MOUNT_ALT_AZ, MOUNT_EQUATORIAL_RA}) {
    std::remove(ALIGN_OUT);
    new_alignment(type);
    find(star_1);
    ASSERT_EQ(add_alignment_star(chart_, 1000, 500), 0) << type;
    EXPECT_FALSE(exists(ALIGN_OUT)) << "one star fixes no scale";
    double position[2] = {0, 0};
    EXPECT_EQ(encoders_to_sky(chart_, 1000, 500, position), -1) << type;

    find(star_2);
    ASSERT_EQ(add_alignment_star(chart_, 1300, 700), 0) << type;
    ASSERT_TRUE(exists(ALIGN_OUT)) << type;
    EXPECT_EQ(read_align_dat().count, 2);
    // The model gives the stars back (the time has moved on by moments).
    ASSERT_EQ(encoders_to_sky(chart_, 1300, 700, position), 0) << type;
    EXPECT_NEAR(angle_gap(position[0], star_2[0]) * std::cos(star_2[1]), 0, kArcmin) << type;
    EXPECT_NEAR(position[1], star_2[1], kArcmin) << type;

    std::remove(DEFAULT_SLEW_OUT_DAT);
    ASSERT_EQ(run_scope_program(chart_, target.data(), 0, 0, position), 0) << type;
    const std::string slew = work_.read(DEFAULT_SLEW_DAT);
    EXPECT_EQ(letters_of(slew), "DLRkpqrstxy") << slew;
    EXPECT_NE(slew.find("s 2 # serial port\n"), std::string::npos) << slew;
    EXPECT_NE(slew.find("k 0 # keep_going flag\n"), std::string::npos) << slew;
    const std::string answer = work_.read(DEFAULT_SLEW_OUT_DAT);
    // Encoder counts may be below zero, as they are for some targets of the
    // moment the test runs at.
    const size_t first_digit = answer.starts_with('-') ? 1 : 0;
    ASSERT_TRUE(answer.size() > first_digit && std::isdigit(static_cast<unsigned char>(answer[first_digit]))) << answer;
    EXPECT_NEAR(angle_gap(position[0], target[0]) * std::cos(target[1]), 0, kArcmin) << type;
    EXPECT_NEAR(position[1], target[1], kArcmin) << type;
  }
}

TEST_F(AlignerTest, LetteredAnswersAreJ2000OrOfTheDate) {
  new_alignment(MOUNT_EQUATORIAL_RA, -1);  // readings without stars
  struct Case {
    const char* line;
    bool precessed;
  };
  for (const Case& c : {Case{"J 10.0 20.0", false}, Case{"E 10.0 20.0", true}, Case{"X 10.0 20.0", true}}) {
    scope_script(std::string("echo '") + c.line + "' > slew_out.dat\n");
    double position[2] = {0, 0};
    ASSERT_EQ(run_scope_program(chart_, nullptr, 0, 0, position), 0) << c.line;
    std::vector<double> want = sky(10, 20);
    if (c.precessed) ephix::precess_ra_dec(want.data(), epochs::jd_to_epoch(get_current_jd()), 2000.0);
    EXPECT_NEAR(angle_gap(position[0], want[0]), 0, 1e-6) << c.line;
    EXPECT_NEAR(position[1], want[1], 1e-6) << c.line;
    // The same answer read as the telescope position.
    double read[2] = {0, 0};
    ASSERT_EQ(get_scope_loc(0, SCOPE_OUTSIDE_PROGRAM, read), 0) << c.line;
    EXPECT_NEAR(angle_gap(read[0], want[0]), 0, 1e-6) << c.line;
  }
  // Encoder readings with no stars to map them through give nothing.
  scope_script("echo '10.0 20.0' > slew_out.dat\n");
  double position[2] = {5, 5};
  EXPECT_EQ(run_scope_program(chart_, nullptr, 0, 0, position), -1);
  // Nor does any reading with fewer than two stars and no -1 in the header.
  new_alignment(MOUNT_EQUATORIAL_RA, 0);
  scope_script("echo 'J 10.0 20.0' > slew_out.dat\n");
  EXPECT_EQ(run_scope_program(chart_, nullptr, 0, 0, position), -1);
  EXPECT_EQ(position[0], 5);
}

TEST_F(AlignerTest, EqualEncodersOfTheFirstTwoStarsGiveNoReading) {
  work_.write(ALIGN_DAT, "2 50 10 4000 4000 3\n100 1000 10 30\n100 1100 19 12\n");
  scope_script("echo '150 1050' > slew_out.dat\n");
  double position[2] = {5, 5};
  EXPECT_EQ(run_scope_program(chart_, nullptr, 0, 0, position), -1);
  work_.write(ALIGN_DAT, "2 50 10 4000 4000 3\n100 1000 10 30\n200 1100 19 12\n");
  ASSERT_EQ(run_scope_program(chart_, nullptr, 0, 0, position), 0);
  EXPECT_NEAR(angle_gap(position[0], 21 * kDeg), 0, 1e-9);
  EXPECT_NEAR(position[1], 14.5 * kDeg, 1e-9);
}

TEST_F(AlignerTest, OnlyANewAnswerIsTaken) {
  new_alignment(MOUNT_EQUATORIAL_RA, -1);
  // The program runs (it notes its words) but leaves the old answer alone.
  scope_script("echo \"$@\" > args.txt\n");
  work_.write(DEFAULT_SLEW_OUT_DAT, "J 1.0 2.0\n");
  double position[2] = {5, 5};
  set_chart_param_int(0, PARAM_SCOPE_TIMEOUT, 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_scope_program(chart_, nullptr, 0, 0, position), -1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(position[0], 5);
  EXPECT_EQ(work_.read("args.txt"), "-zorva\n");
  // The reading form of the target file: its time, port and flag only.
  EXPECT_EQ(letters_of(work_.read(DEFAULT_SLEW_DAT)), "kst");

  // A program that is not there: no reading, at once.
  settings(work_.file("bin/no_such_scope"));
  EXPECT_EQ(run_scope_program(chart_, nullptr, 0, 0, position), -1);
  // A go-to without an answer wanted does not wait.
  scope_script("echo \"$@\" > args.txt\n");
  const std::vector<double> target = sky(45, 30);
  EXPECT_EQ(run_scope_program(chart_, target.data(), 0, 0, nullptr), 0);
}

TEST_F(AlignerTest, TheTargetFileOfOneStarTakesTheChartSiteAndTheDate) {
  work_.write(ALIGN_DAT, "1 -33 151 4000 4000 3\n100 1000 10 30\n");
  const std::vector<double> target = sky(45, 30);
  ASSERT_EQ(write_slew_dat(chart_, target.data(), 1), 0);
  const std::map<char, std::string> lines = lines_by_letter(work_.read(DEFAULT_SLEW_DAT));
  EXPECT_EQ(lines.count('x') + lines.count('y'), 0u);
  EXPECT_EQ(lines.at('L'), "L 50.000000 10.000000 #lat/lon");
  EXPECT_EQ(lines.at('k'), "k 1 # keep_going flag");
  double of_date[2] = {target[0], target[1]};
  ephix::precess_ra_dec(of_date, 2000.0, epochs::jd_to_epoch(get_current_jd()));
  double ra = 0, dec = 0;
  ASSERT_EQ(std::sscanf(lines.at('R').c_str(), "R %lf", &ra), 1);
  ASSERT_EQ(std::sscanf(lines.at('D').c_str(), "D %lf", &dec), 1);
  EXPECT_NEAR(ra, std::fmod(-of_date[0] / kDeg + 720.0, 360.0), 1e-5);
  EXPECT_NEAR(dec, of_date[1] / kDeg, 1e-5);
  EXPECT_GT(std::fabs(ra - 45.0), 0.1) << "precessed to the date";
}

TEST_F(AlignerTest, AzimuthAndFieldRotationCubicsFollowAStarAcrossTheNorth) {
  // A star at its lower culmination 90 s from now: its azimuth (from the
  // north) crosses 0/360 and its parallactic angle +-180 degrees in the
  // three minutes of the target file.
  const double site[2] = {chart_->site_longitude, chart_->site_latitude};
  const double jd = get_current_jd();
  const double middle = jd + 90.0 / 86400.0;
  double star[2] = {0.0, 80 * kDeg};
  for (int i = 0; i < 4; ++i) {
    double horizon[2];
    const double meridian = ephix::equatorial_to_horizon(star, site[0], site[1], middle, horizon, nullptr);
    star[0] = angles::wrap_two_pi(star[0] + angles::wrap_pi(angles::PI + meridian));
  }
  ASSERT_EQ(write_slew_dat(chart_, star, 0), 0);
  const std::map<char, std::string> lines = lines_by_letter(work_.read(DEFAULT_SLEW_DAT));
  double written_jd = 0;
  long clock = 0;
  ASSERT_EQ(std::sscanf(lines.at('t').c_str(), "t %ld %lf", &clock, &written_jd), 2);
  for (char letter : {'p', 'r'}) {
    double c[4];
    ASSERT_EQ(std::sscanf(lines.at(letter).c_str() + 1, "%lf %lf %lf %lf", &c[0], &c[1], &c[2], &c[3]), 4);
    for (double t = 0; t <= 180; t += 15) {
      double horizon[2], rotation = 0;
      radec_to_alt_az(horizon, star, site, &rotation, written_jd + t / 86400.0);
      const double want = letter == 'p' ? 180.0 + horizon[0] / kDeg : rotation / kDeg;
      const double got = c[0] + t * (c[1] + t * (c[2] + t * c[3]));
      EXPECT_NEAR(std::remainder(got - want, 360.0), 0, 0.01) << letter << " at " << t << " s";
    }
  }
}

}  // namespace
