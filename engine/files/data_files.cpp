#include "engine/files/data_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_search.h"
#include "platform/files/paths.h"
#include "platform/files/working_folder.h"

namespace {

std::string join(std::string_view prefix, std::string_view path) {
  std::string name(prefix);
  name += path;
  return name;
}

long file_size(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return size;
}

}  // namespace

bool is_bare_file_name(std::string_view name) {
  return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos && name != "." && name != "..";
}

namespace {

// The search of open_data_file, each candidate opened by open.
template <typename Open>
std::FILE* find_data_file(std::string_view path, bool data_folders_only, Open open) {
  if (!data_folders_only) {
    if (std::FILE* file = open(bare_name(path))) return file;
    if (std::FILE* file = open(path)) return file;
  }
  std::string folder;
  for (int n = 0; get_data_dir(folder, n) == 0; ++n) {
    if (std::FILE* file = open(join(folder, path))) return file;
  }
  return nullptr;
}

}  // namespace

std::FILE* open_data_file(std::string_view path, const char* mode) {
  const bool data_folders_only = mode[0] == 'c';
  if (data_folders_only) mode = "rb";
  return find_data_file(path, data_folders_only, [mode](std::string_view name) { return platform::open_file(name, mode); });
}

std::FILE* open_held_data_file(std::string_view path) {
  return find_data_file(path, false, [](std::string_view name) { return platform::open_held_file(name); });
}

// ---------------------------------------------------------------- working copies

namespace {

constexpr const char* kMessageTitle = "ZORVA";

// The working copies that the program takes from the data folder and never
// changes.  When one is taken, its size and a checksum go into the list
// WORKING_COPY_SUMS; a copy that no longer has them was cut or damaged.  A
// file that the program did not copy (one the user put there) is not in the
// list and is left as it is.
constexpr const char* kVerbatimCopies[] = {"vsop.bin", "strings.dat", "sm_tycho.lmp", "bitfont",
                                           "bigfont",  "hotkey.dat",  "gscdata2.idx", "sm_var.lmp"};
// Copies larger than this are not read to be checked: their size alone is
// compared (none of the above comes near).
constexpr long kCheckedCopyLimit = 64L * 1024 * 1024;

// A text file of the working folder that the user may change as well as
// the program: a copy of it is whole when it holds something and its last
// line has its line end.  A changed copy is the user's and is kept.
bool text_copy_is_whole(const std::string& bytes) { return !bytes.empty() && bytes.back() == '\n'; }

// A settings file is whole also when its last line, without a line end,
// gives a setting (KEY=value): a file written by hand often ends so.
bool settings_copy_is_whole(const std::string& bytes) {
  if (bytes.empty() || bytes.back() == '\n') return !bytes.empty();
  const size_t end = bytes.rfind('\n');
  const std::string_view last = std::string_view(bytes).substr(end == std::string::npos ? 0 : end + 1);
  const size_t equals = last.find('=');
  if (equals == 0 || equals == std::string_view::npos) return false;
  for (const char c : last.substr(0, equals))
    if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_')
      return false;
  return true;
}

// The overlay list: a count line, then records.  A list that lost its
// count line's end (empty, or cut inside it) has nothing of the user's to
// keep; a record cut short is the list's own concern (update_list_index).
bool overlay_list_is_whole(const std::string& bytes) { return bytes.find('\n') != std::string::npos; }

// The copies the user may change, with the check that tells a damaged one,
// and whether its whole lines are kept when it is mended (else the data
// folder's file replaces it).
struct KeptTextCopy {
  const char* name;
  WorkingCopyCheck check;
  bool keep_lines;
};
constexpr KeptTextCopy kKeptTextCopies[] = {
    {"zorva.dat", settings_copy_is_whole, true},
    {"zorva2.dat", settings_copy_is_whole, true},
    {"comm_lab.nam", text_copy_is_whole, true},
    {OVERLAY_LIST_FILE, overlay_list_is_whole, false},
};

const KeptTextCopy* kept_text_copy(const std::string& key) {
  for (const KeptTextCopy& copy : kKeptTextCopies)
    if (key == copy.name) return &copy;
  return nullptr;
}

// What a line of a kept text file stands for: a setting line "KEY=value"
// its key with the equals sign, any other line the whole of it.
std::string_view line_key(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos || equals == 0 ||
      line.substr(0, equals).find_first_of(" \t;") != std::string_view::npos)
    return line;
  return line.substr(0, equals + 1);
}

