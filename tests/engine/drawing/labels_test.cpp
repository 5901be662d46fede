// Label placement: the eight positions, obstacles, the flush, withdrawn
// labels, PostScript, and the grid of cells against the scan of the list.
#include "engine/drawing/labels.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "platform/drawing/raster_context.h"
#include "platform/drawing/recording_context.h"
#include "tests/support/ghostscript.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::RecordingContext;

// A drawn label: its box as the flush drew it.
struct Drawn {
  int left, top, right, bottom;
  std::string text;
  bool operator==(const Drawn&) const = default;
};

class LabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dev_ = OutputDevice{};
    dev_.width = 200;
    dev_.height = 100;
    dev_.cell_width = 8;
    dev_.cell_height = 16;
    dev_.colour_count = 16;
    dev_.transparent_text = 1;
    dev_.real_font = 1;
    dev_.char_avg_width = 8;
    dev_.char_text_height = 16;
    dev_.dc = &dc_;
    blocks_ = heap_block_count;
  }
  void TearDown() override {
    place_label(&dev_, nullptr, 0, 0, 0, 0, 0);
    draw_text(&dev_, nullptr, 0, 0, TEXT_RELEASE);
    use_label_grid(true);
    EXPECT_EQ(heap_block_count, blocks_) << "the reset frees the arena";
  }

  // Flushes and gives the labels drawn, read back from the recording.
  std::vector<Drawn> flush() {
    dc_.clear();
    place_label(&dev_, nullptr, 0, 0, -1, 0, 0);
    std::vector<Drawn> drawn;
    for (const std::string& call : dc_.calls()) {
      if (call.rfind("text ", 0) != 0) continue;
      std::istringstream in(call.substr(5));
      Drawn d{};
      in >> d.left >> d.top;
      in.get();
      std::getline(in, d.text);
      d.right = d.left + 8 * int(d.text.size());
      d.bottom = d.top + 16;
      drawn.push_back(d);
    }
    return drawn;
  }

  RecordingContext dc_;
  OutputDevice dev_{};
  uint32_t blocks_ = 0;
};

TEST_F(LabelsTest, FirstFreePositionAroundThePointIsTaken) {
  // "Deneb" is 40 x 16; the point (100, 50) with gaps 30 and 8, wide
  // enough that the eight boxes do not block one another.
  struct Case {
    int k, left, bottom;
  } const positions[] = {
      {0, 130, 42}, {1, 130, 58}, {2, 130, 74}, {3, 80, 42}, {4, 80, 74}, {5, 30, 42}, {6, 30, 58}, {7, 30, 74},
  };
  // Each offer of the same label at the same point takes the next position.
  for (const Case& c : positions) EXPECT_EQ(place_label(&dev_, "Deneb", 100, 50, 0xFFFFFF, 30, 8), 1) << c.k;
  EXPECT_EQ(place_label(&dev_, "Deneb", 100, 50, 0xFFFFFF, 30, 8), 0) << "all eight are taken";
  const std::vector<Drawn> drawn = flush();
  ASSERT_EQ(drawn.size(), 8u);
  // Drawn newest first.
  for (int i = 0; i < 8; ++i) {
    const Case& c = positions[7 - i];
    EXPECT_EQ(drawn[size_t(i)].left, c.left) << c.k;
    EXPECT_EQ(drawn[size_t(i)].bottom, c.bottom) << c.k;
  }
}

// A sky object drawn by two layers (Polaris of the star data and of the
// variable stars) is labelled once; other texts and the same name elsewhere
// are labelled as before.
TEST_F(LabelsTest, AnObjectLabelStandsOnceBesideItsPoint) {
  EXPECT_EQ(place_object_label(&dev_, "Polaris", 100, 50, 15, 4, 0), 1);
  EXPECT_EQ(place_object_label(&dev_, "Polaris", 101, 51, 15, 6, 0), 1) << "the second layer's label";
  EXPECT_EQ(place_object_label(&dev_, "alpha", 100, 50, 15, 4, 0), 1);
  EXPECT_EQ(place_object_label(&dev_, "Polaris", 20, 90, 15, 4, 0), 1);
  const std::vector<Drawn> drawn = flush();
  ASSERT_EQ(drawn.size(), 3u);
  int polaris = 0;
  for (const Drawn& d : drawn) polaris += d.text == "Polaris";
  EXPECT_EQ(polaris, 2);
}

