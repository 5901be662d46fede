// Reads the program's code for the language texts it asks for and checks
// them against the English language file data/text/strings.dat: every text
// used exists, no line is longer than a language file allows, and a text
// used as a format carries exactly the conversions its callers pass.  A
// text named in engine/text/text_ids.txt (TEXT_NAME, or TEXT_NAME_FIRST and
// TEXT_NAME_LAST for a run) is used wherever the code names it; the table
// holds only names the code uses, of texts the English file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// One number that a piece of code asks for. A run of texts gives one record for each of its
// numbers, and nothing removes duplicates, so the same number may turn up many times from several
// places.
struct TextUse {
  int number;
  // Set for format_text calls alone; the conversions are compared with the text only when this is
  // true.
  bool is_format;
  // The literal as the source spells it, escapes not decoded. It stays empty when the argument
  // after the text is not a string literal.
  std::string conversions;  // of a format_text call
  std::string where;
};

// The named texts of engine/text/text_ids.txt: each identifier the code may
// use (TEXT_NAME, or TEXT_NAME_FIRST and TEXT_NAME_LAST of a run) with the
// numbers it stands for.
struct TextId {
  // Both ends are inclusive, and the _FIRST and the _LAST identifier of a run each carry the whole
  // run, so either one can stand for all its texts.
  int first;
  int last;
  // Ties the two identifiers of a run back to their one table row, so that using either marks the
  // row as used.
  std::string table_name;  // NAME, as the table writes it
};
using TextIds = std::map<std::string, TextId>;

// Reads a table of named texts; a line it cannot read is returned in `bad`.
TextIds parse_text_ids(const std::vector<std::string>& lines, std::vector<std::string>& bad) {
  TextIds ids;
  // "PROMPT 12" leaves the third group unmatched and "MONTHS 20-22" fills it. Nothing but blanks
  // may follow the numbers, so a remark behind an entry makes the line unreadable.
  static const std::regex entry(R"(^\s*([A-Z][A-Z0-9_]*)\s+(\d+)(?:\s*-\s*(\d+))?\s*$)");
  static const std::regex blank(R"(^\s*(#.*)?$)");
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, blank)) continue;
    if (!std::regex_match(line, m, entry)) {
      bad.push_back(line);
      continue;
    }
    const std::string name = m[1];
    const int first = std::stoi(m[2]);
    if (m[3].matched) {
      const int last = std::stoi(m[3]);
      // "MONTHS 20-22" becomes TEXT_MONTHS_FIRST and TEXT_MONTHS_LAST, both holding {20, 22,
      // "MONTHS"}. A plain TEXT_MONTHS is not entered, so code using it would be reported as
      // naming an unknown text.
      ids["TEXT_" + name + "_FIRST"] = {first, last, name};
      ids["TEXT_" + name + "_LAST"] = {first, last, name};
    } else {
      ids["TEXT_" + name] = {first, first, name};
    }
  }
  return ids;
}

// What a scan of code finds besides the uses by number: the TEXT_ names it
// uses (table names and others alike) and those it declares itself (text
// roles, flags and sizes of its own such as TEXT_LINE_LIMIT).
struct TextNames {
  // Filled with emplace, which leaves an existing entry alone, so the place kept is the first one
  // scanned.
  std::map<std::string, std::string> used;  // name -> where first
  // A name can be here and in `used` as well: a constant the code defines and then reads lands in
  // both.
  std::set<std::string> declared;
};

// Splits code into its code part (comments blanked out, string literals
// kept) and its comments.
void split_code(const std::string& text, std::string& code, std::vector<bool>& in_literal,
                std::vector<std::string>& comments) {
  // The code part has the same length as the text and each character kept stays at its own offset.
  // A position matched in `code` can therefore index `in_literal` directly.
  code.assign(text.size(), ' ');
  in_literal.assign(text.size(), false);
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      // The comment stops before its newline, which the next round copies into the code part, so
      // the line structure survives.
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
      // A backslash skips two characters, so an escaped quote does not end the literal. An
      // unescaped newline does end it, which keeps an unmatched quote from swallowing the lines
      // below.
      size_t j = i + 1;
      while (j < text.size() && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
      // Takes in the closing quote. The limit is needed because an unfinished literal, or an
      // escape at the very end, can carry j past the text.
      j = std::min(j + 1, text.size());
      code.replace(i, j - i, text, i, j - i);
      // Marking starts after the opening quote. The scanners test the mark at the first character
      // of a match: a call spelled inside a literal is dropped, while a real call that has a
      // literal among its arguments is kept.
      for (size_t k = i + 1; k < j; ++k) in_literal[k] = true;
      i = j;
    } else {
      code[i] = c;
      ++i;
    }
  }
}

