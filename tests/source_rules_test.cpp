// Reads the program's code for rules of its layout:
//  - the angle and time units are written once, in ephix/angles.h and
//    ephix/epochs.h, and used by their names everywhere else: no source types
//    2451545.0, 86400.0, 36525.0, 365.25, an arcsecond in radians and the like
//    again, nor builds a unit from pi or a day's parts (pi / 180, 12 / pi,
//    x / 24.0, a whole 86400), nor names a unit again in a constant of its
//    own.  A number that only looks like a unit (a series coefficient, 24
//    hours of a clock face) carries the comment "not the unit: <why>" on its
//    line or on a comment line just above it;
//  - inside a library, two subfolders that include each other are named,
//    with the reason, under the heading "Two-way includes" of the library's
//    README.md, and every pair named there still exists;
//  - a type is named in words (PascalCase), never in UPPER_CASE.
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

// The libraries with their levels: a library uses only the libraries of
// lower levels.  The fetcher stands beside the engine, on the platform layer
// and ephix's angle header.
const std::map<std::string, int> kLibraryLevels = {{"platform", 0}, {"ephix", 1},      {"engine", 2},    {"fetcher", 2},
                                                   {"solar", 3},    {"catalogues", 3}, {"telescope", 3}, {"ui", 4}};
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
struct CodeLine {
  std::string code;
  std::string comment;
};

std::vector<CodeLine> code_lines(const std::string& text) {
  std::vector<CodeLine> lines(1);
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
// when the number is no unit.  Whole numbers count here only for J2000; a
// whole 86400 in arithmetic is one of the unit expressions below.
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

struct UnitLiteral {
  int line;  // from 1
  std::string literal;
  std::string name;
};

// The names the unit headers define, read from them.
const std::set<std::string>& unit_constant_names() {
  static const std::set<std::string> names = [] {
    static const std::regex definition(R"(inline\s+constexpr\s+[\w:]+\s+(\w+)\s*=)");
    std::set<std::string> found;
    for (const std::string& header : kUnitHeaders) {
      const std::string text = testing_support::read_file((fs::path(ZORVA_SOURCE_DIR) / header).string());
      for (auto it = std::sregex_iterator(text.begin(), text.end(), definition); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    }
    return found;
  }();
  return names;
}

// Whether a constant's name is made of unit words alone (kDeg, rad,
// kArcsecond, kDegreesToRadians, J2000): a second name of a unit, where a
// name of the value's role (kListPrecision) is not.
bool names_only_a_unit(const std::string& name) {
  static const std::set<std::string> kUnitWords = {
      "k",      "deg",       "degs",       "degree",    "degrees",    "rad",       "rads",  "radian", "radians",
      "arcsec", "arcsecond", "arcseconds", "arcminute", "arcminutes", "hundredth", "centi", "per",    "to",
      "one",    "j2000",     "jd",         "day",       "days",       "year",      "years", "hour",   "hours",
      "minute", "minutes",   "second",     "seconds",   "milli",      "of",        "time",  "two",    "pi"};
  static const std::regex word(R"([A-Z]?[a-z0-9]+|[A-Z0-9]+(?![a-z]))");
  std::string spaced = name;
  std::replace(spaced.begin(), spaced.end(), '_', ' ');
  bool any = false;
  for (auto it = std::sregex_iterator(spaced.begin(), spaced.end(), word); it != std::sregex_iterator(); ++it) {
    std::string w = it->str();
    std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!kUnitWords.count(w)) return false;
    any = true;
  }
  return any;
}

// The unit a number beside pi makes: "pi / n" (over is false) or "n / pi";
// "" when the pair is no unit.
std::string pi_unit_name(double n, bool over) {
  static const std::map<double, std::pair<std::string, std::string>> kPiUnits = {
      {180.0, {"angles::RADIANS_PER_DEGREE", "angles::DEGREES_PER_RADIAN"}},
      {360.0, {"angles::RADIANS_PER_DEGREE / 2.0", ""}},
      {12.0, {"angles::RADIANS_PER_HOUR", "angles::HOURS_PER_RADIAN"}},
      {720.0, {"angles::RADIANS_PER_HOUR / 60.0", ""}},
      {10800.0, {"angles::RADIANS_PER_ARCMINUTE", "angles::ARCMINUTES_PER_RADIAN"}},
      {43200.0, {"angles::RADIANS_PER_HOUR / 3600.0", "angles::TIME_SECONDS_PER_RADIAN"}},
      {648000.0, {"angles::RADIANS_PER_ARCSECOND", "angles::ARCSECONDS_PER_RADIAN"}}};
  const auto it = kPiUnits.find(n);
  if (it == kPiUnits.end()) return "";
  return over ? it->second.first : it->second.second;
}

// The unit expressions of one line of code (comments and strings blanked):
// a unit made of pi and a number, hours and days through a floating 24, a
// whole 86400 in arithmetic (an item of a list of numbers is data), minutes
// twice over, and a constant of the line's own that names a unit again.
std::vector<std::pair<std::string, std::string>> unit_expressions(const std::string& code) {
  static const std::regex pi_over(R"(\b(?:PI|pi|M_PI)\s*/\s*(\d+(?:\.\d*)?)(?![\w.]))");
  static const std::regex over_pi(R"((?:^|[^\w.])(\d+(?:\.\d*)?)\s*/\s*(?:\w+::)*(?:PI|pi|M_PI)\b)");
  static const std::regex day_hours(R"([*/]\s*(24\.0*)(?![\w.]))");
  static const std::regex sixty_twice(R"(/\s*60\.0*\s*/\s*60\.0*(?![\w.]))");
  static const std::regex constant(
      R"(\b(?:constexpr|const)\s+(?:long\s+)?(?:double|float|long|int|auto)\s+(\w+)\s*=\s*([^;,]*))");
  static const std::regex sole_name(R"(\s*(?:(?:angles|epochs)::)?(\w+)\s*)");
  std::vector<std::pair<std::string, std::string>> found;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), pi_over); it != std::sregex_iterator(); ++it) {
    const std::string name = pi_unit_name(std::strtod((*it)[1].str().c_str(), nullptr), true);
    if (!name.empty()) found.emplace_back(it->str(), name);
  }
  for (auto it = std::sregex_iterator(code.begin(), code.end(), over_pi); it != std::sregex_iterator(); ++it) {
    const std::string name = pi_unit_name(std::strtod((*it)[1].str().c_str(), nullptr), false);
    if (!name.empty()) found.emplace_back((*it)[0].str().substr((*it).position(1) - (*it).position(0)), name);
  }
  for (auto it = std::sregex_iterator(code.begin(), code.end(), day_hours); it != std::sregex_iterator(); ++it)
    found.emplace_back(it->str(), "epochs::HOURS_PER_DAY");
  auto part_of_number = [&](size_t k) {
    const unsigned char c = static_cast<unsigned char>(code[k]);
    return std::isalnum(c) || c == '_' || c == '.' || c == '\'';
  };
  for (size_t at = code.find("86400"); at != std::string::npos; at = code.find("86400", at + 5)) {
    const size_t end = at + 5;
    if ((at > 0 && part_of_number(at - 1)) || (end < code.size() && part_of_number(end))) continue;
    const size_t before = at == 0 ? std::string::npos : code.find_last_not_of(" \t", at - 1);
    const size_t after = code.find_first_not_of(" \t", end);
    const bool list_item = before != std::string::npos && std::strchr("{,", code[before]) &&
                           (after == std::string::npos || std::strchr(",}", code[after]));
    if (!list_item) found.emplace_back("86400", "epochs::SECONDS_PER_DAY or angles::TIME_SECONDS_PER_TURN");
  }
  for (auto it = std::sregex_iterator(code.begin(), code.end(), sixty_twice); it != std::sregex_iterator(); ++it)
    found.emplace_back(it->str(), "/ 3600.0");
  std::smatch m;
  if (std::regex_search(code, m, constant)) {
    std::smatch sole;
    const std::string value = m[2];
    if (unit_constant_names().count(m[1])) found.emplace_back(m[1].str(), "the unit headers' own " + m[1].str());
    else if (std::regex_match(value, sole, sole_name) && unit_constant_names().count(sole[1]) &&
             names_only_a_unit(m[1]))
      found.emplace_back(m[1].str(), "a second name of " + sole[1].str());
  }
  return found;
}

