#include "engine/startup.h"

#include <cstdio>
#include <cstring>

#include "engine/bodies.h"
#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/heap.h"
#include "engine/interfac.h"
#include "engine/markfile.h"
#include "engine/palette.h"
#include "engine/scope_services.h"
#include "engine/texts.h"
#include "engine/time_scales.h"
#include "engine/trace.h"
#include "platform/paths.h"

int16_t VIDEO_MODE = -1;

namespace {

const char THEORY_FILE[] = "vsop\\vsop.bin";

// The language letter is taken from the start-up file once; a letter of 0
// asks for it again.
bool language_read = false;

std::string startup_source;

}  // namespace

int read_startup_globals() {
  // A first start uses the start-up file of the data folders; the program
  // writes its own copy in the working folder at exit.
  copy_from_data_path(STARTUP_FILE);
  startup_source.clear();
  std::FILE* file = platform::open_file(STARTUP_FILE, "rb");
  if (!file) {
    // No copy could be made: the data folders' file is read where it lies.
    std::string folder;
    for (int n = 0; !file && get_data_dir(folder, n) == 0; ++n) {
      file = platform::open_file(folder + STARTUP_FILE, "rb");
      if (file) startup_source = folder + STARTUP_FILE;
    }
    if (!file) return -1;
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
  for (CHART_INFO* chart : CHART_TABLE) {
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
