// The display names of the solar-system bodies and the order of object
// names.
#include "engine/text/object_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/engine_files.h"

namespace {

// ---------------------------------------------------------------- body names

TEST_F(EngineFilesTest, SolarBodyNames) {
  write_data("text/strings.dat", testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat"));
  const std::pair<int, const char*> cases[] = {
      {0, "Sun"},          {3, "Earth"},       {10, "Moon"},       {14, "Callisto"},    {15, "Mimas"},
      {22, "Iapetus"},     {23, "Ariel"},      {30, "Triton"},     {31, "Charon"},      {32, "Himalia"},
      {43, "Nereid"},      {44, "Prospero"},   {46, "Stephano"},   {47, "Amalthea"},    {71, "Naiad"},
      {72, "S/1999 J 1"},  {73, "S/2000 S 1"}, {80, "S/2000 S 8"}, {84, "S/2000 S 12"}, {85, "S/2000 J 1"},
      {95, "S/2000 J 11"},
  };
  for (const auto& [body, name] : cases) {
    const char* text = get_solar_body_name(body);
    ASSERT_NE(text, nullptr) << body;
    EXPECT_STREQ(text, name) << body;
  }
  EXPECT_EQ(get_solar_body_name(-1), nullptr);
  EXPECT_EQ(get_solar_body_name(96), nullptr);
}

// ---------------------------------------------------------------- names

TEST(Names, FoldAccentsAndAnonymousNumbers) {
  char text[] = "\x82t\x82 \x94\x99\x95\x93\xA2 \x84\x8E\x85\x83\xA0 \xA4 \x81\xA3 \x8B\xA1\x8C \x9B";
  fold_accents(text);
  EXPECT_STREQ(text, "ete ooooo aaaaa n uu iii \x9B");

  EXPECT_EQ(anonymous_number("Anon-0001-12"), 12);
  EXPECT_EQ(anonymous_number("Anon      345 rest"), 345);
  EXPECT_EQ(anonymous_number("anon-0001-12"), 0);  // the prefix is case-sensitive
  EXPECT_EQ(anonymous_number("Anon"), 0);          // no eleventh character
  EXPECT_EQ(anonymous_number("Anon-00"), 0);
  EXPECT_EQ(anonymous_number("NGC 224"), 0);
  EXPECT_EQ(anonymous_number("Anon-0001-x"), 0);
}

TEST(Names, ObjectListOrder) {
  std::vector<std::string> names = {
      "P/Halley", "Anon-0001-12", "(Ceres)", "beta Lyrae", "C/Hale-Bopp", "Anon-0001-3", "\x82ta Carinae", "Andromeda",
  };
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return compare_object_names(a.c_str(), b.c_str()) < 0; });
  // Anonymous names among themselves by number, everything else by the text
  // after a comet prefix or "(", ignoring case and accents.  "Anon-0001-3"
  // sorts with the others by its text and the two anonymous names meet as
  // numbers.
  const std::vector<std::string> expected = {
      "Andromeda", "Anon-0001-3", "Anon-0001-12", "beta Lyrae", "(Ceres)", "\x82ta Carinae", "C/Hale-Bopp", "P/Halley",
  };
  EXPECT_EQ(names, expected);

  EXPECT_LT(compare_object_names("Anon-0001-3", "Anon-0001-12"), 0);  // by number, not by text
  EXPECT_GT(compare_object_names("Anon-0001-12", "Anon-0001-3"), 0);
  EXPECT_EQ(compare_object_names("\x82TA", "eta"), 0);
  EXPECT_EQ(compare_object_names("C/Wirtanen", "wirtanen"), 0);
  EXPECT_EQ(compare_object_names("(Vesta)", "VESTA)"), 0);  // only the leading "(" goes
  EXPECT_LT(compare_object_names("Vesta", "Vestas"), 0);
  // Only the first 79 characters count.
  std::string a(79, 'x'), b(79, 'x');
  a += "a";
  b += "b";
  EXPECT_EQ(compare_object_names(a.c_str(), b.c_str()), 0);
}

}  // namespace
