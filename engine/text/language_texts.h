// The language texts.  Every text the program shows is one numbered line of
// a language file in the folder "text\": line n is text n, counted from 1.
// The language is chosen by one letter, LANGUAGE_LETTER ('e' is English,
// "strings.dat"; engine/files/data_files.h).
//
// Encoding.  Language files are bytes of a code page: code page 437 for the
// languages whose OEM_TEXT_FLAG is 1 (every letter but a, c, j, k, l, m), code
// page 1252 for the others.  Each line is cleaned (clean_text_line) and then
// decoded to Unicode once, when the table loads (oem_fix_up); every text
// handed out is UTF-8.  So there is no later conversion of table texts:
// whoever shows a text (the handle interface's guarded_get_text_ptr included) uses it as
// it is, however often it asks.  The English file is always code page 437.
//
// Formats.  A text used as a printf format goes through format_text(n,
// "<conversions>", ...), whose second argument is a format holding exactly
// the conversions the caller passes (the compiler checks the arguments
// against it).  Each such text number is listed in the format table of
// language_texts.cpp with the same conversions; when the language file loads, a text
// whose conversions differ from its entry is replaced by the text of the
// program's own English file (or by an empty text when that differs too),
// and the debug log says so.  format_text checks again before formatting.
//
// Text numbers in code.  A text is asked for by a literal number in one of
// the forms get_text(123), get_text_ptr(123), copy_text(123, ...) or
// format_text(123, "...", ...), or by its name: engine/text/text_ids.txt
// names texts (and runs of texts), and the build writes the header
// engine/text/text_ids.h of constants TEXT_NAME (TEXT_NAME_FIRST and
// TEXT_NAME_LAST for a run) from it; a name anywhere in the code is a use of
// its texts.  Where a number comes from neither (a table of a data file, a
// list of numbers), the numbers it can take are listed in a comment "texts:"
// with numbers and ranges ("texts: 144-155, 877") right after the comment
// mark.  A test reads the code for these forms and checks the English file
// against them, so every text number the code uses must appear in one of
// them.
//
// The table is loaded on first use and may be dropped at any time (memory
// pressure, a language switch); pointers into it die then.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/text/text_ids.h"

// 0 or 1: the variant of two-variant texts that menu labels show.
extern int TEXT_VARIANT;
// 1 when the language file is in code page 437, 0 when in code page 1252.
extern int OEM_TEXT_FLAG;
// Text 877 (at most 15 bytes, UTF-8): its first four characters are the
// letters for north, east, west and south.  "NEWS" until a language loads.
extern char HEMISPHERE_LETTERS[16];

// Texts with fixed roles (their names: engine/text/text_ids.txt).
constexpr int TEXT_PROBE = TEXT_LANGUAGE_NAME;       // the language file is usable when it exists
constexpr int TEXT_FIRST_MONTH = TEXT_MONTHS_FIRST;  // 144..155: January..December
constexpr int TEXT_HEMISPHERES = TEXT_COMPASS_LETTERS;

// The longest line of a language file, before its line end.  A longer line is
// read as two texts (and shifts the numbers of all later texts).
constexpr int TEXT_LINE_LIMIT = 148;
// The largest language file read; a larger one (or a folder, a FIFO or a
// device in its place) is not read, and the user is told once.
constexpr long TEXT_FILE_SIZE_LIMIT = 1L << 20;

// Text n, or null when there is none (n below 1, or past the end of both the
// language file and the English file).  n = -1 frees the table and returns
// null.  A text past the last non-empty line of the language file comes from
// the English file and stays valid only until the next such request.
const char* get_text_ptr(int n);

// Text n by value; nullopt when there is none ("" is a valid, empty text).
std::optional<std::string> get_text(int n);

// The number of the text that speaks of a count of things: `one_text`
// (the singular words, "1 hour") when the count is one, `many_text` else.
int count_text(bool one, int one_text, int many_text);

// Copies text n into buf (at most size - 1 bytes, not cutting a character)
// and returns buf; null, with buf untouched, when there is no text n.
char* copy_text(int n, char* buf, size_t size);