// Works in three passes: calls of the text functions, then the TEXT_ names anywhere in the code,
// then comments that list numbers. The first pass notes which names it has dealt with, so that the
// second does not count them again as plain uses. `names` may be null; otherwise the scan adds to
// what it already holds, so one object can gather many files.
std::vector<TextUse> scan_text_uses(const std::string& text, const std::string& where, const TextIds& ids,
                                    TextNames* names = nullptr) {
  std::vector<TextUse> uses;
  std::string code;
  std::vector<std::string> comments;
  std::vector<bool> in_literal;
  split_code(text, code, in_literal, comments);
  // A call by number, or by a name whose first text is the one asked for, or
  // by a name and a fixed offset into its run (TEXT_NAME_FIRST + 2): the
  // call of a format text names its text; the other names of the code count
  // as uses below.
  static const std::regex call(
      R"re(\b(get_text|get_text_ptr|copy_text|format_text)\s*\(\s*(\d+|(TEXT_[A-Z0-9_]+)(?:\s*\+\s*(\d+)(?=\s*[,)]))?)\s*(,\s*"((?:[^"\\]|\\.)*)")?)re");
  // Offsets of the names themselves, not of the calls, because the second pass looks them up by
  // name position. Without this, TEXT_LINES_FIRST + 1 on a run 30-33 would count as 31 and then
  // again as all of 30 to 33.
  std::set<size_t> named_calls;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (in_literal[static_cast<size_t>(m.position(0))]) continue;
    const bool is_format = m[1] == "format_text";
    // Group 6 is the inside of the literal after the text argument; when there is none, str()
    // gives an empty string, which reads as a format without conversions.
    const std::string conversions = is_format ? m[6].str() : std::string();
    const std::string asked = m[2];
    // The pattern takes the leading digits and does not look at what follows them, so get_text(764
    // + q) counts as a use of 764. A negative number or a variable does not match at all.
    if (std::isdigit(static_cast<unsigned char>(asked[0]))) {
      uses.push_back({std::stoi(asked), is_format, conversions, where});
      continue;
    }
    auto id = ids.find(m[3]);
    if (id == ids.end()) continue;  // an unknown name: reported with the other names below
    named_calls.insert(static_cast<size_t>(m.position(3)));
    if (m[4].matched) {
      uses.push_back({id->second.first + std::stoi(m[4]), is_format, conversions, where});
      continue;
    }
    // Without a fixed offset the call may reach any text of the run, so each one is recorded with
    // the call's conversions and must fit them.
    for (int n = id->second.first; n <= id->second.last; ++n) uses.push_back({n, is_format, conversions, where});
  }
  static const std::regex name(R"(\bTEXT_[A-Z0-9_]+\b)");
  // Matched against the stretch from the word before the name up to the name, for example "struct
  // " before TEXT_RECORD. The anchors make that stretch consist of the type word and blanks, with
  // at most one star.
  static const std::regex declaration(
      R"(^(?:(?:struct|class|enum|int|int32_t|uint32_t|long|size_t|char|bool|auto|define)\s+(?:\*\s*)?)$)");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), name); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const size_t at = static_cast<size_t>(m.position(0));
    if (in_literal[at]) continue;
    const std::string identifier = m.str();
    // A declaration of the code's own: after a type word, or given a value.
    size_t before = at;
    while (before > 0 && std::string(" \t*").find(code[before - 1]) != std::string::npos) --before;
    // Steps back over the word in front of the name, once the blanks and stars between them have
    // been passed.
    size_t word = before;
    while (word > 0 && (std::isalnum(static_cast<unsigned char>(code[word - 1])) || code[word - 1] == '_')) --word;
    size_t after = at + identifier.size();
    while (after < code.size() && (code[after] == ' ' || code[after] == '\t')) ++after;
    // The second test keeps a comparison apart from an assignment: TEXT_X == n is a use, whereas
    // an enumerator such as TEXT_X = 2 is a declaration even with no type word before it.
    const bool assigned = after + 1 < code.size() && code[after] == '=' && code[after + 1] != '=';
    if (assigned || std::regex_match(code.substr(word, at - word), declaration)) {
      if (names) names->declared.insert(identifier);
      continue;
    }
    // Comes before the skip below, so names already handled as calls are recorded too, and so are
    // names the table does not know, which a test then reports.
    if (names) names->used.emplace(identifier, where);
    if (named_calls.count(at)) continue;
    auto id = ids.find(identifier);
    if (id == ids.end()) continue;
    // Outside a recognised call nothing tells which text is meant, so the whole run counts: a
    // constant set to TEXT_MONTHS_FIRST uses 20, 21 and 22.
    for (int n = id->second.first; n <= id->second.last; ++n) uses.push_back({n, false, std::string(), where});
  }
  // Lets code that works out its numbers declare them. The word must come directly after the
  // comment opener: "// texts: 20-22, 30" adds 20, 21, 22 and 30, while "// Our texts: 97" adds
  // nothing.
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