TEST_F(LabelsTest, LabelsKeepACharacterWidthApartAndMayTouchVertically) {
  EXPECT_EQ(place_label(&dev_, "ab", 0, 50, 0xFFFFFF, 10, 0), 1);  // box 10..26 x 34..50
  // Starting 7 pixels after it is too close; 8 is enough.
  EXPECT_EQ(place_label(&dev_, "cd", 23, 50, 0xFFFFFF, 10, 0), 1);
  const std::vector<Drawn> first = flush();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first[0].bottom, 50) << "moved off its first position";
  place_label(&dev_, nullptr, 0, 0, 0, 0, 0);
  EXPECT_EQ(place_label(&dev_, "ab", 0, 50, 0xFFFFFF, 10, 0), 1);
  EXPECT_EQ(place_label(&dev_, "cd", 24, 50, 0xFFFFFF, 10, 0), 1);
  EXPECT_EQ(place_label(&dev_, "ef", 0, 66, 0xFFFFFF, 10, 0), 1);  // touches "ab" from below
  const std::vector<Drawn> second = flush();
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0], (Drawn{10, 50, 26, 66, "ef"}));
  EXPECT_EQ(second[1], (Drawn{34, 34, 50, 50, "cd"}));
  EXPECT_EQ(second[2], (Drawn{10, 34, 26, 50, "ab"}));
}

TEST_F(LabelsTest, LabelOffTheChartAtEveryPositionIsNotKept) {
  EXPECT_EQ(place_label(&dev_, "A very long label for a chart", 100, 50, 0xFFFFFF, 2, 2), 0);
  EXPECT_EQ(place_label(&dev_, "x", -30, 50, 0xFFFFFF, 2, 2), 0);
  // With dx = -1 only the first position is tried, and the answer is 1.
  EXPECT_EQ(place_label(&dev_, "x", 195, 50, 0xFFFFFF, -1, 0), 1);
  EXPECT_TRUE(flush().empty());
}

TEST_F(LabelsTest, ObstaclesBlockAndAreNeverDrawn) {
  // A legend box over the upper right of the point.
  EXPECT_EQ(place_label(&dev_, nullptr, 90, 0, 1, 200, 45), 0);
  EXPECT_EQ(place_label(&dev_, "Mira", 100, 50, 0xFFFFFF, 4, 4), 1);
  const std::vector<Drawn> drawn = flush();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_GE(drawn[0].top, 45) << "below the legend box";
}

// The labels of the moving bodies (asteroid numbers beside each other) do
// not overlap one another nor the labels that follow them; once drawn they
// leave their places to later labels, such as the next animation step's.
TEST_F(LabelsTest, LabelsOfTheMovingBodiesDoNotOverlapAndFreeTheirPlaceOnceDrawn) {
  dev_.drawing_phase = 2;
  EXPECT_EQ(place_label(&dev_, "192", 100, 50, 0x0000FF, 4, 0), 1);
  EXPECT_EQ(place_label(&dev_, "28", 100, 52, 0x0000FF, 4, 0), 1);
  dev_.drawing_phase = 0;
  EXPECT_EQ(place_label(&dev_, "Vega", 100, 50, 0xFFFFFF, 4, 0), 1);
  const std::vector<Drawn> drawn = flush();
  ASSERT_EQ(drawn.size(), 3u);
  for (size_t i = 0; i < drawn.size(); ++i)
    for (size_t j = i + 1; j < drawn.size(); ++j) {
      const Drawn& a = drawn[i];
      const Drawn& b = drawn[j];
      const bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
      EXPECT_TRUE(apart) << a.text << " over " << b.text;
    }

  // Drawn, the body's label no longer holds its place.
  place_label(&dev_, nullptr, 0, 0, 0, 0, 0);
  dev_.drawing_phase = 2;
  EXPECT_EQ(place_label(&dev_, "Mars", 100, 50, 0x0000FF, 4, 4), 1);
  dev_.drawing_phase = 0;
  const std::vector<Drawn> first = flush();
  EXPECT_EQ(place_label(&dev_, "Vega", 100, 50, 0xFFFFFF, 4, 4), 1);
  const std::vector<Drawn> second = flush();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].left, first[0].left);
  EXPECT_EQ(second[0].bottom, first[0].bottom);
}