// The whole lines of a damaged copy, then each line of the source that the
// copy does not hold (as often as the source holds it; a setting the copy
// gives a value of its own counts as held), in the source's order: a copy
// cut short becomes its source again, and the lines a user changed in the
// part that is left stay as they are.
std::string mended_text(const std::string& copy, const std::string& source) {
  std::vector<std::string> kept;
  for (size_t at = 0; at < copy.size();) {
    const size_t end = copy.find('\n', at);
    if (end == std::string::npos) break;  // the line that was cut
    kept.push_back(copy.substr(at, end + 1 - at));
    at = end + 1;
  }
  std::string out;
  for (const std::string& line : kept) out += line;
  std::vector<bool> used(kept.size(), false);
  for (size_t at = 0; at < source.size();) {
    size_t end = source.find('\n', at);
    end = end == std::string::npos ? source.size() : end + 1;
    const std::string line = source.substr(at, end - at);
    at = end;
    bool held = false;
    for (size_t k = 0; k < kept.size() && !held; ++k)
      if (!used[k] && line_key(kept[k]) == line_key(line)) used[k] = held = true;
    if (!held) out += line;
  }
  return out;
}

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::pair<std::string, WorkingCopyCheck>>& copy_checks() {
  static std::vector<std::pair<std::string, WorkingCopyCheck>> checks;
  return checks;
}

std::set<std::string>& checked_copies() {
  static std::set<std::string> names;
  return names;
}

// The files whose refusal the user has been told of in this run.
std::set<std::string>& refusals_told() {
  static std::set<std::string> names;
  return names;
}

// The copies read from the data folder in this run instead of the working
// folder, because their copy could not be replaced or made there.
std::set<std::string>& copies_read_from_data_folder() {
  static std::set<std::string> names;
  return names;
}

// Whether the user has been told in this run that a copy could not be
// made: a full working folder fails every copy, and one message says it.
bool& copy_failure_told() {
  static bool told = false;
  return told;
}

bool read_checked_file(std::string_view name, std::string& bytes) {
  std::FILE* file = platform::open_file(name, "rb");
  if (!file) return false;
  const long size = file_size(file);
  const bool ok = size >= 0 && size <= kCheckedCopyLimit && read_rest_of_file(file, bytes);
  std::fclose(file);
  return ok;
}

bool is_verbatim_copy(const std::string& key) {
  for (const char* name : kVerbatimCopies)
    if (key == name) return true;
  return false;
}

