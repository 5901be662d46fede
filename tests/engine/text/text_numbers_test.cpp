// Reads the program's code for the language texts it asks for and checks
// them against the English language file data/text/strings.dat: every text
// used exists, no line is longer than a language file allows, and a text
// used as a format carries exactly the conversions its callers pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/text/language_texts.h"
#include "tests/support/temp_dir.h"

namespace {

struct TEXT_USE {
  int number;
  bool is_format;
  std::string conversions;  // of a format_text call
  std::string where;
};

// Splits code into its code part (comments blanked out, string literals
// kept) and its comments.
void split_code(const std::string& text, std::string& code, std::vector<bool>& in_literal,
                std::vector<std::string>& comments) {
  code.assign(text.size(), ' ');
  in_literal.assign(text.size(), false);
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      size_t end = text.find('\n', i);
      if (end == std::string::npos) end = text.size();
      comments.push_back(text.substr(i, end - i));
      i = end;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      end = end == std::string::npos ? text.size() : end + 2;
      comments.push_back(text.substr(i, end - i));
      i = end;
    } else if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < text.size() && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, text.size());
      code.replace(i, j - i, text, i, j - i);
      for (size_t k = i + 1; k < j; ++k) in_literal[k] = true;
      i = j;
    } else {
      code[i] = c;
      ++i;
    }
  }
}

std::vector<TEXT_USE> scan_text_uses(const std::string& text, const std::string& where) {
  std::vector<TEXT_USE> uses;
  std::string code;
  std::vector<std::string> comments;
  std::vector<bool> in_literal;
  split_code(text, code, in_literal, comments);
  static const std::regex call(
      R"re(\b(get_text|get_text_ptr|copy_text|format_text)\s*\(\s*(\d+)\s*(,\s*"((?:[^"\\]|\\.)*)")?)re");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (in_literal[static_cast<size_t>(m.position(0))]) continue;
    const bool is_format = m[1] == "format_text";
    uses.push_back({std::stoi(m[2]), is_format, is_format ? m[4].str() : std::string(), where});
  }
  static const std::regex listed(R"(^/[/*]\s*texts:\s*([0-9][0-9,\s-]*))");
  static const std::regex item(R"((\d+)(?:\s*-\s*(\d+))?)");
  for (const std::string& comment : comments) {
    std::smatch m;
    if (!std::regex_search(comment, m, listed)) continue;
    const std::string numbers = m[1];
    for (auto it = std::sregex_iterator(numbers.begin(), numbers.end(), item); it != std::sregex_iterator(); ++it) {
      int first = std::stoi((*it)[1]);
      int last = (*it)[2].matched ? std::stoi((*it)[2]) : first;
      for (int n = first; n <= last; ++n) uses.push_back({n, false, std::string(), where});
    }
  }
  return uses;
}

std::string source_dir() { return ZORVA_SOURCE_DIR; }

// The raw lines of the English file (line ends removed).
std::vector<std::string> english_lines() {
  return testing_support::read_lines(source_dir() + "/data/text/strings.dat");
}

std::vector<TEXT_USE> program_text_uses() {
  std::vector<TEXT_USE> uses;
  for (const char* folder : {"engine", "catalogues", "solar", "ui", "telescope", "platform", "ephix", "fetcher"}) {
    std::filesystem::path root = std::filesystem::path(source_dir()) / folder;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      auto found = scan_text_uses(testing_support::read_file(entry.path().string()),
                                  std::filesystem::relative(entry.path(), source_dir()).string());
      uses.insert(uses.end(), found.begin(), found.end());
    }
  }
  return uses;
}

std::optional<std::string> signature_of(const std::string& raw_line) {
  std::string line = raw_line;
  clean_text_line(line);
  return format_signature(line);
}

TEST(TextNumbersTest, ScannerFindsEveryRecognisedForm) {
  const std::string code =
      "auto a = get_text(12);\n"
      "copy_text( 13, buf, sizeof buf);\n"
      "const char* p = get_text_ptr(14) ? x : y;  // get_text(99) in a comment is no use\n"
      "auto f = format_text(15, \"%d of %s\", n, name);\n"
      "  // texts: 20-22, 30\n"
      "/* texts: 40 */\n"
      "const char* s = \"get_text(98)\"; get_text_ptr(-1); get_text(n);\n"
      "// Our texts: 97 (not at the start of the comment)\n";
  std::map<int, std::string> found;
  for (const TEXT_USE& use : scan_text_uses(code, "snippet")) found[use.number] = use.is_format ? use.conversions : "";
  const std::map<int, std::string> expected = {{12, ""}, {13, ""}, {14, ""}, {15, "%d of %s"}, {20, ""},
                                               {21, ""}, {22, ""}, {30, ""}, {40, ""}};
  EXPECT_EQ(found, expected);
}

TEST(TextNumbersTest, NoLineIsLongerThanALanguageFileAllows) {
  const auto lines = english_lines();
  ASSERT_FALSE(lines.empty());
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_LE(lines[i].size(), static_cast<size_t>(TEXT_LINE_LIMIT)) << "text " << i + 1;
}

TEST(TextNumbersTest, EveryTextTheCodeUsesExists) {
  const auto lines = english_lines();
  const auto uses = program_text_uses();
  ASSERT_FALSE(uses.empty());
  for (const TEXT_USE& use : uses) {
    ASSERT_GE(use.number, 1) << use.where;
    ASSERT_LE(use.number, static_cast<int>(lines.size())) << "text " << use.number << " used in " << use.where;
    std::string text = lines[use.number - 1];
    clean_text_line(text);
    EXPECT_FALSE(text.empty()) << "text " << use.number << " used in " << use.where << " is empty";
  }
}

TEST(TextNumbersTest, FormatTextsCarryTheirCallersConversions) {
  const auto lines = english_lines();
  std::map<int, std::string> table;
  for (const TEXT_FORMAT& entry : format_text_table()) {
    table[entry.number] = entry.conversions;
    ASSERT_GE(entry.number, 1);
    ASSERT_LE(entry.number, static_cast<int>(lines.size())) << "format text " << entry.number;
    EXPECT_EQ(signature_of(lines[entry.number - 1]), format_signature(entry.conversions))
        << "text " << entry.number << " against the format table";
  }
  for (const TEXT_USE& use : program_text_uses()) {
    if (!use.is_format) continue;
    ASSERT_TRUE(table.count(use.number)) << "text " << use.number << " of " << use.where
                                         << " is not in the format table";
    EXPECT_EQ(format_signature(table[use.number]), format_signature(use.conversions))
        << "text " << use.number << " in " << use.where;
    ASSERT_LE(use.number, static_cast<int>(lines.size()));
    EXPECT_EQ(signature_of(lines[use.number - 1]), format_signature(use.conversions))
        << "text " << use.number << " in " << use.where;
  }
}

}  // namespace
