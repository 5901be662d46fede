// What the fuzz harnesses share: a temporary working folder that is the
// current folder for the whole run, and the bytes of an input as a file or
// a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct ChartInfo;

namespace fuzzing {

// Makes a fresh temporary folder the current folder (on the first call; the
// later ones return the same folder) and returns its path.  The folder goes
// when the program ends.
const std::string& enter_work_folder();

// A folder in memory (in /dev/shm, named by the process) for the files a
// harness writes for every input, so that writing and reading them again
// costs no disk work; the working folder where the system has no such
// folder.  Made on the first call (the later ones return the same folder);
// it goes when the program ends, and the folders that crashed runs left are
// removed when it is made.
const std::string& memory_folder();

// For the harnesses whose readers rewrite files for every input (working
// copies, selections, remarks files): the folder in memory made the current
// folder, so that the flush of each rewrite costs no disk work (a harness
// that works on the disk runs some tens of inputs a second).  Returns its
// path.  A crashed run's folder is removed by the next run.
const std::string& enter_memory_work_folder();

// The program's own data tree in the source tree; harnesses only read it.
std::string source_data_folder();

// For harnesses that need a chart: the working folder entered, the data tree
// as the data folder, and a new chart's handle (a failed start fails).
int start_chart();

// The view the chart harnesses draw on: 200 x 200 pixels of nearly the
// whole sky (stereographic, 60 pixels a radian) about RA 1 radian (the
// chart's reversed RA), dec 0.3.
void set_whole_sky_view(ChartInfo* chart);

// Writes the bytes to a file (a name in the working folder), replacing it.
void write_file(const std::string& name, const uint8_t* data, size_t size);
inline void write_file(const std::string& name, std::string_view text) {
  write_file(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The bytes as a text (cut at the first NUL, as a C reader sees it).
inline std::string text_of(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(text.find('\0') == std::string::npos ? size : text.find('\0'));
  return text;
}

// The three passes of a layer over a chart: pass(0) draws on a recording
// context, pass(1) runs as an identify pass about the click (x, y) with no
// hit yet, pass(2) lists into a list file under the list limit; the chart
// is left drawing again.
void run_layer_passes(ChartInfo* chart, int x, int y, int list_limit, const std::function<void(int pass)>& pass);

// Stops the run with a message: a property of the reader that does not hold.
[[noreturn]] void fail(const char* what);

}  // namespace fuzzing
