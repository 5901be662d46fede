// The mark-file readers.  Each input is read into a new chart that holds
// the shipped start-up mark file, as the program's new charts do.  What
// that chart then holds is written, and the written file is read into a
// second such chart, which must hold the same values to the precision the
// file writes them (whatever the reader takes, the writer must give back)
// and must write the same text again (the file settles).  A file that does
// not read whole must leave every byte of the chart and its device and
// every program-wide value as they were, and no read changes the values of
// the lines only the start-up reader takes.  The start-up reader of the
// program-wide lines reads the same bytes, and so does the look-up of the
// language letter.
//
// The comparison of the two reads goes through the program's own line
// table, which its reader and writer share, so a fault of that table (two
// values of a line taken in the wrong order, a value written with too few
// decimals) would pass it.  So a few lines of the input are also read by a
// reader of the harness's own, which knows only the file's layout (the
// line's number at the start, its values from column 12, the last line of a
// number counting): the first read must hold what they state, and the read
// of the first write must hold it to the decimals the file writes.
//
// For speed nothing is done for each input that need not be: the two
// charts are made once and put back to their new state from a copy taken
// after the start-up file was read; the new chart's own round trip is
// checked once, at the start, so that a file the reader refuses (most
// inputs) needs no writing; the language table and the settings stay
// loaded; the input and the first write are files in a folder in memory,
// written without the atomic rename of the program's own saves; the
// program-wide lines are read from the bytes in memory; and the data folder
// is the working folder, so that no look-up walks the shipped data tree.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/marks/mark_files.h"
#include "engine/marks/startup_globals.h"
#include "engine/runtime/heap.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string data_folders;
// The input and the first write, in the folder in memory (names without
// ".mar", as the reader takes them).
std::string input_name, first_name;

// The program-wide values a mark file can change, as at start-up.
void reset_globals() {
  set_data_dir_list(fuzzing::enter_work_folder());
  reset_program_wide_values();
}

// A chart as new (the start-up mark file read into it), kept to put the
// chart back into that state.
struct NewChart {
  int handle = -1;
  ChartInfo chart;
  OutputDevice device;
  std::string tle_file_name;
};
NewChart charts[2];

void take_new_chart(NewChart& kept) {
  kept.handle = init_chart();
  if (kept.handle < 0) fuzzing::fail("init_chart failed");
  ChartInfo* chart = CHART_TABLE[kept.handle];
  if (read_mar_file(chart, "base") != 0) fuzzing::fail("the start-up mark file does not read");
  if (chart->captions[0] || chart->eclipse_elements) fuzzing::fail("a new chart holds captions or eclipse elements");
  kept.chart = *chart;
  kept.device = *chart->device;
  if (chart->tle_file_name) kept.tle_file_name = chart->tle_file_name;
  kept.chart.tle_file_name = nullptr;
}

// Frees what the mark-file reader allocated for the chart.  Done at the end
// of each input, so that an input frees all it allocated (libFuzzer looks
// for leaks, slowly, after each input that does not).
void drop_allocations(const NewChart& kept) {
  ChartInfo* chart = CHART_TABLE[kept.handle];
  for (char*& caption : chart->captions) {
    MEM_FREE(caption);
    caption = nullptr;
  }
  MEM_FREE(chart->eclipse_elements);
  chart->eclipse_elements = nullptr;
  MEM_FREE(chart->tle_file_name);
  chart->tle_file_name = nullptr;
}

// The chart as it was new: every field is copied back.
ChartInfo* renew_chart(const NewChart& kept) {
  drop_allocations(kept);
  ChartInfo* chart = CHART_TABLE[kept.handle];
  OutputDevice* device = chart->device;
  *chart = kept.chart;
  *device = kept.device;
  chart->device = device;
  if (!kept.tle_file_name.empty()) set_tle_file_name(chart, kept.tle_file_name.c_str());
  return chart;
}

// The text without the writing time (line 998's first value).
std::string without_writing_time(std::string text) {
  const size_t at = text.find("998 created ");
  if (at == std::string::npos) return text;
  const size_t from = at + 12, to = text.find(' ', from);
  if (to != std::string::npos) text.erase(from, to - from);
  return text;
}

// The first line in which two written files differ, for the report.
void report_difference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t start = a.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = start == std::string::npos ? 0 : start + 1;
  std::fprintf(stderr, "first written:  %s\nwritten again:  %s\n", a.substr(from, a.find('\n', at) - from).c_str(),
               b.substr(from, b.find('\n', at) - from).c_str());
}

// What a chart read from a file holds must come back from what it writes:
// the written text read into the second new chart gives the same values
// and writes the same text again.
const ChartInfo* check_round_trip(const ChartInfo* read, const std::string& written) {
  ChartInfo* reread = renew_chart(charts[1]);
  fuzzing::write_file(first_name + ".mar", written);
  if (read_mar_file(reread, first_name.c_str()) != 0) {
    std::fprintf(stderr, "the first write does not read: %s\n", mark_file_read_error().c_str());
    fuzzing::fail("what the writer wrote does not read whole");
  }
  if (const std::string difference = mark_file_difference(*read, *reread); !difference.empty()) {
    std::fprintf(stderr, "read from the input and read back differ in %s\n", difference.c_str());
    fuzzing::fail("what the reader took does not read back from what the writer wrote");
  }
  const std::string again = without_writing_time(mark_file_text(reread, nullptr));
  if (without_writing_time(written) != again) {
    report_difference(without_writing_time(written), again);
    fuzzing::fail("a mark file read back writes differently");
  }
  return reread;
}

