// Surface-map files and Saturn's ring profile: the map's levels chosen for
// several disc sizes with every row block read (in colour and grey, halves
// swapped for Ganymede's variant 0), and the profile read from the end of
// the same bytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "engine/runtime/heap.h"
#include "fuzz/fuzz_support.h"
#include "solar/planets/body_drawing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  std::filesystem::create_directories("vsop");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("planet04.qwe", data, size);
  fuzzing::write_file("planet13.qwe", data, size);
  for (int body : {4, 13}) {
    for (int wanted : {0, 30, 700, 100000}) {
      PlanetMap map;
      if (load_planet_map(&map, body, wanted, wanted & 2 ? 0 : 1) != 0) {
        if (map.file || map.rows) fuzzing::fail("a refused map kept its file or rows");
        continue;
      }
      if (map.width < 2 || map.width > PLANET_MAP_MAX_WIDTH || map.height < 2) fuzzing::fail("bad level size");
      for (int row = 0; row <= map.height; ++row) {
        if (load_map_rows(&map, row) == 0 && (!map.rows[row] || !map.rows[map.height])) fuzzing::fail("row not set");
        if (map.rows[row]) (void)map.rows[row][map.width - 1];
      }
      free_planet_map(&map);
      std::fclose(map.file);
    }
  }
  std::remove("cache/planet06.qwe");
  fuzzing::write_file("vsop/planet06.qwe", data, size);
  if (RingProfile* profile = load_ring_profile()) {
    const int32_t n = profile->trailer[2];
    if (n <= 0 || static_cast<size_t>(n) + RING_PROFILE_TRAILER_BYTES > size) fuzzing::fail("profile length");
    (void)profile->levels[n - 1];
    MEM_FREE(profile);
  }
  return 0;
}