TEST_F(LabelsTest, FlushDrawsOnceAndDrawnLabelsKeepBlocking) {
  EXPECT_TRUE(flush().empty()) << "an empty list draws nothing";
  EXPECT_EQ(place_label(&dev_, "Altair", 100, 50, 0xFFFFFF, 4, 8), 1);
  EXPECT_EQ(flush().size(), 1u);
  EXPECT_TRUE(flush().empty()) << "a second flush draws nothing more";
  EXPECT_EQ(place_label(&dev_, "Altair", 100, 50, 0xFFFFFF, 4, 8), 1);
  const std::vector<Drawn> drawn = flush();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].bottom, 50 + 8) << "the drawn label still holds the first position";
}

TEST_F(LabelsTest, FlushRestoresEachLabelsTextSettings) {
  dev_.text_mode = 1;  // XOR text while the label is placed
  EXPECT_EQ(place_label(&dev_, "S", 100, 50, 0xFFFFFF, 4, 4), 1);
  dev_.text_mode = 0;
  dev_.text_align = 0x11;
  flush();
  // The XOR label is drawn as glyphs (no font here: nothing), not as text.
  EXPECT_EQ(dc_.count("text "), 0);
  EXPECT_EQ(dev_.text_mode, 0);
  EXPECT_EQ(dev_.text_align, 0x11);
}

// The labels of an animation's moving bodies are drawn in XOR: each is
// written at once in its first place, so that the next step, offering it
// again at the same point, erases it, wherever other labels stand.
TEST_F(LabelsTest, XorLabelsAreWrittenAtOnceAndEraseThemselves) {
  testing_support::TempDir work;
  testing_support::ScopedCurrentDir here(work.path());
  set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data/");
  platform::RasterContext dc(200, 100, 0x000000);
  dc.set_background_colour(0x000000);
  dev_.dc = &dc;
  dev_.font_bitmap = load_bitmap_font("bitfont");
  ASSERT_NE(dev_.font_bitmap, nullptr);
  // A label already drawn where the first place of the next one lies.
  EXPECT_EQ(place_label(&dev_, "Vega", 104, 50, 0xFFFFFF, 0, 0), 1);
  place_label(&dev_, nullptr, 0, 0, -1, 0, 0);
  const QImage before = dc.image()->copy();
  set_xor_mode(&dev_, 1);
  EXPECT_EQ(place_label(&dev_, "89", 100, 50, 0x00FFFF, 4, 0), 1);
  EXPECT_NE(*dc.image(), before) << "written at once";
  EXPECT_EQ(place_label(&dev_, "89", 100, 50, 0x00FFFF, 4, 0), 1);
  EXPECT_EQ(*dc.image(), before) << "the same label at the same point erases it";
  place_label(&dev_, nullptr, 0, 0, -1, 0, 0);
  EXPECT_EQ(*dc.image(), before) << "nothing was left for the flush";
  set_xor_mode(&dev_, 0);
  EXPECT_EQ(dev_.text_mode, 0);
  draw_text(&dev_, nullptr, 0, 0, TEXT_RELEASE);
  MEM_FREE(dev_.font_bitmap);
  dev_.font_bitmap = nullptr;
  dev_.dc = &dc_;
  set_data_dir_list("");
}

