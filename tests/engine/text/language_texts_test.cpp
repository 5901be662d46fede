#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/runtime/heap.h"
#include "engine/services/ui_services.h"
#include "tests/engine/engine_files.h"

namespace {

std::string lines_of(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// English: line n is text n.
const std::vector<std::string> ENGLISH = {"English", "Second", "%d of %s", "Four", "Five", "Six"};

class TextsTest : public EngineFilesTest {
 protected:
  void SetUp() override {
    EngineFilesTest::SetUp();
    write_data("text/strings.dat", lines_of(ENGLISH));
  }
  // A French file of `count` lines with the given texts.
  void write_french(std::vector<std::pair<int, std::string>> texts, int count, const char* end = "\n") {
    std::vector<std::string> lines(count);
    for (auto& [n, text] : texts) lines[n - 1] = text;
    write_data("text/strings.fra", lines_of(lines, end));
  }
};

TEST_F(TextsTest, LookupWithEnglishFallBack) {
  write_french({{1, "Francais"}, {3, "%d de %s"}, {4, "Quatre"}}, 5, "\r\n");
  LANGUAGE_LETTER = 'f';
  EXPECT_EQ(get_text(1), "Francais");
  EXPECT_EQ(get_text(2), "");  // an empty line is an empty text
  EXPECT_EQ(get_text(4), "Quatre");
  EXPECT_EQ(get_text(5), "Five");  // empty lines at the end come from English
  EXPECT_EQ(get_text(6), "Six");
  for (int n : {0, -2, 7, 1000}) EXPECT_EQ(get_text(n), std::nullopt) << n;
  // Two texts in one expression are two texts.
  EXPECT_EQ(*get_text(1) + "/" + *get_text(4), "Francais/Quatre");
  // The working-folder copy was made on first use.
  EXPECT_TRUE(std::filesystem::exists(work_path("strings.fra")));
}

TEST_F(TextsTest, MissingLanguageFileGivesNoTexts) {
  LANGUAGE_LETTER = 'f';
  EXPECT_EQ(get_text_ptr(1), nullptr);
  write_french({{1, "Francais"}}, 1);
  EXPECT_EQ(get_text(1), "Francais");  // found by a later request
}

std::vector<std::string> shown_messages;
void record_message(const char*, const char* text) { shown_messages.emplace_back(text); }

// A language file past the size limit is not read: no texts, one message
// naming it (in English, as no text can be had), however often texts are
// asked for.
TEST_F(TextsTest, ALanguageFilePastTheLimitIsNotReadAndSaidOnce) {
  write_french({{1, "Francais"}}, 1);
  std::filesystem::resize_file(data_path("text/strings.fra"), TEXT_FILE_SIZE_LIMIT + 1);
  LANGUAGE_LETTER = 'f';
  register_message_box(record_message);
  shown_messages.clear();
  EXPECT_EQ(get_text_ptr(1), nullptr);
  EXPECT_EQ(get_text_ptr(1), nullptr);
  register_message_box(nullptr);
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].find("The file strings.fra is not read: "), 0u) << shown_messages[0];
}

