// Reads the program's code for two rules of its layout:
//  - the angle and time units are written once, in ephix/angles.h and
//    ephix/epochs.h, and used by their names everywhere else: no source types
//    2451545.0, 86400.0, 36525.0, 365.25, an arcsecond in radians and the like
//    again.  A number that only looks like a unit (a series coefficient, 24
//    hours of right ascension in seconds) carries the comment
//    "not the unit: <why>" on its line or on a comment line just above it;
//  - inside a library, two subfolders that include each other are named,
//    with the reason, under the heading "Two-way includes" of the library's
//    README.md, and every pair named there still exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kLibraries = {"platform", "ephix",     "engine", "catalogues",
                                             "solar",    "telescope", "ui",     "fetcher"};
// The C++ of the programs beside the libraries: the data builders, the
// benchmarks and the fuzz harnesses.
const std::vector<std::string> kOtherCode = {"bench", "tools", "fuzz", "datagen"};
const std::set<std::string> kUnitHeaders = {"ephix/angles.h", "ephix/epochs.h"};

bool is_source(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".cpp" || ext == ".h" || ext == ".inc";
}

// The source files below root/folder, by their names relative to root, in
// a fixed order.
std::vector<std::string> sources_below(const fs::path& root, const std::string& folder) {
  std::vector<std::string> found;
  if (!fs::exists(root / folder)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder))
    if (entry.is_regular_file() && is_source(entry.path()))
      found.push_back(fs::relative(entry.path(), root).generic_string());
  std::sort(found.begin(), found.end());
  return found;
}

// ---- Unit literals ---------------------------------------------------------

// One line of code: its code with comments, string and character literals
// blanked out, and the text of its comments.
struct CODE_LINE {
  std::string code;
  std::string comment;
};

std::vector<CODE_LINE> code_lines(const std::string& text) {
  std::vector<CODE_LINE> lines(1);
  size_t i = 0;
  // Adds text[from, to) to the current lines, as code or as comment; line
  // ends start new lines.
  auto take = [&](size_t from, size_t to, bool as_code) {
    for (size_t k = from; k < to; ++k) {
      if (text[k] == '\n') {
        lines.emplace_back();
        continue;
      }
      lines.back().code += as_code ? text[k] : ' ';
      if (!as_code) lines.back().comment += text[k];
    }
  };
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) {
      if (text[k] == '\n') lines.emplace_back();
      else lines.back().code += ' ';
    }
  };
  while (i < text.size()) {
    const char c = text[i];
    const bool word_before = i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_');
    if (text.compare(i, 2, "//") == 0) {
      size_t end = text.find('\n', i);
      if (end == std::string::npos) end = text.size();
      take(i, end, false);
      i = end;
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      end = end == std::string::npos ? text.size() : end + 2;
      take(i, end, false);
      i = end;
    } else if (c == 'R' && !word_before && text.compare(i, 2, "R\"") == 0) {
      const size_t open = text.find('(', i + 2);
      const std::string close = ")" + text.substr(i + 2, open - (i + 2)) + "\"";
      size_t end = open == std::string::npos ? std::string::npos : text.find(close, open);
      end = end == std::string::npos ? text.size() : end + close.size();
      blank(i, end);
      i = end;
    } else if (c == '\'' && word_before && std::isdigit(static_cast<unsigned char>(text[i - 1]))) {
      take(i, i + 1, true);  // a digit separator
      ++i;
    } else if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < text.size() && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, text.size());
      blank(i, j);
      i = j;
    } else {
      take(i, i + 1, true);
      ++i;
    }
  }
  return lines;
}

// The name to write for a number literal that types a unit again, or ""
// when the number is no unit.  Whole numbers count only for J2000 (86400 as
// a whole number is integer arithmetic on seconds, which the double
// constants do not serve).
std::string unit_name(const std::string& literal) {
  std::string digits;
  for (char c : literal)
    if (c != '\'') digits += c;
  while (!digits.empty() && std::strchr("fFlLuU", digits.back())) digits.pop_back();
  const bool floating = digits.find_first_of(".eE") != std::string::npos;
  const double value = std::strtod(digits.c_str(), nullptr);
  if (value == 2451545.0) return "epochs::J2000_JD";
  if (value == 365.25) return "epochs::DAYS_PER_JULIAN_YEAR";
  if (floating && value == 86400.0) return "epochs::SECONDS_PER_DAY";
  if (floating && value == 36525.0) return "epochs::DAYS_PER_JULIAN_CENTURY";
  if (floating && value == 1440.0) return "epochs::MINUTES_PER_DAY";
  // The angle units, written out to any number of digits.
  static const std::vector<std::pair<std::string, std::string>> kAngleDigits = {
      {"4.848", "angles::RADIANS_PER_ARCSECOND (or a multiple of it)"},
      {"206264.8", "angles::ARCSECONDS_PER_RADIAN"},
      {"0.0174532", "angles::RADIANS_PER_DEGREE"},
      {"57.29577", "angles::DEGREES_PER_RADIAN"},
      {"3.14159", "angles::PI"}};
  for (const auto& [start, name] : kAngleDigits)
    if (digits.compare(0, start.size(), start) == 0) return name;
  return "";
}

