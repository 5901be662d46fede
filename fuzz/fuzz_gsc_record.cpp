// The packed entries of a GSC region: the input is a region header and its
// entry stream, decoded entry by entry as far as the bytes go.
#include <cstdint>
#include <cstring>
#include <vector>

#include "catalogues/stars/gsc_layer.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < GSC_HEADER_BYTES) return 0;
  GscRegionHeader header;
  read_gsc_region_header(data, &header);
  // The decoder may read GSC_MAX_ENTRY_BYTES at any entry; the readers keep
  // that many spare bytes behind the data.
  std::vector<uint8_t> stream(data + GSC_HEADER_BYTES, data + size);
  const size_t length = stream.size();
  stream.resize(length + GSC_MAX_ENTRY_BYTES, 0);
  for (size_t pos = 0; pos < length;) {
    GscEntry entry;
    const int used = decode_packed_star_record(&entry, &header, stream.data() + pos);
    if (used < 5 || used > GSC_MAX_ENTRY_BYTES) fuzzing::fail("an entry's length is outside 5..GSC_MAX_ENTRY_BYTES");
    if (entry.ra < 0 || entry.ra >= 36000000) fuzzing::fail("an entry's RA is outside the circle");
    pos += static_cast<size_t>(used);
  }
  return 0;
}
