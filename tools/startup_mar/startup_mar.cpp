#include "tools/startup_mar/startup_mar.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/heap.h"
#include "engine/markfile.h"
#include "engine/texts.h"
#include "solar/drawcom.h"
#include "solar/planets.h"
#include "telescope/scope.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder made current for the life of the scope.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zorva-startup-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return;
    path_ = buffer.data();
    std::error_code error;
    previous_ = fs::current_path(error);
    fs::current_path(path_, error);
    if (error) path_.clear();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!previous_.empty()) fs::current_path(previous_, ignored);
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
  fs::path previous_;
};

}  // namespace

std::optional<std::string> default_startup_mark_file() {
  ScratchFolder scratch;
  if (!scratch.ok()) return std::nullopt;

  // The program-wide values as a first start has them.
  LANGUAGE_LETTER = 'e';
  TEXT_VARIANT = 0;
  VIDEO_MODE = -1;
  COMET_CHECKSUM = 0x0FFFFFFF;
  USNO_A2_FLAG = 0;
  std::memset(PLANET_MAP_CHOICES, 0, sizeof PLANET_MAP_CHOICES);
  scope_globals = {0, DEFAULT_SECOND_BAUD};

  // The working folder stands in as the data-folder list while the chart
  // is made, so that no start-up file is looked for; the shipped file
  // leaves the list empty (the program's own data tree).
  set_data_dir_list("@");
  auto* chart = static_cast<CHART_INFO*>(MEM_CALLOC(sizeof(CHART_INFO)));
  if (!chart) return std::nullopt;
  std::optional<std::string> text;
  if (init_chart_record(chart) == 0) {
    set_data_dir_list("");
    chart->data_drive = 0;
    if (write_mar_file(chart, "startup.mar", nullptr) == 0) {
      std::ifstream in("startup.mar", std::ios::binary);
      text = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  set_data_dir_list("");
  free_chart_record(chart);
  MEM_FREE(chart);
  return text;
}