bool marks_not_the_unit(const std::string& comment) {
  static const std::regex marker(R"(not the unit:\s*\S)");
  return std::regex_search(comment, marker);
}

// The unit literals of a source that no "not the unit: <why>" comment
// excuses; stale_markers gets the lines of markers that excuse nothing.
std::vector<UnitLiteral> unit_literals(const std::string& text, std::vector<int>* stale_markers = nullptr) {
  static const std::regex number(
      R"((?:^|[^\w.])((?:\d[\d']*\.?[\d']*|\.\d[\d']*)(?:[eE][+-]?\d+)?[fFlLuU]*)(?![\w.]))");
  const std::vector<CodeLine> lines = code_lines(text);
  std::vector<UnitLiteral> found;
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
    for (const auto& [expression, name] : unit_expressions(code)) {
      any = true;
      if (!excused) found.push_back({static_cast<int>(n + 1), expression, name});
    }
    if (stale_markers && marks_not_the_unit(lines[n].comment) && !any) {
      // A marker on a comment line of its own excuses the line below.
      const bool own_line = code.find_first_not_of(" \t") == std::string::npos;
      bool below = false;
      if (own_line && n + 1 < lines.size()) {
        const std::string& next = lines[n + 1].code;
        for (auto it = std::sregex_iterator(next.begin(), next.end(), number); it != std::sregex_iterator(); ++it)
          below = below || !unit_name((*it)[1]).empty();
        below = below || !unit_expressions(next).empty();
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
      "long l = s % 86400; int m = 1440; double n = 2451545.5, o = 36525.5;\n"  // 7: the whole 86400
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
  for (const UnitLiteral& u : unit_literals(code, &stale)) found.emplace_back(u.line, u.literal);
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "2451545.0"},         {2, "86400.0"},    {2, "1440.0"},
      {3, "36525.0"},           {3, "365.25"},     {4, "2451545.0L"},
      {4, "2451545"},           {4, "86400.f"},    {5, "4.84813681109536e-06"},
      {5, "4.848e-6"},          {5, "206264.806"}, {6, "0.017453292519943295"},
      {6, "57.29577951308232"}, {6, "3.14159265"}, {7, "86400"},
      {14, "86400.0"},          {17, "365.25"}};
  EXPECT_EQ(found, expected);
  EXPECT_EQ(stale, (std::vector<int>{15}));
}

// Each form of a unit built again, as it stands in a line of code, and what
// the scanner reports for it ("" for nothing).
TEST(SourceRulesTest, UnitScannerFindsUnitsBuiltFromPiAndDays) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"double a = x * angles::PI / 180.0;", "PI / 180.0"},
      {"double a = x * PI/180;", "PI/180"},
      {"double a = x * std::numbers::pi / 360.0;", "pi / 360.0"},
      {"double a = -h * angles::PI / 12.0;", "PI / 12.0"},
      {"double a = m * angles::PI / 720.0 + s * angles::PI / 43200.0;", "PI / 720.0|PI / 43200.0"},
      {"double a = d * angles::PI / 10800.0;", "PI / 10800.0"},
      {"double a = r * 180.0 / angles::PI;", "180.0 / angles::PI"},
      {"double a = r * (43200.0 / angles::PI);", "43200.0 / angles::PI"},
      {"double a = r * 12.0 / M_PI;", "12.0 / M_PI"},
      {"double a = hours / 24.0, b = days * 24.0;", "/ 24.0|* 24.0"},
      {"long s = t % 86400; if (s >= 86400) s -= 86400;", "86400|86400|86400"},
      {"double a = s / 60.0 / 60.0;", "/ 60.0 / 60.0"},
      {"constexpr double kDeg = angles::RADIANS_PER_DEGREE;", "kDeg"},
      {"const double deg = RADIANS_PER_DEGREE;", "deg"},
      {"constexpr double RADIANS_PER_DEGREE = 0.5;", "RADIANS_PER_DEGREE"},
      {"constexpr double kDegreesToRadians = angles::RADIANS_PER_DEGREE;", "kDegreesToRadians"},
      {"constexpr double kListPrecision = angles::RADIANS_PER_ARCSECOND;", ""},  // a name of its role
      // No unit: other multiples of pi, whole 24s, a list of steps, a
      // derived constant, a longer number.
      {"double a = 2.0 / angles::PI, b = angles::PI / 2.0, c = angles::PI / 180e5;", ""},
      {"int a = size / 24, b = n * 24; double c = x / 24.5, d = x / 240.0;", ""},
      {"constexpr int kSteps[] = {3600, 86400, 172800};", ""},
      {"constexpr double kStep = 3.0 * angles::RADIANS_PER_DEGREE;", ""},
      {"long a = 864000, b = x86400, c = 186400;", ""},
      {"double a = angles::RADIANS_PER_HOUR / 60.0;", ""}};
  for (const auto& [code, expected] : cases) {
    std::string found;
    for (const UnitLiteral& u : unit_literals(code)) found += (found.empty() ? "" : "|") + u.literal;
    EXPECT_EQ(found, expected) << code;
  }
  // A marker excuses an expression as it does a number, and a marker with
  // an expression below it is not stale.
  std::vector<int> stale;
  EXPECT_TRUE(unit_literals("// not the unit: 24 hours of a clock face\nint a = h * 24.0;\n", &stale).empty());
  EXPECT_TRUE(stale.empty());
}