struct UNIT_LITERAL {
  int line;  // from 1
  std::string literal;
  std::string name;
};

bool marks_not_the_unit(const std::string& comment) {
  static const std::regex marker(R"(not the unit:\s*\S)");
  return std::regex_search(comment, marker);
}

// The unit literals of a source that no "not the unit: <why>" comment
// excuses; stale_markers gets the lines of markers that excuse nothing.
std::vector<UNIT_LITERAL> unit_literals(const std::string& text, std::vector<int>* stale_markers = nullptr) {
  static const std::regex number(
      R"((?:^|[^\w.])((?:\d[\d']*\.?[\d']*|\.\d[\d']*)(?:[eE][+-]?\d+)?[fFlLuU]*)(?![\w.]))");
  const std::vector<CODE_LINE> lines = code_lines(text);
  std::vector<UNIT_LITERAL> found;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& code = lines[n].code;
    // A marker counts on its own line, or on the comment line above.
    const bool above = n > 0 && lines[n - 1].code.find_first_not_of(" \t") == std::string::npos &&
                       marks_not_the_unit(lines[n - 1].comment);
    const bool excused = marks_not_the_unit(lines[n].comment) || above;
    bool any = false;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), number); it != std::sregex_iterator(); ++it) {
      const std::string literal = (*it)[1];
      const std::string name = unit_name(literal);
      if (name.empty()) continue;
      any = true;
      if (!excused) found.push_back({static_cast<int>(n + 1), literal, name});
    }
    if (stale_markers && marks_not_the_unit(lines[n].comment) && !any) {
      // A marker on a comment line of its own excuses the line below.
      const bool own_line = code.find_first_not_of(" \t") == std::string::npos;
      bool below = false;
      if (own_line && n + 1 < lines.size()) {
        const std::string& next = lines[n + 1].code;
        for (auto it = std::sregex_iterator(next.begin(), next.end(), number); it != std::sregex_iterator(); ++it)
          below = below || !unit_name((*it)[1]).empty();
      }
      if (!below) stale_markers->push_back(static_cast<int>(n + 1));
    }
  }
  return found;
}

TEST(SourceRulesTest, UnitScannerFindsEveryFormOutsideCommentsAndStrings) {
  const std::string code =
      "double a = jd - 2451545.0;\n"                                            // 1
      "double b = s / 86400.0 + m / 1440.0;\n"                                  // 2
      "double c = t * 36525.0, d = y * 365.25;\n"                               // 3
      "long double e = 2451545.0L; long f = 2451545; float g = 86400.f;\n"      // 4
      "double h = 4.84813681109536e-06, i = 4.848e-6, j = 206264.806;\n"        // 5
      "double k = 0.017453292519943295 * 57.29577951308232 * 3.14159265;\n"     // 6
      "long l = s % 86400; int m = 1440; double n = 2451545.5, o = 36525.5;\n"  // 7: none
      "// 2451545.0 in a comment, /* 86400.0 */ neither\n"                      // 8: none
      "const char* p = \"2451545.0\"; char q = '8'; auto r = R\"(365.25)\";\n"  // 9: none
      "double s2 = 1e86400, t = x86400.0, u = 12451545.0;\n"                    // 10: none
      "double v = 86400.0;  // not the unit: a field of the file\n"             // 11: excused
      "// not the unit: 24 hours of right ascension in seconds\n"               // 12
      "double w = 86400.0;\n"                                                   // 13: excused
      "double x = 86400.0;\n"                                                   // 14
      "double y = 1.0;  // not the unit: nothing here\n"                        // 15: stale
      "// not the unit:\n"                                                      // 16: no reason: no marker
      "double z = 365.25;\n";                                                   // 17
  std::vector<int> stale;
  std::vector<std::pair<int, std::string>> found;
  for (const UNIT_LITERAL& u : unit_literals(code, &stale)) found.emplace_back(u.line, u.literal);
  const std::vector<std::pair<int, std::string>> expected = {{1, "2451545.0"},
                                                             {2, "86400.0"},
                                                             {2, "1440.0"},
                                                             {3, "36525.0"},
                                                             {3, "365.25"},
                                                             {4, "2451545.0L"},
                                                             {4, "2451545"},
                                                             {4, "86400.f"},
                                                             {5, "4.84813681109536e-06"},
                                                             {5, "4.848e-6"},
                                                             {5, "206264.806"},
                                                             {6, "0.017453292519943295"},
                                                             {6, "57.29577951308232"},
                                                             {6, "3.14159265"},
                                                             {14, "86400.0"},
                                                             {17, "365.25"}};
  EXPECT_EQ(found, expected);
  EXPECT_EQ(stale, (std::vector<int>{15}));
}