// The tests read the program's sources and data files at run time, so this tree has to be present
// where they run.
std::string source_dir() { return ZORVA_SOURCE_DIR; }

// The raw lines of the English file (line ends removed).
std::vector<std::string> english_lines() {
  // Texts are numbered from 1 and the vector from 0: text n is element n - 1, which is why the
  // tests check n >= 1 before indexing.
  return testing_support::read_lines(source_dir() + "/data/text/strings.dat");
}

// The table is read once, on the first call, and shared by the tests after that. Lines that cannot
// be read are therefore reported in whichever test asks first, not in each one.
const TextIds& program_text_ids() {
  static const TextIds ids = [] {
    std::vector<std::string> bad;
    TextIds read = parse_text_ids(testing_support::read_lines(source_dir() + "/engine/text/text_ids.txt"), bad);
    for (const std::string& line : bad) ADD_FAILURE() << "engine/text/text_ids.txt: cannot read \"" << line << "\"";
    return read;
  }();
  return ids;
}

// Scans the source files below the listed folders with one shared `names`. A TEXT_ name declared
// in one file thus counts as the code's own in the others too.
std::vector<TextUse> program_text_uses(TextNames* names = nullptr) {
  std::vector<TextUse> uses;
  for (const char* folder : {"engine", "catalogues", "solar", "ui", "telescope", "platform", "ephix", "fetcher"}) {
    std::filesystem::path root = std::filesystem::path(source_dir()) / folder;
    // A folder that is not there is passed over, since the directory iterator would throw on it.
    // The callers guard against an empty scan themselves where it matters.
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) continue;
      auto found =
          scan_text_uses(testing_support::read_file(entry.path().string()),
                         std::filesystem::relative(entry.path(), source_dir()).string(), program_text_ids(), names);
      uses.insert(uses.end(), found.begin(), found.end());
    }
  }
  return uses;
}

// The functions that take a language text's number, with the place of that
// argument (0 the first).
const std::map<std::string, size_t> kTextFunctions = {
    {"get_text", 0},        {"get_text_ptr", 0},       {"copy_text", 0},
    {"format_text", 0},     {"format_edited_text", 0}, {"remarks_print_text", 0},
    {"print_text", 0},      {"print_plain_text", 0},   {"guarded_get_text_ptr", 0},
    {"show_scope_text", 0}, {"language_text", 0},      {"text_or_empty", 0},
    {"unmarked_text", 0},   {"marked_text", 0},        {"engine_text", 0},
    {"count_text", 1},
};

// The product code whose texts are asked for by name.
const std::vector<std::string> kProductFolders = {"engine",    "ui",      "solar",   "catalogues",
                                                  "telescope", "fetcher", "platform"};

