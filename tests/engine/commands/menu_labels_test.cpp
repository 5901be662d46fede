#include "engine/commands/menu_labels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/marks/mark_files.h"
#include "engine/services/moving_bodies.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "tests/engine/chart_fixture.h"

namespace {

// The language file of the tests: only the texts they read.
const std::map<int, std::string> TEXTS = {
    {60, "Marking zzzz here"},
    {62, "Grid ABCD"},
    {76, "off"},
    {77, "auto"},
    {78, "on"},
    {221, "Step: x"},
    {222, "Step: real time"},
    {227, "4 &Red"},
    {233, "A Light ^green^"},
    {238, "F White"},
    {742, "Layer two"},
    {745, "GSC stars"},
    {806, "degrees"},
    {1189, "Elements (%s)..."},
    {1406, "Interval: -"},
    {1630, "Zoom in"},
    {1631, "Zoom out"},
    {1633, "In two levels"},
    {1636, "Out five levels"},
    {1637, "Level 1"},
    {1638, "Level 2"},
    {1656, "Level 20"},
    {1766, "Time marks: lines"},
    {1767, "Time marks: bands"},
    {1788, "Turned"},
    {1792, "Zenith up"},
    {1836, "German"},
    {1840, "English"},
    {3027, "Interval: none..."},
    {3042, "Field width (now %s)..."},
    {809, "Select overlay"},
    {818, "Colour: %s"},
    {856, "Sizes %d.%d"},
    {964, "Labels to"},
    {1199, "Disc %d in %c"},
    {1200, "Disc"},
    {1265, "Eclipse"},
    {1327, "MPCORB"},
    {1386, "Select overlay"},
    {210, "Tracks"},
    {1340, "Objects on the map"},
    {1342, "Go to a country"},
    {2300, "(zoom in to level 2 first)"},
};

class MenuLabelTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    std::string file;
    for (int n = 1; n <= 3100; ++n) {
      const auto it = TEXTS.find(n);
      file += (it == TEXTS.end() ? std::string() : it->second) + "\n";
    }
    work_.make_folder("text");
    work_.write("text/strings.dat", file);
    get_text_ptr(-1);
    h_ = new_chart();
    chart_ = CHART_TABLE[h_];
    std::strcpy(DATA_DIR_LIST, (work_.path() + "/").c_str());
    get_text_ptr(-1);
    saved_ = MENU_LABEL_SERVICES;
    saved_catalogue_ = CATALOGUE_SERVICES;
  }
  void TearDown() override {
    MENU_LABEL_SERVICES = saved_;
    CATALOGUE_SERVICES = saved_catalogue_;
    get_text_ptr(-1);
    ChartTest::TearDown();
  }
  std::string label(int id) {
    char out[MENU_LABEL_SIZE];
    EXPECT_EQ(menu_item_label(chart_, out, id), 0);
    return out;
  }

  int h_ = -1;
  ChartInfo* chart_ = nullptr;
  MenuLabelServiceTable saved_{};
  CatalogueServiceTable saved_catalogue_{};
};

// The Earth map's countries and places come from level 2 on: below it
// their items are grey and say so.
TEST_F(MenuLabelTest, TheEarthMapsPlaceItemsSayTheyNeedLevelTwo) {
  chart_->earth_map_mode = 1;
  for (const auto& [text, name] : {std::pair{1342, "Go to a country"}, std::pair{1340, "Objects on the map"}}) {
    chart_->zoom_level = 1.0;
    EXPECT_EQ(label(text), std::string("@") + name + " (zoom in to level 2 first)");
    chart_->zoom_level = 2.0;
    EXPECT_EQ(label(text), name);
  }
}

TEST_F(MenuLabelTest, LayerItemsAreTickedWhileTheirBitIsClear) {
  chart_->layer_flags = 0;
  EXPECT_EQ(label(742), "$Layer two");
  chart_->layer_flags = 1u << 2;
  EXPECT_EQ(label(742), "Layer two");
}

// The bits of the images, the GSC stars and the catalogue layers show their
// layer when set: their items are ticked while the layer is shown.
TEST_F(MenuLabelTest, TheGscItemIsTickedWhileItsStarsAreShown) {
  chart_->layer_flags = 0;
  EXPECT_EQ(label(745), "GSC stars");
  chart_->layer_flags = LAYER_GSC;
  EXPECT_EQ(label(745), "$GSC stars");
}

