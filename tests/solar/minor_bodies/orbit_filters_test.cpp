// Filter expressions over the orbits of a small element file.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "datagen/minor_body_writer.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/minor_bodies/orbit_filters.h"
#include "tests/support/temp_dir.h"

namespace {

// ---------------------------------------------------------------- filters

struct Object {
  const char* name;
  double q, e, incl;
  // 'A' marks the asteroids and a blank the comets, as the writer of the element line expects it.
  char kind;
  double distance, ra_deg, dec_deg;  // as seen from the observer
};

// Five orbits of the kinds the filter is for, with a place each.
const Object kObjects[] = {
    {"1P/Halley", 0.586, 0.967, 162.2, ' ', 5.1, 120.0, -20.0},
    {"2P/Encke", 0.336, 0.848, 11.8, ' ', 0.8, 158.5, 19.2},
    {"(1) Ceres", 2.55, 0.0786, 10.6, 'A', 1.9, 10.0, 5.0},
    {"(433) Eros", 1.133, 0.223, 10.8, 'A', 0.4, 350.0, 40.0},
    {"C/1995 O1 (Hale-Bopp)", 0.914, 0.995, 89.4, ' ', 30.0, 150.0, 60.0},
};

// The filter's messages are language texts, which are copied into the
// working folder when first read: each test works in a folder of its own.
class FilterCompileTest : public ::testing::Test {
 protected:
  // Declared before cwd_, which takes its path; on destruction the order reverses, and the folder
  // is left before it is removed.
  testing_support::TempDir folder_;
  testing_support::ScopedCurrentDir cwd_{folder_.path()};
};

// Sends the objects through the same steps as the program, from element line to orbit to filter
// variables, and keeps the results in variables_ in the order of kObjects. shown() depends on that
// order.
class FilterTest : public FilterCompileTest {
 protected:
  void SetUp() override {
    // The element file as the comet editor writes it, read back line by line.
    std::string file;
    for (const Object& o : kObjects) {
      datagen::CometEntry c;
      c.name = o.name;
      c.day = 1.0;
      c.month = 1;
      c.year = 2000;
      c.q = o.q;
      c.e = o.e;
      c.incl = o.incl;
      c.kind = o.kind;
      c.h = 5.0;
      file += datagen::comet_line(c) + "\n";
    }
    size_t start = 0;
    for (const Object& o : kObjects) {
      // Every line was written with a '\n', the last one too, so the search finds an end for each
      // object.
      const size_t end = file.find('\n', start);
      const std::string line = file.substr(start, end - start);
      start = end + 1;
      OrbitElements orbit{};
      ASSERT_EQ(parse_comet_line(line.c_str(), &orbit, 2451545.0), 0) << line;
      // The place holds right ascension with its sign reversed, wrapped into one turn: 350 degrees
      // goes in as 10. The filter variables have to turn it back.
      const double place[2] = {angles::wrap_two_pi(-o.ra_deg * angles::RADIANS_PER_DEGREE),
                               o.dec_deg * angles::RADIANS_PER_DEGREE};
      FilterVariables v;
      orbit_filter_variables(&orbit, o.distance, place, &v);
      variables_.push_back(v);
    }
  }

  // The names of the objects the filter shows, one letter each (H, E, C, R,
  // B), or "refused".
  std::string shown(const char* text) {
    // Starts at -1, so the check below proves that a refusal sets the count to 0.
    int count = -1;
    FilterToken* tokens = compile_filter(text, &count);
    if (!tokens) {
      EXPECT_EQ(count, 0) << text;
      return "refused";
    }
    std::string names;
    // The letters stand in the order of kObjects, one for each; an object added there needs a
    // letter here.
    const char letters[] = "HECRB";
    for (size_t k = 0; k < variables_.size(); ++k)
      if (evaluate_filter(tokens, count, &variables_[k]) != 0) names += letters[k];
    // The tokens belong to the caller, who releases them with MEM_FREE.
    MEM_FREE(tokens);
    return names;
  }

