// Every projection, in every orientation, draws the ground over what lies
// below the horizon and nothing of it above, and draws the stars of the
// field that the stereographic chart of the same field draws.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/chart/layer_tables.h"
#include "engine/chart/marking_records.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "platform/files/paths.h"
#include "platform/files/working_folder.h"
#include "tests/ui/shell_fixture.h"

namespace {

using shell_testing::ShellTest;

// 2026 December 24, 22h UT: Orion and Sirius up in the south-east.
constexpr double kNight = 2461399.4166667;
constexpr double kDeg = angles::RADIANS_PER_DEGREE;

struct Field {
  const char* name;
  double level;
  double az_degrees, alt_degrees;  // the centre, in the horizon frame (azimuth from the north)
};

const Field kFields[] = {
    {"level 1 at the zenith", 1.0, 180.0, 90.0},
    {"level 2 at the zenith", 2.0, 180.0, 90.0},
    {"level 2 over the southern horizon", 2.0, 170.0, 25.0},
    {"level 2 over the eastern horizon", 2.0, 100.0, 35.0},
    {"level 5 round Sirius", 5.0, 0.0, 0.0},  // the centre is Sirius itself
};

const struct {
  const char* name;
  int32_t type;
} kProjections[] = {
    {"stereographic", PROJECTION_STEREOGRAPHIC},
    {"plate carree", PROJECTION_PLATE_CARREE},
    {"orthographic", PROJECTION_ORTHOGRAPHIC},
    {"gnomonic", PROJECTION_GNOMONIC},
    {"azimuthal equidistant", PROJECTION_AZIMUTHAL_EQUIDISTANT},
};

const struct {
  const char* name;
  int32_t zenith_mode;
} kOrientations[] = {{"north up", 0}, {"zenith up", 1}, {"ecliptic north up", 2}};

QRgb rgb_of(uint32_t colorref) { return qRgb(colorref & 0xFF, colorref >> 8 & 0xFF, colorref >> 16 & 0xFF); }

class ProjectionGroundTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(platform::path_exists(platform::default_data_folder() + "/hipp/lg_tycho.lmp"))
        << "the sample data set is missing: build the sample_data target";
    ASSERT_TRUE(start("-tJ2461399.4166667"));
    ASSERT_TRUE(wait_for_drawing());
    frame()->resize(900, 640);
    hide_overlays();  // the stars and the ground alone
    c_ = CHART_TABLE[chart()];
    ASSERT_NE(c_, nullptr);
    set_chart_param_double(chart(), PARAM_JD, kNight);
    c_->horizon_flags = 1;  // the ground, without the landscape's hills
    // No asteroid, comet or satellite marks: their crosses and numbers are
    // placed anew in each projection and are no stars to match.
    for (const int kind : {CLASS_ASTEROIDS, CLASS_COMETS, CLASS_SATELLITES}) c_->class_display.mode_words[kind] &= ~3;
    // No legend and no grid lines over the sky and the ground.
    c_->display_flags &= ~MARKING_LEGEND;
    for (int k = 0; k < MARKING_COUNT; ++k)
      if (k != HORIZON_MARKING) c_->markings[k].style = MARKING_STYLE_NONE;
  }

  // The chart of the field in the projection and orientation.
  QImage draw(const Field& field, int32_t type, int32_t zenith_mode) {
    set_chart_param_int(chart(), PARAM_PROJECTION_TYPE, type);
    set_chart_param_int(chart(), PARAM_ZENITH_MODE, zenith_mode);
    set_chart_param_double(chart(), PARAM_ZOOM_LEVEL, field.level);
    if (field.az_degrees == 0.0 && field.alt_degrees == 0.0) {
      // Sirius at J2000, in the chart's reversed RA.
      const double sirius[2] = {angles::TWO_PI - (6 + 45 / 60.0 + 8.9 / 3600.0) * 15.0 * kDeg,
                                -(16 + 42 / 60.0 + 58 / 3600.0) * kDeg};
      EXPECT_EQ(set_chart_centre(chart(), sirius, 1), 0);
    } else {
      const double altaz[2] = {field.az_degrees * kDeg, field.alt_degrees * kDeg};
      EXPECT_EQ(set_chart_centre(chart(), altaz, FRAME_HORIZON), 0);
    }
    view()->Invalidate();
    EXPECT_TRUE(wait_for_drawing());
    return view()->image().copy();
  }

  // The altitude under a pixel of the window; false off the sky.
  bool altitude_at(int x, int y, double* alt) {
    const double screen[2] = {double(x), double(y)};
    double radec[2], altaz[2];
    if (screen_to_sky(chart(), radec, screen) != 0) return false;
    if (convert_frame(c_, altaz, radec, FRAME_HORIZON) != 0) return false;
    *alt = altaz[1];
    return true;
  }

  ChartInfo* c_ = nullptr;
};

