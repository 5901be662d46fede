// The calendar words "text/calendar.dat" (calendar_text) and the Chinese
// calendar table "text/chi_cal.dat" (ephix::load_chinese_calendar) from the same bytes:
// every lookup stays within the text, and a table that is taken converts
// its days into months and days of the lengths it gives.  Then the same
// bytes are both files of the calendar lines of the date text, written for
// a few days into a remarks file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "catalogues/remarks/calendar_texts.h"
#include "engine/files/data_files.h"
#include "engine/text/remarks.h"
#include "ephix/ephix.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  // The month names are language texts of the data tree; the calendar
  // files are the working folder's.
  set_data_dir_list(fuzzing::source_data_folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzzing::text_of(data, size);
  // An exact-size copy, so that a read past the NUL is seen.
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  for (int section = -1; section <= 7; ++section) {
    for (int index : {-1, 0, 1, 6, 11, 13, 22, 28, 29}) {
      for (int letter : {int('e'), int('f'), 0}) {
        char out[64];
        const int r = calendar_text(copy.get(), letter, section, index, out, sizeof out);
        if (r != 0 && out[0]) fuzzing::fail("a failed lookup left a word");
        if (std::strlen(out) >= sizeof out) fuzzing::fail("a word past its buffer");
      }
    }
  }
  if (ephix::load_chinese_calendar(copy.get()) == 0) {
    long first = 0, end = 0;
    ephix::chinese_table_span(&first, &end);
    if (end <= first) fuzzing::fail("a table of no days was taken");
    for (long n : {first, first + 1, (first + end) / 2, end - 1, end, first - 1}) {
      int day = 0, month = 0;
      long year = 0;
      const int r = ephix::day_number_to_date(n, ephix::CALENDAR_CHINESE, &day, &month, &year);
      if ((n < first || n >= end) != (r != 0)) fuzzing::fail("a day converted outside the table, or not within it");
      if (r == 0 && (day < 1 || day > 30 || month < 1 || month > 13)) fuzzing::fail("a day or month out of range");
      const int leap = ephix::chinese_leap_month();
      if (leap < 0 || leap == 1 || leap > 13) fuzzing::fail("a leap place out of range");
    }
  }

  fuzzing::write_file("calendar.dat", data, size);
  fuzzing::write_file("chi_cal.dat", data, size);
  remarks_file = std::fopen("remarks.txt", "wb");
  if (!remarks_file) fuzzing::fail("cannot write the remarks file");
  long first = 0, end = 0;
  ephix::chinese_table_span(&first, &end);
  // not the unit: whole day numbers of the calendars
  for (long n : {2451545L, 2299160L, 1721424L, first, end - 1}) show_calendars(n);
  std::fclose(remarks_file);
  remarks_file = nullptr;
  return 0;
}
