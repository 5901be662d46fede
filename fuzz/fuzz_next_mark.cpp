// The view's next-mark command over the mark list: the first byte of the
// input is the entry of the mark last loaded less one (the entry is 1 before
// any mark is loaded, then that of the mark loaded), the rest the
// mark list "marks.nam".  The command must load the mark of the entry after
// it, or, past the last, of the first entry after the two fixed ones; and
// only the mark file that entry names within the list's count, else say
// that no mark has been saved.
#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/commands/command_table.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/qt_application.h"
#include "ui/commands/dispatcher.h"
#include "ui/commands/overlay_commands.h"
#include "ui/forms/message_box.h"
#include "ui/commands/view_commands.h"

namespace {

// The entries before the first saved mark: the start-up chart and the last.
constexpr int kFixedMarks = 2;
// A list line is read to this many bytes; the rest of it is dropped.
constexpr size_t kLineLimit = 179;
constexpr size_t kFileNameWidth = 13;

CZorva7View* view = nullptr;
std::vector<std::string> loaded;
int messages = 0;

// The mark file that entry k of the list names, as the list's layout has
// it: the count line first, then one line per entry with the file name in
// its first 13 columns (trailing blanks and control bytes are no part of
// it).  Empty when the count or the lines do not reach the entry, and for a
// name holding a NUL (a damaged entry: cut there it would be another name).
std::string entry_file(const std::string& list, int k) {
  std::vector<std::string> lines;
  for (size_t from = 0; from < list.size();) {
    size_t end = list.find('\n', from);
    if (end == std::string::npos) end = list.size();
    lines.push_back(list.substr(from, std::min(end - from, kLineLimit)));
    from = end + 1;
  }
  const long count = lines.empty() ? 0 : std::strtol(lines[0].c_str(), nullptr, 10);
  if (k < 0 || k >= count || static_cast<size_t>(k) + 1 >= lines.size()) return {};
  std::string name = lines[static_cast<size_t>(k) + 1].substr(0, kFileNameWidth);
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.pop_back();
  return name.find('\0') == std::string::npos ? name : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  fuzzing::start_application<QApplication>("fuzz_next_mark");
  // The chart's start loads the language texts the message is taken from.
  fuzzing::start_chart();
  language_letter = 'e';
  fuzzing::enter_memory_work_folder();
  dispatch_services = ENGINE_DISPATCH_SERVICES;
  dispatch_services.read_mar_file = [](int, const char* file) {
    loaded.emplace_back(file);
    return 0;
  };
  set_message_box_hook([](const QString&, const QString&) { ++messages; });
  // No document: the view's chart calls go nowhere, and the one it makes
  // here is recorded above.
  view = new CZorva7View(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int before = 1 + data[0];
  const std::string list(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzzing::write_file(MARK_LIST_FILE, list);
  loaded.clear();
  messages = 0;
  current_mark_index = before;
  view->ExecuteCommand(CMD_OVERLAY_LIST, 0);

  const std::string next = entry_file(list, before + 1), first = entry_file(list, kFixedMarks);
  if (!next.empty()) {
    if (loaded != std::vector<std::string>{next} || current_mark_index != before + 1)
      fuzzing::fail("the next mark is not the list's entry after the last loaded");
  } else if (!first.empty()) {
    if (loaded != std::vector<std::string>{first} || current_mark_index != kFixedMarks)
      fuzzing::fail("past the last mark, the first saved mark is not the one loaded");
  } else if (!loaded.empty() || messages != 1 || current_mark_index != kFixedMarks) {
    fuzzing::fail("a list without saved marks did not say so once");
  }
  if (!loaded.empty() && messages != 0) fuzzing::fail("a loaded mark came with a message");
  return 0;
}
