// The USNO-A readers: the input (after four bytes that choose the box) is
// written as a zone file of a disc folder, as that zone's accelerator file
// and as the working folder's RA-bin index; the box is extracted from the
// folder with the index and, the index gone, with the accelerator file.
// What is copied must be whole records inside the box, and the readers give
// only their result codes.  The chart then draws about the box (drawing,
// identifying, listing) the same bytes as the extracted file "a10.dat" and
// as the zone files of the disc folder that the A1.0 path setting names,
// found through the same bytes as the RA-bin index "realsky\A10.idx".
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "catalogues/stars/usno_layer.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/settings.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "fuzz/fuzz_support.h"

namespace {

ChartInfo* chart = nullptr;

void check_copied(std::FILE* out, const UsnoZoneEntry& box) {
  const long size = std::ftell(out);
  if (size % USNO_RECORD_BYTES != 0) fuzzing::fail("a record copied in part");
  std::rewind(out);
  uint8_t bytes[USNO_RECORD_BYTES];
  while (std::fread(bytes, 1, USNO_RECORD_BYTES, out) == size_t(USNO_RECORD_BYTES)) {
    const UsnoRecord r = decode_usno_record(bytes);
    if (!(int64_t(r.spd) > box.spd_low && int64_t(r.spd) < box.spd_high)) fuzzing::fail("a star outside the box");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  std::filesystem::create_directories("disc");
  std::filesystem::create_directories("realsky");
  chart = CHART_TABLE[fuzzing::start_chart()];
  set_setting("A1_PATH", "disc");
  set_chart_pixel_size(chart, 200, 200);
  chart->projection.scale = 2000.0;
  chart->projection.type = PROJECTION_STEREOGRAPHIC;
  chart->star_mag_limit = 200;
  chart->abort_callback = nullptr;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // RA 0..360 and Dec -76..-74 (zone 1, on either side of its edges), a
  // width up to 25.5 degrees and a height up to 2.55.
  const double ra = data[0] * 360.0 / 255.0;
  const double dec = -76.0 + data[1] * 2.0 / 255.0;
  const double width = data[2] / 10.0;
  const double height = data[3] / 100.0;
  const uint8_t* rest = data + 4;
  const size_t n = size - 4;
  fuzzing::write_file("disc/zone0075.cat", rest, n);
  fuzzing::write_file("disc/zone0150.cat", rest, n);
  fuzzing::write_file("disc/zone0075.acc", rest, n);
  fuzzing::write_file("a10.idx", rest, n);

  UsnoZoneEntry entries[2 * USNO_ZONE_COUNT];
  const int count = usno_a_zone_list(entries, int32_t(ra * 360000), int32_t((dec + 90.0) * 360000),
                                     int32_t(width * 360000), int32_t(height * 360000));
  if (count < 0 || count > 2 * USNO_ZONE_COUNT) fuzzing::fail("a zone list out of its bounds");
  const int indexed = read_usno_a_index(count, entries, USNO_BINS);
  if (indexed != 0 && indexed != -2) fuzzing::fail("not an index result");
  UsnoZoneEntry acc = entries[0];
  const int code = read_usno_a_acc(&acc, "disc/zone0075.cat");
  if (code != 0 && code != 1) fuzzing::fail("not an accelerator result");
  if (code == 1 && (acc.first_record != 0 || acc.end_record != 0)) fuzzing::fail("a range from an unread file");

  UsnoZoneEntry whole{};
  whole.spd_low = int32_t((dec + 90.0 - height / 2) * 360000) - 1;
  whole.spd_high = int32_t((dec + 90.0 + height / 2) * 360000) + 1;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) std::remove("a10.idx");
    std::FILE* out = std::tmpfile();
    if (!out) fuzzing::fail("no temporary file");
    extract_usno_a_zones("disc", ra, dec, width, height, out);
    check_copied(out, whole);
    std::fclose(out);
  }

  fuzzing::write_file("a10.dat", rest, n);
  fuzzing::write_file("realsky/A10.idx", rest, n);
  chart->projection.centre_ra = angles::TWO_PI - ra * angles::RADIANS_PER_DEGREE;
  chart->projection.centre_dec = dec * angles::RADIANS_PER_DEGREE;
  init_projection(&chart->projection);
  fuzzing::run_layer_passes(chart, 100, 100, 200, [](int) { draw_usno_catalogues(chart); });
  return 0;
}
