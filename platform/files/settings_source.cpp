/*
 * Holds one reader for the whole process in a function-local static, built at its first use, and
 * forwards setting lookups to it.
 */
#include "platform/files/settings_source.h"

#include <utility>

namespace platform {
namespace {
SettingReader& reader_slot() {
  static SettingReader reader;
  return reader;
}
}  // namespace

void set_setting_reader(SettingReader reader) { reader_slot() = std::move(reader); }

std::string setting(const char* key) {
  const SettingReader& reader = reader_slot();
  return reader ? reader(key) : std::string();
}

}  // namespace platform
