/*
 * Runs other programs from a command line and steps through the files that match a pattern. A
 * start splits the line, resolves its first word to a program and launches it; a failed start goes
 * to the failure log, while the outcome of a started program goes to the debug log. A file search
 * reads its matches once into a heap handle and then hands them out singly, so a handle that was
 * returned must end in find_close.
 */
#include "engine/runtime/outside_programs.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/data_folders.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "platform/files/file_search.h"
#include "platform/files/settings_source.h"
#include "platform/system/process.h"

namespace {

void log_failed_start(const char* command_line, int error) {
  if (std::FILE* file = open_log_file(SPAWN_FAILURE_LOG)) {
    std::fprintf(file, "'%s' failed on error %d\n", command_line, error);
    std::fclose(file);
  }
}

// The program a command line's first word names (see spawn_program).
std::optional<std::string> program_of(const std::string& word) {
  if (!word.empty() && word[0] == '/') return platform::find_program(word);
  std::string name(bare_name(word));
  std::string plain = name;
  // "C:\BIN\Sort.EXE" is looked up as "Sort", with the setting key SORT_PROGRAM. A name that is
  // nothing but ".exe" keeps it.
  if (plain.size() > 4 && starts_with_ignoring_case(plain.substr(plain.size() - 4), ".exe")) {
    plain.erase(plain.size() - 4);
  }
  std::string key;
  for (const char c : plain) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
      // One other character, as in "my-tool", drops the whole key, and the setting is not
      // consulted.
      key.clear();
      break;
    }
    key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (!key.empty()) {
    key += "_PROGRAM";
    const std::string chosen = platform::setting(key.c_str());
    // A setting that is present decides alone: when its program is not found, the plain name is
    // not tried.
    if (!chosen.empty()) return platform::find_program(chosen);
  }
  if (auto found = platform::find_program(plain)) return found;
  if (plain != name) return platform::find_program(name);
  return std::nullopt;
}

}  // namespace

int spawn_program(ChartInfo* /*chart*/, const char* command_line, int flags, int* exit_status, int64_t timeout_ms) {
  // Set before any return, so -1 remains after a failed start, a timeout, or a start without
  // waiting.
  if (exit_status) *exit_status = -1;
  if (!command_line) command_line = "";
  if (std::strlen(command_line) >= static_cast<size_t>(SPAWN_LINE_SIZE)) {
    log_failed_start(command_line, E2BIG);
    return -1;
  }
  std::vector<std::string> words = platform::split_command_line(command_line);
  if (words.empty()) {
    log_failed_start(command_line, EINVAL);
    return -1;
  }
  const auto program = program_of(words[0]);
  if (!program) {
    log_failed_start(command_line, ENOENT);
    return -1;
  }
  words[0] = *program;
  platform::ProgramOptions options;
  options.wait = (flags & SPAWN_WAIT) != 0;
  options.timeout_ms = timeout_ms;
  const platform::ProgramResult result = platform::start_program(words, options);
  if (!result.started) {
    log_failed_start(command_line, result.error);
    return -1;
  }
  debug_log("Spawned subprogram '%s'\n", command_line);
  if (!options.wait) return 0;
  if (result.timed_out) {
    debug_log("Subprogram '%s' was stopped after %lld ms\n", command_line,
              static_cast<long long>(timeout_ms > 0 ? timeout_ms : platform::program_timeout_ms()));
    return -1;
  }
  if (result.signal) {
    debug_log("Subprogram '%s' ended by signal %d\n", command_line, result.signal);
  } else {
    debug_log("Subprogram '%s' ended with status %d\n", command_line, result.exit_status);
  }
  if (exit_status) *exit_status = result.exit_status;
  return 0;
}

std::string quote_command_word(std::string_view word) {
  std::string quoted = "\"";
  for (const char c : word) {
    quoted += c;
    // An inner quote is doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

struct FindHandle {
  std::vector<std::string> names;
  size_t next = 0;
};

namespace {

int hand_out(FindHandle* handle, char* name_out) {
  while (handle->next < handle->names.size()) {
    const std::string& name = handle->names[handle->next++];
    // A name that does not fit with its terminator is passed over, not cut, since a cut name would
    // no longer name the file.
    if (name.size() >= static_cast<size_t>(FIND_NAME_SIZE)) continue;
    std::memcpy(name_out, name.c_str(), name.size() + 1);
    return 0;
  }
  return 1;
}

}  // namespace

FindHandle* find_first_file(const char* pattern, int /*ignored*/, char* name_out) {
  if (name_out) name_out[0] = '\0';
  if (!pattern || !name_out) return nullptr;
  auto names = platform::list_matching(pattern);
  if (!names || names->empty()) return nullptr;
  void* block = MEM_ALLOC(sizeof(FindHandle));
  if (!block) return nullptr;
  FindHandle* handle = new (block) FindHandle{std::move(*names), 0};
  // When no match fits the buffer there is no first name to give, so the handle is released here;
  // a non-null result comes with a name filled in.
  if (hand_out(handle, name_out) != 0) {
    find_close(handle);
    return nullptr;
  }
  return handle;
}

int find_next_file(FindHandle* handle, char* name_out) {
  if (!handle || !name_out) return 1;
  return hand_out(handle, name_out);
}

void find_close(FindHandle* handle) {
  if (!handle) return;
  // The handle was built by placement new in a checked heap block, so its destructor is run by
  // hand before the memory goes back.
  handle->~FindHandle();
  MEM_FREE(handle);
}
