// The install lists: the input is a file list of a source folder and, the
// same bytes, the component list.  Installing by it may touch nothing
// outside the working folder, and the picker list it writes must count its
// own lines.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/files/data_components.h"
#include "engine/files/data_files.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// Paths built from it are still used after the process has moved into its work subfolder, so it
// has to be an absolute path.
std::string root;

// A file that cannot be opened reads as empty text, so a deleted keep.txt fails its comparison
// just as a changed one does.
std::string read_all(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
  }
  return text;
}

void write_at(const std::string& path, std::string_view text) {
  fs::create_directories(fs::path(path).parent_path());
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  root = fuzzing::enter_work_folder();
  fs::create_directories(root + "/work");
  write_at(root + "/keep.txt", "keep");
  write_at(root + "/disc/a.dat", "a");
  write_at(root + "/disc/d/b.dat", "b");
  set_data_dir_list(root + "/disc/");
  // Relative names opened from here on land in work, while keep.txt and disc lie beside it, where
  // a stray write can be noticed.
  if (::chdir((root + "/work").c_str()) != 0) fuzzing::fail("cannot enter the working folder");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kCodes[] = {"", "a", "la", "ab", "lalb", "d", "abcdefghijklmnopqrstuvwxyz"};
  const char* codes = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

  std::error_code ignored;
  // Each input starts with an empty work folder, so a z.nam left by an earlier one cannot be
  // checked in its place. The folder itself stays, being the current directory.
  for (const auto& entry : fs::directory_iterator(root + "/work", ignored)) fs::remove_all(entry.path(), ignored);
  write_at(root + "/disc/install/filelist.dat", body);
  (void)install_components((root + "/disc/").c_str(), codes);
  if (read_all(root + "/keep.txt") != "keep") fuzzing::fail("a file outside the working folder was changed");
  if (read_all(root + "/disc/install/filelist.dat") != body) fuzzing::fail("the source folder was changed");

  write_at(root + "/work/install.nam", body);
  std::string picked;
  // The multiplication repeats the byte in all four bytes: 0x81 gives 0x81818181.
  const uint32_t selected = data[0] * 0x01010101u;
  if (build_install_list(selected, &picked, data[0]) >= -1) {
    const std::string list = read_all(root + "/work/z.nam");
    if (list.size() < 4 || list[0] < '0' || list[0] > '9' || list[1] < '0' || list[1] > '9') {
      fuzzing::fail("z.nam has no count line");
    }
    size_t lines = 0;
    for (size_t at = list.find("\r\n"); at != std::string::npos; at = list.find("\r\n", at + 2)) ++lines;
    // The count line ends in a line break too, hence the 1 added: "03" needs four line ends.
    if (static_cast<size_t>((list[0] - '0') * 10 + (list[1] - '0')) + 1 != lines) {
      fuzzing::fail("z.nam's count is not its number of lines");
    }
    // The comparison above holds only with at least one line end, so the subtraction cannot wrap.
    // Three listed lines allow up to six characters.
    if (picked.size() > 2 * (lines - 1)) fuzzing::fail("more codes than chosen lines");
  }
  return 0;
}