TEST_F(LabelsTest, BodyDrawnLateWithdrawsTheLabelsItCovers) {
  EXPECT_EQ(place_label(&dev_, "Spica", 100, 50, 0xFFFFFF, 4, 4), 1);  // top-left (104, 30)
  EXPECT_EQ(place_label(&dev_, "Zeta", 20, 80, 0xFFFFFF, 4, 4), 1);
  // A disc of radius 10 about (110, 34) covers Spica's top-left corner.
  EXPECT_EQ(drop_labels_near(110, 34, 10), 0);
  // Strictly within: a corner exactly r away stays.
  drop_labels_near(24 + 10, 60, 10);
  EXPECT_EQ(place_label(&dev_, "Spica", 100, 50, 0xFFFFFF, 4, 4), 1);
  const std::vector<Drawn> drawn = flush();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, "Spica");
  EXPECT_NE(drawn[0].bottom, 46) << "the withdrawn label still blocks its place";
  EXPECT_EQ(drawn[1].text, "Zeta");
}

// What covers the chart right of x = 120 (the ground beyond the horizon)
// takes the labels whose point lies on it and those that would stand half
// on it; a label wholly on the sky, or with only a corner over, stays.
TEST_F(LabelsTest, LabelsHalfOnWhatCoversThemAreWithdrawn) {
  struct Case {
    const char* text;
    int x, y;  // the point; the label stands right of it, 4 pixels away
    bool kept;
  };
  const Case cases[] = {
      {"Sky", 20, 50, true},          // 24..48: on the sky
      {"Edge", 80, 80, true},         // 84..116: just within
      {"Sadachbia", 60, 20, false},   // 64..136: its middle within, its right corners over
      {"Baham", 112, 50, false},      // 116..156: its point within, its middle over
      {"Ground", 130, 80, false},     // its point over
  };
  for (const Case& c : cases) ASSERT_EQ(place_label(&dev_, c.text, c.x, c.y, 0xFFFFFF, 4, 4), 1) << c.text;
  EXPECT_EQ(drop_labels_where([](int x, int) { return x > 120; }), 0);
  const std::vector<Drawn> drawn = flush();
  for (const Case& c : cases) {
    const bool shown = std::any_of(drawn.begin(), drawn.end(), [&](const Drawn& d) { return d.text == c.text; });
    EXPECT_EQ(shown, c.kept) << c.text;
  }
  for (const Drawn& d : drawn) EXPECT_LE((d.left + d.right) / 2, 120) << d.text;
}