uint64_t checksum(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;  // 64-bit FNV-1a
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// The list of checksums: one line "name size sum" (sum in hexadecimal) for
// each copy.  Lines that do not read so are skipped.
std::vector<std::pair<std::string, std::string>> read_copy_sums() {
  std::vector<std::pair<std::string, std::string>> sums;
  std::FILE* file = platform::open_file(WORKING_COPY_SUMS, "rb");
  if (!file) return sums;
  std::string line;
  while (sums.size() < 64 && read_line_capped(file, line, 200)) {
    trim_right(line);
    const size_t blank = line.find(' ');
    if (blank == std::string::npos || blank == 0) continue;
    sums.emplace_back(line.substr(0, blank), line.substr(blank + 1));
  }
  std::fclose(file);
  return sums;
}

std::string sum_text(const std::string& bytes) {
  char text[48];
  std::snprintf(text, sizeof text, "%zu %016llx", bytes.size(), static_cast<unsigned long long>(checksum(bytes)));
  return text;
}

void record_copy_sum(const std::string& key, const std::string& bytes) {
  auto sums = read_copy_sums();
  std::string contents;
  for (const auto& [name, sum] : sums)
    if (name != key) contents += name + " " + sum + "\r\n";
  contents += key + " " + sum_text(bytes) + "\r\n";
  // The list is made again with the copies it describes, so a power cut
  // that loses it loses nothing else.
  if (!platform::write_whole_file(WORKING_COPY_SUMS, contents, nullptr, platform::AtomicFile::Sync::kRenameOnly))
    debug_log("The list of working copies %s cannot be written\n", WORKING_COPY_SUMS);
}

bool same_file(std::string_view a, std::string_view b) {
  const auto pa = platform::map_path(a), pb = platform::map_path(b);
  std::error_code error;
  return pa && pb && std::filesystem::equivalent(*pa, *pb, error);
}

}  // namespace

namespace {
FileFaultWording fault_wording = nullptr;
}  // namespace

void register_file_fault_wording(FileFaultWording wording) { fault_wording = wording; }

std::string word_file_fault(const FileFaultReport& report) {
  return fault_wording ? fault_wording(report) : std::string(report.name);
}

void report_unreplaced_working_copy(std::string_view name, bool folder_in_place) {
  const std::string shown(name);
  debug_log("The working copy %s cannot be replaced; the data folder's file is read\n", shown.c_str());
  if (!copies_read_from_data_folder().insert(folded(shown)).second) return;
  if (!folder_in_place) {
    if (copy_failure_told()) return;
    copy_failure_told() = true;
  }
  ShowMessageBox(kMessageTitle, word_file_fault({FileFault::kCopyNotReplaced, shown}).c_str());
}

void working_folder_failure_told() { copy_failure_told() = true; }

void report_damaged_working_copy(std::string_view name, bool replaced) {
  const FileFault fault = replaced ? FileFault::kCopyReplaced : FileFault::kCopyDamaged;
  ShowMessageBox(kMessageTitle, word_file_fault({fault, name}).c_str());
}

FileRefusal refused_text_file(std::string_view path, long limit) {
  const std::string_view local = bare_name(path);
  // A copy that is not a file is named by the check, and the data folder's
  // file read in its place.
  check_working_copy(path);
  const bool from_data_folder = copies_read_from_data_folder().count(folded(local)) > 0;
  if (!from_data_folder && platform::path_exists(local) && !platform::is_plain_file(local)) {
    const auto p = platform::map_path(local);
    std::error_code error;
    const bool folder = p && std::filesystem::is_directory(*p, error);
    return {folder ? FileFault::kFolderInPlace : FileFault::kNotPlainFile};
  }
  std::FILE* file = open_local_copy(path, "rb");
  if (!file) return {};
  const long size = file_size(file);
  std::fclose(file);
  if (size <= limit) return {};
  return {FileFault::kFarTooLarge, size};
}

void report_refused_file(std::string_view name, const std::string& reason) {
  report_file_once(name, word_file_fault({FileFault::kRefused, name, reason}));
}

void report_refused_file(std::string_view name, const FileRefusal& refusal) {
  report_refused_file(name, word_file_fault({refusal.reason, name, {}, refusal.size}));
}

void report_file_once(std::string_view key, const std::string& message) {
  debug_log("%s\n", message.c_str());
  if (!refusals_told().insert(std::string(key)).second) return;
  ShowMessageBox(kMessageTitle, message.c_str());
}

bool refuse_over_size(std::FILE* file, std::string_view name, long limit) {
  const long size = platform::file_length(file);
  if (size <= limit) return false;
  report_refused_file(name, word_file_fault({FileFault::kOverSizeLimit, name, {}, size, limit}));
  return true;
}

