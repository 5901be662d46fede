#include "engine/marks/startup_globals.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/chart/chart.h"
#include "engine/chart/chart_table.h"
#include "engine/files/data_files.h"
#include "engine/marks/mark_files.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/services/telescope_services.h"
#include "engine/sky/chart_time.h"
#include "engine/text/language_texts.h"
#include "platform/files/paths.h"

int16_t VIDEO_MODE = -1;

namespace {

const char THEORY_FILE[] = "vsop\\vsop.bin";

// The language letter is taken from the start-up file once; a letter of 0
// asks for it again.
bool language_read = false;

std::string startup_source;

std::optional<DamagedStartupFile> damaged_startup;

// The data folders' start-up file, as startup_source names it; empty when
// no data folder has one.
std::string data_folders_startup_file() {
  std::string folder;
  for (int n = 0; get_data_dir(folder, n) == 0; ++n) {
    if (std::FILE* file = platform::open_file(folder + STARTUP_FILE, "rb")) {
      std::fclose(file);
      return folder + STARTUP_FILE;
    }
  }
  return {};
}

std::string path_as_the_user_knows_it(const std::string& path) {
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(path, error);
  return error ? path : whole.lexically_normal().string();
}

}  // namespace

bool set_aside_damaged_startup_file() {
  if (check_mar_file(STARTUP_FILE) != MARK_FILE_DAMAGED) return false;
  DamagedStartupFile found;
  found.file = path_as_the_user_knows_it(platform::map_path(STARTUP_FILE).value_or(STARTUP_FILE));
  found.damage = mark_file_damage();
  // Kept for the user to look at or mend, never written over.
  if (const auto aside = platform::rename_aside(STARTUP_FILE, "damaged")) {
    found.kept_as = path_as_the_user_knows_it(*aside);
    copy_from_data_path(STARTUP_FILE);
    startup_source.clear();
  } else {
    startup_source = data_folders_startup_file();
  }
  debug_log("The start-up file %s does not read whole (%s); %s", found.file.c_str(),
            describe_mark_file_damage(found.damage).c_str(),
            found.kept_as.empty() ? "it is left as it is" : ("it is kept as " + found.kept_as).c_str());
  damaged_startup = std::move(found);
  return true;
}

std::optional<DamagedStartupFile> take_damaged_startup_file() { return std::exchange(damaged_startup, std::nullopt); }

int read_startup_globals() {
  // A damaged start-up file is not read, not even for its language line.
  startup_source.clear();
  const bool left_in_place = set_aside_damaged_startup_file() && damaged_startup->kept_as.empty();
  // A first start uses the start-up file of the data folders; the program
  // writes its own copy in the working folder at exit.
  if (!left_in_place) copy_from_data_path(STARTUP_FILE);
  std::FILE* file = left_in_place ? nullptr : platform::open_file(STARTUP_FILE, "rb");
  if (!file) {
    // No copy could be made (or the one there is damaged): the data
    // folders' file is read where it lies.
    startup_source = data_folders_startup_file();
    if (startup_source.empty() || !(file = platform::open_file(startup_source, "rb"))) return -1;
    if (!left_in_place)
      debug_log("The working folder holds no start-up file and takes no copy: %s is read", startup_source.c_str());
  }

  set_heap_error_handler(report_memory_problem);
  allocate_body_table();

  if (!language_read || LANGUAGE_LETTER == 0) {
    const int letter = mark_file_language_letter(file);
    // A table loaded in another language is dropped.
    if (letter != LANGUAGE_LETTER) get_text_ptr(-1);
    LANGUAGE_LETTER = letter;
    OEM_TEXT_FLAG = oem_flag_of(letter);
    language_read = true;
    std::rewind(file);
  }

  read_program_wide_lines(file, STARTUP_FILE);
  std::fclose(file);
  load_ut1_table();
  for (ChartInfo* chart : CHART_TABLE) {
    if (chart) chart->data_drive = static_cast<unsigned char>(DATA_DIR_LIST[0]);
  }

  int result = 0;
  if (std::FILE* theory = open_data_file(THEORY_FILE, "rb")) {
    std::fclose(theory);
  } else {
    result = -2;
  }
  refresh_language_names();
  return result;
}

const std::string& startup_file_source() { return startup_source; }

void forget_startup_file_source() { startup_source.clear(); }

void reset_program_wide_values() {
  LANGUAGE_LETTER = 'e';
  TEXT_VARIANT = 0;
  OEM_TEXT_FLAG = 1;
  VIDEO_MODE = -1;
  COMET_CHECKSUM = 0x0FFFFFFF;
  USNO_A2_FLAG = 0;
  std::memset(PLANET_MAP_OPTIONS, 0, sizeof PLANET_MAP_OPTIONS);
  scope_globals = {0, DEFAULT_SECOND_BAUD};
}
