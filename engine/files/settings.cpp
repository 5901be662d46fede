#include "engine/files/settings.h"

#include "ephix/ephix.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/services/ui_services.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "platform/files/settings_source.h"

namespace {

// One settings file loaded whole, its CR and LF bytes turned into NULs so
// that every line is a text of its own.
struct SettingsText {
  char* block = nullptr;
  uint32_t size = 0;
  long delta_t_at = -1;  // offset of the text after "DELTA_T=", or -1
  // Each key's value (the text after the first '=' of the first line that
  // gives the key): a key is asked for at every log line and every redraw,
  // and a walk over the lines for a key that is not there costs the whole
  // file.
  std::unordered_map<std::string_view, const char*> values;
};

const char* const SETTINGS_FILES[2] = {"text\\zorva.dat", "text\\zorva2.dat"};
SettingsText settings_text[2];

// Set while the files load: opening them may map a drive letter, which asks
// for a DRIVE_X setting; that question reads "" instead of loading again.
bool settings_loading = false;

// Where the files were looked for when one of them could not be had: the
// data-folder list and the working folder.  The missing file is looked for
// again only when the settings are freed or either of these has changed,
// not on every lookup: a search walks the working folder and every data
// folder, several times over, and a redraw asks for several keys.
struct MissingFileSearch {
  bool made = false;
  std::string data_dirs;
  std::string work_folder;
};
MissingFileSearch missing_file_search;

std::string working_folder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool searched_here() {
  return missing_file_search.made && missing_file_search.data_dirs == DATA_DIR_LIST &&
         missing_file_search.work_folder == working_folder();
}

constexpr char kDeltaTMark[] = "DELTA_T=";
std::optional<std::string> handed_delta_t;

// The user's delta T text (or null: none given) for the library's delta T;
// one it does not take is named with its range, and delta T is computed.
static void hand_delta_t_to_library(const char* text_or_null, const char* file) {
  if (ephix::set_user_delta_t(text_or_null) == 0) return;
  const std::string given(text_or_null);
  // The settings load again after each change: the user hears of a text once.
  static std::string told;
  if (given == told) return;
  told = given;
  ShowMessageBox("ZORVA", word_file_fault({FileFault::kDeltaTOutOfRange, file, given}).c_str());
}

bool load_settings_file(SettingsText& text, const char* name) {
  if (const FileRefusal refused = refused_text_file(name, SETTINGS_FILE_SIZE_LIMIT);
      refused.reason != FileFault::kNone) {
    report_refused_file(bare_name(name), refused);
    return false;
  }
  text.block = load_whole_file(name, &text.size);
  if (!text.block) {
    text.size = 0;
    return false;
  }
  // Every line becomes a text of its own, and the empty ones (and NUL bytes
  // between lines) are left out, so that a look-up steps from line to line.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < text.size;) {
    uint32_t end = i;
    while (end < text.size && text.block[end] != '\r' && text.block[end] != '\n' && text.block[end] != '\0') ++end;
    if (end > i) {
      std::memmove(text.block + kept, text.block + i, end - i);
      kept += end - i;
      text.block[kept++] = '\0';
    }
    i = end + 1;
  }
  text.size = kept;
  for (uint32_t pos = 0; pos < text.size;) {
    const std::string_view line(text.block + pos);
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos) text.values.try_emplace(line.substr(0, equals), line.data() + equals + 1);
    pos += static_cast<uint32_t>(line.size()) + 1;
  }
  // "DELTA_T=" counts even after other characters of a line.
  const std::string_view lines(text.block, text.size);
  const size_t at = lines.find(kDeltaTMark);
  text.delta_t_at = at == std::string_view::npos ? -1 : static_cast<long>(at + std::strlen(kDeltaTMark));
  return true;
}

void free_settings() {
  for (SettingsText& text : settings_text) {
    if (text.block) MEM_FREE(text.block);
    text = SettingsText();
  }
  missing_file_search = MissingFileSearch();
}