void register_working_copy_check(std::string_view name, WorkingCopyCheck check) {
  copy_checks().emplace_back(folded(name), check);
}

void forget_checked_working_copies() {
  checked_copies().clear();
  refusals_told().clear();
  copies_read_from_data_folder().clear();
  copy_failure_told() = false;
}

namespace {

// The data folder's file a working copy is taken from, as
// copy_from_data_path finds it: its name, "" when there is none.
std::string copy_source(std::string_view path, const std::string& local) {
  std::vector<std::string> candidates{std::string(path)};
  std::string folder;
  for (int n = 0; get_data_dir(folder, n) == 0; ++n) candidates.push_back(join(folder, path));
  for (const std::string& candidate : candidates) {
    if (same_file(candidate, local) || !platform::is_plain_file(candidate)) continue;
    if (std::FILE* file = platform::open_file(candidate, "rb")) {
      std::fclose(file);
      return candidate;
    }
  }
  return {};
}

// The size of a file from its stamp, without opening it; -1 when it
// cannot be told.
long long plain_file_size(std::string_view name) {
  const platform::FileStamp stamp = platform::file_stamp(name);
  return stamp.present ? stamp.size : -1;
}

}  // namespace

void check_working_copy(std::string_view path) {
  const std::string local(bare_name(path));
  if (!is_bare_file_name(local) || !checked_copies().insert(folded(local)).second) return;
  const std::string key = folded(local);
  if (!platform::path_exists(local)) return;
  // A folder (or anything else that is not a file) where the copy should
  // be is not the program's to remove: the data folder's file is read.
  if (!platform::is_plain_file(local)) {
    if (!copy_source(path, local).empty()) report_unreplaced_working_copy(local, true);
    return;
  }
  const bool verbatim = is_verbatim_copy(key);
  WorkingCopyCheck check = nullptr;
  bool keep_lines = false;
  if (const KeptTextCopy* kept = kept_text_copy(key)) {
    check = kept->check;
    keep_lines = kept->keep_lines;
  }
  for (const auto& [name, c] : copy_checks())
    if (name == key) check = c;
  if (!verbatim && !check) return;
  std::string copy;
  bool list_line_cut = false;
  if (verbatim) {
    std::string recorded;
    for (const auto& [name, sum] : read_copy_sums())
      if (name == key) recorded = sum;
    if (recorded.empty()) return;
    // A line of the list not of the form the list is written in ("size
    // and 16 hexadecimal digits") is a cut list, not a cut copy.
    const size_t blank = recorded.find(' ');
    list_line_cut = blank == std::string::npos || recorded.size() - blank - 1 != 16 ||
                    recorded.find_first_not_of("0123456789abcdef", blank + 1) != std::string::npos;
    const long long size = plain_file_size(local);
    if (size > kCheckedCopyLimit) {
      // Too large to read for its sum: no copy of these is so large.
      if (size >= 0 && recorded.substr(0, recorded.find(' ')) == std::to_string(size)) return;
    } else if (!read_checked_file(local, copy) || recorded == sum_text(copy)) {
      return;
    }
  } else if (!read_checked_file(local, copy) || check(copy)) {
    return;
  }

  const std::string source_name = copy_source(path, local);
  std::string source;
  const bool have_source = !source_name.empty() && read_checked_file(source_name, source);
  if (list_line_cut && have_source && source == copy) {
    // The copy is the data folder's file: only the list's line goes again.
    debug_log("The list of working copies %s was cut; %s is whole\n", WORKING_COPY_SUMS, local.c_str());
    record_copy_sum(key, copy);
    return;
  }
  debug_log("The working copy %s is cut or damaged\n", local.c_str());
  if (have_source && keep_lines && check(source)) {
    const std::string mended = mended_text(copy, source);
    if (platform::write_whole_file(local, mended, nullptr, platform::AtomicFile::Sync::kRenameOnly)) {
      ShowMessageBox(kMessageTitle, word_file_fault({FileFault::kCopyFilledAgain, local}).c_str());
    } else {
      report_unreplaced_working_copy(local, false);
    }
    return;
  }
  if (!have_source || (check && !check(source))) {
    report_damaged_working_copy(local, false);
    return;
  }
  if (copy_file(local, source_name) != 0) {
    report_unreplaced_working_copy(local, false);
    return;
  }
  if (verbatim) record_copy_sum(key, source);
  report_damaged_working_copy(local, true);
}

