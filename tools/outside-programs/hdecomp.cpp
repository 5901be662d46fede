// hdecomp: the plate expander.  The chart starts it as
//   hdecomp [-d LOG] -n OUT.fit IN
// to expand the H-compressed survey plate in the file IN into the FITS image
// OUT.fit (16-bit pixels, BZERO 32768), and waits for it.  It runs apart
// from the chart so that a plate, however damaged, can neither hold the
// chart nor end it.  The exit status says how it went (PLATE_EXPANDED and
// the other statuses of compressed_plates.h); with -d the reason of a
// failure is also appended to the file LOG.
#include <cstdio>
#include <string>
#include <vector>

#include "catalogues/images/compressed_plates.h"
#include "catalogues/images/fits_files.h"

namespace {

// The longest stream taken: more than a plate of the largest size can need
// (32 bit planes of at most 2 bits per pixel, and the sign bits).
constexpr long kMaxStreamBytes = HCOMP_MAX_PIXELS * 9 + 65536;

int finish(const char* log, int status, const char* why, const char* name) {
  if (log && status != PLATE_EXPANDED)
    if (std::FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "hdecomp: %s: %s\n", name, why);
      std::fclose(f);
    }
  return status;
}

bool read_stream(const char* name, std::string& bytes) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  char buffer[8192];
  size_t got = 0;
  bool ok = true;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    if (long(bytes.size() + got) > kMaxStreamBytes) {
      ok = false;
      break;
    }
    bytes.append(buffer, got);
  }
  ok = ok && !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* log = nullptr;
  const char* out = nullptr;
  const char* in = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "-d" && i + 1 < argc) {
      log = argv[++i];
    } else if (word == "-n" && i + 1 < argc) {
      out = argv[++i];
    } else if (!in && word.size() > 0 && word[0] != '-') {
      in = argv[i];
    } else {
      return finish(log, PLATE_USAGE, "usage: hdecomp [-d LOG] -n OUT.fit IN", word.c_str());
    }
  }
  if (!out || !in) return finish(log, PLATE_USAGE, "usage: hdecomp [-d LOG] -n OUT.fit IN", "");

  std::string stream;
  if (!read_stream(in, stream)) return finish(log, PLATE_UNREADABLE, "cannot be read", in);
  std::vector<uint16_t> pixels;
  int width = 0, height = 0;
  if (expand_hcompressed(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), pixels, &width, &height) != 0)
    return finish(log, PLATE_DAMAGED, "is not a whole H-compressed plate", in);
  if (!write_fits_image(out, {}, width, height, pixels.data(), true))
    return finish(log, PLATE_UNWRITTEN, "cannot be written", out);
  return PLATE_EXPANDED;
}