// The places in code where a text is asked for by number, or a constant
// stands for a named text: "where: what" each.
std::vector<std::string> scan_text_numbers(const std::string& text, const std::string& where, const TextIds& ids) {
  // Calls are collected first and constants second, so the result is not in line order; a caller
  // that wants it sorted has to do so.
  std::vector<std::string> found;
  std::string code;
  std::vector<std::string> comments;
  std::vector<bool> in_literal;
  split_code(text, code, in_literal, comments);
  auto line_at = [&](size_t at) {
    return where + ":" + std::to_string(1 + std::count(code.begin(), code.begin() + static_cast<long>(at), '\n'));
  };
  // The word boundary makes the pattern take a whole lower-case name, so my_get_text(5) is looked
  // up under its full name and not mistaken for get_text.
  static const std::regex call(R"(\b([a-z_]+)\s*\()");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const size_t at = static_cast<size_t>(m.position(0));
    auto function = kTextFunctions.find(m[1]);
    if (function == kTextFunctions.end() || in_literal[at]) continue;
    if (at > 0 &&
        (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_' || code[at - 1] == '~'))
      continue;
    // The arguments, split at the commas outside brackets.
    std::vector<std::string> arguments(1);
    // Counts the brackets opened inside the argument list. The scan starts just behind the call's
    // own bracket, so a closing one met at depth 0 ends the call, and a comma splits only at depth
    // 0 and outside a literal.
    int depth = 0;
    for (size_t i = at + static_cast<size_t>(m.length(0)); i < code.size(); ++i) {
      const char c = code[i];
      if (c == '(' || c == '[' || c == '{') ++depth;
      if ((c == ')' || c == ']' || c == '}') && depth-- == 0) break;
      if (c == ',' && depth == 0 && !in_literal[i]) arguments.emplace_back();
      else arguments.back() += c;
    }
    // A declaration or definition names its parameter's type there.
    if (std::regex_search(arguments[0], std::regex(R"(^\s*(const\s+)?(int|char|std::)\b)"))) continue;
    // Looks at the start of the argument only: 764 + q is caught, a name followed by an offset is
    // not.
    static const std::regex by_number(R"(^\s*\(?\s*-?\d+\b)");
    // count_text has two text arguments, the second and the third, so both are examined; the other
    // functions have one. In count_text(one, 30, TEXT_PROMPT) the 30 is reported and the name
    // passes.
    for (size_t k = function->second; k < arguments.size() && k <= function->second + (m[1] == "count_text" ? 1u : 0u);
         ++k) {
      // A call broken over several lines is folded into one, so "(\n    764 + q" is reported as "(
      // 764 + q".
      const std::string argument = std::regex_replace(arguments[k], std::regex(R"(\s+)"), " ");
      // A lone -1 is let through, as in get_text_ptr(-1); another negative number is reported.
      if (std::regex_search(argument, by_number) && !std::regex_match(argument, std::regex(R"(\s*-1\s*)")))
        found.push_back(line_at(at) + ": " + m[1].str() + "(" + argument + ")");
    }
  }
  // A constant that stands for a text name, alone or among the declarators
  // of one declaration ("constexpr int kA = 1, kTitle = TEXT_X;").
  static const std::regex declaration(R"(\b(?:constexpr|const)\s+(?:int|long)\s+([^;{}()]*);)");
  // The name must be the entire initialiser, so kNext = TEXT_X + 1 is no alias. The lookahead
  // leaves the comma unread, because the next declarator needs it to begin its own match.
  static const std::regex alias(R"((?:^|,)\s*(\w+)\s*=\s*(TEXT_[A-Z0-9_]+)\s*(?=,|$))");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), declaration); it != std::sregex_iterator(); ++it) {
    const std::string declarators = (*it)[1].str();
    // Matches below are found within the declarator list, so its own offset must be added to get a
    // place in the file.
    const size_t start = static_cast<size_t>(it->position(1));
    for (auto d = std::sregex_iterator(declarators.begin(), declarators.end(), alias); d != std::sregex_iterator();
         ++d) {
      const std::smatch& m = *d;
      // Only names of the table count: kLimit = TEXT_OWN_LIMIT is the code's own business.
      if (ids.count(m[2]))
        found.push_back(line_at(start + static_cast<size_t>(m.position(1))) + ": " + m[1].str() + " = " + m[2].str());
    }
  }
  return found;
}

// Works on a copy because clean_text_line changes the string it is given, and the callers go on
// using the raw line.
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
  // Keyed by number, so the order of the passes does not matter to the comparison and repeated
  // uses fold into one.
  std::map<int, std::string> found;
  for (const TextUse& use : scan_text_uses(code, "snippet", {}))
    found[use.number] = use.is_format ? use.conversions : "";
  const std::map<int, std::string> expected = {{12, ""}, {13, ""}, {14, ""}, {15, "%d of %s"}, {20, ""},
                                               {21, ""}, {22, ""}, {30, ""}, {40, ""}};
  EXPECT_EQ(found, expected);
}

