// Renders a PostScript or PDF file to a PNG with ghostscript, for tests
// that look at the pixels of a page.  gs is started with an argument list
// (never through a shell) and waited for with a time-out.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

// Runs gs on `input` and writes page 1 to `png` at `dpi` (device "png16m",
// or "pnggray"), with `extra` options before the input; true when gs ran
// and ended with status 0 within 60 s.
inline bool render_with_ghostscript(const std::string& input, const std::string& png, int dpi,
                                    const std::string& device = "png16m",
                                    const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"gs",
                                   "-dSAFER",
                                   "-dBATCH",
                                   "-dNOPAUSE",
                                   "-q",
                                   "-sDEVICE=" + device,
                                   "-r" + std::to_string(dpi),
                                   "-dFirstPage=1",
                                   "-dLastPage=1",
                                   "-sOutputFile=" + png};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(input);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "gs", nullptr, nullptr, argv.data(), environ) != 0) return false;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (true) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0) return false;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testing_support
