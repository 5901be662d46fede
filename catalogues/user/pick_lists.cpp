/*
 * Builds two kinds of list for a picker: a text file copied from the overlay or mark list without
 * its leading records, and an array of labels and positions for the stars of a constellation. The
 * two functions share no state; each opens its source, gives up when that fails, and closes it
 * before returning.
 */
#include "catalogues/user/pick_lists.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "catalogues/search/star_names.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "engine/text/name_lists.h"
#include "engine/text/text_ids.h"
#include "platform/files/atomic_file.h"

namespace {

constexpr int kOverlayHeaderText = TEXT_OVERLAY_LIST_HEADER;

// One line with its line end (LF or CR LF), at most limit bytes; false at
// the end of the file.
bool read_raw_line(std::FILE* f, std::string& line, size_t limit) {
  line.clear();
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    // Bytes past the limit are read but dropped, so the next call still starts on a new line.
    if (line.size() < limit) line += static_cast<char>(c);
    if (c == '\n') break;
  }
  // A last line without a line feed still counts as a line.
  return !line.empty() || c != EOF;
}

}  // namespace

int make_pick_list_file(int overlays) {
  std::FILE* in = open_text_file(overlays ? "overlays.nam" : "marks.nam");
  if (!in) return -1;
  std::string error;
  const bool ok = platform::rewrite_file(
      "z.nam",
      [&](std::FILE* out) {
        std::string line;
        if (!read_raw_line(in, line, 4096)) return true;
        const std::string line_end = line.size() >= 2 && line[line.size() - 2] == '\r' ? "\r\n" : "\n";
        // Overlays lose four records and gain one header, so 10 becomes 7; marks lose two, so 10
        // becomes 8.
        const int count = std::atoi(line.c_str()) - (overlays ? 3 : 2);
        char head[8];
        std::snprintf(head, sizeof head, "%04d ", count < 0 ? 0 : count % 10000);
        // As many characters are replaced as inserted, which keeps the length of the count line.
        line.replace(0, std::min<size_t>(5, line.size()), head, line.size() >= 5 ? 5 : line.size());
        std::fputs(line.c_str(), out);
        if (overlays) {
          std::string header(15, ' ');
          header += get_text(kOverlayHeaderText).value_or("");
          if (header.size() < 52) header.resize(52, ' ');
          std::fputs((header + line_end).c_str(), out);
        }
        const int skip = overlays ? 4 : 2;
        for (int i = 0; read_raw_line(in, line, 4096); ++i)
          if (i >= skip) std::fwrite(line.data(), 1, line.size(), out);
        return true;
      },
      &error);
  // The callback reads from this file, so it can be closed only after rewrite_file returns.
  std::fclose(in);
  if (!ok) {
    debug_log("Cannot write z.nam: %s", error.c_str());
    return -1;
  }
  return 0;
}

BayerLabel* get_bayer_labels(int constellation, int* count) {
  if (count) *count = 0;
  int n = 0;
  std::FILE* f = open_constellation_stars(constellation, &n);
  if (!f) return nullptr;
  if (n == 0) {
    std::fclose(f);
    return nullptr;
  }
  auto* labels = static_cast<BayerLabel*>(MUST_FMALLOC(sizeof(BayerLabel) * static_cast<size_t>(n)));
  int made = 0;
  StarNameRecord r;
  // The array has room for n labels; when the records end early, the smaller number made is
  // reported.
  while (made < n && read_star_name_record(f, &r)) {
    BayerLabel& label = labels[made];
    std::memset(&label, 0, sizeof label);
    if (r.bayer >= 1 && r.bayer <= 24) {
      char letter[4] = {};
      // The abbreviations stand end to end, three characters apiece, so letter 2 starts at offset
      // 3. The fourth byte of the buffer stays zero and ends the text.
      std::memcpy(letter, GREEK_LETTER_ABBREVS + 3 * (r.bayer - 1), 3);
      const char superscript = r.superscript >= 1 && r.superscript <= 9 ? static_cast<char>('0' + r.superscript) : ' ';
      if (r.flamsteed)
        std::snprintf(label.label, sizeof label.label, "%s%c (fl. %d)", letter, superscript, r.flamsteed);
      else std::snprintf(label.label, sizeof label.label, "%s%c", letter, superscript);
    } else {
      // Without a Greek letter number in 1..24 the Flamsteed number alone makes the label.
      std::snprintf(label.label, sizeof label.label, "fl. %d", r.flamsteed);
    }
    star_record_position(r, label.position);
    ++made;
  }
  std::fclose(f);
  if (count) *count = made;
  return labels;
}
