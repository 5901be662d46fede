// A redraw whose inputs have not changed reads no file: the chart of
// `make run` and the chart with every layer on, drawn again ten times on
// the sample data, open no file on the disk and make no read system call.
// The comet selection, the asteroid working copies, the overlay and user
// catalogue lists, the horizon files, the satellite elements and the
// deep-sky and star pieces are held in memory from their first read.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "bench/bench_chart.h"
#include "platform/files/paths.h"

namespace {

// The read system calls of the process so far (the kernel's count).
long read_calls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return -1;
}

struct ChartCase {
  const char* name;
  const char* folder;  // a case folder of the source tree, or ""
};

const ChartCase kCharts[] = {
    {"chart of make run", ""},
    {"chart with every layer", "bench/every-layer"},
};

TEST(ChartRedrawFiles, TenRedrawsOfAnUnchangedChartReadNoFile) {
  for (const ChartCase& c : kCharts) {
    SCOPED_TRACE(c.name);
    const std::string folder = *c.folder ? std::string(ZORVA_SOURCE_DIR) + "/" + c.folder : std::string();
    bench::DefaultChart chart(bench::NIGHT_DATE, folder);
    chart.redraw();
    // What the first redraw wrote (the comet selection, the asteroid
    // working copies) is trusted from memory once its stamp has settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    chart.redraw();
    // The reads of the count itself, seen between two counts.
    const long before = read_calls();
    const long own = read_calls() - before;
    ASSERT_GE(before, 0);
    const long opens = platform::disk_file_opens();
    const long reads = read_calls();
    for (int i = 0; i < 10; ++i) chart.redraw();
    EXPECT_EQ(platform::disk_file_opens() - opens, 0);
    EXPECT_EQ(read_calls() - reads, own);
  }
}

// A held file that changes is read again: the next redraw draws what it now
// holds.
TEST(ChartRedrawFiles, AChangedFileIsReadAgain) {
  const std::string folder = std::string(ZORVA_SOURCE_DIR) + "/bench/every-layer";
  bench::DefaultChart chart(bench::NIGHT_DATE, folder);
  chart.redraw();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  chart.redraw();
  const long opens = platform::disk_file_opens();
  // The overlay list loses its last line (its count line unchanged, so the
  // file is shorter): a new stamp.
  const std::filesystem::path list = chart.folder() / "overlays.nam";
  std::string bytes;
  {
    std::ifstream in(list, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 2u);
  {
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
    out << bytes << "\r\n";
  }
  chart.redraw();
  EXPECT_GT(platform::disk_file_opens() - opens, 0);
}

}  // namespace