// The commonest colour of the image other than the ground's: the sky's.
QRgb sky_colour(const QImage& image, QRgb ground) {
  std::map<QRgb, long> count;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) ++count[image.pixel(x, y) & 0xFFFFFF];
  count.erase(ground & 0xFFFFFF);
  QRgb best = 0;
  long most = -1;
  for (const auto& [colour, n] : count)
    if (n > most) {
      best = colour;
      most = n;
    }
  return best;
}

// The stars of a chart: the middle pixels of the small lit spots (a few
// pixels, none of them ground), as sky positions.
std::vector<std::pair<double, double>> star_spots(int h, const QImage& image, QRgb background, QRgb ground) {
  std::vector<std::pair<double, double>> stars;
  const int w = image.width(), ht = image.height();
  std::vector<char> seen(size_t(w) * size_t(ht), 0);
  auto lit = [&](int x, int y) {
    const QRgb p = image.pixel(x, y) & 0xFFFFFF;
    return p != (background & 0xFFFFFF) && p != (ground & 0xFFFFFF);
  };
  for (int y = 8; y < ht - 8; ++y)
    for (int x = 8; x < w - 8; ++x) {
      if (seen[size_t(y) * w + x] || !lit(x, y)) continue;
      std::vector<std::pair<int, int>> todo{{x, y}}, spot;
      seen[size_t(y) * w + x] = 1;
      bool touches_ground = false;
      while (!todo.empty() && spot.size() < 64) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        spot.push_back({px, py});
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = px + dx, ny = py + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= ht) continue;
          if ((image.pixel(nx, ny) & 0xFFFFFF) == (ground & 0xFFFFFF)) touches_ground = true;
          if (seen[size_t(ny) * w + nx] || !lit(nx, ny)) continue;
          seen[size_t(ny) * w + nx] = 1;
          todo.push_back({nx, ny});
        }
      }
      // A star is a round spot of a few pixels, with dark sky all round it;
      // the letters of a label stand close together.
      if (!todo.empty() || spot.size() > 30 || touches_ground) continue;
      double sx = 0, sy = 0;
      int x0 = w, x1 = 0, y0 = ht, y1 = 0;
      for (const auto& [px, py] : spot) {
        sx += px;
        sy += py;
        x0 = std::min(x0, px);
        x1 = std::max(x1, px);
        y0 = std::min(y0, py);
        y1 = std::max(y1, py);
      }
      if (x1 - x0 > 6 || y1 - y0 > 6) continue;
      int near = 0;
      for (int ny = y0 - 4; ny <= y1 + 4; ++ny)
        for (int nx = x0 - 4; nx <= x1 + 4; ++nx)
          if (nx >= 0 && ny >= 0 && nx < w && ny < ht && lit(nx, ny)) ++near;
      if (near > int(spot.size())) continue;
      const double screen[2] = {sx / double(spot.size()), sy / double(spot.size())};
      double radec[2];
      if (screen_to_sky(h, radec, screen) == 0) stars.emplace_back(radec[0], radec[1]);
    }
  return stars;
}