// A small disc drawn over the stars (the Moon of a whole-sky chart) takes
// away every label its disc touches, though no corner of the label lies in
// it, and keeps later labels off it; its own label beside it still stands.
TEST_F(LabelsTest, ASmallBodyWithdrawsEveryLabelItTouchesAndKeepsItsSquareFree) {
  // "Spica" at (100, 50) with gaps 4: the box (104, 30) to (144, 46).
  EXPECT_EQ(place_label(&dev_, "Spica", 100, 50, 0xFFFFFF, 4, 4), 1);
  EXPECT_EQ(place_label(&dev_, "Zeta", 20, 80, 0xFFFFFF, 4, 4), 1);
  // A disc of radius 6 about (124, 50) reaches 4 pixels into its bottom
  // edge; both corners are 20 pixels and more away.
  drop_labels_near(124, 50, 6);
  std::vector<Drawn> drawn = flush();
  ASSERT_EQ(drawn.size(), 2u) << "corners only: the label crossing the disc stays";
  place_label(&dev_, nullptr, 0, 0, 0, 0, 0);

  EXPECT_EQ(place_label(&dev_, "Spica", 100, 50, 0xFFFFFF, 4, 4), 1);
  EXPECT_EQ(place_label(&dev_, "Zeta", 20, 80, 0xFFFFFF, 4, 4), 1);
  EXPECT_EQ(drop_labels_over(&dev_, 124, 50, 6), 0);
  // The body's own label just beside the disc, and one offered over it.
  EXPECT_EQ(place_label(&dev_, "Moon", 124, 50, 0xFFFFFF, 6, 6), 1);
  drawn = flush();
  std::vector<std::string> texts;
  for (const Drawn& d : drawn) {
    texts.push_back(d.text);
    EXPECT_FALSE(d.left < 129 && d.right > 119 && d.top < 55 && d.bottom > 45) << d.text << " lies on the disc";
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Moon", "Zeta"}));
  place_label(&dev_, nullptr, 0, 0, 0, 0, 0);

  // Offered after the disc: a label at its centre finds no free box, one
  // with the disc's gap a box clear of it.
  drop_labels_over(&dev_, 200, 100, 6);
  EXPECT_EQ(place_label(&dev_, "Over", 200, 100, 0xFFFFFF, 0, 0), 0);
  EXPECT_EQ(place_label(&dev_, "Near", 200, 100, 0xFFFFFF, 6, 6), 1);
  drawn = flush();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "Near");
  EXPECT_FALSE(drawn[0].left < 205 && drawn[0].right > 195 && drawn[0].top < 105 && drawn[0].bottom > 95);
}

TEST_F(LabelsTest, DenseClusterLabelsNeitherOverlapNorLeaveTheChart) {
  dev_.width = 400;
  dev_.height = 300;
  const Drawn legend{300, 0, 400, 80, ""};
  place_label(&dev_, nullptr, legend.left, legend.top, 1, legend.right, legend.bottom);
  std::mt19937 rng(7);
  std::normal_distribution<double> spread(0.0, 40.0);
  int kept = 0;
  for (int i = 0; i < 300; ++i) {
    const int x = 300 + int(spread(rng)), y = 80 + int(spread(rng));
    const std::string name = "S" + std::to_string(i);
    kept += place_label(&dev_, name.c_str(), x, y, 0xFFFFFF, 3, 3);
  }
  const std::vector<Drawn> drawn = flush();
  EXPECT_EQ(int(drawn.size()), kept);
  EXPECT_GT(kept, 20);
  EXPECT_LT(kept, 300);
  auto overlap = [](const Drawn& a, const Drawn& b, int gap) {
    return a.left < b.right + gap && b.left < a.right + gap && a.top < b.bottom && b.top < a.bottom;
  };
  for (size_t i = 0; i < drawn.size(); ++i) {
    const Drawn& a = drawn[i];
    EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= 400 && a.bottom <= 300) << a.text;
    EXPECT_FALSE(overlap(a, legend, 0)) << a.text;
    for (size_t j = i + 1; j < drawn.size(); ++j) EXPECT_FALSE(overlap(a, drawn[j], 8)) << a.text << drawn[j].text;
  }
}

TEST_F(LabelsTest, GridOfCellsKeepsExactlyTheLabelsTheScanKeeps) {
  dev_.width = 640;
  dev_.height = 480;
  for (int chart = 0; chart < 20; ++chart) {
    std::vector<std::vector<Drawn>> runs;
    for (bool grid : {false, true}) {
      use_label_grid(grid);
      place_label(&dev_, nullptr, 0, 0, 0, 0, 0);
      std::mt19937 rng{static_cast<uint32_t>(chart)};
      std::uniform_int_distribution<int> x(-50, 690), y(-50, 530), gap(-1, 12), length(1, 14), cw(0, 12);
      dev_.char_avg_width = chart % 3 == 0 ? cw(rng) : 8;
      // Obstacles, some off the chart or upside down.
      for (int i = 0; i < 4; ++i) place_label(&dev_, nullptr, x(rng), y(rng), 1, x(rng), y(rng));
      for (int i = 0; i < 600; ++i) {
        dev_.drawing_phase = i % 17 == 0 ? 2 : 0;
        if (i % 97 == 0) drop_labels_near(x(rng), y(rng), 40);
        const std::string text(size_t(length(rng)), char('a' + i % 26));
        place_label(&dev_, text.c_str(), x(rng), y(rng), 0xFFFFFF, gap(rng), gap(rng));
      }
      dev_.drawing_phase = 0;
      runs.push_back(flush());
    }
    EXPECT_EQ(runs[0], runs[1]) << "chart " << chart;
    EXPECT_FALSE(runs[0].empty());
  }
}