const char* find_in(const SettingsText& text, const char* key, size_t key_length) {
  const auto found = text.values.find(std::string_view(key, key_length));
  return found == text.values.end() ? nullptr : found->second;
}

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::optional<std::string> delta_t_text() { return handed_delta_t; }

void install_setting_reader() {
  platform::set_setting_reader([](const char* key) -> std::string {
    if (!key || settings_loading) return std::string();
    return get_setting(key);
  });
}

const char* get_setting(const char* key) {
  if (!key) {
    free_settings();
    return nullptr;
  }
  if (settings_loading) return "";
  bool fresh = false;
  if ((!settings_text[0].block || !settings_text[1].block) && !searched_here()) {
    static bool reader_installed = false;
    if (!reader_installed) {
      install_setting_reader();
      reader_installed = true;
    }
    settings_loading = true;
    for (int i = 0; i < 2; ++i) {
      if (!settings_text[i].block && load_settings_file(settings_text[i], SETTINGS_FILES[i])) fresh = true;
    }
    settings_loading = false;
    if (!settings_text[0].block || !settings_text[1].block)
      missing_file_search = {true, std::string(DATA_DIR_LIST), working_folder()};
    if (fresh) {
      const SettingsText* with_delta_t = settings_text[0].delta_t_at >= 0   ? &settings_text[0]
                                         : settings_text[1].delta_t_at >= 0 ? &settings_text[1]
                                                                            : nullptr;
      const char* text = with_delta_t ? with_delta_t->block + with_delta_t->delta_t_at : nullptr;
      handed_delta_t = text ? std::optional<std::string>(text) : std::nullopt;
      hand_delta_t_to_library(text, with_delta_t == &settings_text[1] ? "zorva2.dat" : "zorva.dat");
    }
  }
  if (!settings_text[0].block) return "";
  const size_t key_length = std::strlen(key);
  for (const SettingsText& text : settings_text) {
    if (!text.block) continue;
    if (const char* value = find_in(text, key, key_length)) return value;
  }
  return "";
}

int set_setting(const char* key, const char* value) {
  if (!key || !*key || !value) return -1;
  // A key or value with a line break in it would write lines of its own.
  if (has_line_break(key) || std::strchr(key, '=') || has_line_break(value)) return -1;
  const std::string_view key_text(key);
  const std::string_view new_value(value);

  // A settings file that is not read is not written over either, nor a
  // folder or FIFO in its place (the data folder's file is read then).
  if (refused_text_file(SETTINGS_FILES[0], SETTINGS_FILE_SIZE_LIMIT).reason != FileFault::kNone) return -1;
  if (const std::string_view own = bare_name(SETTINGS_FILES[0]);
      platform::path_exists(own) && !platform::is_plain_file(own))
    return -1;
  std::string old_text;
  if (std::FILE* in = open_local_copy(SETTINGS_FILES[0], "rb")) {
    const bool read = read_rest_of_file(in, old_text);
    std::fclose(in);
    if (!read) return -1;
  }

  std::string new_text;
  bool matched = false;
  size_t pos = 0;
  while (pos < old_text.size()) {
    size_t end = old_text.find('\n', pos);
    end = end == std::string::npos ? old_text.size() : end + 1;
    std::string_view line(old_text.data() + pos, end - pos);
    pos = end;
    if (line.size() > key_text.size() && starts_with_ignoring_case(line, key_text) && line[key_text.size()] == '=') {
      matched = true;
      if (!new_value.empty()) {
        new_text.append(line.substr(0, key_text.size()));
        new_text.append("=").append(new_value).append("\r\n");
      }
      continue;
    }
    new_text.append(line);
  }
  if (!matched && !new_value.empty()) {
    if (!new_text.empty() && new_text.back() != '\n') new_text.append("\r\n");
    new_text.append(key_text).append("=").append(new_value).append("\r\n");
  }

  if (!platform::write_whole_file(bare_name(SETTINGS_FILES[0]), new_text)) return -1;
  get_setting(nullptr);
  return 0;
}
