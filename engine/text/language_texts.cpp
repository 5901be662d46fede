#include "engine/text/language_texts.h"

#include "ephix/ephix.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/text/file_messages.h"
#include "platform/files/atomic_file.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"

int TEXT_VARIANT = 0;
int OEM_TEXT_FLAG = 1;
char HEMISPHERE_LETTERS[16] = "NEWS";

namespace {

// The data files word what they tell the user of a file with these texts:
// the wording is in place before anything opens a file.
[[maybe_unused]] const bool file_fault_wording_in_place =
    (register_file_fault_wording(file_fault_in_language), true);

// The texts that callers use as printf formats, with the conversions they
// pass.  Every format_text call has its entry here.
constexpr auto kFormatTexts = std::to_array<TextFormat>({
    {91, "%lf"},     {94, "%d"},        {114, "%s"},      {115, "%s"},   {116, "%s"},   {122, "%s"},   {185, "%d %d"},
    {199, "%lf %lf"}, {287, "%s"},      {288, "%s"},      {295, "%s"},   {803, "%d"},   {818, "%s"},   {856, "%d %d"},
    {857, "%d %d"},  {858, "%d %d"},    {988, "%d %d"},   {989, "%d %d"}, {1087, "%lf"}, {1144, "%s %s"}, {1145, "%s"},
    {1146, "%s"},    {1153, "%s"},      {1154, "%s"},     {1156, "%s"},  {1157, "%s"},  {1171, "%lf %lf"}, {1199, "%d %c"},
    {1248, "%s"},    {1289, "%lf"},     {1308, "%lf"},    {1309, "%lf"}, {1312, "%lf"}, {1336, "%s %s"}, {1353, "%s"},
    {1354, "%s"},    {1407, "%lf"},
    {493, "%d"},     {494, "%d"},
    {319, "%lf"},    {320, "%lf"},      {324, "%lf %s"},  {1192, "%lf"}, {1193, "%lf"}, {1194, "%lf"},
    {90, "%lf %lf"}, {868, "%d"},       {869, "%d"},      {1008, "%lf %lf"}, {1009, "%lf %lf"}, {1243, "%s"},
    {1274, "%s"},    {1275, "%s"},      {1276, "%s"},     {1277, "%s"},
    {2081, "%s %s"}, {2082, "%s"},
    // the table of UT1 - UTC: extrapolated, a working-folder file refused
    {2450, "%s"},    {2451, "%s"},
    // a plate file refused by the survey image list, or added to it
    {2452, "%s"},    {2453, "%lf %lf"}, {2454, "%lf %lf"},
    // an image without a header to show
    {2455, "%s"},    {2456, "%s"},
    // damaged mark files, the command line, the telescope, element files
    {3061, "%s %s %s"}, {3062, "%s %s"}, {3066, "%ld"}, {3069, "%ld"}, {3070, "%ld %d"}, {3072, "%s %s"},
    {3073, "%s"},    {3075, "%s %s"},   {3076, "%d"},     {3077, "%d"},  {3078, "%s %s"}, {3079, "%s"},
    {2801, "%s"},    {2810, "%s"},      {2813, "%s"},
    // the file and output commands
    {3012, "%s"},    {3013, "%s"},      {3014, "%s"},
    // the labels of the satellite file and the field width, the list that
    // is not installed, the mark and the files written
    {1189, "%s"},    {3042, "%s"},      {3028, "%s"},  {3029, "%s"},  {3035, "%s"},  {3036, "%s"},  {3037, "%d"},
    {2241, "%s %s"}, {2246, "%s"},      {2247, "%s"},  {2370, "%d %d"}, {2384, "%s %s"}, {2385, "%s %s %s %s"}, {2386, "%s %s %s %s"},
    {764, "%s %s"},  {765, "%s %s"},    {766, "%s %s"},   {767, "%s %s"}, {881, "%s %lf"}, {882, "%s %lf"},
    {934, "%s"},     {935, "%s"},       {936, "%s"},      {937, "%s"},   {938, "%s"},   {939, "%s"},   {963, "%s"},
    {1042, "%lf"},   {2121, "%s"},      {2122, "%s"},
    // star catalogue sections: HD, Bright Stars, variable stars
    {290, "%s"},     {292, "%s"},       {296, "%s %s %s"}, {299, "%s"},  {300, "%s %s"}, {336, "%s"},  {373, "%s"},
    {376, "%s"},     {386, "%s"},     {387, "%s"},       {388, "%s"}, {423, "%s"}, {425, "%s"}, {427, "%s"},
    {431, "%c %lf"}, {760, "%ld"},      {1044, "%c"},
    {428, "%s"},     {429, "%s"},       {430, "%s"},      {446, "%s"},   {762, "%d %ld"},
    {174, "%lf"},
    // the Bright Star parallax, trigonometric and dynamical; the period of a
    // variable star of the oldest edition
    {2394, "%s"},    {2395, "%s"},    {2397, "%s"},
    {763, "%s"},     {828, "%s"},     {1359, "%d"},      {1369, "%lf %lf %lf %lf"},
    // deep-sky sections: galaxies, nebulae and clusters, NGC 2000 and SAC
    {350, "%s %s"},  {351, "%s"},       {352, "%s"},      {353, "%s"},   {354, "%s %s"}, {355, "%s"},  {358, "%s %s"},
    {361, "%s"},     {565, "%ld"},      {566, "%s"},      {567, "%s"},   {568, "%s"},   {569, "%ld"},  {571, "%s"},
    {572, "%s"},     {573, "%s"},       {648, "%ld"},     {649, "%s %s"}, {650, "%s"},  {829, "%s"},   {830, "%s"},
    {831, "%s"},     {948, "%s"},
    // the solar-system bodies' information texts
    {312, "%lf"},    {313, "%lf"},      {314, "%lf %lf"}, {315, "%lf"},  {316, "%lf"},  {318, "%lf"},  {321, "%lf"},
    {322, "%lf"},    {323, "%lf"},      {325, "%lf"},     {331, "%s"},   {332, "%s"},   {359, "%lf %d"}, {378, "%lf %lf"},
    {379, "%lf"},    {380, "%lf"},      {381, "%lf"},     {382, "%lf"},  {384, "%lf"},  {385, "%lf %s"}, {652, "%lf %s"},
    {653, "%s"},     {737, "%lf"},      {738, "%lf"},     {739, "%s %lf"}, {785, "%lf"}, {790, "%s"},   {883, "%lf %lf"},
    {884, "%lf"},    {995, "%lf"},      {997, "%lf"},     {998, "%lf"},  {999, "%lf"},  {1000, "%lf"}, {1001, "%lf"},
    {1002, "%lf"},   {1003, "%s"},      {1109, "%d %s %lf"}, {2295, "%s"},  {2296, "%s"},  {2297, "%s"},
    {2298, "%s %s %s %s"},  {2302, "%d %d %s"}, {2522, "%d %d %s"},
    // the date text and the almanacs
    {1059, "%s"},    {1300, "%lf"},     {932, "%s"},      {933, "%s"},   {940, "%lf"},  {943, "%ld %ld %ld"},
    {941, "%d %d"},  {942, "%d %d"},    {730, "%s %s"},   {731, "%s %s"}, {732, "%s %s"}, {786, "%s"},
    {787, "%s"},     {788, "%s"},       {789, "%s"},      {1299, "%lf"}, {1301, "%s"},
    // the survey plates that do not expand
    {2560, "%ld %s"}, {2561, "%ld %s"}, {2562, "%ld %s"},
    // damaged working copies, files that are not read
    {2563, "%s"},    {2564, "%s"},      {2565, "%s %s"},  {2566, "%ld"},  {2567, "%s"},
    {2568, "%s"},    {2569, "%s"},      {2570, "%ld"},
    {2571, "%s"},    {2572, "%ld"},     {2574, "%s"},     {2575, "%s"},     {3143, "%ld %ld"},
    {TEXT_WORKING_COPY_NOT_REPLACED, "%s"}, {TEXT_WORKING_COPY_FILLED_AGAIN, "%s"},
    // image-list lines that no image can match
    {2303, "%s"},    {2304, "%s %ld %ld %ld"}, {2305, "%s %ld %ld %ld"},
    // a mark-file value out of its range
    {3127, "%ld %d %s"}, {3134, "%s %s"}, {3135, "%s %s"}, {3137, "%s"}, {3138, "%s"}, {3140, "%s %ld %s"}, {3142, "%s"},
    // the telescope's replies, the SkyComm baud rate's prompt
    {3144, "%s %s"}, {3145, "%s"},      {3146, "%s %s"},  {2387, "%d"},
    // a name not found, a pick list not installed
    {3148, "%s %s"}, {3149, "%s %s"}, {3150, "%lf"},
    // the legend's place on a planet's disc and the Moon's atlas chart
    {3154, "%s %s"}, {3155, "%s"},
    // a user-catalogue data file cut inside its records
    {TEXT_TDF_DATA_FILE_CUT, "%s %s"},
    // the horizon the rise and set assume
    {TEXT_RISE_SET_HORIZON, "%s %s %s"},
});

std::span<const TextFormat> format_table_in_use;

// The loaded language file: one block holding the line offsets (line_count
// of them) followed by the cleaned, decoded lines, each ended by a NUL.
struct TextTable {
  char* block = nullptr;
  int line_count = 0;
  int last_text = 0;  // number of the last non-empty line
  uint32_t size = 0;  // bytes of the lines with their NULs
};
TextTable text_table;

// The text last served from the English file.
std::string english_text;

const char ENGLISH_FILE[] = "text\\strings.dat";

void free_text_table() {
  if (text_table.block) MEM_FREE(text_table.block);
  text_table = TextTable();
}

// One line of at most TEXT_LINE_LIMIT bytes; its line end (LF or CR LF) is
// consumed but not kept.  False at the end of the file.
bool read_text_line(std::FILE* file, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(file)) != EOF) {
    if (c == '\n') return true;
    if (c == '\r') {
      int next = std::getc(file);
      if (next == '\n') return true;
      if (next != EOF) std::ungetc(next, file);
    }
    line += static_cast<char>(c);
    if (static_cast<int>(line.size()) == TEXT_LINE_LIMIT) {
      // A line end right here belongs to this text; anything else starts
      // the next one.
      int next = std::getc(file);
      if (next == '\r') {
        int after = std::getc(file);
        if (after == '\n') return true;
        if (after != EOF) std::ungetc(after, file);
        std::ungetc(next, file);
      } else if (next != '\n' && next != EOF) {
        std::ungetc(next, file);
      }
      return true;
    }
  }
  return !line.empty();
}