// Covers the name forms together: a call by name, a format call with an offset, a name outside a
// call, and names that the table does not hold.
TEST(TextNumbersTest, ScannerCountsANamedTextAsItsNumbers) {
  std::vector<std::string> bad;
  const TextIds ids =
      parse_text_ids({"# a comment", "", "PROMPT 12", "FORMAT 15", "MONTHS 20-22", "LINES 30-33", "bad line"}, bad);
  EXPECT_EQ(bad, std::vector<std::string>{"bad line"});
  const std::string code =
      "auto a = get_text(TEXT_PROMPT);\n"
      "auto f = format_text(TEXT_FORMAT, \"%d of %s\", n, name);\n"
      "auto g = format_text(TEXT_LINES_FIRST + 1, \"%s\", line);\n"
      "constexpr int kFirst = TEXT_MONTHS_FIRST;  // TEXT_PROMPT in a comment is no use\n"
      "const char* s = \"TEXT_FORMAT\";\n"
      "constexpr int TEXT_OWN_LIMIT = 3; struct TEXT_RECORD {}; int x = TEXT_OWN_LIMIT + TEXT_UNKNOWN;\n";
  TextNames names;
  std::map<int, std::string> found;
  for (const TextUse& use : scan_text_uses(code, "snippet", ids, &names))
    found[use.number] = use.is_format ? use.conversions : "";
  // 31 stands alone, without 30, 32 or 33, which shows that the fixed offset picks one text and
  // that the second pass did not add the run again.
  const std::map<int, std::string> expected = {{12, ""}, {15, "%d of %s"}, {20, ""}, {21, ""}, {22, ""}, {31, "%s"}};
  EXPECT_EQ(found, expected);
  std::set<std::string> used;
  for (const auto& [name, where] : names.used) used.insert(name);
  EXPECT_EQ(used, (std::set<std::string>{"TEXT_PROMPT", "TEXT_FORMAT", "TEXT_LINES_FIRST", "TEXT_MONTHS_FIRST",
                                         "TEXT_OWN_LIMIT", "TEXT_UNKNOWN"}));
  // TEXT_OWN_LIMIT is both declared and used later in the snippet; TEXT_RECORD is declared but not
  // used.
  EXPECT_EQ(names.declared, (std::set<std::string>{"TEXT_OWN_LIMIT", "TEXT_RECORD"}));
}

TEST(TextNumbersTest, ScannerFindsTextsAskedForByNumber) {
  std::vector<std::string> bad;
  const TextIds ids = parse_text_ids({"PROMPT 12", "MONTHS 20-22"}, bad);
  const std::string code =
      "auto a = get_text(12);\n"
      "auto b = format_text(\n    764 + q, \"%d\", n);\n"
      "auto c = get_text(TEXT_PROMPT); auto d = get_text(TEXT_MONTHS_FIRST + 2); get_text_ptr(-1);\n"
      "constexpr int kPrompt = TEXT_PROMPT;\n"
      "constexpr int TEXT_OWN_LIMIT = 3; const int kLimit = TEXT_OWN_LIMIT; auto e = my_get_text(5);\n"
      "std::string language_text(int n); // get_text(7) in a comment\n"
      "auto f = count_text(one, 30, TEXT_PROMPT); const char* s = \"get_text(8)\";\n"
      "constexpr int kOne = 1, kTitle = TEXT_PROMPT;\n";
  EXPECT_EQ(
      scan_text_numbers(code, "x.cpp", ids),
      (std::vector<std::string>{"x.cpp:1: get_text(12)", "x.cpp:2: format_text( 764 + q)", "x.cpp:8: count_text( 30)",
                                "x.cpp:5: kPrompt = TEXT_PROMPT", "x.cpp:9: kTitle = TEXT_PROMPT"}));
}

// Looks through kProductFolders, which leaves out ephix: numbers used there are still checked for
// existence, but not reported here.
TEST(TextNumbersTest, ProductCodeAsksForTextsByName) {
  std::vector<std::string> found;
  for (const std::string& folder : kProductFolders) {
    const std::filesystem::path root = std::filesystem::path(source_dir()) / folder;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) continue;
      const std::string where = std::filesystem::relative(entry.path(), source_dir()).generic_string();
      auto in_file = scan_text_numbers(testing_support::read_file(entry.path().string()), where, program_text_ids());
      found.insert(found.end(), in_file.begin(), in_file.end());
    }
  }
  // Directory iteration has no fixed order; sorting makes the report the same from run to run.
  std::sort(found.begin(), found.end());
  std::string listed;
  for (const std::string& place : found) listed += "\n  " + place;
  EXPECT_TRUE(found.empty()) << "texts asked for by number, or by a constant standing for a name of "
                                "engine/text/text_ids.txt (write the TEXT_ name):"
                             << listed;
}

