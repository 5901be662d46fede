// make_startup_mar FILE: writes the shipped start-up mark file.
#include <cstdio>
#include <fstream>

#include "tools/startup_mar/startup_mar.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const auto text = default_startup_mark_file();
  if (!text) {
    std::fprintf(stderr, "%s: the start-up mark file cannot be made\n", argv[0]);
    return 1;
  }
  // default_startup_mark_file works in a temporary folder and returns to the previous one before
  // this point, so a relative FILE is taken from the folder the tool was started in.
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(text->data(), static_cast<std::streamsize>(text->size()));
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
