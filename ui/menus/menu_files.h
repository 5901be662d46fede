// Readers of the files the menu bar is made from: the menu file, the
// toolbar file and the toolbar bitmap packs with their bitmaps; and the
// chart-button file.  They hold no window code, so that they can be tried
// on any bytes.
//
// Menu file (text, lines up to 79 characters; the rest of a longer line is
// dropped).  A line starting with '#' is a comment.  Trailing blanks and
// control characters go, leading blanks are skipped.  When the rest is
// longer than 6 characters, the label is the language text whose number
// follows the first word; it ends at its first "[]".  The first character
// decides: '{' opens a pull-down one level deeper, '}' closes it (this
// line's label is its title), '/' is a separator, '*' renames the menu
// bar's first pull-down, anything else is a command item whose first word
// is its id (negative: a new column starts with item -id).  An item whose
// raw line has an apostrophe, '!' or '$' at column 9, or whose id is 0, is
// left out.  Pull-downs nest at most MENU_MAX_DEPTH levels below the bar.
//
// Toolbar file (text, lines up to 99 characters): line 1 the number of
// button lines that follow; in a button line column 0 is ' ' (shown) or
// '#' (hidden), columns 1 to 7 the command id, column 8 'g' (both modes),
// 'G' (only in Earth-map mode) or ' ' (only outside it), and from column 9
// the bitmap name up to the first blank.
//
// Bitmap pack: an int16 entry count, then per entry 22 bytes: the name (14
// bytes, NUL-padded), the int32 offset and the int32 size of a BMP file in
// the pack.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QImage;

constexpr int MENU_MAX_DEPTH = 6;
constexpr size_t MENU_LINE_LIMIT = 79;
constexpr size_t TOOLBAR_LINE_LIMIT = 99;
constexpr int MENU_PRINT_PREVIEW_OLD = 57608;
constexpr int MENU_PRINT_PREVIEW = 57609;

enum MenuEntryKind {
  MENU_OPEN,          // a new pull-down one level deeper
  MENU_CLOSE,         // the pull-down ends; label: its title
  MENU_SEPARATOR,     // a separator in the current pull-down
  MENU_RENAME_FIRST,  // the menu bar's first pull-down gets label as its title
  MENU_COMMAND,       // an item: id and label
};

struct MenuEntry {
  MenuEntryKind kind;
  int id = 0;                 // MENU_COMMAND
  bool column_break = false;  // MENU_COMMAND: a new column starts here
  std::string label;
  int depth = 0;  // pull-downs open around the entry (the bar is 0)
};

struct MenuFileSource {
  // The label of a text number (the variant already chosen); empty when
  // there is no such text.
  std::function<std::string(int text)> text;
  // True when the language file of letter (a language item's id - 2056)
  // is in the working folder.
  std::function<bool(int letter)> language_present;
};

// The entries of a menu file in file order, every pull-down opened also
// closed.  A '{' deeper than MENU_MAX_DEPTH is left out with all it holds,
// a '}' without a pull-down is left out, and pull-downs still open at the
// end of the file are closed without a title; each is reported in the
// debug log.
std::vector<MenuEntry> read_menu_file(std::FILE* file, const MenuFileSource& source);

// A menu-bar title cut after `length` visible characters (an '&' and the
// letter it marks count as one); the letters marked by '&' in what is left
// set their flags (0 for A to 25 for Z) in mnemonics.  length 0: the title
// stays whole and no flag is set.
std::string shorten_menu_title(const std::string& title, int length, bool mnemonics[26]);

struct ToolbarButton {
  int id = 0;
  std::string bitmap;  // '$' file in the text folder, '!' of the bitmap set
};

// The shown buttons of a toolbar file that fit the mode, in file order.
std::vector<ToolbarButton> read_toolbar_file(std::FILE* file, bool earth_map_mode);

// The offset of the first entry of the pack whose name equals name, case
// ignored, with its size; 0 and size 0 when there is none, or when the
// entry's bitmap does not lie inside the file.
long FindInBitmapPack(std::FILE* pack, const char* name, long* size);

// The largest bitmap file a toolbar picture may be, and its largest side.
constexpr long TOOLBAR_BITMAP_MAX_BYTES = 1L << 20;
constexpr int TOOLBAR_BITMAP_MAX_SIDE = 256;

// The picture of a BMP file's bytes: the "BM" header, the info header and
// the colour table are checked against the bytes there are, the bits are
// taken from where the header says they must start (the file's own pixel
// offset is not trusted), and the image is made by QImage, whose size must
// be the header's.  night: the colour table keeps only its reds.  A null
// image when anything does not fit.
QImage decode_toolbar_bitmap(std::string_view bytes, bool night);

// The bytes of one bitmap: size 0 reads the whole file from its start,
// otherwise size bytes from the current position.  False when they are
// not all there or the size is not one a toolbar bitmap may have.
bool read_bitmap_bytes(std::FILE* file, long size, std::string& bytes);

// Chart-button file: lines up to 99 characters, '#' a comment, every other
// line with four decimal integers one record.
struct ChartButton {
  int32_t id;
  int32_t left;
  int32_t right;
  int32_t middle;
};
constexpr int CHART_BUTTON_MAX = 22;
std::vector<ChartButton> read_chart_buttons(std::FILE* file);
