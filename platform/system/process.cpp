#include "platform/system/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/files/settings_source.h"
#include "platform/files/working_folder.h"
#include "platform/system/clock.h"

extern char** environ;

namespace platform {
namespace {

// How often a waited-for program is looked at, and how long a stopped one
// gets to end after SIGTERM before SIGKILL.
constexpr int kPollMs = 5;
constexpr int kTermGraceMs = 1000;

bool is_executable_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

void fill_result(int status, ProgramResult& result) {
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
}

// Waits for pid until the deadline; true when it ended, with its status.
bool wait_until(pid_t pid, const Deadline& deadline, int& status) {
  while (true) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) {
      status = 0;
      return true;  // not our child any more: nothing left to wait for
    }
    if (deadline.expired()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

// Stops a program and everything it started (its process group).
void stop_group(pid_t pid, int& status) {
  ::kill(-pid, SIGTERM);
  if (wait_until(pid, Deadline(kTermGraceMs), status)) {
    ::kill(-pid, SIGKILL);  // whatever it left behind in its group
    return;
  }
  ::kill(-pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      in_word = true;
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        word += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

std::optional<std::string> find_program(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string wanted(name);
  if (wanted[0] == '/') {
    if (is_executable_file(wanted)) return wanted;
    return std::nullopt;
  }
  if (wanted.find('/') != std::string::npos) return std::nullopt;
  const std::string beside = program_folder();
  if (!beside.empty() && is_executable_file(beside + "/" + wanted)) return beside + "/" + wanted;
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    if (folder.empty() || folder[0] != '/') continue;
    std::string candidate(folder);
    if (candidate.back() != '/') candidate += '/';
    candidate += wanted;
    if (is_executable_file(candidate)) return candidate;
  }
  return std::nullopt;
}

int64_t program_timeout_ms() {
  const std::string text = setting("PROGRAM_TIMEOUT_S");
  char* end = nullptr;
  const long seconds = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || end == text.c_str() || seconds <= 0 || seconds > 86400) {
    return int64_t{DEFAULT_PROGRAM_TIMEOUT_S} * 1000;
  }
  return int64_t{seconds} * 1000;
}

ProgramResult start_program(const std::vector<std::string>& args, const ProgramOptions& options) {
  ProgramResult result;
  if (args.empty() || args[0].empty() || args[0][0] != '/') {
    result.error = args.empty() || args[0].empty() ? EINVAL : ENOENT;
    return result;
  }

  std::vector<char*> argv;
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // Hidden: nothing to read, nowhere to write.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // A group of its own, so that a stop reaches what it starts too; the
  // signals this program may ignore or block are given back their defaults.
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2}) sigaddset(&defaults, s);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    result.error = failed;
    return result;
  }
  result.started = true;

  if (options.wait) {
    const int64_t limit = options.timeout_ms > 0 ? options.timeout_ms : program_timeout_ms();
    int status = 0;
    if (!wait_until(pid, Deadline(limit), status)) {
      result.timed_out = true;
      stop_group(pid, status);
      result.ended = true;
      if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
      return result;
    }
    result.ended = true;
    fill_result(status, result);
    return result;
  }

  // Not waited for: a helper thread collects it when it ends, so that it
  // never lingers as a zombie, and passes on how it ended.
  std::thread([pid, on_exit = options.on_exit, started = result] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return;
    }
    if (!on_exit) return;
    ProgramResult ended = started;
    ended.ended = true;
    fill_result(status, ended);
    on_exit(ended);
  }).detach();
  return result;
}

bool open_in_editor(std::string_view editor, const std::string& file) {
  const auto program = find_program(editor.empty() ? std::string_view("xdg-open") : editor);
  if (!program) return false;
  return start_program({*program, file}).started;
}

}  // namespace platform
