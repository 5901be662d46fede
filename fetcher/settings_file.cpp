#include "fetcher/settings_file.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "platform/files/paths.h"
#include "platform/files/settings_source.h"

namespace {

// The window program keeps its working copies of the settings files in
// the working folder itself; before its first run only the files below
// "text" may be there.
const char* const kSettingsFiles[][2] = {{"zorva.dat", "text\\zorva.dat"}, {"zorva2.dat", "text\\zorva2.dat"}};

// The most bytes a settings file may hold, as for the window program: a
// larger one is not read (it would be read whole at every look-up), and
// the user is told once.
constexpr long kSettingsFileLimit = 1L << 20;

std::string read_whole(const char* name, bool* found) {
  std::string text;
  std::FILE* file = platform::open_file(name, "rb");
  *found = file != nullptr;
  if (!file) return text;
  if (const long size = platform::file_length(file); size > kSettingsFileLimit) {
    std::fclose(file);
    static std::set<std::string> told;
    if (told.insert(name).second)
      std::fprintf(stderr, "skyfetch: the settings file %s is not read: %ld bytes are more than the %ld it may hold\n",
                   name, size, kSettingsFileLimit);
    return text;
  }
  char block[4096];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  std::fclose(file);
  return text;
}

}  // namespace

std::string read_fetch_setting(const char* key) {
  const std::string_view wanted(key);
  for (const auto& names : kSettingsFiles) {
    bool found = false;
    std::string text = read_whole(names[0], &found);
    if (!found) text = read_whole(names[1], &found);
    if (!found) continue;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string_view line(text.data() + pos, end - pos);
      pos = end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.size() > wanted.size() && line.substr(0, wanted.size()) == wanted && line[wanted.size()] == '=') {
        return std::string(line.substr(wanted.size() + 1));
      }
    }
  }
  return "";
}

void install_fetch_settings() {
  platform::set_setting_reader([](const char* key) { return read_fetch_setting(key); });
}