// Every unit constant is used by its name: fails once for each number that
// types one again, naming the file, the line and the name to use.
TEST(SourceRulesTest, NoSourceTypesAnAngleOrTimeUnitAgain) {
  const fs::path root = ZORVA_SOURCE_DIR;
  std::vector<std::string> folders = kLibraries;
  folders.insert(folders.end(), kOtherCode.begin(), kOtherCode.end());
  size_t files = 0;
  for (const std::string& folder : folders) {
    for (const std::string& file : sources_below(root, folder)) {
      if (kUnitHeaders.count(file)) continue;
      ++files;
      std::vector<int> stale;
      for (const UNIT_LITERAL& u : unit_literals(testing_support::read_file((root / file).string()), &stale))
        ADD_FAILURE() << file << ":" << u.line << ": " << u.literal << " is " << u.name
                      << " (or, if it is not the unit, say so: // not the unit: <why>)";
      for (int line : stale)
        ADD_FAILURE() << file << ":" << line << ": a \"not the unit\" comment with no unit number to excuse";
    }
  }
  EXPECT_GT(files, 500u);
}

// ---- Two-way includes between subfolders -----------------------------------

// A part of a library: "lib/sub" for a subfolder, "lib" for the files
// directly in the library's folder.
using PART_PAIR = std::pair<std::string, std::string>;  // in name order

PART_PAIR ordered(const std::string& a, const std::string& b) { return a < b ? PART_PAIR{a, b} : PART_PAIR{b, a}; }

std::string part_of(const std::string& library, const std::string& relative_path) {
  const size_t slash = relative_path.find('/', library.size() + 1);
  return slash == std::string::npos ? library : relative_path.substr(0, slash);
}

// The pairs of parts of a library that include each other.
std::set<PART_PAIR> two_way_includes(const fs::path& root, const std::string& library) {
  static const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  std::set<PART_PAIR> edges;  // (from, to)
  for (const std::string& file : sources_below(root, library)) {
    const std::string from = part_of(library, file);
    for (const std::string& line : testing_support::read_lines((root / file).string())) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1];
      if (target.compare(0, library.size() + 1, library + "/") != 0) continue;
      const std::string to = part_of(library, target);
      if (to != from) edges.insert({from, to});
    }
  }
  std::set<PART_PAIR> pairs;
  for (const auto& [from, to] : edges)
    if (edges.count({to, from})) pairs.insert(ordered(from, to));
  return pairs;
}

// The pairs a library's README names under "Two-way includes"; a line of
// that section that is not "- lib/a <-> lib/b: reason" goes to bad_lines.
std::set<PART_PAIR> named_two_way_includes(const fs::path& root, const std::string& library,
                                           std::vector<std::string>* bad_lines) {
  static const std::regex heading(R"(^#+\s*Two-way includes\s*$)");
  static const std::regex other_heading(R"(^#+\s)");
  static const std::regex item(R"(^- (\S+) <-> (\S+): *(\S.*)$)");
  std::set<PART_PAIR> named;
  bool in_section = false;
  for (const std::string& line : testing_support::read_lines((root / library / "README.md").string())) {
    if (std::regex_search(line, heading)) {
      in_section = true;
      continue;
    }
    if (std::regex_search(line, other_heading)) in_section = false;
    if (!in_section || line.compare(0, 2, "- ") != 0) continue;  // prose between the items is free
    std::smatch m;
    const auto in_library = [&](const std::string& part) {
      return part == library || (part.compare(0, library.size() + 1, library + "/") == 0 &&
                                 part.find('/', library.size() + 1) == std::string::npos);
    };
    if (!std::regex_match(line, m, item) || !in_library(m[1]) || !in_library(m[2]) || m[1] == m[2]) {
      bad_lines->push_back(line);
      continue;
    }
    if (!named.insert(ordered(m[1], m[2])).second) bad_lines->push_back(line + " (named twice)");
  }
  return named;
}

