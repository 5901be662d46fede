/*
 * Finds the section of a help text that a topic names and copies it to a page file, which
 * export_help_text later turns into plain text. A topic is looked for first in the extension file
 * of the language, line by line, and then in the main help text through an index of byte offsets
 * that is built when missing. Both ways end in copy_section, which starts at the offset found. The
 * page file is the link between the two public steps, so an export gives whatever the last
 * extraction left there.
 */
#include "engine/text/help_topics.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/text/language_texts.h"
#include "platform/files/codepage.h"

namespace {

constexpr const char* kPageFile = "temphelp.txt";
constexpr const char* kRemarksFile = "remarks.txt";
constexpr const char* kObjectTopic = "!OBJ";
// Where the topic name starts in a header line ('~' first) and in an index
// line (six digits of offset and a blank first).
constexpr size_t kHeaderColumn = 1;
constexpr size_t kIndexColumn = 7;
constexpr size_t kLineLimit = 299;
constexpr size_t kIndexLineLimit = 139;
constexpr size_t kExportLineLimit = 349;

// Owns an open file and closes it on every way out of a function; null is allowed. It must not be
// copied, since both copies would close the same file.
struct FileCloser {
  std::FILE* file = nullptr;
  ~FileCloser() {
    if (file) std::fclose(file);
  }
};

bool matches_at(const char* topic, const std::string& line, size_t column) {
  return line.size() >= column && help_topic_matches(topic, line.c_str() + column) != 0;
}

// Writes one copied line, trimmed, with a line end.
void write_line(std::FILE* out, std::string line) {
  trim_right(line);
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputs("\r\n", out);
}

int copy_remarks(std::FILE* out) {
  FileCloser remarks{std::fopen(kRemarksFile, "rb")};
  if (!remarks.file) return 0;
  int count = 0;
  std::string line;
  while (read_line_capped(remarks.file, line, kLineLimit)) {
    trim_right(line);
    write_line(out, line);
    // Blank lines count as text; '@' lines are copied but not counted.
    if (line.empty() || line[0] != '@') ++count;
  }
  return count;
}

// The offset of the topic's header line in the extension file, or -1.
long find_in_extension(const char* topic, char letter, FileCloser& extension) {
  char name[32];
  std::snprintf(name, sizeof name, "text\\%chelpext.dat", letter);
  extension.file = open_local_copy(name, "rb");
  // A language without an extension file of its own falls back to the English one.
  if (!extension.file && letter != 'e') {
    std::snprintf(name, sizeof name, "text\\%chelpext.dat", 'e');
    extension.file = open_local_copy(name, "rb");
  }
  if (!extension.file) return -1;
  std::string line;
  // The position is taken before each read, so that it is the start of the line just tested and
  // not of the one after it.
  for (long at = std::ftell(extension.file); read_line_capped(extension.file, line, kLineLimit);
       at = std::ftell(extension.file)) {
    if (matches_at(topic, line, kHeaderColumn)) return at;
  }
  return -1;
}

// The offset of the topic's header line through the index, or -1.
long find_in_index(const char* topic, const char* index_name, std::FILE* help) {
  FileCloser index{std::fopen(index_name, "rb")};
  // An index that is already there is used as it stands; only a missing one is built, from the
  // help file the caller has open.
  if (!index.file) {
    if (build_help_index(index_name, help) != 0) return -1;
    index.file = std::fopen(index_name, "rb");
    if (!index.file) return -1;
  }
  std::string line;
  while (read_line_capped(index.file, line, kLineLimit)) {
    if (matches_at(topic, line, kIndexColumn)) return std::strtol(line.c_str(), nullptr, 10);
  }
  return -1;
}

// Copies the body of the first section from offset on whose header names
// the topic and which holds a counted line.
int copy_section(const char* topic, std::FILE* help, long offset, std::FILE* out) {
  if (offset < 0 || std::fseek(help, offset, SEEK_SET) != 0) return 0;
  int count = 0;
  std::string line;
  bool more = read_line_capped(help, line, kLineLimit);
  // The search goes on past a matching section that held no counted line. The inner loops stop
  // with the next header already in line, so it is tested here without another read and cannot be
  // skipped.
  while (more && count == 0) {
    if (line.empty() || line[0] != '~' || !matches_at(topic, line, kHeaderColumn)) {
      more = read_line_capped(help, line, kLineLimit);
      continue;
    }
    // Passes over the remaining headers of a group, since several topic names may share one body.
    while ((more = read_line_capped(help, line, kLineLimit)) && !line.empty() && line[0] == '~') {}
    while (more && (line.empty() || line[0] != '~')) {
      trim_right(line);
      const char first = line.empty() ? '\0' : line[0];
      // A body of "@x", ";note", a blank line and "Text" writes three lines and counts two.
      if (first != '@' && first != ';') ++count;
      if (first != ';') write_line(out, line);
      more = read_line_capped(help, line, kLineLimit);
    }
  }
  return count;
}

}  // namespace

