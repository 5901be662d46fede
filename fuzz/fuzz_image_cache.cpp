// The list of expanded plates "imgcache.dat": the first byte of the input
// gives the cache's capacity (1 to 8 plates), the rest is the list.  Plates
// are touched (a listed one moves to the front, a new one is added and the
// oldest beyond the capacity is removed with its file), and the list is
// written back.
//
// The list written holds whole names of the hexadecimal form, no more than
// the capacity, and no file but a listed plate's ".fit" is removed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "catalogues/images/image_layer.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr size_t kName = ImageCache::NAME_LENGTH;

bool hexadecimal_name(const std::string& text, size_t at) {
  for (size_t i = at; i < at + kName; ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int capacity = 1 + data[0] % 8;
  fuzzing::write_file(IMAGE_CACHE_FILE, data + 1, size - 1);
  // Files the cache must leave alone, and a plate's file it may remove.
  fuzzing::write_file("keep.fit", "kept");
  fuzzing::write_file("keep", "kept");
  fuzzing::write_file("0a00beef.fit", "plate");

  for (const char* name : {"0a00beef", "01000001", "ff123456", "0a00beef", "../keep", "keep", "01000002"})
    (void)touch_image_cache(capacity, name);
  (void)touch_image_cache(capacity, nullptr);

  const std::string written = testing_support::read_file(IMAGE_CACHE_FILE);
  if (written.size() % kName != 0 || written.size() / kName > size_t(capacity))
    fuzzing::fail("the written cache list is not whole names within its capacity");
  for (size_t at = 0; at < written.size(); at += kName) {
    if (!hexadecimal_name(written, at)) fuzzing::fail("the written cache list holds a name of another form");
  }
  if (!std::filesystem::exists("keep.fit") || !std::filesystem::exists("keep"))
    fuzzing::fail("the cache removed a file that is no plate of its list");
  return 0;
}
