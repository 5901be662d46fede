/*
 * Keeps an in-memory text screen for development traces and appends stamped entries to a log file.
 * Formatted trace text goes through debug_trace and plain text through trace_write; both end in
 * trace_write_n, which moves the cursor and scrolls the one shared screen. Viewers read the cells
 * and compare the change count to know when to draw again. The log path is separate: debug_log
 * formats a message, open_log_file decides whether the named file may be opened, and
 * debug_time_stamp supplies the heading.
 */
#include "engine/runtime/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/runtime/data_folders.h"
#include "ephix/epochs.h"
#include "platform/files/paths.h"
#include "platform/files/settings_source.h"
#include "platform/system/clock.h"

// debug_trace and trace_write do not test this flag; only the trace_text wrapper does, so direct
// callers must test it themselves.
int trace_flag = 0;

namespace {

// Between calls the cursor stays within 0 to TRACE_CELLS - 1, so the next character always has a
// cell to go to.
struct TraceScreen {
  TraceCell cells[TRACE_CELLS];
  int cursor = 0;
  unsigned changes = 0;
  TraceScreen() { blank(); }
  // The change count goes up here instead of back to 0, so a viewer that remembers an earlier
  // count still notices the blanking.
  void blank() {
    for (TraceCell& cell : cells) cell = TraceCell{' ', TRACE_ATTRIBUTE};
    cursor = 0;
    ++changes;
  }
};

// Built on first use, so a trace made while other globals are being initialised already finds a
// blanked screen.
TraceScreen& screen() {
  static TraceScreen the_screen;
  return the_screen;
}

// The canonical form of an existing folder; "" when it has none.
std::string canonical_folder(const std::string& path) {
  // With a null buffer realpath allocates the result itself, hence the free below. It resolves
  // symbolic links and "..", so the comparison in inside works on real locations.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::string();
  std::string result(real);
  std::free(real);
  return result;
}

// True when folder is root or below it.  The file system's root is never a
// folder logs may go to (an empty data-folder entry names it).
bool inside(const std::string& folder, const std::string& root) {
  if (root.empty() || root == "/") return false;
  if (folder == root) return true;
  // The closing slash keeps a sibling with a longer name out: for root "/home/a" the prefix is
  // "/home/a/", which "/home/ab" does not start with.
  const std::string prefix = root.back() == '/' ? root : root + "/";
  return folder.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

int debug_trace(const char* format, ...) {
  char buffer[TRACE_BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length <= 0) return 0;
  // vsnprintf returns the length the whole text would have had, so a 500-character text gives 500
  // here and 439 is what the buffer really holds.
  const int written = length < TRACE_BUFFER_SIZE ? length : TRACE_BUFFER_SIZE - 1;
  trace_write_n(buffer, written);
  return written;
}

int trace_write(const char* text) {
  const int length = text ? static_cast<int>(std::strlen(text)) : 0;
  trace_write_n(text, length);
  return length;
}

// The change count grows once per call, not once per character.
void trace_write_n(const char* text, int n) {
  if (!text || n <= 0) return;
  TraceScreen& s = screen();
  for (int i = 0; i < n; ++i) {
    if (text[i] == '\n') {
      // Integer division finds the current row: from cell 165 (row 2, column 5) the cursor goes to
      // 240, the start of row 3. The cells passed over keep their old characters.
      s.cursor = (s.cursor / TRACE_COLUMNS + 1) * TRACE_COLUMNS;
    } else {
      s.cells[s.cursor] = TraceCell{text[i], TRACE_ATTRIBUTE};
      ++s.cursor;
    }
    // Tested after every character, so the index is back in range before the next store. A line
    // end in the last row gives 2000, which scrolls and becomes 1920.
    if (s.cursor >= TRACE_CELLS) {
      std::memmove(s.cells, s.cells + TRACE_COLUMNS, sizeof(TraceCell) * (TRACE_CELLS - TRACE_COLUMNS));
      for (int c = TRACE_CELLS - TRACE_COLUMNS; c < TRACE_CELLS; ++c) s.cells[c] = TraceCell{' ', TRACE_ATTRIBUTE};
      s.cursor -= TRACE_COLUMNS;
    }
  }
  ++s.changes;
}

int set_trace_cursor(int column, int row) {
  if (column < 0 || column >= TRACE_COLUMNS || row < 0 || row >= TRACE_ROWS) return -1;
  // The largest accepted place, column 79 in row 24, gives 24 * 80 + 79 = 1999, the last cell.
  screen().cursor = row * TRACE_COLUMNS + column;
  ++screen().changes;
  return 0;
}

const TraceCell* trace_screen() { return screen().cells; }

int trace_cursor() { return screen().cursor; }

std::string trace_screen_row(int row) {
  if (row < 0 || row >= TRACE_ROWS) return std::string();
  std::string text;
  for (int c = 0; c < TRACE_COLUMNS; ++c) text += screen().cells[row * TRACE_COLUMNS + c].character;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

unsigned trace_screen_changes() { return screen().changes; }

void clear_trace_screen() { screen().blank(); }

// If the first call comes at 01:00:00 with the steady clock at 10,000,000 ms, midnight is fixed at
// 6,400,000. A minute later the difference is 3660 seconds, which gives 66635 ticks.
long read_bios_ticks() {
  // The first call fixes where local midnight lies on the steady clock.
  static const double midnight_ms = [] {
    const double now = platform::ut_now_seconds();
    const std::time_t whole = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&whole, &local);
    const double since_midnight = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + (now - whole);
    return static_cast<double>(platform::steady_ms()) - since_midnight * 1000.0;
  }();
  const double seconds =
      std::fmod((static_cast<double>(platform::steady_ms()) - midnight_ms) / 1000.0, epochs::SECONDS_PER_DAY);
  return static_cast<long>(seconds * TICKS_PER_SECOND);
}

std::string debug_time_stamp(long long seconds) {
  static const char kDays[] = "SunMonTueWedThuFriSat";
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  // The day and month are checked because they index the packed name tables below; the question
  // marks keep the 24-character width.
  if (!localtime_r(&t, &local) || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 || local.tm_mon > 11) {
    return std::string(24, '?');
  }
  char text[64];
  // Each name takes three characters of its table, so weekday 2 starts at offset 6 and "%.3s"
  // prints "Tue".
  std::snprintf(text, sizeof text, "%.3s %.3s %2d %02d:%02d:%02d %d", kDays + 3 * local.tm_wday,
                kMonths + 3 * local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                local.tm_year + 1900);
  return text;
}

std::FILE* open_log_file(std::string_view name) {
  const auto path = platform::map_path(name);
  if (!path) return nullptr;
  const size_t slash = path->rfind('/');
  // A slash at position 0 is kept, so a file directly under the root gets "/" as its folder and
  // not an empty name.
  const std::string folder = slash == std::string::npos ? std::string(".") : path->substr(0, slash == 0 ? 1 : slash);
  const std::string last = slash == std::string::npos ? *path : path->substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return nullptr;
  // The folder is resolved and not the file, because realpath needs an existing path and the log
  // may not have been created yet.
  const std::string where = canonical_folder(folder);
  if (where.empty()) return nullptr;

  bool allowed = inside(where, canonical_folder("."));
  std::string data_folder;
  for (int n = 0; !allowed && get_data_dir(data_folder, n) == 0; ++n) {
    if (data_folder.empty()) continue;  // "@": the working folder, looked at already
    if (const auto mapped = platform::map_path(data_folder)) allowed = inside(where, canonical_folder(*mapped));
  }
  if (!allowed) return nullptr;

  // O_NOFOLLOW refuses a symbolic link as the last component, and O_NONBLOCK keeps the open from
  // waiting on a pipe that has no reader.
  const int fd = ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                        0644);
  if (fd < 0) return nullptr;
  struct stat st;
  // The check is made on the open descriptor, so it describes the very object that will be written
  // to.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "a");
  // Once fdopen succeeds the stream owns the descriptor and fclose closes it; on failure it must
  // be closed here.
  if (!file) ::close(fd);
  return file;
}

int debug_log(const char* format, ...) {
  // A log line written while the settings load (or while the log itself is
  // being opened) would come back here.
  static bool busy = false;
  if (busy || !format) return 0;
  busy = true;
  // Through the platform's reader, which the settings install when they
  // first load: a log line never loads the settings files by itself (and
  // so never copies them into whatever folder is current).
  const std::string name = platform::setting("DEBUG_FILENAME");
  if (!name.empty()) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args while measuring, so the second pass needs its own copy,
    // taken beforehand.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // An empty message or a formatting error leaves a single zero byte, so the entry is still
    // written, with a blank message.
    std::vector<char> message(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    if (length > 0) std::vsnprintf(message.data(), message.size(), format, again);
    va_end(again);
    if (std::FILE* file = open_log_file(name)) {
      const std::string stamp = debug_time_stamp(static_cast<long long>(std::time(nullptr)));
      const bool ends_line = length > 0 && message[static_cast<size_t>(length) - 1] == '\n';
      std::fprintf(file, "%s\n  %s%s", stamp.c_str(), message.data(), ends_line ? "" : "\n");
      std::fclose(file);
    }
  }
  busy = false;
  return 0;
}
