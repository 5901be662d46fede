/*
 * Prints one day in several calendars to the remarks, with the words taken from a sectioned text
 * held in memory. Each word is looked up from the start of that text: the search goes from header
 * to header, using the counts in each to step over the section. A failed lookup gives an empty
 * word, so a line is still printed without it. The text buffer must live until the last lookup,
 * and the Chinese table is loaded before the day is converted to that calendar.
 */
#include "catalogues/remarks/calendar_texts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "ephix/ephix.h"

namespace {

// The longest header line and calendar word taken.
constexpr size_t kHeaderLimit = 120;
constexpr int kMaxLetters = 40;
constexpr long kMaxItems = 100000;

// The start of the line after the one at p (at the NUL when there is none).
const char* next_line(const char* p) {
  while (*p && *p != '\n') ++p;
  return *p ? p + 1 : p;
}

// Skips count lines; false when the text ends first.
bool skip_lines(const char*& p, long count) {
  // The end is tested before each step, so skipping exactly the last line succeeds and leaves p at
  // the NUL. Callers that need a line there must test *p themselves.
  for (long i = 0; i < count; ++i) {
    if (!*p) return false;
    p = next_line(p);
  }
  return true;
}

// The length of letters is also the number of blocks in the section.
struct SectionHeader {
  int number;
  long items;
  char letters[kMaxLetters + 1];
};

// Reads the header line at p: "%d %d %s".
bool read_header(const char* p, SectionHeader* h) {
  // The line is copied out first because strtol skips line ends as white space and could otherwise
  // take a missing count from the next line.
  char line[kHeaderLimit + 1];
  size_t n = 0;
  while (p[n] && p[n] != '\n' && p[n] != '\r' && n < kHeaderLimit) {
    line[n] = p[n];
    ++n;
  }
  line[n] = '\0';
  char* end = nullptr;
  const long number = std::strtol(line, &end, 10);
  if (end == line) return false;
  char* items_end = nullptr;
  const long items = std::strtol(end, &items_end, 10);
  // The limits keep the line arithmetic small: at most 40 * 100001 lines in a section.
  if (items_end == end || items < 0 || items > kMaxItems || number < -1000000 || number > 1000000) return false;
  const char* w = items_end;
  while (*w == ' ' || *w == '\t') ++w;
  size_t k = 0;
  while (w[k] && w[k] != ' ' && w[k] != '\t' && k < kMaxLetters) {
    h->letters[k] = w[k];
    ++k;
  }
  if (k == 0) return false;
  h->letters[k] = '\0';
  h->number = static_cast<int>(number);
  h->items = items;
  return true;
}

// The word of a lookup, empty when it fails.
std::string word(const char* data, int section, int index) {
  char out[160];
  // The result can be ignored, since out is made empty before anything can fail.
  calendar_text(data, LANGUAGE_LETTER, section, index, out, sizeof out);
  return out;
}

}  // namespace

int calendar_text(const char* data, int letter, int section, int index, char* out, size_t size) {
  if (!out || size == 0) return -1;
  out[0] = '\0';
  if (!data || !*data) return -1;
  const char* p = data;
  SectionHeader h{};
  while (*p) {
    // Without a readable header the section's length is unknown, so the search ends here.
    if (!read_header(p, &h)) return -1;
    const long letters = static_cast<long>(std::strlen(h.letters));
    if (h.number != section) {
      // Header plus all blocks: "2 13 ED" takes 1 + 2 * 14 = 29 lines.
      if (!skip_lines(p, 1 + letters * (h.items + 1))) return -1;
      continue;
    }
    if (index < 0 || index >= h.items) return -1;
    const char* found = std::strchr(h.letters, letter);
    // strchr finds the closing NUL for letter 0, which would give a block behind the last one;
    // hence the extra test.
    const long block = (found && letter != 0) ? found - h.letters : 0;
    // Skips the header, the earlier blocks, the title line and the earlier items. With 13 items,
    // item 3 of the second block lies 1 + 14 + 1 + 3 = 19 lines on.
    if (!skip_lines(p, 1 + block * (h.items + 1) + 1 + index) || !*p) return -1;
    size_t n = 0;
    while (p[n] && p[n] != '\r' && p[n] != '\n' && n + 1 < size) {
      out[n] = p[n];
      ++n;
    }
    out[n] = '\0';
    return 0;
  }
  return -1;
}

