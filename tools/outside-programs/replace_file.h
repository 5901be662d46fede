// Writing a whole small file so that a reader sees the old or the new
// contents, never a part: a temporary file beside it, then a rename.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace outside_programs {

inline bool replace_file(const std::string& name, const std::string& text) {
  const std::string temporary = "." + name + "." + std::to_string(::getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), name.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace outside_programs