// A label is refused only when each of its eight boxes is off the chart or
// blocked: refused labels are found among crowds of labels and obstacles,
// and every box each could have taken is asked for again.
TEST_F(LabelsTest, ALabelIsRefusedOnlyWhenEveryBoxOfItIsTaken) {
  dev_.width = 640;
  dev_.height = 480;
  int refused = 0;
  for (int chart = 0; chart < 10; ++chart) {
    place_label(&dev_, nullptr, 0, 0, 0, 0, 0);
    std::mt19937 rng{static_cast<uint32_t>(100 + chart)};
    std::uniform_int_distribution<int> x(-30, 670), y(-30, 510), gap(0, 12), length(0, 14);
    for (int i = 0; i < 6; ++i) place_label(&dev_, nullptr, x(rng), y(rng), 1, x(rng), y(rng));
    for (int i = 0; i < 700; ++i) {
      dev_.drawing_phase = i % 13 == 0 ? 2 : 0;
      const std::string text(size_t(length(rng)), char('a' + i % 26));
      const int px = x(rng), py = y(rng), dx = gap(rng), dy = gap(rng);
      if (place_label(&dev_, text.c_str(), px, py, 0xFFFFFF, dx, dy) != 0) continue;
      ++refused;
      const int w = 8 * int(text.size()), h = 16;
      const int lefts[8] = {px + dx, px + dx, px + dx, px - w / 2, px - w / 2, px - w - dx, px - w - dx, px - w - dx};
      const int bottoms[8] = {py - dy, py + h / 2, py + dy + h, py - dy, py + dy + h, py - dy, py + h / 2, py + dy + h};
      for (int k = 0; k < 8; ++k) {
        dev_.label_box = {int16_t(lefts[k]), int16_t(bottoms[k] - h), int16_t(lefts[k] + w), int16_t(bottoms[k])};
        EXPECT_EQ(label_box_free(&dev_), 1) << "\"" << text << "\" at " << px << "," << py << ", position " << k;
      }
    }
    dev_.drawing_phase = 0;
    flush();
  }
  EXPECT_GT(refused, 500);
}

// A label refused without its text measured leaves the context as the
// measure leaves it: in the label's colour, transparent text clear.
TEST_F(LabelsTest, ARefusedLabelLeavesTheContextInItsColour) {
  const auto state = [&] { return std::pair(dc_.text_colour(), dc_.background_mode()); };
  place_label(&dev_, nullptr, 0, 0, 1, 200, 100);  // the whole chart taken
  ASSERT_EQ(dc_.background_mode(), platform::BackgroundMode::Opaque);
  ASSERT_EQ(place_label(&dev_, "Vega", 100, 50, 0x00FF00, 2, 2), 0);
  const auto refused = state();

  draw_text(&dev_, nullptr, 0, 0, TEXT_RELEASE);
  dc_.set_text_colour(0);
  dc_.set_background_mode(platform::BackgroundMode::Opaque);
  dev_.measuring = 1;
  draw_text(&dev_, "Vega", 0, 0, 0x00FF00);
  dev_.measuring = 0;
  EXPECT_EQ(refused, state());
  EXPECT_EQ(refused.second, platform::BackgroundMode::Transparent);
}