int help_topic_matches(const char* topic, const char* text) {
  if (!topic || !text) return 0;
  const size_t n = std::strlen(topic);
  for (size_t k = 0; k < n; ++k) {
    if (text[k] == '\0') return 0;
    if (std::tolower(static_cast<unsigned char>(text[k])) != std::tolower(static_cast<unsigned char>(topic[k])))
      return 0;
  }
  // The loop has shown that text has at least n characters, so text[n] is at worst its closing
  // zero, which counts as an end. A blank is 32 and does not: "STAR" matches "STAR|list" but not
  // "STAR LIST". The unsigned type keeps bytes above 127 from passing as control characters.
  const auto next = static_cast<unsigned char>(text[n]);
  return next < 32 || next == '|' ? 1 : 0;
}

int build_help_index(const char* index_name, std::FILE* help_file) {
  if (!help_file) return -1;
  FileCloser index{std::fopen(index_name, "wb")};
  if (!index.file) return -1;
  std::string line;
  for (long at = std::ftell(help_file); read_line_capped(help_file, line, kIndexLineLimit);
       at = std::ftell(help_file)) {
    if (line.empty() || line[0] != '~') continue;
    trim_right(line);
    // The padding puts the name at kIndexColumn: offset 42 gives four blanks, "42", a blank and
    // the name. find_in_index reads the number back with strtol, which skips the leading blanks.
    std::fprintf(index.file, "%6ld %s\n", at, line.c_str() + 1);
  }
  std::rewind(help_file);
  return 0;
}

int extract_help_topic(const char* topic) {
  // Opening for writing empties the page first, so a topic that is not found leaves an empty page
  // and not the previous one.
  FileCloser out{std::fopen(kPageFile, "wb")};
  if (!out.file || !topic) return 0;
  compact_heap();
  if (std::strncmp(topic, kObjectTopic, std::strlen(kObjectTopic)) == 0) return copy_remarks(out.file);

  if (language_letter == 0) language_letter = 'e';
  const char letter = static_cast<char>(language_letter);
  char index_name[] = "zhelp.idx";
  index_name[0] = letter;

  FileCloser extension;
  const long in_extension = find_in_extension(topic, letter, extension);
  // A topic found in the extension file is settled there, even when its section gives a count of
  // 0; the main help text is not consulted.
  if (in_extension >= 0) return copy_section(topic, extension.file, in_extension, out.file);

  FileCloser help;
  if (letter == 'e') {
    help.file = open_data_file("text\\help.txt", "rb");
  } else {
    char name[32];
    std::snprintf(name, sizeof name, "text\\%chelp.txt", letter);
    help.file = open_data_file(name, "rb");
    if (!help.file) {
      help.file = open_data_file("text\\help.txt", "rb");
      // The index must belong to the file opened. Without this, English offsets would be stored or
      // looked up under the name of the other language's index.
      index_name[0] = 'e';
    }
  }
  if (!help.file) return 0;
  const long offset = find_in_index(topic, index_name, help.file);
  if (offset < 0) return 0;
  return copy_section(topic, help.file, offset, out.file);
}

int export_help_text(const char* path, int oem_to_ansi) {
  if (!path) return -1;
  FileCloser target{std::fopen(path, "a")};
  if (!target.file) return -1;
  FileCloser page{std::fopen(kPageFile, "rb")};
  if (!page.file) return 0;
  std::string line;
  while (read_line_capped(page.file, line, kExportLineLimit)) {
    trim_right(line);
    // The information texts are written in UTF-8 already; only the code
    // page 437 text of the help files is converted.
    if (oem_to_ansi && !platform::is_utf8(line)) {
      for (char& c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 128) continue;
        // Goes through Unicode: byte 132 of code page 437, a with two dots, becomes U+00E4 and
        // then byte 228. A character that code page 1252 lacks becomes '?'.
        const int ansi = platform::unicode_to_byte(platform::CodePage::Ansi1252,
                                                   platform::byte_to_unicode(platform::CodePage::Oem437, byte));
        c = ansi < 0 ? '?' : static_cast<char>(ansi);
      }
    }
    // The command part of a link, from its "//" to the closing '^', goes.
    for (size_t open = line.find('^'); open != std::string::npos;) {
      const size_t close = line.find('^', open + 1);
      if (close == std::string::npos) break;
      const size_t command = line.find("//", open + 1);
      if (command != std::string::npos && command < close) {
        // Overwriting keeps the length of the line, so close stays valid for the next search, and
        // the loop below drops the marks. "See ^Moon//T5^ now" comes out as "See Moon now".
        for (size_t k = command; k < close; ++k) line[k] = '^';
      }
      open = line.find('^', close + 1);
    }
    for (const char c : line) {
      if (c != '^') std::fputc(c, target.file);
    }
    std::fputc('\n', target.file);
  }
  return 0;
}