// The bytes of a chart and its device, to learn whether a read left them
// as they were.
static_assert(std::is_trivially_copyable_v<ChartInfo> && std::is_trivially_copyable_v<OutputDevice>);
struct ChartBytes {
  unsigned char chart[sizeof(ChartInfo)];
  unsigned char device[sizeof(OutputDevice)];
  explicit ChartBytes(const ChartInfo& from) {
    std::memcpy(chart, &from, sizeof chart);
    std::memcpy(device, from.device, sizeof device);
  }
  bool operator==(const ChartBytes& other) const {
    return std::memcmp(chart, other.chart, sizeof chart) == 0 && std::memcmp(device, other.device, sizeof device) == 0;
  }
};

// The values of the program-wide lines (data folders, language, video
// mode, comet checksum), which only the start-up reader takes: reading a
// mark file into a chart never changes them.
struct StartUpValues {
  std::string data_folders = DATA_DIR_LIST;
  int language = LANGUAGE_LETTER;
  int variant = TEXT_VARIANT;
  int16_t video_mode = VIDEO_MODE;
  uint32_t comet_checksum = COMET_CHECKSUM;
  bool operator==(const StartUpValues&) const = default;
};

// ---------------------------------------------------------------- the harness's own reader

// A value of a line as the input states it: value `place` of line `line`,
// in degrees where the chart keeps radians; `written_to` is half a unit of
// the last decimal the file writes it with (0: an integer).
struct StatedValue {
  int line;
  int place;
  bool degrees;
  double written_to;
  double (*held)(const ChartInfo&);
};
constexpr double kSixDecimals = 5e-7, kThreeDecimals = 5e-4, kTwoDecimals = 5e-3;
constexpr StatedValue kStatedValues[] = {
    {1, 0, true, kSixDecimals, [](const ChartInfo& c) { return c.projection.centre_ra; }},
    {2, 0, true, kSixDecimals, [](const ChartInfo& c) { return c.projection.centre_dec; }},
    {11, 0, true, kSixDecimals, [](const ChartInfo& c) { return c.site_longitude; }},
    {11, 1, true, kSixDecimals, [](const ChartInfo& c) { return c.site_latitude; }},
    {11, 2, false, 0, [](const ChartInfo& c) { return double(c.geocentric); }},
    {12, 0, false, 0, [](const ChartInfo& c) { return double(c.zenith_mode); }},
    {15, 0, false, kThreeDecimals, [](const ChartInfo& c) { return c.time_zone; }},
    {16, 0, false, kSixDecimals, [](const ChartInfo& c) { return c.jd; }},
    {19, 0, false, 0, [](const ChartInfo& c) { return double(c.julian_flag); }},
    {28, 0, false, kTwoDecimals, [](const ChartInfo& c) { return c.site_height; }},
    {30, 0, false, 0, [](const ChartInfo& c) { return double(c.azimuth_convention); }},
    {32, 0, false, kSixDecimals, [](const ChartInfo& c) { return c.rescale; }},
    {42, 0, false, 0, [](const ChartInfo& c) { return double(c.scope_port); }},
    {50, 0, false, 0, [](const ChartInfo& c) { return double(c.scope_type); }},
    {60, 0, false, kSixDecimals, [](const ChartInfo& c) { return c.grs_longitude; }},
    {64, 0, false, kThreeDecimals, [](const ChartInfo& c) { return c.motion_line_days; }},
    {67, 0, false, 0, [](const ChartInfo& c) { return double(c.projection.type); }},
    {75, 0, false, kSixDecimals, [](const ChartInfo& c) { return c.panning_step; }},
};
constexpr size_t kStatedCount = std::size(kStatedValues);

struct Stated {
  bool given[kStatedCount] = {};
  double value[kStatedCount] = {};
  bool eclipse_rows = false;  // an Earth map's line 72 sets the chart's time too
  bool tle_given = false;
  std::string tle_name;
  bool caption_given = false;
  bool version_given = false;  // a line 998: an older file's lines may read otherwise
  std::string first_caption;
};

