// The language file: the input is the English language file "strings.dat"
// of the working folder, loaded with a format table of its own (texts 2 to
// 11 are used as formats), every text asked for, cut and reduced, and each
// format text formatted with its callers' arguments.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr std::array<TextFormat, 10> kFormats = {{{2, "%d"},
                                                  {3, "%s"},
                                                  {4, "%d %s"},
                                                  {5, "%lf"},
                                                  {6, "%ld %c"},
                                                  {7, "%zu"},
                                                  {8, "%lld"},
                                                  {9, "%Lf"},
                                                  {10, "%*d"},
                                                  {11, "%s %s %d %lf"}}};

// The formats can give any length up to what their holes allow.
void format_each() {
  (void)format_text(2, "%d", -12345);
  (void)format_text(3, "%s", "text");
  (void)format_text(4, "%d %s", 7, "stars");
  (void)format_text(5, "%lf", -1.5e300);
  (void)format_text(6, "%ld %c", 123456789L, 'x');
  (void)format_text(7, "%zu", static_cast<size_t>(99));
  (void)format_text(8, "%lld", -1LL);
  (void)format_text(9, "%Lf", 2.5L);
  (void)format_text(10, "%*d", 6, 42);
  (void)format_text(11, "%s %s %d %lf", "a", "b", 3, 4.0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  set_data_dir_list(fuzzing::source_data_folder());
  set_format_text_table(kFormats);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LANGUAGE_LETTER = 'e';
  OEM_TEXT_FLAG = 1;
  get_text_ptr(-1);
  fuzzing::write_file(language_file_name(LANGUAGE_LETTER), data, size);

  format_each();
  char small[8];
  for (int n = 0; n <= 40; ++n) {
    if (const char* text = get_text_ptr(n)) {
      std::string copy = text;
      choose_text_variant(copy, n & 1);
      strip_marks(copy);
      (void)copy_without_marks(text);
    }
    if (copy_text(n, small, sizeof small) && std::strlen(small) >= sizeof small) fuzzing::fail("copy_text overran");
  }
  (void)get_text_ptr(1500);
  std::string name;
  for (int code = 0; code < 12; ++code) marking_name(name, code);
  refresh_language_names();
  if (std::strlen(HEMISPHERE_LETTERS) >= sizeof HEMISPHERE_LETTERS) fuzzing::fail("hemisphere letters overran");
  get_text_ptr(-1);
  return 0;
}