// The working copy of the language file with a folder in its place, or
// grown past what a checked copy may hold: the texts still come (from the
// data folder's file, or a copy made again), and one message names it.
TEST_F(TextsTest, ALanguageCopyThatIsAFolderOrTooLargeStillGivesTheTexts) {
  const struct {
    const char* what;
    bool folder;
    const char* message;
  } cases[] = {{"a folder", true, "The working copy strings.dat cannot be replaced"},
               {"too large", false, "The working copy strings.dat was cut or damaged"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(work_path("strings.dat"));
    EXPECT_EQ(get_text(1), "English");  // the copy taken, and its sum kept
    reset_engine_state();
    std::filesystem::remove(work_path("strings.dat"));
    if (c.folder) {
      std::filesystem::create_directories(work_path("strings.dat"));
    } else {
      write_work("strings.dat", lines_of(ENGLISH));
      std::filesystem::resize_file(work_path("strings.dat"), 65L << 20);
    }
    register_message_box(record_message);
    shown_messages.clear();
    EXPECT_EQ(get_text(1), "English");
    EXPECT_EQ(get_text(4), "Four");
    register_message_box(nullptr);
    ASSERT_EQ(shown_messages.size(), 1u);
    EXPECT_EQ(shown_messages[0].find(c.message), 0u) << shown_messages[0];
    reset_engine_state();
  }
  std::filesystem::remove_all(work_path("strings.dat"));
}

TEST_F(TextsTest, CopyTextKeepsWithinTheBuffer) {
  write_french({{1, "caf\xa0"}}, 1);  // "cafá", the last letter two bytes in UTF-8
  LANGUAGE_LETTER = 'f';
  char buf[8];
  ASSERT_EQ(copy_text(1, buf, sizeof buf), buf);
  EXPECT_STREQ(buf, "caf\xc3\xa1");
  char small[5];
  ASSERT_EQ(copy_text(1, small, sizeof small), small);
  EXPECT_STREQ(small, "caf");  // not half a character
  std::strcpy(buf, "kept");
  EXPECT_EQ(copy_text(99, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "kept");
}

TEST_F(TextsTest, CleaningLines) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"text  \t\r", "text"},
      {"text []comment", "text "},  // the trim comes first
      {"[]only a comment", ""},
      {"one\\ntwo\\n", "one\ntwo\n"},
      {"{%d} items of {%s}", "%d items of %s"},
      {"{%5.1lf}{%d}", "%5.1lf%d"},
      {"{%d without end", "{%d without end"},
      {"{x%d} {not a hole}", "{x%d} {not a hole}"},
      {"a{%d [] }", "a{%d "},
  };
  for (const Case& c : cases) {
    std::string line = c.in;
    clean_text_line(line);
    EXPECT_EQ(line, c.out) << c.in;
  }
}

TEST_F(TextsTest, LoadedLinesAreCleanedAndLongLinesSplit) {
  const std::string long_line = std::string(148, 'x') + "yz";
  write_french({{1, "Un [] comment"}, {2, "a\\nb"}, {3, "{%d} de {%s}"}, {4, long_line}, {5, "after"}}, 5);
  LANGUAGE_LETTER = 'f';
  EXPECT_EQ(get_text(1), "Un ");
  EXPECT_EQ(get_text(2), "a\nb");
  EXPECT_EQ(get_text(3), "%d de %s");
  EXPECT_EQ(get_text(4), std::string(148, 'x'));
  EXPECT_EQ(get_text(5), "yz");  // the rest of the long line shifts the later texts
  EXPECT_EQ(get_text(6), "after");
}

TEST_F(TextsTest, ExactlyTheLongestLineStaysWhole) {
  write_french({{1, std::string(148, 'x')}, {2, "two"}}, 2, "\r\n");
  LANGUAGE_LETTER = 'f';
  EXPECT_EQ(get_text(1), std::string(148, 'x'));
  EXPECT_EQ(get_text(2), "two");
}

TEST_F(TextsTest, TextVariants) {
  struct Case {
    const char* in;
    int which;
    int result;
    const char* out;
  } cases[] = {
      {"<1>Show<1><2>Hide<2> &grid &x", 1, 1, "Hide &grid"},
      {"<1>Show<1><2>Hide<2> &grid &x", 0, 1, "Show grid &x"},
      {"&Open &Close", 1, 1, "&Open Close"},
      {"&Open &Close", 0, 1, "Open &Close"},
      {"Zoom &in", 0, 0, "Zoom &in"},
      {"&a &b &c", 1, 0, "&a &b &c"},
      {"<2>open only &a &b", 0, 1, "open only a &b"},
      {"long &one &xy", 1, 1, "long &one xy"},
      {"long &one &\xc3\xa9", 1, 1, "long &one"},  // one character of two bytes
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(choose_text_variant(text, c.which), c.result) << c.in;
    EXPECT_EQ(text, c.out) << c.in << " variant " << c.which;
  }
}