// The input's lines as a mark-file reader sees them: NUL bytes read as
// blanks, trailing blanks and control characters cut.
Stated stated_values(const uint8_t* data, size_t size) {
  Stated stated;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string line(bytes.substr(at, end - at));
    at = end + 1;
    for (char& c : line) {
      if (c == '\0') c = ' ';
    }
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.pop_back();
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    const long number = std::strtol(line.c_str(), nullptr, 10);
    const std::string values = line.size() > 12 ? line.substr(12) : std::string();
    if (number == 72) stated.eclipse_rows = true;
    if (number == 998) stated.version_given = true;
    if (number == 69 && !values.empty()) {
      stated.tle_given = true;
      stated.tle_name = values;
    }
    if (number == 36 && !values.empty() && !stated.caption_given) {
      stated.caption_given = true;
      stated.first_caption = values;
    }
    // The values of the line, blank-separated.
    double read[3];
    int count = 0;
    for (const char* p = values.c_str(); count < 3;) {
      int used = 0;
      if (std::sscanf(p, "%lf%n", &read[count], &used) != 1) break;
      p += used;
      ++count;
    }
    for (size_t k = 0; k < kStatedCount; ++k) {
      if (kStatedValues[k].line != number || kStatedValues[k].place >= count) continue;
      stated.given[k] = true;
      stated.value[k] = read[kStatedValues[k].place];
    }
  }
  return stated;
}

// The chart holds what the input states: exactly after the first read
// (first), to the decimals the file writes after the read of its write.
void check_stated(const ChartInfo& chart, const Stated& stated, bool first) {
  for (size_t k = 0; k < kStatedCount; ++k) {
    const StatedValue& v = kStatedValues[k];
    if (!stated.given[k] || (v.line == 16 && stated.eclipse_rows)) continue;
    const double held = v.held(chart), want = stated.value[k];
    // Degrees to radians and back may move the last bit of each.
    const double bits = 4e-16 * std::fabs(want);
    const double off = v.degrees ? std::fabs(held * angles::DEGREES_PER_RADIAN - want) : std::fabs(held - want);
    const double allowed = first ? (v.degrees ? bits : 0.0) : v.written_to * (1 + 1e-9) + bits;
    if (off > allowed) {
      std::fprintf(stderr, "line %d value %d: the input states %.17g, the %s holds %.17g\n", v.line, v.place + 1,
                   want, first ? "first read" : "read of the first write",
                   v.degrees ? held * angles::DEGREES_PER_RADIAN : held);
      fuzzing::fail(first ? "the first read does not hold what the input states"
                          : "the read of the first write does not hold what the input states");
    }
  }
  if (stated.tle_given && (!chart.tle_file_name || stated.tle_name != chart.tle_file_name))
    fuzzing::fail("the chart's satellite-elements file is not the one the input names");
  if (stated.caption_given && !stated.version_given && (!chart.captions[0] || stated.first_caption != chart.captions[0]))
    fuzzing::fail("the chart's first caption is not the input's");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  data_folders = fuzzing::source_data_folder();
  set_data_dir_list(data_folders);
  input_name = fuzzing::memory_folder() + "/input";
  first_name = fuzzing::memory_folder() + "/first";
  if (first_name.size() > MARK_FILE_NAME_LIMIT) fuzzing::fail("the folder in memory has too long a name");
  copy_file("base.mar", data_folders + "/startup.mar");
  copy_file("startup.mar", data_folders + "/startup.mar");
  // The start-up reading takes the language letter and loads the tables
  // the charts use.
  reset_program_wide_values();
  LANGUAGE_LETTER = 0;
  if (read_startup_globals() != 0) fuzzing::fail("the shipped start-up file does not read");
  for (NewChart& kept : charts) {
    take_new_chart(kept);
    drop_allocations(kept);
  }
  reset_globals();
  // The new chart itself writes a file that reads back as it.
  ChartInfo* fresh = renew_chart(charts[0]);
  const std::string written = mark_file_text(fresh, nullptr);
  check_round_trip(fresh, written);
  for (const NewChart& kept : charts) drop_allocations(kept);
  reset_globals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file(input_name + ".mar", data, size);

  ChartInfo* read = renew_chart(charts[0]);
  const ChartBytes before(*read);
  const ProgramWideValues globals_before;
  const StartUpValues start_up_before;
  const int result = read_mar_file(read, input_name.c_str());
  if (result != 0 && result != MARK_FILE_DAMAGED) fuzzing::fail("read_mar_file did not open its file");
  if (!(StartUpValues() == start_up_before))
    fuzzing::fail("reading a mark file changed a value of the start-up lines");
  if (result == MARK_FILE_DAMAGED) {
    // Nothing of a file that does not read whole is taken (and what the
    // chart as new writes was checked at the start).
    if (!(ChartBytes(*read) == before)) fuzzing::fail("a file that does not read whole changed the chart");
    if (!(ProgramWideValues() == globals_before))
      fuzzing::fail("a file that does not read whole changed a program-wide value");
  } else {
    const Stated stated = stated_values(data, size);
    check_stated(*read, stated, true);
    check_stated(*check_round_trip(read, mark_file_text(read, nullptr)), stated, false);
  }
  for (const NewChart& kept : charts) drop_allocations(kept);

  // The program-wide lines and the language letter, as the start-up reader
  // takes them from the start-up file.
  if (std::FILE* bytes = fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
    (void)mark_file_language_letter(bytes);
    std::rewind(bytes);
    read_program_wide_lines(bytes, "input.mar");
    std::fclose(bytes);
  }
  reset_globals();
  return 0;
}
