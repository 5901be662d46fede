#include "fetcher/settings_file.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/files/paths.h"
#include "platform/system/settings_source.h"

namespace {

// The window program keeps its working copies of the settings files in
// the working folder itself; before its first run only the files below
// "text" may be there.
const char* const kSettingsFiles[][2] = {{"zorva.dat", "text\\zorva.dat"}, {"zorva2.dat", "text\\zorva2.dat"}};

std::string read_whole(const char* name, bool* found) {
  std::string text;
  std::FILE* file = platform::open_file(name, "rb");
  *found = file != nullptr;
  if (!file) return text;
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
