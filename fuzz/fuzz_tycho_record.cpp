// The packed Tycho/Hipparcos star records: the first byte chooses the data
// edition, the rest is a piece of records decoded one after another as far
// as the bytes go; each star also goes through its byte form.
#include <cstdint>
#include <cstring>

#include "catalogues/stars/tycho_record.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int edition = 5 + data[0] % 4;  // 5 reads as 6
  const uint8_t* p = data + 1;
  size_t left = size - 1;
  while (left > 0) {
    TychoStar star;
    const int used = decode_tycho_record_within(p, left, &star, edition);
    if (used <= 0) break;
    if (static_cast<size_t>(used) > left) fuzzing::fail("a record runs past its piece");
    if (star.name[TYCHO_NAME_CHARS] != '\0' || star.spectral[2] != '\0') fuzzing::fail("an unended star text");
    uint8_t bytes[TYCHO_STAR_BYTES];
    write_tycho_star_bytes(star, bytes);
    TychoStar back;
    read_tycho_star_bytes(bytes, &back);
    uint8_t again[TYCHO_STAR_BYTES];
    write_tycho_star_bytes(back, again);
    if (std::memcmp(bytes, again, sizeof bytes) != 0) fuzzing::fail("a star's byte form does not read back");
    (void)tycho_colour_code(star);
    p += used;
    left -= static_cast<size_t>(used);
  }
  return 0;
}