std::FILE* open_local_copy(std::string_view path, const char* mode) {
  if (path.size() < 2 || path.substr(1).find_first_of("\\/") == std::string_view::npos)
    return platform::open_file(path, mode);
  std::string_view local = path[0] == '!' ? (path.size() > 3 ? path.substr(3) : std::string_view()) : bare_name(path);
  if (local.empty()) return nullptr;
  const bool reads = !std::strpbrk(mode, "wa+");
  if (path[0] != '!') {
    check_working_copy(path);
    if (reads && copies_read_from_data_folder().count(folded(local)) > 0) return open_data_file(path, "c");
  }
  if (std::FILE* file = platform::open_file(local, mode)) return file;
  copy_from_data_path(path);
  if (std::FILE* file = platform::open_file(local, mode)) return file;
  // No copy could be made (a working folder that cannot be written): a file
  // that is only read is read where the data folders keep it.
  return reads ? open_data_file(path, mode) : nullptr;
}

void copy_from_data_path(std::string_view path) {
  std::string_view local = bare_name(path);
  if (local.empty()) return;
  if (std::FILE* file = platform::open_file(local, "rb")) {
    std::fclose(file);
    check_working_copy(path);
    return;
  }
  int result = copy_file(local, path);
  std::string folder;
  for (int n = 0; result != 0 && get_data_dir(folder, n) == 0; ++n) {
    // A folder without the file (-1) does not hide that an earlier one's
    // file could not be written (-2).
    const int tried = copy_file(local, join(folder, path));
    if (tried != -1 || result != -2) result = tried;
  }
  const bool copied = result == 0;
  // A source that would not copy (a full working folder, or one that
  // cannot be written): it is read where it is.
  if (result == -2) {
    if (platform::path_exists(local) && !platform::is_plain_file(local)) check_working_copy(path);
    else report_unreplaced_working_copy(local, false);
    return;
  }
  const std::string key = folded(local);
  std::string bytes;
  if (copied && is_verbatim_copy(key) && read_checked_file(local, bytes)) record_copy_sum(key, bytes);
}

int copy_file(std::string_view destination, std::string_view source) {
  std::FILE* in = platform::open_file(source, "rb");
  if (!in) return -1;
  platform::AtomicFile out(destination);
  if (!out.ok()) {
    std::fclose(in);
    return -2;
  }
  uint32_t size = 8192;
  void* buffer = nullptr;
  while (size > 0 && !(buffer = MEM_ALLOC(size))) size /= 2;
  bool good = buffer != nullptr;
  while (good) {
    size_t got = std::fread(buffer, 1, size, in);
    if (got == 0) break;
    good = std::fwrite(buffer, 1, got, out.file()) == got;
  }
  good = good && !std::ferror(in);
  if (buffer) MEM_FREE(buffer);
  std::fclose(in);
  if (!good) {
    out.discard();
    return -2;
  }
  // A copy is made again from its source when it is missing, so it is
  // renamed into place without waiting for the disk.
  return out.commit(platform::AtomicFile::Sync::kRenameOnly) ? 0 : -2;
}

