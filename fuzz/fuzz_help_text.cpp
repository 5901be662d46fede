// The help-text reader: a fuzzed help file is indexed and a few topics are
// looked up in it; the first byte picks the topic.  Whatever the file
// holds, a page is written and its lines are counted, never more than the
// file has.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/files/data_files.h"
#include "engine/text/help_topics.h"
#include "engine/text/language_texts.h"
#include "fuzz/fuzz_support.h"

namespace {

const char* const kTopics[] = {"mouse", "page 1", "!OBJ1", "@ObjPickDlg", "", "a|b", "~", "page 12"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& work = fuzzing::enter_work_folder();
  static const bool ready = [&] {
    std::filesystem::create_directories(work + "/data/text");
    set_data_dir_list(work + "/data/");
    language_letter = 'e';
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const char* topic = kTopics[data[0] % (sizeof kTopics / sizeof kTopics[0])];
  fuzzing::write_file("data/text/help.txt", data + 1, size - 1);
  fuzzing::write_file("remarks.txt", data + 1, size - 1);
  std::filesystem::remove("ehelp.idx");
  const int lines = extract_help_topic(topic);
  if (lines < 0 || static_cast<size_t>(lines) > size) fuzzing::fail("more lines than the file holds");
  if (export_help_text("export.txt", data[0] & 1) != 0) fuzzing::fail("the export did not write");
  std::filesystem::remove("export.txt");
  return 0;
}