// An item of a choice is ticked for the value in force and grey then, since
// choosing it again would change nothing; the zoom steps are grey at the end
// of the range they would pass.
TEST_F(MenuLabelTest, ChoicesInForceAndZoomStepsAtTheirEndsAreGrey) {
  struct Case {
    const char* what;
    std::function<void(ChartInfo*)> set;
    int text;
    const char* expected;
  } cases[] = {
      {"at level 1", [](ChartInfo* c) { c->zoom_level = 1.0; }, 1637, "@$Level 1"},
      {"at level 1", [](ChartInfo* c) { c->zoom_level = 1.0; }, 1638, "Level 2"},
      {"at level 1", [](ChartInfo* c) { c->zoom_level = 1.0; }, 1631, "@Zoom out"},
      {"at level 1", [](ChartInfo* c) { c->zoom_level = 1.0; }, 1636, "@Out five levels"},
      {"at level 1", [](ChartInfo* c) { c->zoom_level = 1.0; }, 1630, "Zoom in"},
      {"between levels", [](ChartInfo* c) { c->zoom_level = 1.5; }, 1637, "Level 1"},
      {"between levels", [](ChartInfo* c) { c->zoom_level = 1.5; }, 1631, "Zoom out"},
      {"at level 20", [](ChartInfo* c) { c->zoom_level = 20.0; }, 1630, "@Zoom in"},
      {"at level 20", [](ChartInfo* c) { c->zoom_level = 20.0; }, 1633, "@In two levels"},
      {"at level 20", [](ChartInfo* c) { c->zoom_level = 20.0; }, 1656, "@$Level 20"},
      {"turned", [](ChartInfo* c) { c->inversion = 1; }, 1788, "@$Turned"},
      {"upright", [](ChartInfo* c) { c->inversion = 0; }, 1788, "Turned"},
      {"zenith up", [](ChartInfo* c) { c->zenith_mode = 1; }, 1792, "@$Zenith up"},
      {"north up", [](ChartInfo* c) { c->zenith_mode = 0; }, 1792, "Zenith up"},
  };
  for (const Case& c : cases) {
    c.set(chart_);
    EXPECT_EQ(label(c.text), c.expected) << c.what << ", text " << c.text;
  }
}

// A language whose file is not installed is grey; the language in force is
// ticked (English grey as well: choosing it again changes nothing, while
// choosing another language in force goes back to English).
TEST_F(MenuLabelTest, ALanguageWithoutItsFileIsGrey) {
  LANGUAGE_LETTER = 'e';
  EXPECT_EQ(label(1840), "@$English");
  EXPECT_EQ(label(1836), "@German");
  work_.write("text/deutsch.dat", "Deutsch\n");
  EXPECT_EQ(label(1836), "German");
}

// The eclipse map's time marks are drawn on the eclipse map only.
TEST_F(MenuLabelTest, TheEclipseMapsTimeMarksAreGreyOffTheMap) {
  BesselianElements elements{};
  chart_->eclipse_flag = 0;
  EXPECT_EQ(label(1767), "@Time marks: bands");
  chart_->eclipse_elements = &elements;
  chart_->earth_map_mode = 1;
  EXPECT_EQ(label(1767), "Time marks: bands");
  EXPECT_EQ(label(1766), "@$Time marks: lines");
  chart_->earth_map_mode = 0;
  EXPECT_EQ(label(1767), "@Time marks: bands") << "the elements kept, but not on the map";
  chart_->eclipse_elements = nullptr;
}

// Values stand inside their labels, which end as items that ask: the element
// file, the field width of the level (never a fractional level), and an
// interval of 0 as no time marks (not "0 seconds").
TEST_F(MenuLabelTest, ValuesStandInsideTheirLabels) {
  set_tle_file_name(chart_, "elements\\bright.tle");
  EXPECT_EQ(label(1189), "Elements (bright.tle)...");
  chart_->zoom_level = 1.0;
  EXPECT_EQ(label(3042), "&Field width (now 180 degrees)...");
  chart_->eclipse_mark_step = 0.0;
  EXPECT_EQ(label(1406), "Interval: none...");
  chart_->eclipse_mark_step = 10.0;
  EXPECT_EQ(label(1406).rfind("Interval:", 0), 0u);
  EXPECT_EQ(label(1406).find("none"), std::string::npos);
}

TEST_F(MenuLabelTest, DisplayFlagStateWords) {
  struct Case {
    uint32_t shown, automatic;
    const char* with_holder;  // text 60 holds "zzzz"
    const char* without;      // text 62 does not: its last four characters go
  } cases[] = {
      {0, 0, "Marking off here", "Grid off"},
      {16 | 8, 16 | 8, "Marking auto here", "Grid auto"},
      {16 | 8, 0, "Marking on here", "Grid on"},
      {0, 16 | 8, "Marking off here", "Grid off"},
  };
  for (const Case& c : cases) {
    chart_->display_flags = c.shown;
    chart_->zoomed_in_flags = c.automatic;
    EXPECT_EQ(label(60), c.with_holder) << c.shown << " " << c.automatic;
    EXPECT_EQ(label(62), c.without) << c.shown << " " << c.automatic;
  }
}

TEST_F(MenuLabelTest, SiteHeightWithItsUnit) {
  struct Case {
    double metres;
    int32_t format_flags_2;
    const char* expected;
  } cases[] = {
      {1200.0, 0, "1200m"},
      {250000.0, 0, "250 km"},
      {1000.0, 16, "3281 ft"},  // 0.3048 m a foot
      {3.0e12, 0, "20 AU"},
  };
  for (const Case& c : cases) {
    chart_->site_height = c.metres;
    chart_->format_flags_2 = c.format_flags_2;
    EXPECT_EQ(label(-116), c.expected) << c.metres;
  }
}