TEST_F(LabelsTest, EntriesAreSizedFromTheirTextsAndLongTextsAreCut) {
  dev_.width = 32000;
  dev_.height = 2000;
  std::vector<std::string> texts;
  for (int i = 0; i < 120; ++i) texts.push_back(std::string(size_t(1 + i % 61), char('A' + i % 26)));
  for (size_t i = 0; i < texts.size(); ++i)
    ASSERT_EQ(place_label(&dev_, texts[i].c_str(), 10 + int(i % 6) * 600, 40 + int(i / 6) * 40, 0xFFFFFF, 2, 2), 1);
  // A text longer than an arena block can hold.
  const std::string long_text(3000, 'q');
  ASSERT_EQ(place_label(&dev_, long_text.c_str(), 10, 1500, 0xFFFFFF, 2, 2), 1);
  EXPECT_EQ(check_heap(), 0);
  const std::vector<Drawn> drawn = flush();
  ASSERT_EQ(drawn.size(), texts.size() + 1);
  EXPECT_LT(drawn[0].text.size(), size_t(LABEL_ARENA_BLOCK));
  EXPECT_GT(drawn[0].text.size(), size_t(LABEL_ARENA_BLOCK) - 100);
  EXPECT_EQ(drawn[0].text, long_text.substr(0, drawn[0].text.size()));
  EXPECT_EQ(drawn[0].right - drawn[0].left, 8 * int(drawn[0].text.size())) << "measured as cut";
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(drawn[texts.size() - i].text, texts[i]) << i;
}

TEST_F(LabelsTest, PaletteColourAndNoContext) {
  for (int i = 0; i < 16; ++i) DISPLAY_PALETTE[i] = 0x111111u * uint32_t(i);
  EXPECT_EQ(place_label_colour(&dev_, "Sirius", 100, 50, 3, 4, 4), 1);
  EXPECT_EQ(dc_.count("text_colour 0x333333"), 1);
  const std::vector<Drawn> drawn = flush();
  ASSERT_EQ(drawn.size(), 1u);
  // Without a context a label can be neither measured nor drawn.
  dev_.dc = nullptr;
  EXPECT_EQ(place_label(&dev_, "Sirius", 50, 50, 0xFFFFFF, 4, 4), 0);
  dev_.dc = &dc_;
}