std::FILE* open_cached(std::string_view path, const char* mode) {
  const std::string cached = join("cache\\", bare_name(path));
  if (std::FILE* file = platform::open_file(cached, mode)) return file;
  if (std::FILE* file = platform::open_file(path, mode)) return file;
  if (auto folder = platform::map_path("cache")) ::mkdir(folder->c_str(), 0777);
  std::string folder;
  for (int n = 0; get_data_dir(folder, n) == 0; ++n) {
    const std::string source = join(folder, path);
    std::FILE* file = platform::open_file(source, mode);
    if (!file) continue;
    long size = file_size(file);
    if (size < 0 || size >= CACHE_SIZE_LIMIT) {
      std::rewind(file);
      return file;
    }
    std::fclose(file);
    if (copy_file(cached, source) == 0) {
      if (std::FILE* copy = platform::open_file(cached, mode)) return copy;
    }
    // No copy could be made: the data-folder file serves directly.
    if ((file = platform::open_file(source, mode))) return file;
  }
  return nullptr;
}

void clear_cache() {
  auto folder = platform::map_path("cache");
  if (!folder) return;
  if (DIR* dir = ::opendir(folder->c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string path = *folder + "/" + name;
      struct stat st;
      if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) std::remove(path.c_str());
    }
    ::closedir(dir);
  }
  ::rmdir(folder->c_str());
}

int find_ephemeris_files() {
  static const char* const names[] = {"asteroid\\cometg.dat", "jpl_eph\\sub_de.406"};
  int mask = 0;
  for (int i = 0; i < 2; ++i) {
    if (std::FILE* file = open_data_file(names[i], "cb")) {
      std::fclose(file);
      mask |= 1 << i;
    }
  }
  return mask;
}

int trim_right(char* text) {
  int length = static_cast<int>(std::strlen(text));
  while (length > 0 && static_cast<unsigned char>(text[length - 1]) <= ' ') --length;
  text[length] = '\0';
  return length;
}

void trim_right(std::string& text) {
  size_t length = text.size();
  while (length > 0 && static_cast<unsigned char>(text[length - 1]) <= ' ') --length;
  text.resize(length);
}

bool read_rest_of_file(std::FILE* file, std::string& out) {
  char piece[4096];
  size_t got;
  while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) out.append(piece, got);
  return !std::ferror(file);
}

char* read_trimmed_line(char* buffer, int size, std::FILE* file) {
  if (size <= 0) return nullptr;
  if (!std::fgets(buffer, size, file)) {
    buffer[0] = '\0';
    return nullptr;
  }
  trim_right(buffer);
  return buffer;
}

char* load_whole_file(std::string_view name, uint32_t* size) {
  if (size) *size = 0;
  std::FILE* file = open_local_copy(name, "rb");
  if (!file) return nullptr;
  long length = file_size(file);
  if (length < 0 || length >= static_cast<long>(UINT32_MAX)) {
    std::fclose(file);
    return nullptr;
  }
  char* block = static_cast<char*>(MUST_FMALLOC(static_cast<uint32_t>(length) + 1));
  if (!block) {
    std::fclose(file);
    return nullptr;
  }
  size_t got = std::fread(block, 1, static_cast<size_t>(length), file);
  std::fclose(file);
  if (got != static_cast<size_t>(length)) {
    MEM_FREE(block);
    return nullptr;
  }
  if (size) *size = static_cast<uint32_t>(length);
  return block;
}

// ---------------------------------------------------------------- text data files

int LANGUAGE_LETTER = 'e';

std::FILE* open_text_file(std::string_view name) {
  std::string path = name.find('\\') != std::string_view::npos ? std::string(name) : "text\\" + std::string(name);
  if (LANGUAGE_LETTER != 'e' && path.size() >= 4 && path.compare(path.size() - 4, 4, ".nam") == 0) {
    std::string variant = path;
    variant.back() = LANGUAGE_LETTER == 'm' ? 'e' : static_cast<char>(LANGUAGE_LETTER);
    if (std::FILE* file = open_local_copy(variant, "rb")) return file;
  }
  return open_local_copy(path, "rb");
}

// ---------------------------------------------------------------- list indexes