TEST_F(TextsTest, MarksAreStripped) {
  struct Case {
    const char* in;
    int result;
    const char* out;
  } cases[] = {
      {"See ^link//cmd^ &now", 1, "See link//cmd now"},
      {"2^10 &x", 1, "2^10 x"},
      {"^a^ b", 0, "a b"},
      {"plain", 0, "plain"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(strip_marks(text), c.result) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
  }
  EXPECT_EQ(copy_without_marks("2^10 &x ^y^"), "210 x y");
  std::string text = "a--b--";
  EXPECT_EQ(replace_all(text, "--", "---"), 1);
  EXPECT_EQ(text, "a---b---");
  EXPECT_EQ(replace_all(text, "", "x"), 0);
}

TEST_F(TextsTest, CodePageDecoding) {
  // Code page 437 byte 0xA0 is 'á'; the text stays 'á' however often it is read.
  write_french({{1, "d\xa0ta"}}, 1);
  LANGUAGE_LETTER = 'f';
  OEM_TEXT_FLAG = 1;
  EXPECT_EQ(get_text(1), "d\xc3\xa1ta");
  EXPECT_EQ(get_text(1), "d\xc3\xa1ta");
  EXPECT_STREQ(get_text_ptr(1), "d\xc3\xa1ta");
  // Letter 'j' files are code page 1252, where 'á' is 0xE1.
  write_data("text/strings.daj", "d\xe1ta\n");
  LANGUAGE_LETTER = 'j';
  EXPECT_EQ(apply_language(), -1);  // no swapname.dat here
  EXPECT_EQ(OEM_TEXT_FLAG, 0);
  EXPECT_EQ(get_text(1), "d\xc3\xa1ta");
  EXPECT_EQ(oem_fix_up("\xe1"), "\xc3\xa1");
}

TEST_F(TextsTest, LanguageFileNames) {
  struct Case {
    int letter;
    const char* name;
  } cases[] = {{'e', "strings.dat"}, {'f', "strings.fra"}, {'d', "deutsch.dat"}, {'i', "strings.ita"},
               {'s', "strings.esp"}, {'t', "strings.dae"}, {'n', "strings.dan"}, {0, "strings.da"}};
  for (const Case& c : cases) EXPECT_EQ(language_file_name(c.letter), c.name) << c.letter;
}

TEST_F(TextsTest, FormatSignatures) {
  struct Case {
    const char* format;
    std::optional<std::string> kinds;
  } cases[] = {
      {"no holes 100%%", ""},
      {"%d %5.1lf %s %c %-8ld %u %x", "idsilii"},
      {"%*d %.*s %lld %zu %Lf %p %e", "iiisqzDpd"},
      {"%n", std::nullopt},
      {"%1$d", std::nullopt},
      {"%ls", std::nullopt},
      {"%y", std::nullopt},
      {"ends in %", std::nullopt},
      {"%05.2f%%", "d"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_signature(c.format), c.kinds) << c.format;
}

TEST_F(TextsTest, FieldWidthsAndPrecisionsHaveALimit) {
  const std::string limit = std::to_string(FORMAT_FIELD_LIMIT);
  const std::string above = std::to_string(FORMAT_FIELD_LIMIT + 1);
  struct Case {
    std::string format;
    std::optional<std::string> kinds;
  } cases[] = {
      {"%" + limit + "d", "i"},          {"%-" + limit + "." + limit + "lf", "d"},
      {"%" + above + "d", std::nullopt}, {"%." + above + "s", std::nullopt},
      {"%2000000000d", std::nullopt},    {"%99999999999999999999999d", std::nullopt},
      {"%0000000000000000000005d", "i"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_signature(c.format), c.kinds) << c.format;

  // A language text with a huge field is refused at load, and the English
  // text serves in its place.
  const TextFormat table[] = {{3, "%d %s"}};
  set_format_text_table(table);
  write_french({{1, "Francais"}, {3, "%2000000000d de %s"}}, 3);
  LANGUAGE_LETTER = 'f';
  EXPECT_EQ(get_text(3), "%d of %s");
  EXPECT_EQ(format_text(3, "%d %s", 5, "x"), "5 of x");
}

TEST_F(TextsTest, FormatTextsAreCheckedAtLoad) {
  const TextFormat table[] = {{3, "%d %s"}, {4, "%s"}};
  set_format_text_table(table);
  write_french({{1, "Francais"}, {3, "{%s} de %d"}, {4, "Quatre %d"}, {5, "Cinq"}}, 5);
  LANGUAGE_LETTER = 'f';
  // Text 3 has its conversions the other way round: the English text serves.
  EXPECT_EQ(get_text(3), "%d of %s");
  EXPECT_EQ(format_text(3, "%d %s", 5, "x"), "5 of x");
  // Text 4 is wrong in English too: it is left empty, and cannot serve.
  EXPECT_EQ(get_text(4), "");
  EXPECT_EQ(format_text(4, "%s", "x"), std::nullopt);
  // A caller passing other conversions than the text's gets nothing.
  EXPECT_EQ(format_text(3, "%s", "x"), std::nullopt);
  EXPECT_EQ(format_text(99, "%d", 1), std::nullopt);
}

TEST_F(TextsTest, TableIsDroppedUnderMemoryPressureAndReloaded) {
  LANGUAGE_LETTER = 'e';
  ASSERT_EQ(get_text(2), "Second");
  const uint32_t loaded = heap_block_count;
  // An allocation that can never be had runs the whole cascade.
  set_heap_fault_injector([](uint32_t size) { return size == 12345; });
  EXPECT_EQ(MUST_FMALLOC(12345), nullptr);
  set_heap_fault_injector(nullptr);
  EXPECT_EQ(heap_block_count, loaded - 1);
  EXPECT_EQ(get_text(2), "Second");
  EXPECT_EQ(heap_block_count, loaded);
}

// ---------------------------------------------------------------- switching language

std::string swap_entry(const std::string& name) {
  std::string entry(33, ' ');
  entry.replace(0, name.size(), name);
  entry[32] = '\n';
  return entry;
}

std::string list_record(const std::string& file, const std::string& shown) {
  std::string r(52, ' ');
  r.replace(0, file.size(), file);
  r.replace(15, shown.size(), shown);
  r[51] = '!';
  return r + "\n";
}

std::string list_of(const std::vector<std::string>& records) {
  std::string text = "000" + std::to_string(records.size()) + std::string(47, ' ') + "!\n";
  for (const std::string& r : records) text += r;
  return text;
}

TEST_F(TextsTest, LanguageSwitchTranslatesListNames) {
  std::vector<std::pair<int, std::string>> french = {{1, "Francais"}, {877, "NEOS"}};
  write_french(french, 877);
  write_data("text/swapname.dat",
             "ef  \r\n" + swap_entry("Moon") + swap_entry("Lune") + swap_entry("Sun") + swap_entry(""));
  write_data("text/cd_data.fdf", "definitions");
  write_data("text/skyfetch.fdf", "fetcher");
  const std::string marks =
      list_of({list_record("a.mar", "Moon"), list_record("b.mar", "Sun"), list_record("c.mar", "Mars")});
  write_work("marks.nam", marks);
  write_work("overlays.nam", list_of({list_record("moon", "Moon")}));

  LANGUAGE_LETTER = 'f';
  EXPECT_EQ(apply_language(), 0);
  EXPECT_EQ(LANGUAGE_LETTER, 'f');
  EXPECT_STREQ(HEMISPHERE_LETTERS, "NEOS");
  EXPECT_EQ(get_text(1), "Francais");
  EXPECT_EQ(read_work("marks.nam"),
            list_of({list_record("a.mar", "Lune"), list_record("b.mar", "Sun"), list_record("c.mar", "Mars")}));
  EXPECT_EQ(read_work("overlays.nam"), list_of({list_record("moon", "Lune")}));
  EXPECT_EQ(read_work("cd_data.fdf"), "definitions");
  EXPECT_EQ(read_work("skyfetch.fdf"), "fetcher");

  LANGUAGE_LETTER = 'e';
  EXPECT_EQ(apply_language(), 0);
  EXPECT_EQ(read_work("marks.nam"), marks);
  EXPECT_EQ(get_text(1), "English");
}

// A name table whose entries slipped (a line shorter than its 33 bytes)
// holds line ends inside the names; such a name is not copied into a list,
// which keeps its records whole.
TEST_F(TextsTest, ANameHoldingALineEndIsNotCopiedIntoAList) {
  std::vector<std::pair<int, std::string>> french = {{1, "Francais"}};
  write_french(french, 1);
  std::string slipped = swap_entry("Lune");
  slipped.erase(4, 28);  // "Lune\n": the next entry starts inside the name
  write_data("text/swapname.dat", "ef\r\n" + swap_entry("Moon") + slipped + swap_entry("Sun") + swap_entry("Soleil") +
                                      swap_entry("Mars") + swap_entry("Mars"));
  const std::string marks = list_of({list_record("a.mar", "Moon"), list_record("b.mar", "Sun")});
  write_work("marks.nam", marks);
  LANGUAGE_LETTER = 'f';
  EXPECT_EQ(apply_language(), 0);
  std::string after = read_work("marks.nam");
  EXPECT_EQ(after.size(), marks.size());
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), std::count(marks.begin(), marks.end(), '\n')) << after;

  // Nor is a list's name field exchanged where a shorter record brought a
  // line end into it.
  write_data("text/swapname.dat", "ef\r\n" + swap_entry("Moon\nb.mar          Sun") + swap_entry("Lune"));
  std::filesystem::remove(work_path("swapname.dat"));  // the working folder's copy of the first table
  const std::string uneven = list_of({"a.mar          Moon\n", list_record("b.mar", "Sun")});
  write_work("marks.nam", uneven);
  EXPECT_EQ(apply_language(), 0);
  after = read_work("marks.nam");
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), std::count(uneven.begin(), uneven.end(), '\n')) << after;
}