  std::vector<FilterVariables> variables_;
};

TEST_F(FilterTest, TheVariablesComeFromTheOrbitAndThePlace) {
  const FilterVariables& halley = variables_[0];
  // The semimajor axis is not in the line but follows from q and e: 0.586 / 0.033 is about 17.76.
  // The other indices used here are the inclination (2), right ascension (5) and declination (6),
  // in degrees.
  EXPECT_NEAR(halley.values[0], 0.586 / (1 - 0.967), 1e-9);
  EXPECT_NEAR(halley.values[2], 162.2, 1e-9);
  EXPECT_NEAR(halley.values[5], 120.0, 1e-9);
  EXPECT_NEAR(variables_[3].values[5], 350.0, 1e-9);
  EXPECT_NEAR(variables_[3].values[6], 40.0, 1e-9);
}

TEST_F(FilterTest, ExpressionsOverTheElementFile) {
  // The expected letters follow from kObjects. For "a>2&a<3" Encke has 0.336 / 0.152 = 2.21 and
  // Ceres 2.55 / 0.9214 = 2.77, while Eros with 1.46 falls out. Lone "e" hides everything, since
  // 0.995 has the integer part 0.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"q<1.3", "HERB"},
      {"  q <  1.3 ", "HERB"},  // blanks anywhere change nothing
      {"\tq<1.3\r\n", "HERB"},
      {"a>2&a<3", "EC"},
      {"e>0.9 | i>60", "HB"},
      // No precedence: (e > 0.9 | e < 0.5) & i > 100, not e > 0.9 | (...).
      {"e>0.9 | e<0.5 & i>100", "H"},
      {"e<0.5 & i<11 | q>2", "CR"},
      {"(q<1) & (d<2)", "E"},
      {"(((q<1)))", "HEB"},
      {"x>100 & x<200 & y>0", "EB"},
      {"x>340 | x<20", "CR"},
      {"q=0.336", "E"},
      {"y>-10 & y<10", "C"},
      // A lone value shows by its integer part.
      {"a", "HECRB"},
      {"e", ""},
      {"0", ""},
      {"0.99", ""},
      {"-1", "HECRB"},
      // What cannot be reduced to one token hides nothing.
      {"a-1", "HECRB"},
      {"q<1 &", "HECRB"},
      {"(q<1) & 2", "HECRB"},
      {"q<1 < 2", "HECRB"},
      {"()", "HECRB"},
      // Refused: the filter is off.
      {"q<1 ; ls", "refused"},
      {"a/0 > 1", "refused"},
      {"a*2", "refused"},
      {"Q<1", "refused"},
      {"q<-", "refused"},
      {"q<.", "refused"},
      {"q<0x10", "refused"},
      {"q<1e999", "refused"},
      {"q<inf", "refused"},
      {"q<-inf", "refused"},
      {"q<nan", "refused"},
      {"", "refused"},
      {"   ", "refused"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.shown) << "filter '" << c.text << "'";
}

TEST_F(FilterCompileTest, RefusalsSayWhy) {
  const struct {
    const char* text;
    FilterRefusal refusal;
  } cases[] = {
      {"q<1 ; ls", FILTER_UNKNOWN_CHARACTER}, {"b q<1", FILTER_UNKNOWN_CHARACTER}, {"-", FILTER_BAD_NUMBER},
      {".", FILTER_BAD_NUMBER},               {"0x1f", FILTER_BAD_NUMBER},         {"1e400", FILTER_BAD_NUMBER},
      {"", FILTER_EMPTY},                     {"q<1", FILTER_ACCEPTED},
  };
  for (const auto& c : cases) {
    int count = 0;
    // Set to accepted beforehand, so each refused text must write its own reason. The pointer and
    // the reason are then checked to agree.
    FilterRefusal refusal = FILTER_ACCEPTED;
    FilterToken* tokens = compile_filter(c.text, &count, &refusal);
    EXPECT_EQ(refusal, c.refusal) << c.text;
    EXPECT_EQ(tokens != nullptr, c.refusal == FILTER_ACCEPTED) << c.text;
    if (tokens) MEM_FREE(tokens);
  }
}

TEST_F(FilterCompileTest, ThirtyTokensAndNoMore) {
  std::string text;
  // Blanks separate the numbers, so each "1 " is one token and the text reaches the limit exactly.
  for (int k = 0; k < FILTER_MAX_TOKENS; ++k) text += "1 ";
  int count = 0;
  FilterToken* tokens = compile_filter(text.c_str(), &count);
  ASSERT_NE(tokens, nullptr);
  EXPECT_EQ(count, FILTER_MAX_TOKENS);
  const FilterVariables none{};
  // Numbers without operators cannot be reduced to one token. The result is -1, which is not zero,
  // and that is why such filters show every object in the tests above.
  EXPECT_EQ(evaluate_filter(tokens, count, &none), -1);
  MEM_FREE(tokens);

  // 33 tokens of parentheses would reduce; they are refused all the same.
  FilterRefusal refusal = FILTER_ACCEPTED;
  EXPECT_EQ(compile_filter((text + "1").c_str(), &count, &refusal), nullptr);
  EXPECT_EQ(refusal, FILTER_TOO_MANY_TOKENS);
  // 15 opening brackets, the three tokens of q<1 and 15 closing ones make 33. The limit applies to
  // the tokens as written, not to what remains after reduction.
  EXPECT_EQ(compile_filter("(((((((((((((((q<1)))))))))))))))", &count, &refusal), nullptr);
  EXPECT_EQ(refusal, FILTER_TOO_MANY_TOKENS);
  EXPECT_EQ(count, 0);
}

TEST(FilterEvaluateTest, ValuesBeyondAnIntAreClampedAndNaNGivesMinusOne) {
  int count = 0;
  FilterToken* tokens = compile_filter("a", &count);
  ASSERT_NE(tokens, nullptr);
  const double inf = std::numeric_limits<double>::infinity();
  // Results are cut towards zero, so -2.7 gives -2, and what lies outside the range of int stops
  // at its ends. Converting such a double directly would be undefined in C++, as it would for NaN.
  const struct {
    double a;
    int result;
  } cases[] = {{std::nan(""), -1}, {inf, INT_MAX}, {-inf, INT_MIN}, {1e20, INT_MAX}, {-1e20, INT_MIN}, {-2.7, -2}};
  for (const auto& c : cases) {
    FilterVariables v{};
    v.values[0] = c.a;
    EXPECT_EQ(evaluate_filter(tokens, count, &v), c.result) << c.a;
  }
  MEM_FREE(tokens);
  // A comparison with NaN is false, so it hides.
  tokens = compile_filter("a<1", &count);
  ASSERT_NE(tokens, nullptr);
  FilterVariables v{};
  v.values[0] = std::nan("");
  EXPECT_EQ(evaluate_filter(tokens, count, &v), 0);
  MEM_FREE(tokens);
}

// The message box is a plain function pointer and cannot carry state, so the texts are collected
// in a global, which the test empties before use.
std::vector<std::string> shown_messages;
void record_message(const char* /*title*/, const char* text) { shown_messages.emplace_back(text); }

TEST_F(FilterCompileTest, ARefusedFilterIsReportedOnceUntilItChanges) {
  // The wording of the messages comes from the language files, so the real data folder is needed
  // here.
  set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data");
  shown_messages.clear();
  register_message_box(record_message);
  int count = 0;
  // The second call repeats the text and stays silent; the third differs by one character and is
  // reported again, which makes two messages. No other test here uses these texts, so neither can
  // have been reported earlier in the same run.
  EXPECT_EQ(compile_filter("q<1 ? 2", &count), nullptr);
  EXPECT_EQ(compile_filter("q<1 ? 2", &count), nullptr);
  EXPECT_EQ(compile_filter("q<1 ! 2", &count), nullptr);
  // The handler and the data folder are put back before the assertion, which would leave the test
  // at once if it failed.
  register_message_box(nullptr);
  get_text_ptr(-1);
  set_data_dir_list("");
  ASSERT_EQ(shown_messages.size(), 2u);
  EXPECT_NE(shown_messages[0].find("ASTFILTER=q<1 ? 2"), std::string::npos) << shown_messages[0];
  EXPECT_NE(shown_messages[0].find("character"), std::string::npos) << shown_messages[0];
}

}  // namespace
