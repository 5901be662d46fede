// What the information-text tests share: a chart over the program's own
// language and canned-text files whose writers' output is read back from
// the remarks file, its lines (a CR before the line end left out), how
// often a text stands in it, whether a line is there, and the bytes of a
// text for a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "datagen/compressed_text_writer.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "ephix/epochs.h"
#include "tests/catalogues/gsc_fixture.h"

namespace remarks_testing {

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

inline bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

inline std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A J2000 chart of an observer on the Earth, its data folders the working
// folder and the program's data tree.
class RemarksChartTest : public gsc_testing::GscChartTest {
 protected:
  void SetUp() override {
    GscChartTest::SetUp();
    set_data_dir_list(std::string("@;") + ZORVA_SOURCE_DIR + "/data/");
    chart_->jd = epochs::J2000_JD;
    chart_->default_epoch = 2000.0;
    chart_->default_epoch_kind = 'J';
    chart_->format_flags_1 = 2 << 6 | 2;
    chart_->home_body = 3;
    saved_edition_ = data_edition;
  }
  void TearDown() override {
    data_edition = saved_edition_;
    get_text_ptr(-1);
    get_setting(nullptr);  // read for the debug log of a damaged file
    GscChartTest::TearDown();
  }

  // What the writer prints, as the remarks file holds it, with the
  // chart's sections already written set first.
  std::string remarks(const std::function<void()>& write, uint32_t sections = 0) {
    remarks_file = std::fopen("remarks.txt", "wb");
    chart_->remarks_sections = sections;
    write();
    std::fclose(remarks_file);
    remarks_file = nullptr;
    return testing_support::read_file("remarks.txt");
  }

  void write(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(datagen::write_data_file(work_.file(path), bytes)) << path;
  }

  int saved_edition_ = 6;
};

}  // namespace remarks_testing