// Text n of an English file opened by `open`, cleaned and decoded.
std::optional<std::string> read_english_text(int n, std::FILE* file) {
  if (!file) return std::nullopt;
  std::string line;
  bool found = false;
  for (int i = 1; i <= n && (found = read_text_line(file, line)); ++i) {}
  std::fclose(file);
  if (!found) return std::nullopt;
  clean_text_line(line);
  return platform::decode_to_utf8(line, platform::CodePage::Oem437);
}

const TextFormat* format_entry(int n) {
  for (const TextFormat& entry : format_text_table()) {
    if (entry.number == n) return &entry;
  }
  return nullptr;
}

bool conversions_match(std::string_view text, const char* conversions) {
  auto have = format_signature(text);
  auto want = format_signature(conversions);
  return have && want && *have == *want;
}

// A loaded text that is used as a format must carry its callers'
// conversions; else the program's own English text takes its place.
void check_format_text(int n, std::string& text) {
  const TextFormat* entry = format_entry(n);
  if (!entry || conversions_match(text, entry->conversions)) return;
  auto own = read_english_text(n, open_data_file(ENGLISH_FILE, "cb"));
  if (own && conversions_match(*own, entry->conversions)) {
    debug_log("Text %d of the language file has other conversions than '%s'; the English text is used\n", n,
              entry->conversions);
    text = *own;
  } else {
    debug_log("Text %d has other conversions than '%s' and is left empty\n", n, entry->conversions);
    text.clear();
  }
}

