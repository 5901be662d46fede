// The command strings of links.  The input is the string; the executor and
// the document opener are recorders, so that only the reading of the
// tokens is exercised: every command the string runs has a four-digit id
// and a text that fits the executor's buffer, and nothing outside the
// working and data folders is opened.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/chart/chart.h"
#include "engine/commands/command_executor.h"
#include "engine/commands/command_strings.h"
#include "engine/services/ui_services.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"
#include "platform/files/working_folder.h"

namespace {

int check_action(ChartInfo* /*chart*/, int id, char* text) {
  if (id < 0 || id > 9999) fuzzing::fail("a command id outside four digits");
  if (strnlen(text, ACTION_TEXT_SIZE) >= size_t(ACTION_TEXT_SIZE)) fuzzing::fail("an unterminated command text");
  std::memset(text, 'w', ACTION_TEXT_SIZE - 1);
  return 1;
}

std::string work_folder;
std::string data_folder;

bool starts_with(const char* text, const std::string& prefix) {
  return !prefix.empty() && std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

int check_open(const char* target, int is_url) {
  if (!is_url && !starts_with(target, work_folder) && !starts_with(target, data_folder))
    fuzzing::fail("a file outside the working and data folders opened");
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::error_code error;
  work_folder = std::filesystem::canonical(fuzzing::enter_work_folder(), error).string();
  data_folder = std::filesystem::canonical(platform::default_data_folder(), error).string();
  COMMAND_STRING_ACTION = check_action;
  register_open_document(check_open);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzzing::text_of(data, size);
  static ChartInfo chart{};
  chart.jd = epochs::J2000_JD;
  const int result = run_command_string(&chart, text.c_str());
  if (result > 0 || result < -3) fuzzing::fail("a result the table does not have");
  return 0;
}