// Text n used as a printf format with the arguments that follow.
// `conversions` is a format with exactly the conversions of the arguments
// (for example "%d %s"); text n is used only when its conversions are the
// same, else (or when there is no text n) the result is nullopt.
std::optional<std::string> format_text(int n, const char* conversions, ...) __attribute__((format(printf, 2, 3)));
// format_text of text n after every `from` in it has become `to`; the
// edited text must carry the conversions.
std::optional<std::string> format_edited_text(int n, std::string_view from, std::string_view to,
                                              const char* conversions, ...) __attribute__((format(printf, 4, 5)));

// An entry of the format table: a text used as a format and the conversions
// its callers pass, written as a format ("%d %s").
struct TextFormat {
  int number;
  const char* conversions;
};
// The table the loader checks against.
std::span<const TextFormat> format_text_table();
// Replaces the table (tests); an empty span restores the program's own.
void set_format_text_table(std::span<const TextFormat> table);

// The widest field width or precision a text may write in its format: no
// field of a shown text is wider than a text line.
constexpr int FORMAT_FIELD_LIMIT = TEXT_LINE_LIMIT;

// The argument kinds of a printf format, one letter per argument ('i' int,
// 'l' long, 'q' long long, 'z' size_t, 'd' double, 'D' long double, 's'
// string, 'p' pointer); "%%" takes none.  nullopt for what no text may hold:
// %n, numbered arguments, wide strings, an unknown or unfinished conversion,
// a field width or precision written above FORMAT_FIELD_LIMIT.
std::optional<std::string> format_signature(std::string_view format);

// The file name of a letter's language file: "strings.dat" for 'e',
// "strings.fra" 'f', "deutsch.dat" 'd', "strings.ita" 'i', "strings.esp" 's',
// "strings.dae" 't', else "strings.da" followed by the letter (nothing for
// the zero letter).
std::string language_file_name(int letter);

// Cleans one raw line in place: trailing blanks and control characters go,
// the line ends at the first "[]" (a comment follows), backslash-n becomes a
// line break, and a format hole written in braces ("{%d}") loses its braces.
void clean_text_line(std::string& line);

// Replaces every occurrence of `from` (not empty) by `to`, scanning on behind
// each inserted text; 1 when anything was replaced, else 0.
int replace_all(std::string& text, std::string_view from, std::string_view to);

// A text with exactly two '&' marks holds two variants: variant 0 keeps the
// first mark and the "<1>" sections, variant 1 the second mark and the "<2>"
// sections (a last " &x" of variant 1 goes whole).  1 when the text was
// reduced, else 0 with the text unchanged.
int choose_text_variant(std::string& text, int which);

// Removes link marks '^' (only when their number is even: an odd number means
// a literal '^') and every mnemonic mark '&'; the result of the last
// replacement.
int strip_marks(std::string& text);

// src without any '^' or '&'.
std::string copy_without_marks(std::string_view src);

// The name of marking code 0..11 into buf; the number of the text used, or
// 0 (buf untouched) for another code.
int marking_name(std::string& buf, int code);

// Decodes raw bytes of a language-coded file to UTF-8: code page 437 when
// OEM_TEXT_FLAG is 1, else code page 1252.  The table applies it to every
// line at load; other loaders of language-coded text use it at their load.
std::string oem_fix_up(std::string_view bytes);

// OEM_TEXT_FLAG of a language letter: 0 for a, c, j, k, l and m, else 1.
int oem_flag_of(int letter);

// Copies text 877 into HEMISPHERE_LETTERS and hands the month names, texts
// 144 to 155, to the library.
void refresh_language_names();

// Makes the current LANGUAGE_LETTER take effect: sets OEM_TEXT_FLAG, drops
// the table, falls back to English when the language's text 1 cannot be
// had, refreshes HEMISPHERE_LETTERS and the library's month names, makes the
// language's user-catalogue definitions available in the working folder and
// translates the names of the two list files.  0, or -1 when
// "text\swapname.dat" does not open (everything else is done).
int apply_language();

// Rewrites the display names of marks.nam and overlays.nam that stand in
// another language's column of "text\swapname.dat" with the name of
// `letter`'s column, where it has one.  0, or -1 when swapname.dat does not
// open.  Each list is rewritten atomically, and only when a name changed.
int translate_list_names(int letter);