bool load_text_table() {
  // Telling the user why the file is not read asks for texts: while the
  // table loads there are none.
  static bool loading = false;
  if (loading) return false;
  const std::string name = "text\\" + language_file_name(LANGUAGE_LETTER);
  // A damaged working copy is replaced first; telling the user so needs a
  // text, which loads the table from the new copy.
  check_working_copy(name);
  if (text_table.block) return true;
  struct Loading {
    Loading() { loading = true; }
    ~Loading() { loading = false; }
  } now_loading;
  text_table.size = 0;
  if (const FileRefusal refused = refused_text_file(name, TEXT_FILE_SIZE_LIMIT); refused.reason != FileFault::kNone) {
    report_refused_file(bare_name(name), refused);
    return false;
  }
  std::FILE* file = open_local_copy(name, "rb");
  if (!file) return false;
  std::vector<std::string> lines;
  std::string line;
  while (read_text_line(file, line)) {
    clean_text_line(line);
    lines.push_back(oem_fix_up(line));
  }
  std::fclose(file);
  uint32_t size = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    check_format_text(static_cast<int>(i) + 1, lines[i]);
    size += static_cast<uint32_t>(lines[i].size()) + 1;
  }
  const uint32_t index_bytes = static_cast<uint32_t>(lines.size() * sizeof(uint32_t));
  char* block = static_cast<char*>(MUST_FMALLOC(index_bytes + size));
  if (!block) return false;
  text_table.block = block;
  text_table.size = size;
  uint32_t offset = index_bytes;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::memcpy(block + i * sizeof(uint32_t), &offset, sizeof offset);
    std::memcpy(block + offset, lines[i].c_str(), lines[i].size() + 1);
    offset += static_cast<uint32_t>(lines[i].size()) + 1;
    ++text_table.line_count;
    if (!lines[i].empty()) text_table.last_text = text_table.line_count;
  }
  register_text_table(free_text_table);
  return true;
}

