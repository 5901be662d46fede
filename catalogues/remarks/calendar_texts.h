// The chart's day in several calendars, at the end of the date text: the
// Gregorian date with its weekday, the Julian date, the Hebrew, Islamic,
// French Republican and Persian dates and the Chinese date with its leap
// month and year names.  The conversions are the library's
// (ephix::day_number_to_date, with the Chinese table "text/chi_cal.dat"
// that ephix::load_chinese_calendar loads); the calendar words come from
// "text/calendar.dat".
//
// calendar.dat is a text of sections.  Each section is a header line
// "<number> <item count n> <letters>" (one language letter per block), then
// for each letter a block of n + 1 lines: a first line that is never
// returned (a title for whoever edits the file), then items 0 .. n - 1.
// Line ends CR LF or LF.
#pragma once

#include <cstddef>

// Item `index` of section `section` in the block of `letter` (the first
// block when the section has no such letter) into out (at most size - 1
// bytes of the line): 0, or -1 with out empty when the section or item is
// not there.  data is the whole text, ended by a NUL; nothing past the NUL
// is read.
int calendar_text(const char* data, int letter, int section, int index, char* out, size_t size);

// Writes the calendar lines of day number n (the integer part of a Julian
// date + 0.5) into the remarks file; nothing without "text/calendar.dat",
// and no Chinese line without "text/chi_cal.dat".
void show_calendars(long n);
