// The names of objects: the display names of the solar-system bodies, and
// the order of object lists and name searches.
#pragma once

// The display name of body 0..95; null outside.  Bodies 72 to 95 share one
// static text that the next such call overwrites.
const char* get_solar_body_name(int body);

// Replaces the accented code page 437 letters of a text by plain letters, in
// place.
void fold_accents(char* text);
// The number of an anonymous object ("Anon" and the number from the
// eleventh character), else 0.
int anonymous_number(const char* name);
// The order of object lists and name searches: anonymous objects by number,
// else by name ignoring case and accents, a comet's letter prefix ("C/") and
// a leading "(".
int compare_object_names(const char* a, const char* b);
// The order of the lines of a list: runs of digits by their value ("M 2"
// before "M 101"), letters by their base letter whatever their case or
// accent, the text read as UTF-8 where it is (the place names) and as code
// page 437 bytes elsewhere; a line end ends the text.  Texts that differ
// only there (an accent, a leading zero) keep the order of their bytes.
int compare_list_texts(const char* a, const char* b);
