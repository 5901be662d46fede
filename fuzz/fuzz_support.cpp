/*
 * Gives the harnesses their folders, input files, charts and the way to stop a run. The folders
 * live in function-local statics: the first call makes them, later calls only return the path, and
 * a normal exit removes them. File names are relative, so a harness enters its folder before it
 * writes. Failures of set-up and broken properties both end in fail(), which aborts and therefore
 * skips that removal.
 */
#include "fuzz/fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/files/data_files.h"
#include "engine/sky/projection.h"
#include "platform/drawing/recording_context.h"
#include "tests/support/temp_dir.h"

namespace fuzzing {

const std::string& enter_work_folder() {
  // Kept to the end of the program: the destructors remove the folder and
  // go back to the folder the harness was started in.
  static testing_support::TempDir folder;
  // Declared after the folder so that it is destroyed first: the process leaves the folder before
  // it is deleted.
  static testing_support::ScopedCurrentDir here(folder.path());
  return folder.path();
}

namespace {

constexpr char kMemoryRoot[] = "/dev/shm";
constexpr char kMemoryPrefix[] = "zorva-fuzz-";

// The folder in memory of this process, removed at the end of the run.
struct MemoryFolder {
  std::filesystem::path path;
  // An empty path means this process made no folder, so nothing is removed. The error code keeps a
  // failed removal from throwing out of a destructor.
  ~MemoryFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// Removes the folders in memory of runs that are gone (a crashed run never
// removes its own): each is named by its process.
void remove_stale_memory_folders() {
  std::error_code error;
  // Collected first and removed after the loop, so the directory does not change while it is being
  // iterated.
  std::vector<std::filesystem::path> stale;
  for (const auto& entry : std::filesystem::directory_iterator(kMemoryRoot, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kMemoryPrefix, 0) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + std::strlen(kMemoryPrefix), &end, 10);
    // Signal 0 sends nothing and only tests whether the process exists. ESRCH alone counts as
    // gone; a process of another user gives EPERM and keeps its folder. The name must end after
    // the digits: "zorva-fuzz-47" is tested as process 47, "zorva-fuzz-47x" is left alone.
    if (pid > 0 && *end == '\0' && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      stale.push_back(entry.path());
  }
  for (const auto& path : stale) std::filesystem::remove_all(path, error);
}

}  // namespace

const std::string& memory_folder() {
  static const std::string folder = []() -> std::string {
    static MemoryFolder memory;
    std::error_code error;
    // The fallback also makes the temporary folder the current one; the normal path leaves the
    // current folder as it was.
    if (!std::filesystem::is_directory(kMemoryRoot, error)) return enter_work_folder();
    remove_stale_memory_folders();
    const std::filesystem::path path =
        std::filesystem::path(kMemoryRoot) / (kMemoryPrefix + std::to_string(::getpid()));
    // A dead run may have had this same process number. The stale search keeps that folder, since
    // the number is now alive, and mkdir would fail on it.
    std::filesystem::remove_all(path, error);
    if (::mkdir(path.c_str(), 0700) != 0) return enter_work_folder();
    memory.path = path;
    return path.string();
  }();
  return folder;
}

const std::string& enter_memory_work_folder() {
  // Comes first so that the folder to return to at exit is recorded before chdir moves away from
  // it.
  enter_work_folder();
  const std::string& folder = memory_folder();
  if (::chdir(folder.c_str()) != 0) fail("cannot enter the folder in memory");
  return folder;
}

std::string source_data_folder() { return std::string(ZORVA_SOURCE_DIR) + "/data"; }

int start_chart() {
  // After enter_memory_work_folder this changes nothing, so the folder in memory stays current.
  // The data folder is set before init_chart, which reads the start-up file.
  enter_work_folder();
  set_data_dir_list(source_data_folder());
  const int h = init_chart();
  if (h < 0) fail("init_chart failed");
  return h;
}

void set_whole_sky_view(ChartInfo* chart) {
  set_chart_pixel_size(chart, 200, 200);
  chart->projection.centre_ra = 1.0;
  chart->projection.centre_dec = 0.3;
  chart->projection.scale = 60.0;
  chart->projection.type = PROJECTION_STEREOGRAPHIC;
  // Called once the centre, scale and type are in place, as it prepares the projection from them.
  init_projection(&chart->projection);
  set_view_vectors(chart);
}

// Mode "wb" drops the previous input's content, so a size of 0 leaves an empty file and data is
// not touched.
void write_file(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) fail("cannot write an input file in the working folder");
  if (size > 0 && std::fwrite(data, 1, size, file) != size) fail("cannot write an input file in the working folder");
  std::fclose(file);
}

// The chart's state selects the pass: identify_pass is set only for the second and list_file only
// for the third.
void run_layer_passes(ChartInfo* chart, int x, int y, int list_limit, const std::function<void(int pass)>& pass) {
  platform::RecordingContext dc;
  chart->device->dc = &dc;
  chart->identify_pass = 0;
  pass(0);
  // The context is local to this call, so the device must not keep its address.
  chart->device->dc = nullptr;
  chart->identify_pass = 1;
  chart->found.click_x = x;
  chart->found.click_y = y;
  // Larger than a real distance, so the first candidate can become the best hit.
  chart->best_distance = 1e9;
  pass(1);
  chart->identify_pass = 0;
  chart->list_file = std::fopen("list.txt", "w");
  if (!chart->list_file) fail("cannot write the list file");
  chart->list_mag_limit = list_limit;
  pass(2);
  std::fclose(chart->list_file);
  chart->list_file = nullptr;
}

void fail(const char* what) {
  std::fprintf(stderr, "fuzz harness: %s\n", what);
  // abort raises SIGABRT, which libFuzzer reports as a crash, keeping the input.
  std::abort();
}

}  // namespace fuzzing