namespace {

// The layout of a new list: records of 53 bytes with their line end.
constexpr int kListRecordLength = 53;
constexpr int kListNameWidth = 12;  // file name, columns 0-11

// The field limits of a new overlay record: drawn at every chart field.
constexpr const char* kNewOverlayFields = "180 0.0";

struct ListKindInfo {
  const char* list_name;
  const char* extension;  // of the files it lists
  int kept_records;       // leading records never dropped
  int fixed_records;      // leading records never sorted
};

constexpr ListKindInfo kListKinds[2] = {
    {MARK_LIST_FILE, ".mar", 0, 2},
    {OVERLAY_LIST_FILE, ".uov", 4, 4},
};

bool has_extension(std::string_view name, std::string_view extension) {
  return name.size() > extension.size() &&
         starts_with_ignoring_case(name.substr(name.size() - extension.size()), extension);
}

int compare_folded(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool working_file_exists(const std::string& name) {
  if (name.empty()) return false;
  std::FILE* file = platform::open_file(name, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// The display name of a new record: a mark file's "999" description line,
// an overlay's "n" name line, else the file name.
std::string display_name_of(const std::string& file_name, int kind) {
  std::string shown = file_name;
  if (std::FILE* file = platform::open_file(file_name, "rb")) {
    char line[52];
    if (std::fgets(line, sizeof line, file)) {
      std::string first(line);
      if (kind == LIST_INDEX_MARKS && first.size() > 12 && first.compare(0, 3, "999") == 0) {
        shown = first.substr(12);
      } else if (kind == LIST_INDEX_OVERLAYS && !first.empty() && first[0] == 'n') {
        shown = first.size() > 2 ? first.substr(2) : std::string();
      }
    }
    std::fclose(file);
  }
  trim_right(shown);
  return shown;
}

}  // namespace

int update_list_index(int kind) {
  if (kind != LIST_INDEX_MARKS && kind != LIST_INDEX_OVERLAYS) return -1;
  const ListKindInfo& info = kListKinds[kind];

  // The list whole: the record length is that of its count line.  A
  // working folder without a list starts from the data folders' (the
  // overlay list there holds the built-in overlays).
  std::string text;
  check_working_copy(info.list_name);
  const bool own_list = working_file_exists(info.list_name);
  if (std::FILE* file = open_data_file(info.list_name, "rb")) {
    if (refuse_over_size(file, info.list_name, LIST_FILE_SIZE_LIMIT)) {
      std::fclose(file);
      return -1;
    }
    const bool read = read_rest_of_file(file, text);
    std::fclose(file);
    if (!read) return -1;
  }
  size_t record_length = kListRecordLength;
  std::string line_end = "\n";
  std::vector<std::string> records;
  if (!text.empty()) {
    size_t newline = text.find('\n');
    if (newline == std::string::npos) return -1;
    record_length = newline + 1;
    line_end = newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
    if (record_length < kListRecordLength - 1 + line_end.size()) return -1;
    // A line of another length (a hand edit) would shift every record after
    // it: the list is left as it is, and the user told which line.
    long line_number = 1;
    for (size_t at = 0; at < text.size(); ++line_number) {
      const size_t end = text.find('\n', at);
      const size_t length = (end == std::string::npos ? text.size() : end + 1) - at;
      if (length != record_length) {
        report_refused_file(info.list_name,
                            word_file_fault({FileFault::kLineOfAnotherLength, info.list_name, {}, line_number}));
        return -1;
      }
      at += length;
    }
    // Every line after the count line is a record, as written: a line added
    // by hand without a new count, or a count line edited, keeps its shown
    // flag and description rather than being dropped and listed anew with
    // the defaults.  A line past the count that names the file of a record
    // before it is the copy a removal that kept the file's length leaves
    // behind, and goes.
    const long count = std::strtol(text.c_str(), nullptr, 10);
    for (size_t at = record_length; at + record_length <= text.size(); at += record_length) {
      std::string record = text.substr(at, record_length);
      if (static_cast<long>(records.size()) >= count) {
        const std::string name = record.substr(0, kListNameWidth);
        if (std::any_of(records.begin(), records.end(), [&](const std::string& earlier) {
              return compare_folded(std::string_view(earlier).substr(0, kListNameWidth), name) == 0;
            }))
          continue;
      }
      records.push_back(std::move(record));
    }
  }
  const size_t width = record_length - line_end.size();  // columns before the line end

  // Drop the records whose files are gone.
  std::vector<std::string> kept;
  for (size_t i = 0; i < records.size(); ++i) {
    std::string name = records[i].substr(0, kListNameWidth);
    trim_right(name);
    if (static_cast<int>(i) < info.kept_records || working_file_exists(name)) kept.push_back(records[i]);
  }

  // Add the files not yet listed.  A name that does not fit the 12-character
  // field, or holds a blank, could not be found again by its record.
  std::vector<std::string> found;
  if (const auto names = platform::list_matching(std::string("*") + info.extension)) {
    for (const std::string& name : *names) {
      if (!has_extension(name, info.extension) || name.size() > kListNameWidth) continue;
      if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; })) continue;
      if (platform::is_plain_file(name)) found.push_back(name);
    }
  }
  std::sort(found.begin(), found.end());
  for (const std::string& name : found) {
    bool listed = std::any_of(kept.begin(), kept.end(), [&](const std::string& record) {
      return starts_with_ignoring_case(record, name) && record.size() > name.size() && record[name.size()] == ' ';
    });
    if (listed) continue;
    std::string record(width, ' ');
    record.replace(0, name.size(), name);
    const size_t name_end = kind == LIST_INDEX_MARKS ? 51 : 45;
    std::string shown = display_name_of(name, kind).substr(0, name_end - LIST_DISPLAY_COLUMN);
    record.replace(LIST_DISPLAY_COLUMN, shown.size(), shown);
    if (kind == LIST_INDEX_MARKS) record[51] = '!';
    else record.replace(45, std::strlen(kNewOverlayFields), kNewOverlayFields);
    kept.push_back(record + line_end);
  }

