#include "fetcher/query_result_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

std::string answer_file(const std::string& name) {
  return testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/tests/fetcher/answers/" + name);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(pos, next - pos));
    pos = next;
  }
  return lines;
}

// The converted columns of fields 0..18 of the good answer's lines.
const std::string FIRST_COLUMNS =
    "N0123456789ab  "
    " 160.00012345"
    " -15.50012345"
    "   0.0012"
    "   0.0034"
    " 2000.000000"
    "              "
    "    1.25000000"
    "           "
    " 0.50000000"
    " 15.23"
    "  0.30"
    " 16.01"
    "      ";

TEST(ConvertQueryResult, GoodAnswerLineByLine) {
  const std::vector<std::string> lines = lines_of(convert_query_text(answer_file("good.txt")));
  ASSERT_EQ(lines.size(), 2u);
  // Every field converted; the V magnitude wins, field 19 is derived from
  // field 18 ((1 - 0.20) x 2.50) and field 20 turned by 90 degrees.
  EXPECT_EQ(lines[0], FIRST_COLUMNS + " 14.80" + "  0.25" + "      " + "  0.10" + "   2.50" + "   2.00" + "  10.00" +
                          " 0" + " 14.80V " + "\n");
  // V blanked as 99.00: the F magnitude is taken; a blank field 18 leaves
  // field 19 blank; the empty last field with its line end goes out as it came.
  EXPECT_EQ(lines[1], FIRST_COLUMNS + "      " + "  0.25" + "      " + "  0.10" + "       " + "       " + "       " +
                          " 15.23F " + "\n");
}

TEST(ConvertQueryResult, HeadersOnlyAddNothing) { EXPECT_EQ(convert_query_text(answer_file("empty.txt")), ""); }

TEST(ConvertQueryResult, DamagedAnswer) {
  const std::vector<std::string> lines = lines_of(convert_query_text(answer_file("damaged.txt")));
  ASSERT_EQ(lines.size(), 3u);
  // A short line: the last field and its line end go out after the magnitude column.
  EXPECT_EQ(lines[0], "a              " + std::string(12, ' ') + "b" + std::string(12, ' ') + "c" +
                          std::string(8, ' ') + "dddd\r\n");
  // Over-long fields show as question marks of their widths.
  EXPECT_EQ(lines[1], std::string(14, '?') + " " + " " + std::string(12, '?') + std::string(8, ' ') + "-15.5\n");
  // A cut last line gets its line end.
  EXPECT_EQ(lines[2], "N999" + std::string(11, ' ') + std::string(8, ' ') + "1.5\n");
}

// Only the service's table is a region answer: anything else (other bytes,
// a web page, a cut header) is refused, with the first line that is not the
// table's.
TEST(ConvertQueryResult, OnlyTheServicesTableIsAnAnswer) {
  std::string junk;
  for (int i = 0; i < 50000; ++i) junk += static_cast<char>((i * 7919 + 13) % 256);
  const struct {
    const char* what;
    std::string answer;
    bool table;
    long line;
  } cases[] = {
      {"the good answer", answer_file("good.txt"), true, 1},
      {"the header only", answer_file("empty.txt"), true, 1},
      {"a damaged table", answer_file("damaged.txt"), true, 1},
      {"bytes of anything", junk, false, 1},
      {"a web page", "<html>\n<body>Sign in</body>\n</html>\n", false, 1},
      {"nothing", "", false, 1},
      {"a data line without a field", "a\tb\n--\t--\nN1\t1.0\njust words\n", false, 4},
      {"a NUL in a data line", std::string("a\tb\n--\t--\nN1\t1.0") + '\0' + "\n", false, 3},
      {"anything after the end of the data", "a\tb\n--\n[EOD]\nwords\n", true, 1},
      {"blank data lines", "a\tb\n--\n\r\n  \n", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    long line = 0;
    EXPECT_EQ(is_query_table(c.answer, &line), c.table);
    if (!c.table) {
      EXPECT_EQ(line, c.line);
    }
    testing_support::TempDir dir;
    testing_support::ScopedCurrentDir here(dir.path());
    dir.write("skyfetch.dat", "old line\n");
    dir.write("temp.dat", c.answer);
    EXPECT_EQ(ConvertQueryResult("skyfetch.dat", "temp.dat", "ab"), c.table ? 0 : CONVERT_NOT_A_TABLE);
    if (!c.table) {
      EXPECT_EQ(dir.read("skyfetch.dat"), "old line\n") << "nothing is added";
    }
  }
}

TEST(ConvertQueryResult, AppendsToTheCatalogueAndReportsMissingFiles) {
  testing_support::TempDir dir;
  testing_support::ScopedCurrentDir here(dir.path());
  dir.write("skyfetch.dat", "old line\n");
  dir.write("temp.dat", answer_file("good.txt"));
  ASSERT_EQ(ConvertQueryResult("skyfetch.dat", "temp.dat", "ab"), 0);
  const std::vector<std::string> lines = lines_of(dir.read("skyfetch.dat"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "old line\n");
  EXPECT_EQ(ConvertQueryResult("skyfetch.dat", "absent.dat", "ab"), CONVERT_INPUT_FAILED);
  EXPECT_EQ(lines_of(dir.read("skyfetch.dat")).size(), 3u);
  EXPECT_EQ(ConvertQueryResult("no_folder/skyfetch.dat", "temp.dat", "ab"), CONVERT_OUTPUT_FAILED);
}

}  // namespace
