// The chart set-up of the benchmarks: a scratch working folder, a chart of
// the engine with the catalogue and solar-system layers registered, and a
// raster of 1920 x 1080 that it draws on.  BenchChart is the bare chart
// that a benchmark fills in itself; DefaultChart is the chart the program
// shows at start (`make run`: the shipped start-up file, zoom level 1 on
// the zenith) on the sample data of the build tree.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "catalogues/chart_layers.h"
#include "catalogues/sky/region_loaders.h"
#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/commands/command_table.h"
#include "engine/files/data_files.h"
#include "platform/drawing/raster_context.h"
#include "platform/files/working_folder.h"
#include "solar/solar_system.h"

namespace bench {

constexpr int CHART_WIDTH = 1920;
constexpr int CHART_HEIGHT = 1080;

// 19 December 2026, 22:48 UT: night at the shipped observer's place
// (Greenwich), so that the stars above the horizon are drawn.
constexpr const char* NIGHT_DATE = "J2461394.45";

// A folder of /tmp made the working folder for the life of the object, and
// removed with what the benchmark wrote into it.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
    else path_ = std::filesystem::temp_directory_path() / (std::string(prefix) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A chart of the engine drawing on its own raster, with the catalogue
// layers registered.  prepare(folder) runs in the scratch folder before the
// chart is made: it sets the data folders, writes the benchmark's data and
// registers what else the benchmark draws.  The chart is sized to the
// raster and has no abort callback.
class BenchChart {
 public:
  template <typename Prepare>
  BenchChart(const char* prefix, Prepare&& prepare, int width = CHART_WIDTH, int height = CHART_HEIGHT)
      : folder_(prefix), dc_(width, height, 0) {
    register_catalogue_layers();
    prepare(folder_.path());
    handle_ = init_chart();
    // No start-up file in the data folders: a benchmark without its data.
    if (handle_ < 0) throw std::runtime_error("no chart: no start-up file in " + platform::default_data_folder());
    chart_ = CHART_TABLE[handle_];
    set_chart_pixel_size(handle_, width, height);
    chart_->abort_callback = nullptr;
    chart_->device->dc = &dc_;
  }
  ~BenchChart() {
    chart_->device->dc = nullptr;
    free_chart(handle_);
    close_region_files();
  }
  BenchChart(const BenchChart&) = delete;
  BenchChart& operator=(const BenchChart&) = delete;

  int handle() const { return handle_; }
  ChartInfo* chart() { return chart_; }
  platform::RasterContext& dc() { return dc_; }
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  ScratchFolder folder_;
  platform::RasterContext dc_;
  int handle_ = -1;
  ChartInfo* chart_ = nullptr;
};

// The chart of `make run` as the window program draws it: the working
// folder takes its copies of the data files from the program's data tree
// as a first start does, the shipped start-up file is read, the date is
// set (a typed date, as -t gives it) and command 2134 puts the zenith in
// the centre at zoom level 1.  redraw() is the window's drawing pass.
//
// With a case folder, its files (a start-up file of its own, an overlay
// list) are copied into the working folder first, as a user puts them into
// a fresh working folder, and are read instead of the shipped ones.
class DefaultChart : public BenchChart {
 public:
  explicit DefaultChart(const char* date = NIGHT_DATE, const std::string& case_folder = "")
      : BenchChart("zorva-bench", [&case_folder](const std::filesystem::path& folder) {
          register_solar_system();
          set_data_dir_list("");
          if (case_folder.empty()) return;
          for (const auto& entry : std::filesystem::directory_iterator(case_folder))
            if (entry.is_regular_file())
              std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                                         std::filesystem::copy_options::overwrite_existing);
        }) {
    if (read_mar_file(handle(), "startup") != 0)
      throw std::runtime_error("the start-up file of " + platform::default_data_folder() + " cannot be read");
    execute_action(handle(), CMD_TYPED_DATE, date);
    execute_action(handle(), CMD_CENTRE_ZENITH, "");
    set_chart_param_int(handle(), PARAM_COLOURS, 16);
    set_chart_param_int(handle(), PARAM_TRUE_COLOUR, 1);
  }
  int redraw() { return redraw_chart(handle(), &dc()); }
};

// The times of `count` redraws of a chart, milliseconds: the median, the
// fastest and the slowest of the wall clock, and the median CPU time of
// the drawing thread.
struct Times {
  double median = 0.0;
  double fastest = 0.0;
  double slowest = 0.0;
  double cpu_median = 0.0;
};

inline double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

inline double median_of(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Redraws the chart `count` times (count >= 1) after one redraw that fills
// the caches, as the window's first drawing does, with pause_ms
// milliseconds before each as a window waits for the next key.
inline Times time_redraws(DefaultChart& chart, int count, int pause_ms = 0) {
  chart.redraw();
  std::vector<double> ms, cpu;
  for (int i = 0; i < count; ++i) {
    if (pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_ms();
    chart.redraw();
    cpu.push_back(thread_cpu_ms() - cpu_start);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  Times t;
  t.median = median_of(ms);
  t.fastest = ms.front();
  t.slowest = ms.back();
  t.cpu_median = median_of(cpu);
  return t;
}

}  // namespace bench
