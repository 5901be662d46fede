// The toolbar chooser's view of the toolbar file: a count line, then one
// line per button whose first character is ' ' (shown) or '#' (hidden).
// The chooser lists each button as a mark ('*' shown, ' ' hidden), a
// blank and the line from column 27 on (the button's text), and writes the
// marks back into the first characters.  No window code, so that they can
// be tried on any bytes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The most buttons the chooser lists.
constexpr int TOOLBAR_LIST_MAX = 1000;
// The column where a button line's text starts.
constexpr size_t TOOLBAR_TEXT_COLUMN = 27;

// The list lines of the file's buttons: as many as the count line says (at
// most TOOLBAR_LIST_MAX), fewer when the file ends first; each line is
// taken whole up to its line end.
std::vector<std::string> read_toolbar_list(std::FILE* file);

// True when a list line is marked shown.
inline bool toolbar_item_shown(const std::string& item) { return !item.empty() && item[0] == '*'; }
// The list line with its mark set.
std::string mark_toolbar_item(const std::string& item, bool shown);

// Copies the toolbar file from in to out with the first character of
// button line i made ' ' when shown[i], else '#'; the count line, the line
// ends, empty lines and the lines beyond the list stay as they are.  False
// on a read or write error.
bool write_toolbar_marks(std::FILE* in, std::FILE* out, const std::vector<bool>& shown);
