/*
 * Turns the menu, toolbar and chart-button text files and the toolbar bitmaps into plain values
 * for the code that builds the windows. The text readers take their lines from read_line, which
 * bounds what is kept of each; besides the caller's file position, no state lasts from one call to
 * the next. For a picture inside a pack, FindInBitmapPack gives offset and size, the caller seeks
 * there, read_bitmap_bytes fetches the bytes, and decode_toolbar_bitmap checks them before Qt sees
 * them. Menu labels and the test for language files come through the callbacks of MenuFileSource.
 */
#include "ui/menus/menu_files.h"

#include <QByteArray>
#include <QImage>

#include <strings.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/runtime/trace.h"

namespace {

// One line of at most limit characters, its line end consumed; the rest
// of a longer line is dropped.  False at the end of the file.
bool read_line(std::FILE* file, size_t limit, std::string& line) {
  line.clear();
  int c;
  // Tells an empty line from the end of the file, and lets a last line without a line end still
  // count.
  bool any = false;
  while ((c = std::getc(file)) != EOF) {
    any = true;
    if (c == '\n') return true;
    if (line.size() < limit) line.push_back(static_cast<char>(c));
  }
  return any;
}

// The cast keeps bytes above 127, as in UTF-8 text, from comparing as negative and being cut. The
// carriage return of a CR LF line goes here too.
void trim_end(std::string& text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
}

// A decimal integer at the start of text (after blanks), limited to the
// int range; 0 when there is none.
int leading_int(const char* text) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text) return 0;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Little-endian, whatever the machine; the bytes go through uint8_t so that one above 127 does not
// sign-extend over the others. The caller makes sure that at + 3 lies inside b.
uint32_t u32_at(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t u16_at(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
void put_u32(std::string& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// Puts the file position back where it was, so a caller can measure in the middle of reading; -1
// when the position cannot be had.
long file_length(std::FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  return length;
}

constexpr int kLanguageFirst = 2164;
constexpr int kLanguageLast = 2178;
// Taken from an item's id it leaves an ASCII letter: 2164 - 2056 = 108 is 'l', 2178 - 2056 = 122
// is 'z'.
constexpr int kLanguageLetterBase = 2056;
constexpr size_t kSkipMarkColumn = 9;
constexpr size_t kLabelMinimum = 6;

}  // namespace

std::vector<MenuEntry> read_menu_file(std::FILE* file, const MenuFileSource& source) {
  std::vector<MenuEntry> entries;
  int depth = 0;
  int skipped_depth = 0;  // levels of a pull-down left out for its depth
  int line_number = 0;
  std::string raw;
  while (read_line(file, MENU_LINE_LIMIT, raw)) {
    ++line_number;
    // Tested on the raw line, so '#' counts only in column 0. An indented one reaches the default
    // case, where its id reads as 0 and the line is dropped.
    if (!raw.empty() && raw[0] == '#') continue;
    std::string line = raw;
    trim_end(line);
    size_t start = 0;
    while (start < line.size() && line[start] == ' ') ++start;
    if (start >= line.size()) continue;
    const std::string rest = line.substr(start);
    const char first = rest[0];

    // Only braces matter while skipping. The '}' that brings the count back to 0 belongs to the
    // pull-down left out and is consumed here too, so it cannot close the one around it.
    if (skipped_depth > 0) {
      if (first == '{') ++skipped_depth;
      if (first == '}') --skipped_depth;
      continue;
    }

    std::string label;
    if (rest.size() > kLabelMinimum) {
      const size_t blank = rest.find(' ');
      if (blank != std::string::npos) {
        // leading_int skips the blank itself: "2100 310" asks for text 310. Without a number
        // there, text 0 is asked for.
        label = source.text(leading_int(rest.c_str() + blank));
        const size_t comment = label.find("[]");
        if (comment != std::string::npos) label.erase(comment);
      }
    }

    switch (first) {
      case '{':
        if (depth >= MENU_MAX_DEPTH) {
          debug_log("menu file line %d: pull-downs nest deeper than %d levels; left out\n", line_number,
                    MENU_MAX_DEPTH);
          skipped_depth = 1;
          break;
        }
        // Pushed before depth grows, while '}' is pushed after it shrinks, so both ends of a
        // pull-down carry the same depth: 0 for one on the bar, whose items have 1.
        entries.push_back({MENU_OPEN, 0, false, std::string(), depth});
        ++depth;
        break;
      case '}':
        if (depth == 0) {
          debug_log("menu file line %d: '}' closes no pull-down; left out\n", line_number);
          break;
        }
        --depth;
        entries.push_back({MENU_CLOSE, 0, false, label, depth});
        break;
      case '/': entries.push_back({MENU_SEPARATOR, 0, false, std::string(), depth}); break;
      case '*': entries.push_back({MENU_RENAME_FIRST, 0, false, label, depth}); break;
      default: {
        int id = leading_int(rest.c_str());
        bool column_break = false;
        // INT_MIN has no positive counterpart in an int, so it is not negated; the test below
        // drops it together with id 0.
        if (id < 0 && id != INT_MIN) {
          column_break = true;
          id = -id;
        }
        // Comes after the sign is removed, so a language item that starts a column is checked as
        // well.
        if (id >= kLanguageFirst && id <= kLanguageLast && !source.language_present(id - kLanguageLetterBase)) break;
        if (id == MENU_PRINT_PREVIEW_OLD) id = MENU_PRINT_PREVIEW;
        // A short line has no column 9 and so no mark there.
        const char mark = raw.size() > kSkipMarkColumn ? raw[kSkipMarkColumn] : ' ';
        // The column counts from the start of the raw line, leading blanks included, not from the
        // first word.
        if (mark == '\'' || mark == '!' || mark == '$' || id == 0 || id == INT_MIN) break;
        entries.push_back({MENU_COMMAND, id, column_break, label, depth});
        break;
      }
    }
  }
  if (depth > 0) debug_log("menu file: %d pull-downs not closed at its end\n", depth);
  // Callers can pair opens with closes without checking, even for a file that breaks off.
  while (depth > 0) {
    --depth;
    entries.push_back({MENU_CLOSE, 0, false, std::string(), depth});
  }
  return entries;
}

// Flags are set but never cleared here, so one array can collect the letters of several titles;
// the caller clears it first. "&File" at length 2 becomes "&Fi" and sets flag 5, for F.
std::string shorten_menu_title(const std::string& title, int length, bool mnemonics[26]) {
  if (length <= 0) return title;
  std::string shortened;
  int visible = 0;
  for (size_t i = 0; i < title.size() && visible < length;) {
    size_t take = 1;
    // An '&' at the very end has no letter to mark and counts as a character of its own.
    if (title[i] == '&' && i + 1 < title.size()) take = 2;
    // A character of several UTF-8 bytes is one visible character.
    size_t end = i + take;
    while (end < title.size() && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) ++end;
    shortened.append(title, i, end - i);
    i = end;
    ++visible;
  }
  for (size_t i = 0; i + 1 < shortened.size(); ++i) {
    if (shortened[i] != '&') continue;
    const unsigned char letter = static_cast<unsigned char>(shortened[i + 1]);
    // The limit of 128 keeps the index within 0 to 25 even in a locale that calls higher bytes
    // letters.
    if (std::isalpha(letter) && letter < 128) mnemonics[std::toupper(letter) - 'A'] = true;
  }
  return shortened;
}

std::vector<ToolbarButton> read_toolbar_file(std::FILE* file, bool earth_map_mode) {
  std::vector<ToolbarButton> buttons;
  std::string line;
  if (!read_line(file, TOOLBAR_LINE_LIMIT, line)) return buttons;
  int count = leading_int(line.c_str());
  // The count is of lines, not buttons: comments, empty lines and buttons of the other mode use it
  // up too. A count that is missing or negative gives no buttons, and a file that ends early just
  // stops the loop.
  for (int k = 0; k < count && read_line(file, TOOLBAR_LINE_LIMIT, line); ++k) {
    trim_end(line);
    if (line.empty() || line[0] == '#') continue;
    constexpr size_t kModeColumn = 8;
    constexpr size_t kNameColumn = 9;
    if (line.size() <= kNameColumn) {
      debug_log("toolbar file line %d: too short for a bitmap name\n", k + 2);
      continue;
    }
    const char mode = line[kModeColumn];
    const bool fits = mode == 'g' || (mode == 'G' && earth_map_mode) || (mode == ' ' && !earth_map_mode);
    if (!fits) continue;
    ToolbarButton button;
    // Cut to columns 1 to 7 first, so that digits further on cannot run into the id.
    button.id = leading_int(std::string(line, 1, kModeColumn - 1).c_str());
    const size_t end = line.find(' ', kNameColumn);
    button.bitmap = line.substr(kNameColumn, end == std::string::npos ? std::string::npos : end - kNameColumn);
    if (button.bitmap.empty()) {
      debug_log("toolbar file line %d: no bitmap name at column 9\n", k + 2);
      continue;
    }
    buttons.push_back(button);
  }
  return buttons;
}

long FindInBitmapPack(std::FILE* pack, const char* name, long* size) {
  *size = 0;
  constexpr long kEntryBytes = 22;
  constexpr size_t kNameBytes = 14;
  const long length = file_length(pack);
  if (length < 2 || std::fseek(pack, 0, SEEK_SET) != 0) return 0;
  unsigned char head[2];
  if (std::fread(head, 1, 2, pack) != 2) return 0;
  // Read as signed, so a count with its top bit set is negative and the loop finds nothing.
  const int count = static_cast<int16_t>(head[0] | head[1] << 8);
  for (int k = 0; k < count; ++k) {
    char entry[kEntryBytes];
    if (std::fread(entry, 1, sizeof entry, pack) != sizeof entry) {
      debug_log("bitmap pack: %d entries announced, the table ends after %d\n", count, k);
      return 0;
    }
    // A name that fills all 14 bytes has no NUL, so its length is bounded here.
    const std::string entry_name(entry, strnlen(entry, kNameBytes));
    if (strcasecmp(entry_name.c_str(), name) != 0) continue;
    const std::string_view fields(entry, sizeof entry);
    const auto offset = static_cast<int32_t>(u32_at(fields, kNameBytes));
    const auto bytes = static_cast<int32_t>(u32_at(fields, kNameBytes + 4));
    // Compares by subtraction, since offset + bytes could overflow where long has 32 bits; offset
    // is known to be at most length by then. In a pack of 1000 bytes, offset 900 allows size 100
    // but not 101.
    if (offset <= 0 || bytes <= 0 || offset > length || bytes > length - offset) {
      debug_log("bitmap pack: the entry %s lies outside the pack\n", entry_name.c_str());
      return 0;
    }
    *size = bytes;
    // Counted from the start of the pack. The file position is left behind the matching table
    // entry, so the caller has to seek before reading.
    return offset;
  }
  return 0;
}

bool read_bitmap_bytes(std::FILE* file, long size, std::string& bytes) {
  if (size == 0) {
    size = file_length(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  }
  // 14 bytes is just the BMP file header; decode_toolbar_bitmap asks for more.
  if (size < 14 || size > TOOLBAR_BITMAP_MAX_BYTES) return false;
  bytes.assign(static_cast<size_t>(size), '\0');
  return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

QImage decode_toolbar_bitmap(std::string_view bytes, bool night) {
  constexpr size_t kFileHeader = 14;
  constexpr size_t kInfoHeader = 40;
  if (bytes.size() < kFileHeader + kInfoHeader || bytes[0] != 'B' || bytes[1] != 'M') return QImage();
  const uint32_t info_size = u32_at(bytes, 14);
  // The size test above guarantees at least 54 bytes, so the subtraction cannot wrap.
  if (info_size < kInfoHeader || info_size > bytes.size() - kFileHeader) return QImage();
  const auto width = static_cast<int32_t>(u32_at(bytes, 18));
  const auto height = static_cast<int32_t>(u32_at(bytes, 22));
  const uint16_t planes = u16_at(bytes, 26);
  const uint16_t bits = u16_at(bytes, 28);
  const uint32_t compression = u32_at(bytes, 30);
  const uint32_t used = u32_at(bytes, 46);
  // A negative height marks a BMP stored top row first. It is widened before negating because
  // -INT32_MIN does not fit in 32 bits.
  const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
  if (planes != 1 || compression != 0 || width < 1 || width > TOOLBAR_BITMAP_MAX_SIDE || rows < 1 ||
      rows > TOOLBAR_BITMAP_MAX_SIDE)
    return QImage();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return QImage();
  uint64_t colours = used;
  // A used count of 0 means the full table: 16 colours at 4 bits. Deeper pictures need no table
  // but may carry one.
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  if (bits <= 8 && colours > (1u << bits)) return QImage();
  if (colours > 256) return QImage();
  const uint64_t table = kFileHeader + info_size;
  const uint64_t pixels = table + colours * 4;
  // Rows are padded to whole 4-byte units. Width 17 at 4 bits is 68 bits, so (68 + 31) / 32 = 3
  // units or 12 bytes. The sums are in 64 bits so that header values cannot overflow them.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  if (pixels + stride * static_cast<uint64_t>(rows) > bytes.size()) return QImage();

  std::string copy(bytes);
  // The bits start right after the colour table, whatever the file says.
  put_u32(copy, 10, static_cast<uint32_t>(pixels));
  // A table entry is four bytes: blue, green, red and one unused. The size check above proved that
  // the table lies inside the copy.
  if (night && colours >= 1) {
    for (uint64_t k = 0; k < colours; ++k) {
      copy[table + 4 * k] = 0;      // blue
      copy[table + 4 * k + 1] = 0;  // green
    }
  }
  QImage image;
  if (!image.loadFromData(QByteArray(copy.data(), static_cast<qsizetype>(copy.size())), "BMP")) return QImage();
  if (image.width() != width || image.height() != rows) return QImage();
  return image;
}

std::vector<ChartButton> read_chart_buttons(std::FILE* file) {
  std::vector<ChartButton> buttons;
  std::string line;
  // Only accepted records count towards the limit; once it is reached, the rest of the file stays
  // unread.
  while (buttons.size() < CHART_BUTTON_MAX && read_line(file, TOOLBAR_LINE_LIMIT, line)) {
    if (!line.empty() && line[0] == '#') continue;
    // Four decimal integers as "%d %d %d %d" reads them, each within the
    // int32 range.
    ChartButton button{};
    int32_t* fields[4] = {&button.id, &button.left, &button.right, &button.middle};
    bool fits = true;
    const char* at = line.c_str();
    for (int k = 0; k < 4 && fits; ++k) {
      errno = 0;
      char* end = nullptr;
      const long value = std::strtol(at, &end, 10);
      // A missing number leaves end at at, so a short or empty line is dropped whole. Text after
      // the fourth number is ignored.
      if (end == at || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) fits = false;
      *fields[k] = static_cast<int32_t>(value);
      at = end;
    }
    if (fits) buttons.push_back(button);
  }
  return buttons;
}