TEST_F(MenuLabelTest, ColourNames) {
  chart_->overlay_selected = 2;
  chart_->element_colours[6] = 4;
  chart_->element_colours[4] = 15;
  EXPECT_EQ(label(818), "Colour: Red");
  char out[MENU_LABEL_SIZE];
  // Colours 10 to 15 have names of their own (texts 233 to 238), marks
  // removed.
  colour_label(out, 10);
  EXPECT_STREQ(out, "Colour: Light green");
  colour_label(out, 0x1F);
  EXPECT_STREQ(out, "Colour: White");
}

TEST_F(MenuLabelTest, TenthsKeepTheirSign) {
  struct Case {
    int value;
    const char* sizes;
    const char* labels;
  } cases[] = {
      {25, "Sizes 2.5", "Labels to 2.5"},
      {-5, "Sizes -0.5", "Labels to -0.5"},
      {-25, "Sizes -2.5", "Labels to -2.5"},
      {0, "Sizes 0.0", "Labels to 0.0"},
  };
  for (const Case& c : cases) {
    chart_->device->star_size_count = c.value;
    chart_->mag_text = c.value;
    EXPECT_EQ(label(856), c.sizes) << c.value;
    EXPECT_EQ(label(964), c.labels) << c.value;
  }
}

TEST_F(MenuLabelTest, GreyComesBeforeTheTick) {
  BesselianElements elements{};
  chart_->eclipse_elements = &elements;
  chart_->selected_kinds = {0, 10013};
  EXPECT_EQ(label(1265), "@$Eclipse");
  chart_->selected_kinds = {0, 0};
  EXPECT_EQ(label(1265), "$Eclipse");
  chart_->eclipse_elements = nullptr;
  MENU_LABEL_SERVICES.check_approach_pair = [](ChartInfo*) { return 1; };
  EXPECT_EQ(label(1265), "Eclipse");
}

TEST_F(MenuLabelTest, ServicesAboveTheEngineGreyTheirItems) {
  MENU_LABEL_SERVICES.make_ephemeris = [](ChartInfo*, int, int) { return -2; };
  EXPECT_EQ(label(210), "@Tracks");
  MENU_LABEL_SERVICES.make_ephemeris = [](ChartInfo*, int, int) { return 0; };
  EXPECT_EQ(label(210), "Tracks");
  MENU_LABEL_SERVICES.open_mpcorb = []() -> std::FILE* { return nullptr; };
  chart_->asteroid_epoch = 1;
  EXPECT_EQ(label(1327), "@$MPCORB");
}

TEST_F(MenuLabelTest, DiscOfTheDeclinationBand) {
  chart_->data_drive = 'X';
  struct Case {
    double dec_degrees;
    const char* expected;
  } cases[] = {
      {0.0, "Disc 8 in X"},    // band 12
      {-90.0, "Disc 1 in X"},  // band 0
      {-45.0, "Disc 1 in X"},  // band 6
      {89.0, "Disc 3 in X"},   // band 23
      {90.0, "Disc"},          // band 24 has no disc
  };
  for (const Case& c : cases) {
    chart_->projection.centre_dec = c.dec_degrees * angles::RADIANS_PER_DEGREE;
    EXPECT_EQ(label(1200), c.expected) << c.dec_degrees;
  }
  // Without a plate list the plate item is the disc item's plain text.
  EXPECT_EQ(label(1199), "Disc");
}

TEST_F(MenuLabelTest, TimeStepReplacesTheLastCharacter) {
  // The span after one blank: the blank it keeps for a sign goes.
  for (double hours : {1.0, -1.0}) {
    SCOPED_TRACE(hours);
    chart_->time_step = hours / 24.0;
    char span[64];
    format_time_span(span, sizeof span, hours * 3600.0);
    std::string expected = span;
    expected.erase(0, expected.find_first_not_of(' '));
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();  // the label's end is trimmed
    EXPECT_EQ(label(221), "Step: " + expected);
    EXPECT_EQ(label(221).find("  "), std::string::npos) << label(221);
  }
  chart_->anim_flags = 2;
  EXPECT_EQ(label(221), "Step: real time");
}

TEST_F(MenuLabelTest, SelectedUserOverlayNamesTheItem) {
  EXPECT_EQ(label(809), "Select overlay");
  chart_->overlay_selected = 5;
  CATALOGUE_SERVICES.edit_overlay_list_field = [](char* text, int index, int column) {
    if (index != 5 || column != 0) return -1;
    std::strcpy(text, "myovl.ove      My own overlay                   180 0.0\r\n");
    return 0;
  };
  EXPECT_EQ(label(809), "My own overlay");
  EXPECT_STREQ(chart_->current_overlay_file, "myovl.ove");
}

TEST_F(MenuLabelTest, MissingTextGivesAnEmptyLabel) { EXPECT_EQ(label(1399), ""); }

}  // namespace
