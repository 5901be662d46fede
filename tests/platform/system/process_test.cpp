/*
 * Checks splitting a command line into words, finding a program, and starting it without a shell,
 * with or without waiting for its end. The started programs are small scripts written into a
 * temporary folder; some leave their arguments or a child's pid in files of the current folder,
 * which the tests read afterwards. When a start is waited for, the outcome is in the returned
 * result; otherwise it comes later through on_exit.
 */
#include "platform/system/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/settings_source.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::read_file;
using testing_support::ScopedCurrentDir;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// Writes an executable shell script.
std::string script(const TempDir& dir, const std::string& name, const std::string& body) {
  dir.write(name, "#!/bin/sh\n" + body);
  ::chmod(dir.file(name).c_str(), 0755);
  return dir.file(name);
}

// True when the process has ended (a zombie that its new parent has not
// collected yet has ended too).
bool process_gone(pid_t pid, int within_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(within_ms);
  while (std::chrono::steady_clock::now() < end) {
    // Signal 0 sends nothing and only asks whether the pid can be signalled.
    if (::kill(pid, 0) != 0) return true;
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    // The state letter follows the program name, which stands in parentheses and may hold some
    // itself, so the last one counts: in "42 (a) b) Z" the letter is two places after it.
    const size_t paren = stat.rfind(')');
    if (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(SplitCommandLine, WordsQuotesAndPlainShellCharacters) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // Quotes join parts of a word and may leave it empty, a doubled quote inside quotes stands for
  // one, and backslashes are ordinary characters.
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"hdecomp.exe -n 0a000400.fit scratch.nam", {"hdecomp.exe", "-n", "0a000400.fit", "scratch.nam"}},
      {"  a\tb   c  ", {"a", "b", "c"}},
      {"gs \"my chart.ps\" x", {"gs", "my chart.ps", "x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\" x", {"", "x"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"utils\\skyfetch.exe D:\\x\\y", {"utils\\skyfetch.exe", "D:\\x\\y"}},
      {"\"open to the end x", {"open to the end x"}},
      // No shell reads the line: these are words like any other.
      {"prog ;rm -rf ~ && $(id) `x` | >out *", {"prog", ";rm", "-rf", "~", "&&", "$(id)", "`x`", "|", ">out", "*"}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::split_command_line(c.line), c.words) << c.line;
}

TEST(FindProgram, AbsoluteBesideOrOnPathOnly) {
  TempDir dir;
  const std::string tool = script(dir, "bin/zv_tool", "exit 0\n");
  dir.write("bin/zv_plain", "not executable");
  dir.write("here/zv_local", "#!/bin/sh\n");
  ::chmod(dir.file("here/zv_local").c_str(), 0755);
  // The relative entry comes first, so the search must pass over it to reach the absolute one that
  // holds zv_tool.
  ScopedEnv path("PATH", (std::string("relative:") + dir.file("bin")).c_str());
  ScopedCurrentDir here(dir.file("here"));

  EXPECT_EQ(platform::find_program("zv_tool"), tool);
  EXPECT_EQ(platform::find_program(tool), tool);
  EXPECT_EQ(platform::find_program("/bin/sh"), "/bin/sh");
  EXPECT_FALSE(platform::find_program("zv_plain"));     // not executable
  EXPECT_FALSE(platform::find_program("zv_local"));     // the current folder is not searched
  EXPECT_FALSE(platform::find_program("./zv_local"));   // relative paths are refused
  EXPECT_FALSE(platform::find_program("bin/zv_tool"));
  EXPECT_FALSE(platform::find_program(dir.file("bin")));  // a folder
  EXPECT_FALSE(platform::find_program(""));
}

TEST(ProgramTimeout, SettingOrDefault) {
  std::string value;
  // The reader holds value by reference, so each assignment below changes the setting; it is
  // removed at the end, before value goes out of scope.
  platform::set_setting_reader([&value](const char* key) {
    return std::string(key) == "PROGRAM_TIMEOUT_S" ? value : std::string();
  });
  // Whole seconds become milliseconds, 5 giving 5000; text that is no number, zero, negative or
  // too large falls back to 120000 rather than being clamped.
  const std::map<std::string, int64_t> cases = {
      {"", 120000}, {"5", 5000}, {"abc", 120000}, {"0", 120000}, {"-3", 120000}, {"99999999", 120000}};
  for (const auto& [text, ms] : cases) {
    value = text;
    EXPECT_EQ(platform::program_timeout_ms(), ms) << text;
  }
  platform::set_setting_reader(nullptr);
}

TEST(StartProgram, ArgumentsArriveAsAList) {
  TempDir dir;
  ScopedCurrentDir here(dir.path());
  // Each argument arrives in its own brackets, so a split, an expanded $HOME or a lost empty
  // argument would show in args.txt.
  const std::string echo = script(dir, "echo_args", "for a in \"$@\"; do printf '[%s]' \"$a\" >> args.txt; done\n");
  platform::ProgramOptions wait;
  wait.wait = true;
  const auto result = platform::start_program({echo, "two words", "$HOME", "a;b", "'q'", ""}, wait);
  ASSERT_TRUE(result.started);
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(read_file(dir.file("args.txt")), "[two words][$HOME][a;b]['q'][]");
}

TEST(StartProgram, ExitStatusOfAFailingProgram) {
  TempDir dir;
  platform::ProgramOptions wait;
  wait.wait = true;
  const auto result = platform::start_program({script(dir, "fails", "exit 3\n")}, wait);
  ASSERT_TRUE(result.started);
  EXPECT_TRUE(result.ended);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 3);
  EXPECT_EQ(result.signal, 0);
}

TEST(StartProgram, AHangingProgramAndWhatItStartedAreStoppedAtTheTimeOut) {
  TempDir dir;
  ScopedCurrentDir here(dir.path());
  // The script starts a child of its own and waits for it.
  const std::string hang = script(dir, "hangs", "sleep 30 &\necho $! > child.pid\nwait\n");
  platform::ProgramOptions wait;
  wait.wait = true;
  // Far below the 30 seconds the script's child sleeps, so an end within 5 seconds points to the
  // time-out and not to the script finishing.
  wait.timeout_ms = 300;
  const auto start = std::chrono::steady_clock::now();
  const auto result = platform::start_program({hang}, wait);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(result.started);
  EXPECT_TRUE(result.timed_out);
  EXPECT_EQ(result.exit_status, -1);
  EXPECT_NE(result.signal, 0);
  EXPECT_LT(took, std::chrono::seconds(5));
  // The leading 0 keeps stol from throwing on an empty file; the check that follows then fails
  // instead.
  const pid_t child = static_cast<pid_t>(std::stol("0" + read_file(dir.file("child.pid"))));
  ASSERT_GT(child, 0);
  EXPECT_TRUE(process_gone(child, 3000));
}

TEST(StartProgram, MissingOrRelativeProgramsDoNotStart) {
  TempDir dir;
  // A bare sh is refused even where PATH leads to it: looking a name up is the work of
  // find_program.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {dir.file("no_such_program")}, {"sh", "-c", "exit 0"}, {}, {""}}) {
    const auto result = platform::start_program(args);
    EXPECT_FALSE(result.started) << (args.empty() ? "(none)" : args[0]);
    EXPECT_NE(result.error, 0);
  }
  dir.write("not_executable", "#!/bin/sh\n");
  const auto result = platform::start_program({dir.file("not_executable")});
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.error, EACCES);
}

TEST(StartProgram, AProgramNotWaitedForReportsItsEnd) {
  TempDir dir;
  // -100 is neither an exit status nor the -1 of a program ended by a signal, so it marks that
  // on_exit has not run. It is atomic because the callback may run on another thread while the
  // loop below polls.
  std::atomic<int> status{-100};
  platform::ProgramOptions options;
  options.on_exit = [&status](const platform::ProgramResult& r) { status = r.exit_status; };
  const auto result = platform::start_program({script(dir, "ends", "sleep 0.2\nexit 5\n")}, options);
  ASSERT_TRUE(result.started);
  EXPECT_FALSE(result.ended);  // it goes on by itself
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (status == -100 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(status, 5);
}

}  // namespace