TEST(BumpFileNumber, LastDigitsOfTheFileNameGoUpAtTheSameWidth) {
  struct Case {
    const char* name;
    const char* next;
  } const cases[] = {
      {"chart09.ps", "chart10.ps"},
      {"chart99.ps", "chart00.ps"},
      {"page7", "page8"},
      {"sky1_part19.ps", "sky1_part20.ps"},
      {"out2\\chart1.ps", "out2\\chart2.ps"},
      {"/tmp/run5/chart.ps", "/tmp/run5/chart.ps"},
      {"C:chart3.ps", "C:chart4.ps"},
      {"LPT1", "LPT1"},
      {"com2", "com2"},
      {"Prn9.ps", "Prn9.ps"},
      {"chart.ps", "chart.ps"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char name[64];
    std::snprintf(name, sizeof name, "%s", c.name);
    bump_file_number(name);
    EXPECT_STREQ(name, c.next) << c.name;
  }
}

// The next bitmap name never names a file that exists: it goes on past the
// taken names, also after its digits turn, and gives up after one turn.
TEST(BumpFileNumber, TheNextFreeNameSkipsFilesThatExist) {
  testing_support::TempDir dir;
  testing_support::ScopedCurrentDir here(dir.path());
  struct Case {
    const char* name;
    std::vector<std::string> present;
    int result;
    const char* next;
  } const cases[] = {
      {"chart007.bmp", {}, 0, "chart008.bmp"},
      {"chart99.bmp", {"chart00.bmp"}, 0, "chart01.bmp"},
      {"chart07.bmp", {"chart08.bmp", "chart09.bmp"}, 0, "chart10.bmp"},
      {"chart.bmp", {"chart.bmp"}, 0, "chart.bmp"},
      {"s4.bmp", {"s0.bmp", "s1.bmp", "s2.bmp", "s3.bmp", "s5.bmp", "s6.bmp", "s7.bmp", "s8.bmp", "s9.bmp"}, -1,
       "s4.bmp"},
  };
  for (const Case& c : cases) {
    for (const std::string& file : c.present) dir.write(file, "taken");
    char name[64];
    std::snprintf(name, sizeof name, "%s", c.name);
    EXPECT_EQ(bump_to_free_file_number(name), c.result) << c.name;
    EXPECT_STREQ(name, c.next) << c.name;
    for (const std::string& file : c.present) std::remove(dir.file(file).c_str());
  }
}

class PostScriptLabelsTest : public LabelsTest {};

TEST_F(PostScriptLabelsTest, LabelsAreWrittenAtOnceOnAPage) {
  testing_support::TempDir dir;
  testing_support::ScopedCurrentDir here(dir.path());
  set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data/");
  dev_.width = 4800;
  dev_.height = 6300;
  dev_.cell_height = 100;
  const std::string page = dir.file("labels.ps");
  std::FILE* fp = std::fopen(page.c_str(), "w");
  ASSERT_TRUE(fp);
  PsSavedState saved{};
  begin_ps_page(&dev_, fp, {4800, 6300, 0, 0, 0}, &saved);
  set_colour(&dev_, -2);
  EXPECT_EQ(place_label(&dev_, nullptr, 0, 0, 1, 4800, 6300), 1) << "no obstacle on PostScript";
  // Two labels on the same point: both written, without a test of overlap.
  EXPECT_EQ(place_label(&dev_, "BETELGEUSE", 600, 600, 1, 10, 10), 1);
  EXPECT_EQ(place_label(&dev_, "BETELGEUSE", 600, 600, 1, 10, 10), 1);
  EXPECT_EQ(place_label(&dev_, "\xE0 ORI", 2400, 3000, 1, 10, 10), 1);
  EXPECT_EQ(place_label(&dev_, "unseen", 2400, 4000, 0, 10, 10), 1) << "colour 0 writes nothing";
  place_label(&dev_, nullptr, 0, 0, -1, 0, 0);
  set_colour(&dev_, -1);
  end_ps_page(&dev_, saved);
  std::fclose(fp);
  set_data_dir_list("");
  std::FILE* in = std::fopen(page.c_str(), "r");
  ASSERT_TRUE(in);
  std::string text;
  for (int ch; (ch = std::fgetc(in)) != EOF;) text += char(ch);
  std::fclose(in);
  size_t shows = 0;
  for (size_t at = 0; (at = text.find("(BETELGEUSE) show\n", at)) != std::string::npos; ++at) ++shows;
  EXPECT_EQ(shows, 2u);
  EXPECT_NE(text.find("(a) grshow\n"), std::string::npos);
  EXPECT_EQ(text.find("unseen"), std::string::npos);

  // The page at 50 dots per inch: ink where the first label stands (one
  // inch in from the chart's top-left corner, which lies 150/600 inch in
  // from the paper's edges), none far from it.
  const std::string png = dir.file("labels.png");
  ASSERT_TRUE(
      testing_support::render_with_ghostscript(page, png, 50, "pnggray", {"-sPAPERSIZE=letter", "-dFIXEDMEDIA"}));
  QImage image(QString::fromStdString(png));
  ASSERT_FALSE(image.isNull());
  int ink = 0;
  for (int y = 56; y < 74; ++y)
    for (int x = 60; x < 116; ++x) ink += qGray(image.pixel(x, y)) < 128;
  EXPECT_GT(ink, 10) << "the label's letters";
  int stray = 0;
  for (int y = 400; y < 500; ++y)
    for (int x = 250; x < 400; ++x) stray += qGray(image.pixel(x, y)) < 128;
  EXPECT_EQ(stray, 0);
}

}  // namespace