// Step back over UTF-8 continuation bytes so that a cut at `at` keeps whole
// characters.
size_t character_boundary(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

size_t character_count(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The library keeps its own copy of month m's name for its date texts.
void hand_month_name_to_library(int month, const char* name) { ephix::set_month_name(month, name); }

}  // namespace

std::span<const TextFormat> format_text_table() {
  if (!format_table_in_use.empty()) return format_table_in_use;
  return std::span<const TextFormat>(kFormatTexts.data(), kFormatTexts.size());
}

void set_format_text_table(std::span<const TextFormat> table) { format_table_in_use = table; }

std::optional<std::string> format_signature(std::string_view format) {
  std::string kinds;
  size_t i = 0;
  while (i < format.size()) {
    if (format[i++] != '%') continue;
    if (i < format.size() && format[i] == '%') {
      ++i;
      continue;
    }
    while (i < format.size() && std::strchr("-+ #0'", format[i])) ++i;
    auto field = [&]() {
      if (i < format.size() && format[i] == '*') {
        kinds += 'i';
        ++i;
        return true;
      }
      size_t start = i;
      // A huge width would make a huge text: the digits stop counting
      // once they pass the limit.
      int value = 0;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        if (value <= FORMAT_FIELD_LIMIT) value = value * 10 + (format[i] - '0');
        ++i;
      }
      if (value > FORMAT_FIELD_LIMIT) return false;
      return !(i < format.size() && format[i] == '$' && i > start);
    };
    if (!field()) return std::nullopt;
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (!field()) return std::nullopt;
    }
    std::string length;
    while (i < format.size() && std::strchr("hlLqjzt", format[i])) length += format[i++];
    if (i >= format.size()) return std::nullopt;
    char conversion = format[i++];
    switch (conversion) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        if (length.empty() || length == "h" || length == "hh") kinds += 'i';
        else if (length == "l") kinds += 'l';
        else if (length == "ll" || length == "q") kinds += 'q';
        else if (length == "z") kinds += 'z';
        else return std::nullopt;
        break;
      case 'c':
        if (!length.empty()) return std::nullopt;
        kinds += 'i';
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (length.empty() || length == "l") kinds += 'd';
        else if (length == "L") kinds += 'D';
        else return std::nullopt;
        break;
      case 's':
        if (!length.empty()) return std::nullopt;
        kinds += 's';
        break;
      case 'p':
        if (!length.empty()) return std::nullopt;
        kinds += 'p';
        break;
      default: return std::nullopt;
    }
  }
  return kinds;
}