// Every unit constant is used by its name: fails once for each number that
// types one again, naming the file, the line and the name to use.
TEST(SourceRulesTest, NoSourceTypesAnAngleOrTimeUnitAgain) {
  const fs::path root = ZORVA_SOURCE_DIR;
  std::vector<std::string> folders;
  for (const auto& [library, level] : kLibraryLevels) folders.push_back(library);
  folders.insert(folders.end(), kOtherCode.begin(), kOtherCode.end());
  size_t files = 0;
  for (const std::string& folder : folders) {
    for (const std::string& file : sources_below(root, folder)) {
      if (kUnitHeaders.count(file)) continue;
      ++files;
      std::vector<int> stale;
      for (const UnitLiteral& u : unit_literals(testing_support::read_file((root / file).string()), &stale))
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
using PartPair = std::pair<std::string, std::string>;  // in name order

PartPair ordered(const std::string& a, const std::string& b) { return a < b ? PartPair{a, b} : PartPair{b, a}; }

std::string part_of(const std::string& library, const std::string& relative_path) {
  const size_t slash = relative_path.find('/', library.size() + 1);
  return slash == std::string::npos ? library : relative_path.substr(0, slash);
}

// The pairs of parts of a library that include each other.
std::set<PartPair> two_way_includes(const fs::path& root, const std::string& library) {
  static const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  std::set<PartPair> edges;  // (from, to)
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
  std::set<PartPair> pairs;
  for (const auto& [from, to] : edges)
    if (edges.count({to, from})) pairs.insert(ordered(from, to));
  return pairs;
}

// Whether name is a part of the library: "lib" or "lib/sub".
bool is_part_name(const std::string& library, const std::string& name) {
  return name == library ||
         (name.size() > library.size() + 1 && name.compare(0, library.size() + 1, library + "/") == 0 &&
          name.find('/', library.size() + 1) == std::string::npos);
}

// The item lines ("- ...") under the heading title of a library's
// README.md, up to the next heading; prose between the items is free.
// found (when given) tells whether the heading is there.
std::vector<std::string> readme_items(const fs::path& root, const std::string& library, const std::string& title,
                                      bool* found = nullptr) {
  static const std::regex any_heading(R"(^#+\s+(.*\S)\s*$)");
  std::vector<std::string> items;
  bool in_section = false;
  if (found) *found = false;
  for (const std::string& line : testing_support::read_lines((root / library / "README.md").string())) {
    std::smatch m;
    if (line.compare(0, 1, "#") == 0 && std::regex_match(line, m, any_heading)) {
      in_section = m[1] == title;
      if (in_section && found) *found = true;
    } else if (in_section && line.compare(0, 2, "- ") == 0) {
      items.push_back(line);
    }
  }
  return items;
}

// The pairs a library's README names under "Two-way includes"; a line of
// that section that is not "- lib/a <-> lib/b: reason" goes to bad_lines.
std::set<PartPair> named_two_way_includes(const fs::path& root, const std::string& library,
                                          std::vector<std::string>* bad_lines) {
  static const std::regex item(R"(^- (\S+) <-> (\S+): *(\S.*)$)");
  std::set<PartPair> named;
  for (const std::string& line : readme_items(root, library, "Two-way includes")) {
    std::smatch m;
    if (!std::regex_match(line, m, item) || !is_part_name(library, m[1]) || !is_part_name(library, m[2]) ||
        m[1] == m[2]) {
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
  const std::set<PartPair> named = named_two_way_includes(root, library, &bad_lines);
  const std::set<PartPair> found = two_way_includes(root, library);
  for (const PartPair& p : found)
    if (!named.count(p))
      faults.push_back(p.first + " and " + p.second + " include each other, and " + library +
                       "/README.md does not name them under \"Two-way includes\"");
  for (const PartPair& p : named)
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
            (std::set<PartPair>{{"lib", "lib/d"}, {"lib/a", "lib/b"}, {"lib/d", "lib/e"}}));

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
  for (const auto& [library, level] : kLibraryLevels) {
    ASSERT_TRUE(fs::is_directory(root / library)) << library;
    for (const std::string& fault : two_way_include_faults(root, library)) ADD_FAILURE() << fault;
  }
}

// ---- Floors -----------------------------------------------------------------
//
// Each library with subfolders names its floors in its README.md under the
// heading "Floors", from the bottom up, one line a floor:
//   - lib/a, lib/b: what they hold
// The library's own folder (the files directly in lib/) is the top floor
// unless a line names it.  Every subfolder with code lies on a floor, and
// every folder named there exists.  A folder includes and calls only the
// folders of lower floors, and a library only libraries of lower levels.  A
// call counts when the called name is declared in a header the calling file
// includes (directly or through other headers), the calling file does not
// define the name itself, and every definition of it lies above the caller.
// A member
// call (x.name(, x->name() of a name that the file sees as a table's slot (a
// function-pointer member) or as a pure virtual method runs through the
// registered table or the interface and does not count.  A header lies
// beside the code of its functions.  A README may name the tables through
// which a folder reaches upward under "Registered tables":
//   - lib/folder: TABLE_NAME: what fills it

// Words that a '(' follows without naming a function.
bool is_keyword(std::string_view word) {
  static const std::set<std::string_view> kKeywords = [] {
    static const std::string_view kWords =
        "if for while switch return sizeof alignof alignas decltype catch static_assert throw new delete case do "
        "else typeid noexcept defined assert static_cast reinterpret_cast const_cast dynamic_cast operator "
        "requires co_return co_await int void char bool double float long short unsigned signed auto "
        "__attribute__ explicit template typename const constexpr consteval volatile __asm__ asm";
    std::set<std::string_view> words;
    for (size_t start = 0; start < kWords.size();) {
      const size_t end = std::min(kWords.find(' ', start), kWords.size());
      words.insert(kWords.substr(start, end - start));
      start = end + 1;
    }
    return words;
  }();
  return kKeywords.count(word) > 0;
}

bool is_identifier(std::string_view token) {
  return !token.empty() && (std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_');
}

bool is_class_key(std::string_view token) {
  return token == "class" || token == "struct" || token == "union" || token == "enum";
}

// What one source says for the floors: its includes and the functions and
// other names it defines, declares and calls.
struct SourceScan {
  std::vector<std::string> includes;   // the quoted includes, as written
  std::set<std::string> defined;       // functions it defines for other files
  std::set<std::string> own;           // every function and lambda it defines, local ones too
  std::set<std::string> declared;      // functions it declares
  std::set<std::string> called;        // functions it calls or takes the address of
  std::set<std::string> member_calls;  // what it calls as x.name( or x->name(
  std::set<std::string> slots;         // function-pointer members and pure virtual methods it declares
  std::set<std::string> names;         // functions, types, aliases and variables it defines
};

// The tokens of code (comments, literals and preprocessor lines blanked):
// identifiers, numbers, the operators "::", "->", "&&", "||", "==", "!=",
// "<=", ">=" and single characters.
std::vector<std::string_view> tokens_of(const std::string& code) {
  std::vector<std::string_view> tokens;
  const auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    if (word_char(c)) {
      const bool number = std::isdigit(static_cast<unsigned char>(c));
      while (end < code.size() && (word_char(code[end]) || (number && (code[end] == '.' || code[end] == '\'')))) ++end;
    } else if (end < code.size()) {
      static const std::set<std::string_view> kPairs = {"::", "->", "&&", "||", "==", "!=", "<=", ">="};
      if (kPairs.count(std::string_view(code).substr(i, 2))) end = i + 2;
    }
    tokens.push_back(std::string_view(code).substr(i, end - i));
    i = end;
  }
  return tokens;
}

// The name a variable's declaration in tokens [from, end) gives it: its last
// identifier that is not a keyword and not followed by '(' or "::".
std::string declarator_before(const std::vector<std::string_view>& tokens, size_t from, size_t end) {
  for (size_t k = end; k > from; --k) {
    const std::string_view t = tokens[k - 1];
    const bool followed = k < end && (tokens[k] == "(" || tokens[k] == "::");
    if (is_identifier(t) && !is_keyword(t) && !followed) return std::string(t);
  }
  return "";
}

// The code of a source with its comments, literals and preprocessor lines
// blanked, line for line; includes gets the quoted includes, read from the
// raw lines, which code_lines() keeps in step column for column.
std::string code_without_directives(const std::string& text, std::vector<std::string>* includes) {
  const std::vector<CodeLine> lines = code_lines(text);
  std::string code;
  code.reserve(text.size());
  size_t raw_start = 0;
  bool continued = false;
  for (const CodeLine& line : lines) {
    size_t raw_end = text.find('\n', raw_start);
    if (raw_end == std::string::npos) raw_end = text.size();
    const size_t first = line.code.find_first_not_of(" \t");
    const bool directive = continued || (first != std::string::npos && line.code[first] == '#');
    if (directive) {
      const size_t word = line.code.find_first_not_of(" \t", first + 1);
      if (!continued && word != std::string::npos && line.code.compare(word, 7, "include") == 0) {
        const std::string_view raw = std::string_view(text).substr(raw_start, raw_end - raw_start);
        const size_t open = raw.find('"', word);
        const size_t close = open == std::string_view::npos ? open : raw.find('"', open + 1);
        if (close != std::string_view::npos) includes->emplace_back(raw.substr(open + 1, close - open - 1));
      }
      const size_t last = line.code.find_last_not_of(" \t\r");
      continued = last != std::string::npos && line.code[last] == '\\';
    } else {
      code += line.code;
    }
    code += '\n';
    raw_start = raw_end + 1;
  }
  return code;
}

// What a source defines, declares and calls, read from its tokens with a
// stack of the braces it stands in: a namespace, an anonymous namespace, a
// class or a body (of a function, a lambda or an initializer).
SourceScan scan_source(const std::string& text) {
  SourceScan scan;
  const std::string code = code_without_directives(text, &scan.includes);
  const std::vector<std::string_view> tokens = tokens_of(code);
  enum Kind { NAMESPACE, ANONYMOUS, CLASS, BODY };
  std::vector<Kind> stack;
  int bodies = 0, anonymous = 0, classes = 0;
  size_t boundary = 0;  // the first token of the current statement
  const auto has = [&](size_t from, size_t to, std::string_view token) {
    return std::find(tokens.begin() + from, tokens.begin() + to, token) != tokens.begin() + to;
  };
  // The first '=' of tokens [from, to) outside brackets, or to.
  const auto first_equals = [&](size_t from, size_t to) {
    int depth = 0;
    for (size_t j = from; j < to; ++j) {
      depth += tokens[j] == "(" ? 1 : tokens[j] == ")" ? -1 : 0;
      if (depth == 0 && tokens[j] == "=") return j;
    }
    return to;
  };
  // A name that follows '.' or '->' is called as a member.
  const auto member = [&](size_t k) { return k > 0 && (tokens[k - 1] == "." || tokens[k - 1] == "->"); };
  // Calls and addresses taken at token k.
  const auto note_use = [&](size_t k) {
    const std::string_view t = tokens[k];
    if (t == "&" && k + 1 < tokens.size() && is_identifier(tokens[k + 1])) {
      // An address, not a bitwise and or a reference type: what comes before
      // is an operator, a bracket or "return".
      const std::string_view before = k > 0 ? tokens[k - 1] : std::string_view("(");
      const bool operand =
          (is_identifier(before) && before != "return") || before == ")" || before == "]" || before == ">";
      if (operand) return;
      size_t last = k + 1;
      while (last + 2 < tokens.size() && tokens[last + 1] == "::" && is_identifier(tokens[last + 2])) last += 2;
      if (!is_keyword(tokens[last])) scan.called.emplace(tokens[last]);
    } else if (is_identifier(t) && k + 1 < tokens.size() && tokens[k + 1] == "(" && !is_keyword(t)) {
      (member(k) ? scan.member_calls : scan.called).emplace(t);
    }
  };
  for (size_t k = 0; k < tokens.size(); ++k) {
    const std::string_view t = tokens[k];
    // A lambda kept in a variable is the file's own name.
    if (is_identifier(t) && k + 2 < tokens.size() && tokens[k + 1] == "=" && tokens[k + 2] == "[") scan.own.emplace(t);
    if (t == "{") {
      Kind kind = BODY;  // every brace inside a body opens a body
      if (bodies > 0) {
      } else if (has(boundary, k, "namespace")) {
        kind = tokens[k - 1] == "namespace" ? ANONYMOUS : NAMESPACE;
      } else if (k == boundary + 1 && tokens[boundary] == "extern") {
        kind = NAMESPACE;  // extern "C" {
      } else if (std::any_of(tokens.begin() + boundary, tokens.begin() + k, is_class_key) && !has(boundary, k, "(") &&
                 !has(boundary, k, "=")) {
        kind = CLASS;
        size_t key = k;
        while (key > boundary && !is_class_key(tokens[key - 1])) --key;
        if (key < k && is_identifier(tokens[key]) && !is_class_key(tokens[key])) scan.names.emplace(tokens[key]);
      } else {
        // A function's body, or the braces of a variable's initializer.
        const size_t equals = first_equals(boundary, k);
        if (equals < k) {
          const std::string name = declarator_before(tokens, boundary, equals);
          if (!name.empty()) scan.names.insert(name);
        }
        for (size_t j = boundary; j + 1 < equals; ++j) {
          if (!is_identifier(tokens[j]) || tokens[j + 1] != "(") continue;
          if (tokens[j] == "operator") break;
          if (is_keyword(tokens[j])) continue;
          const std::string name(tokens[j]);
          const bool qualified = j > boundary && tokens[j - 1] == "::";
          const bool is_static = has(boundary, j, "static");
          scan.own.insert(name);
          scan.names.insert(name);
          if (!(anonymous > 0 || (is_static && classes == 0 && !qualified))) scan.defined.insert(name);
          break;
        }
      }
      stack.push_back(kind);
      bodies += kind == BODY;
      anonymous += kind == ANONYMOUS;
      classes += kind == CLASS;
      boundary = k + 1;
      continue;
    }
    if (t == "}") {
      if (!stack.empty()) {
        bodies -= stack.back() == BODY;
        anonymous -= stack.back() == ANONYMOUS;
        classes -= stack.back() == CLASS;
        stack.pop_back();
      }
      boundary = k + 1;
      continue;
    }
    if (bodies > 0) {
      note_use(k);
      continue;
    }
    if (t == ":" && k > 0 &&
        (tokens[k - 1] == "public" || tokens[k - 1] == "private" || tokens[k - 1] == "protected" ||
         tokens[k - 1] == "slots" || tokens[k - 1] == "signals" || tokens[k - 1] == "Q_SLOTS" ||
         tokens[k - 1] == "Q_SIGNALS")) {
      boundary = k + 1;
      continue;
    }
    if (t != ";") continue;
    // A declaration outside any body.
    const size_t from = boundary;
    boundary = k + 1;
    if (from == k) continue;
    if (tokens[from] == "using") {
      if (k - from >= 3 && tokens[from + 2] == "=") scan.names.emplace(tokens[from + 1]);
      continue;
    }
    if (tokens[from] == "typedef") {
      for (size_t j = from + 1; j < k; ++j)
        if (is_identifier(tokens[j]) && (tokens[j - 1] == "*" || j + 1 == k)) scan.names.emplace(tokens[j]);
      continue;
    }
    const size_t equals = first_equals(from, k);
    for (size_t j = from; j + 4 < k; ++j)
      if (tokens[j] == "(" && tokens[j + 1] == "*" && is_identifier(tokens[j + 2]) && tokens[j + 3] == ")" &&
          tokens[j + 4] == "(")
        scan.slots.emplace(tokens[j + 2]);
    size_t name = k;
    for (size_t j = from; j + 1 < equals; ++j)
      if (is_identifier(tokens[j]) && tokens[j + 1] == "(" && !is_keyword(tokens[j])) {
        name = j;
        break;
      }
    if (name < k) {
      // "= 0", "= delete" and "= default" declare no function to write.
      const bool unwritten = equals + 2 == k && (tokens[equals + 1] == "0" || tokens[equals + 1] == "delete" ||
                                                 tokens[equals + 1] == "default");
      if (!unwritten) scan.declared.emplace(tokens[name]);
      if (unwritten && tokens[equals + 1] == "0") scan.slots.emplace(tokens[name]);
      continue;
    }
    // A variable; what its initializer calls counts as a call.
    if (tokens[from] != "extern") {
      const std::string variable = declarator_before(tokens, from, equals);
      if (!variable.empty()) scan.names.insert(variable);
    }
    for (size_t j = equals; j < k; ++j) note_use(j);
  }
  return scan;
}

// One source of a library, placed on its floor.
struct FloorSource {
  std::string path;     // relative to the root
  std::string library;  // "engine"
  std::string part;     // "engine/sky", or "engine" for the files directly in it
  SourceScan scan;
  std::vector<size_t> includes;  // the scanned sources it includes
};

// The floors a library's README names: each part's floor from 0 at the
// bottom.  Faults of the section go to faults.
std::map<std::string, int> named_floors(const fs::path& root, const std::string& library,
                                        const std::set<std::string>& parts, std::vector<std::string>* faults) {
  static const std::regex item(R"(^- ([^:]+): *(\S.*)$)");
  const std::string readme = library + "/README.md";
  std::map<std::string, int> floors;
  bool found = false;
  int floor = 0;
  for (const std::string& line : readme_items(root, library, "Floors", &found)) {
    std::smatch m;
    if (!std::regex_match(line, m, item)) {
      faults->push_back(readme + ": not a \"- " + library + "/a, " + library +
                        "/b: what they hold\" line under \"Floors\": " + line);
      continue;
    }
    const std::string folders = m[1];
    for (size_t start = 0; start <= folders.size();) {
      size_t comma = folders.find(',', start);
      if (comma == std::string::npos) comma = folders.size();
      std::string folder = folders.substr(start, comma - start);
      folder.erase(0, folder.find_first_not_of(' '));
      folder.erase(folder.find_last_not_of(' ') + 1);
      start = comma + 1;
      if (!is_part_name(library, folder)) {
        faults->push_back(readme + ": \"" + folder + "\" under \"Floors\" is no folder of " + library);
      } else if (floors.count(folder)) {
        faults->push_back(readme + ": \"Floors\" names " + folder + " twice");
      } else {
        if (folder != library && !fs::is_directory(root / folder))
          faults->push_back(readme + ": \"Floors\" names " + folder + ", which does not exist");
        floors[folder] = floor;
      }
    }
    ++floor;
  }
  const bool subfolders = std::any_of(parts.begin(), parts.end(), [&](const std::string& p) { return p != library; });
  if (!found && subfolders)
    faults->push_back(readme + ": no \"Floors\" section, though " + library + " has subfolders");
  if (!found) return floors;
  if (!floors.count(library)) floors[library] = floor;  // the library's own folder on top
  for (const std::string& part : parts)
    if (!floors.count(part)) faults->push_back(readme + ": " + part + " lies on no floor of the \"Floors\" section");
  return floors;
}

// Faults of the tables a library's README names under "Registered tables":
// each must be a name that the folder's code defines.
void check_registered_tables(const fs::path& root, const std::string& library,
                             const std::map<std::string, std::set<std::string>>& names_of_part,
                             std::vector<std::string>* faults) {
  static const std::regex item(R"(^- (\S+): ([A-Za-z_]\w*): *(\S.*)$)");
  const std::string readme = library + "/README.md";
  for (const std::string& line : readme_items(root, library, "Registered tables")) {
    std::smatch m;
    if (!std::regex_match(line, m, item)) {
      faults->push_back(readme + ": not a \"- " + library +
                        "/folder: TABLE_NAME: what fills it\" line under \"Registered tables\": " + line);
      continue;
    }
    const auto part = names_of_part.find(m[1]);
    if (part == names_of_part.end())
      faults->push_back(readme + ": \"Registered tables\" names " + std::string(m[2]) + " in " + std::string(m[1]) +
                        ", which is no folder of " + library + " with code");
    else if (!part->second.count(m[2]))
      faults->push_back(readme + ": \"Registered tables\" names " + std::string(m[2]) + " in " + std::string(m[1]) +
                        ", whose code defines no " + std::string(m[2]));
  }
}

// Every fault of the floors in the libraries below root, one line each, in
// order.  levels: the libraries with their levels.
std::vector<std::string> floor_faults(const fs::path& root, const std::map<std::string, int>& levels) {
  std::vector<std::string> faults;
  std::vector<FloorSource> sources;
  std::map<std::string, size_t> index;
  for (const auto& [library, level] : levels) {
    for (const std::string& file : sources_below(root, library)) {
      index[file] = sources.size();
      sources.push_back(
          {file, library, part_of(library, file), scan_source(testing_support::read_file((root / file).string())), {}});
    }
  }
  // The floor of each part; a part off every floor takes part in no rule
  // (its README says so already).
  std::map<std::string, int> floor_of;
  for (const auto& [library, level] : levels) {
    std::set<std::string> parts;
    std::map<std::string, std::set<std::string>> names_of_part;
    for (const FloorSource& s : sources)
      if (s.library == library) {
        parts.insert(s.part);
        names_of_part[s.part].insert(s.scan.names.begin(), s.scan.names.end());
      }
    for (const auto& [part, floor] : named_floors(root, library, parts, &faults)) floor_of[part] = floor;
    check_registered_tables(root, library, names_of_part, &faults);
  }
  for (FloorSource& s : sources)
    for (const std::string& include : s.scan.includes) {
      const auto found = index.find(include);
      if (found != index.end()) s.includes.push_back(found->second);
    }

  // Why code of part `to` is not below code of part `from`, or "" when it is.
  const auto not_below = [&](const FloorSource& from, const FloorSource& to) -> std::string {
    if (from.library != to.library) {
      const int a = levels.at(from.library), b = levels.at(to.library);
      if (b < a) return "";
      return b > a ? to.library + " is a library above " + from.library
                   : to.library + " and " + from.library + " are libraries of one level";
    }
    if (from.part == to.part || !floor_of.count(from.part) || !floor_of.count(to.part)) return "";
    const int a = floor_of.at(from.part), b = floor_of.at(to.part);
    if (b < a) return "";
    return (b > a ? to.part + " lies on a floor above " + from.part : to.part + " shares the floor of " + from.part) +
           " (" + from.library + "/README.md, \"Floors\")";
  };

  // Where each name is defined for other files, and which files declare or
  // define it.
  std::map<std::string, std::vector<size_t>> definers, mentioners, slot_holders;
  for (size_t i = 0; i < sources.size(); ++i) {
    for (const std::string& name : sources[i].scan.slots) slot_holders[name].push_back(i);
    for (const std::string& name : sources[i].scan.defined) definers[name].push_back(i);
    for (const std::string& name : sources[i].scan.declared) mentioners[name].push_back(i);
    for (const std::string& name : sources[i].scan.own)
      if (!sources[i].scan.declared.count(name)) mentioners[name].push_back(i);
  }

  std::vector<char> reached(sources.size());
  std::vector<size_t> stack;
  for (size_t i = 0; i < sources.size(); ++i) {
    const FloorSource& s = sources[i];
    // a. the includes
    for (size_t target : s.includes) {
      const std::string why = not_below(s, sources[target]);
      if (!why.empty()) faults.push_back(s.path + ": includes " + sources[target].path + ": " + why);
    }
    // b. the calls, through the headers this file includes
    std::fill(reached.begin(), reached.end(), 0);
    stack.assign(s.includes.begin(), s.includes.end());
    while (!stack.empty()) {
      const size_t next = stack.back();
      stack.pop_back();
      if (reached[next]) continue;
      reached[next] = 1;
      stack.insert(stack.end(), sources[next].includes.begin(), sources[next].includes.end());
    }
    // A member call x.name( counts unless name is a slot of a table or a
    // pure virtual method that this file sees: then it runs through the
    // table or the interface.
    std::set<std::string> calls = s.scan.called;
    for (const std::string& name : s.scan.member_calls) {
      const std::vector<size_t>& tables = slot_holders[name];
      const bool slot = s.scan.slots.count(name) ||
                        std::any_of(tables.begin(), tables.end(), [&](size_t h) { return reached[h] != 0; });
      if (!slot) calls.insert(name);
    }
    for (const std::string& name : calls) {
      if (s.scan.own.count(name)) continue;
      const auto defs = definers.find(name);
      if (defs == definers.end()) continue;
      std::set<std::string> whys;
      for (size_t d : defs->second) whys.insert(not_below(s, sources[d]));
      if (whys.count("")) continue;
      const std::vector<size_t>& heard = mentioners[name];
      if (std::none_of(heard.begin(), heard.end(), [&](size_t h) { return reached[h] != 0; })) continue;
      std::string where, why;
      for (size_t d : defs->second) where += (where.empty() ? "" : ", ") + sources[d].path;
      for (const std::string& w : whys) why += (why.empty() ? "" : "; ") + w;
      faults.push_back(s.path + ": calls " + name + ", written only in " + where + ": " + why);
    }
    // c. the functions a header declares
    if (!s.path.ends_with(".h")) continue;
    for (const std::string& name : s.scan.declared) {
      if (s.scan.own.count(name)) continue;
      const auto defs = definers.find(name);
      if (defs == definers.end()) continue;
      std::string where;
      bool beside = false;
      for (size_t d : defs->second) {
        if (!sources[d].path.ends_with(".cpp")) continue;
        beside = beside || sources[d].part == s.part;
        where += (where.empty() ? "" : ", ") + sources[d].path;
      }
      if (!where.empty() && !beside)
        faults.push_back(s.path + ": declares " + name + ", written only in " + where +
                         ": a header lies in the folder of its code");
    }
  }
  std::sort(faults.begin(), faults.end());
  return faults;
}

TEST(SourceRulesTest, ScannerTellsDefinitionsDeclarationsAndCallsApart) {
  const SourceScan scan = scan_source(
      "#include \"lib/a.h\"  // the include\n"
      "#define CALLS_IN_A_MACRO() hidden_in_macro(); \\\n  more_in_macro()\n"
      "extern \"C\" { int c_entry(int); }\n"
      "namespace outer { int in_namespace() { return from_body(1); } }\n"
      "namespace { int anonymous() { return 0; } }\n"
      "static int file_local() { return 0; }\n"
      "struct SHAPE {\n"
      "  static int make() { return inline_call(); }\n"
      "  virtual int area() const = 0;\n"
      "  SHAPE() = default;\n"
      "  int (*slot)(int);\n"
      "  int member(int a = default_argument());\n"
      " public:\n"
      "  bool operator==(const SHAPE& o) const { return compare(o); }\n"
      "};\n"
      "using HOOK = void (*)(int);\n"
      "typedef int (*OLD_HOOK)(int);\n"
      "int SHAPE::member(int a) { return a & masked + helper(&address_of) + x.table_slot(1) + p->other_slot(); }\n"
      "const int kCount = count_of(\"not_a_call()\");  // not_in_comment()\n"
      "int (*const kTable[])() = {&in_table, nullptr};\n"
      "int lambda_host() { auto step = [](int v) { return v; }; const SHAPE& ref = get(); return step(2); }\n");
  EXPECT_EQ(scan.includes, (std::vector<std::string>{"lib/a.h"}));
  EXPECT_EQ(scan.defined, (std::set<std::string>{"in_namespace", "lambda_host", "make", "member"}));
  EXPECT_EQ(scan.own, (std::set<std::string>{"anonymous", "file_local", "in_namespace", "lambda_host", "make", "member",
                                             "step"}));
  EXPECT_EQ(scan.declared, (std::set<std::string>{"c_entry", "member"}));
  EXPECT_EQ(scan.slots, (std::set<std::string>{"area", "slot"}));
  EXPECT_EQ(scan.member_calls, (std::set<std::string>{"other_slot", "table_slot"}));
  EXPECT_EQ(scan.called, (std::set<std::string>{"address_of", "compare", "count_of", "from_body", "get", "helper",
                                                "in_table", "inline_call", "step"}));
  for (const char* name : {"SHAPE", "HOOK", "OLD_HOOK", "kCount", "kTable", "member"})
    EXPECT_TRUE(scan.names.count(name)) << name;
}

// A small tree of four libraries: low (level 0), lib and side (level 1),
// top (level 2).  lib has the floors base < mid, twin < high, with its root
// on top, and one of each fault; the comments say which lines hold none.
TEST(SourceRulesTest, FloorFaultsAreFoundInIncludesCallsHeadersAndReadmes) {
  testing_support::TempDir dir;
  dir.write("low/low.h", "#pragma once\nint low_value();\n");
  dir.write("low/low.cpp", "#include \"low/low.h\"\nint low_value() { return 1; }\n");
  dir.write("side/side.h", "#pragma once\nint side_value();\n");
  dir.write("side/side.cpp",
            "#include \"side/side.h\"\n#include \"side/extra/extra.h\"\nint side_value() { return 2; }\n");
  // side's README puts its own folder at the bottom.
  dir.write("side/README.md", "## Floors\n\n- side: the root, at the bottom\n- side/extra: above the root\n");
  dir.write("side/extra/extra.h", "#pragma once\n#include \"side/side.h\"\n");
  dir.write("top/sub/top.h", "#pragma once\nint top_value();\n");
  dir.write("top/sub/top.cpp", "#include \"top/sub/top.h\"\nint top_value() { return 3; }\n");
  dir.write("lib/README.md",
            "# lib\n\n## Floors\n\n"
            "- lib/base: the base\n"
            "- lib/mid, lib/twin: two folders of one floor\n"
            "- lib/high: above them\n"
            "- lib/gone: planned\n"
            "- lib/base: again\n"
            "- lib/mid lib/twin\n"
            "- other/x: another library's\n\n"
            "## Registered tables\n\n"
            "- lib/base: BASE_TABLE: lib/high fills it\n"
            "- lib/base: HIGH_HOOK: lib/high registers it\n"
            "- lib/base: NO_SUCH_TABLE: nobody\n"
            "- lib/nowhere: BASE_TABLE: no such folder\n"
            "- lib/base BASE_TABLE\n\n"
            "## Two-way includes\n\n- lib/base <-> lib/mid: another rule's\n");
  dir.write("lib/base/base.h",
            "#pragma once\n"
            "struct BASE_TABLE {\n  int (*high_value)();\n};\n"
            "extern BASE_TABLE base_table;\n"
            "using HIGH_HOOK = void (*)(int);\n"
            "int base_value();\n"
            "int high_value();\n"  // written above: a fault
            "int quiet();\n"       // written above as a static function only: none
            "int hidden();\n"      // written above in an anonymous namespace only: none
            "int both();\n"        // written here and above: none
            "class Painter {\n public:\n  virtual ~Painter() = default;\n  virtual int paint() = 0;\n};\n"
            "class Engine {\n public:\n  int run();\n};\n");  // run written above: a fault
  dir.write("lib/base/base.cpp",
            "#include \"lib/base/base.h\"\n"
            "#include \"lib/mid/mid.h\"\n"
            "#include \"low/low.h\"\n"
            "// #include \"lib/high/high.h\"\n"
            "BASE_TABLE base_table = {nullptr};\n"
            "int both() { return 2; }\n"
            "int base_value() {\n"
            "  // high_value(); in a comment\n"
            "  const char* text = \"high_value()\";\n"
            "  int sum = low_value() + both() + quiet() + hidden();\n"
            "  return sum + high_value() + mid_value();\n"
            "}\n"
            "int paint_with(Painter* painter) { return painter->paint(); }\n"
            "int go(Engine& engine) { return engine.run(); }\n");
  dir.write("lib/base/through_table.cpp",  // through the table's slot: none
            "#include \"lib/base/base.h\"\n"
            "int through_table() {\n  BASE_TABLE* table = &base_table;\n"
            "  return base_table.high_value() + table->high_value();\n}\n");
  dir.write("lib/base/table.cpp",
            "#include \"lib/base/base.h\"\n"
            "namespace {\nint (*const kEntries[])() = {&high_value, &base_value};\n}\n");
  dir.write("lib/base/lambda.cpp",
            "#include \"lib/base/base.h\"\n"
            "int lambda_user() {\n  auto high_value = [] { return 3; };\n  return high_value();\n}\n");
  dir.write("lib/base/own.cpp",
            "#include \"lib/base/base.h\"\n"
            "static int high_value() { return 4; }\nint own_user() { return high_value(); }\n");
  dir.write("lib/base/lonely.cpp", "int lonely() { return mid_value(); }\n");  // no header of it included
  dir.write("lib/mid/mid.h", "#pragma once\n#include \"lib/twin/twin.h\"\nint mid_value();\n");
  dir.write("lib/mid/mid.cpp",
            "#include \"lib/mid/mid.h\"\n#include \"lib/base/base.h\"\n#include \"side/side.h\"\n"
            "#include \"top/sub/top.h\"\n#include \"low/low.h\"\n"
            "int mid_value() { return twin_value() + side_value() + top_value() + low_value() + base_value(); }\n");
  dir.write("lib/twin/twin.h", "#pragma once\nint twin_value();\n");
  dir.write("lib/twin/twin.cpp", "#include \"lib/twin/twin.h\"\nint twin_value() { return 5; }\n");
  dir.write("lib/high/high.h", "#pragma once\nint high_value();\n");
  dir.write(
      "lib/high/high.cpp",
      "#include \"lib/high/high.h\"\n#include \"lib/base/base.h\"\n#include \"lib/mid/mid.h\"\n"
      "int high_value() { return mid_value() + base_value(); }\n"
      "static int quiet() { return 5; }\n"
      "namespace {\nint hidden() { return 6; }\n}  // namespace\n"
      "int both() { return 7; }\n"
      "class HighPainter : public Painter {\n public:\n  int paint() override { return quiet() + hidden(); }\n};\n"
      "int Engine::run() { return 8; }\n");
  dir.write("lib/high/deep/more.cpp", "#include \"lib/high/high.h\"\nint more() { return high_value(); }\n");
  dir.write("lib/stray/stray.cpp", "#include \"lib/high/high.h\"\nint stray() { return high_value(); }\n");
  dir.write("lib/root.cpp",
            "#include \"lib/high/high.h\"\n#include \"lib/twin/twin.h\"\n#include \"lib/base/base.h\"\n"
            "void register_tables() { base_table.high_value = &high_value; }\n"
            "int root_value() { return high_value() + twin_value(); }\n");

  const std::string floors = " (lib/README.md, \"Floors\")";
  const std::vector<std::string> expected = {
      "lib/README.md: \"Floors\" names lib/base twice",
      "lib/README.md: \"Floors\" names lib/gone, which does not exist",
      "lib/README.md: \"Registered tables\" names BASE_TABLE in lib/nowhere, which is no folder of lib with code",
      "lib/README.md: \"Registered tables\" names NO_SUCH_TABLE in lib/base, whose code defines no NO_SUCH_TABLE",
      "lib/README.md: \"other/x\" under \"Floors\" is no folder of lib",
      "lib/README.md: lib/stray lies on no floor of the \"Floors\" section",
      "lib/README.md: not a \"- lib/a, lib/b: what they hold\" line under \"Floors\": - lib/mid lib/twin",
      "lib/README.md: not a \"- lib/folder: TABLE_NAME: what fills it\" line under \"Registered tables\": "
      "- lib/base BASE_TABLE",
      "lib/base/base.cpp: calls high_value, written only in lib/high/high.cpp: lib/high lies on a floor above "
      "lib/base" +
          floors,
      "lib/base/base.cpp: calls mid_value, written only in lib/mid/mid.cpp: lib/mid lies on a floor above lib/base" +
          floors,
      "lib/base/base.cpp: calls run, written only in lib/high/high.cpp: lib/high lies on a floor above lib/base" +
          floors,
      "lib/base/base.cpp: includes lib/mid/mid.h: lib/mid lies on a floor above lib/base" + floors,
      "lib/base/base.h: declares high_value, written only in lib/high/high.cpp: a header lies in the folder of its "
      "code",
      "lib/base/base.h: declares run, written only in lib/high/high.cpp: a header lies in the folder of its code",
      "lib/base/table.cpp: calls high_value, written only in lib/high/high.cpp: lib/high lies on a floor above "
      "lib/base" +
          floors,
      "lib/mid/mid.cpp: calls side_value, written only in side/side.cpp: side and lib are libraries of one level",
      "lib/mid/mid.cpp: calls top_value, written only in top/sub/top.cpp: top is a library above lib",
      "lib/mid/mid.cpp: calls twin_value, written only in lib/twin/twin.cpp: lib/twin shares the floor of lib/mid" +
          floors,
      "lib/mid/mid.cpp: includes side/side.h: side and lib are libraries of one level",
      "lib/mid/mid.cpp: includes top/sub/top.h: top is a library above lib",
      "lib/mid/mid.h: includes lib/twin/twin.h: lib/twin shares the floor of lib/mid" + floors,
      "side/side.cpp: includes side/extra/extra.h: side/extra lies on a floor above side (side/README.md, \"Floors\")",
      "top/README.md: no \"Floors\" section, though top has subfolders"};
  EXPECT_EQ(floor_faults(dir.path(), {{"low", 0}, {"lib", 1}, {"side", 1}, {"top", 2}}), expected);
}

// Fails once, listing every fault of the floors one line each: run
// --gtest_filter=SourceRulesTest.EveryLibraryKeepsItsFloors to read them alone.
TEST(SourceRulesTest, EveryLibraryKeepsItsFloors) {
  const fs::path root = ZORVA_SOURCE_DIR;
  size_t files = 0;
  for (const auto& [library, level] : kLibraryLevels) {
    ASSERT_TRUE(fs::is_directory(root / library)) << library;
    files += sources_below(root, library).size();
  }
  EXPECT_GT(files, 400u);
  const std::vector<std::string> faults = floor_faults(root, kLibraryLevels);
  std::string list;
  for (const std::string& fault : faults) list += "  " + fault + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults of the floors:\n" << list;
}

// ---- Type names -------------------------------------------------------------
//
// A type is named in words (ChartInfo, OutputDevice); UPPER_CASE is for the
// constants and enumerators a header shares.  A type name counts as
// UPPER_CASE when it has two characters or more and no small letter (a
// template parameter of one letter, T or N, is no such name).

bool is_upper_case_name(std::string_view name) {
  return name.size() > 1 && std::isupper(static_cast<unsigned char>(name[0])) &&
         std::none_of(name.begin(), name.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
}

// The UPPER_CASE type names that code defines or names as a type, as
// "line: name": after struct, class, union and enum (an enum class too),
// before the '=' of a using alias, at the end of a typedef, and as a
// template parameter after typename or class.
std::vector<std::string> upper_case_type_names(const std::string& text) {
  std::vector<std::string> includes;
  const std::string code = code_without_directives(text, &includes);
  std::vector<std::string> found;
  std::vector<std::string_view> tokens;
  std::vector<int> line_of;
  int line = 1;
  size_t at = 0;
  for (const std::string_view token : tokens_of(code)) {
    const size_t offset = static_cast<size_t>(token.data() - code.data());
    line += static_cast<int>(std::count(code.begin() + static_cast<std::ptrdiff_t>(at),
                                        code.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    at = offset;
    tokens.push_back(token);
    line_of.push_back(line);
  }
  auto take = [&](size_t k) {
    // A class key may be followed by alignas(...) or [[...]] before the name.
    while (k < tokens.size() && (tokens[k] == "alignas" || tokens[k] == "[")) {
      const std::string_view open = tokens[k] == "[" ? "[" : "(", close = open == "[" ? "]" : ")";
      int depth = 0;
      for (++k; k < tokens.size(); ++k) {
        if (tokens[k] == open) ++depth;
        if (tokens[k] == close && --depth <= 0) break;
      }
      k += open == "[" ? 2 : 1;
    }
    if (k < tokens.size() && is_upper_case_name(tokens[k]))
      found.push_back(std::to_string(line_of[k]) + ": " + std::string(tokens[k]));
  };
  for (size_t k = 0; k < tokens.size(); ++k) {
    const std::string_view t = tokens[k];
    if (t == "enum" && k + 1 < tokens.size() && (tokens[k + 1] == "class" || tokens[k + 1] == "struct")) {
      take(k + 2);
      ++k;
    } else if (is_class_key(t) || t == "typename") {
      const bool parameter = t == "typename" || t == "class";
      const bool named = k + 2 < tokens.size() && tokens[k + 2] != "::";
      if (!parameter || named) take(k + 1);
    } else if (t == "using" && k + 2 < tokens.size() && tokens[k + 2] == "=") {
      take(k + 1);
    } else if (t == "typedef") {
      size_t end = k + 1;
      while (end < tokens.size() && tokens[end] != ";") ++end;
      const std::string name = declarator_before(tokens, k + 1, end);
      for (size_t j = end; j > k + 1; --j)
        if (tokens[j - 1] == name) {
          take(j - 1);
          break;
        }
    }
  }
  return found;
}

TEST(SourceRulesTest, UpperCaseTypeNamesAreFoundWhereverATypeIsNamed) {
  const std::string code =
      "struct OLD_RECORD { int x; };\n"
      "enum class OLD_KIND : int { FIRST, SECOND };\n"
      "enum OLD_PLAIN { THIRD };\n"
      "using OLD_ALIAS = int;\n"
      "typedef unsigned (*OLD_HOOK)(int);\n"
      "template <typename OLD_PARAM, class T, size_t N> void f(struct OLD_NAMED* p);\n"
      "class OLD_CLASS;\n"
      "struct alignas(64) OLD_ALIGNED { int x; };\n"
      "struct [[nodiscard]] OLD_MARKED {};\n"
      "// struct IN_A_COMMENT {};\n"
      "const char* s = \"struct IN_A_STRING {}\";\n"
      "#define IN_A_MACRO struct IN_A_MACRO_TYPE\n"
      "struct ChartInfo { int FIELD_LIKE; };\n"
      "constexpr int SHARED_CONSTANT = 3;\n"
      "using ShortName = std::vector<int>;\n"
      "template <typename Draw> typename Draw::RESULT g(Draw);\n"
      "enum class FaultKind { NONE, FORM };\n";
  const std::vector<std::string> expected = {"1: OLD_RECORD",  "2: OLD_KIND",  "3: OLD_PLAIN", "4: OLD_ALIAS",
                                             "5: OLD_HOOK",    "6: OLD_PARAM", "6: OLD_NAMED", "7: OLD_CLASS",
                                             "8: OLD_ALIGNED", "9: OLD_MARKED"};
  EXPECT_EQ(upper_case_type_names(code), expected);
}

// Fails once, listing every UPPER_CASE type name of the code, one line each.
TEST(SourceRulesTest, EveryTypeIsNamedInWords) {
  const fs::path root = ZORVA_SOURCE_DIR;
  std::vector<std::string> folders = kOtherCode;
  folders.push_back("tests");
  for (const auto& [library, level] : kLibraryLevels) folders.push_back(library);
  std::string list;
  size_t files = 0, faults = 0;
  for (const std::string& folder : folders)
    for (const std::string& file : sources_below(root, folder)) {
      ++files;
      for (const std::string& name : upper_case_type_names(testing_support::read_file((root / file).string()))) {
        list += "  " + file + ":" + name + "\n";
        ++faults;
      }
    }
  EXPECT_GT(files, 800u);
  EXPECT_EQ(faults, 0u) << "types named in UPPER_CASE, which is for shared constants:\n" << list;
}

}  // namespace
