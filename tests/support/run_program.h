// Runs a program with an argument list (never through a shell), with some
// environment variables set or removed, and waits for it with a time-out.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

// Starts a program with an argument list (never through a shell), with
// some environment variables set or removed (a nullopt value removes one);
// the program is looked up on PATH.  A non-empty stdout_file or stderr_file
// receives that output of the program.  Its process id, or -1.
inline pid_t start_program(const std::vector<std::string>& args,
                           const std::map<std::string, std::optional<std::string>>& env = {},
                           const std::string& stdout_file = "", const std::string& stderr_file = "") {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    const std::string name = eq ? std::string(*e, static_cast<size_t>(eq - *e)) : std::string(*e);
    if (!env.count(name)) environment.emplace_back(*e);
  }
  for (const auto& [name, value] : env) {
    if (value) environment.push_back(name + "=" + *value);
  }
  std::vector<std::string> argument_copies = args;
  std::vector<char*> argv, envp;
  for (std::string& a : argument_copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!stdout_file.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (!stderr_file.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// The exit status of a started program, or nullopt when it did not end
// within timeout_s seconds (it is killed then) or was ended by a signal.
inline std::optional<int> wait_for_program(pid_t pid, int timeout_s) {
  if (pid <= 0) return std::nullopt;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  int status = 0;
  while (true) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

// The program's exit status, or nullopt when it could not be started, did
// not end within timeout_s seconds (it is killed then) or was ended by a
// signal.
inline std::optional<int> run_program(const std::vector<std::string>& args, int timeout_s,
                                      const std::map<std::string, std::optional<std::string>>& env = {},
                                      const std::string& stdout_file = "", const std::string& stderr_file = "") {
  return wait_for_program(start_program(args, env, stdout_file, stderr_file), timeout_s);
}

}  // namespace testing_support