TEST_F(ProjectionGroundTest, EveryProjectionDrawsTheGroundBelowTheHorizonAndTheStarsAboveIt) {
  const QRgb ground = rgb_of(c_->ground_colour);
  const double horizon = horizon_altitude(c_);
  std::filesystem::create_directories(ZORVA_PICTURE_DIR);
  for (const Field& field : kFields) {
    for (const auto& orientation : kOrientations) {
      const QImage reference = draw(field, PROJECTION_STEREOGRAPHIC, orientation.zenith_mode);
      const QRgb background = sky_colour(reference, ground);
      const auto stars = star_spots(chart(), reference, background, ground);
      reference.save(QString::fromStdString(std::string(ZORVA_PICTURE_DIR) + "/projection_reference_level" +
                                            std::to_string(int(field.level)) + "_orient" +
                                            std::to_string(orientation.zenith_mode) + ".png"),
                     "PNG");
      ASSERT_GT(stars.size(), 12u) << field.name << ", " << orientation.name << ": the stereographic chart's stars";
      for (const auto& projection : kProjections) {
        SCOPED_TRACE(std::string(field.name) + ", " + orientation.name + ", " + projection.name);
        const QImage image = draw(field, projection.type, orientation.zenith_mode);
        image.save(QString::fromStdString(std::string(ZORVA_PICTURE_DIR) + "/projection_" + std::to_string(projection.type) +
                                          "_level" + std::to_string(int(field.level)) + "_orient" +
                                          std::to_string(orientation.zenith_mode) + ".png"),
                   "PNG");
        // The ground: every 8th pixel whose altitude lies clearly above or
        // below the horizon is sky or ground.  Where the orthographic disc
        // has its limb below the horizon a pixel or two along it is sky
        // (0.7 % of the points measured); everywhere else none is wrong.
        long sampled = 0, wrong = 0, below = 0;
        for (int y = 4; y < image.height(); y += 8)
          for (int x = 4; x < image.width(); x += 8) {
            double alt = 0.0;
            if (!altitude_at(x, y, &alt) || std::fabs(alt - horizon) < 1.5 * kDeg) continue;
            ++sampled;
            const bool is_ground = (image.pixel(x, y) & 0xFFFFFF) == (ground & 0xFFFFFF);
            below += alt < horizon;
            if (is_ground != (alt < horizon)) ++wrong;
          }
        ASSERT_GT(sampled, 1000);
        EXPECT_LT(double(wrong) / double(sampled), 0.01)
            << wrong << " of " << sampled << " points wrongly ground or sky (" << below << " below the horizon)";
        // The stereographic chart's stars where this one has them above the
        // horizon: a lit pixel within two pixels of each (measured: all of
        // them but one of 326).
        long on_chart = 0, found = 0;
        for (const auto& [ra, dec] : stars) {
          const double radec[2] = {ra, dec};
          double screen[2];
          if (sky_to_screen(chart(), screen, radec) != 0) continue;
          const int x = int(std::lround(screen[0])), y = int(std::lround(screen[1]));
          if (x < 10 || y < 10 || x >= image.width() - 10 || y >= image.height() - 10) continue;
          double altaz[2];
          if (convert_frame(c_, altaz, radec, FRAME_HORIZON) != 0 || altaz[1] < horizon + 1.0 * kDeg) continue;
          ++on_chart;
          bool lit = false;
          for (int dy = -2; dy <= 2 && !lit; ++dy)
            for (int dx = -2; dx <= 2 && !lit; ++dx) {
              const QRgb p = image.pixel(x + dx, y + dy) & 0xFFFFFF;
              lit = p != (background & 0xFFFFFF) && p != (ground & 0xFFFFFF);
            }
          found += lit;
        }
        if (on_chart < 10) continue;  // this projection shows little of the stereographic field
        EXPECT_GT(double(found) / double(on_chart), 0.95) << found << " of " << on_chart << " stars drawn";
      }
    }
  }
}

}  // namespace