  // The records after the fixed leading ones, by display name.
  if (kept.size() > static_cast<size_t>(info.fixed_records)) {
    std::stable_sort(kept.begin() + info.fixed_records, kept.end(), [](const std::string& a, const std::string& b) {
      return compare_folded(std::string_view(a).substr(LIST_DISPLAY_COLUMN),
                            std::string_view(b).substr(LIST_DISPLAY_COLUMN)) < 0;
    });
  }

  char count[16];
  std::snprintf(count, sizeof count, "%04d", static_cast<int>(kept.size()));
  std::string result(width, ' ');
  result.replace(0, std::strlen(count), count);
  result[width - 1] = '!';
  result += line_end;
  for (const std::string& record : kept) result += record;
  if (own_list && result == text) return 0;
  return platform::write_whole_file(info.list_name, result) ? 0 : -2;
}

bool read_line_capped(std::FILE* file, std::string& line, size_t limit, bool* too_long) {
  line.clear();
  if (too_long) *too_long = false;
  // The file is locked once for the line rather than once for each byte,
  // and the bytes are added to the line a block at a time.
  char block[256];
  size_t held = 0;
  bool any = false;
  int c;
  ::flockfile(file);
  while ((c = getc_unlocked(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() + held < limit) {
      block[held++] = static_cast<char>(c);
      if (held == sizeof block) {
        line.append(block, held);
        held = 0;
      }
    } else if (too_long) {
      *too_long = true;
    }
  }
  ::funlockfile(file);
  line.append(block, held);
  return any;
}

bool read_list_line(std::FILE* file, std::string& line, size_t limit) {
  if (!read_line_capped(file, line, limit)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}