// The faults of one library: pairs that include each other and are not
// named, named pairs that no longer include each other, and bad lines.
std::vector<std::string> two_way_include_faults(const fs::path& root, const std::string& library) {
  std::vector<std::string> faults;
  std::vector<std::string> bad_lines;
  const std::set<PART_PAIR> named = named_two_way_includes(root, library, &bad_lines);
  const std::set<PART_PAIR> found = two_way_includes(root, library);
  for (const PART_PAIR& p : found)
    if (!named.count(p))
      faults.push_back(p.first + " and " + p.second + " include each other, and " + library +
                       "/README.md does not name them under \"Two-way includes\"");
  for (const PART_PAIR& p : named)
    if (!found.count(p))
      faults.push_back(library + "/README.md names " + p.first + " <-> " + p.second +
                       " under \"Two-way includes\", but they no longer include each other");
  for (const std::string& line : bad_lines)
    faults.push_back(library + "/README.md: not a \"- " + library + "/a <-> " + library + "/b: reason\" line: " + line);
  return faults;
}

TEST(SourceRulesTest, TwoWayIncludesAreFoundAndCheckedAgainstTheReadme) {
  testing_support::TempDir dir;
  // lib/a and lib/b include each other; lib/c only includes lib/a; the
  // root file and lib/d include each other; an include of another library
  // or in a comment counts for nothing.
  dir.write("lib/a/one.h", "#pragma once\n#include \"lib/b/two.h\"\n#include \"lib/a/three.h\"\n");
  dir.write("lib/b/two.cpp", "#include \"lib/b/two.h\"\n  #  include \"lib/a/one.h\"\n");
  dir.write("lib/c/four.cpp", "#include \"lib/a/one.h\"\n#include \"other/c/x.h\"\n");
  dir.write("lib/a/five.inc", "// #include \"lib/c/four.h\"\n");
  dir.write("lib/top.h", "#include \"lib/d/six.h\"\n");
  dir.write("lib/d/six.cpp", "#include \"lib/top.h\"\n");
  dir.write("lib/d/deeper/seven.cpp", "#include \"lib/e/eight.h\"\n");
  dir.write("lib/e/eight.cpp", "#include \"lib/d/six.h\"\n");
  EXPECT_EQ(two_way_includes(dir.path(), "lib"),
            (std::set<PART_PAIR>{{"lib", "lib/d"}, {"lib/a", "lib/b"}, {"lib/d", "lib/e"}}));

  // Named in either order, with a pair that is gone and a bad line.
  dir.write("lib/README.md",
            "# lib\n\nText.\n\n## Two-way includes\n\n"
            "- lib/b <-> lib/a: not yet split: the reader and its table\n"
            "- lib/d <-> lib: the root's header of the whole library\n"
            "- lib/a <-> lib/c: once, no longer\n"
            "- lib/e, lib/d\n\n"
            "## Other\n\n- lib/d <-> lib/e: under another heading, no use\n");
  const std::vector<std::string> expected = {
      "lib/d and lib/e include each other, and lib/README.md does not name them under \"Two-way includes\"",
      "lib/README.md names lib/a <-> lib/c under \"Two-way includes\", but they no longer include each other",
      "lib/README.md: not a \"- lib/a <-> lib/b: reason\" line: - lib/e, lib/d"};
  EXPECT_EQ(two_way_include_faults(dir.path(), "lib"), expected);
}

// Fails once for each pair of subfolders of a library that include each
// other without their README naming them, and for each named pair that is
// no longer one.
TEST(SourceRulesTest, EveryTwoWayIncludeIsNamedInItsLibrarysReadme) {
  const fs::path root = ZORVA_SOURCE_DIR;
  for (const std::string& library : kLibraries) {
    ASSERT_TRUE(fs::is_directory(root / library)) << library;
    for (const std::string& fault : two_way_include_faults(root, library)) ADD_FAILURE() << fault;
  }
}

}  // namespace