const char* get_text_ptr(int n) {
  if (n == -1) {
    free_text_table();
    return nullptr;
  }
  if (!text_table.block && !load_text_table()) return nullptr;
  if (n > text_table.last_text) {
    auto text = read_english_text(n, open_local_copy(ENGLISH_FILE, "rb"));
    if (!text) return nullptr;
    const TextFormat* entry = format_entry(n);
    if (entry && !conversions_match(*text, entry->conversions)) {
      debug_log("English text %d has other conversions than '%s'\n", n, entry->conversions);
      return nullptr;
    }
    english_text = std::move(*text);
    return english_text.c_str();
  }
  if (n < 1) return nullptr;
  uint32_t offset;
  std::memcpy(&offset, text_table.block + static_cast<size_t>(n - 1) * sizeof(uint32_t), sizeof offset);
  return text_table.block + offset;
}

std::optional<std::string> get_text(int n) {
  const char* text = get_text_ptr(n);
  if (!text) return std::nullopt;
  return std::string(text);
}

char* copy_text(int n, char* buf, size_t size) {
  if (!buf || size == 0) return nullptr;
  const char* text = get_text_ptr(n);
  if (!text) return nullptr;
  std::string_view view(text);
  size_t length = view.size() < size ? view.size() : character_boundary(view, size - 1);
  std::memcpy(buf, text, length);
  buf[length] = '\0';
  return buf;
}

