// The record templates of the canned remark texts and the user catalogues:
// the input's first line is a record, the rest a template file.  It is
// formatted in both template modes, into a description text and into the
// remarks file.  The description stays inside its buffer, and a user
// template (not our own) leaves no '^' or '&' of its own in it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogues/user/user_catalogue_layer.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  set_data_dir_list(fuzzing::source_data_folder());
  language_letter = 'e';
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t end = input.find('\n');
  const std::string record = fuzzing::text_of(data, end == std::string::npos ? size : end);
  const std::string templates = end == std::string::npos ? std::string() : input.substr(end + 1);
  fuzzing::write_file("template.dat", templates);
  const double position[2] = {1.25, -0.5};
  for (int own = 0; own <= 1; ++own) {
    std::FILE* file = std::fopen("template.dat", "rb");
    if (!file) fuzzing::fail("cannot open the template");
    constexpr size_t kSize = 200;
    char text[kSize + 8];
    std::memset(text, 'x', sizeof text);
    text[0] = '\0';
    format_record_template(text, kSize, record.c_str(), file, own ? nullptr : position, own);
    const size_t length = strnlen(text, sizeof text);
    if (length >= kSize) fuzzing::fail("the description ran over its buffer");
    if (std::memchr(text + kSize, 'x', 8) != text + kSize) fuzzing::fail("bytes behind the buffer were written");
    if (!own && std::strpbrk(text, "^&")) fuzzing::fail("a user template's mark reached the description");
    std::rewind(file);
    remarks_file = std::fopen("remarks.txt", "wb");
    format_record_template(nullptr, 0, record.c_str(), file, position, own);
    std::fclose(remarks_file);
    remarks_file = nullptr;
    std::fclose(file);
  }
  return 0;
}
