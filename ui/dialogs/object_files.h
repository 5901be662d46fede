// The files behind the element editor, the user objects, the CCD frame and
// the overlay settings: the comet and asteroid element file "comets.dat",
// the user's named positions "user_obj.nam", the camera list "ccds.nam" and
// the records of the overlay list "overlays.nam".  Each rewrite
// replaces its file whole and atomically; a failed one says so and leaves
// the old file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// One line of at most limit - 1 characters, as fgets reads it (its line
// end kept); false at the end of the file.
bool read_line(std::FILE* file, std::string& line, int limit);
// The line end (LF or CR LF) removed.
void chop_line_end(std::string& line);

// ---------------------------------------------------------------- the element file

// One record of the element editor as the user typed it.
struct CometEntry {
  bool asteroid = false;
  std::string name;  // at most 41 characters
  std::string date;  // day, month word and year
  double m = 0.0;    // mean anomaly (asteroids)
  double q = 0.0;    // q for a comet, a for an asteroid (q for an open orbit, e >= 1)
  double e = 0.0;
  double i = 0.0;
  double peri = 0.0;
  double node = 0.0;
  double h = 0.0;
  double g = 0.0;
};

// The month 1..12 whose name (texts 144-155) matches the word in its first
// three letters, case ignored (the last such month); -1 for none.
int comet_month_of(const std::string& word);
// The date text as day, month and year: false when it holds no three such
// parts or its month word names no month.
bool parse_comet_date(const std::string& text, double& day, int& month, long& year);
// The element line of the entry (without its line end).  old_line, the line
// the record replaces (empty for a new one), gives what the editor does not
// show: the 'P' of a periodic comet, a "Range: " window and an '@' table
// reference, whose record keeps its line after the name.
std::string format_comet_record(const CometEntry& entry, const std::string& old_line);
// Writes the entry as record `index` of "comets.dat" (a new record for -1
// or an index not below the count), rewriting the file whole, and deletes
// "now_comt.dat".  0; -1 when "comets.dat" cannot be read or the date is
// bad; -2 when it could not be rewritten (the old file stays).
int write_comet_record(const CometEntry& entry, int index);
// Removes record `index` from "comets.dat" and lowers the count; deletes
// "now_comt.dat".  0; -1 no such file or record; -2 not rewritten.
int delete_comet_record(int index);
// The line of record index (without its line end); false when there is
// none.
bool read_comet_record(int index, std::string& line);
// The editor's fields from an element line: the name (columns 0 to 40),
// the asteroid law ('A' at column 152), the date text of the day, month
// and year, and the elements, with the semi-major axis in place of q for an
// asteroid whose orbit is closed (e < 1).  False, the entry untouched, when
// the line is shorter than column 42 or its numbers do not read.
bool comet_entry_from_line(const std::string& line, CometEntry& entry);

// ---------------------------------------------------------------- the overlay list

// One record of the overlay list "overlays.nam", whose first line is as
// long as each record: the name (columns 0 to 11), '*' at column 13 when it
// is shown, the title (columns 15 to 44) and two size limits of three
// characters at columns 45 and 49.
struct OverlayListRecord {
  size_t offset = 0;  // of the record in the list's text
  int position = 0;   // 1 for the first record after the count line
  bool on = false;
  std::string title;
  double low = 0.0, high = 0.0;
};
// The first record whose first 12 characters are the name's, or which
// matches the name up to a character of code 32 or less in both: false when
// there is none (or the list has no whole record).
bool find_overlay_record(const std::string& list, const std::string& name, OverlayListRecord& out);
// The text written for a size limit: three characters (" 12", "2.5",
// ".25"), the value held within 0..999.
std::string overlay_limit_text(double value);
// Writes the shown flag and the two limits into the record at offset of
// the list's text; the other columns stay.
void set_overlay_record(std::string& list, size_t offset, bool on, double low, double high);

// ---------------------------------------------------------------- the user objects

// One record's 57-character text: the name from column 0, the RA (stored,
// radians) from column 30, the Dec from column 44.
std::string user_object_text(const std::string& name, double ra, double dec);
// The records of "user_obj.nam" (whole lines without their ends) after its
// count line; false when it does not open.
bool read_user_objects(std::vector<std::string>& records);
// Adds the record text to the list: before the first record whose text
// sorts after it, or last when unsorted is set; renumbers all.  0; -1 not
// rewritten.
int add_user_object(const std::string& text, bool unsorted);
// Drops record s and renumbers the rest.  0; -1 no such record or not
// rewritten.
int delete_user_object(int s);
// The position of a record line: the RA in the stored form (minus 15 x
// hours, radians) and the Dec (radians).
void user_object_position(const std::string& line, double& ra, double& dec);
// Marks record index of "user_obj.nam" with '*' at the first place from
// column 4 where two blanks follow each other, searched up to two
// characters before the line's end, and rewrites the file whole; the other
// bytes stay as they were.  0 marked; 1 nothing to do (no such file or
// record, or no two blanks in the line); -1 not rewritten.
int mark_user_object(int index);

// ---------------------------------------------------------------- the camera list

// One camera of the camera list "ccds.nam".
struct CcdCamera {
  std::string name;
  double pixel_width = 0.0, pixel_height = 0.0;  // micrometres
  int across = 0, down = 0;
  int number = 0;
};
// The cameras of the list (empty when it does not open).
std::vector<CcdCamera> read_camera_list();
// The field (degrees) of a chip of cameras' pixels at focal length F,
// millimetres when metric, else inches; 0 by 0 for F 0.
void camera_field(const CcdCamera& camera, double focal_length, bool metric, double& width, double& height);