namespace {

std::string format_with(const std::string& format, va_list args) {
  va_list again;
  va_copy(again, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int length = std::vsnprintf(nullptr, 0, format.c_str(), args);
  std::string result(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(result.data(), result.size() + 1, format.c_str(), again);
#pragma GCC diagnostic pop
  va_end(again);
  return result;
}

}  // namespace

int count_text(bool one, int one_text, int many_text) { return one ? one_text : many_text; }

std::optional<std::string> format_text(int n, const char* conversions, ...) {
  const char* text = get_text_ptr(n);
  if (!text) return std::nullopt;
  if (!conversions_match(text, conversions)) {
    debug_log("Text %d does not carry the conversions '%s'\n", n, conversions);
    return std::nullopt;
  }
  std::string format(text);  // the table may go while formatting
  va_list args;
  va_start(args, conversions);
  std::string result = format_with(format, args);
  va_end(args);
  return result;
}

std::optional<std::string> format_edited_text(int n, std::string_view from, std::string_view to,
                                              const char* conversions, ...) {
  const char* text = get_text_ptr(n);
  if (!text) return std::nullopt;
  std::string format(text);
  if (!from.empty()) replace_all(format, from, to);
  if (!conversions_match(format.c_str(), conversions)) {
    debug_log("Text %d, edited, does not carry the conversions '%s'\n", n, conversions);
    return std::nullopt;
  }
  va_list args;
  va_start(args, conversions);
  std::string result = format_with(format, args);
  va_end(args);
  return result;
}

std::string language_file_name(int letter) {
  switch (letter) {
    case 'e': return "strings.dat";
    case 'f': return "strings.fra";
    case 'd': return "deutsch.dat";
    case 'i': return "strings.ita";
    case 's': return "strings.esp";
    case 't': return "strings.dae";
    default: break;
  }
  std::string name = "strings.da";
  if (letter != 0) name += static_cast<char>(letter);
  return name;
}

void clean_text_line(std::string& line) {
  trim_right(line);
  size_t comment = line.find("[]");
  if (comment != std::string::npos) line.resize(comment);
  replace_all(line, "\\n", "\n");
  for (;;) {
    size_t open = line.find("{%");
    while (open != std::string::npos && line.find('}', open + 1) == std::string::npos) open = line.find("{%", open + 1);
    if (open == std::string::npos) break;
    line.erase(line.find('}', open + 1), 1);
    line.erase(open, 1);
  }
}

int replace_all(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return 0;
  int replaced = 0;
  size_t pos = 0;
  while (pos + from.size() <= text.size()) {
    if (text.compare(pos, from.size(), from) == 0) {
      text.replace(pos, from.size(), to);
      pos += to.size();
      replaced = 1;
    } else {
      ++pos;
    }
  }
  return replaced;
}

int choose_text_variant(std::string& text, int which) {
  if (which != 0 && which != 1) return 0;
  size_t marks[3];
  int count = 0;
  for (size_t i = 0; i < text.size() && count < 3; ++i) {
    if (text[i] == '&') marks[count++] = i;
  }
  if (count != 2) return 0;
  const size_t at = marks[which];
  text.erase(at, 1);
  if (which == 1 && at > 0 && text[at - 1] == ' ' && at < text.size() &&
      character_count(std::string_view(text).substr(at)) == 1)
    text.resize(at);
  const int kept = which == 0 ? 1 : 2;
  for (int k = 1; k <= 2; ++k) {
    const std::string marker = "<" + std::to_string(k) + ">";
    if (k == kept) {
      replace_all(text, marker, "");
      continue;
    }
    size_t open;
    while ((open = text.find(marker)) != std::string::npos) {
      size_t close = text.find(marker, open + marker.size());
      text.erase(open, close == std::string::npos ? marker.size() : close + marker.size() - open);
    }
  }
  trim_right(text);
  return 1;
}

int strip_marks(std::string& text) {
  size_t carets = 0;
  for (char c : text) carets += c == '^';
  if (carets % 2 == 0) replace_all(text, "^", "");
  return replace_all(text, "&", "");
}

std::string copy_without_marks(std::string_view src) {
  std::string dst;
  for (char c : src) {
    if (c != '^' && c != '&') dst += c;
  }
  return dst;
}

int marking_name(std::string& buf, int code) {
  // texts: 692-698, 944, 80, 1242, 66, 68
  static const int others[] = {944, 80, 1242, 66, 68};
  int number;
  if (code >= 0 && code <= 6) number = 692 + code;
  else if (code >= 7 && code <= 11) number = others[code - 7];
  else return 0;
  std::string name = get_text(number).value_or(std::string());
  if (code <= 6) {
    // Cut the last four characters (the dialog ellipsis of the menu text).
    size_t cut = name.size();
    for (int i = 0; i < 4 && cut > 0; ++i) cut = character_boundary(name, cut - 1);
    name.resize(cut);
  }
  strip_marks(name);
  buf = name;
  return number;
}

int oem_flag_of(int letter) { return std::strchr("acjklm", letter) && letter != 0 ? 0 : 1; }

std::string oem_fix_up(std::string_view bytes) {
  return platform::decode_to_utf8(bytes, OEM_TEXT_FLAG ? platform::CodePage::Oem437 : platform::CodePage::Ansi1252);
}

void refresh_language_names() {
  if (auto hemispheres = get_text(TEXT_HEMISPHERES)) {
    size_t length = character_boundary(*hemispheres, sizeof HEMISPHERE_LETTERS - 1);
    std::memcpy(HEMISPHERE_LETTERS, hemispheres->data(), length);
    HEMISPHERE_LETTERS[length] = '\0';
  }
  for (int month = 1; month <= 12; ++month) {
    auto name = get_text(TEXT_FIRST_MONTH - 1 + month);
    hand_month_name_to_library(month, name ? name->c_str() : nullptr);
  }
}

int apply_language() {
  OEM_TEXT_FLAG = oem_flag_of(LANGUAGE_LETTER);
  get_text_ptr(-1);
  if (LANGUAGE_LETTER != 'e' && !get_text_ptr(TEXT_PROBE)) {
    LANGUAGE_LETTER = 'e';
    OEM_TEXT_FLAG = oem_flag_of('e');  // the English file is decoded as code page 437
    get_text_ptr(-1);
  }
  refresh_language_names();
  if (LANGUAGE_LETTER != 'e') {
    const char letter = static_cast<char>(LANGUAGE_LETTER);
    for (const char* suffix : {"", "2", "3", "4"}) {
      copy_from_data_path(std::string("text\\cd_data") + suffix + "." + letter + "df");
    }
    copy_from_data_path(std::string("text\\skyfetch.") + letter + "df");
  }
  return translate_list_names(LANGUAGE_LETTER);
}

namespace {

constexpr int kSwapEntrySize = 33;
constexpr int kSwapNameSize = 30;

// Whether 30 bytes can stand as a list's name: a damaged table whose
// entries slipped, or a list whose records are not all of one length, holds
// line ends or NULs there, and an exchange would split or join records.
bool is_list_name(const char* entry) {
  for (int i = 0; i < kSwapNameSize; ++i) {
    if (static_cast<unsigned char>(entry[i]) < ' ') return false;
  }
  return true;
}

// Translates the names of one list file in memory; true when any changed.
bool translate_list(std::string& list, const std::string& groups, int columns, int column) {
  size_t newline = list.find('\n');
  if (newline == std::string::npos) return false;
  const size_t record_length = newline + 1;
  if (record_length < LIST_DISPLAY_COLUMN + kSwapNameSize) return false;
  const size_t group_size = static_cast<size_t>(columns) * kSwapEntrySize;
  bool any = false;
  for (size_t at = record_length; at + record_length <= list.size(); at += record_length) {
    char* field = list.data() + at + LIST_DISPLAY_COLUMN;
    // A record of another length than the first puts a line end into the
    // field: that is no name to exchange.
    if (!is_list_name(field)) continue;
    for (size_t group = 0; group + group_size <= groups.size(); group += group_size) {
      const char* target = groups.data() + group + static_cast<size_t>(column) * kSwapEntrySize;
      if (target[0] == ' ' || !is_list_name(target)) continue;
      for (int i = 0; i < columns; ++i) {
        if (i == column) continue;
        const char* entry = groups.data() + group + static_cast<size_t>(i) * kSwapEntrySize;
        if (std::memcmp(entry, field, kSwapNameSize) == 0) {
          std::memcpy(field, target, kSwapNameSize);
          any = true;
          break;
        }
      }
    }
  }
  return any;
}

}  // namespace

int translate_list_names(int letter) {
  std::FILE* names = open_local_copy("text\\swapname.dat", "rb");
  if (!names) return -1;
  char first[61];
  if (!std::fgets(first, sizeof first, names)) first[0] = '\0';
  // The letters line is read whole even when it is longer than it may be.
  if (!std::strchr(first, '\n') && !std::feof(names)) {
    int c;
    while ((c = std::getc(names)) != EOF && c != '\n') {}
  }
  trim_right(first);
  const int columns = static_cast<int>(std::strlen(first));
  const char* found = letter ? std::strchr(first, letter) : nullptr;
  const int column = found ? static_cast<int>(found - first) : 0;
  std::string groups;
  const bool read = read_rest_of_file(names, groups);
  std::fclose(names);
  if (!read) return -1;
  if (columns == 0) return 0;

  for (const char* list_name : {MARK_LIST_FILE, OVERLAY_LIST_FILE}) {
    std::FILE* file = platform::open_file(list_name, "rb");
    if (!file) continue;
    std::string list;
    const bool read = read_rest_of_file(file, list);
    std::fclose(file);
    if (!read) continue;
    if (translate_list(list, groups, columns, column)) {
      std::string error;
      if (!platform::write_whole_file(list_name, list, &error))
        debug_log("Cannot rewrite '%s': %s\n", list_name, error.c_str());
    }
  }
  return 0;
}