TEST(TextNumbersTest, EveryNamedTextExists) {
  const auto lines = english_lines();
  const TextIds& ids = program_text_ids();
  // An empty table would let the loop below pass without checking anything.
  ASSERT_FALSE(ids.empty());
  for (const auto& [identifier, id] : ids) {
    ASSERT_GE(id.first, 1) << id.table_name;
    for (int n = id.first; n <= id.last; ++n) {
      // Fatal, because the next statement would otherwise read past the end of the lines.
      ASSERT_LE(n, static_cast<int>(lines.size())) << id.table_name << " names text " << n << ", past the English file";
      std::string text = lines[n - 1];
      clean_text_line(text);
      EXPECT_FALSE(text.empty()) << id.table_name << " names text " << n << ", which is empty";
    }
  }
}

// Checks both directions: a name in the code must be in the table or declared by the code, and a
// row of the table must be used somewhere.
TEST(TextNumbersTest, TheCodeNamesOnlyTextsOfTheTableAndUsesThemAll) {
  const TextIds& ids = program_text_ids();
  TextNames names;
  // The returned uses are dropped; the call is made for the names it collects.
  program_text_uses(&names);
  std::set<std::string> used_table_names;
  for (const auto& [name, where] : names.used) {
    auto id = ids.find(name);
    if (id != ids.end()) {
      // Recorded by row and not by identifier, so code that uses TEXT_MONTHS_FIRST alone is enough
      // for the row MONTHS.
      used_table_names.insert(id->second.table_name);
      continue;
    }
    EXPECT_TRUE(names.declared.count(name))
        << name << " in " << where << " is neither in engine/text/text_ids.txt nor the code's own";
  }
  for (const auto& [identifier, id] : ids)
    EXPECT_TRUE(used_table_names.count(id.table_name))
        << id.table_name << " of engine/text/text_ids.txt is used nowhere";
}

TEST(TextNumbersTest, NoLineIsLongerThanALanguageFileAllows) {
  // The lines are measured raw, in bytes, before any cleaning.
  const auto lines = english_lines();
  ASSERT_FALSE(lines.empty());
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_LE(lines[i].size(), static_cast<size_t>(TEXT_LINE_LIMIT)) << "text " << i + 1;
}

TEST(TextNumbersTest, EveryTextTheCodeUsesExists) {
  const auto lines = english_lines();
  const auto uses = program_text_uses();
  ASSERT_FALSE(uses.empty());
  for (const TextUse& use : uses) {
    ASSERT_GE(use.number, 1) << use.where;
    ASSERT_LE(use.number, static_cast<int>(lines.size())) << "text " << use.number << " used in " << use.where;
    std::string text = lines[use.number - 1];
    // Emptiness is judged after cleaning, so a line that cleaning reduces to nothing counts as
    // missing.
    clean_text_line(text);
    EXPECT_FALSE(text.empty()) << "text " << use.number << " used in " << use.where << " is empty";
  }
}

// Compares three parties pairwise: the English line with the format table, the table with each
// caller, and the caller with the line. Signatures are compared, not the strings, since the line
// carries words around its conversions.
TEST(TextNumbersTest, FormatTextsCarryTheirCallersConversions) {
  const auto lines = english_lines();
  std::map<int, std::string> table;
  for (const TextFormat& entry : format_text_table()) {
    table[entry.number] = entry.conversions;
    ASSERT_GE(entry.number, 1);
    ASSERT_LE(entry.number, static_cast<int>(lines.size())) << "format text " << entry.number;
    EXPECT_EQ(signature_of(lines[entry.number - 1]), format_signature(entry.conversions))
        << "text " << entry.number << " against the format table";
  }
  for (const TextUse& use : program_text_uses()) {
    if (!use.is_format) continue;
    // Has to come before table[use.number] below, which would quietly insert an empty entry for an
    // unknown number. It also gives the lower bound for the index, as the table's numbers were
    // checked to be at least 1.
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