TEST_F(TextsTest, UnknownLanguageFallsBackToEnglish) {
  LANGUAGE_LETTER = 'x';
  EXPECT_EQ(apply_language(), -1);  // no swapname.dat: the lists stay as they are
  EXPECT_EQ(LANGUAGE_LETTER, 'e');
  EXPECT_EQ(OEM_TEXT_FLAG, 1);
  EXPECT_EQ(get_text(1), "English");
}

TEST_F(TextsTest, TextFilesInTheirLanguageVariant) {
  write_data("text/names.nam", "english");
  write_data("text/names.naf", "french");
  write_data("text/names.nae", "for the letter m");
  write_data("other/names.nam", "with a folder");
  struct Case {
    int letter;
    const char* name;
    const char* contents;
  } cases[] = {{'e', "names.nam", "english"},
               {'f', "names.nam", "french"},
               {'m', "names.nam", "for the letter m"},
               {'d', "names.nam", "english"},
               {'f', "other\\names.nam", "with a folder"}};
  for (const Case& c : cases) {
    LANGUAGE_LETTER = c.letter;
    std::FILE* file = open_text_file(c.name);
    ASSERT_NE(file, nullptr) << c.name;
    char buf[64] = {};
    std::fread(buf, 1, sizeof buf - 1, file);
    std::fclose(file);
    EXPECT_STREQ(buf, c.contents) << c.letter;
    // Remove the working-folder copies so that the next case copies anew.
    for (const char* copy : {"names.nam", "names.naf", "names.nae"}) std::filesystem::remove(work_path(copy));
  }
}

TEST_F(TextsTest, MarkingNamesFromTheShippedLanguageFile) {
  set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data");
  struct Case {
    int code;
    int number;
    const char* name;
  } cases[] = {{0, 692, "Grid 1"},       {5, 697, "Horizon"},         {6, 698, "Grid 6"},
               {7, 944, "Finder rings"}, {8, 80, "Eyepiece circles"}, {9, 1242, "Centre cross-hair"},
               {10, 66, "Chart border"}, {11, 68, "CCD frames"}};
  for (const Case& c : cases) {
    std::string name = "untouched";
    EXPECT_EQ(marking_name(name, c.code), c.number) << c.code;
    EXPECT_EQ(name, c.name) << c.code;
  }
  std::string name = "untouched";
  EXPECT_EQ(marking_name(name, 12), 0);
  EXPECT_EQ(name, "untouched");
  EXPECT_EQ(apply_language(), 0);
  EXPECT_STREQ(HEMISPHERE_LETTERS, "NEWS");
}

}  // namespace