void show_calendars(long n) {
  char* data = load_whole_file("text\\calendar.dat");
  if (!data) return;
  int day = 0, month = 0;
  long year = 0;
  auto month_name = [](int m) {
    return m >= 1 && m <= 12 ? get_text(TEXT_FIRST_MONTH - 1 + m).value_or("") : std::string();
  };

  remarks_printf("\n%s\n", word(data, 1, 0).c_str());
  ephix::day_number_to_date(n, ephix::CALENDAR_GREGORIAN, &day, &month, &year);
  remarks_printf("   %s, %d %s %ld (%s)\n", word(data, 0, ephix::day_number_weekday(n)).c_str(), day,
                 month_name(month).c_str(), year, word(data, 1, 2).c_str());
  ephix::day_number_to_date(n, ephix::CALENDAR_JULIAN, &day, &month, &year);
  remarks_printf("   %d %s %ld (%s)\n", day, month_name(month).c_str(), year, word(data, 1, 1).c_str());

  // Months count from 1 and items from 0, so month 1 is item 0.
  if (ephix::day_number_to_date(n, ephix::CALENDAR_HEBREW, &day, &month, &year) == 0)
    remarks_printf("   %s: %d %s %ld %s\n", word(data, 1, 4).c_str(), day, word(data, 2, month - 1).c_str(), year,
                   word(data, 1, 3).c_str());
  if (ephix::day_number_to_date(n, ephix::CALENDAR_ISLAMIC, &day, &month, &year) == 0)
    remarks_printf("   %s: %d %s %ld %s\n", word(data, 1, 6).c_str(), day, word(data, 3, month - 1).c_str(), year,
                   word(data, 1, 5).c_str());
  if (ephix::day_number_to_date(n, ephix::CALENDAR_FRENCH_REPUBLICAN, &day, &month, &year) == 0) {
    // The complementary days have names of their own instead of a month: day 1 is item 22 and day
    // 6 item 27, just before the calendar's name at 28.
    if (month < ephix::FRENCH_COMPLEMENTARY_DAYS)
      remarks_printf("   %s: %d %s %ld\n", word(data, 4, 28).c_str(), day, word(data, 4, month - 1).c_str(), year);
    else
      remarks_printf("   %s: %s %ld\n", word(data, 4, 28).c_str(), word(data, 4, day + 21).c_str(), year);
  }
  ephix::day_number_to_date(n, ephix::CALENDAR_PERSIAN, &day, &month, &year);
  if (day > 0)
    remarks_printf("   %s: %d %s %ld\n", word(data, 1, 7).c_str(), day, word(data, 5, month - 1).c_str(), year);

  if (char* table = load_whole_file("text\\chi_cal.dat")) {
    ephix::load_chinese_calendar(table);
    ephix::day_number_to_date(n, ephix::CALENDAR_CHINESE, &day, &month, &year);
    // The leap month of the year of this very day: asked after the day is
    // converted.
    const int leap_place = ephix::chinese_leap_month();
    if (day > 0) {
      bool leap = false;
      month = ephix::chinese_month_number(month, leap_place, &leap);
      remarks_printf("   %s: %d %d %ld", word(data, 1, 8).c_str(), day, month, year);
      if (leap) remarks_printf(" (%s)", word(data, 6, 22).c_str());
      int stem = 0, branch = 0;
      ephix::chinese_year_stem_branch(year, &stem, &branch);
      // Section 6 holds the stems from item 0 and the branches from item 10, so branch 3 is item
      // 13.
      remarks_printf(" %s %s\n", word(data, 6, stem).c_str(), word(data, 6, branch + 10).c_str());
    }
    MEM_FREE(table);
  }
  MEM_FREE(data);
}
