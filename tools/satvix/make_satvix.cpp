// make_satvix TABLE FILE: writes the standard-magnitude file of the
// artificial satellites ("vsop\satvix.bin") from a table text.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "datagen/satellite_magnitude_writer.h"

// Returns 2 for a wrong argument count and 1 when the table cannot be read or the output cannot be
// written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TABLE FILE\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<SatvixEntry> entries;
  std::string error;
  if (!in || !parse_satvix_table(text.str(), entries, error)) {
    std::fprintf(stderr, "%s: %s: bad line '%s'\n", argv[0], argv[1], error.c_str());
    return 1;
  }
  const std::string bytes = satvix_bytes(entries);
  // Opened only after the whole table has been parsed, so a bad line leaves an existing output
  // file as it was.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open or write leaves the stream in error, so this one test covers them too.
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
